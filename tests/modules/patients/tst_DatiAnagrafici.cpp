/*
 * Checks three helpers of the patient register with fixed inputs: EtaAnagrafica against the
 * reference day 1 June 2024, the message ErroreCAP gives for a postal code, and FileFotoPaziente
 * finding a patient's photo in a temporary folder of empty files.
 */
#include "modules/patients/DatiAnagrafici.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestDatiAnagrafici : public QObject
{
    Q_OBJECT
private slots:
    void eta_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("attesa");
        // Exact age on 2024-06-01: a 1 January birthday has passed, giving 44; a 15 December one
        // has not, giving 43.
        QTest::newRow("compleanno passato") << "01/01/1980" << "44";
        QTest::newRow("compleanno non ancora") << "15/12/1980" << "43";
        // The blank mask, an impossible date, a day after the reference date and an age over 160
        // all give an empty string; exactly 160 years, from 1864, is still shown.
        QTest::newRow("vuota") << "  /  /    " << "";
        QTest::newRow("non una data") << "31/02/1980" << "";
        QTest::newRow("nel futuro") << "01/01/2030" << "";
        QTest::newRow("oltre 160 anni") << "01/01/1850" << "";
        QTest::newRow("160 anni") << "01/01/1864" << "160";
    }
    void eta()
    {
        QFETCH(QString, data);
        QFETCH(QString, attesa);
        QCOMPARE(EtaAnagrafica(data, QDate(2024, 6, 1)), attesa);
    }

    void cap_data()
    {
        QTest::addColumn<QString>("cap");
        QTest::addColumn<QString>("errore");
        // An empty string means no error: an empty code and five characters with a dot among them
        // are both accepted.
        QTest::newRow("vuoto") << "" << "";
        QTest::newRow("cinque cifre") << "00184" << "";
        QTest::newRow("con punto") << "00.84" << "";
        QTest::newRow("quattro cifre") << "1234" << "Il Cap deve contenere cinque cifre!";
        QTest::newRow("sei cifre") << "123456" << "Il Cap deve contenere cinque cifre!";
        QTest::newRow("lettera") << "12a45" << "Il Cap può contenere solo caratteri numerici!";
    }
    void cap()
    {
        QFETCH(QString, cap);
        QFETCH(QString, errore);
        QCOMPARE(ErroreCAP(cap), errore);
    }

    // The photo is found whatever the extension's case, in the order of the formats.
    void foto_data()
    {
        QTest::addColumn<QStringList>("file");
        QTest::addColumn<QString>("formato");
        QTest::addColumn<QString>("attesa");
        QTest::newRow("formato maiuscolo") << QStringList{"12.JPG"} << "Jpg" << "12.JPG";
        QTest::newRow("png con jpg impostato") << QStringList{"12.png"} << "Jpg" << "12.png";
        QTest::newRow("prima il formato impostato") << QStringList{"12.jpg", "12.Png"} << "png" << "12.Png";
        QTest::newRow("ordine jpg tiff bmp gif png") << QStringList{"12.png", "12.gif", "12.bmp"} << "Jpg" << "12.bmp";
        QTest::newRow("altri formati leggibili") << QStringList{"12.jpeg"} << "Jpg" << "12.jpeg";
        // Only a file named exactly 12 with an image extension counts: 120, 12_1 and a double
        // extension are not patient 12's photo.
        QTest::newRow("nessuna") << QStringList{"120.jpg", "12_1.jpg", "12.txt.bak"} << "Jpg" << "";
    }
    void foto()
    {
        QFETCH(QStringList, file);
        QFETCH(QString, formato);
        QFETCH(QString, attesa);
        QTemporaryDir cartella;
        for (const QString &nome : file) {
            QFile f(cartella.path() + QLatin1Char('/') + nome);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The result keeps the file name's case as it is on disk, for example 12.JPG, or is empty
        // when nothing matches.
        const QString trovata = FileFotoPaziente(cartella.path(), 12, formato);
        QCOMPARE(trovata, attesa.isEmpty() ? QString() : cartella.path() + QLatin1Char('/') + attesa);
    }
};

QTEST_GUILESS_MAIN(TestDatiAnagrafici)
#include "tst_DatiAnagrafici.moc"
