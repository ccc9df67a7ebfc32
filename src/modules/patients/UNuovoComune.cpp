#include "modules/patients/UNuovoComune.h"

#include "data/Connessione.h"
#include "ui_UNuovoComune.h"

#include "ui/LimiteColonna.h"
#include "ui/MessaggioDialogo.h"
#include "core/UCommon.h"
#include "ui/UCommonUI.h"
#include "data/UDatiStile.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>

namespace {
QSqlDatabase standards() { return QSqlDatabase::database(TfrmDatiStile::cnStandards, false); }
}

TfrmNuovoComune::TfrmNuovoComune(const QString &nome, QWidget *parent) : QDialog(parent), ui(new Ui::TfrmNuovoComune)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmNuovoComune"));
    ui->edNome->setText(nome);
    LimitaAllaColonna(ui->edNome, standards(), QStringLiteral("Comuni"), QStringLiteral("Descrizione"));
    RiempiElenco(ui->cbRegione, standards(), QStringLiteral("SELECT \"IDRegione\", \"Regione\" FROM \"Regioni\" ORDER BY \"Regione\""));
    ui->cbRegione->addItem(QStringLiteral("Altro"), 0);
    elencaProvince();
    connect(ui->cbRegione, &QComboBox::currentIndexChanged, this, &TfrmNuovoComune::elencaProvince);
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
    RiempiElenco(ui->cbProvincia, standards(),
                 QStringLiteral("SELECT \"IdProvincia\", \"Provincia\" FROM \"Provincie\" WHERE \"IdRegione\" = ? "
                                "ORDER BY \"Provincia\""),
                 {ui->cbRegione->currentData().toInt()});
    ui->cbProvincia->setCurrentIndex(ui->cbProvincia->count() > 0 ? 0 : -1);
}

bool TfrmNuovoComune::Conferma()
{
    const QString nome = ui->edNome->text().trimmed();
    QSqlQuery q(standards());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT \"IDComune\" FROM \"Comuni\" WHERE piega(\"Descrizione\") = piega(?)"));
    q.addBindValue(nome);
    if (q.exec() && q.next()) {
        MessaggioDialogo(QStringLiteral("Il Comune esiste già nell'archivio"), mtPersonalizzato, mbOK);
        return false;
    }
    if (nome.isEmpty()) {
        MessaggioDialogo(QStringLiteral("Inserire il nome del nuovo Comune"), mtPersonalizzato, mbOK);
        return false;
    }
    const int provincia = ui->cbProvincia->currentIndex() >= 0 ? ui->cbProvincia->currentData().toInt() : 0;
    QSqlQuery inserimento(standards());
    inserimento.prepare(QStringLiteral("INSERT INTO \"Comuni\" (\"Descrizione\", \"IDProvincia\") VALUES (?, ?)")
                        + Connessione::RestituisciChiave(standards(), QStringLiteral("IDComune")));
    inserimento.addBindValue(nome);
    inserimento.addBindValue(provincia);
    if (!inserimento.exec()) {
        MessaggioDialogo(QStringLiteral("Impossibile salvare il nuovo Comune: ") + inserimento.lastError().text(), mtErrore,
                         mbOK);
        return false;
    }
    m_IDComune = Connessione::ChiaveInserita(inserimento).toInt();
    m_provincia = provincia > 0 ? ui->cbProvincia->currentText() : QString();
    m_nome = nome;
    return true;
}

int TfrmNuovoComune::Esegui(const QString &nome)
{
    TfrmNuovoComune f(nome, QApplication::activeWindow());
    return f.exec() == QDialog::Accepted ? f.IDComune() : 0;
}
