#include "core/Riservatezza.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {
constexpr QFile::Permissions soloFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions soloCartella = soloFile | QFile::ExeOwner;

bool imposta(const QString &percorso, QFile::Permissions permessi, QString *errore)
{
    if (QFile::setPermissions(percorso, permessi))
        return true;
    if (errore)
        *errore = QStringLiteral("Impossibile rendere riservato \"%1\".").arg(QDir::toNativeSeparators(percorso));
    return false;
}
}

void ImpostaCreazioneRiservata() { ::umask(077); }

bool RendiRiservato(const QString &percorso, QString *errore)
{
    const QFileInfo info(percorso);
    if (!info.exists())
        return true;
    if (!info.isDir())
        return imposta(percorso, soloFile, errore);
    bool riuscito = imposta(percorso, soloCartella, errore);
    const QFileInfoList file = QDir(percorso).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &f : file)
        riuscito = imposta(f.absoluteFilePath(), soloFile, errore) && riuscito;
    return riuscito;
}
