/*
 * Records drawing commands as PageItems on a list of pages, in centimetres, for the renderer to
 * replay later. add() copies the current font and pen into each item, so later setFont calls leave
 * earlier items unchanged. Text is measured against a 1×1 image set to 1200 dpi and converted back
 * to centimetres. Code 39 bar codes are encoded with zint and kept as bar spans relative to the
 * symbol's width, with a missing side of the box derived from the natural size.
 */
#include "print/PageWriter.h"

#include <QFontMetricsF>
#include <zint.h>

#include <memory>

namespace {
// The default sheet, in centimetres.
const QSizeF A4(21.0, 29.7);

// Natural size of a bar code when the caller fixes only one side: a narrow bar of
// 0.0254 cm (the usual 10 mil) and bars a quarter of an inch high.
constexpr double ModuloNaturale = 0.0254;
constexpr double AltezzaNaturale = 0.635;

// Measures are taken at the resolution the PDF is written at, so that they match it.
constexpr double DpiMisura = 1200;

QFontMetricsF metriche(const FontStyle &font)
{
    // Built once on first use. 1200 dpi is 1200 / 0.0254 ≈ 47244 dots per metre, so these metrics
    // come out in 1200-dpi dots.
    static QImage riferimento = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(qRound(DpiMisura / 0.0254));
        img.setDotsPerMeterY(qRound(DpiMisura / 0.0254));
        return img;
    }();
    return QFontMetricsF(font.toQFont(), &riferimento);
}

// 1200 dots make one inch, 2.54 cm.
double inCm(double punti) { return punti / DpiMisura * 2.54; }

struct Simbolo
{
    std::vector<BarSpan> barre;
    double moduli = 0;       // width in narrow bars
    QString testo;           // as zint spells it for reading
};

// Encodes with zint and takes the bars from its vector output; the drawing is ours.
bool codifica39(const QString &testo, Simbolo &out)
{
    const QByteArray dati = testo.toUtf8();
    // Empty text cannot be encoded.
    if (dati.isEmpty())
        return false;
    // The deleter frees the zint symbol on every return path.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> s(ZBarcode_Create(), ZBarcode_Delete);
    if (!s)
        return false;
    s->symbology = BARCODE_CODE39;
    s->show_hrt = 0;
    s->option_2 = 0;   // no check character
    const int esito = ZBarcode_Encode_and_Buffer_Vector(
        s.get(), reinterpret_cast<const unsigned char *>(dati.constData()), int(dati.size()), 0);
    // Results below ZINT_ERROR are warnings and still accepted.
    if (esito >= ZINT_ERROR || !s->vector || s->vector->width <= 0)
        return false;
    const double larghezza = s->vector->width;
    double minimo = larghezza;
    // Each rectangle's x and width become fractions of the total width. The narrowest one is taken
    // as one module: total 90 with narrowest 1 gives 90 modules, a natural width of 90 × 0.0254 =
    // 2.286 cm.
    for (const zint_vector_rect *r = s->vector->rectangles; r; r = r->next) {
        out.barre.push_back({r->x / larghezza, r->width / larghezza});
        minimo = std::min<double>(minimo, r->width);
    }
    if (out.barre.empty())
        return false;
    out.moduli = larghezza / minimo;
    // The readable text as zint builds it, kept for the caption.
    out.testo = QString::fromUtf8(reinterpret_cast<const char *>(s->text));
    return true;
}
}

QString MapFontFamily(const QString &family)
{
    // Matching ignores case and surrounding spaces; unknown names come back trimmed with their own
    // case.
    const QString f = family.trimmed().toLower();
    if (f == QLatin1String("times new roman") || f == QLatin1String("times"))
        return QStringLiteral("Liberation Serif");
    if (f == QLatin1String("arial") || f == QLatin1String("helvetica"))
        return QStringLiteral("Liberation Sans");
    if (f == QLatin1String("courier new") || f == QLatin1String("courier"))
        return QStringLiteral("Liberation Mono");
    return family.trimmed();
}

QFont FontStyle::toQFont() const
{
    QFont f(MapFontFamily(family));
    // A size of zero or less falls back to 10 points.
    f.setPointSizeF(size > 0 ? size : 10);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    // Hinting would move glyphs by a different amount on each device.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Starts with one empty A4 page, so the page list is never empty.
PageWriter::PageWriter() : m_size(A4) { m_pages.push_back({m_size, {}}); }

void PageWriter::setPageSize(double widthCm, double heightCm)
{
    m_size = QSizeF(widthCm, heightCm);
    // A page already drawn on keeps its sheet; the new size starts with the next page.
    if (m_pages.back().items.empty())
        m_pages.back().size = m_size;
}

void PageWriter::setOrientation(QPageLayout::Orientation orientation)
{
    // Swaps the sides only when the current shape disagrees with the asked orientation: A4 21 ×
    // 29.7 turned Landscape gives 29.7 × 21.
    const bool orizzontale = m_size.width() > m_size.height();
    if (orizzontale != (orientation == QPageLayout::Landscape))
        setPageSize(m_size.height(), m_size.width());
}

void PageWriter::newPage() { m_pages.push_back({m_size, {}}); }

void PageWriter::setFont(const QString &family, double size, bool bold, bool italic, bool underline)
{
    m_font.family = family;
    m_font.size = size;
    m_font.bold = bold;
    m_font.italic = italic;
    m_font.underline = underline;
    // Strike-out is always reset, since this call has no way to set it.
    m_font.strikeOut = false;
}

// Measured in the current font and converted from 1200-dpi dots to centimetres.
double PageWriter::textWidth(const QString &text) const { return inCm(metriche(m_font).horizontalAdvance(text)); }
double PageWriter::lineHeight() const { return inCm(metriche(m_font).lineSpacing()); }
double PageWriter::ascent() const { return inCm(metriche(m_font).ascent()); }
double PageWriter::descent() const { return inCm(metriche(m_font).descent()); }

PageItem &PageWriter::add(ItemKind kind)
{
    // Items always go on the last page.
    auto &items = m_pages.back().items;
    items.emplace_back();
    PageItem &it = items.back();
    it.kind = kind;
    it.font = m_font;
    it.pen = m_pen;
    return it;
}

void PageWriter::text(double x, double y, const QString &text, Qt::Alignment align)
{
    PageItem &it = add(ItemKind::Text);
    it.at = QPointF(x, y);
    it.text = text;
    // Vertical flags are dropped; the y coordinate is the text's baseline.
    it.align = align & Qt::AlignHorizontal_Mask;
}

void PageWriter::clippedText(const QRectF &clip, double x, double y, const QString &text)
{
    PageItem &it = add(ItemKind::Text);
    it.at = QPointF(x, y);
    it.text = text;
    it.align = Qt::AlignLeft;
    // Normalizing lets a clip given with negative width or height still cover its area.
    it.clip = clip.normalized();
}

void PageWriter::textBox(const QRectF &box, const QString &text, Qt::Alignment align)
{
    PageItem &it = add(ItemKind::TextBox);
    it.box = box.normalized();
    it.text = text;
    it.align = align;
}

void PageWriter::line(double x1, double y1, double x2, double y2)
{
    add(ItemKind::Line).line = QLineF(x1, y1, x2, y2);
}

void PageWriter::rectangle(const QRectF &box, const QColor &fill)
{
    PageItem &it = add(ItemKind::Rectangle);
    it.box = box.normalized();
    it.fill = fill;
}

void PageWriter::picture(const QRectF &box, const QImage &image)
{
    // A null image adds nothing, silently.
    if (image.isNull())
        return;
    PageItem &it = add(ItemKind::Picture);
    it.box = box.normalized();
    it.picture = image;
}

bool PageWriter::barcode39(const QRectF &box, const QString &text, bool readable)
{
    // Code 39's basic character set has only capital letters, so the text is uppercased, and
    // trimmed, before encoding.
    const QString testo = text.trimmed().toUpper();
    Simbolo s;
    if (!codifica39(testo, s))
        return false;
    QRectF r = box;
    const double larghezzaNaturale = s.moduli * ModuloNaturale;
    // A box with one side of zero or less takes the natural aspect ratio: width 5 cm with natural
    // width 2.286 gives height 5 × 0.635 / 2.286 ≈ 1.389 cm. With both sides set, the box is used
    // as given.
    if (r.width() <= 0 && r.height() <= 0)
        r.setSize({larghezzaNaturale, AltezzaNaturale});
    else if (r.width() <= 0)
        r.setWidth(r.height() * larghezzaNaturale / AltezzaNaturale);
    else if (r.height() <= 0)
        r.setHeight(r.width() * AltezzaNaturale / larghezzaNaturale);
    PageItem &it = add(ItemKind::Barcode);
    it.box = r;
    it.text = testo;
    it.bars = std::move(s.barre);
    if (readable)
        it.caption = s.testo;
    return true;
}
