#include "data/BloccoArchivio.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Tenuta
{
    QString cartella;
    int fd = -1;
    QByteArray riga;
};
Tenuta condivisa;

QString host() { return QSysInfo::machineHostName(); }

QString utente()
{
    if (const passwd *p = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(p->pw_name);
    return qEnvironmentVariable("USER");
}

// utente TAB host TAB since TAB process: what a refusal tells of a holder.
QByteArray riga()
{
    return (QStringList{utente(), host(), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                        QString::number(::getpid())}
                .join(QLatin1Char('\t'))
            + QLatin1Char('\n'))
        .toUtf8();
}

int apri(const QString &file)
{
    // Appends of the holders' lines never overwrite each other.
    return ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

QByteArray leggi(int fd)
{
    QByteArray dati;
    char buffer[4096];
    for (off_t pos = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, pos);
        if (n <= 0)
            break;
        dati.append(buffer, n);
        pos += n;
        if (dati.size() > 1 << 20)
            break;
    }
    return dati;
}

void scrivi(int fd, const QByteArray &testo)
{
    for (qsizetype fatto = 0; fatto < testo.size();) {
        const ssize_t n = ::write(fd, testo.constData() + fatto, size_t(testo.size() - fatto));
        if (n <= 0)
            return;
        fatto += n;
    }
}

// The file holds only these lines (under an exclusive hold, or an empty text at its end).
void riscrivi(int fd, const QByteArray &testo)
{
    if (::ftruncate(fd, 0) == 0)
        scrivi(fd, testo);
}

void togliRiga(int fd, const QByteArray &propria)
{
    QList<QByteArray> righe = leggi(fd).split('\n');
    righe.removeAll(propria.chopped(1));
    righe.removeAll(QByteArray());
    QByteArray resto;
    for (const QByteArray &r : righe)
        resto += r + '\n';
    riscrivi(fd, resto);
}

bool stessoFile(int fd, const QString &file)
{
    struct stat a{}, b{};
    return fd >= 0 && ::fstat(fd, &a) == 0 && ::stat(QFile::encodeName(file).constData(), &b) == 0 && a.st_dev == b.st_dev
           && a.st_ino == b.st_ino;
}

// The holders named by the lines of the file: this process's own and those of a
// process of this computer that is gone are left out.
QStringList titolari(const QString &cartella)
{
    QFile f(BloccoArchivio::File(cartella));
    QStringList nomi;
    if (!f.open(QIODevice::ReadOnly))
        return nomi;
    const QString questo = host();
    for (const QByteArray &r : f.read(1 << 20).split('\n')) {
        const QStringList c = QString::fromUtf8(r).split(QLatin1Char('\t'));
        if (c.size() < 4)
            continue;
        const qint64 pid = c.at(3).toLongLong();
        if (c.at(1) == questo && (pid == ::getpid() || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)))
            continue;
        const QDateTime da = QDateTime::fromString(c.at(2), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QString nome = QStringLiteral("%1 su %2 dal %3").arg(c.at(0), c.at(1), da.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
        if (!nomi.contains(nome))
            nomi << nome;
    }
    return nomi;
}

QString conTitolari(const QString &testo, const QString &cartella)
{
    const QStringList nomi = titolari(cartella);
    return nomi.isEmpty() ? testo + QLatin1Char('.') : testo + QStringLiteral(" (") + nomi.join(QStringLiteral("; ")) + QStringLiteral(").");
}
}

namespace BloccoArchivio {

QString NomeFile() { return QStringLiteral("ArchivioInUso.lck"); }
QString File(const QString &cartella) { return QDir(cartella).filePath(NomeFile()); }

QString MessaggioInUso(const QString &cartella)
{
    return conTitolari(QStringLiteral("L'archivio è in uso su un'altra postazione o in un'altra finestra del programma"), cartella);
}

bool Condividi(const QString &cartella, QString *errore)
{
    const QString file = File(cartella);
    if (condivisa.fd >= 0) {
        if (stessoFile(condivisa.fd, file))
            return true;
        Rilascia();
    }
    const int fd = apri(file);
    if (fd < 0) {
        // A folder this user cannot write (a read-only medium): nobody can replace its files from here.
        return true;
    }
    // An operation that replaces the archive takes seconds or minutes: the start waits a little.
    for (int i = 0; ::flock(fd, LOCK_SH | LOCK_NB) != 0; ++i) {
        if (errno != EWOULDBLOCK || i >= 20) {
            if (errore)
                *errore = conTitolari(QStringLiteral("L'archivio è in fase di sostituzione (ripristino, compattazione o aggiornamento "
                                                     "dei farmaci) su un'altra postazione o in un'altra finestra del programma: "
                                                     "riprovare al termine"),
                                      cartella);
            ::close(fd);
            return false;
        }
        QThread::msleep(100);
    }
    condivisa = {cartella, fd, riga()};
    scrivi(fd, condivisa.riga);
    return true;
}

void Rilascia()
{
    if (condivisa.fd < 0)
        return;
    togliRiga(condivisa.fd, condivisa.riga);
    ::close(condivisa.fd);
    condivisa = {};
}

QString CartellaCondivisa() { return condivisa.cartella; }

namespace {
std::function<void(const QString &)> osservatorePassi;
}
void OsservaPassi(std::function<void(const QString &)> osservatore) { osservatorePassi = std::move(osservatore); }
void Passo(const QString &passo)
{
    if (osservatorePassi)
        osservatorePassi(passo);
}
}

TBloccoEsclusivo::TBloccoEsclusivo(const QString &cartella) : m_cartella(cartella)
{
    const QString file = BloccoArchivio::File(cartella);
    if (!QFileInfo(cartella).isDir()) {
        m_senzaCartella = true;   // nothing there to replace under anybody
        return;
    }
    if (stessoFile(condivisa.fd, file)) {
        // Turning a hold over is not atomic: on refusal the shared hold is taken again.
        if (::flock(condivisa.fd, LOCK_EX | LOCK_NB) != 0) {
            ::flock(condivisa.fd, LOCK_SH | LOCK_NB);
            m_errore = BloccoArchivio::MessaggioInUso(cartella);
            return;
        }
        m_fd = condivisa.fd;
        m_propria = false;
    } else {
        const int fd = apri(file);
        if (fd < 0) {
            m_errore = QStringLiteral("Impossibile aprire il file \"%1\": %2")
                           .arg(QDir::toNativeSeparators(file), QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            m_errore = BloccoArchivio::MessaggioInUso(cartella);
            return;
        }
        m_fd = fd;
    }
    // Nobody else holds the archive: any other line was left by a program that is gone.
    const QByteArray propria = m_propria ? riga() : condivisa.riga;
    riscrivi(m_fd, propria);
}

TBloccoEsclusivo::~TBloccoEsclusivo()
{
    if (m_fd < 0)
        return;
    if (!m_propria) {
        ::flock(m_fd, LOCK_SH | LOCK_NB);
        return;
    }
    // Emptied while still held: a program waiting for its shared hold writes its line after.
    riscrivi(m_fd, QByteArray());
    ::close(m_fd);
}

void TBloccoEsclusivo::DiventaCondiviso()
{
    if (m_fd < 0 || !m_propria || condivisa.fd < 0)
        return;
    BloccoArchivio::Rilascia();
    condivisa = {m_cartella, m_fd, riga()};
    riscrivi(m_fd, condivisa.riga);
    ::flock(m_fd, LOCK_SH | LOCK_NB);
    m_fd = -1;
}
