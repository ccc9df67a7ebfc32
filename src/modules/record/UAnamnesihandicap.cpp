/*
 * Builds the handicap list of the current patient in the same order as the other history lists:
 * the standard record set, the cause described from its list, four columns, then Prepara and
 * ModificatoDopoOgniModifica. Editing goes to a separate form that works on the same table.
 */
#include "modules/record/UAnamnesihandicap.h"

#include "modules/record/UModificaAnamnesiHandicap.h"
#include "ui/FinestraPrincipale.h"

TfrmAnamnesihandicap::TfrmAnamnesihandicap(QWidget *parent) : ListaCartella(parent)
{
    RecordSet *rs = CreaStandard(QStringLiteral("frmAnamnesihandicap"), QStringLiteral("Anamnesi Handicap"), 10,
                                 QStringLiteral("AnamnesiHandicap"), QStringLiteral("TABAnamnesiHandicap"));
    // Causa is a field named here from IDCausa; the model's Causa column shows it in place of the
    // ID.
    AggiungiDescrizioneLista(rs, QStringLiteral("Causa"), QStringLiteral("IDCausa"), QStringLiteral("ListaCauseHandicap"));
    auto *modello = new ModelloCartella(rs, QString(), this);
    modello->addColumn(QStringLiteral("Descrizione"), QStringLiteral("Descrizione"));
    modello->addColumn(QStringLiteral("Causa"), QStringLiteral("Causa"));
    modello->addColumn(QStringLiteral("EtaInsorgenza"), QStringLiteral("Età Ins."));
    modello->addColumn(QStringLiteral("Note"), QStringLiteral("Note"));
    Prepara(modello, {QStringLiteral("Nessuno Handicap selezionato!"), QStringLiteral("Vuoi eliminare l'Handicap selezionato?")});
    ModificatoDopoOgniModifica();
}

FormModifica *TfrmAnamnesihandicap::CreaModifica(bool nuovo)
{
    return new TfrmModificaAnamnesiHandicap(Tabella(), nuovo, this);
}

TfrmAnamnesihandicap *ApriAnamnesiHandicap()
{
    return MostraFiglio<TfrmAnamnesihandicap>([] { return new TfrmAnamnesihandicap; });
}
