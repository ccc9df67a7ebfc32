#pragma once
#include "modules/record/CampiCartella.h"

// The current patient's visits, newest first, with the three vital-sign charts of the
// rows shown (pending changes included). A visit with vital signs has an entry in the
// clinical diary; the entries follow the visits when "Conferma" writes them, in the same
// transaction: a deleted visit loses its entry only then.
class TfrmVisite : public ListaCartella
{
    Q_OBJECT
public:
    explicit TfrmVisite(QWidget *parent = nullptr);
    RecordSet *qVisite() const { return Tabella(); }
    // Goes to the visit and opens it as "Apri" does; a missing one is not opened.
    void ApriVisita(int IDVisita);

    void GraficoPressione();
    void GraficoFrequenzaCardiaca();
    void GraficoPeso();

protected:
    FormModifica *CreaModifica(bool nuovo) override;
    void DopoModifica(bool confermato) override;
    bool DopoScrittura(const RecordSet::CommitInfo &info, QString *errore) override;
};

// Shows the visit list (one per run) and, for an ID above 0, opens that visit.
TfrmVisite *ApriVisite(int IDVisita = 0);
