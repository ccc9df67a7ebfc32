#pragma once
// The window side of printed output: saving as PDF with the user's choice of file,
// and the print preview.
#include <QString>
#include <functional>

// Saves the document as PDF. With no name the user chooses one ("Salva in PDF");
// an existing file is overwritten only after confirmation. Choosing nothing or
// declining keeps the document and renders nothing. A failed write is told to the
// user here. The document is freed once rendered. True only when the file was written.
bool SalvaPDF(const QString &nomeFile = QString());
// The PDF file the user chooses ("Salva in PDF"), an existing one only after
// confirmation; empty when nothing was chosen.
QString ChiediFilePDF();

// Shows the document in the modal print preview, then frees it.
void AnteprimaStampa();

namespace Stampa {
// Asks for the PDF file name: title, default suffix, filter; empty when cancelled.
// Tests install their own; nullptr restores the save dialog.
using SceltaFile = std::function<QString(const QString &titolo, const QString &suffisso, const QString &filtro)>;
void ImpostaSceltaFile(SceltaFile scelta);
}
