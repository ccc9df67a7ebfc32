#pragma once
#include "data/Connessione.h"

#include <QDialog>
#include <memory>

namespace Ui { class TfrmImpostazioniServer; }

// "Impostazioni archivio…" of the start with the server out of reach: the server's
// address (host, port, database, user, TLS) with "Prova connessione". The settings
// change on "Conferma" only, and are written to the settings file at once.
class TfrmImpostazioniServer : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmImpostazioniServer(QWidget *parent = nullptr);
    ~TfrmImpostazioniServer() override;

    // The server as the fields name it now.
    Connessione::Server server() const;
    QString tls() const;   // "verify-full", "require" or "disable"

private:
    void prova();
    void conferma();

    std::unique_ptr<Ui::TfrmImpostazioniServer> ui;
};
