/*
 * Lists the current patient's exemptions in a read-only table and sends each change to a separate
 * edit form. Unlike the history lists, it uses a plain RecordSetModel and renames the open button
 * to Modifica when it finds one. After any close that the base class accepts, it updates the
 * exemption count.
 */
#include "modules/record/UEsenzioni.h"

#include "modules/record/CampiCartella.h"
#include "modules/record/UModificaEsenzione.h"
#include "ui/FinestraPrincipale.h"
#include "ui/PazienteCorrente.h"

#include <QCloseEvent>
#include <QPushButton>

TfrmEsenzioni::TfrmEsenzioni(QWidget *parent) : ListaCartella(parent)
{
    RecordSet *rs = CreaStandard(QStringLiteral("frmEsenzioni"), QStringLiteral("Gestione Esenzioni"), 26,
                                 QStringLiteral("Esenzioni"), QStringLiteral("qEsenzioni"), QStringLiteral("IDRecord"));
    // New exemptions start with Limitata set to 0.
    rs->setDefaultValue(QStringLiteral("Limitata"), 0);
    DatiCartella::AggiungiDescrizioneEsenzione(rs, QStringLiteral("IDEsenzione"));
    AggiungiProblemaCIM(rs, QStringLiteral("IDCodiceCIM"));
    auto *modello = new RecordSetModel(rs, this);
    modello->addColumn(QStringLiteral("CodiceAssegnato"), QStringLiteral("Codice"));
    modello->addColumn(QStringLiteral("Descrizione"), QStringLiteral("Descrizione"));
    modello->addColumn(QStringLiteral("Numero"), QStringLiteral("Numero"));
    modello->addColumn(QStringLiteral("Limitata"), QStringLiteral("Limitata"), RecordSetModel::Kind::Check);
    modello->addColumn(QStringLiteral("DataScadenza"), QStringLiteral("Scadenza"), RecordSetModel::Kind::Date);
    modello->addColumn(QStringLiteral("Problema"), QStringLiteral("Problema"));
    // Cells cannot be edited in the table; changes go through the form from CreaModifica.
    modello->setReadOnly(true);
    Prepara(modello, {QStringLiteral("Nessuna Esenzione selezionato!"), QStringLiteral("Vuoi eliminare l' esenzione selezionata?")});
    ModificatoDopoOgniModifica();
    // If no SBApri button exists, the label stays as it was.
    if (auto *modifica = findChild<QPushButton *>(QStringLiteral("SBApri")))
        modifica->setText(QStringLiteral("Modifica"));
}

FormModifica *TfrmEsenzioni::CreaModifica(bool nuovo) { return new TfrmModificaEsenzione(Tabella(), nuovo, this); }

void TfrmEsenzioni::closeEvent(QCloseEvent *e)
{
    ListaCartella::closeEvent(e);
    // A close that the base class refuses leaves the count as it was.
    if (e->isAccepted())
        AggiornaNumeroEsenzioni();
}

TfrmEsenzioni *ApriEsenzioni()
{
    return MostraFiglio<TfrmEsenzioni>([] { return new TfrmEsenzioni; });
}
