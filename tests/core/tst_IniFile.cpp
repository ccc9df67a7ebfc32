#include "core/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestIniFile : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    QString scrivi(const QByteArray &contenuto)
    {
        const QString p = dir.filePath(QStringLiteral("prova.ini"));
        QFile f(p);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(contenuto);
        return p;
    }

private slots:
    void letturaSenzaMaiuscole()
    {
        IniFile ini(scrivi("[Impostazioni]\r\nArchivi=C:\\Dati\r\nIDUltimoUtente=3\r\n"));
        QCOMPARE(ini.readString("IMPOSTAZIONI", "archivi"), QStringLiteral("C:\\Dati"));
        QCOMPARE(ini.readInteger("impostazioni", "IdUltimoUtente", 0), 3);
        QCOMPARE(ini.readString("Impostazioni", "Manca", "x"), QStringLiteral("x"));
    }

    void valori_data()
    {
        QTest::addColumn<QByteArray>("valore");
        QTest::addColumn<int>("intero");
        QTest::addColumn<bool>("booleano");
        QTest::addColumn<double>("reale");
        QTest::newRow("uno") << QByteArray("1") << 1 << true << 1.0;
        QTest::newRow("zero") << QByteArray("0") << 0 << false << 0.0;
        QTest::newRow("virgola") << QByteArray("2,5") << -7 << true << 2.5;
        QTest::newRow("punto") << QByteArray("2.5") << -7 << true << 2.5;
        QTest::newRow("esadecimale") << QByteArray("0x10") << 16 << true << -7.0;
        QTest::newRow("testo") << QByteArray("abc") << -7 << true << -7.0;
        QTest::newRow("spazi") << QByteArray("  12  ") << 12 << true << 12.0;
    }
    void valori()
    {
        QFETCH(QByteArray, valore);
        QFETCH(int, intero);
        QFETCH(bool, booleano);
        QFETCH(double, reale);
        IniFile ini(scrivi("[S]\nK=" + valore + "\n"));
        QCOMPARE(ini.readInteger("S", "K", -7), intero);
        QCOMPARE(ini.readBool("S", "K", true), booleano);
        QCOMPARE(ini.readFloat("S", "K", -7), reale);
    }

    void cp1252EUtf8()
    {
        // "Città" and "€" as an older installation wrote them.
        IniFile vecchio(scrivi("[S]\nNome=Citt\xE0 \x80\n"));
        QCOMPARE(vecchio.readString("S", "Nome"), QString::fromUtf8("Città €"));
        IniFile nuovo(scrivi("[S]\nNome=Citt\xC3\xA0 \xE2\x82\xAC\n"));
        QCOMPARE(nuovo.readString("S", "Nome"), QString::fromUtf8("Città €"));
    }

    void salvataggioMantieneOrdineESezioni()
    {
        const QString p = scrivi("[B]\nZ=1\nA=2\n[A]\nX=\"tra virgolette\"\n");
        IniFile ini(p);
        ini.writeBool("b", "nuovo", true);
        ini.writeString("Nuova", "Chiave", QString::fromUtf8("è; = ok"));
        ini.writeInteger("B", "z", 5);
        QVERIFY(ini.save());
        IniFile riletto(p);
        QCOMPARE(riletto.sections(), QStringList({"B", "A", "Nuova"}));
        QCOMPARE(riletto.keys("B"), QStringList({"Z", "A", "nuovo"}));
        QCOMPARE(riletto.readInteger("B", "Z"), 5);
        QCOMPARE(riletto.readString("B", "nuovo"), QStringLiteral("1"));
        QCOMPARE(riletto.readString("A", "X"), QStringLiteral("tra virgolette"));
        QCOMPARE(riletto.readString("Nuova", "Chiave"), QString::fromUtf8("è; = ok"));
        riletto.deleteKey("B", "a");
        riletto.eraseSection("a");
        QCOMPARE(riletto.keys("B"), QStringList({"Z", "nuovo"}));
        QVERIFY(!riletto.sectionExists("A"));
    }

    void fileMancante()
    {
        IniFile ini(dir.filePath(QStringLiteral("non/esiste.ini")));
        QCOMPARE(ini.readInteger("S", "K", 4), 4);
        QVERIFY(ini.sections().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_IniFile.moc"
