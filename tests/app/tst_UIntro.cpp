/*
 * Checks the splash form. Its version label depends on the executable name and the version number.
 * It points the help file at the guide named after the edition, in the executable's folder. It
 * shows MMLocali/intro.bmp from that folder when present, and otherwise the program name as text.
 * Its static Mostra returns only after closing itself. A temporary folder stands in as the
 * executable's folder, so the picture can be added or left out.
 */
#include "ui/Aiuto.h"
#include "core/UGlobal.h"
#include "app/UIntro.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

class TestUIntro : public QObject
{
    Q_OBJECT

private slots:
    void versioneEFileDellaGuida_data()
    {
        QTest::addColumn<QString>("programma");
        QTest::addColumn<int>("versione");
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("guida");
        // The general edition's label adds "Professional" and the occupational one does not; each
        // edition has its own guide file name.
        QTest::newRow("generale") << "velmora-kestral" << 140
                                  << "Versione Professional 1.40 per Linux" << "VelmoraKestral.chm";
        QTest::newRow("lavoro") << "velmora-orlanda" << 109 << "Versione 1.09 per Linux"
                                << "VelmoraOrlanda.chm";
    }
    void versioneEFileDellaGuida()
    {
        QFETCH(QString, programma);
        QFETCH(int, versione);
        QFETCH(QString, testo);
        QFETCH(QString, guida);
        QTemporaryDir dir;
        ImpostaPercorsoEseguibile(dir.path() + "/" + programma);
        VersioneProgramma = versione;
        // Set to a different file first, so the comparison below proves that building the form
        // replaced it.
        Aiuto::ImpostaFile(QStringLiteral("altro.chm"));

        TfrmIntro intro;
        QCOMPARE(intro.findChild<QLabel *>("lbVersione")->text(), testo);
        // The guide path is the executable's folder plus the edition's file name, while the help
        // pages themselves come from the :/help resource.
        QCOMPARE(Aiuto::File(), dir.path() + "/" + guida);
        QCOMPARE(Aiuto::CartellaPagine(), QStringLiteral(":/help"));
    }

    void immagineOppureNome()
    {
        QTemporaryDir dir;
        ImpostaPercorsoEseguibile(dir.path() + "/velmora-kestral");
        {
            TfrmIntro intro;
            auto *im = intro.findChild<QLabel *>("imIntro");
            QCOMPARE(im->text(), QStringLiteral("Velmora Kestral"));
            QCOMPARE(im->pixmap().isNull(), true);
        }
        QDir().mkpath(dir.path() + "/MMLocali");
        QImage figura(64, 48, QImage::Format_RGB32);
        figura.fill(Qt::darkGreen);
        QVERIFY(figura.save(dir.path() + "/MMLocali/intro.bmp", "BMP"));
        TfrmIntro intro;
        auto *im = intro.findChild<QLabel *>("imIntro");
        // With the picture present, the label holds a pixmap of exactly its 64x48 size and no
        // text.
        QCOMPARE(im->pixmap().size(), QSize(64, 48));
        QVERIFY(im->text().isEmpty());
    }

    void siChiudeDaSolo()
    {
        QTemporaryDir dir;
        ImpostaPercorsoEseguibile(dir.path() + "/velmora-kestral");
        TfrmIntro::Mostra();   // returns only once the splash has closed itself
        // No active modal widget remains once Mostra returns.
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestUIntro)
#include "tst_UIntro.moc"
