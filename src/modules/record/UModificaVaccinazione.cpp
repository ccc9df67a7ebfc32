/*
 * Edit form for one existing vaccination, with a second page for its administrations. The
 * administrations are read into a private record set, shown read-only in a grid and edited through
 * TfrmModificaSomministrazione dialogs. They stay pending until Salva writes them together with
 * the vaccination, and Scarta discards them. ApplicaRegolaStato derives the state and completion
 * date from the doses through RegolaStato, and runs on opening, on returning to the general page
 * and on saving.
 */
#include "modules/record/UModificaVaccinazione.h"
#include "ui_UModificaVaccinazione.h"

#include "modules/record/UModificaSomministrazione.h"
#include "modules/record/Vaccinazioni.h"
#include "core/UCommon.h"
#include "core/UGlobal.h"
#include "data/RecordSetModel.h"
#include "data/UDatiStile.h"
#include "ui/Aiuto.h"
#include "ui/CampiCollegati.h"
#include "ui/Griglia.h"
#include "ui/ListaDettaglio.h"
#include "ui/MessaggioDialogo.h"
#include "ui/PazienteCorrente.h"
#include "ui/UCommonUI.h"

#include <QHeaderView>

using namespace Vaccinazioni;

TfrmModificaVaccinazione::TfrmModificaVaccinazione(RecordSet *vaccinazioni, const QDate &nascita, qint64 IDSomministrazione,
                                                   QWidget *parent)
    : FormModifica(vaccinazioni, false, parent), ui(new Ui::TfrmModificaVaccinazione),
      m_somministrazioni(new RecordSet(this)), m_nascita(nascita)
{
    ui->setupUi(this);
    Aiuto::ImpostaArgomento(this, 21);

    // The administrations of this vaccination, pending until "Conferma".
    const QVariant vaccinazione = vaccinazioni->value(QStringLiteral("IDVaccinazione"));
    m_somministrazioni->setObjectName(QStringLiteral("TABSomministrazioni"));
    LetturaRiuscita(ApriSomministrazioni(m_somministrazioni, vaccinazione), m_somministrazioni);

    auto *modello = new RecordSetModel(m_somministrazioni, this);
    modello->setReadOnly(true);
    modello->addColumn(QStringLiteral("DataSomministrazione"), QStringLiteral("Data Somm."), RecordSetModel::Kind::Date);
    modello->addColumn(QStringLiteral("NomeVaccino"), QStringLiteral("Nome del Vaccino"));
    modello->addColumn(QStringLiteral("Dose"), QStringLiteral("Dose"));
    modello->addColumn(QStringLiteral("Reazione"), QStringLiteral("Reazione"));
    modello->addColumn(QStringLiteral("DataSuccessivaSomministrazione"), QStringLiteral("Data Succ."),
                       RecordSetModel::Kind::Date);
    // The first callback edits an administration in a dialog and reports whether it was confirmed;
    // the second marks this form as modified.
    auto *dettaglio = new ListaDettaglio(this, m_somministrazioni, [this](bool nuova) { return modificaSomministrazione(nuova); },
                                         [this] { SegnaModificato(); },
                                         {QStringLiteral("Nessuna somministrazione selezionata!"),
                                          QStringLiteral("Vuoi eliminare la somministrazione selezionata ?")});
    dettaglio->Collega(this, "SBNuovo", "SBApri", "SBElimina");
    PreparaGriglia(ui->grSomministrazioni, modello, [dettaglio] { dettaglio->Apri(); });
    // The dates whole, the vaccine's name taking what they leave.
    ui->grSomministrazioni->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Column 1 is "Nome del Vaccino", the second column added to the model.
    ui->grSomministrazioni->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    connect(ui->edDataEffettuata, &QLineEdit::textChanged, this, &TfrmModificaVaccinazione::aggiornaEta);

    Prepara();
    // The rule runs once after Prepara, so the state shown already agrees with the administrations
    // read.
    ApplicaRegolaStato();
    // Returning to the general page reruns the rule, since administrations edited on the other
    // page can change the state and date.
    connect(ui->pcPagine, &QTabWidget::currentChanged, this, [this](int pagina) {
        if (ui->pcPagine->widget(pagina) == ui->tsGenerale)
            ApplicaRegolaStato();
    });
    // A positive id opens the form on the administrations page with that administration made
    // current.
    if (IDSomministrazione > 0) {
        ui->pcPagine->setCurrentWidget(ui->tsSomministrazioni);
        m_somministrazioni->locate(QStringLiteral("IDSomministrazione"), IDSomministrazione);
    }
    // The rule may already have written into the row; clearing the flag keeps the opening of the
    // form from counting as a change.
    SegnaModificato(false);
}

TfrmModificaVaccinazione::~TfrmModificaVaccinazione() { delete ui; }

int TfrmModificaVaccinazione::statoScelto() const
{
    if (ui->rbEffettuata->isChecked())
        return svEffettuata;
    // When neither Effettuata nor In corso is checked, the result is Non effettuata.
    return ui->rbInCorso->isChecked() ? svInCorso : svNonEffettuata;
}

void TfrmModificaVaccinazione::mostraStato(int stato)
{
    ui->rbEffettuata->setChecked(stato == svEffettuata);
    ui->rbInCorso->setChecked(stato == svInCorso);
    // Any value other than the two known states, including 0 from an empty field, shows as Non
    // effettuata.
    ui->rbNonEffettuata->setChecked(stato != svEffettuata && stato != svInCorso);
}

void TfrmModificaVaccinazione::aggiornaEta()
{
    const QDate d = ui->edDataEffettuata->data();
    ui->lbEta->setText(d.isValid() && m_nascita.isValid() ? TestoEta(m_nascita, d) : QString());
}

void TfrmModificaVaccinazione::CaricaCampi()
{
    FormModifica::CaricaCampi();
    ui->lbVaccino->setText(Tabella()->value(QStringLiteral("Vaccinazione")).toString());
    mostraStato(Tabella()->value(QStringLiteral("Stato")).toInt());
    aggiornaEta();
}

void TfrmModificaVaccinazione::ApplicaRegolaStato()
{
    QList<Somministrazione> dosi;
    // Each administration contributes its dose number and its date to the list given to
    // RegolaStato.
    for (int p = 0; p < m_somministrazioni->count(); ++p) {
        const RecordSet::Row r = m_somministrazioni->rowAt(p);
        dosi.append({r.value(QStringLiteral("IDNumeroDose")).toInt(), r.date(QStringLiteral("DataSomministrazione"))});
    }
    const EsitoStato esito = RegolaStato(dosi, statoScelto(), ui->edDataEffettuata->data());
    mostraStato(esito.stato);
    // A mask being typed into keeps its text while the doses leave the date alone.
    if (esito.data != ui->edDataEffettuata->data())
        ui->edDataEffettuata->impostaData(esito.data);
    // Both fields are written to the row at once, with an invalid date stored as null.
    ImpostaCampo(Tabella(), QStringLiteral("Stato"), esito.stato);
    ImpostaCampo(Tabella(), QStringLiteral("DataEffettuata"), esito.data.isValid() ? QVariant(esito.data) : QVariant());
}

bool TfrmModificaVaccinazione::Valida() { return ScriviData(ui->edDataEffettuata, Tabella()); }

void TfrmModificaVaccinazione::ScriviCampi()
{
    FormModifica::ScriviCampi();
    ImpostaCampo(Tabella(), QStringLiteral("Stato"), statoScelto());
}

bool TfrmModificaVaccinazione::Salva()
{
    // The rule runs once more, so the stored state and date match the final set of
    // administrations.
    ApplicaRegolaStato();
    const int paziente = Tabella()->value(QStringLiteral("IDPaziente")).toInt();
    const QString vaccino = Tabella()->value(QStringLiteral("Vaccinazione")).toString();
    // The administrations first (their keys name the deadlines), then the vaccination;
    // deadlines and diary in the same transaction.
    if (!ScriviTabelle({m_somministrazioni, Tabella()},
                       [this, paziente, vaccino](const RecordSet::CommitInfo &info, QString *e) {
                           // The callback gets the commit's database handle and the keys of
                           // deleted administrations. A false from either step makes ScriviTabelle
                           // fail, so Salva returns false and the diary and deadlines panel are
                           // not refreshed.
                           return ScriviScadenze(info.db, paziente, vaccino, *m_somministrazioni, info.deletedKeys, e)
                                  && AggiornaDiario(info.db, paziente, e);
                       }))
        return false;
    RicaricaDiarioClinico();
    AggiornaPannelloScadenze();
    return true;
}

void TfrmModificaVaccinazione::Scarta()
{
    FormModifica::Scarta();
    // The pending administrations are thrown away too, since only this form holds them.
    m_somministrazioni->discard();
}

bool TfrmModificaVaccinazione::modificaSomministrazione(bool nuova)
{
    // The dialog starts from the vaccine name of the administration currently selected, or empty
    // when none is.
    const QString nome = m_somministrazioni->hasCurrent()
                             ? m_somministrazioni->value(QStringLiteral("NomeVaccino")).toString()
                             : QString();
    TfrmModificaSomministrazione f(m_somministrazioni, nuova, nome, this);
    CentraForm(&f);
    f.exec();
    return f.Confermato();
}
