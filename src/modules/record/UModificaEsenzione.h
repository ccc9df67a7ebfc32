#pragma once
#include "ui/FormModifica.h"

class CampoData;
class QCheckBox;
class QLineEdit;

// One exemption: the catalogue entry, the code assigned, its number, the expiry of a
// limited one and the problem that justifies it (which can be taken away).
class TfrmModificaEsenzione : public FormModifica
{
    Q_OBJECT
public:
    TfrmModificaEsenzione(RecordSet *esenzioni, bool nuovo, QWidget *parent = nullptr);
    void ScegliEsenzione();
    void ScegliProblema();
    void TogliProblema();

protected:
    void CaricaCampi() override;
    bool Valida() override;
    void ScriviCampi() override;
    bool Salva() override;

private:
    void limitata(bool attiva);
    QLineEdit *m_esenzione, *m_codice, *m_problema;
    QCheckBox *m_limitata;
    CampoData *m_scadenza;
    int m_idEsenzione = 0, m_idProblema = 0;
};
