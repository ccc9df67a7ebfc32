/*
 * Compacts the archive's SQLite files one at a time. Each file is opened on a private connection,
 * its write-ahead log is written back and the file switched to rollback mode, and then VACUUM INTO
 * writes a whole copy under a fixed temporary name in the same folder. That copy is flushed to
 * disk, renamed over the original, and the folder entry is flushed too. CompattaArchivio runs the
 * four files in order under the archive's exclusive lock and reports each phase before it starts.
 * RimuoviAvanzi deletes the temporaries an interrupted run leaves. One counter, shared by every
 * function here, gives each opened connection its own name.
 */
#include "data/Compattazione.h"

#include "data/BloccoArchivio.h"
#include "data/Connessione.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <unistd.h>

namespace Compattazione {

namespace {
// Incremented before each use, so names start at 1 and never repeat while the program runs. A call
// therefore never picks up a connection another call left registered.
int contatore = 0;

// Always answers false, so callers can write "return fallisci(...)" or "riuscito ||
// fallisci(...)". A null errore just drops the text.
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
    // A copy that cannot be opened counts as not written to disk, and CompattaFile then gives up
    // before the rename.
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return ::fsync(f.handle()) == 0;
}

// The rename lives in the folder's entries, so the folder itself is flushed. Its result is not
// checked because by then the new file already has its name.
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

QString NomeProvvisorio(const QString &file) { return file + QStringLiteral(".compattazione"); }

bool SenzaGiornale(QSqlDatabase &db, QString *errore)
{
    QSqlQuery q(db);
    // (busy, log frames, frames checkpointed): busy means a reader kept part of the log.
    if (!q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) || !q.next())
        return fallisci(errore, q.lastError().text());
    // The first column is the busy flag. Any non-zero value means part of the log stayed outside
    // the file, and the mode change below would leave it behind.
    if (q.value(0).toInt() != 0)
        return fallisci(errore, QStringLiteral("il registro delle modifiche non può essere riportato nel file (il file è in uso)"));
    q.finish();
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) || !q.next())
        return fallisci(errore, q.lastError().text());
    if (q.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        return fallisci(errore, QStringLiteral("il file è in uso (modalità del registro: %1)").arg(q.value(0).toString()));
    return true;
}

namespace {
// True means failure here: a "-wal" file is still on disk. The false returned by fallisci is
// dropped, and only the message is kept.
bool registroRimasto(const QString &file, QString *errore)
{
    if (!QFileInfo::exists(file + QStringLiteral("-wal")))
        return false;
    fallisci(errore, QStringLiteral("il registro \"%1-wal\" è rimasto accanto al file").arg(QFileInfo(file).fileName()));
    return true;
}
}

bool SenzaGiornale(const QString &file, QString *errore)
{
    // The prefix differs from CompattaFile's, and the counter is shared, so the two functions'
    // connection names never collide.
    const QString nome = QStringLiteral("velmora_giornale_%1").arg(++contatore);
    QString motivo;
    bool riuscito = false;
    {
        QSqlDatabase db = Connessione::Apri(nome, file, &motivo);
        riuscito = db.isOpen() && SenzaGiornale(db, &motivo);
    }
    Connessione::Chiudi(nome);
    // Checked only after the connection is closed, so what is tested is what the next opener of
    // the file will find.
    if (riuscito && registroRimasto(file, &motivo))
        riuscito = false;
    return riuscito || fallisci(errore, motivo);
}

bool CompattaFile(const QString &file, QString *errore)
{
    const QFileInfo info(file);
    if (!info.exists())
        return fallisci(errore, QStringLiteral("Il file \"%1\" non esiste.").arg(info.fileName()));
    // A fixed name in the same folder (the rename stays on one file system) that the
    // next start knows as a leftover.
    const QString temporaneo = NomeProvvisorio(info.absoluteFilePath());
    QFile::remove(temporaneo);   // VACUUM INTO writes a file that does not exist yet

    const QString nome = QStringLiteral("velmora_compattazione_%1").arg(++contatore);
    bool riuscito = false;
    QString motivo;
    {
        QSqlDatabase db = Connessione::Apri(nome, info.absoluteFilePath(), &motivo);
        // The log goes back into the file first, so no log of the old file can be
        // left beside the new one.
        riuscito = db.isOpen() && SenzaGiornale(db, &motivo);
        if (riuscito) {
            QSqlQuery q(db);
            // The path goes in as a bound value, so quotes or other characters in it need no
            // escaping in the SQL text.
            q.prepare(QStringLiteral("VACUUM INTO ?"));
            q.addBindValue(temporaneo);
            riuscito = q.exec();
            if (!riuscito)
                motivo = q.lastError().text();
        }
    }
    Connessione::Chiudi(nome);
    // The check comes after closing, for the same reason as in SenzaGiornale: a log left beside
    // the old file would be read against the new one once it takes the name.
    if (riuscito && registroRimasto(info.absoluteFilePath(), &motivo))
        riuscito = false;
    // The copy must be on disk before the rename. Otherwise a crash could leave the name pointing
    // at a file whose data never reached the disk.
    if (riuscito && !sincronizza(temporaneo)) {
        riuscito = false;
        motivo = QStringLiteral("scrittura su disco non riuscita");
    }
    if (riuscito)
        BloccoArchivio::Passo(QStringLiteral("compattazione: %1 scritto").arg(info.fileName()));
    // POSIX rename replaces the target in one step within a file system. The old database stays
    // intact until this call succeeds, and errno gives the reason when it fails.
    if (riuscito && ::rename(QFile::encodeName(temporaneo).constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        riuscito = false;
        motivo = QString::fromLocal8Bit(strerror(errno));
    }
    // Every failure, from opening to the rename, ends here. The temporary is removed, so the
    // original file is left as it was and nothing is left over.
    if (!riuscito) {
        QFile::remove(temporaneo);
        return fallisci(errore, QStringLiteral("Impossibile compattare \"%1\": %2").arg(info.fileName(), motivo));
    }
    // The new file is one VACUUM INTO just created, so it gets owner-only read and write
    // explicitly.
    QFile::setPermissions(info.absoluteFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    sincronizzaCartella(info.absolutePath());
    BloccoArchivio::Passo(QStringLiteral("compattazione: %1 sostituito").arg(info.fileName()));
    return true;
}

bool CompattaArchivio(const QString &cartella, const std::function<void(int, int)> &prima, QString *errore)
{
    // The lock object lives for the whole loop and is released when the function returns, on
    // success or failure.
    const TBloccoEsclusivo blocco(cartella);
    if (!blocco.Preso())
        return fallisci(errore, blocco.Errore());
    const QStringList file = FileDaCompattare();
    for (int i = 0; i < file.size(); ++i) {
        // Phases count from 1. For example, with the four files the callback receives (1,4),
        // (2,4), (3,4) and (4,4), each before that file is compacted.
        if (prima)
            prima(i + 1, int(file.size()));
        // The loop stops at the first failure. Files compacted before it stay compacted, and
        // errore already holds the failed file's name and reason.
        if (!CompattaFile(QDir(cartella).filePath(file.at(i)), errore))
            return false;
    }
    return true;
}

// Removing a temporary that does not exist does nothing, so this can run at every start.
void RimuoviAvanzi(const QString &cartella)
{
    for (const QString &f : FileDaCompattare())
        QFile::remove(NomeProvvisorio(QDir(cartella).filePath(f)));
}
}
