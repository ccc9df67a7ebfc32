#pragma once
#include "print/PageWriter.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPrinter;

// Printed output: one document at a time is drawn on the current writer by the
// printing routines, then sent to the printer, to a PDF file or to the preview,
// which frees it. The document stays in memory: no spool file is written.

void IniziaStampa();                    // a new empty document, replacing any unsent one
PageWriter *Scrittore();                // the current document, nullptr when none

// Makes current the installed printer whose name matches, ignoring case and
// surrounding blanks; with no match the selection stays and the answer is false.
bool SelezionaStampanteCorrente(const QString &nome);
QString StampanteCorrente();            // empty: the system's default printer
// Sets the printer's name to the installed printer matching nome (trimmed, without case).
bool SelezionaStampante(QPrinter &stampante, const QString &nome);
// The system's default printer; empty when no printer is installed.
QString StampantePredefinitaSistema();

// Sends the document to the current printer when stampa is set, then frees it.
// False when it could not be printed: the caller tells the user with its own message.
[[nodiscard]] bool StampaSuStampante(bool stampa);

// Takes the current document away from the writer (nullptr when none).
std::unique_ptr<PageWriter> PrendiDocumento();
// The current printer (or the system's default); nullptr when no printer is installed.
std::unique_ptr<QPrinter> StampanteScelta();

namespace Stampa {
// The names of the installed printers. Tests install their own list; nullptr
// restores the system's.
QStringList StampantiInstallate();
void ImpostaStampantiInstallate(std::function<QStringList()> elenco);
}
