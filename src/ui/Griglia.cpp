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

// The lines a cell's text takes at its column's width, words wrapped.
int righeTesto(const QTableView *griglia, const QString &testo, int larghezza)
{
    if (testo.isEmpty())
        return 1;
    const int margine = griglia->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, griglia) + 1;
    const QFontMetrics fm = griglia->fontMetrics();
    const QRect r = fm.boundingRect(QRect(0, 0, qMax(1, larghezza - 2 * margine), 1 << 20), Qt::TextWordWrap, testo);
    return r.width() > larghezza - 2 * margine ? 99 : qMax(1, (r.height() + fm.leading()) / fm.lineSpacing());
}

const int righeMassime = 3;

// A description longer than its column goes on a second (or third) line of its row
// rather than being cut: every row gets the lines the longest text needs. The rows
// are read all when they are few, else those in view.
void adattaRighe(QTableView *griglia)
{
    const QAbstractItemModel *m = griglia->model();
    const QHeaderView *intestazione = griglia->horizontalHeader();
    if (!m || griglia->isHidden())
        return;
    int righe = 1;
    int da = 0, a = m->rowCount() - 1;
    if (m->rowCount() > 200) {
        da = qMax(0, griglia->rowAt(0));
        a = griglia->rowAt(griglia->viewport()->height() - 1);
        if (a < 0)
            a = qMin(m->rowCount() - 1, da + 50);
    }
    for (int c = 0; c < intestazione->count() && righe < righeMassime; ++c) {
        if (intestazione->isSectionHidden(c) || !campione(griglia, c).isEmpty())
            continue;
        for (int r = da; r <= a && righe < righeMassime; ++r) {
            const QString testo = m->index(r, c).data().toString();
            if (larghezzaTesto(griglia, testo) > intestazione->sectionSize(c))
                righe = qMin(righeMassime, qMax(righe, righeTesto(griglia, testo, intestazione->sectionSize(c))));
        }
    }
    QHeaderView *verticale = griglia->verticalHeader();
    const int riga = griglia->style()->pixelMetric(QStyle::PM_HeaderDefaultSectionSizeVertical, nullptr, griglia);
    const int altezza = righe == 1 ? riga : riga + (righe - 1) * griglia->fontMetrics().lineSpacing();
    griglia->setWordWrap(righe > 1);
    if (verticale->defaultSectionSize() != altezza)
        verticale->setDefaultSectionSize(altezza);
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
    griglia->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The description of the row (problem, drug, patient...) takes the room the others
    // leave; until the rows are measured (AdattaColonne) it is the first text column.
    // They are measured once, on the rows in view: measuring at every change would
    // read every row again at each keystroke.
    QHeaderView *intestazione = griglia->horizontalHeader();
    intestazione->setStretchLastSection(false);
    intestazione->setSectionResizeMode(QHeaderView::Interactive);
    intestazione->setResizeContentsPrecision(0);
    int descrizione = 0;
    while (descrizione + 1 < intestazione->count() && !campione(griglia, descrizione).isEmpty())
        ++descrizione;
    if (intestazione->count() > 0)
        intestazione->setSectionResizeMode(descrizione, QHeaderView::Stretch);
    // A grid prepared again (another table shown in it) keeps one action for its double
    // click: the one given last.
    const QString nomeRighe = QStringLiteral("PreparaGriglia.righe");
    delete griglia->findChild<QObject *>(nomeRighe, Qt::FindDirectChildrenOnly);
    auto *righe = new QObject(griglia);
    righe->setObjectName(nomeRighe);
    QObject::connect(intestazione, &QHeaderView::sectionResized, righe, [griglia] { adattaRighe(griglia); });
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
    // Dates, codes, states and numbers take what their text needs; the widest text
    // column is the row's description, and takes the rest.
    QList<int> larghezze(intestazione->count(), 0);
    int descrizione = -1;
    for (int c = 0; c < intestazione->count(); ++c) {
        if (intestazione->isSectionHidden(c))
            continue;
        int larghezza = qMax(intestazione->sectionSizeHint(c), static_cast<const QAbstractItemView *>(griglia)->sizeHintForColumn(c));
        const QString s = campione(griglia, c);
        if (!s.isEmpty())
            larghezza = qMax(larghezza, larghezzaTesto(griglia, s));
        else if (descrizione < 0 || larghezza > larghezze[descrizione])
            descrizione = c;
        larghezze[c] = larghezza;
        totale += larghezza;
    }
    for (int c = 0; c < intestazione->count(); ++c) {
        if (intestazione->isSectionHidden(c))
            continue;
        if (descrizione < 0)
            descrizione = c;
        intestazione->setSectionResizeMode(c, c == descrizione ? QHeaderView::Stretch : QHeaderView::Interactive);
        if (c != descrizione)
            intestazione->resizeSection(c, larghezze[c]);
    }
    adattaRighe(griglia);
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
            break;
        const int attuale = intestazione->sectionSize(scelta);
        const int taglio = qMin(eccesso, qMax(1, attuale - qMax(intestazione->sectionSizeHint(scelta), seconda)));
        intestazione->resizeSection(scelta, attuale - taglio);
        eccesso -= taglio;
    }
    adattaRighe(griglia);
}
