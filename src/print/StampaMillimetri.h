#pragma once
#include "print/PageWriter.h"

#include <QSizeF>
#include <QString>
#include <functional>

class QPainter;

// Printing at millimetre coordinates on the page writer: a text's (x, y) is the
// top-left corner of its line, as on a Windows canvas. Whether the document goes
// to the printer or to the preview is the caller's choice once it is ended.
class TmmPrinter
{
public:
    explicit TmmPrinter(PageWriter &w) : m_w(w) {}

    bool PiePagina = true;      // "Pagina Nº " + number at the foot of every page

    void IniziaDocumento();     // page counter 1
    void NuovaPagina();         // closes the page with its footer
    void FineDocumento();       // the footer of the last page
    int Pagina() const { return m_pagina; }

    void ImpostaFont(const FontStyle &font) { m_w.setFont(font); }
    double LarghezzaTesto(const QString &testo) const;   // mm, in the current font
    double AltezzaTesto(const QString &testo) const;
    double LarghezzaPagina() const;
    double AltezzaPagina() const;

    void Testo(double x, double y, const QString &testo);
    void TestoCentrato(double y, const QString &testo);
    PageWriter &Canvas() { return m_w; }

private:
    void piePagina();

    PageWriter &m_w;
    int m_pagina = 1;
};

// A chart as the printing sees it: its size on screen and how to draw it into a
// rectangle (the caller leaves out its background gradient while it draws for paper).
struct TGraficoDaStampare
{
    QSizeF pixelSchermo;
    double dpiSchermo = 96;
    std::function<void(QPainter &, const QRectF &)> disegna;
};

// One landscape page without footer: the title centred 10 mm from the top, the chart
// 1.3 times its screen size centred on the page, the subtitle 2 mm below its top edge.
void StampaGrafico(PageWriter &w, const TGraficoDaStampare &grafico, const QString &titolo,
                   const QString &sottotitolo);
// The same page straight to the current printer, with the busy cursor; errors are ignored.
void StampaGrafico(const TGraficoDaStampare &grafico, const QString &titolo, const QString &sottotitolo);
