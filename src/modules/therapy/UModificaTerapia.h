#pragma once
#include "modules/therapy/ControlliTerapia.h"
#include "ui/FormModifica.h"

class CampoData;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// One prescription: new, repeated from another, or edited. The product (or the
// active principle, or both), the pad and its prescription kind, exemption, pieces,
// dosage, duration, problem; the product's notes, class and pieces come from the
// catalogue, and a note that leaves the class to the doctor asks for it.
class TfrmModificaTerapia : public FormModifica
{
    Q_OBJECT
public:
    // terapia: the record set of the one prescription (empty for a new one); origine:
    // the prescription a repeat copies, 0 for none.
    TfrmModificaTerapia(RecordSet *terapia, int origine, bool inserimentoVisibile, QWidget *parent = nullptr);
    // After "Conferma": the prescription's key.
    int IDTerapia() const { return m_id; }

    void SceltaFarmaco();
    void SceltaPrincipio();
    void SceltaProblema();

protected:
    void CaricaCampi() override;
    bool Valida() override;
    void ScriviCampi() override;
    bool Salva() override;

private:
    void copiaDa(int origine);
    void mostraInfo(qint64 prodotto);
    void mostraNota();
    void aggiornaVisibilita();
    void cambioRicettario();
    void riempiTipologia(bool ssn);

    QLineEdit *m_farmaco, *m_principio, *m_problema;
    QPushButton *m_btFarmaco, *m_btPrincipio, *m_btProblema, *m_nota;
    QComboBox *m_modalita, *m_tipologia, *m_tipoRicetta, *m_posologia, *m_esenzione;
    QRadioButton *m_ssn, *m_personale, *m_giorni, *m_continuativa;
    QSpinBox *m_pezzi, *m_nGiorni;
    QCheckBox *m_reddito;
    QLabel *m_classe, *m_massimo;
    CampoData *m_data;
    QFormLayout *m_campi;
    QHBoxLayout *m_rigaFarmaco, *m_rigaPrincipio, *m_rigaClasse;
    qint64 m_prodotto = 0;
    int m_codicePA = 0, m_problemaID = 0, m_indiceNota = 1, m_id = 0;
    QString m_classeScelta;
    InfoPrescrizione m_info;
};

// Opens the editor: IDTerapia 0 for a new prescription (a repeat of origine when
// that is above 0). Answers the prescription's key, 0 when nothing was saved.
int ApriModificaTerapia(int IDTerapia, int origine, const QString &didascalia, bool inserimentoVisibile,
                        QWidget *parent = nullptr);
