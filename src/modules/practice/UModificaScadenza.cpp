/*
 * Edit form for one deadline over the list's record set. Its two 48×48 pictures are painted in
 * code on a transparent background. The `allarme` flag shows exactly one of them: the bell when
 * true, the calendar otherwise. Validation writes the date box into the row and lets its result
 * decide the save.
 */
#include "modules/practice/UModificaScadenza.h"
#include "ui_UModificaScadenza.h"

#include "ui/Aiuto.h"
#include "ui/CampiCollegati.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// The two pictures of the form, drawn: a ringing bell, a calendar leaf.
QPixmap campanella()
{
    QPixmap p(48, 48);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(120, 80, 0), 2));
    g.setBrush(QColor(255, 200, 0));
    QPainterPath campana;
    campana.moveTo(10, 36);
    campana.cubicTo(14, 30, 12, 10, 24, 9);
    campana.cubicTo(36, 10, 34, 30, 38, 36);
    campana.closeSubpath();
    g.drawPath(campana);
    g.drawEllipse(QPointF(24, 39), 4, 4);
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(QColor(200, 0, 0), 2));
    // `drawArc` takes angles in sixteenths of a degree: a 160° arc starting at 100° bends outward
    // on the left. The arc starting at -80° mirrors it on the right.
    g.drawArc(QRectF(2, 8, 10, 20), 100 * 16, 160 * 16);
    g.drawArc(QRectF(36, 8, 10, 20), -80 * 16, 160 * 16);
    return p;
}

QPixmap calendario()
{
    QPixmap p(48, 48);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QPen(Qt::darkGray, 2));
    g.setBrush(Qt::white);
    g.drawRect(6, 8, 36, 34);
    g.fillRect(7, 9, 35, 9, QColor(200, 30, 30));
    g.setPen(Qt::black);
    QFont f = g.font();
    f.setPixelSize(16);
    f.setBold(true);
    g.setFont(f);
    // The leaf always shows the fixed text "31", centred below the red band.
    g.drawText(QRect(6, 18, 36, 24), Qt::AlignCenter, QStringLiteral("31"));
    return p;
}
}

TfrmModificaScadenza::TfrmModificaScadenza(RecordSet *scadenze, bool nuovo, bool allarme, QWidget *parent)
    : FormModifica(scadenze, nuovo, parent), ui(new Ui::TfrmModificaScadenza), m_allarme(allarme)
{
    ui->setupUi(this);
    Aiuto::ImpostaArgomento(this, 55);
    ui->imgCampanella->setPixmap(campanella());
    ui->imgCalendario->setPixmap(calendario());
    ui->imgCampanella->setVisible(allarme);
    ui->imgCalendario->setVisible(!allarme);
    // `Prepara` runs after `setupUi`, so the widgets it fills already exist.
    Prepara();
    ui->DBDescrizione->setFocus();
}

TfrmModificaScadenza::~TfrmModificaScadenza() { delete ui; }

// A `false` from `ScriviData` stops the save.
bool TfrmModificaScadenza::Valida() { return ScriviData(ui->edData, Tabella()); }
