#include "ui/Griglia.h"

#include "data/RecordSetModel.h"

#include <QHeaderView>
#include <QTableView>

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
    // others, fitted to their contents, leave.
    QHeaderView *intestazione = griglia->horizontalHeader();
    intestazione->setStretchLastSection(false);
    intestazione->setSectionResizeMode(QHeaderView::ResizeToContents);
    intestazione->setSectionResizeMode(0, QHeaderView::Stretch);
    if (doppioClic)
        QObject::connect(griglia, &QTableView::doubleClicked, griglia, [doppioClic] { doppioClic(); });
}
