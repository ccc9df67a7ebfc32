#include "ui/Griglia.h"

#include "data/RecordSetModel.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

namespace {
QString campione(const QTableView *griglia, int colonna)
{
    return griglia->model()->headerData(colonna, Qt::Horizontal, RuoloCampione).toString();
}

// A text in a cell: the text, the cell's margins and the grid line.
int larghezzaTesto(const QTableView *griglia, const QString &testo)
{
    const int margine = griglia->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, griglia) + 1;
    return griglia->fontMetrics().horizontalAdvance(testo) + 2 * margine + (griglia->showGrid() ? 1 : 0);
}

// What the columns do not get: the frame, and the vertical scroll bar, kept free
// for when the rows outgrow the grid.
int riserva(const QTableView *griglia)
{
    int r = 2 * griglia->frameWidth();
    if (!griglia->verticalHeader()->isHidden())
        r += griglia->verticalHeader()->sizeHint().width();
    if (griglia->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        r += griglia->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, griglia->verticalScrollBar());
    return r;
}

bool elastica(const QHeaderView *intestazione, int colonna)
{
    return intestazione->sectionResizeMode(colonna) == QHeaderView::Stretch;
}
}

void PreparaGriglia(QTableView *griglia, QAbstractItemModel *modello, const std::function<void()> &doppioClic,
                    bool modificabile)
{
    griglia->setModel(modello);
    if (auto *m = qobject_cast<RecordSetModel *>(modello))
        m->attachSelection(griglia->selectionModel());
    griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (!modificabile) {
        griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
        griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    griglia->setWordWrap(false);
    griglia->verticalHeader()->hide();
    // The first column names the row (problem, job, patient...): it takes the room the
    // others leave. They are measured once (AdattaColonne), on the rows in view:
    // measuring at every change would read every row again at each keystroke.
    QHeaderView *intestazione = griglia->horizontalHeader();
    intestazione->setStretchLastSection(false);
    intestazione->setSectionResizeMode(QHeaderView::Interactive);
    intestazione->setSectionResizeMode(0, QHeaderView::Stretch);
    intestazione->setResizeContentsPrecision(0);
    // A grid prepared again (another table shown in it) keeps one action for its double
    // click: the one given last.
    const QString nomeAzione = QStringLiteral("PreparaGriglia.doppioClic");
    delete griglia->findChild<QObject *>(nomeAzione, Qt::FindDirectChildrenOnly);
    if (doppioClic) {
        auto *azione = new QObject(griglia);
        azione->setObjectName(nomeAzione);
        QObject::connect(griglia, &QTableView::doubleClicked, azione, [doppioClic] { doppioClic(); });
    }
}

int AdattaColonne(QTableView *griglia)
{
    QHeaderView *intestazione = griglia->horizontalHeader();
    int totale = riserva(griglia);
    if (!griglia->model())
        return totale;
    for (int c = 0; c < intestazione->count(); ++c) {
        if (intestazione->isSectionHidden(c))
            continue;
        int larghezza = qMax(intestazione->sectionSizeHint(c), static_cast<const QAbstractItemView *>(griglia)->sizeHintForColumn(c));
        if (const QString s = campione(griglia, c); !s.isEmpty())
            larghezza = qMax(larghezza, larghezzaTesto(griglia, s));
        if (!elastica(intestazione, c))
            intestazione->resizeSection(c, larghezza);
        totale += larghezza;
    }
    return totale;
}

void StringiColonne(QTableView *griglia)
{
    QHeaderView *intestazione = griglia->horizontalHeader();
    if (!griglia->model())
        return;
    int eccesso = riserva(griglia) - griglia->width();
    for (int c = 0; c < intestazione->count(); ++c)
        if (!intestazione->isSectionHidden(c))
            eccesso += elastica(intestazione, c) ? intestazione->sectionSizeHint(c) : intestazione->sectionSize(c);
    while (eccesso > 0) {
        // The widest column that may give way, down to the next widest at most.
        int scelta = -1, seconda = 0;
        for (int c = 0; c < intestazione->count(); ++c) {
            if (intestazione->isSectionHidden(c) || elastica(intestazione, c) || !campione(griglia, c).isEmpty()
                || intestazione->sectionSize(c) <= intestazione->sectionSizeHint(c))
                continue;
            if (scelta < 0 || intestazione->sectionSize(c) > intestazione->sectionSize(scelta)) {
                if (scelta >= 0)
                    seconda = qMax(seconda, intestazione->sectionSize(scelta));
                scelta = c;
            } else {
                seconda = qMax(seconda, intestazione->sectionSize(c));
            }
        }
        if (scelta < 0)
            return;
        const int attuale = intestazione->sectionSize(scelta);
        const int taglio = qMin(eccesso, qMax(1, attuale - qMax(intestazione->sectionSizeHint(scelta), seconda)));
        intestazione->resizeSection(scelta, attuale - taglio);
        eccesso -= taglio;
    }
}
