#include "ui/Griglia.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

// The grids' set-up.
class TestGriglia : public QObject
{
    Q_OBJECT

private slots:
    // A grid prepared again for another table (as "Personalizzazione Tabelle" does at
    // each table chosen) runs the last action given, once, at a double click; prepared
    // without one, a double click does nothing.
    void doppioClicUnaVolta()
    {
        QTableView griglia;
        QStandardItemModel a(2, 1), b(3, 2), c(1, 1);
        QList<int> conteggi(3, 0);
        PreparaGriglia(&griglia, &a, [&] { ++conteggi[0]; });
        PreparaGriglia(&griglia, &b, [&] { ++conteggi[1]; });
        PreparaGriglia(&griglia, &c, [&] { ++conteggi[2]; });
        emit griglia.doubleClicked(griglia.model()->index(0, 0));
        QCOMPARE(conteggi, (QList<int>{0, 0, 1}));

        PreparaGriglia(&griglia, &a);
        emit griglia.doubleClicked(griglia.model()->index(0, 0));
        QCOMPARE(conteggi, (QList<int>{0, 0, 1}));
    }
};

QTEST_MAIN(TestGriglia)
#include "tst_Griglia.moc"
