/*
 * Wraps a PageWriter, which works in centimetres, with TmmPrinter, which works in millimetres
 * measured from the top of the text, and numbers the pages with an optional footer.
 * IniziaDocumento must run first to set the count to 1; NuovaPagina prints the current page's
 * footer before opening the next, and FineDocumento prints the last page's footer. StampaGrafico
 * uses it to print a chart on a landscape page, with a centred title and subtitle.
 */
#include "print/StampaMillimetri.h"

#include "print/Stampa.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {
constexpr double MmPerCm = 10;
// The chart is drawn into a picture at this resolution before it goes on the page.
constexpr double DpiGrafico = 200;
}

void TmmPrinter::IniziaDocumento() { m_pagina = 1; }

void TmmPrinter::NuovaPagina()
{
    piePagina();
    // The footer is drawn before the page change, so it carries the number of the page it sits on.
    m_w.newPage();
    ++m_pagina;
}

void TmmPrinter::FineDocumento() { piePagina(); }

void TmmPrinter::piePagina()
{
    if (!PiePagina)
        return;
    // The caller's font is saved and restored, so the footer's Courier New 8 does not leak into
    // the text that follows.
    const FontStyle prima = m_w.font();
    FontStyle f;
    f.family = QStringLiteral("Courier New");
    f.size = 8;
    m_w.setFont(f);
    const QString testo = QStringLiteral("Pagina Nº ") + QString::number(m_pagina);
    // The footer's top sits one line height plus 10 mm above the bottom edge, so the text ends 10
    // mm above it.
    TestoCentrato(AltezzaPagina() - AltezzaTesto(testo) - 10, testo);
    m_w.setFont(prima);
}

double TmmPrinter::LarghezzaTesto(const QString &testo) const { return m_w.textWidth(testo) * MmPerCm; }
// The height does not depend on the text: it is the current font's line height in millimetres.
double TmmPrinter::AltezzaTesto(const QString &) const { return m_w.lineHeight() * MmPerCm; }
double TmmPrinter::LarghezzaPagina() const { return m_w.pageWidth() * MmPerCm; }
double TmmPrinter::AltezzaPagina() const { return m_w.pageHeight() * MmPerCm; }

void TmmPrinter::Testo(double x, double y, const QString &testo)
{
    // Callers give the top of the text, and adding the ascent turns that into the baseline that
    // PageWriter expects.
    m_w.text(x / MmPerCm, y / MmPerCm + m_w.ascent(), testo);
}

void TmmPrinter::TestoCentrato(double y, const QString &testo)
{
    Testo((LarghezzaPagina() - LarghezzaTesto(testo)) / 2, y, testo);
}

void StampaGrafico(PageWriter &w, const TGraficoDaStampare &grafico, const QString &titolo,
                   const QString &sottotitolo)
{
    w.setOrientation(QPageLayout::Landscape);
    TmmPrinter p(w);
    p.PiePagina = false;
    p.IniziaDocumento();
    FontStyle f;
    f.family = QStringLiteral("Times New Roman");
    f.size = 20;
    f.bold = true;
    p.ImpostaFont(f);
    if (!titolo.isEmpty())
        p.TestoCentrato(10, titolo);

    // Screen pixels become millimetres at the screen's resolution (96 dpi when unknown), enlarged
    // by 1.3. For example, 960×480 pixels at 96 dpi give about 330.2×165.1 mm.
    const double mmPerPixel = 25.4 / (grafico.dpiSchermo > 0 ? grafico.dpiSchermo : 96) * 1.3;
    QSizeF mm = grafico.pixelSchermo * mmPerPixel;
    // A chart from a large window still fits the page, below the title, its shape kept.
    const double margine = 10, sottoTitolo = titolo.isEmpty() ? margine : 20;
    // With a title, 20 mm is kept above and below the chart. On a 297×210 mm sheet the space is
    // 277×170 mm, so the chart above shrinks to 277×138.5 mm and is centred at 10 mm from the left
    // and 35.75 mm from the top.
    const QSizeF spazio(p.LarghezzaPagina() - 2 * margine, p.AltezzaPagina() - 2 * sottoTitolo);
    if (!mm.isEmpty() && (mm.width() > spazio.width() || mm.height() > spazio.height()))
        mm.scale(spazio, Qt::KeepAspectRatio);
    const QRectF area((p.LarghezzaPagina() - mm.width()) / 2, (p.AltezzaPagina() - mm.height()) / 2, mm.width(),
                      mm.height());
    if (grafico.disegna && !mm.isEmpty()) {
        const double pixelPerMm = DpiGrafico / 25.4;
        // The picture is rendered at 200 dpi, so 277 mm needs 2181.1 pixels, rounded up to 2182;
        // about 7874 dots per metre records that resolution in the image.
        QImage immagine(qCeil(mm.width() * pixelPerMm), qCeil(mm.height() * pixelPerMm), QImage::Format_ARGB32);
        immagine.setDotsPerMeterX(qRound(DpiGrafico / 0.0254));
        immagine.setDotsPerMeterY(qRound(DpiGrafico / 0.0254));
        immagine.fill(Qt::white);
        {
            // The painter lives in its own block, so painting ends before the image is copied into
            // the page.
            QPainter painter(&immagine);
            grafico.disegna(painter, QRectF(QPointF(0, 0), immagine.size()));
        }
        w.picture(QRectF(area.topLeft() / MmPerCm, area.size() / MmPerCm), immagine);
    }
    // Over the chart, or its white background would hide it.
    if (!sottotitolo.isEmpty()) {
        // The font keeps Times New Roman bold and only drops to 10 points; the subtitle sits 2 mm
        // inside the chart's top edge.
        f.size = 10;
        p.ImpostaFont(f);
        p.TestoCentrato(area.top() + 2, sottotitolo);
    }
    p.FineDocumento();
}

void StampaGrafico(const TGraficoDaStampare &grafico, const QString &titolo, const QString &sottotitolo)
{
    // The wait cursor stays on while the document is built and sent; the print result is not
    // checked, and the document is freed either way.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    IniziaStampa();
    StampaGrafico(*Scrittore(), grafico, titolo, sottotitolo);
    (void)StampaSuStampante(true);
    QGuiApplication::restoreOverrideCursor();
}
