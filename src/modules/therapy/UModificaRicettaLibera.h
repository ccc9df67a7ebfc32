#pragma once
#include "ui/AnteprimaStampa.h"
#include "ui/FormModifica.h"

class CampoData;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QWidget;

// "Ricetta Libera": one free prescription, saved and then printed at once on its pad
// ("Stampa": the printer; its arrow: the preview or a PDF file). The pad is chosen
// here: the SSN form's own boxes show only for it.
class TfrmModificaRicettaLibera : public FormModifica
{
    Q_OBJECT
public:
    // origine: for a new prescription, the one it repeats (0: none).
    TfrmModificaRicettaLibera(RecordSet *ricetta, bool nuovo, int origine = 0, QWidget *parent = nullptr);
    int IDRicetta() const { return m_id; }
    void Stampa(UscitaStampa uscita);

protected:
    void CaricaCampi() override;
    bool Valida() override;
    void ScriviCampi() override;
    bool Salva() override;

private:
    void aggiornaVisibilita();
    bool stampa();

    CampoData *m_data;
    QPlainTextEdit *m_testo;
    QLineEdit *m_pezzi;
    QRadioButton *m_ssn, *m_personale;
    QComboBox *m_tipologia, *m_priorita, *m_tipoRicetta, *m_esenzione;
    QCheckBox *m_reddito;
    QWidget *m_soloSSN;
    UscitaStampa m_uscita = UscitaStampa::Stampante;
    int m_id = 0;
};

// Opens the editor on a prescription (0: a new one; origine > 0: a repeat of that one).
// Answers the prescription's key once saved, 0 otherwise.
int ApriModificaRicettaLibera(int IDRicetta, int origine, QWidget *parent = nullptr);
