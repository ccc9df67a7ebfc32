/*
 * Edits the PostgreSQL connection settings used when the archive lives on a server. The
 * constructor fills the fields from Config, and server() and tls() read them back with surrounding
 * spaces trimmed. prova tests those values without storing anything, while conferma writes them to
 * Config and to the settings file before closing. Cancelling leaves Config as it was.
 */
#include "app/UImpostazioniServer.h"
#include "ui_UImpostazioniServer.h"

#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "data/TrasferimentoArchivio.h"
#include "ui/MessaggioDialogo.h"

#include <QGuiApplication>

TfrmImpostazioniServer::TfrmImpostazioniServer(QWidget *parent) : QDialog(parent), ui(new Ui::TfrmImpostazioniServer)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmImpostazioniServer"));
    // Each entry carries, as its data, the value stored in the settings; this order makes full
    // verification the first item.
    ui->cbServerTLS->addItem(QStringLiteral("Richiesta, con verifica del certificato (consigliata)"), QStringLiteral("verify-full"));
    ui->cbServerTLS->addItem(QStringLiteral("Richiesta, senza verifica del certificato"), QStringLiteral("require"));
    ui->cbServerTLS->addItem(QStringLiteral("Nessuna (solo in una rete fidata)"), QStringLiteral("disable"));
    ui->edServerHost->setText(Config->ServerHost);
    ui->seServerPorta->setValue(Config->ServerPorta);
    ui->edServerDatabase->setText(Config->ServerDatabase);
    ui->edServerUtente->setText(Config->ServerUtente);
    // findData gives -1 for a stored value not in the list, so qMax falls back to index 0, full
    // verification.
    ui->cbServerTLS->setCurrentIndex(qMax(0, ui->cbServerTLS->findData(Config->ServerTLS)));
    connect(ui->btProvaConnessione, &QPushButton::clicked, this, &TfrmImpostazioniServer::prova);
    connect(ui->btConferma, &QPushButton::clicked, this, &TfrmImpostazioniServer::conferma);
    connect(ui->btAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmImpostazioniServer::~TfrmImpostazioniServer() = default;

Connessione::Server TfrmImpostazioniServer::server() const
{
    Connessione::Server s;
    s.host = ui->edServerHost->text().trimmed();
    s.porta = ui->seServerPorta->value();
    s.database = ui->edServerDatabase->text().trimmed();
    s.utente = ui->edServerUtente->text().trimmed();
    return s;
}

QString TfrmImpostazioniServer::tls() const { return ui->cbServerTLS->currentData().toString(); }

void TfrmImpostazioniServer::prova()
{
    QString esito;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool riuscita = ProvaConnessioneServer(server(), tls(), &esito);
    QGuiApplication::restoreOverrideCursor();
    // Green for a reached server, dark red otherwise; the text is whatever ProvaConnessioneServer
    // put in esito.
    ui->lbEsitoProva->setStyleSheet(riuscita ? QStringLiteral("color: #006400;") : QStringLiteral("color: #a00000;"));
    ui->lbEsitoProva->setText(esito);
    // Room for the answer without squeezing the fields.
    adjustSize();
}

void TfrmImpostazioniServer::conferma()
{
    const Connessione::Server s = server();
    // The host may be left empty; the database and the user may not, and the focus goes to the
    // database field if it is empty, else to the user field.
    if (s.database.isEmpty() || s.utente.isEmpty()) {
        MessaggioDialogo(QStringLiteral("Indicare il database e l'utente del server PostgreSQL."), mtAttenzione, mbOK);
        (s.database.isEmpty() ? ui->edServerDatabase : ui->edServerUtente)->setFocus();
        return;
    }
    Config->ServerHost = s.host;
    Config->ServerPorta = s.porta;
    Config->ServerDatabase = s.database;
    Config->ServerUtente = s.utente;
    Config->ServerTLS = tls();
    if (!Config->Salva()) {
        MessaggioDialogo(QStringLiteral("Impossibile salvare le impostazioni."), mtErrore, mbOK);
        return;
    }
    accept();
}
