/*
 * Turns the pages recorded by a PageWriter into painting on a paged device. RenderDocument sets
 * each page's full-page layout, opens one painter and calls DrawPage for every page with a scale
 * in device dots per centimetre, since page items are stored in centimetres. PrintDocument and the
 * PdfData overloads wrap RenderDocument for printers and for PDF kept in memory. PdfData then
 * passes the bytes through conProduttore, which appends an incremental update setting the Producer
 * entry. WritePdf saves those bytes through QSaveFile.
 */
#include "print/PageRenderer.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>

namespace {
// Equal to the DpiMisura that PageWriter measures text at, so widths measured there match what is
// drawn here.
constexpr int RisoluzionePdf = 1200;

// Scales a rectangle in centimetres to device dots, with sx and sy in dots per cm: 2 cm at 1200
// dpi gives sx = 1200 / 2.54 ≈ 472.4, so 944.9 dots.
QRectF inPunti(const QRectF &r, double sx, double sy)
{
    return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy);
}

// A width of zero or less means no outline, not a hairline. The width is scaled by sx only. Flat
// caps and miter joins end strokes exactly at the given points.
QPen penna(const PenStyle &p, double sx)
{
    if (p.width <= 0)
        return Qt::NoPen;
    QPen pen(p.color, p.width * sx);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// it.at is the baseline point. Alignment moves the start left by the whole or half measured width:
// 300 dots wide, right-aligned at x = 1000, starts at 700.
void disegnaTesto(QPainter &p, const PageItem &it, double sx, double sy)
{
    p.setFont(it.font.toQFont());
    p.setPen(it.font.color);
    double x = it.at.x() * sx;
    // Measured on the very device drawn on, so right and centred texts end where asked.
    const double larghezza = QFontMetricsF(p.font(), p.device()).horizontalAdvance(it.text);
    if (it.align & Qt::AlignRight)
        x -= larghezza;
    else if (it.align & Qt::AlignHCenter)
        x -= larghezza / 2;
    // A null clip means unclipped; save and restore keep the clip to this one item.
    if (!it.clip.isNull()) {
        p.save();
        p.setClipRect(inPunti(it.clip, sx, sy));
    }
    p.drawText(QPointF(x, it.at.y() * sy), it.text);
    if (!it.clip.isNull())
        p.restore();
}

// The caption is centred along the bottom of the box with its baseline one descent above the
// bottom edge; the bars take the height left above it.
void disegnaCodice(QPainter &p, const PageItem &it, double sx, double sy)
{
    QRectF area = inPunti(it.box, sx, sy);
    if (!it.caption.isEmpty()) {
        p.setFont(it.font.toQFont());
        p.setPen(it.font.color);
        const QFontMetricsF fm(p.font(), p.device());
        const double baseline = area.bottom() - fm.descent();
        p.drawText(QPointF(area.center().x() - fm.horizontalAdvance(it.caption) / 2, baseline), it.caption);
        area.setBottom(area.bottom() - fm.height());
    }
    // A caption as tall as the box or taller leaves no room, so no bars are drawn.
    if (area.height() <= 0)
        return;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Span positions and widths are fractions of the symbol width, so the bars stretch to the
    // box's width.
    for (const BarSpan &b : it.bars)
        p.drawRect(QRectF(area.x() + b.x * area.width(), area.y(), b.width * area.width(), area.height()));
}

// Qt names itself as the PDF producer; an incremental update gives the document
// information our name without rewriting the offsets of the file.
QByteArray conProduttore(const QByteArray &pdf)
{
    // Latin-1 maps each byte to one character, so string indices equal the byte offsets the
    // cross-reference table needs.
    const QString testo = QString::fromLatin1(pdf);
    const int posXref = testo.lastIndexOf(QLatin1String("startxref"));
    // The last trailer before the last startxref belongs to the newest section of the file.
    const int posTrailer = testo.lastIndexOf(QLatin1String("trailer"), posXref);
    if (posXref < 0 || posTrailer < 0)
        return pdf;
    const QString trailer = testo.mid(posTrailer, posXref - posTrailer);
    const auto info = QRegularExpression(QStringLiteral("/Info\\s+(\\d+)\\s+(\\d+)\\s+R")).match(trailer);
    const auto radice = QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)")).match(trailer);
    const auto dimensione = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(trailer);
    const auto vecchioXref = QRegularExpression(QStringLiteral("startxref\\s+(\\d+)")).match(testo, posXref);
    // Without any one of these, for instance with no /Info entry, the bytes are returned
    // unchanged.
    if (!info.hasMatch() || !radice.hasMatch() || !dimensione.hasMatch() || !vecchioXref.hasMatch())
        return pdf;
    const QString intestazione = info.captured(1) + QLatin1Char(' ') + info.captured(2) + QLatin1String(" obj");
    // Finds the Info object's body from its "n g obj" header at a line start, up to the first
    // endobj after it.
    const auto oggetto = QRegularExpression(QStringLiteral("(?:^|\\n)") + QRegularExpression::escape(intestazione)
                                            + QStringLiteral("(.*?)endobj"),
                                            QRegularExpression::DotMatchesEverythingOption)
                             .match(testo);
    if (!oggetto.hasMatch())
        return pdf;
    QString dizionario = oggetto.captured(1);
    const QString produttore = QLatin1String("/Producer (") + NomeProduttore + QLatin1Char(')');
    // Matches a whole PDF string, escaped characters such as "\)" included, so an existing entry
    // is replaced completely.
    const QRegularExpression vecchioProduttore(QStringLiteral("/Producer\\s*\\((?:\\\\.|[^\\\\)])*\\)"),
                                               QRegularExpression::DotMatchesEverythingOption);
    if (dizionario.contains(vecchioProduttore))
        dizionario.replace(vecchioProduttore, produttore);
    else
        dizionario.insert(dizionario.lastIndexOf(QLatin1String(">>")), produttore + QLatin1Char('\n'));

    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    // The offset of the rewritten object, written into the new cross-reference entry.
    const qint64 posOggetto = out.size();
    out += (intestazione + dizionario + QLatin1String("endobj\n")).toLatin1();
    const qint64 posNuovoXref = out.size();
    // One subsection for the Info object, with its offset padded to 10 digits and generation to 5,
    // and a trailer keeping Size, Root and Info, with Prev pointing at the old table. Info "7 0 R"
    // at byte 51234 gives "7 1" and "0000051234 00000 n".
    out += QStringLiteral("xref\n%1 1\n%2 %3 n\r\ntrailer\n<<\n/Size %4\n/Info %1 %5 R\n/Root %6\n/Prev %7\n>>\n"
                          "startxref\n%8\n%%EOF\n")
               .arg(info.captured(1))
               .arg(posOggetto, 10, 10, QLatin1Char('0'))
               .arg(info.captured(2).toInt(), 5, 10, QLatin1Char('0'))
               .arg(dimensione.captured(1), info.captured(2), radice.captured(1), vecchioXref.captured(1))
               .arg(posNuovoXref)
               .toLatin1();
    return out;
}
}

QPageLayout PageLayoutFor(const Page &page)
{
    // Centimetres times ten are millimetres. The size has its short side first and the orientation
    // follows the longer side: 29.7 × 21 cm gives 210 × 297 mm, landscape.
    const double w = page.size.width() * 10, h = page.size.height() * 10;
    const QPageSize formato(QSizeF(qMin(w, h), qMax(w, h)), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    QPageLayout layout(formato, w > h ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

void DrawPage(QPainter &p, const Page &page, double sx, double sy)
{
    // Save and restore keep these render hints, pens and brushes off the caller's painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const PageItem &it : page.items) {
        switch (it.kind) {
        case ItemKind::Text:
            disegnaTesto(p, it, sx, sy);
            break;
        case ItemKind::TextBox:
            p.setFont(it.font.toQFont());
            p.setPen(it.font.color);
            // The whole stored alignment goes along with word wrap, so boxes honour vertical
            // alignment too.
            p.drawText(inPunti(it.box, sx, sy), int(it.align) | Qt::TextWordWrap, it.text);
            break;
        case ItemKind::Line:
            p.setPen(penna(it.pen, sx));
            p.drawLine(QLineF(it.line.x1() * sx, it.line.y1() * sy, it.line.x2() * sx, it.line.y2() * sy));
            break;
        case ItemKind::Rectangle:
            p.setPen(penna(it.pen, sx));
            p.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
            p.drawRect(inPunti(it.box, sx, sy));
            break;
        case ItemKind::Picture:
            p.drawImage(inPunti(it.box, sx, sy), it.picture);
            break;
        case ItemKind::Barcode:
            disegnaCodice(p, it, sx, sy);
            break;
        }
    }
    p.restore();
}

bool RenderDocument(const PageWriter &writer, QPagedPaintDevice &device)
{
    const auto &pagine = writer.pages();
    // front() needs at least one page. The first layout is set before begin() so the first sheet
    // gets it.
    device.setPageLayout(PageLayoutFor(pagine.front()));
    QPainter p;
    if (!p.begin(&device))
        return false;
    for (size_t i = 0; i < pagine.size(); ++i) {
        if (i > 0) {
            // Some devices keep one layout for the whole job; the page still prints.
            if (pagine[i].size != pagine[i - 1].size)
                device.setPageLayout(PageLayoutFor(pagine[i]));
            if (!device.newPage()) {
                p.end();
                return false;
            }
        }
        // Logical dots per inch divided by 2.54 give dots per centimetre.
        DrawPage(p, pagine[i], device.logicalDpiX() / 2.54, device.logicalDpiY() / 2.54);
    }
    // end() reports whether the device finished the job.
    return p.end();
}

bool PrintDocument(const PageWriter &writer, QPrinter &printer)
{
    // With full-page mode, coordinates start at the paper's corner whatever the printer's margins;
    // the document name falls back to NomeProduttore only when none was set.
    printer.setFullPage(true);
    printer.setCreator(NomeProduttore);
    if (printer.docName().isEmpty())
        printer.setDocName(NomeProduttore);
    return RenderDocument(writer, printer);
}

QByteArray PdfData(const PageWriter &writer)
{
    return PdfData([&writer](QPagedPaintDevice &device) { return RenderDocument(writer, device); });
}

QByteArray PdfData(const std::function<bool(QPagedPaintDevice &)> &draw)
{
    // The inner scope destroys the QPdfWriter, which finishes the PDF into the buffer before its
    // data is read. If draw fails, no bytes are returned.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(RisoluzionePdf);
        pdf.setCreator(NomeProduttore);
        if (!draw(pdf))
            return {};
    }
    return conProduttore(buffer.data());
}

bool WritePdf(const PageWriter &writer, const QString &fileName, QString *error)
{
    const QByteArray dati = PdfData(writer);
    QSaveFile file(fileName);
    QString motivo;
    // Empty data means rendering failed. QSaveFile replaces the target only on commit, and only
    // once every byte was written.
    if (dati.isEmpty())
        motivo = QStringLiteral("documento vuoto");
    else if (!file.open(QIODevice::WriteOnly) || file.write(dati) != dati.size() || !file.commit())
        motivo = file.errorString();
    if (error)
        *error = motivo;
    return motivo.isEmpty();
}
