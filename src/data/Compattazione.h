#pragma once
#include <QString>
#include <QStringList>

#include <functional>

// Compaction of the archive's database files, without widgets: each file
// is written whole into a fresh temporary file of its folder ("VACUUM INTO") and
// renamed over the old one, so that at any moment of a crash one whole database is
// there under its name.
namespace Compattazione {

// The four files in the order of the phases: clinical, standards, drugs, lookups.
QStringList FileDaCompattare();

// Compacts one file; the file's connections must be closed. False with the reason;
// then the file is as it was and no temporary file is left.
bool CompattaFile(const QString &file, QString *errore = nullptr);

// The phases in order, each reported before it starts (1..4); stops at the first
// failure, whose file and reason come back in errore.
bool CompattaArchivio(const QString &cartella, const std::function<void(int fase, int fasi)> &prima = {},
                      QString *errore = nullptr);
}
