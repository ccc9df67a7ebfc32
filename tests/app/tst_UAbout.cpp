/*
 * Checks the About dialog. Its name, edition and version labels follow the executable path and the
 * program version set just before the dialog is built. Its credits text names the third-party
 * components and data sources, with every placeholder filled. Its OK button accepts and hides it.
 * Each test builds a fresh dialog after setting the globals.
 */
#include "app/UAbout.h"
#include "core/UGlobal.h"

#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

class TestUAbout : public QObject
{
    Q_OBJECT

private slots:
    void edizioneEVersione_data()
    {
        QTest::addColumn<QString>("percorso");
        QTest::addColumn<int>("versione");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("edizione");
        QTest::addColumn<QString>("testoVersione");
        // The executable's file name picks the edition name and description. The version integer
        // is shown with two decimals: 140 gives 1.40, and 109 gives 1.09.
        QTest::newRow("generale") << "/opt/velmora/velmora-kestral" << 140 << "Velmora Kestral"
                                  << "Edizione per la medicina generale" << "Versione 1.40";
        QTest::newRow("lavoro") << "/opt/velmora/velmora-orlanda" << 109 << "Velmora Orlanda"
                                << "Edizione per la medicina del lavoro" << "Versione 1.09";
    }
    void edizioneEVersione()
    {
        QFETCH(QString, percorso);
        QFETCH(int, versione);
        QFETCH(QString, nome);
        QFETCH(QString, edizione);
        QFETCH(QString, testoVersione);
        ImpostaPercorsoEseguibile(percorso);
        VersioneProgramma = versione;
        TfrmAbout about;
        QCOMPARE(about.findChild<QLabel *>("lbNomeProgramma")->text(), nome);
        QCOMPARE(about.findChild<QLabel *>("lbEdizione")->text(), edizione);
        QCOMPARE(about.findChild<QLabel *>("lbVersione")->text(), testoVersione);
        QVERIFY(!about.findChild<QLabel *>("lbDescrizione")->text().isEmpty());
    }

    void crediti()
    {
        TfrmAbout about;
        const QString testo = about.findChild<QTextBrowser *>("tbCrediti")->toPlainText();
        // Each expected name is also passed as the failure message, so a failing row says which
        // credit is missing.
        for (const char *atteso : {"Qt ", "libsodium", "zint", "QuaZip", "SQLite", "ANPR", "ISTAT",
                                   "CC BY 4.0", "HL7 Italia", "AIFA", "ICD-9-CM", "CC BY-SA 4.0"})
            QVERIFY2(testo.contains(QLatin1String(atteso)), atteso);
        // A leftover '{' would mean a placeholder in the credits text was not replaced.
        QVERIFY2(!testo.contains('{'), "segnaposto non sostituito");
        // The credits must carry the version of the Qt library actually running, not a fixed
        // number.
        QVERIFY(testo.contains(QLatin1String(qVersion())));
    }

    void pulsanteOK()
    {
        TfrmAbout about;
        // Shown first, so that the isVisible check after the click proves the button hid it.
        about.show();
        auto *ok = about.findChild<QPushButton *>("btOK");
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        ok->click();
        QCOMPARE(about.result(), int(QDialog::Accepted));
        QVERIFY(!about.isVisible());
    }
};

QTEST_MAIN(TestUAbout)
#include "tst_UAbout.moc"
