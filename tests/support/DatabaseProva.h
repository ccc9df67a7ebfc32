#pragma once
#include "ServerProva.h"
#include "data/Connessione.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

// A fresh empty database on the back end the data tests run on: a SQLite file in a
// temporary folder, or a new database on the test server when VELMORA_TEST_BACKEND
// is "postgresql" (see ServerProva). Either way piega() is there, as Connessione::Apri
// gives it to a file. Connections opened through it are the test's to close.
class DatabaseProva
{
public:
    // file: where the SQLite database lives (a file in a folder of its own when empty).
    explicit DatabaseProva(const QString &file = {});
    bool pronto() const { return m_pronto; }
    QString motivo() const { return m_motivo; }
    bool suServer() const { return m_suServer; }
    // The server and database (on the server back end).
    Connessione::Server server() const { return m_server; }

    // Opens one more connection to the same database; the clinical schema on the server.
    QSqlDatabase Apri(const QString &nomeConnessione, QString *errore = nullptr) const;
    // Opens a connection and runs the script on it (the tables of the test); an
    // invalid connection, with errore, when either fails.
    QSqlDatabase ApriConScript(const QString &nomeConnessione, const QString &script, QString *errore = nullptr) const;
    // A second database for what lives in a file of its own (an attached file, a
    // schema of its own on the server), reached from the connection as nome.
    bool AggiungiCollegato(QSqlDatabase &db, const QString &nome, QString *errore = nullptr);

private:
    QTemporaryDir m_cartella;
    QString m_file;
    bool m_suServer = false;
    bool m_pronto = false;
    QString m_motivo;
    Connessione::Server m_server;
};

// Inside a test function (or init()): on the server back end, skipped when the test
// server's binaries are missing and failed when it did not start.
#define RICHIEDI_BACKEND()                                                                       \
    do {                                                                                         \
        if (ServerProva::SuServer())                                                             \
            RICHIEDI_SERVER();                                                                   \
    } while (false)

// Inside a test function: a DatabaseProva named "nome", skipped when the test server's
// binaries are missing, failed when it is not ready.
#define DATABASE_PROVA(nome)                                                                     \
    DatabaseProva nome;                                                                          \
    do {                                                                                         \
        if (nome.suServer())                                                                     \
            RICHIEDI_SERVER();                                                                   \
        QVERIFY2(nome.pronto(), qPrintable(nome.motivo()));                                      \
    } while (false)
