#include "app/Traduzioni.h"

#include <QApplication>
#include <QtTest>

class TestTraduzioni : public QObject
{
    Q_OBJECT

private slots:
    // Texts that Qt's own dialogs and menus show, in Italian once the catalogues are in.
    void dialoghiDiQtInItaliano_data()
    {
        QTest::addColumn<QString>("contesto");
        QTest::addColumn<QString>("inglese");
        QTest::addColumn<QString>("italiano");
        QTest::newRow("file") << "QFileDialog" << "&Open" << "&Apri";
        QTest::newRow("anteprima") << "QPrintPreviewDialog" << "Print Preview" << "Anteprima di stampa";
        QTest::newRow("stampa") << "QPrintDialog" << "Print" << "Stampa";
        QTest::newRow("colore") << "QColorDialog" << "Select Color" << "Seleziona colore";
        QTest::newRow("menu del campo") << "QLineEdit" << "&Copy" << "&Copia";
        QTest::newRow("pulsanti") << "QPlatformTheme" << "Open" << "Apri";
    }
    void dialoghiDiQtInItaliano()
    {
        static const bool installate = InstallaTraduzioni(*qApp);
        QVERIFY(installate);
        QFETCH(QString, contesto);
        QFETCH(QString, inglese);
        QFETCH(QString, italiano);
        QCOMPARE(QCoreApplication::translate(qPrintable(contesto), qPrintable(inglese)), italiano);
    }
};

QTEST_MAIN(TestTraduzioni)
#include "tst_Traduzioni.moc"
