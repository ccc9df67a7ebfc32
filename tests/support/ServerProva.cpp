/*
 * Runs a throwaway PostgreSQL cluster in a temporary folder for one test program. avvia either
 * copies a saved model cluster or runs initdb, then starts pg_ctl on a free loopback port with the
 * unix socket in the same folder. Every server binary goes through esegui, which drops to the
 * postgres user when running as root. Statements go through Esegui over a short-lived QPSQL
 * connection. NuovoArchivio builds the archive template once in preparaModello and then clones it,
 * and SalvaModello stops the server and copies the cluster out together with that template's name.
 */
#include "ServerProva.h"

#include "data/ArchivioVuoto.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

namespace {

// avvia checks for initdb and pg_ctl here, and their absence is the only case that sets
// binariMancanti, which lets tests skip instead of fail.
const char *const cartellaBinari = "/usr/lib/postgresql/15/bin";
// In the saved model, beside the cluster: the name of the archive database in it.
const char *const fileNomeModello = "modello.txt";

// Copies a folder with its modes and owners (the cluster's owner is the server's user).
bool copiaCartella(const QString &da, const QString &a, QString *uscita)
{
    QProcess p;
    // Merged channels make the returned text carry cp's error messages; success needs the copy to
    // finish within 120 s, exit normally and exit with code 0.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // -a keeps modes and owners, and "--" stops a path beginning with '-' from being read as an
    // option.
    p.start(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral("--"), da, a});
    const bool finito = p.waitForFinished(120000);
    *uscita = QString::fromLocal8Bit(p.readAll());
    return finito && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A port nobody listens on now: the kernel picks one for a socket bound to port 0.
int portaLibera()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // Returns 0 when the socket, bind or getsockname fails.
    if (s < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t n = sizeof a;
    int porta = 0;
    // Binding to port 0 on loopback lets the kernel choose; getsockname reads the choice back in
    // network order, which ntohs converts.
    if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &n) == 0)
        porta = ntohs(a.sin_port);
    ::close(s);
    return porta;
}

// The server refuses to run as root: then it runs as this user.
const passwd *utenteServer() { return ::geteuid() == 0 ? ::getpwnam("postgres") : nullptr; }

// u must not be null; callers only pass what utenteServer returned when it was non-null, and a
// failed chown only warns.
void diChi(const std::filesystem::path &p, const passwd *u)
{
    if (::chown(p.c_str(), u->pw_uid, u->pw_gid) != 0)
        qWarning("chown %s non riuscito", p.c_str());
}

}

ServerProva &ServerProva::Istanza()
{
    // The static initialiser runs once; the post routine deletes the instance, and its destructor
    // stops the server through ferma.
    static ServerProva *istanza = [] {
        auto *s = new ServerProva;
        // Stopped while the application still exists, so QProcess can run pg_ctl.
        qAddPostRoutine([] { delete &ServerProva::Istanza(); });
        return s;
    }();
    return *istanza;
}

bool ServerProva::SuServer()
{
    // An unset variable gives an empty string and so false; the comparison ignores case, so
    // "PostgreSQL" also selects the server.
    return qEnvironmentVariable("VELMORA_TEST_BACKEND").compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
}

// The first Istanza call therefore blocks on initdb and pg_ctl, up to 120 s each.
ServerProva::ServerProva() { avvia(); }

ServerProva::~ServerProva() { ferma(); }

bool ServerProva::esegui(const QString &programma, const QStringList &argomenti, QString *uscita)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The cluster folder as working directory is what makes the relative "dati" and "server.log"
    // arguments resolve inside it.
    p.setWorkingDirectory(m_cartella->path());
    if (const passwd *u = utenteServer()) {
        const uid_t uid = u->pw_uid;
        const gid_t gid = u->pw_gid;
        // This runs in the child before exec: supplementary groups are dropped while still root,
        // and the gid is set before the uid because after setuid the process can no longer change
        // its gid. Exit code 126 makes esegui report failure.
        p.setChildProcessModifier([uid, gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(126);
        });
    }
    p.start(m_bin + QLatin1Char('/') + programma, argomenti);
    const bool finito = p.waitForFinished(120000);
    if (uscita)
        *uscita = QString::fromLocal8Bit(p.readAll());
    return finito && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void ServerProva::avvia()
{
    m_bin = QString::fromLatin1(cartellaBinari);
    if (!QFileInfo(m_bin + QStringLiteral("/initdb")).isExecutable()
        || !QFileInfo(m_bin + QStringLiteral("/pg_ctl")).isExecutable()) {
        m_binariMancanti = true;
        m_motivo = QStringLiteral("PostgreSQL 15 non installato (manca %1/initdb o pg_ctl): scripts/install-deps lo installa")
                       .arg(m_bin);
        return;
    }
    const passwd *u = utenteServer();
    // Running as root without a postgres user leaves binariMancanti false, so tests fail rather
    // than skip.
    if (::geteuid() == 0 && !u) {
        m_motivo = QStringLiteral("i test girano come root e manca l'utente \"postgres\" per il server");
        return;
    }
    // QTemporaryDir fills in the XXXXXX and removes the folder, cluster included, when m_cartella
    // is destroyed.
    m_cartella = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/velmora-pg-XXXXXX"));
    if (!m_cartella->isValid()) {
        m_motivo = m_cartella->errorString();
        return;
    }
    // The server's user must own the folder to write the cluster, the log and the socket there.
    if (u)
        diChi(m_cartella->path().toStdString(), u);
    m_porta = portaLibera();
    QString uscita;
    // A failed copy removes its partial dati folder, so initdb can still create the cluster there.
    if (copiaModello()) {
        // the cluster is a copy of the model
    } else if (!esegui(QStringLiteral("initdb"),
                {QStringLiteral("-D"), QStringLiteral("dati"), QStringLiteral("-U"), utente(), QStringLiteral("-A"),
                 QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8")},
                &uscita)) {
        // initdb makes utente() the superuser with trust authentication, so the connections in
        // Esegui need no password.
        m_motivo = QStringLiteral("initdb non riuscito: ") + uscita;
        return;
    }
    // Durability is of no use to a server that lives for one test program.
    const QString opzioni = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off "
                                           "-c synchronous_commit=off -c full_page_writes=off")
                                .arg(m_porta)
                                .arg(m_cartella->path());
    // -w waits until the server accepts connections; -k puts the socket in the folder that host()
    // returns, which QPSQL uses as the socket path.
    if (!esegui(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), QStringLiteral("dati"), QStringLiteral("-l"), QStringLiteral("server.log"),
                 QStringLiteral("-o"), opzioni, QStringLiteral("-w"), QStringLiteral("start")},
                &uscita)) {
        // If the log cannot be opened, only pg_ctl's own output is kept.
        QFile log(m_cartella->filePath(QStringLiteral("server.log")));
        log.open(QIODevice::ReadOnly);
        m_motivo = QStringLiteral("il server PostgreSQL non è partito: ") + uscita + QString::fromLocal8Bit(log.readAll());
        return;
    }
    // m_attivo is set only here, so ferma, Riavvia and NuovoDatabase do nothing after a failed
    // start.
    m_attivo = true;
}

bool ServerProva::copiaModello()
{
    const QString modello = qEnvironmentVariable("VELMORA_SERVER_MODELLO");
    if (modello.isEmpty())
        return false;
    QFile nome(modello + QLatin1Char('/') + QLatin1String(fileNomeModello));
    if (!nome.open(QIODevice::ReadOnly))
        return false;
    // trimmed drops a trailing newline; an empty name counts as a failed model.
    const QString database = QString::fromUtf8(nome.readAll()).trimmed();
    QString uscita;
    if (database.isEmpty()
        || !copiaCartella(modello + QStringLiteral("/dati"), m_cartella->filePath(QStringLiteral("dati")), &uscita)) {
        qWarning("modello del server non copiato: %s", qPrintable(uscita));
        QDir(m_cartella->filePath(QStringLiteral("dati"))).removeRecursively();
        return false;
    }
    // With m_modello set, preparaModello returns at once and the archive is not built again.
    m_modello = database;
    return true;
}

bool ServerProva::SalvaModello(const QString &cartella)
{
    if (!preparaModello())
        return false;
    // The server is stopped before the copy so that the files are copied while no server is
    // running; it stays stopped afterwards, so later database requests return empty.
    ferma();
    // Anything already in the target folder is removed first.
    QDir(cartella).removeRecursively();
    QString uscita;
    if (!QDir().mkpath(cartella) || !copiaCartella(m_cartella->filePath(QStringLiteral("dati")), cartella + QStringLiteral("/dati"), &uscita)) {
        m_motivo = QStringLiteral("copia del modello non riuscita: ") + uscita;
        return false;
    }
    QFile nome(cartella + QLatin1Char('/') + QLatin1String(fileNomeModello));
    if (!nome.open(QIODevice::WriteOnly) || nome.write(m_modello.toUtf8()) < 0) {
        m_motivo = nome.errorString();
        return false;
    }
    return true;
}

void ServerProva::ferma()
{
    if (!m_attivo)
        return;
    // The flag is cleared before pg_ctl runs, so a failed stop is not tried again by the
    // destructor.
    m_attivo = false;
    QString uscita;
    if (!esegui(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), QStringLiteral("dati"), QStringLiteral("-m"), QStringLiteral("fast"),
                 QStringLiteral("-w"), QStringLiteral("stop")},
                &uscita))
        qWarning("pg_ctl stop: %s", qPrintable(uscita));
}

bool ServerProva::Riavvia()
{
    if (!m_attivo)
        return false;
    QString uscita;
    // The start options are not passed again; "-m fast" ends every open session before the
    // restart.
    if (esegui(QStringLiteral("pg_ctl"),
               {QStringLiteral("-D"), QStringLiteral("dati"), QStringLiteral("-l"), QStringLiteral("server.log"),
                QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("restart")},
               &uscita))
        return true;
    m_motivo = QStringLiteral("il server PostgreSQL non è ripartito: ") + uscita;
    return false;
}

bool ServerProva::Esegui(const QString &database, const QString &sql, QString *errore)
{
    const QString nome = QStringLiteral("velmora_server_prova");
    bool riuscito = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome);
        // The host is the socket folder, so the connection goes through the unix socket with trust
        // authentication.
        db.setHostName(host());
        db.setPort(m_porta);
        db.setUserName(utente());
        db.setDatabaseName(database);
        if (!db.open()) {
            if (errore)
                *errore = db.lastError().text();
        } else {
            QSqlQuery q(db);
            riuscito = q.exec(sql);
            if (!riuscito && errore)
                *errore = q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    return riuscito;
}

QString ServerProva::NuovoDatabase()
{
    if (!m_attivo)
        return {};
    // The pid plus a counter shared with NuovoArchivio gives names such as "prova_4242_3" for the
    // third database of process 4242.
    const QString nome = QStringLiteral("prova_%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_databaseCreati);
    // The name is the test's own, never a user's text.
    if (!Esegui(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(nome), &m_motivo))
        return {};
    return nome;
}

bool ServerProva::preparaModello()
{
    if (!m_modello.isEmpty())
        return true;
    if (!m_attivo)
        return false;
    const QString modello = QStringLiteral("modello_archivio");
    // CREATE DATABASE runs while connected to "postgres", since the database being created cannot
    // be connected to yet.
    if (!Esegui(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(modello), &m_motivo))
        return false;
    Connessione::Server server;
    server.host = host();
    server.porta = m_porta;
    server.utente = utente();
    server.database = modello;
    // The archive is built from the default reference folder; on failure m_modello stays empty.
    if (!CreaArchivioSulServer(server, CartellaRiferimentiPredefinita(), &m_motivo))
        return false;
    m_modello = modello;
    return true;
}

QString ServerProva::NuovoArchivio()
{
    if (!preparaModello())
        return {};
    const QString nome = QStringLiteral("archivio_%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_databaseCreati);
    // Esegui closes its connection after every statement, so no session is left on the template
    // when it is cloned; FILE_COPY copies the template's files directly.
    if (!Esegui(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\" STRATEGY = FILE_COPY").arg(nome, m_modello),
                &m_motivo))
        return {};
    return nome;
}
