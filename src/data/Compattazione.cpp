#include "data/Compattazione.h"

#include "data/Connessione.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <unistd.h>

namespace Compattazione {

namespace {
int contatore = 0;

bool fallisci(QString *errore, const QString &testo)
{
    if (errore)
        *errore = testo;
    return false;
}

// The written file reaches the disk before it takes the old one's name.
bool sincronizza(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return ::fsync(f.handle()) == 0;
}

void sincronizzaCartella(const QString &cartella)
{
    QFile d(cartella);
    if (d.open(QIODevice::ReadOnly))
        ::fsync(d.handle());
}
}

QStringList FileDaCompattare()
{
    return {QStringLiteral("CartellaClinica.db"), QStringLiteral("Standards.db"), QStringLiteral("Farmaci.db"),
            QStringLiteral("Lookups.db")};
}

bool CompattaFile(const QString &file, QString *errore)
{
    const QFileInfo info(file);
    if (!info.exists())
        return fallisci(errore, QStringLiteral("Il file \"%1\" non esiste.").arg(info.fileName()));
    // A fresh unique name in the same folder, so that the rename stays on one file system.
    QTemporaryFile provvisorio(info.absolutePath() + QStringLiteral("/mdbXXXXXX.tmp"));
    provvisorio.setAutoRemove(false);
    if (!provvisorio.open())
        return fallisci(errore, provvisorio.errorString());
    const QString temporaneo = provvisorio.fileName();
    provvisorio.close();
    QFile::remove(temporaneo);   // VACUUM INTO writes a file that does not exist yet

    const QString nome = QStringLiteral("velmora_compattazione_%1").arg(++contatore);
    bool riuscito = false;
    QString motivo;
    {
        QSqlDatabase db = Connessione::Apri(nome, info.absoluteFilePath(), &motivo);
        if (db.isOpen()) {
            QSqlQuery q(db);
            // The log goes back into the file first, so no log of the old file can
            // be left beside the new one.
            riuscito = q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"))
                       && q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            if (riuscito) {
                q.prepare(QStringLiteral("VACUUM INTO ?"));
                q.addBindValue(temporaneo);
                riuscito = q.exec();
            }
            if (!riuscito)
                motivo = q.lastError().text();
        }
    }
    Connessione::Chiudi(nome);
    if (riuscito && !sincronizza(temporaneo)) {
        riuscito = false;
        motivo = QStringLiteral("scrittura su disco non riuscita");
    }
    if (riuscito && ::rename(QFile::encodeName(temporaneo).constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        riuscito = false;
        motivo = QString::fromLocal8Bit(strerror(errno));
    }
    if (!riuscito) {
        QFile::remove(temporaneo);
        return fallisci(errore, QStringLiteral("Impossibile compattare \"%1\": %2").arg(info.fileName(), motivo));
    }
    QFile::setPermissions(info.absoluteFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    sincronizzaCartella(info.absolutePath());
    return true;
}

bool CompattaArchivio(const QString &cartella, const std::function<void(int, int)> &prima, QString *errore)
{
    const QStringList file = FileDaCompattare();
    for (int i = 0; i < file.size(); ++i) {
        if (prima)
            prima(i + 1, int(file.size()));
        if (!CompattaFile(QDir(cartella).filePath(file.at(i)), errore))
            return false;
    }
    return true;
}
}
