#pragma once
#include <QString>

// Unhandled exceptions and fatal signals write a report (title, request text,
// backtrace) to the documents folder and show it when a display is there.
namespace CrashHandler {
void Installa(const QString &titolo, const QString &richiesta);
QString Titolo();
QString Richiesta();
// Writes a report for the given cause now and answers its path (empty on failure).
QString ScriviRapporto(const QString &causa);
}
