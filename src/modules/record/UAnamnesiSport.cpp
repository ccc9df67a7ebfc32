/*
 * Builds the sports-history list of the current patient. The constructor creates the standard
 * record set, describes sport and level from their lists and defines five columns, then calls
 * Prepara and ModificatoDopoOgniModifica in that order. CreaModifica gives the separate edit form
 * the list's own table, and ApriAnamnesiSport shows the window through MostraFiglio.
 */
#include "modules/record/UAnamnesiSport.h"

#include "modules/record/UModificaAnamnesiSport.h"
#include "ui/FinestraPrincipale.h"

TfrmAnamnesiSport::TfrmAnamnesiSport(QWidget *parent) : ListaCartella(parent)
{
    RecordSet *rs = CreaStandard(QStringLiteral("frmAnamnesiSport"), QStringLiteral("Anamnesi fisiologica sportiva"), 13,
                                 QStringLiteral("AnamnesiSportiva"), QStringLiteral("TABAnamnesiSportiva"));
    // Sport and Livello are fields named here from IDSport and IDLivello; the model's columns show
    // them in place of the IDs.
    AggiungiDescrizioneLista(rs, QStringLiteral("Sport"), QStringLiteral("IDSport"), QStringLiteral("ListaSport"));
    AggiungiDescrizioneLista(rs, QStringLiteral("Livello"), QStringLiteral("IDLivello"), QStringLiteral("ListaLivelloSport"));
    auto *modello = new ModelloCartella(rs, QString(), this);
    modello->addColumn(QStringLiteral("Sport"), QStringLiteral("Sport"));
    modello->addColumn(QStringLiteral("Livello"), QStringLiteral("Livello"));
    modello->addColumn(QStringLiteral("DataInizio"), QStringLiteral("Data inizio"), RecordSetModel::Kind::Date);
    modello->addColumn(QStringLiteral("DataFine"), QStringLiteral("Data fine"), RecordSetModel::Kind::Date);
    modello->addColumn(QStringLiteral("Note"), QStringLiteral("Note"));
    Prepara(modello, {QStringLiteral("Nessuno Sport selezionato!"), QStringLiteral("Vuoi eliminare lo sport selezionato?")});
    ModificatoDopoOgniModifica();
}

FormModifica *TfrmAnamnesiSport::CreaModifica(bool nuovo) { return new TfrmModificaAnamnesiSport(Tabella(), nuovo, this); }

TfrmAnamnesiSport *ApriAnamnesiSport()
{
    return MostraFiglio<TfrmAnamnesiSport>([] { return new TfrmAnamnesiSport; });
}
