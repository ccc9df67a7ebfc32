#pragma once
#include <QString>

// The start-up repair: what a program killed while it replaced archive files left
// behind. A restore is finished or undone from its marker; the copy of a drug
// catalogue swap and the temporary files of a compaction (each database is replaced
// in one rename, so a whole one is always in place) are removed, but only when no
// other program holds the archive: they may be the work of one still running.
// Answers what the user should know (empty when there was nothing to say).
QString CompletaOperazioniInterrotte(const QString &cartella, bool conDatabase);
