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

class PageWriter;
class QPagedPaintDevice;

// Where a print goes: the printer named in the settings, the preview (from which the
// user may print) or a PDF file the user chooses.
enum class UscitaStampa { Stampante, Anteprima, PDF };
enum class EsitoStampa { Prodotta, Annullata, Fallita };
// Draws the pages through disegna on the chosen output. Prodotta only when every page
// was produced: printed, printed from the preview, or written whole to the file. A
// preview closed without printing, a file not chosen or an overwrite declined is
// Annullata; Fallita says why in errore (the caller tells the user).
EsitoStampa ProduciStampa(UscitaStampa uscita, const QString &stampante,
                          const std::function<bool(QPagedPaintDevice &)> &disegna, QString *errore = nullptr);
// The pages of the page writer, on a printer full-page (its margins shift nothing).
EsitoStampa ProduciStampa(UscitaStampa uscita, const QString &stampante, const PageWriter &pagine,
                          QString *errore = nullptr);

class QToolButton;
class QWidget;
// A print button: a click prints on the printer, its arrow offers "Stampa", "Anteprima di
// stampa..." and "Salva in PDF..." (actions named nome + "_" + the output's number).
QToolButton *PulsanteStampa(QWidget *padre, const QString &nome, const QString &testo,
                            std::function<void(UscitaStampa)> stampa);

namespace Stampa {
// Asks for the PDF file name: title, default suffix, filter; empty when cancelled.
// Tests install their own; nullptr restores the save dialog.
using SceltaFile = std::function<QString(const QString &titolo, const QString &suffisso, const QString &filtro)>;
void ImpostaSceltaFile(SceltaFile scelta);
}
