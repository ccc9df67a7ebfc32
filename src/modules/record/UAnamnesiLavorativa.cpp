/*
 * Builds the work-history list of the current patient and hands its editing to a separate edit
 * form. The constructor creates the standard record set, adds the shift and commitment
 * descriptions, defines the list's columns and calls Prepara last. CreaModifica gives the edit
 * form the list's own table, and ApriAnamnesiLavorativa shows the window through MostraFiglio.
 */
#include "modules/record/UAnamnesiLavorativa.h"

#include "modules/record/UModificaAnamnesiLavorativa.h"
#include "ui/FinestraPrincipale.h"

TfrmAnamnesiLavorativa::TfrmAnamnesiLavorativa(QWidget *parent) : ListaCartella(parent)
{
    RecordSet *rs = CreaStandard(QStringLiteral("frmAnamnesiLavorativa"), QStringLiteral("Anamnesi lavorativa"), 11,
                                 QStringLiteral("AnamnesiLavorativa"), QStringLiteral("TABAnamnesiLavorativa"));
    // Turni and Impegno become fields of rs named here; the model's columns below show them in
    // place of IDTurno and IDImpegno.
    AggiungiDescrizioneLista(rs, QStringLiteral("Turni"), QStringLiteral("IDTurno"), QStringLiteral("ListaTurni"));
    AggiungiDescrizioneLista(rs, QStringLiteral("Impegno"), QStringLiteral("IDImpegno"), QStringLiteral("ListaImpegnoLavorativo"));
    auto *modello = new ModelloCartella(rs, QString(), this);
    modello->addColumn(QStringLiteral("Professione"), QStringLiteral("Professione"));
    modello->addColumn(QStringLiteral("OreSettimanali"), QStringLiteral("Ore"));
    modello->addColumn(QStringLiteral("Turni"), QStringLiteral("Turni"));
    modello->addColumn(QStringLiteral("DataInizio"), QStringLiteral("Data inizio"), RecordSetModel::Kind::Date);
    modello->addColumn(QStringLiteral("DataFine"), QStringLiteral("Data fine"), RecordSetModel::Kind::Date);
    modello->addColumn(QStringLiteral("Azienda"), QStringLiteral("Azienda"));
    modello->addColumn(QStringLiteral("Impegno"), QStringLiteral("Impegno"));
    // Prepara comes after every column is defined, with the message for no selection and the
    // question asked before deleting.
    Prepara(modello, {QStringLiteral("Nessun dato selezionato!"), QStringLiteral("Vuoi eliminare la professione selezionata?")});
}

FormModifica *TfrmAnamnesiLavorativa::CreaModifica(bool nuovo)
{
    return new TfrmModificaAnamnesiLavorativa(Tabella(), nuovo, this);
}

TfrmAnamnesiLavorativa *ApriAnamnesiLavorativa()
{
    return MostraFiglio<TfrmAnamnesiLavorativa>([] { return new TfrmAnamnesiLavorativa; });
}
