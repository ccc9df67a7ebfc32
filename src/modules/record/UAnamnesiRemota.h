#pragma once
#include "modules/record/CampiCartella.h"

namespace Ui { class TfrmAnamnesiRemota; }

// Remote pathological history of the current patient, with the patient's general
// note under the list and a filter by state.
class TfrmAnamnesiRemota : public ListaCartella
{
    Q_OBJECT
public:
    explicit TfrmAnamnesiRemota(QWidget *parent = nullptr);
    ~TfrmAnamnesiRemota() override;

    RecordSet *TABAnamnesiRemota() const { return m_remota; }
    RecordSet *TABNote() const { return m_note; }
    // Shows the ticked states (in the order Risolto, Attivo, Cronico); none ticked, none shown.
    void ApplicaFiltroStato();
    // Reads the rows again when nothing is pending (others wrote to the table).
    void Ricarica();

protected:
    FormModifica *CreaModifica(bool nuovo) override;
    void DopoModifica(bool confermato) override;
    void ChiusuraAnnullata() override;
    void DopoRicarica() override;

private:
    void notaModificata();
    Ui::TfrmAnamnesiRemota *ui;
    RecordSet *m_remota;
    RecordSet *m_note;
};

TfrmAnamnesiRemota *ApriAnamnesiRemota();
