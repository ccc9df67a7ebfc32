/*
 * Shows why the archive could not be opened and offers three ways out. Each retry calls the
 * caller's function. An empty answer closes the dialog as accepted; any other answer replaces the
 * message and adds the time of the attempt. Confirming the server settings dialog leads straight
 * into a retry, and Esci rejects the dialog.
 */
#include "app/UServerNonRaggiungibile.h"
#include "ui_UServerNonRaggiungibile.h"

#include "app/UImpostazioniServer.h"
#include "core/Orologio.h"

#include <QStyle>

TfrmServerNonRaggiungibile::TfrmServerNonRaggiungibile(const QString &motivo, std::function<QString()> riprova,
                                                       QWidget *parent)
    : QDialog(parent), ui(new Ui::TfrmServerNonRaggiungibile), m_riprova(std::move(riprova))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmServerNonRaggiungibile"));
    ui->lbIcona->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    // m_tentativi is still 0 here, so the first message carries no attempt time.
    mostra(motivo);
    connect(ui->btRiprova, &QPushButton::clicked, this, &TfrmServerNonRaggiungibile::riprova);
    connect(ui->btImpostazioni, &QPushButton::clicked, this, &TfrmServerNonRaggiungibile::impostazioni);
    connect(ui->btEsci, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmServerNonRaggiungibile::~TfrmServerNonRaggiungibile() = default;

bool TfrmServerNonRaggiungibile::Risolvi(const QString &motivo, const std::function<QString()> &riprova, QWidget *parent)
{
    TfrmServerNonRaggiungibile f(motivo, riprova, parent);
    // The dialog is accepted only from riprova, when the caller's function answers with an empty
    // reason.
    return f.exec() == QDialog::Accepted;
}

void TfrmServerNonRaggiungibile::mostra(const QString &motivo)
{
    QString testo = motivo;
    // The time comes from Orologio, so a fixed test clock gives a fixed message.
    if (m_tentativi > 0)
        testo += QStringLiteral("\n\n(Ultimo tentativo alle %1.)").arg(Orologio::Adesso().toString(QStringLiteral("HH:mm:ss")));
    ui->lbMessaggio->setText(
        testo
        + QStringLiteral("\n\nLe impostazioni non sono state modificate.\n\n"
                         "• Riprova: cerca di nuovo il server, dopo averlo acceso o aver ricollegato la rete.\n"
                         "• Impostazioni archivio…: corregge l'indirizzo del server, il database, l'utente o la "
                         "connessione protetta, con la prova della connessione.\n"
                         "• Esci: chiude il programma senza cambiare nulla."));
}

void TfrmServerNonRaggiungibile::riprova()
{
    // The count is raised before the call, so the reason shown afterwards always carries the
    // attempt time.
    ++m_tentativi;
    const QString motivo = m_riprova();
    if (motivo.isEmpty()) {
        accept();
        return;
    }
    mostra(motivo);
}

void TfrmServerNonRaggiungibile::impostazioni()
{
    // Cancelling the settings dialog leaves the message as it was, and no retry is made.
    TfrmImpostazioniServer f(this);
    if (f.exec() == QDialog::Accepted)
        riprova();
}
