/*
 * Backs up an archive folder into a zip and restores one from it, and every zip is read through
 * completely before it is trusted. Backup lists the folder's files and copies each database to a
 * snapshot in a temporary folder. It writes everything into a hidden temporary zip beside the
 * target, reads that zip back with leggiZip, and only then renames it to the final name.
 * Ripristina first settles any restore that was cut short, extracts the zip into a staged folder
 * beside the archive, and swaps the folders by rename, putting the old one back if the caller's
 * apri fails. The zip limits are one process-wide value, and a Marcatura record on disk tracks
 * each restore step so that the next start can finish or undo it.
 */
#include "data/CopiaArchivio.h"

#include "core/Orologio.h"
#include "core/UCommon.h"
#include "data/BloccoArchivio.h"
#include "data/Compattazione.h"
#include "data/Connessione.h"
#include "data/ControlloArchivio.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

namespace CopiaArchivio {

namespace {

// The shared start of backup names, of the hidden temporary zip and of the zip comment;
// RiconosciBackup matches it regardless of case.
const QString prefisso = QStringLiteral("Archivio_Pazienti_");
// 1 MiB: the size of the read buffer and of each inflated output chunk, so each progress step
// covers at most this many bytes.
constexpr qint64 blocco = 1 << 20;

// Formats that gain nothing from deflate: stored as they are.
bool giaCompresso(const QString &nome)
{
    // The comparison uses only the last suffix and ignores case, so "FOTO.JPG" and "a.tar.gz" are
    // stored as they are, while "note.txt" is deflated.
    static const QStringList estensioni = {
        QStringLiteral("zip"), QStringLiteral("gz"),  QStringLiteral("7z"),   QStringLiteral("rar"),
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
        QStringLiteral("avi"), QStringLiteral("mp3"), QStringLiteral("mp4"),  QStringLiteral("m4a"),
        QStringLiteral("ogg"), QStringLiteral("webm"), QStringLiteral("mkv"), QStringLiteral("wmv"),
        QStringLiteral("docx"), QStringLiteral("xlsx"), QStringLiteral("odt")};
    return estensioni.contains(QFileInfo(nome).suffix(), Qt::CaseInsensitive);
}

// This is an exact string match against relative names, so a file with a database's name inside a
// subfolder ("sub/x") does not count as a database.
bool database(const QString &nome) { return Compattazione::FileDaCompattare().contains(nome); }

QString percorsoPulito(const QString &cartella)
{
    // Gives an absolute path with no trailing separator and no "." parts, so "/a/b/" and "/a/./b"
    // both become "/a/b". The sibling names built with ".ripristino" and similar suffixes rely on
    // this.
    return QDir::cleanPath(QFileInfo(cartella).absoluteFilePath());
}

// Writes and the folder entries that name them reach the disk before a rename relies on them.
void sincronizza(const QString &percorso)
{
    // syncfs flushes the whole file system that holds the path, not just one file. If the open
    // fails, nothing is synced and no error is reported.
    const int fd = ::open(QFile::encodeName(percorso).constData(), O_RDONLY);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

// rename(2) replaces the target in one step within a single file system. errore is written only on
// failure and must not be null.
bool rinomina(const QString &da, const QString &a, QString *errore)
{
    if (::rename(QFile::encodeName(da).constData(), QFile::encodeName(a).constData()) == 0)
        return true;
    *errore = QStringLiteral("impossibile rinominare \"%1\" in \"%2\" (%3)")
                  .arg(QDir::toNativeSeparators(da), QDir::toNativeSeparators(a), QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

// An entry name that stays inside the folder it is extracted into: relative, "/"
// between plain names, no ".." and not a link. Empty when sound.
QString difettoVoce(const QuaZipFileInfo64 &info)
{
    // The copy is trimmed below, while the messages quote the name as the zip holds it.
    QString nome = info.name;
    // The type bits of a Unix mode, as zip programs keep it in the high half.
    if (((info.externalAttr >> 16) & 0170000) == 0120000)
        return QStringLiteral("la voce \"%1\" è un collegamento").arg(nome);
    // Catches a leading "/" or "\" and a drive letter, so both "C:\x" and "C:x" are refused.
    static const QRegularExpression assoluto(QStringLiteral("^([/\\\\]|[A-Za-z]:)"));
    if (nome.isEmpty() || assoluto.match(nome).hasMatch())
        return QStringLiteral("la voce \"%1\" ha un percorso assoluto").arg(nome);
    // A trailing "/" marks a folder entry. Dropping it lets "docs/" split into one part instead of
    // ending in an empty one.
    if (nome.endsWith(QLatin1Char('/')))
        nome.chop(1);
    static const QRegularExpression separatori(QStringLiteral("[/\\\\]"));
    // Both separators count, so "a\..\b" is caught as well as "a/../b". An empty part catches
    // "a//b".
    for (const QString &parte : nome.split(separatori))
        if (parte.isEmpty() || parte == QLatin1String(".") || parte == QLatin1String(".."))
            return QStringLiteral("la voce \"%1\" esce dalla cartella dell'archivio").arg(info.name);
    return {};
}

// Moves the bar forward only; answers false when the user stopped.
class Barra
{
public:
    // The total is clamped to at least 1, so the division in Avanza never divides by zero;
    // Verifica passes 1.
    Barra(const Avanzamento &avanzamento, qint64 totale) : m_avanzamento(avanzamento), m_totale(qMax<qint64>(totale, 1)) {}
    // Each phase counts its own bytes from zero and maps them into [da, a]. m_percento is kept
    // across phases, so the bar never moves back.
    void Fase(int da, int a) { m_da = da, m_a = a, m_fatti = 0; }
    bool Avanza(qint64 byte, const QString &stato)
    {
        m_fatti += byte;
        // Worked example: for phase 0–90 with totale of 200 MB and 50 MB done, the result is 0 +
        // 90·50/200 = 22. qMin stops a total underestimate from pushing past a, which matters for
        // a restore that estimates at twice the zip size.
        const int p = m_da + int((m_a - m_da) * qMin(m_fatti, m_totale) / m_totale);
        m_percento = qMax(m_percento, p);
        // Without a callback the bar never stops. The callback receives the highest percentage
        // reached so far, and its answer says whether to go on.
        return !m_avanzamento || m_avanzamento(m_percento, stato);
    }

private:
    Avanzamento m_avanzamento;
    qint64 m_totale;
    qint64 m_fatti = 0;
    int m_da = 0, m_a = 100, m_percento = 0;
};

// Below 1024 it prints the plain count. From there up it uses Italian formatting with powers of
// 1024 and one decimal.
QString dimensioneLeggibile(qint64 byte)
{
    if (byte < 1024)
        return QStringLiteral("%1 byte").arg(byte);
    return QLocale(QLocale::Italian).formattedDataSize(byte, 1, QLocale::DataSizeTraditionalFormat);
}

// An error of the operating system (errno) as the user reads it.
QString motivoSistema(int codice)
{
    // Case 0 covers callers that pass errno after a failure that left it unset.
    switch (codice) {
    case ENOSPC: return QStringLiteral("lo spazio su disco è esaurito");
    case EDQUOT: return QStringLiteral("la quota di spazio su disco è esaurita");
    case EROFS: return QStringLiteral("il disco è di sola lettura");
    case EACCES:
    case EPERM: return QStringLiteral("permesso negato");
    case EIO: return QStringLiteral("errore di lettura o scrittura sul disco");
    case ENOENT: return QStringLiteral("il file o la cartella non esiste");
    case EEXIST:
    case ENOTDIR: return QStringLiteral("c'è già un file con lo stesso nome");
    case 0: return QStringLiteral("errore di lettura o scrittura");
    default: return QStringLiteral("errore di sistema: %1").arg(QString::fromLocal8Bit(std::strerror(codice)));
    }
}

// A code of the zip library or of zlib as the user reads it; erroreSistema is errno as
// the failing call left it.
QString motivoZip(int codice, int erroreSistema)
{
    // The zip library's UNZ_ codes and zlib's Z_ codes are mapped in one switch. Z_ERRNO defers to
    // the errno value that the caller saved.
    switch (codice) {
    case UNZ_CRCERROR: return QStringLiteral("controllo CRC non superato");
    case UNZ_BADZIPFILE: return QStringLiteral("la struttura del file zip non è valida");
    case UNZ_END_OF_LIST_OF_FILE: return QStringLiteral("la voce non si trova nel file zip");
    case UNZ_PARAMERROR:
    case UNZ_INTERNALERROR: return QStringLiteral("errore interno della libreria zip (%1)").arg(codice);
    case Z_DATA_ERROR:
    case Z_NEED_DICT: return QStringLiteral("i dati compressi non sono validi");
    case Z_MEM_ERROR: return QStringLiteral("memoria insufficiente");
    case Z_ERRNO: return motivoSistema(erroreSistema);
    default: return QStringLiteral("errore %1 della libreria zip").arg(codice);
    }
}

// A function-local static gives one set of limits for the whole process, default-built on first
// use. Limiti hands out a copy, and ImpostaLimiti overwrites it.
LimitiZip &limitiCorrenti()
{
    static LimitiZip limiti;
    return limiti;
}

// An entry that declares more than the limits allow, and which limit; empty when
// within them. What an entry really holds is held to what it declares as it is read.
QString oltreLimiti(const QString &nome, qint64 dimensione, qint64 compressa)
{
    const LimitiZip &limiti = limitiCorrenti();
    // The absolute cap per entry is checked first, whatever its compression.
    if (dimensione > limiti.voceMassima)
        return QStringLiteral("la voce \"%1\" dichiara %2, oltre il limite di %3 per un file")
            .arg(nome, dimensioneLeggibile(dimensione), dimensioneLeggibile(limiti.voceMassima));
    // The ratio is checked only above sogliaRapporto. With a limit of 100 and a threshold of 10
    // MB, an entry that declares 50 MB packed into 100 KB is refused (50 MB exceeds 100·100 KB),
    // while one declaring 5 MB is never ratio-checked.
    if (dimensione > limiti.sogliaRapporto && dimensione > compressa * limiti.rapportoMassimo)
        return QStringLiteral("la voce \"%1\" dichiara %2 compressi in %3: oltre %4 volte, il limite per un file di più di %5")
            .arg(nome, dimensioneLeggibile(dimensione), dimensioneLeggibile(compressa))
            .arg(limiti.rapportoMassimo)
            .arg(dimensioneLeggibile(limiti.sogliaRapporto));
    return {};
}

// Unpacks the current entry of the zip by itself (raw data through zlib), so that it
// stops as soon as the entry turns out to hold more than it declares, handing every
// block to consegna (false: stop, consegna has said why in errore). Empty when the
// whole entry was read, as long as it declares and with its CRC.
QString leggiVoce(QuaZip &archivio, const QuaZipFileInfo64 &info, const std::function<bool(const char *, qint64, QString *)> &consegna)
{
    int metodo = 0;
    int livello = 0;
    QuaZipFile voce(&archivio);
    // Opening in raw mode (last argument true) returns the stored bytes unchanged and reports the
    // method and level. That is why the inflating is done here, where the output can be counted as
    // it grows.
    if (!voce.open(QIODevice::ReadOnly, &metodo, &livello, true))
        return QStringLiteral("la voce \"%1\" non può essere letta (%2)").arg(info.name, motivoZip(voce.getZipError(), errno));
    // Only stored (0) and deflate entries are accepted.
    if (metodo != 0 && metodo != Z_DEFLATED)
        return QStringLiteral("la voce \"%1\" usa un metodo di compressione non ammesso (%2)").arg(info.name).arg(metodo);
    z_stream z{};
    // Negative window bits select raw deflate with no zlib header, which is how zip stores
    // deflated data.
    if (metodo == Z_DEFLATED && inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return QStringLiteral("memoria insufficiente");
    // The declared size comes from the central directory and bounds every byte that is delivered.
    const qint64 dichiarata = qint64(info.uncompressedSize);
    QByteArray entrata(blocco, Qt::Uninitialized);
    QByteArray uscita(blocco, Qt::Uninitialized);
    qint64 totale = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    // Stored entries start at Z_STREAM_END, so the completeness check below passes for them
    // without inflate. Deflated entries must reach it through inflate.
    int stato = metodo == Z_DEFLATED ? Z_OK : Z_STREAM_END;
    QString errore;
    // The count is checked before the CRC and before delivery, so no byte beyond the declared size
    // ever reaches consegna or the disk.
    auto dati = [&](const char *d, qint64 n) {
        totale += n;
        if (totale > dichiarata) {
            errore = QStringLiteral("la voce \"%1\" contiene più dei %2 che dichiara (file costruito ad arte o danneggiato)")
                         .arg(info.name, dimensioneLeggibile(dichiarata));
            return false;
        }
        crc = crc32_z(crc, reinterpret_cast<const Bytef *>(d), size_t(n));
        return consegna(d, n, &errore);
    };
    qint64 letti = 0;
    // The loop ends on any error set by dati or inflate, at the end of the raw data (0), or on a
    // read failure (negative).
    while (errore.isEmpty() && (letti = voce.read(entrata.data(), blocco)) > 0) {
        if (metodo != Z_DEFLATED) {
            // Stored data passes straight through. If dati fails it has set errore, which ends the
            // loop at the next test.
            dati(entrata.constData(), letti);
            continue;
        }
        z.next_in = reinterpret_cast<Bytef *>(entrata.data());
        z.avail_in = uInt(letti);
        // The output is drained 1 MiB at a time for as long as inflate fills the whole buffer and
        // the stream has not ended. Z_BUF_ERROR only means no progress was possible without more
        // input, so it is not an error here.
        do {
            z.next_out = reinterpret_cast<Bytef *>(uscita.data());
            z.avail_out = uInt(blocco);
            stato = inflate(&z, Z_NO_FLUSH);
            if (stato != Z_OK && stato != Z_STREAM_END && stato != Z_BUF_ERROR) {
                errore = QStringLiteral("la voce \"%1\" è danneggiata (%2)").arg(info.name, motivoZip(stato, 0));
                break;
            }
            // The bytes produced are blocco minus avail_out. This can be 0, and it is still
            // delivered.
            if (!dati(uscita.constData(), qint64(blocco) - z.avail_out))
                break;
        } while (z.avail_out == 0 && stato != Z_STREAM_END);
    }
    if (metodo == Z_DEFLATED)
        inflateEnd(&z);
    // errno is saved before close, which could change it.
    const int erroreSistema = errno;
    voce.close();
    if (!errore.isEmpty())
        return errore;
    // A negative read or an error left by the library means the raw data could not be read to its
    // end.
    if (letti < 0 || voce.getZipError() != UNZ_OK)
        return QStringLiteral("la voce \"%1\" non può essere letta (%2)")
            .arg(info.name, motivoZip(voce.getZipError() != UNZ_OK ? voce.getZipError() : Z_ERRNO, erroreSistema));
    // The deflate stream ran out of input before its final block.
    if (stato != Z_STREAM_END)
        return QStringLiteral("la voce \"%1\" è danneggiata (i dati compressi sono incompleti)").arg(info.name);
    // Shorter-than-declared data is caught here, because longer data has already been stopped in
    // dati.
    if (totale != dichiarata)
        return QStringLiteral("la voce \"%1\" è danneggiata (contiene %2 byte invece dei %3 che dichiara)")
            .arg(info.name, QLocale(QLocale::Italian).toString(totale), QLocale(QLocale::Italian).toString(dichiarata));
    // The CRC is computed over exactly the bytes that were delivered and compared with the one the
    // zip records.
    if (crc != info.crc)
        return QStringLiteral("la voce \"%1\" è danneggiata (controllo CRC non superato)").arg(info.name);
    return {};
}

// Reads every entry of the zip through, checking its name, its size and its CRC.
// Entries are written under destinazione: all of them with tutte, else only the
// databases (to be checked). Without conDatabase the databases are neither required
// nor written. Each database written must then pass integrity_check. Empty when sound.
QString leggiZip(const QString &zip, bool conDatabase, const QString &destinazione, bool tutte, Barra *barra,
                 const QString &stato, bool *annullato, int *voci = nullptr)
{
    QuaZip archivio(zip);
    // Entry names are read as UTF-8.
    archivio.setUtf8Enabled(true);
    if (!archivio.open(QuaZip::mdUnzip))
        return QStringLiteral("non è un file zip leggibile (è danneggiato o incompleto)");
    // The list is read once from the central directory for the checks that need no unpacking. The
    // extraction pass below walks the entries again with the library's cursor.
    const QList<QuaZipFileInfo64> elenco = archivio.getFileInfoList64();
    if (archivio.getZipError() != UNZ_OK)
        return QStringLiteral("l'elenco dei file è danneggiato");
    // With tutte every entry is written, otherwise only the databases. Without conDatabase any
    // ".db" file is skipped even with tutte, so in a restore without databases "x.db" is still
    // checked but never written.
    auto daScrivere = [&](const QString &nome) {
        return (tutte || database(nome)) && (conDatabase || QFileInfo(nome).suffix() != QLatin1String("db"));
    };
    // Every check that needs no unpacking comes first: a refused zip writes nothing.
    QSet<QString> nomi;
    // Only the declared sizes of the entries that will be written count toward the space needed.
    qint64 spazio = 0;
    for (const QuaZipFileInfo64 &info : elenco) {
        if (const QString difetto = difettoVoce(info); !difetto.isEmpty())
            return difetto;
        // As the file system will name it: a folder entry and a file entry of one name collide too.
        const QString percorso = info.name.endsWith(QLatin1Char('/')) ? info.name.chopped(1) : info.name;
        // A repeated name is refused, including "a/" together with "a".
        if (nomi.contains(percorso))
            return QStringLiteral("la voce \"%1\" compare più di una volta").arg(percorso);
        nomi.insert(percorso);
        if (const QString difetto = oltreLimiti(info.name, qint64(info.uncompressedSize), qint64(info.compressedSize));
            !difetto.isEmpty())
            return difetto;
        if (daScrivere(info.name))
            spazio += qint64(info.uncompressedSize);
    }
    // With conDatabase, every required database must be present under its exact name.
    if (conDatabase)
        for (const QString &db : Compattazione::FileDaCompattare())
            if (!nomi.contains(db))
                return QStringLiteral("manca il database \"%1\"").arg(db);
    // The count includes folder entries, since it is taken from the full list.
    if (voci)
        *voci = int(elenco.size());
    // What is written must fit, with some room left for the archive to work in.
    constexpr qint64 margine = qint64(32) << 20;
    // The spazioLibero hook, when set, replaces the query of the file system. A negative answer
    // means the free space is unknown and skips the check.
    const qint64 libero = limitiCorrenti().spazioLibero ? limitiCorrenti().spazioLibero(destinazione)
                                                         : QStorageInfo(destinazione).bytesAvailable();
    // Worked example: 100 MB to write plus the 32 MB margin against 120 MB free is refused,
    // because 132 MB exceeds 120 MB.
    if (spazio > 0 && libero >= 0 && spazio + margine > libero)
        return QStringLiteral("lo spazio libero su disco non basta: per estrarre il file nella cartella \"%1\" servono %2, "
                              "liberi %3")
            .arg(QDir::toNativeSeparators(destinazione), dimensioneLeggibile(spazio + margine), dimensioneLeggibile(libero));

    const QDir arrivo(destinazione);
    QStringList scritti;
    // The second pass moves the library's current-entry cursor, which is the entry that leggiVoce
    // opens.
    for (bool altro = archivio.goToFirstFile(); altro; altro = archivio.goToNextFile()) {
        QuaZipFileInfo64 info;
        archivio.getCurrentFileInfo(&info);
        const bool cartella = info.name.endsWith(QLatin1Char('/'));
        const bool scrivi = daScrivere(info.name);
        const QString percorso = arrivo.filePath(cartella ? info.name.chopped(1) : info.name);
        const QString nativo = QDir::toNativeSeparators(percorso);
        if (cartella) {
            // Folder entries are created only when extracting everything. In every case the parent
            // folders of written files come from the mkpath below.
            if (scrivi && tutte && !arrivo.mkpath(percorso))
                return QStringLiteral("impossibile creare la cartella \"%1\" (%2)").arg(nativo, motivoSistema(errno));
            continue;
        }
        // A file is opened only when it will be written. Otherwise the entry is still read through
        // so that its size and CRC are checked.
        QFile file(percorso);
        if (scrivi) {
            if (!arrivo.mkpath(QFileInfo(percorso).path()))
                return QStringLiteral("impossibile creare la cartella \"%1\" (%2)")
                    .arg(QDir::toNativeSeparators(QFileInfo(percorso).path()), motivoSistema(errno));
            if (!file.open(QIODevice::WriteOnly))
                return QStringLiteral("impossibile scrivere \"%1\" (%2)").arg(nativo, motivoSistema(errno));
            // Extracted files are readable and writable by the owner alone.
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        // Each block is written first and then counted on the bar. A stop from the user sets
        // annullato and ends the entry with "interrotto".
        const QString errore = leggiVoce(archivio, info, [&](const char *dati, qint64 n, QString *motivo) {
            if (scrivi && file.write(dati, n) != n) {
                *motivo = QStringLiteral("impossibile scrivere \"%1\" (%2)").arg(nativo, motivoSistema(errno));
                return false;
            }
            if (!barra->Avanza(n, stato + info.name)) {
                *annullato = true;
                *motivo = QStringLiteral("interrotto");
                return false;
            }
            return true;
        });
        if (!errore.isEmpty())
            return errore;
        if (scrivi) {
            // flush is checked so a write failure shows up before close, and the zip's timestamp
            // is then set as the modification time.
            if (!file.flush())
                return QStringLiteral("impossibile scrivere \"%1\" (%2)").arg(nativo, motivoSistema(errno));
            file.close();
            file.setFileTime(info.dateTime, QFileDevice::FileModificationTime);
            // Databases are checked only once every entry has been extracted.
            if (database(info.name))
                scritti << info.name;
        }
    }
    // An error at any step leaves partly written files under destinazione. Every caller here
    // passes a temporary or staged folder that it later removes.
    for (const QString &db : scritti)
        if (const QString difetto = ControlloArchivio::DifettoDatabase(arrivo.filePath(db)); !difetto.isEmpty())
            return QStringLiteral("il database \"%1\": %2").arg(db, difetto);
    return {};
}

// The files of the archive folder as they go into the zip, the four databases first.
struct File
{
    // The relative name, with "/", becomes the name of the zip entry.
    QString nome;       // relative, with "/"
    // The absolute source path.
    QString percorso;
    // The size at listing time, used only to size the progress total.
    qint64 dimensione = 0;
};

QList<File> fileArchivio(const QString &cartella, bool conDatabase)
{
    QList<File> elenco;
    const QDir radice(cartella);
    // Databases go first, by name, even when they are missing; their size is then 0 and Backup
    // refuses the run.
    if (conDatabase)
        for (const QString &db : Compattazione::FileDaCompattare())
            elenco.append({db, radice.filePath(db), QFileInfo(radice.filePath(db)).size()});
    // Links are not followed: what they point to is not the archive's.
    QDirIterator it(cartella, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        // Example: "/arch/doc/a.pdf" under "/arch" becomes "doc/a.pdf", the same form that
        // database() compares.
        const QString nome = radice.relativeFilePath(f.absoluteFilePath());
        // Temporary files and SQLite's journals are not data; the databases are taken apart.
        if (f.isSymLink() || f.fileName().startsWith(QLatin1Char('.')) || database(nome)
            || (!conDatabase && f.suffix() == QLatin1String("db")))
            continue;
        // SQLite side files such as "x.db-wal" are skipped, and so is the lock file named by
        // BloccoArchivio.
        static const QRegularExpression giornale(QStringLiteral("-(wal|shm|journal)$"));
        if (giornale.match(nome).hasMatch() || nome == BloccoArchivio::NomeFile())
            continue;
        elenco.append({nome, f.absoluteFilePath(), f.size()});
    }
    return elenco;
}

// dati is one buffer reused across calls. The function returns false either with errore set, or
// with annullato set and errore left empty.
bool aggiungi(QuaZip &archivio, const File &file, const QString &origine, Barra &barra, QByteArray &dati, QString *errore,
              bool *annullato)
{
    QFile sorgente(origine);
    if (!sorgente.open(QIODevice::ReadOnly)) {
        *errore = QStringLiteral("impossibile leggere \"%1\" (%2)").arg(QDir::toNativeSeparators(file.percorso), motivoSistema(errno));
        return false;
    }
    auto nonScritto = [&](int codice) {
        *errore = QStringLiteral("impossibile scrivere \"%1\" nel backup (%2)").arg(file.nome, motivoZip(codice, errno));
        return false;
    };
    // The entry's file information is taken from origine, which for a database is its snapshot.
    QuaZipNewInfo info(file.nome, origine);
    info.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Already-compressed files are stored with method 0 and level 0; everything else is deflated
    // at LivelloCompressione.
    const bool memorizza = giaCompresso(file.nome);
    QuaZipFile voce(&archivio);
    if (!voce.open(QIODevice::WriteOnly, info, nullptr, 0, memorizza ? 0 : Z_DEFLATED,
                   memorizza ? 0 : LivelloCompressione))
        return nonScritto(voce.getZipError());
    dati.resize(blocco);
    qint64 letti;
    while ((letti = sorgente.read(dati.data(), blocco)) > 0) {
        if (voce.write(dati.constData(), letti) != letti)
            return nonScritto(voce.getZipError() != ZIP_OK ? voce.getZipError() : Z_ERRNO);
        // On a stop the entry is left unfinished. Backup then discards the whole temporary zip.
        if (!barra.Avanza(letti, QStringLiteral("Compressione del file ") + file.nome)) {
            *annullato = true;
            return false;
        }
    }
    if (letti < 0) {
        *errore = QStringLiteral("impossibile leggere \"%1\" (%2)").arg(QDir::toNativeSeparators(file.percorso), motivoSistema(errno));
        return false;
    }
    // Closing finishes the entry, so some write errors are known only after it.
    voce.close();
    return voce.getZipError() == ZIP_OK || nonScritto(voce.getZipError());
}
}

LimitiZip Limiti() { return limitiCorrenti(); }

void ImpostaLimiti(const LimitiZip &limiti) { limitiCorrenti() = limiti; }

// Trailing separators are removed while a one-character path is kept. For example "/media/usb/"
// gives "/media/usb/Archivio_Pazienti_dd_MM_yyyy.Zip", with the date filled in.
QString NomeBackup(const QString &cartella, const QDate &data)
{
    QString c = cartella;
    while (c.size() > 1 && (c.endsWith(QLatin1Char('/')) || c.endsWith(QLatin1Char('\\'))))
        c.chop(1);
    return c + QLatin1Char('/') + prefisso + data.toString(QStringLiteral("dd_MM_yyyy")) + QStringLiteral(".Zip");
}

bool RiconosciBackup(const QString &zip, QString *data)
{
    // The date as the name carries it: what follows the prefix, up to the first ".".
    auto leggiData = [](const QString &testo) -> QString {
        // Any text after the prefix is accepted. It is returned with "_" turned into "/" and is
        // neither parsed nor validated as a date.
        if (!testo.startsWith(prefisso, Qt::CaseInsensitive))
            return {};
        QString d = testo.mid(prefisso.size());
        // With no "." at all, indexOf gives -1 and left(-1) keeps the whole rest.
        d = d.left(d.indexOf(QLatin1Char('.'))).trimmed();
        return d.replace(QLatin1Char('_'), QLatin1Char('/'));
    };
    QString trovata = leggiData(QFileInfo(zip).fileName());
    if (trovata.isEmpty()) {
        // A medium may store the backup under another name: the zip's comment keeps its own.
        QuaZip archivio(zip);
        if (archivio.open(QuaZip::mdUnzip))
            trovata = leggiData(archivio.getComment().section(QLatin1Char('\n'), 0, 0) + QStringLiteral(".Zip"));
    }
    // data is optional, and the answer is true whenever a date text was found.
    if (data)
        *data = trovata;
    return !trovata.isEmpty();
}

QString Verifica(const QString &zip, bool conDatabase)
{
    // Databases are extracted here only to be checked, and the folder is removed with everything
    // in it when it goes out of scope.
    QTemporaryDir temporanea;
    if (!temporanea.isValid())
        return QStringLiteral("impossibile creare una cartella temporanea (%1)").arg(motivoSistema(errno));
    // With no callback the bar never stops, so annullato cannot become true.
    Barra barra({}, 1);
    bool annullato = false;
    return leggiZip(zip, conDatabase, temporanea.path(), false, &barra, QString(), &annullato);
}

Esito Backup(const QString &cartella, const QString &zip, bool conDatabase, const Avanzamento &avanzamento)
{
    Esito esito;
    const QString archivio = percorsoPulito(cartella);
    // The final zip path is made absolute so that its folder can host the temporary file.
    const QString finale = QFileInfo(zip).absoluteFilePath();
    auto fallito = [&](const QString &motivo) {
        esito.messaggio = motivo;
        return esito;
    };
    if (!QFileInfo(archivio).isDir())
        return fallito(QStringLiteral("la cartella dell'archivio \"%1\" non esiste").arg(QDir::toNativeSeparators(archivio)));
    // A backup inside the archive would be swept away by the restore that reads it, and
    // the next backup would carry it. The zip's own path is inside the archive folder
    // when it goes there or into any folder under it.
    if (PercorsoNellaCartella(archivio, finale))
        return fallito(QStringLiteral("il backup non può essere scritto nella cartella dell'archivio stesso"));

    const QList<File> elenco = fileArchivio(archivio, conDatabase);
    qint64 totale = 0;
    for (const File &f : elenco) {
        // A missing database is refused before anything is written.
        if (conDatabase && database(f.nome) && !QFileInfo(f.percorso).isFile())
            return fallito(QStringLiteral("il database \"%1\" non esiste").arg(QDir::toNativeSeparators(f.percorso)));
        totale += f.dimensione;
    }
    Barra barra(avanzamento, totale);

    // The new zip takes the final name only once it has been read back.
    QString provvisorio;
    {
        // The hidden temporary file sits in the target folder, so the final rename stays within
        // one file system. Auto-removal is off because QuaZip reopens the file by name after this
        // object is gone; a failure removes it explicitly at the end.
        QTemporaryFile t(QFileInfo(finale).absolutePath() + QStringLiteral("/.") + prefisso + QStringLiteral("XXXXXX.tmp"));
        t.setAutoRemove(false);
        if (!t.open())
            return fallito(QStringLiteral("impossibile scrivere nella cartella \"%1\" (%2)")
                               .arg(QDir::toNativeSeparators(QFileInfo(finale).absolutePath()), motivoSistema(errno)));
        provvisorio = t.fileName();
    }
    // Holds the database snapshots and then serves as the destination for the read-back. It is
    // removed when Backup returns.
    QTemporaryDir istantanee;
    QString errore;
    bool annullato = false;
    {
        QuaZip archivioZip(provvisorio);
        archivioZip.setUtf8Enabled(true);
        archivioZip.setZip64Enabled(true);
        // A failure to open is recorded, and the file loop then stops at its first test.
        if (!archivioZip.open(QuaZip::mdCreate))
            errore = QStringLiteral("impossibile creare il file (%1)").arg(motivoZip(archivioZip.getZipError(), errno));
        // The backup names itself inside, for when a medium stores it under another name.
        archivioZip.setComment(prefisso + Orologio::Oggi().toString(QStringLiteral("dd_MM_yyyy"))
                               + (conDatabase ? QStringLiteral("\narchivio") : QStringLiteral("\nsolo file (database sul server)")));
        QByteArray dati;
        // Compression fills 0–90% of the bar and the read-back fills 90–100%.
        barra.Fase(0, 90);
        for (const File &f : elenco) {
            if (!errore.isEmpty() || annullato)
                break;
            QString origine = f.percorso;
            // A database goes into the zip from a copy made through its connection, never from the
            // live file.
            if (conDatabase && database(f.nome)) {
                if (!istantanee.isValid()) {
                    errore = QStringLiteral("impossibile creare una cartella temporanea (%1)").arg(motivoSistema(errno));
                    break;
                }
                origine = istantanee.filePath(f.nome);
                const QString nome = QStringLiteral("velmora_backup_") + f.nome;
                {
                    QSqlDatabase db = Connessione::Apri(nome, f.percorso, &errore);
                    // When the database did not open, errore is whatever Connessione::Apri left in
                    // it.
                    if (db.isOpen() && !ControlloArchivio::CopiaConsistente(db, origine, &errore))
                        errore = QStringLiteral("impossibile copiare il database \"%1\": %2").arg(f.nome, errore);
                }
                Connessione::Chiudi(nome);
                if (!errore.isEmpty())
                    break;
            }
            // Only entries added without error are counted, and the read-back must find the same
            // number.
            if (aggiungi(archivioZip, f, origine, barra, dati, &errore, &annullato))
                ++esito.voci;
            // Each snapshot is removed after it has been added, whatever the outcome.
            if (origine != f.percorso)
                QFile::remove(origine);
        }
        // Closing writes the central directory, so its errors show up only after this call.
        archivioZip.close();
        if (errore.isEmpty() && !annullato && archivioZip.getZipError() != ZIP_OK)
            errore = QStringLiteral("impossibile completare il file (%1)").arg(motivoZip(archivioZip.getZipError(), errno));
    }
    if (errore.isEmpty() && !annullato) {
        barra.Fase(90, 100);
        int voci = 0;
        // The read-back rewrites only the databases into istantanee, and only with conDatabase;
        // without it nothing is written and entries are only read.
        errore = leggiZip(provvisorio, conDatabase, istantanee.path(), false, &barra, QStringLiteral("Verifica del file "),
                          &annullato, &voci);
        if (errore.isEmpty() && voci != esito.voci)
            errore = QStringLiteral("il file contiene %1 voci invece di %2").arg(voci).arg(esito.voci);
        // The verification prefix is not added when the user stopped.
        if (!errore.isEmpty() && !annullato)
            errore = QStringLiteral("la verifica del backup non è riuscita: ") + errore;
    }
    if (errore.isEmpty() && !annullato) {
        // The data reaches the disk before the rename makes it the final backup.
        sincronizza(provvisorio);
        if (rinomina(provvisorio, finale, &errore)) {
            esito.riuscito = true;
            esito.file = finale;
            // The size is taken from the final file after the rename.
            esito.dimensione = QFileInfo(finale).size();
            return esito;
        }
    }
    // Every failure or stop ends here and removes the temporary zip.
    QFile::remove(provvisorio);
    esito.annullato = annullato;
    return fallito(errore);
}

// The staged folder, the marker and the kept folders sit beside the archive. For example
// "/dati/archivio" gives "/dati/archivio.ripristino" and "/dati/archivio.ripristino.stato".
QString CartellaProvvisoria(const QString &cartella) { return percorsoPulito(cartella) + QStringLiteral(".ripristino"); }
QString Marcatore(const QString &cartella) { return percorsoPulito(cartella) + QStringLiteral(".ripristino.stato"); }
QString CartellaConservata(const QString &cartella, const QDateTime &quando)
{
    // The kept folder name ends in a yyyy-MM-dd_HH-mm-ss timestamp, the form that
    // CartelleConservate accepts.
    return percorsoPulito(cartella) + QStringLiteral(".prima_del_ripristino_")
           + quando.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
}

QStringList CartelleConservate(const QString &cartella)
{
    const QFileInfo archivio(percorsoPulito(cartella));
    const QDir sopra = archivio.dir();
    QStringList elenco;
    // Only a suffix of exactly that timestamp form matches, so other folders sharing the prefix
    // are left alone.
    static const QRegularExpression data(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}$"));
    const QString prefisso = archivio.fileName() + QStringLiteral(".prima_del_ripristino_");
    // The timestamp sorts as text, so reversed name order lists the newest kept folder first.
    // Symlinks are skipped.
    for (const QFileInfo &f : sopra.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed))
        if (!f.isSymLink() && f.fileName().startsWith(prefisso) && data.match(f.fileName().mid(prefisso.size())).hasMatch())
            elenco << f.absoluteFilePath();
    return elenco;
}

bool RimuoviConservata(const QString &cartella, const QString &conservata, QString *errore)
{
    // Only a folder a restore kept beside this archive.
    if (!CartelleConservate(cartella).contains(QFileInfo(conservata).absoluteFilePath())) {
        *errore = QStringLiteral("\"%1\" non è un archivio conservato da un ripristino.").arg(QDir::toNativeSeparators(conservata));
        return false;
    }
    // removeRecursively may delete part of the folder before failing.
    if (QDir(conservata).removeRecursively())
        return true;
    *errore = QStringLiteral("La cartella \"%1\" non è stata rimossa del tutto: controllare i permessi dei file che vi sono "
                             "rimasti.")
                  .arg(QDir::toNativeSeparators(conservata));
    return false;
}

namespace {
// The step a restore has reached, in a file beside the archive that the running restore
// holds locked: the next start decides from it alone what to finish or undo. One
// record of fixed size written in place, so that a kill never leaves half of one.
class Marcatura
{
public:
    // Steps in the order a restore writes them; Ritorno appears only when the restored archive
    // failed to open.
    enum class Passo { Nessuno, Estrazione, Scambio, Ritorno };
    // Every record is padded to this size and written at offset 0, so each write replaces the
    // whole previous record.
    static constexpr int Dimensione = 4096;

    explicit Marcatura(const QString &file) : m_file(file) {}
    ~Marcatura()
    {
        // Closing the descriptor also releases the flock.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // False when it cannot be written, or another program holds it (a restore running there).
    bool Prendi(bool crea)
    {
        // O_CLOEXEC keeps child processes from inheriting the lock. A new file is created
        // owner-only.
        m_fd = ::open(QFile::encodeName(m_file).constData(), O_RDWR | O_CLOEXEC | (crea ? O_CREAT : 0), 0600);
        if (m_fd < 0)
            return false;
        // LOCK_NB makes this fail at once instead of waiting when another process holds the lock.
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            m_fd = -1;
            return false;
        }
        return true;
    }
    bool Scrivi(Passo passo, const QString &conservata)
    {
        // The record is the step name on one line and the kept folder on the next, padded with
        // spaces.
        QByteArray r = (nome(passo) + QLatin1Char('\n') + conservata + QLatin1Char('\n')).toUtf8();
        r.append(QByteArray(Dimensione - r.size(), ' '));
        // fdatasync runs before returning, so a step is on disk before the action it announces.
        return ::pwrite(m_fd, r.constData(), size_t(r.size()), 0) == r.size() && ::fdatasync(m_fd) == 0;
    }
    Passo Leggi(QString *conservata) const
    {
        QByteArray r(Dimensione, '\0');
        const ssize_t n = ::pread(m_fd, r.data(), size_t(r.size()), 0);
        // Only the bytes actually read count. An empty file or an unknown first line gives
        // Nessuno, and the spaces of the padding fall on a line that is ignored.
        const QStringList righe = QString::fromUtf8(r.left(n > 0 ? n : 0)).split(QLatin1Char('\n'));
        *conservata = righe.value(1);
        for (Passo p : {Passo::Estrazione, Passo::Scambio, Passo::Ritorno})
            if (righe.value(0) == nome(p))
                return p;
        return Passo::Nessuno;
    }
    // Only by the one that holds it.
    void Rimuovi()
    {
        // Without the lock this does nothing, so a marker held by another restore is never
        // removed.
        if (m_fd < 0)
            return;
        // The file is removed while still locked, and syncing its folder makes the removal
        // durable.
        QFile::remove(m_file);
        sincronizza(QFileInfo(m_file).absolutePath());
    }

private:
    static QString nome(Passo p)
    {
        switch (p) {
        case Passo::Estrazione: return QStringLiteral("estrazione");
        case Passo::Scambio: return QStringLiteral("scambio");
        case Passo::Ritorno: return QStringLiteral("ritorno");
        default: return QString();
        }
    }
    QString m_file;
    int m_fd = -1;
};

bool esiste(const QString &percorso) { return QFileInfo::exists(percorso); }

// The staged folder is the restore's own (the marker says so): removed, and said when it stays.
QString rimuoviProvvisoria(const QString &provvisoria)
{
    // Returns empty when the folder is gone or was never there. Otherwise the message starts with
    // a newline so it can be appended.
    if (!esiste(provvisoria) || QDir(provvisoria).removeRecursively())
        return {};
    return QStringLiteral("\nLa cartella provvisoria \"%1\" non è stata rimossa del tutto.").arg(QDir::toNativeSeparators(provvisoria));
}
}

QString CompletaRipristinoInterrotto(const QString &cartella, bool conDatabase)
{
    Q_UNUSED(conDatabase)
    const QString archivio = percorsoPulito(cartella);
    const QString provvisoria = CartellaProvvisoria(archivio);
    Marcatura marcatura(Marcatore(archivio));
    // Prendi(false) never creates the marker. A lock held elsewhere means a restore is running, so
    // nothing is touched.
    if (!esiste(Marcatore(archivio)) || !marcatura.Prendi(false))
        return {};   // no restore was cut short, or one is running in another program
    QString conservata;
    const Marcatura::Passo passo = marcatura.Leggi(&conservata);
    const QString indietro = QStringLiteral("Un ripristino dell'archivio è stato interrotto: l'archivio è quello di prima del "
                                            "ripristino.");
    QString detto, errore;
    // A kept folder named in the marker is used only when it sits beside the archive.
    const bool conConservata = !conservata.isEmpty() && QFileInfo(conservata).dir() == QFileInfo(archivio).dir();
    switch (passo) {
    case Marcatura::Passo::Nessuno:
    case Marcatura::Passo::Estrazione:
        // Stopped before the swap: the archive was not touched.
        detto = rimuoviProvvisoria(provvisoria).trimmed();
        break;
    case Marcatura::Passo::Scambio:
        // Both renames happened, because the old archive is kept, the staged folder is gone and an
        // archive is in place.
        if (conConservata && esiste(conservata) && !esiste(provvisoria) && esiste(archivio)) {
            detto = QStringLiteral("Il ripristino dell'archivio è stato completato prima dell'interruzione. L'archivio di prima "
                                   "del ripristino è conservato nella cartella \"%1\".")
                        .arg(QDir::toNativeSeparators(conservata));
        } else if (conConservata && esiste(conservata) && !esiste(archivio)) {
            detto = rinomina(conservata, archivio, &errore) ? indietro + rimuoviProvvisoria(provvisoria)
                                                            : QString();
        } else if (!esiste(archivio) && esiste(provvisoria)) {
            // There was no archive to keep: the checked restored one takes its place.
            if (rinomina(provvisoria, archivio, &errore))
                detto = QStringLiteral("Il ripristino dell'archivio, interrotto, è stato completato.");
        } else {
            detto = rimuoviProvvisoria(provvisoria).trimmed();   // the old archive never moved
        }
        break;
    case Marcatura::Passo::Ritorno:
        // The restored archive did not open: the previous one goes back, as the restore was doing.
        if (conConservata && esiste(conservata)) {
            // The restored archive is moved to the staged name only when that name is free. If no
            // archive is there, the old one simply goes back.
            const bool fatto = (!esiste(archivio) || (!esiste(provvisoria) && rinomina(archivio, provvisoria, &errore)))
                               && rinomina(conservata, archivio, &errore);
            detto = fatto ? indietro + rimuoviProvvisoria(provvisoria) : QString();
        } else {
            // With no kept folder to return, the archive already in place stays.
            detto = indietro + rimuoviProvvisoria(provvisoria);
        }
        break;
    }
    // On error the marker stays, so the next start tries again, and the message names the kept
    // folder.
    if (!errore.isEmpty())
        return QStringLiteral("Un ripristino dell'archivio è stato interrotto e l'archivio precedente non può essere rimesso "
                              "al suo posto: %1.\nL'archivio precedente è nella cartella \"%2\".")
            .arg(errore, QDir::toNativeSeparators(conservata));
    marcatura.Rimuovi();
    return detto;
}

Esito Ripristina(const QString &zip, const QString &cartella, bool conDatabase, const std::function<void()> &chiudi,
                 const std::function<bool()> &apri, const Avanzamento &avanzamento)
{
    Esito esito;
    const QString archivio = percorsoPulito(cartella);
    const QString provvisoria = CartellaProvvisoria(archivio);
    // The kept name is fixed, with the current time, before anything else happens, and it is
    // written into the marker.
    const QString conservata = CartellaConservata(archivio, Orologio::Adesso());
    // Any restore cut short is settled first. A non-empty message, whether finished, undone or
    // failed, ends this call without restoring.
    esito.messaggio = CompletaRipristinoInterrotto(archivio, conDatabase);
    if (!esito.messaggio.isEmpty())
        return esito;
    Marcatura marcatura(Marcatore(archivio));
    bool nostra = false;   // the staged folder is removed only when this restore made it
    // This removes the staged folder only while it is still this restore's own, removes the
    // marker, and reports the archive as unchanged.
    auto fallito = [&](const QString &motivo) {
        QString resto;
        if (nostra)
            resto = rimuoviProvvisoria(provvisoria);
        marcatura.Rimuovi();
        esito.messaggio = QStringLiteral("Il file \"%1\" non può essere ripristinato: %2.\nL'archivio attuale non è stato modificato.")
                              .arg(QDir::toNativeSeparators(zip), motivo)
                          + resto;
        return esito;
    };
    if (PercorsoNellaCartella(archivio, zip))
        return fallito(QStringLiteral("il file è nella cartella dell'archivio stesso"));
    // The lock is held in an optional so that reset can release it after a successful swap, while
    // nuovo stays held.
    std::optional<TBloccoEsclusivo> blocco(std::in_place, archivio);
    if (!blocco->Preso()) {
        esito.messaggio = blocco->Errore();
        return esito;
    }
    // Any marked restore has already been settled above, so a staged folder still present here
    // came from elsewhere and is left for the user.
    if (esiste(provvisoria)) {
        esito.messaggio = QStringLiteral("La cartella \"%1\" esiste già: non è stata creata da un ripristino in corso. Spostarla o "
                                         "rimuoverla, poi ripetere il ripristino.")
                              .arg(QDir::toNativeSeparators(provvisoria));
        return esito;
    }
    // The marker is created and the first step is on disk before any folder exists.
    if (!marcatura.Prendi(true) || !marcatura.Scrivi(Marcatura::Passo::Estrazione, conservata)) {
        esito.messaggio = QStringLiteral("Impossibile scrivere \"%1\": il ripristino non è iniziato.")
                              .arg(QDir::toNativeSeparators(Marcatore(archivio)));
        return esito;
    }
    QString errore;
    nostra = true;
    if (!QDir().mkpath(provvisoria))
        return fallito(QStringLiteral("impossibile creare la cartella \"%1\"").arg(QDir::toNativeSeparators(provvisoria)));
    // The staged folder is open to its owner only.
    QFile::setPermissions(provvisoria, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    Barra barra(avanzamento, QFileInfo(zip).size() * 2);   // about what the entries hold once extracted
    // Extraction fills 0–95% of the bar; for example a 40 MB zip is counted as 80 MB.
    barra.Fase(0, 95);
    // tutte writes every entry, and a stop from the user sets esito.annullato directly.
    errore = leggiZip(zip, conDatabase, provvisoria, true, &barra, QStringLiteral("Ripristino del file "), &esito.annullato,
                      &esito.voci);
    if (!errore.isEmpty())
        return fallito(errore);
    sincronizza(provvisoria);
    barra.Fase(95, 100);
    // Advancing by 0 bytes only asks the callback whether to go on; this is the last point to stop
    // before the swap.
    if (!barra.Avanza(0, QStringLiteral("Sostituzione dell'archivio..."))) {
        esito.annullato = true;
        return fallito(QStringLiteral("interrotto"));
    }
    // The restored folder is held too: a program starting once it is in place waits for the end.
    TBloccoEsclusivo nuovo(provvisoria);
    if (!nuovo.Preso())
        return fallito(nuovo.Errore());
    // Scambio is on disk before chiudi and the renames, so a kill from here on is handled by the
    // Scambio branch.
    if (!marcatura.Scrivi(Marcatura::Passo::Scambio, conservata))
        return fallito(QStringLiteral("impossibile scrivere \"%1\"").arg(QDir::toNativeSeparators(Marcatore(archivio))));
    BloccoArchivio::Passo(QStringLiteral("ripristino: estratto"));

    // chiudi runs before the archive folder is renamed, and apri runs after every outcome that
    // leaves an archive in place.
    chiudi();
    // With no current archive nothing is kept, and the kept folder is reported as empty.
    const bool cera = esiste(archivio);
    // If the old archive cannot be moved aside it is reopened as it was.
    if (cera && !rinomina(archivio, conservata, &errore)) {
        apri();
        return fallito(errore);
    }
    BloccoArchivio::Passo(QStringLiteral("ripristino: accantonato"));
    // If the restored folder cannot take the archive's place, the old archive is renamed back. A
    // failure of that rename overwrites errore.
    if (!rinomina(provvisoria, archivio, &errore)) {
        if (cera)
            rinomina(conservata, archivio, &errore);
        apri();
        return fallito(errore);
    }
    // The staged folder is now the archive, so fallito must no longer remove it.
    nostra = false;
    sincronizza(archivio);
    BloccoArchivio::Passo(QStringLiteral("ripristino: scambiato"));
    // On success the marker goes, the old lock is released, and the lock on the new folder becomes
    // shared.
    if (apri()) {
        marcatura.Rimuovi();
        blocco.reset();
        nuovo.DiventaCondiviso();
        esito.riuscito = true;
        esito.messaggio.clear();
        esito.conservata = cera ? conservata : QString();
        return esito;
    }
    // The restored archive does not open: the previous one goes back in its place.
    chiudi();
    // With no previous archive there is nothing to return to, so the restored one stays.
    if (!cera) {
        marcatura.Rimuovi();
        esito.messaggio = QStringLiteral("Errore durante l'apertura delle connessioni. Contattare l'assistenza.");
        return esito;
    }
    // Ritorno is recorded before the undo renames; the result of this write is not checked.
    marcatura.Scrivi(Marcatura::Passo::Ritorno, conservata);
    // The restored archive moves to the staged name and the old one returns, and then the staged
    // folder is removed.
    if (rinomina(archivio, provvisoria, &errore) && rinomina(conservata, archivio, &errore)) {
        const QString resto = rimuoviProvvisoria(provvisoria);
        marcatura.Rimuovi();
        esito.messaggio = (apri() ? QStringLiteral("Errore durante l'apertura delle connessioni. L'archivio precedente è stato "
                                                   "rimesso al suo posto.")
                                  : QStringLiteral("Errore durante l'apertura delle connessioni. Contattare l'assistenza."))
                          + resto;
        return esito;
    }
    // A failed rename leaves the marker with Ritorno, which CompletaRipristinoInterrotto picks up
    // at the next start.
    esito.messaggio = QStringLiteral("Errore durante l'apertura delle connessioni. Contattare l'assistenza.\n%1\nL'archivio "
                                     "precedente è nella cartella \"%2\".")
                          .arg(errore, QDir::toNativeSeparators(conservata));
    return esito;
}
}
