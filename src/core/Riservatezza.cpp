#include "core/Riservatezza.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <ftw.h>
#include <sys/stat.h>

namespace {
constexpr mode_t soloFile = S_IRUSR | S_IWUSR;
constexpr mode_t soloCartella = S_IRWXU;

// nftw keeps no user data: the walk in progress notes its first failure here.
thread_local QString *primoErrore = nullptr;
thread_local bool riuscito = true;

bool imposta(const char *percorso, mode_t attuale, mode_t voluto)
{
    // Only what differs is changed: a tree already private is only read.
    if ((attuale & 07777) == voluto || ::chmod(percorso, voluto) == 0)
        return true;
    if (riuscito && primoErrore)
        *primoErrore = QStringLiteral("Impossibile rendere riservato \"%1\".")
                           .arg(QDir::toNativeSeparators(QFile::decodeName(percorso)));
    riuscito = false;
    return false;
}

int visita(const char *percorso, const struct stat *s, int tipo, struct FTW *)
{
    // Links are not followed (FTW_PHYS): what they point to is not the archive's.
    if (tipo == FTW_F)
        imposta(percorso, s->st_mode, S_ISREG(s->st_mode) ? soloFile : (s->st_mode & 07777));
    else if (tipo == FTW_D || tipo == FTW_DNR)
        imposta(percorso, s->st_mode, soloCartella);
    return 0;   // a file that cannot be changed does not stop the walk
}
}

void ImpostaCreazioneRiservata() { ::umask(077); }

bool RendiRiservato(const QString &percorso, QString *errore)
{
    // The folder itself may be a link (to a disk mounted elsewhere): what it names is walked.
    const QString reale = QFileInfo(percorso).canonicalFilePath();
    if (reale.isEmpty())
        return true;
    const QByteArray nome = QFile::encodeName(reale);
    primoErrore = errore;
    riuscito = true;
    // A folder before what is in it (no FTW_DEPTH): one that was closed to us is opened first.
    ::nftw(nome.constData(), visita, 16, FTW_PHYS);
    primoErrore = nullptr;
    return riuscito;
}
