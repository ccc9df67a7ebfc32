#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// Backup of the whole archive folder into one zip file and restore from it, without
// widgets. A backup is called done only once it has been read back; a restore checks
// the zip whole in a folder beside the archive and only then swaps the folders, so
// that a failure at any step leaves the archive as it was.
namespace CopiaArchivio {

// The deflate level of the entries that are not compressed already.
constexpr int LivelloCompressione = 6;

// What a zip may unpack to, so that a small zip cannot fill the disk: an entry larger
// than voceMassima, or larger than sogliaRapporto and packed more than rapportoMassimo
// times, is refused, by what it declares and by what it really holds. The entries to
// be written must also fit in the free space of the folder they go to.
struct LimitiZip
{
    qint64 voceMassima = qint64(8) << 30;
    qint64 sogliaRapporto = qint64(64) << 20;
    qint64 rapportoMassimo = 200;
    // The bytes free in a folder; empty: what the file system says.
    std::function<qint64(const QString &cartella)> spazioLibero;
};
LimitiZip Limiti();
// Tests lower the limits; LimitiZip{} puts the program's back.
void ImpostaLimiti(const LimitiZip &limiti);

// Progress: the bar (0..100, never back) and the status line. Answering false stops
// the work (the user's "Annulla").
using Avanzamento = std::function<bool(int percento, const QString &stato)>;

struct Esito
{
    bool riuscito = false;
    bool annullato = false;   // stopped by the user: nothing was changed
    QString messaggio;        // why it failed, for the user
    QString file;             // the backup written
    qint64 dimensione = 0;    // its size in bytes
    int voci = 0;             // the files in it
    QString conservata;       // a restore: where the previous archive was kept (empty: there was none)
};

// folder + "/Archivio_Pazienti_" + the date as dd_mm_yyyy + ".Zip"; a trailing "/"
// or "\" of the folder is dropped.
QString NomeBackup(const QString &cartella, const QDate &data);

// A zip written by Backup, under its own name or another (a medium's "Archivio.zip",
// an upper-case name): true with the backup's date ("dd/mm/yyyy"), read from the
// name when it has one, else from the mark the backup leaves in the zip.
bool RiconosciBackup(const QString &zip, QString *data = nullptr);

// Every file under the archive folder into zip. conDatabase: the four databases are
// taken through SQLite's online backup, consistent while the program works on them;
// without (the databases are on a server) no ".db" file goes in. The zip is written
// under a temporary name, read back (every entry's CRC, integrity_check of each
// database) and only then takes its name, replacing a backup of the same day. The zip
// may not go into the archive folder or any folder under it.
Esito Backup(const QString &cartella, const QString &zip, bool conDatabase, const Avanzamento &avanzamento = {});

// Reads a backup through: entries inside the archive folder (no absolute path, no
// "..", no links, no name twice), within Limiti(), every CRC, and with conDatabase the four databases present and
// passing integrity_check. Empty when sound, else what is wrong.
QString Verifica(const QString &zip, bool conDatabase);

// Restores the zip over the archive folder, under the archive's exclusive lock:
// checks and extracts it whole into CartellaProvvisoria, then closes the archive
// (chiudi), renames the archive folder to CartellaConservata and the restored one into
// its place, and opens it (apri). When it does not open, the previous folder goes back
// and is opened again. Each step is first written into the Marcatore beside the
// archive. The restored folder replaces the old one whole; the old one is kept
// (Esito::conservata) until the user removes it.
Esito Ripristina(const QString &zip, const QString &cartella, bool conDatabase, const std::function<void()> &chiudi,
                 const std::function<bool()> &apri, const Avanzamento &avanzamento = {});

// What a restore makes beside the archive folder.
QString CartellaProvvisoria(const QString &cartella);   // the zip extracted
QString Marcatore(const QString &cartella);             // the step reached, while a restore runs
// The previous archive as a restore keeps it: cartella + ".prima_del_ripristino_" + yyyy-MM-dd_HH-mm-ss.
QString CartellaConservata(const QString &cartella, const QDateTime &quando);
// The previous archives kept beside the archive folder, newest first.
QStringList CartelleConservate(const QString &cartella);
// Removes one of them (nothing else); false with the reason when it stays, or part of it does.
bool RimuoviConservata(const QString &cartella, const QString &conservata, QString *errore);

// After a restore that was stopped half-way (the program killed): decided from the
// marker alone. Stopped before the folders were swapped, the staged folder is removed
// and the archive was never touched; stopped between the two renames the previous
// archive goes back; once swapped the restored archive stays (the previous one kept).
// Nothing is done while the restore's program still runs. Answers what the user
// should know (empty when nothing was left over, or nothing changed).
QString CompletaRipristinoInterrotto(const QString &cartella, bool conDatabase);
}
