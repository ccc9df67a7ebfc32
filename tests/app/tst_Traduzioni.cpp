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

    // Started on a system in English: Qt's picture of the system is Italian (month
    // names and dates of the file dialogs), the C library's numbers are not touched.
    void localeDelSistemaItaliano()
    {
        const QLocale sistema = QLocale::system();
        QCOMPARE(sistema.language(), QLocale::Italian);
        QCOMPARE(sistema.monthName(12), QStringLiteral("dicembre"));
        QCOMPARE(sistema.dayName(1), QStringLiteral("lunedì"));
        QCOMPARE(sistema.toString(QDate(2026, 12, 15), QStringLiteral("d MMM yyyy")), QStringLiteral("15 dic 2026"));
        QCOMPARE(qgetenv("LC_NUMERIC"), QByteArray("C"));
        QVERIFY(!qEnvironmentVariableIsSet("LC_ALL"));
        QCOMPARE(QString::asprintf("%.1f", 72.5), QStringLiteral("72.5"));
    }
};

int main(int argc, char *argv[])
{
    qputenv("LC_ALL", "en_US.UTF-8");
    qputenv("LANG", "en_US.UTF-8");
    ImpostaLocaleItaliano();
    QApplication app(argc, argv);
    TestTraduzioni test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_Traduzioni.moc"
