#include "modules/practice/UScadenze.h"
#include "ui_UScadenze.h"

#include "modules/practice/UModificaScadenza.h"
#include "core/UGlobal.h"
#include "ui/Aiuto.h"
#include "ui/FinestraPrincipale.h"
#include "ui/Griglia.h"
#include "ui/PazienteCorrente.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QTableView>

TfrmScadenze::TfrmScadenze(QWidget *parent) : ListaCartella(parent), ui(new Ui::TfrmScadenze), m_scadenze(new RecordSet(this))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmScadenze"));
    Aiuto::ImpostaArgomento(this, 55);

    const int paziente = TPazienteCorrente::Istanza()->IDPaziente();
    m_scadenze->setObjectName(QStringLiteral("TABScadenze"));
    m_scadenze->setTable(QStringLiteral("Scadenze"), QStringLiteral("IDScadenza"));
    m_scadenze->setDefaultValue(QStringLiteral("IDPaziente"), paziente);
    m_scadenze->setDefaultValue(QStringLiteral("Rispettata"), false);
    m_scadenze->setDefaultValue(QStringLiteral("Segnala"), true);
    LetturaRiuscita(Scadenze::Apri(m_scadenze, DBCartella()), m_scadenze);
    ImpostaTabelle({m_scadenze});

    auto *modello = new RecordSetModel(m_scadenze, this);
    modello->setReadOnly(true);
    modello->addColumn(QStringLiteral("Paziente"), QStringLiteral("Paziente"));
    modello->addColumn(QStringLiteral("Data"), QStringLiteral("Data"), RecordSetModel::Kind::Date);
    modello->addColumn(QStringLiteral("Descrizione"), QStringLiteral("Descrizione"));
    modello->addColumn(QStringLiteral("Rispettata"), QStringLiteral("Risp."), RecordSetModel::Kind::Check);
    modello->addColumn(QStringLiteral("Segnala"), QStringLiteral("Segn."), RecordSetModel::Kind::Check);
    Prepara(modello, {QStringLiteral("Nessuna scadenza selezionata !"), QStringLiteral("Vuoi eliminare la scadenza selezionata ?")},
            ui->grScadenze);
    // The description takes the room the other columns leave (the first, the patient, is often hidden).
    ui->grScadenze->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    ModificatoDopoOgniModifica();
    connect(ui->cbMostraTutti, &QCheckBox::clicked, this, &TfrmScadenze::ApplicaFiltro);
    connect(ui->cbNascondiRispettate, &QCheckBox::clicked, this, &TfrmScadenze::ApplicaFiltro);
    ApplicaFiltro();
}

TfrmScadenze::~TfrmScadenze() { delete ui; }

Scadenze::Filtro TfrmScadenze::FiltroCorrente() const
{
    Scadenze::Filtro f;
    f.IDPaziente = TPazienteCorrente::Istanza()->IDPaziente();
    f.tuttiPazienti = ui->cbMostraTutti->isChecked();
    f.nascondiRispettate = ui->cbNascondiRispettate->isChecked();
    return f;
}

void TfrmScadenze::ApplicaFiltro()
{
    const Scadenze::Filtro f = FiltroCorrente();
    m_scadenze->setFilter([f](const RecordSet::Row &r) { return f.Accetta(r); });
    ui->grScadenze->setColumnHidden(0, !f.tuttiPazienti);
}

FormModifica *TfrmScadenze::CreaModifica(bool nuovo)
{
    // The alarm belongs to this one opening.
    const bool allarme = m_allarme;
    m_allarme = false;
    auto *f = new TfrmModificaScadenza(m_scadenze, nuovo, allarme, this);
    if (allarme)
        suonaAllarme();
    return f;
}

void TfrmScadenze::suonaAllarme()
{
    // The program's reminder sound is the system's bell here; REMINDER.WAV is not
    // played (no media player is linked yet).
    QApplication::beep();
    emit allarmeSuonato();
}

bool TfrmScadenze::SegnalaScadenza(int IDScadenza)
{
    if (!m_scadenze->locate(QStringLiteral("IDScadenza"), IDScadenza))
        return false;
    m_allarme = true;
    Apri();
    m_allarme = false;
    return true;
}

void TfrmScadenze::closeEvent(QCloseEvent *e)
{
    ListaCartella::closeEvent(e);
    if (!e->isAccepted())
        return;
    m_inChiusura = true;
    // Only the panel follows the changes: the window is not opened again, and while
    // the patient forms close for a change of patient nothing runs for the patient
    // that is leaving (the check of the next one is armed by the patient list).
    if (!ChiusuraInCorso)
        AggiornaPannelloScadenze();
}

TfrmScadenze *ApriScadenze()
{
    if (TfrmScadenze *aperta = FiglioAperto<TfrmScadenze>(); aperta && aperta->InChiusura())
        return nullptr;
    return MostraFiglio<TfrmScadenze>([] { return new TfrmScadenze; });
}

void SegnalaScadenza(int IDScadenza)
{
    TfrmScadenze *lista = ApriScadenze();
    if (lista)
        lista->SegnalaScadenza(IDScadenza);
}
