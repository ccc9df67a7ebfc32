/*
 * Shows the current patient's remote history as a list filtered by state, with one free note
 * edited in place under it. Two record sets, both children of the window, hold the history rows
 * and the note rows, and ImpostaTabelle hands both to ListaCartella. History rows go to a separate
 * edit form. The note text is written into its record set on every keystroke and shown again after
 * each reload without counting as a change.
 */
#include "modules/record/UAnamnesiRemota.h"
#include "ui_UAnamnesiRemota.h"

#include "modules/record/Cartella.h"
#include "modules/record/UModificaAnamnesiRemota.h"
#include "ui/Aiuto.h"
#include "ui/FinestraPrincipale.h"
#include "ui/CampiCollegati.h"

TfrmAnamnesiRemota::TfrmAnamnesiRemota(QWidget *parent)
    : ListaCartella(parent), ui(new Ui::TfrmAnamnesiRemota), m_remota(new RecordSet(this)), m_note(new RecordSet(this))
{
    ui->setupUi(this);
    Aiuto::ImpostaArgomento(this, 12);

    m_remota->setObjectName(QStringLiteral("TABAnamnesiRemota"));
    ApriRighePaziente(m_remota, QStringLiteral("AnamnesiRemota"));
    // New rows start in the resolved state.
    m_remota->setDefaultValue(QStringLiteral("IDStato"), int(spRisolto));
    AggiungiProblemaCIM(m_remota, QStringLiteral("Codice_CIM"));
    // EtaInsorgenza is computed from the years and months fields of each row, not read from the
    // table.
    m_remota->addCalculatedField(QStringLiteral("EtaInsorgenza"), [](const RecordSet::Row &r) {
        return QVariant(TestoEtaInsorgenza(r.value(QStringLiteral("Eta_insorgenza_AA")).toInt(),
                                           r.value(QStringLiteral("Eta_insorgenza_MM")).toInt()));
    });
    AggiungiDescrizioneLista(m_remota, QStringLiteral("Stato"), QStringLiteral("IDStato"), QStringLiteral("ListaStatoPatologia"));
    m_note->setObjectName(QStringLiteral("TABNote"));
    ApriRighePaziente(m_note, QStringLiteral("AnamnesiRemotaNote"));
    ImpostaTabelle({m_remota, m_note});

    auto *modello = new ModelloCartella(m_remota, QStringLiteral("Stato"), this);
    modello->addColumn(QStringLiteral("Problema"), QStringLiteral("Problema"));
    modello->addColumn(QStringLiteral("EtaInsorgenza"), QStringLiteral("Età insorgenza"));
    modello->addColumn(QStringLiteral("Flag_Ricovero"), QStringLiteral("Ricovero"), RecordSetModel::Kind::Check);
    modello->addColumn(QStringLiteral("Stato"), QStringLiteral("Stato"));
    Prepara(modello, {QStringLiteral("Nessun problema selezionato!"), QStringLiteral("Vuoi eliminare il problema selezionato?")},
            ui->grLista);

    // The note is filled before its textChanged is connected, so this first display does not write
    // the note back.
    ui->DBNota->setPlainText(m_note->value(QStringLiteral("Nota")).toString());
    connect(ui->DBNota, &QPlainTextEdit::textChanged, this, &TfrmAnamnesiRemota::notaModificata);
    // At opening every row of the patient shows; the state filter starts with a change.
    for (QCheckBox *c : {ui->cbAttivo, ui->cbRisolto, ui->cbCronico})
        connect(c, &QCheckBox::toggled, this, &TfrmAnamnesiRemota::ApplicaFiltroStato);
}

TfrmAnamnesiRemota::~TfrmAnamnesiRemota() { delete ui; }

void TfrmAnamnesiRemota::notaModificata()
{
    // With no note row yet, the first keystroke appends one, and the text then goes into it.
    if (m_note->isEmpty())
        m_note->append();
    m_note->setValue(QStringLiteral("Nota"), ui->DBNota->toPlainText());
}

void TfrmAnamnesiRemota::ApplicaFiltroStato()
{
    m_remota->setFilter(FiltroStati(ui->cbRisolto->isChecked(), ui->cbAttivo->isChecked(), ui->cbCronico->isChecked()));
}

void TfrmAnamnesiRemota::Ricarica()
{
    // Pending edits are kept because the requery runs only when nothing is modified;
    // LetturaRiuscita is given the requery's result.
    if (!Modificato())
        LetturaRiuscita(m_remota->requery(), m_remota);
}

FormModifica *TfrmAnamnesiRemota::CreaModifica(bool nuovo) { return new TfrmModificaAnamnesiRemota(m_remota, nuovo, this); }

void TfrmAnamnesiRemota::DopoModifica(bool confermato)
{
    // A row edited into a state that is not ticked leaves the list.
    if (confermato)
        m_remota->refresh();
}

void TfrmAnamnesiRemota::ChiusuraAnnullata() { m_remota->refresh(); }

void TfrmAnamnesiRemota::DopoRicarica()
{
    // Showing the note read again is no change of it.
    const QSignalBlocker silenzio(ui->DBNota);
    ui->DBNota->setPlainText(m_note->value(QStringLiteral("Nota")).toString());
}

TfrmAnamnesiRemota *ApriAnamnesiRemota()
{
    return MostraFiglio<TfrmAnamnesiRemota>([] { return new TfrmAnamnesiRemota; });
}
