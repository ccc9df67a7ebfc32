/*
 * Sets up the list of the current patient's problems on the standard record list, with a second
 * record set for remote history rows so that both are written together. Editing goes through
 * TfrmModificaProblemaCorrente, which receives both sets, and after a save every open remote
 * history window reloads. ApriProblemiCorrenti shows the list and opens one problem by its key.
 */
#include "modules/record/UProblemiCorrenti.h"

#include "modules/record/UAnamnesiRemota.h"
#include "modules/record/UModificaProblemaCorrente.h"
#include "core/UGlobal.h"
#include "ui/FinestraPrincipale.h"
#include "ui/PazienteCorrente.h"

#include <QPushButton>

TfrmProblemiCorrenti::TfrmProblemiCorrenti(QWidget *parent)
    : ListaCartella(parent), m_remota(new RecordSet(this))
{
    m_problemi = CreaStandard(QStringLiteral("frmProblemiCorrenti"), QStringLiteral("Problema del paziente ") + TPazienteCorrente::Istanza()->Nominativo(),
                              71, QStringLiteral("Problemi Correnti"), QStringLiteral("TABProblemiCorrenti"),
                              QStringLiteral("IDProblemaCorrente"));
    findChild<QPushButton *>(QStringLiteral("SBApri"))->setObjectName(QStringLiteral("SBEdit"));
    // New problems start with IDStato 2.
    m_problemi->setDefaultValue(QStringLiteral("IDStato"), int(2));
    AggiungiProblemaCIM(m_problemi, QStringLiteral("IDCodiceCIM"));
    AggiungiDescrizioneLista(m_problemi, QStringLiteral("Stato"), QStringLiteral("IDStato"), QStringLiteral("ListaStatoPatologia"));
    // Resolved problems become rows of the remote history, written with the list.
    m_remota->setObjectName(QStringLiteral("TABAnamnesiRemota"));
    LetturaRiuscita(DatiCartella::ApriAnamnesiRemotaVuota(m_remota), m_remota);
    ImpostaTabelle({m_problemi, m_remota});

    auto *modello = new ModelloCartella(m_problemi, QStringLiteral("Stato"), this);
    modello->addColumn(QStringLiteral("Problema"), QStringLiteral("Problema"));
    modello->addColumn(QStringLiteral("DataInsorgenza"), QStringLiteral("Data Ins."), RecordSetModel::Kind::Date);
    modello->addColumn(QStringLiteral("Stato"), QStringLiteral("Stato"));
    Prepara(modello, {QStringLiteral("Nessun problema selezionato!"), QStringLiteral("Vuoi eliminare il problema selezionato ?")});
}

void TfrmProblemiCorrenti::ApriProblema(int IDProblemaCorrente)
{
    // Nothing opens for a key of 0 or below, or for one not in the list; locate also makes the
    // found row current before Apri.
    if (IDProblemaCorrente > 0 && m_problemi->locate(QStringLiteral("IDProblemaCorrente"), IDProblemaCorrente))
        Apri();
}

FormModifica *TfrmProblemiCorrenti::CreaModifica(bool nuovo)
{
    return new TfrmModificaProblemaCorrente(m_problemi, m_remota, nuovo, false, this);
}

void TfrmProblemiCorrenti::DopoSalvataggio()
{
    // The base behaviour runs first; then each MDI window holding a TfrmAnamnesiRemota reloads.
    ListaCartella::DopoSalvataggio();
    // An open remote history shows the problems just moved into it.
    if (TFinestraPrincipale *principale = FinestraPrincipale())
        for (QMdiSubWindow *f : principale->AreaMDI()->subWindowList())
            if (auto *remota = qobject_cast<TfrmAnamnesiRemota *>(f->widget()))
                remota->Ricarica();
}

TfrmProblemiCorrenti *ApriProblemiCorrenti(int IDProblemaCorrente)
{
    // With no main window there is no list, and the answer is nullptr.
    if (!FinestraPrincipale())
        return nullptr;
    auto *lista = MostraFiglio<TfrmProblemiCorrenti>([] { return new TfrmProblemiCorrenti; });
    // A key of 0 or below just shows the list.
    lista->ApriProblema(IDProblemaCorrente);
    return lista;
}
