#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

// The page writer records drawing calls in centimetres, measured from the top-left
// corner of the sheet, into a display list that is later replayed to a printer,
// a PDF file or the print preview (PageRenderer.h). Tests read the list directly.

constexpr double PuntiPerCm = 72.0 / 2.54;

// Layouts and templates name Windows fonts; we print with their metric twins so
// that texts keep the width they were laid out for.
QString MapFontFamily(const QString &family);

struct FontStyle
{
    QString family = QStringLiteral("Arial");   // as the caller named it, mapped when drawn
    double size = 10;                           // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = Qt::black;

    QFont toQFont() const;                      // mapped family, no hinting
    bool operator==(const FontStyle &) const = default;
};

struct PenStyle
{
    QColor color = Qt::black;
    double width = 0.02;                        // cm; 0 or less draws no outline
    bool operator==(const PenStyle &) const = default;
};

enum class ItemKind { Text, TextBox, Line, Rectangle, Picture, Barcode };

// One bar of a bar code, as fractions of the bar code's width.
struct BarSpan
{
    double x = 0;
    double width = 0;
};

// One drawing call with the state it was drawn with; only the fields of its kind matter.
struct PageItem
{
    ItemKind kind = ItemKind::Text;
    QPointF at;              // Text: x and the baseline
    QRectF box;              // TextBox, Rectangle, Picture, Barcode
    QLineF line;             // Line
    QString text;            // Text, TextBox; Barcode: the encoded text
    Qt::Alignment align;     // Text: which point of the text sits at x; TextBox: within the box
    FontStyle font;           // Text, TextBox, Barcode caption
    PenStyle pen;             // Line, Rectangle
    QColor fill;             // Rectangle: invalid means not filled
    QImage picture;          // Picture, stretched into the box
    std::vector<BarSpan> bars;  // Barcode
    QString caption;         // Barcode: the human-readable text, empty when not shown
    QRectF clip;             // Text: drawn only inside it; null means not clipped
};

struct Page
{
    QSizeF size;             // cm, width and height of the sheet as it is drawn on
    std::vector<PageItem> items;
};

class PageWriter
{
public:
    PageWriter();            // one empty A4 portrait page, Arial 10, black hairline pen

    // Sheet size of the pages that follow, and of the current page while nothing is drawn on it.
    void setPageSize(double widthCm, double heightCm);
    void setOrientation(QPageLayout::Orientation orientation);
    double pageWidth() const { return m_size.width(); }
    double pageHeight() const { return m_size.height(); }
    void newPage();

    void setFont(const FontStyle &font) { m_font = font; }
    void setFont(const QString &family, double size, bool bold = false, bool italic = false,
                 bool underline = false);
    void setFontColor(const QColor &color) { m_font.color = color; }
    const FontStyle &font() const { return m_font; }
    void setPen(const QColor &color, double widthCm) { m_pen = {color, widthCm}; }
    const PenStyle &pen() const { return m_pen; }

    // Measures in the current font, in centimetres.
    double textWidth(const QString &text) const;
    double lineHeight() const;      // distance between two baselines
    double ascent() const;
    double descent() const;

    // Text with its baseline at y; align chooses whether x is its left end,
    // its centre (Qt::AlignHCenter) or its right end (Qt::AlignRight).
    void text(double x, double y, const QString &text, Qt::Alignment align = Qt::AlignLeft);
    // As above, what falls outside clip cut away.
    void clippedText(const QRectF &clip, double x, double y, const QString &text);
    // Text wrapped at word boundaries inside the box, clipped to it.
    void textBox(const QRectF &box, const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
    void line(double x1, double y1, double x2, double y2);
    void rectangle(const QRectF &box, const QColor &fill = QColor());
    void picture(const QRectF &box, const QImage &image);
    // Code 39 without check character, narrow to wide 1:2, stretched into the box; a width or
    // height of 0 or less follows from the other by the code's natural proportions. With
    // readable set, the text is printed under the bars in the current font. Answers false and
    // draws nothing for an empty text or one Code 39 cannot carry.
    bool barcode39(const QRectF &box, const QString &text, bool readable = false);

    const std::vector<Page> &pages() const { return m_pages; }
    const Page &currentPage() const { return m_pages.back(); }

private:
    PageItem &add(ItemKind kind);

    std::vector<Page> m_pages;
    QSizeF m_size;
    FontStyle m_font;
    PenStyle m_pen;
};
