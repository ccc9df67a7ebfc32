#pragma once
#include <QDateTime>
#include <QDeadlineTimer>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Checks of the archive's files and the safety copies of the clinical database. Nothing
// here shows anything: the reasons come back in Italian and the caller tells the user.
namespace ControlloArchivio {

// The tables a file must hold: those its schema file creates ("Lookups.db" reads
// ":/schema/Lookups.sql").
QStringList TabelleRichieste(const QString &nomeFile);

// Checks a file before the program opens it for writing: it is not empty, it is an SQLite
// database that can be read and it holds its required tables. The file is only read, so a
// refused file stays exactly as it was. Answers the reason ("è vuoto", ...), empty when usable.
QString DifettoFile(const QString &percorso);

// DifettoFile and then the whole PRAGMA integrity_check: for a database about to become
// the archive (a restore, a backup being verified).
QString DifettoDatabase(const QString &percorso);

// Copies the main database of an open SQLite connection to a new file through SQLite's
// online backup: one consistent state, also while other connections write.
[[nodiscard]] bool CopiaConsistente(const QSqlDatabase &db, const QString &destinazione, QString *errore);

// PRAGMA quick_check of the main database of a connection: empty when sound, else what
// the check found.
QString DifettoIntegrita(const QSqlDatabase &db);

// Safety copies of the clinical database, beside it: "CartellaClinica_bak_" + date and time
// + ".db", so that the names show the date and sort by it. The single copy per user of
// earlier versions ("CartellaClinica_bak_" + user ID + ".db") is a copy too, dated by its file.
constexpr int CopieTenute = 5;
struct Copia
{
    QString file;      // full path; empty when there is no copy
    QDateTime data;
};
QString NomeCopia(const QDateTime &data);
QList<Copia> Copie(const QString &cartella);   // newest first
// Keeps the newest CopieTenute copies, the one just made always among them.
void EliminaCopieVecchie(const QString &cartella, const QString &appenaFatta);
// A copy checked as the opening checks the clinical database, and by quick_check.
QString DifettoCopia(const QString &copia);
// The newest copy that passes DifettoCopia.
Copia UltimaCopiaBuona(const QString &cartella);

// The name a damaged clinical database is kept under when a copy takes its place.
QString NomeDanneggiato(const QDateTime &data);
// Puts the copy in the clinical database's place in the folder: the file there (if
// any) and its logs are kept aside under NomeDanneggiato(adesso) (accantonato: its
// path, empty when there was no file), the copy goes in whole or not at all. False
// with the reason when it could not; then everything is as it was.
[[nodiscard]] bool RipristinaCopia(const QString &cartella, const QString &copia, const QDateTime &adesso,
                                   QString *accantonato, QString *errore);

// The sentence that a file or folder cannot be written by this program ("Il file
// \"...\" è di sola lettura: ..."); empty when it can, or when it is missing.
QString SolaLettura(const QString &percorso);
// Before the archive opens at start: the folder and the four databases writable, and
// PRAGMA quick_check of the reference files (the clinical database is checked at login,
// before its safety copy). The checks stop at scadenza; the files left unchecked are
// listed in nonVerificati. Answers the first fault for the user, naming the file;
// empty when none. Missing files are left to the opening, which names them.
QString ControlloAvvio(const QString &cartella, QDeadlineTimer scadenza, QStringList *nonVerificati = nullptr);

// "dd/mm/yyyy alle hh:mm", how messages date a copy.
QString DataCopia(const QDateTime &data);
}
