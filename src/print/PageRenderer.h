#pragma once
#include "print/PageWriter.h"

#include <QByteArray>
#include <QPageLayout>
#include <QString>
#include <functional>

class QPainter;
class QPagedPaintDevice;
class QPrinter;

// Name written into PDF files and print jobs.
inline const QString NomeProduttore = QStringLiteral("Velmora Kestral");

// Full-page layout of the sheet: no margins, so the origin is the paper's corner.
QPageLayout PageLayoutFor(const Page &page);

// Draws one page on a painter whose origin is the sheet's top-left corner.
void DrawPage(QPainter &painter, const Page &page, double dotsPerCmX, double dotsPerCmY);

// Replays every page on the device, setting each page's layout. False when the
// device cannot be painted on or refuses a new page.
bool RenderDocument(const PageWriter &writer, QPagedPaintDevice &device);

// As above on a printer in full-page mode, so printer margins shift nothing.
bool PrintDocument(const PageWriter &writer, QPrinter &printer);

// The document as PDF bytes: fonts embedded, creator and producer NomeProduttore.
QByteArray PdfData(const PageWriter &writer);
// The same for whatever draw puts on the PDF device; empty when it answers false.
QByteArray PdfData(const std::function<bool(QPagedPaintDevice &)> &draw);

// Writes the PDF; the old file is replaced only once the new one is written whole.
// On failure answers false with the reason in error.
bool WritePdf(const PageWriter &writer, const QString &fileName, QString *error = nullptr);
