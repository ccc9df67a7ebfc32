/*
 * Checks the archive's SQLite files before they are opened for writing, and keeps and restores the
 * dated safety copies of the clinical database. esamina reads the file raw for the SQLite header,
 * then opens it through the engine's own API with Lettore, compares its tables with those
 * TabelleRichieste reads from the schema resource, and can run a quick or full check bounded by a
 * deadline. Copie lists the copies newest first; EliminaCopieVecchie prunes that list,
 * UltimaCopiaBuona picks the first copy that passes DifettoCopia, and RipristinaCopia moves the
 * current file and its logs aside before writing the copy in its place.
 */
#include "data/ControlloArchivio.h"

#include "core/UCommon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Shared by NomeCopia, Copie and NomeDanneggiato: the regular expression in Copie spells out the
// same prefix and format, so changing one without the other leaves new copies unfound.
const QString prefissoCopia = QStringLiteral("CartellaClinica_bak_");
const QString formatoData = QStringLiteral("yyyy-MM-dd_HH-mm-ss");

QString testoMotore(sqlite3 *db) { return QString::fromUtf8(db ? sqlite3_errmsg(db) : "?"); }

// The reason, as the sentence "Il file ... <reason>" ends, for what SQLite answered.
QString motivo(sqlite3 *db, int codice)
{
    // The low byte is the primary result code, so an extended code (such as a busy or I/O variant)
    // lands on its primary case here.
    switch (codice & 0xff) {
    case SQLITE_CORRUPT: return QStringLiteral("è danneggiato o incompleto");
    case SQLITE_NOTADB: return QStringLiteral("non è un database SQLite");
    case SQLITE_CANTOPEN: return QStringLiteral("non può essere aperto");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("è bloccato da un altro programma");
    // Only a full disk, a read-only file and the default case add the engine's own text as a
    // detail.
    case SQLITE_FULL: return QStringLiteral("non può essere scritto: il disco è pieno (%1)").arg(testoMotore(db));
    case SQLITE_READONLY: return QStringLiteral("è di sola lettura (%1)").arg(testoMotore(db));
    default: return QStringLiteral("non può essere letto (%1)").arg(testoMotore(db));
    }
}

// A file opened read-only. Without a write-ahead log beside it nobody has the file open
// (and nobody ever writes a copy), so it is read as immutable: a read-only connection
// would leave a log and its index behind. With one, the log's pages count and are read
// under the usual locks.
class Lettore
{
public:
    explicit Lettore(const QString &percorso)
    {
        int opzioni = SQLITE_OPEN_READONLY;
        QByteArray nome = QFile::encodeName(percorso);
        // No log beside the file: the immutable URI parameter reads it without locks or a -shm
        // file, and SQLITE_OPEN_URI is needed for SQLite to parse that parameter at all.
        if (!QFileInfo::exists(percorso + QStringLiteral("-wal"))) {
            nome = QUrl::fromLocalFile(percorso).toEncoded() + "?immutable=1";
            opzioni |= SQLITE_OPEN_URI;
        }
        const int esito = sqlite3_open_v2(nome.constData(), &m_db, opzioni, nullptr);
        // On failure the handle can still be set, so motivo reads its message; testoMotore answers
        // "?" when it is null.
        if (esito != SQLITE_OK)
            m_errore = motivo(m_db, esito);
    }
    // Reads from now on stop at scadenza (interrotto() then answers true).
    void limita(QDeadlineTimer scadenza)
    {
        m_scadenza = scadenza;
        // The handler runs every 1000 virtual machine instructions and a nonzero return aborts the
        // statement with SQLITE_INTERRUPT; a Forever deadline installs none.
        if (!scadenza.isForever())
            sqlite3_progress_handler(m_db, 1000, &Lettore::scaduto, this);
    }
    ~Lettore() { sqlite3_close(m_db); }
    QString errore() const { return m_errore; }
    bool interrotto() const { return m_interrotto; }

    // The first column of every row; false (errore set) on failure.
    bool leggi(const char *sql, QStringList &righe)
    {
        sqlite3_stmt *s = nullptr;
        int esito = sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr);
        if (esito == SQLITE_OK)
            while ((esito = sqlite3_step(s)) == SQLITE_ROW)
                righe << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        // Finalized on every path, also when prepare failed and s is still null.
        sqlite3_finalize(s);
        if (esito == SQLITE_DONE)
            return true;
        // A failure that was not an interruption keeps its own reason, passed through motivo.
        m_interrotto = esito == SQLITE_INTERRUPT;
        m_errore = m_interrotto ? QStringLiteral("verifica interrotta") : motivo(m_db, esito == SQLITE_OK ? sqlite3_errcode(m_db) : esito);
        return false;
    }

private:
    static int scaduto(void *lettore) { return static_cast<Lettore *>(lettore)->m_scadenza.hasExpired() ? 1 : 0; }

    sqlite3 *m_db = nullptr;
    QString m_errore;
    QDeadlineTimer m_scadenza;
    bool m_interrotto = false;
};

// What quick_check found, its first lines; empty when it says "ok".
QString esitoVerifica(const QStringList &righe)
{
    // Only a single row reading exactly "ok" means sound.
    if (righe == QStringList{QStringLiteral("ok")})
        return {};
    // At most the first three findings, e.g. ten rows give three joined by "; ".
    return QStringLiteral("la verifica ha trovato errori: ") + righe.mid(0, 3).join(QStringLiteral("; "));
}

// verifica: the check to run once the tables are there ("PRAGMA quick_check",
// "PRAGMA integrity_check"), nullptr for none. A check still running at scadenza is
// left (*interrotta set) and does not count as a fault.
QString esamina(const QString &percorso, const QString &nomeSchema, const char *verifica,
                QDeadlineTimer scadenza = QDeadlineTimer::Forever, bool *interrotta = nullptr)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("non può essere letto (%1)").arg(f.errorString());
    if (f.size() == 0)
        return QStringLiteral("è vuoto (0 byte)");
    // SQLite would take an empty file, and answer for a foreign one only at its first read.
    if (f.read(16) != QByteArray("SQLite format 3", 16))
        return QStringLiteral("non è un database SQLite");
    f.close();

    Lettore lettore(percorso);
    QStringList tabelle;
    // An opening error and a failed table listing both end here, with Lettore's reason.
    if (!lettore.errore().isEmpty() || !lettore.leggi("SELECT name FROM sqlite_master WHERE type = 'table'", tabelle))
        return lettore.errore();
    QStringList mancanti;
    // nomeSchema picks the schema resource, which lets a copy be checked against the clinical
    // tables under another file name; names compare without case.
    for (const QString &t : ControlloArchivio::TabelleRichieste(nomeSchema))
        if (!tabelle.contains(t, Qt::CaseInsensitive))
            mancanti << QLatin1Char('"') + t + QLatin1Char('"');
    if (!mancanti.isEmpty()) {
        // Eight missing tables, for instance, list five and then " e altre 3".
        QString elenco = mancanti.mid(0, 5).join(QStringLiteral(", "));
        if (mancanti.size() > 5)
            elenco += QStringLiteral(" e altre %1").arg(mancanti.size() - 5);
        return QStringLiteral("non contiene le tabelle richieste (%1)").arg(elenco);
    }
    QStringList righe;
    // The deadline is set only now, so the header and table checks always run to the end.
    lettore.limita(scadenza);
    if (verifica && !lettore.leggi(verifica, righe)) {
        if (interrotta)
            *interrotta = lettore.interrotto();
        // An interrupted check answers empty: the file is not at fault, it is only unchecked.
        return lettore.interrotto() ? QString() : lettore.errore();
    }
    return verifica ? esitoVerifica(righe) : QString();
}

void rimuoviConGiornali(const QString &file)
{
    QFile::remove(file);
    // The logs go with the file, so no leftover log is later taken for the log of another file of
    // that name.
    for (const char *suffisso : {"-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(suffisso));
}
}

namespace ControlloArchivio {

QStringList TabelleRichieste(const QString &nomeFile)
{
    // "Lookups.db" gives ":/schema/Lookups.sql"; without such a resource the list is empty and
    // every file passes the table check.
    QFile schema(QStringLiteral(":/schema/%1.sql").arg(QFileInfo(nomeFile).completeBaseName()));
    if (!schema.open(QIODevice::ReadOnly))
        return {};
    // Only statements starting a line with a quoted table name count.
    static const QRegularExpression tabella(QStringLiteral("^CREATE TABLE \"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QStringList nomi;
    for (auto it = tabella.globalMatch(QString::fromUtf8(schema.readAll())); it.hasNext();)
        nomi << it.next().captured(1);
    return nomi;
}

QString DifettoFile(const QString &percorso)
{
    return esamina(percorso, QFileInfo(percorso).fileName(), nullptr);
}

QString DifettoDatabase(const QString &percorso)
{
    return esamina(percorso, QFileInfo(percorso).fileName(), "PRAGMA integrity_check");
}

bool CopiaConsistente(const QSqlDatabase &db, const QString &destinazione, QString *errore)
{
    // QSQLITE exposes its native handle as a QVariant whose type name is "sqlite3*"; anything else
    // is not an open SQLite connection.
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) {
        *errore = QStringLiteral("database non aperto");
        return false;
    }
    sqlite3 *sorgente = *static_cast<sqlite3 *const *>(h.constData());
    // The online backup copies one consistent state of the database, also while
    // other connections write to it.
    sqlite3 *copia = nullptr;
    int risultato = sqlite3_open_v2(QFile::encodeName(destinazione).constData(), &copia,
                                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (risultato == SQLITE_OK) {
        sqlite3_backup *b = sqlite3_backup_init(copia, "main", sorgente, "main");
        // A step of -1 copies every page at once and answers SQLITE_DONE on success; when init
        // fails, the reason is on the destination connection.
        risultato = b ? sqlite3_backup_step(b, -1) : sqlite3_errcode(copia);
        if (b)
            sqlite3_backup_finish(b);
    }
    if (risultato != SQLITE_DONE) {
        // Said of the copy being written: "non può essere scritto: il disco è pieno (...)".
        const int codice = (risultato == SQLITE_OK ? sqlite3_errcode(copia) : risultato) & 0xff;
        *errore = codice == SQLITE_FULL || codice == SQLITE_READONLY ? QStringLiteral("il file ") + motivo(copia, codice)
                                                                     : testoMotore(copia);
    }
    // The destination is closed on success and failure alike.
    sqlite3_close(copia);
    return risultato == SQLITE_DONE;
}

QString DifettoIntegrita(const QSqlDatabase &db)
{
    // main only: the attached reference files are checked when they are opened.
    QSqlQuery q(db);
    // Only main is checked here.
    if (!q.exec(QStringLiteral("PRAGMA main.quick_check")))
        return q.lastError().text();
    QStringList righe;
    while (q.next())
        righe << q.value(0).toString();
    return esitoVerifica(righe);
}

QString NomeCopia(const QDateTime &data) { return prefissoCopia + data.toString(formatoData) + QStringLiteral(".db"); }

QList<Copia> Copie(const QString &cartella)
{
    // A dated name gives its time from the name; an older per-user name is dated by its
    // modification time; other files matching the glob get no valid date and are skipped.
    static const QRegularExpression datata(QStringLiteral("^CartellaClinica_bak_(\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d)\\.db$"));
    static const QRegularExpression perUtente(QStringLiteral("^CartellaClinica_bak_\\d+\\.db$"));
    QList<Copia> copie;
    const QDir dir(cartella);
    for (const QFileInfo &f : dir.entryInfoList({prefissoCopia + QStringLiteral("*.db")}, QDir::Files)) {
        const QRegularExpressionMatch m = datata.match(f.fileName());
        QDateTime data;
        if (m.hasMatch())
            data = QDateTime::fromString(m.captured(1), formatoData);
        else if (perUtente.match(f.fileName()).hasMatch())
            data = f.lastModified();
        if (data.isValid())
            copie.append({f.absoluteFilePath(), data});
    }
    // Equal dates fall back to the path, descending, so the order does not depend on the directory
    // listing.
    std::sort(copie.begin(), copie.end(), [](const Copia &a, const Copia &b) {
        return a.data != b.data ? a.data > b.data : a.file > b.file;
    });
    return copie;
}

void EliminaCopieVecchie(const QString &cartella, const QString &appenaFatta)
{
    const QString tenuta = QFileInfo(appenaFatta).absoluteFilePath();
    // Starts at 1 for the copy just made, skipped in the loop: the next CopieTenute - 1 newest
    // stay, e.g. with seven copies the new one and four others stay and two go.
    int tenute = 1;
    for (const Copia &c : Copie(cartella)) {
        if (c.file == tenuta)
            continue;
        if (tenute < CopieTenute)
            ++tenute;
        else
            rimuoviConGiornali(c.file);
    }
}

// Named as the clinical file so that TabelleRichieste reads the clinical schema for a copy.
QString DifettoCopia(const QString &copia) { return esamina(copia, QStringLiteral("CartellaClinica.db"), "PRAGMA quick_check"); }

Copia UltimaCopiaBuona(const QString &cartella)
{
    // Newest first, each one fully checked until one passes; an empty Copia when none does.
    for (const Copia &c : Copie(cartella))
        if (DifettoCopia(c.file).isEmpty())
            return c;
    return {};
}

QString SolaLettura(const QString &percorso)
{
    const QFileInfo info(percorso);
    if (!info.exists())
        return {};
    const QString nativo = QDir::toNativeSeparators(info.absoluteFilePath());
    // Asked of the system as this process writes, root and read-only disks included.
    if (::faccessat(AT_FDCWD, QFile::encodeName(info.absoluteFilePath()).constData(), W_OK, AT_EACCESS) == 0)
        return {};
    const QString perche = errno == EROFS ? QStringLiteral("il disco è protetto dalla scrittura o montato in sola lettura")
                                          : QStringLiteral("controllarne i permessi");
    return info.isDir() ? QStringLiteral("La cartella dell'archivio \"%1\" è di sola lettura: il programma non può scrivervi "
                                         "i file di lavoro dei database (%2).")
                              .arg(nativo, perche)
                        : QStringLiteral("Il file \"%1\" è di sola lettura: il programma non può scriverci (%2).").arg(nativo, perche);
}

QString ControlloAvvio(const QString &cartella, QDeadlineTimer scadenza, QStringList *nonVerificati)
{
    const QDir dir(cartella);
    // The folder first: without write access the log files cannot be created there.
    if (const QString difetto = SolaLettura(cartella); !difetto.isEmpty())
        return difetto;
    QFileInfoList file;
    for (const char *nome : {"CartellaClinica.db", "Standards.db", "Lookups.db", "Farmaci.db"}) {
        const QFileInfo f(dir.filePath(QLatin1String(nome)));
        if (const QString difetto = SolaLettura(f.filePath()); !difetto.isEmpty())
            return difetto;
        // All four files must be writable, but only the reference files are checked here; missing
        // ones pass, since SolaLettura answers empty for them.
        if (f.exists() && f.fileName() != QLatin1String("CartellaClinica.db"))
            file << f;
    }
    // The smaller first: when time runs out, the most files have been checked.
    std::sort(file.begin(), file.end(), [](const QFileInfo &a, const QFileInfo &b) { return a.size() < b.size(); });
    for (const QFileInfo &f : file) {
        bool interrotta = false;
        // One deadline for all files: once it has passed, a later file still gets its header and
        // table checks, but its quick_check stops at once and it is listed as unchecked.
        const QString difetto = esamina(f.filePath(), f.fileName(), "PRAGMA quick_check", scadenza, &interrotta);
        if (!difetto.isEmpty())
            return QStringLiteral("Il file \"%1\" %2: l'archivio non è stato aperto e il file non è stato modificato.\n"
                                  "Ripristinare il file da una copia di sicurezza (backup) dell'archivio.")
                .arg(QDir::toNativeSeparators(f.filePath()), difetto);
        if (interrotta && nonVerificati)
            *nonVerificati << f.fileName();
    }
    return {};
}

bool RipristinaCopia(const QString &cartella, const QString &copia, const QDateTime &adesso, QString *accantonato,
                     QString *errore)
{
    const QString archivio = QDir(cartella).filePath(QStringLiteral("CartellaClinica.db"));
    // The logs keep their suffixes after the set-aside name, e.g. "...danneggiato_<time>.db-wal".
    const QString aParte = QDir(cartella).filePath(NomeDanneggiato(adesso));
    // The file in place and its logs, also logs left without it: a log replayed into
    // the copy would damage it.
    QStringList spostati;
    // Moves back only what was moved, restoring the folder after a failed step.
    auto rimetti = [&] {
        for (const QString &suffisso : spostati)
            QFile::rename(aParte + suffisso, archivio + suffisso);
    };
    // The empty suffix is the database itself, moved before its logs.
    for (const QString &suffisso : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        if (!QFileInfo::exists(archivio + suffisso))
            continue;
        if (!QFile::rename(archivio + suffisso, aParte + suffisso)) {
            rimetti();
            *errore = QStringLiteral("impossibile spostare \"%1\"").arg(QDir::toNativeSeparators(archivio + suffisso));
            return false;
        }
        spostati << suffisso;
    }
    // Copied beside and renamed into place in one step: never half a database under the archive's name.
    QString motivoCopia;
    {
        QFile sorgente(copia);
        // QSaveFile writes a temporary file beside the target and renames it over the archive only
        // on commit.
        QSaveFile arrivo(archivio);
        bool riuscito = sorgente.open(QIODevice::ReadOnly) && arrivo.open(QIODevice::WriteOnly);
        while (riuscito && !sorgente.atEnd()) {
            const QByteArray blocco = sorgente.read(1 << 20);
            // An empty read before the end is a read error, which stops the loop.
            riuscito = !blocco.isEmpty() && arrivo.write(blocco) == blocco.size();
        }
        if (!riuscito || !arrivo.commit())
            motivoCopia = sorgente.error() != QFileDevice::NoError ? sorgente.errorString() : arrivo.errorString();
    }
    if (!motivoCopia.isEmpty()) {
        rimetti();
        *errore = motivoCopia;
        return false;
    }
    QFile::setPermissions(archivio, QFileDevice::ReadOwner | QFileDevice::WriteOwner);   // archive files are private
    if (accantonato)
        *accantonato = spostati.contains(QString()) ? aParte : QString();
    return true;
}

QString NomeDanneggiato(const QDateTime &data)
{
    // Outside the "CartellaClinica_bak_" prefix, so Copie never takes a set-aside database for a
    // safety copy.
    return QStringLiteral("CartellaClinica_danneggiato_") + data.toString(formatoData) + QStringLiteral(".db");
}

QString DataCopia(const QDateTime &data)
{
    // The date as FormattaData writes it, then the time on the 24-hour clock.
    return FormattaData(data.date()) + QStringLiteral(" alle ") + data.toString(QStringLiteral("HH:mm"));
}
}
