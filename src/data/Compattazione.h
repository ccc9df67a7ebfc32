#pragma once
#include <QString>
#include <QStringList>

class QSqlDatabase;

#include <functional>

// Compaction of the archive's database files, without widgets: each file
// is written whole into a fresh temporary file of its folder ("VACUUM INTO") and
// renamed over the old one, so that at any moment of a crash one whole database is
// there under its name.
namespace Compattazione {

// The four files in the order of the phases: clinical, standards, drugs, lookups.
QStringList FileDaCompattare();

// The file written whole before it takes the name of the one compacted: file + ".compattazione".
QString NomeProvvisorio(const QString &file);

// Compacts one file; the file's connections must be closed. False with the reason;
// then the file is as it was and no temporary file is left.
bool CompattaFile(const QString &file, QString *errore = nullptr);

// The phases in order, each reported before it starts (1..4), under the archive's
// exclusive lock; stops at the first failure, whose file and reason come back in errore.
bool CompattaArchivio(const QString &cartella, const std::function<void(int fase, int fasi)> &prima = {},
                      QString *errore = nullptr);

// The log of the file written back into it and the file left in rollback mode, so
// that no -wal or -shm of it is left to be read with another file under its name.
// Checks what the engine answers: a checkpoint that could not finish (another
// connection reading) or a mode that did not change is a failure.
bool SenzaGiornale(const QString &file, QString *errore = nullptr);
// The same on an open connection (whose file has no other connection).
bool SenzaGiornale(QSqlDatabase &db, QString *errore = nullptr);

// What a compaction killed half-way leaves: the temporary files of the four databases.
void RimuoviAvanzi(const QString &cartella);
}
