/*
 * Dialog that adds a municipality. The name comes from the caller and is limited to the width of
 * `Comuni.Descrizione`. The region box is filled from `ElencoRegioni` plus "Altro" with data 0,
 * and every region change reloads the provinces. `Conferma` checks and inserts, then keeps the new
 * ID, the province text and the name. `Esegui` runs the dialog modally and returns that ID, or 0.
 */
#include "modules/patients/UNuovoComune.h"

#include "ui_UNuovoComune.h"

#include "modules/patients/DatiAnagrafici.h"
#include "ui/CampiCollegati.h"

#include "ui/LimiteColonna.h"
#include "ui/MessaggioDialogo.h"
#include "core/UCommon.h"
#include "ui/UCommonUI.h"
#include "data/UDatiStile.h"

#include <QApplication>

namespace {
// Fetches the existing standards connection without opening it (the `false` argument).
QSqlDatabase standards() { return QSqlDatabase::database(TfrmDatiStile::cnStandards, false); }
}

TfrmNuovoComune::TfrmNuovoComune(const QString &nome, QWidget *parent) : QDialog(parent), ui(new Ui::TfrmNuovoComune)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmNuovoComune"));
    ui->edNome->setText(nome);
    LimitaAllaColonna(ui->edNome, standards(), QStringLiteral("Comuni"), QStringLiteral("Descrizione"));
    QString errore;
    RiempiElenco(ui->cbRegione, ElencoRegioni(&errore), QStringLiteral("le regioni"), errore);
    // "Altro" carries data 0, so `ProvinceRegione` is asked for region 0.
    ui->cbRegione->addItem(QStringLiteral("Altro"), 0);
    // Called directly because the first region is set before the signal is connected.
    elencaProvince();
    connect(ui->cbRegione, &QComboBox::currentIndexChanged, this, &TfrmNuovoComune::elencaProvince);
    // The dialog is accepted only when `Conferma` succeeds, so any failure leaves it open for
    // another try.
    connect(ui->btConferma, &QPushButton::clicked, this, [this] {
        if (Conferma())
            accept();
    });
    connect(ui->btAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    CentraForm(this);
}

TfrmNuovoComune::~TfrmNuovoComune() { delete ui; }

void TfrmNuovoComune::elencaProvince()
{
    ui->cbProvincia->clear();
    QString errore;
    RiempiElenco(ui->cbProvincia, ProvinceRegione(ui->cbRegione->currentData().toInt(), &errore),
                 QStringLiteral("le province"), errore);
    // Picks the first province, or -1 when there is none; `Conferma` turns -1 into province 0.
    ui->cbProvincia->setCurrentIndex(ui->cbProvincia->count() > 0 ? 0 : -1);
}

bool TfrmNuovoComune::Conferma()
{
    const QString nome = ui->edNome->text().trimmed();
    QString errore;
    // An empty optional means the read failed; `LetturaRiuscita` reports it and the save stops.
    // The lookup runs even for an empty name, before the empty-name check.
    const std::optional<bool> esiste = ComuneEsistente(nome, &errore);
    if (!LetturaRiuscita(esiste.has_value(), QStringLiteral("i comuni"), errore))
        return false;
    if (*esiste) {
        MessaggioDialogo(QStringLiteral("Il Comune esiste già nell'archivio"), mtPersonalizzato, mbOK);
        return false;
    }
    if (nome.isEmpty()) {
        MessaggioDialogo(QStringLiteral("Inserire il nome del nuovo Comune"), mtPersonalizzato, mbOK);
        return false;
    }
    // With no province selected the municipality is saved with province 0.
    const int provincia = ui->cbProvincia->currentIndex() >= 0 ? ui->cbProvincia->currentData().toInt() : 0;
    const int id = InserisciComune(nome, provincia, &errore);
    // `InserisciComune` answers 0 on failure, with the reason in `errore`.
    if (id == 0) {
        MessaggioDialogo(QStringLiteral("Impossibile salvare il nuovo Comune: ") + errore, mtErrore, mbOK);
        return false;
    }
    m_IDComune = id;
    // The province text is kept only for a real province (`provincia` > 0).
    m_provincia = provincia > 0 ? ui->cbProvincia->currentText() : QString();
    m_nome = nome;
    return true;
}

int TfrmNuovoComune::Esegui(const QString &nome)
{
    TfrmNuovoComune f(nome, QApplication::activeWindow());
    // The ID is read from the stack dialog right after `exec()`, while it still exists.
    return f.exec() == QDialog::Accepted ? f.IDComune() : 0;
}
