#pragma once
#include "modules/record/CampiCartella.h"

// The current patient's problems. A problem marked resolved leaves the list for the
// remote history: both changes wait for "Conferma" and are written together.
class TfrmProblemiCorrenti : public ListaCartella
{
    Q_OBJECT
public:
    explicit TfrmProblemiCorrenti(QWidget *parent = nullptr);

    RecordSet *TABProblemiCorrenti() const { return m_problemi; }
    RecordSet *TABAnamnesiRemota() const { return m_remota; }   // rows moved here, pending
    // Goes to the problem and opens it as "Apri" does; a missing one is not opened.
    void ApriProblema(int IDProblemaCorrente);

protected:
    FormModifica *CreaModifica(bool nuovo) override;
    void DopoSalvataggio() override;

private:
    RecordSet *m_problemi;
    RecordSet *m_remota;
};

// Shows the problem list (one per run) and, for an ID above 0, opens that problem.
TfrmProblemiCorrenti *ApriProblemiCorrenti(int IDProblemaCorrente);
