/*
 * Draws charts of the current patient's visits (heart rate, weight and blood pressure) in child
 * windows that share one frame. TfrmGrafico builds the chart view, a scroll bar, the print and PDF
 * buttons and a row for extra controls, then turns either the given record set or the archive's
 * visits into m_visite. Each subclass's Disegna asks Visite for its data, rebuilds all series and
 * axes, sets the scroll bar without signals and calls ScorriA. ScorriA asks Visite for a window of
 * points and sets the category axis range. apri reuses an open window and reloads it.
 */
#include "modules/record/UGraficiVisite.h"

#include "modules/record/DatiCartella.h"

#include "core/UGlobal.h"
#include "data/RecordSet.h"
#include "data/UDatiStile.h"
#include "print/Stampa.h"
#include "print/StampaMillimetri.h"
#include "ui/AnteprimaStampa.h"
#include "ui/AperturaForm.h"
#include "ui/CampiCollegati.h"
#include "ui/FinestraPrincipale.h"
#include "ui/MessaggioDialogo.h"
#include "ui/PazienteCorrente.h"

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QComboBox>
#include <QLocale>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QValueAxis>
#include <QVBoxLayout>

#include <memory>

namespace {
// ObjectBoundingMode makes 0..1 span the chart's own box, so the gradient runs from light blue at
// the top to white at the bottom at any size.
QLinearGradient sfondo()
{
    QLinearGradient g(0, 0, 0, 1);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, QColor(0xEE, 0xF3, 0xFB));
    g.setColorAt(1, Qt::white);
    return g;
}

// The current patient's visits read from the archive, oldest first.
std::unique_ptr<RecordSet> visiteDalArchivio()
{
    // The set is returned whatever the read's result, and LetturaRiuscita is given that result.
    auto rs = std::make_unique<RecordSet>();
    const int paziente = TPazienteCorrente::Istanza()->IDPaziente();
    LetturaRiuscita(DatiCartella::ApriVisiteGrafici(rs.get(), paziente), rs.get());
    return rs;
}

// Labels on the values 0, 1, 2 ... of an axis: the dates of the points. The axis
// wants each label once, so a date seen before gets invisible spaces.
void etichette(QCategoryAxis *asse, const QStringList &testi)
{
    // Any existing labels are removed first, so the axis ends up with exactly one label for each
    // entry of testi.
    for (const QString &l : asse->categoriesLabels())
        asse->remove(l);
    QStringList usate;
    for (int i = 0; i < testi.size(); ++i) {
        QString t = testi.at(i);
        // Example: three visits on the same date give the plain text, then the text plus one
        // zero-width space, then the text plus two.
        while (usate.contains(t))
            t += QChar(0x200B);
        usate << t;
        asse->append(t, i);
    }
    // With the start at -1, the first category spans -1 to 0; with labels placed on the value,
    // each label sits at its point's index i.
    asse->setStartValue(-1);
    asse->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
}

void svuota(QChart *grafico)
{
    // removeAllSeries also deletes the series, but removeAxis does not, so each axis is deleted
    // here.
    grafico->removeAllSeries();
    for (QAbstractAxis *a : grafico->axes()) {
        grafico->removeAxis(a);
        delete a;
    }
}
}

// --- Common frame ----------------------------------------------------------------------------

TfrmGrafico::TfrmGrafico(const QString &nome, const QString &titolo, const RecordSet *lista, Qt::Orientation barra,
                         QWidget *parent)
    : QWidget(parent), m_grafico(new QChart), m_vista(new QChartView), m_barra(new QScrollBar(barra)),
      m_stampa(new QPushButton(QStringLiteral("Stampa"))), m_sopra(new QHBoxLayout)
{
    setObjectName(nome);
    setWindowTitle(titolo);
    setAttribute(Qt::WA_DeleteOnClose);
    m_grafico->setBackgroundBrush(sfondo());
    m_grafico->legend()->setAlignment(Qt::AlignBottom);
    m_vista->setChart(m_grafico);
    m_vista->setRenderHint(QPainter::Antialiasing);
    m_vista->setObjectName(QStringLiteral("Grafico"));
    m_barra->setObjectName(QStringLiteral("ScrollBar"));
    // The bar works in 0..100: Disegna sets it to 100 or 0, and ScorriA passes the value to Visite
    // to choose the window.
    m_barra->setRange(0, 100);
    m_stampa->setObjectName(QStringLiteral("btStampa"));
    auto *pdf = new QPushButton(QStringLiteral("PDF"));
    pdf->setObjectName(QStringLiteral("btPDF"));
    pdf->setToolTip(QStringLiteral("Salva il grafico in un file PDF"));
    m_stampa->setToolTip(QStringLiteral("Stampa il grafico"));

    // A horizontal bar goes under the view, and a vertical one goes beside it.
    auto *centro = new QBoxLayout(barra == Qt::Horizontal ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    centro->addWidget(m_vista, 1);
    centro->addWidget(m_barra);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(m_stampa);
    pulsanti->addWidget(pdf);
    auto *l = new QVBoxLayout(this);
    l->addLayout(m_sopra);
    l->addLayout(centro, 1);
    l->addLayout(pulsanti);

    const QScreen *schermo = QGuiApplication::primaryScreen();
    // On a primary screen exactly 800 pixels wide the window is smaller; with no primary screen it
    // takes the larger size. DimensioneFissa runs after the size is set.
    if (schermo && schermo->geometry().width() == 800)
        resize(590, 420);
    else
        resize(700, 500);
    DimensioneFissa(this);

    // Name and sex are read only here; Ricarica reloads the visits but not these.
    m_nominativo = TPazienteCorrente::Istanza()->Nominativo();
    m_maschio = TPazienteCorrente::Istanza()->Maschio();
    // The archive set lives only until the end of its statement, so m_visite has to hold what
    // DaRighe read rather than refer to the set.
    if (lista)
        m_visite = Visite::DaRighe(*lista);
    else
        m_visite = Visite::DaRighe(*visiteDalArchivio());

    // Scrolling reaches the subclass's ScorriA; Disegna blocks these signals when it moves the bar
    // itself.
    connect(m_barra, &QScrollBar::valueChanged, this, [this](int p) { ScorriA(p); });
    connect(m_stampa, &QPushButton::clicked, this, &TfrmGrafico::Stampa);
    connect(pdf, &QPushButton::clicked, this, [this] { SalvaPDF(); });
}

void TfrmGrafico::Ricarica(const RecordSet *lista)
{
    // Uses the same source as the constructor: the given set, or the archive when lista is null.
    m_visite = lista ? Visite::DaRighe(*lista) : Visite::DaRighe(*visiteDalArchivio());
    Disegna();
}

void TfrmGrafico::AggiungiSopra(QWidget *w) { m_sopra->addWidget(w); }

void TfrmGrafico::ImpostaFinestra(const Visite::Finestra &f)
{
    m_finestra = f;
    // The scroll bar is shown only when f.barra is set.
    m_barra->setVisible(f.barra);
}

TGraficoDaStampare TfrmGrafico::DaStampare() const
{
    TGraficoDaStampare g;
    // The view's on-screen size and horizontal dpi go with the drawing function.
    g.pixelSchermo = m_vista->size();
    g.dpiSchermo = m_vista->logicalDpiX();
    QChartView *vista = m_vista;
    QChart *grafico = m_grafico;
    // The lambda keeps raw pointers to the view and the chart, so it may run only while this
    // window exists. It renders the view's visible area into r.
    g.disegna = [vista, grafico](QPainter &p, const QRectF &r) {
        // Paper gets no background gradient.
        const QBrush prima = grafico->backgroundBrush();
        grafico->setBackgroundBrush(Qt::white);
        vista->render(&p, r, vista->viewport()->rect());
        grafico->setBackgroundBrush(prima);
    };
    return g;
}

void TfrmGrafico::Stampa()
{
    // When StampanteScelta is false, the user may save a PDF instead, and nothing is printed
    // either way.
    if (!StampanteScelta()) {
        // Without a printer the page can still be kept as a file.
        if (MessaggioDialogo(QStringLiteral("Nessuna stampante installata. Vuoi salvare il grafico in un file PDF?"),
                             mtConferma, mbYesNo)
            == mrYes)
            SalvaPDF();
        return;
    }
    StampaGrafico(DaStampare(), TitoloStampa(), SottotitoloStampa());
}

bool TfrmGrafico::SalvaPDF(const QString &file)
{
    // The wait cursor covers only the drawing and is restored before the file is written.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    IniziaStampa();
    StampaGrafico(*Scrittore(), DaStampare(), TitoloStampa(), SottotitoloStampa());
    QGuiApplication::restoreOverrideCursor();
    // The global SalvaPDF is named with :: so that this member is not called again.
    const bool scritto = ::SalvaPDF(file);
    (void)StampaSuStampante(false);   // a document not saved is dropped
    return scritto;
}

void TfrmGrafico::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // ApriForm runs on the first show only, because m_aperto stays true afterwards.
    if (!m_aperto) {
        m_aperto = true;
        ApriForm(this);
    }
}

void TfrmGrafico::closeEvent(QCloseEvent *e)
{
    // Inside an MDI frame, the frame is deleted as well; the widget itself goes through
    // WA_DeleteOnClose. The close is always accepted.
    if (auto *cornice = qobject_cast<QMdiSubWindow *>(parentWidget()))
        cornice->deleteLater();
    e->accept();
}

// --- Heart rate --------------------------------------------------------------------------------

TfrmGraficoFrequenzaCardiaca::TfrmGraficoFrequenzaCardiaca(const RecordSet *lista, QWidget *parent)
    : TfrmGrafico(QStringLiteral("frmGraficoFrequenzaCardiaca"), QStringLiteral("Grafico Frequenza Cardiaca"), lista,
                  Qt::Horizontal, parent)
{
    Disegna();
}

QString TfrmGraficoFrequenzaCardiaca::TitoloStampa() const
{
    return QStringLiteral("Grafico della Frequenza Cardiaca di ") + m_nominativo;
}

void TfrmGraficoFrequenzaCardiaca::Disegna()
{
    // m_dati is computed again from m_visite on every draw, and svuota drops all earlier series
    // and axes.
    m_dati = Visite::GraficoFrequenza(m_visite);
    svuota(m_grafico);
    auto *serie = new QBarSeries;
    auto *battiti = new QBarSet(QStringLiteral("Battiti al minuto"));
    battiti->setColor(Qt::blue);
    battiti->setLabelColor(Qt::black);
    for (double v : m_dati.battiti)
        battiti->append(v);
    serie->append(battiti);
    serie->setLabelsVisible(true);
    serie->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    serie->setLabelsPrecision(4);
    // Bars about 20 pixels wide in the window of 8 points.
    serie->setBarWidth(0.3);
    m_grafico->addSeries(serie);
    auto *x = new QCategoryAxis;
    etichette(x, m_dati.etichette);
    auto *y = new QValueAxis;
    y->setRange(m_dati.asse.minimo, m_dati.asse.massimo);
    y->setTickInterval(m_dati.asse.passo);
    y->setTickType(QValueAxis::TicksDynamic);
    // Ticks fall on multiples of the step counted from zero, and %d prints them as whole numbers.
    y->setTickAnchor(0);
    y->setLabelFormat(QStringLiteral("%d"));
    y->setTitleText(QStringLiteral("Battiti al minuto"));
    m_grafico->addAxis(x, Qt::AlignBottom);
    m_grafico->addAxis(y, Qt::AlignLeft);
    serie->attachAxis(x);
    serie->attachAxis(y);
    // Signals are blocked so that setValue does not call ScorriA too. ScorriA then runs once, even
    // when the bar was already at 100 and no valueChanged would come.
    m_barra->blockSignals(true);
    m_barra->setValue(100);
    m_barra->blockSignals(false);
    ScorriA(100);
}

void TfrmGraficoFrequenzaCardiaca::ScorriA(int posizione)
{
    // value(0) gives null when there is no horizontal axis, and the cast skips an axis that is not
    // a category axis.
    const Visite::Finestra f = Visite::FinestraPunti(int(m_dati.battiti.size()), posizione);
    ImpostaFinestra(f);
    if (auto *x = qobject_cast<QCategoryAxis *>(m_grafico->axes(Qt::Horizontal).value(0)))
        x->setRange(f.minimo, f.massimo);
}

// --- Weight ------------------------------------------------------------------------------------

TfrmGraficoPeso::TfrmGraficoPeso(const RecordSet *lista, QWidget *parent)
    : TfrmGrafico(QStringLiteral("frmGraficoPeso"), QStringLiteral("Grafico Peso"), lista, Qt::Horizontal, parent)
{
    Disegna();
}

QString TfrmGraficoPeso::TitoloStampa() const { return QStringLiteral("Grafico del Peso di ") + m_nominativo; }

void TfrmGraficoPeso::Disegna()
{
    // The weight data depend on the patient's sex as read when the window was built.
    m_dati = Visite::GraficoPeso(m_visite, m_maschio);
    svuota(m_grafico);
    m_grafico->setTitle(QStringLiteral("Grafico del Peso del Paziente"));
    // Point marks with the decimal comma: "72,5", "26,63".
    m_grafico->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    m_grafico->setLocalizeNumbers(true);
    // Each point of a line sits at its visit index i, which matches the category labels on 0, 1, 2
    // and so on.
    auto linea = [](const QString &nome, const QColor &colore, const QList<double> &valori) {
        auto *s = new QLineSeries;
        s->setName(nome);
        QPen penna(colore);
        penna.setWidth(2);
        s->setPen(penna);
        s->setPointsVisible(true);
        for (int i = 0; i < valori.size(); ++i)
            s->append(i, valori.at(i));
        s->setPointLabelsVisible(true);
        s->setPointLabelsClipping(false);
        s->setPointLabelsFormat(QStringLiteral("@yPoint"));
        return s;
    };
    // "#,##0.##": at most two decimals.
    QList<double> bmi;
    // Example: 26.6349 becomes 2663.49, rounds to 2663 and gives 26.63. The weight values
    // themselves are drawn unrounded.
    for (double v : m_dati.bmi)
        bmi << std::round(v * 100) / 100;
    // The area's edge is a plain series of its own (styled through the area).
    auto *bordoBmi = new QLineSeries;
    for (int i = 0; i < bmi.size(); ++i)
        bordoBmi->append(i, bmi.at(i));
    QPen tratteggio(QColor(0, 128, 0));
    tratteggio.setStyle(Qt::DashLine);
    tratteggio.setWidth(2);
    auto *area = new QAreaSeries(bordoBmi);
    area->setName(QStringLiteral("Indice massa corporea"));
    area->setPen(tratteggio);
    area->setBrush(QBrush(QColor(0, 160, 0, 60), Qt::SolidPattern));
    area->setPointLabelsVisible(true);
    area->setPointLabelsFormat(QStringLiteral("@yPoint"));
    area->setPointLabelsClipping(false);
    QList<double> ideale;
    for (double v : m_dati.pesoIdeale)
        ideale << std::round(v * 100) / 100;
    // The area comes first in this array, so it is added to the chart before the two lines.
    QAbstractSeries *serie[] = {area, linea(QStringLiteral("Peso"), Qt::blue, m_dati.peso),
                                linea(QStringLiteral("Peso ideale"), Qt::red, ideale)};
    auto *x = new QCategoryAxis;
    etichette(x, m_dati.etichette);
    auto *y = new QValueAxis;
    y->setRange(m_dati.asse.minimo, m_dati.asse.massimo);
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickInterval(m_dati.asse.passo);
    y->setTickAnchor(0);
    y->setLabelFormat(QStringLiteral("%d"));
    y->setTitleText(QStringLiteral("Kg / BMI"));
    // Both axes are added to the chart before any series is attached, and each series is attached
    // to both axes.
    m_grafico->addAxis(x, Qt::AlignBottom);
    m_grafico->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries *s : serie) {
        m_grafico->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
    }
    m_barra->blockSignals(true);
    m_barra->setValue(100);
    m_barra->blockSignals(false);
    ScorriA(100);
}

void TfrmGraficoPeso::ScorriA(int posizione)
{
    const Visite::Finestra f = Visite::FinestraPunti(int(m_dati.peso.size()), posizione);
    ImpostaFinestra(f);
    if (auto *x = qobject_cast<QCategoryAxis *>(m_grafico->axes(Qt::Horizontal).value(0)))
        x->setRange(f.minimo, f.massimo);
}

// --- Pressure ----------------------------------------------------------------------------------

TfrmGraficoPressione::TfrmGraficoPressione(const RecordSet *lista, QWidget *parent)
    : TfrmGrafico(QStringLiteral("frmGraficoPressione"), QStringLiteral("Grafico Pressione"), lista, Qt::Vertical, parent),
      m_posizione(new QComboBox), m_braccio(new QComboBox)
{
    m_posizione->setObjectName(QStringLiteral("cbPosizione"));
    m_braccio->setObjectName(QStringLiteral("cbBraccio"));
    m_posizione->addItems(Visite::VociFiltroPosizione());
    m_braccio->addItems(Visite::VociFiltroBraccio());
    auto *filtri = new QWidget;
    auto *l = new QHBoxLayout(filtri);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QStringLiteral("Posizione")));
    l->addWidget(m_posizione);
    l->addSpacing(12);
    l->addWidget(new QLabel(QStringLiteral("Braccio")));
    l->addWidget(m_braccio);
    l->addStretch();
    AggiungiSopra(filtri);
    // Changing either filter redraws, which computes the data again and scrolls back to position
    // 0.
    connect(m_posizione, &QComboBox::currentIndexChanged, this, [this] { Disegna(); });
    connect(m_braccio, &QComboBox::currentIndexChanged, this, [this] { Disegna(); });
    Disegna();
}

QString TfrmGraficoPressione::TitoloStampa() const { return QStringLiteral("Grafico della Pressione Arteriosa di ") + m_nominativo; }

QString TfrmGraficoPressione::SottotitoloStampa() const
{
    // The subtitle follows the filters as they are set at print time.
    return Visite::SottotitoloPressione(m_posizione->currentIndex(), m_braccio->currentIndex());
}

void TfrmGraficoPressione::Disegna()
{
    m_dati = Visite::GraficoPressione(m_visite, m_posizione->currentIndex(), m_braccio->currentIndex());
    svuota(m_grafico);
    // Every visit is its own series named Pressione, so the legend is hidden.
    m_grafico->legend()->hide();
    auto *x = new QValueAxis;
    x->setRange(m_dati.asse.minimo, m_dati.asse.massimo);
    x->setTickType(QValueAxis::TicksDynamic);
    x->setTickAnchor(m_dati.asse.minimo);
    // A tick every 5 mmHg would crowd the axis: the labels every 10 or 20.
    x->setTickInterval(m_dati.asse.massimo - m_dati.asse.minimo > 120 ? 20 : 10);
    // Example: from 40 to 200 the span is 160, so labels come every 20, and one minor tick between
    // each pair of labels marks every 10.
    x->setMinorTickCount(1);
    x->setLabelFormat(QStringLiteral("%d"));
    x->setTitleText(QStringLiteral("mmHg"));
    auto *y = new QCategoryAxis;
    etichette(y, m_dati.etichette);
    m_grafico->addAxis(x, Qt::AlignBottom);
    m_grafico->addAxis(y, Qt::AlignLeft);
    // Each visit is a thick horizontal bar from the minimum to the maximum, its mark at the end.
    for (int i = 0; i < m_dati.minime.size(); ++i) {
        auto *s = new QLineSeries;
        s->setName(QStringLiteral("Pressione"));
        QPen penna(Qt::blue);
        penna.setWidth(14);
        // The flat cap makes the 14-pixel bar stop exactly at the minimum and the maximum.
        penna.setCapStyle(Qt::FlatCap);
        s->setPen(penna);
        // Points are (pressure, row), so x is in mmHg and y is the visit's index. massime and
        // marche are read at every index of minime, so each must be at least as long as minime.
        s->append(m_dati.minime.at(i), i);
        s->append(m_dati.massime.at(i), i);
        // The label is fixed text, the visit's mark after six spaces, instead of the point's
        // value.
        s->setPointLabelsFormat(QStringLiteral("      ") + m_dati.marche.at(i));
        s->setPointLabelsVisible(true);
        s->setPointLabelsClipping(false);
        // The label of point 0, the minimum, is hidden, so the mark shows only at the maximum end.
        s->setPointConfiguration(0, QXYSeries::PointConfiguration::LabelVisibility, false);
        m_grafico->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
    }
    m_barra->blockSignals(true);
    // Unlike the other two charts, this one starts with the bar at position 0.
    m_barra->setValue(0);
    m_barra->blockSignals(false);
    ScorriA(0);
}

void TfrmGraficoPressione::ScorriA(int posizione)
{
    // Example: a window from 0 to 8 becomes -0.5 to 7.5 on the axis, which shows rows 0 through 7
    // whole.
    const Visite::Finestra f = Visite::FinestraPressione(int(m_dati.minime.size()), posizione);
    ImpostaFinestra(f);
    // Rows sit on whole numbers: the window is shifted by half a row to show them whole.
    if (auto *y = qobject_cast<QCategoryAxis *>(m_grafico->axes(Qt::Vertical).value(0)))
        y->setRange(f.minimo - 0.5, f.massimo - 0.5);
}

// --- Opening ----------------------------------------------------------------------------------

namespace {
template <class T>
T *apri(const RecordSet *lista)
{
    // The window already open is read before MostraFiglio. When MostraFiglio returns that same
    // window, it is reloaded with the new list; a newly built window has already drawn in its
    // constructor.
    T *aperto = FiglioAperto<T>();
    T *grafico = MostraFiglio<T>([lista] { return new T(lista); });
    if (grafico && grafico == aperto)
        grafico->Ricarica(lista);
    return grafico;
}
}

TfrmGraficoFrequenzaCardiaca *ApriGraficoFrequenzaCardiaca(const RecordSet *lista)
{
    return apri<TfrmGraficoFrequenzaCardiaca>(lista);
}

TfrmGraficoPeso *ApriGraficoPeso(const RecordSet *lista) { return apri<TfrmGraficoPeso>(lista); }

TfrmGraficoPressione *ApriGraficoPressione(const RecordSet *lista) { return apri<TfrmGraficoPressione>(lista); }
