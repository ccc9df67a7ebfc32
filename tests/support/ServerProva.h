#pragma once
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A real PostgreSQL 15 server for the tests, in a temporary folder: initdb and pg_ctl
// from the Debian packages, a free port on 127.0.0.1 and the unix socket in the
// folder itself. When the tests run as root the server runs as the unprivileged
// "postgres" user, who is given the folder. One server a test program: started at
// the first request, stopped when the program ends. Under CTest the server starts from
// a copy of a cluster that already holds the empty archive (VELMORA_SERVER_MODELLO,
// made once a run by prova-ServerModello), so no test program builds it again.
class ServerProva
{
public:
    // The server of this test program; started on the first call.
    static ServerProva &Istanza();

    bool attivo() const { return m_attivo; }
    // Why the server is not there: the binaries are missing (the test is skipped
    // for that alone) or it did not start (the test fails).
    QString motivo() const { return m_motivo; }
    bool binariMancanti() const { return m_binariMancanti; }

    QString host() const { return m_cartella ? m_cartella->path() : QString(); }   // the socket folder
    int porta() const { return m_porta; }
    QString utente() const { return QStringLiteral("velmora"); }

    // Creates a new empty database and answers its name (empty, with motivo(), on failure).
    QString NuovoDatabase();
    // A new database holding the empty archive ("Crea archivio sul server" from the
    // reference data once, then copied from that one); empty, with motivo(), on failure.
    QString NuovoArchivio();
    // Stops the server and keeps its cluster, with the empty archive in it, in the
    // folder given: the model the next test programs start from.
    bool SalvaModello(const QString &cartella);
    // Stops the server as a practice's administrator does ("pg_ctl stop -m fast": every
    // session is ended) and starts it again on the same port; false, with motivo(), when
    // it did not come back.
    bool Riavvia();
    // Runs one statement as the server's administrator in the given database.
    bool Esegui(const QString &database, const QString &sql, QString *errore = nullptr);

    // The back end the data tests run on: VELMORA_TEST_BACKEND=postgresql puts them on
    // this server, anything else keeps the local SQLite files.
    static bool SuServer();

    ~ServerProva();

private:
    ServerProva();
    void avvia();
    void ferma();
    bool esegui(const QString &programma, const QStringList &argomenti, QString *uscita);
    bool copiaModello();
    bool preparaModello();

    std::unique_ptr<QTemporaryDir> m_cartella;
    QString m_bin;
    int m_porta = 0;
    bool m_attivo = false;
    bool m_binariMancanti = false;
    QString m_motivo;
    int m_databaseCreati = 0;
    QString m_modello;   // the database the archives are copied from
};

// Inside a test function: skips it when the server's binaries are missing, fails it
// when the server would not start.
#define RICHIEDI_SERVER()                                                                       \
    do {                                                                                        \
        ServerProva &s_ = ServerProva::Istanza();                                               \
        if (s_.binariMancanti())                                                                \
            QSKIP(qPrintable(s_.motivo()));                                                     \
        QVERIFY2(s_.attivo(), qPrintable(s_.motivo()));                                         \
    } while (false)
