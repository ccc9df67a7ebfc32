/*
 * Paints the program icon at seven square sizes and gathers them in one QIcon, so each size has a
 * drawing of its own.
 */
#include "ui/IconaProgramma.h"
#include "core/UGlobal.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
QPixmap disegna(int lato)
{
    QPixmap p(lato, lato);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor fondo = EdizioneOrlanda() ? QColor(0xC0, 0x5A, 0x1E) : QColor(0x1F, 0x6F, 0x8B);
    g.setPen(Qt::NoPen);
    g.setBrush(fondo);
    // The corner radius is 18% of the side, so a 16 px icon has corners of about 2.9 px.
    const qreal r = lato * 0.18;
    g.drawRoundedRect(QRectF(0, 0, lato, lato), r, r);
    // The cross: two bars of a third of the side, centred.
    g.setBrush(Qt::white);
    // At side 16: the bars are about 4.6 thick and 10.2 long, starting 2.9 from the edge and 5.7
    // across, so both share the square's centre.
    const qreal b = lato / 3.5, l = lato * 0.64, m = (lato - l) / 2, c = (lato - b) / 2;
    g.drawRect(QRectF(m, c, l, b));
    g.drawRect(QRectF(c, m, b, l));
    return p;
}
}

QIcon IconaProgramma()
{
    QIcon icona;
    for (int lato : {16, 24, 32, 48, 64, 128, 256})
        icona.addPixmap(disegna(lato));
    return icona;
}
