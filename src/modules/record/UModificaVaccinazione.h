#pragma once
#include "ui/FormModifica.h"

#include <QDate>

namespace Ui { class TfrmModificaVaccinazione; }

// "Dati sulla Vaccinazione": the state, completion date and notes of one vaccination
// of the list, and its administrations. "Conferma" writes it all in one transaction:
// the administrations, the vaccination, the next doses' deadlines and the diary rows.
// "Annulla" leaves the archive as it was.
class TfrmModificaVaccinazione : public FormModifica
{
    Q_OBJECT
public:
    // IDSomministrazione > 0: opened on the "Somministrazioni" page on that administration.
    TfrmModificaVaccinazione(RecordSet *vaccinazioni, const QDate &nascita, qint64 IDSomministrazione = 0,
                             QWidget *parent = nullptr);
    ~TfrmModificaVaccinazione() override;

    RecordSet *TABSomministrazioni() const { return m_somministrazioni; }
    // The state that the doses give, into the form and the row.
    void ApplicaRegolaStato();

protected:
    void CaricaCampi() override;
    bool Valida() override;
    void ScriviCampi() override;
    bool Salva() override;
    void Scarta() override;

private:
    int statoScelto() const;
    void mostraStato(int stato);
    void aggiornaEta();
    bool modificaSomministrazione(bool nuova);

    Ui::TfrmModificaVaccinazione *ui;
    RecordSet *m_somministrazioni;
    QDate m_nascita;
};
