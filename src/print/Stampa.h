#pragma once
#include "print/PageWriter.h"

#include <QString>
#include <QStringList>
#include <functional>

// Printed output: one document at a time is drawn on the current writer by the
// printing routines, then sent to the printer, to a PDF file or to the preview,
// which frees it. The document stays in memory: no spool file is written.

void IniziaStampa();                    // a new empty document, replacing any unsent one
PageWriter *Scrittore();                // the current document, nullptr when none

// Makes current the installed printer whose name matches, ignoring case and
// surrounding blanks; with no match the selection stays and the answer is false.
bool SelezionaStampanteCorrente(const QString &nome);
QString StampanteCorrente();            // empty: the system's default printer

// Sends the document to the current printer when stampa is set, then frees it.
// False when it could not be printed: the caller tells the user with its own message.
[[nodiscard]] bool StampaSuStampante(bool stampa);

// Saves the document as PDF. With no name the user chooses one ("Salva in PDF");
// an existing file is overwritten only after confirmation. Choosing nothing or
// declining keeps the document and renders nothing. A failed write is told to the
// user here. The document is freed once rendered. True only when the file was written.
bool SalvaPDF(const QString &nomeFile = QString());

// Shows the document in the modal print preview, then frees it.
void AnteprimaStampa();

namespace Stampa {
// Asks for the PDF file name: title, default suffix, filter; empty when cancelled.
// Tests install their own; nullptr restores the save dialog.
using SceltaFile = std::function<QString(const QString &titolo, const QString &suffisso, const QString &filtro)>;
void ImpostaSceltaFile(SceltaFile scelta);

// The names of the installed printers. Tests install their own list; nullptr
// restores the system's.
QStringList StampantiInstallate();
void ImpostaStampantiInstallate(std::function<QStringList()> elenco);
}
