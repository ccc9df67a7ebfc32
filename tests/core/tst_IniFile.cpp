/*
 * Checks IniFile against real files. Each test writes raw bytes into one shared temporary folder
 * with scrivi, opens an IniFile on that path and compares what the read methods return. Tests that
 * call save then open a second IniFile, or the raw file, on the same path, so what is checked is
 * what reached the disk and not the in-memory copy. The cases cover lookups that ignore case, one
 * value read as integer, bool and float, an encoding chosen for each line, line breaks inside
 * written values, order kept across a save, lines kept byte for byte, and a missing file.
 */
#include "core/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestIniFile : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    // Replaces the content of prova.ini in the shared folder with exactly these bytes, so line
    // endings and encodings are what the test wrote. The QFile is destroyed on return, which
    // closes and flushes the file before the caller opens it.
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
        // Section and key names are written in mixed case with CRLF endings, and the lookups below
        // use other spellings that must still find them.
        IniFile ini(scrivi("[Impostazioni]\r\nArchivi=C:\\Dati\r\nIDUltimoUtente=3\r\n"));
        QCOMPARE(ini.readString("IMPOSTAZIONI", "archivi"), QStringLiteral("C:\\Dati"));
        QCOMPARE(ini.readInteger("impostazioni", "IdUltimoUtente", 0), 3);
        QCOMPARE(ini.readString("Impostazioni", "Manca", "x"), QStringLiteral("x"));
    }

    // In valori every numeric default is -7 and the bool default is true, so a row expecting -7
    // means the conversion was rejected and the default came back. For bool only the 0 row can
    // tell a parsed value from the default.
    void valori_data()
    {
        QTest::addColumn<QByteArray>("valore");
        QTest::addColumn<int>("intero");
        QTest::addColumn<bool>("booleano");
        QTest::addColumn<double>("reale");
        QTest::newRow("uno") << QByteArray("1") << 1 << true << 1.0;
        QTest::newRow("zero") << QByteArray("0") << 0 << false << 0.0;
        // A comma is accepted as decimal separator by the float reader, while the integer reader
        // rejects both 2,5 and 2.5.
        QTest::newRow("virgola") << QByteArray("2,5") << -7 << true << 2.5;
        QTest::newRow("punto") << QByteArray("2.5") << -7 << true << 2.5;
        // Hexadecimal with the 0x prefix reads as an integer, 0x10 giving 16, but not as a float.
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

    // The encoding is decided line by line: one stray byte elsewhere must not
    // garble the UTF-8 lines.
    void codificaPerRiga_data()
    {
        QTest::addColumn<QByteArray>("contenuto");
        QTest::addColumn<QString>("archivi");
        QTest::addColumn<QString>("nome");
        // A valid UTF-8 line is followed by one that is not: only the second falls back, and the
        // first stays UTF-8.
        QTest::newRow("utf8 con una riga cp1252")
            << QByteArray("[S]\nArchivi=/home/studio/Citt\xC3\xA0\nNome=Citt\xE0\n")
            << QString::fromUtf8("/home/studio/Città") << QString::fromUtf8("Città");
        // The same mix in the opposite order with CRLF, so the result does not depend on which
        // line comes first.
        QTest::newRow("byte isolato prima")
            << QByteArray("[S]\nNome=Citt\xE0\r\nArchivi=/home/studio/Citt\xC3\xA0\r\n")
            << QString::fromUtf8("/home/studio/Città") << QString::fromUtf8("Città");
        // A UTF-8 byte order mark must not end up in the section name, and it does not force the
        // later lines to UTF-8.
        QTest::newRow("bom utf8")
            << QByteArray("\xEF\xBB\xBF[S]\nArchivi=/Citt\xC3\xA0\nNome=\x80\n")
            << QString::fromUtf8("/Città") << QString::fromUtf8("€");
        QTest::newRow("byte in un commento")
            << QByteArray("; vecchio commento \xE0\n[S]\nArchivi=/Citt\xC3\xA0\nNome=\xC3\xA8\n")
            << QString::fromUtf8("/Città") << QString::fromUtf8("è");
    }
    void codificaPerRiga()
    {
        QFETCH(QByteArray, contenuto);
        QFETCH(QString, archivi);
        QFETCH(QString, nome);
        IniFile ini(scrivi(contenuto));
        QCOMPARE(ini.readString("S", "Archivi"), archivi);
        QCOMPARE(ini.readString("S", "Nome"), nome);
    }

    // A value is written on one line: whatever it holds, it cannot add a key or a
    // section, and the file stays readable as before.
    void aCapoNeiValori_data()
    {
        QTest::addColumn<QString>("valore");
        QTest::addColumn<QString>("letto");
        // Each line break, whether CRLF, LF or a lone CR, becomes one space, so the section header
        // and key inside the value stay plain text.
        QTest::newRow("crlf") << QStringLiteral("Studio\r\n[Impostazioni]\r\nArchivi=/altrove")
                              << QStringLiteral("Studio [Impostazioni] Archivi=/altrove");
        QTest::newRow("lf") << QStringLiteral("Studio\n[Impostazioni]\nArchivi=/altrove")
                            << QStringLiteral("Studio [Impostazioni] Archivi=/altrove");
        QTest::newRow("cr") << QStringLiteral("Studio\r[Impostazioni]\rArchivi=/altrove")
                            << QStringLiteral("Studio [Impostazioni] Archivi=/altrove");
        // A run of breaks, here CRLF, CRLF and LF, collapses into a single space.
        QTest::newRow("righe vuote") << QStringLiteral("Studio\r\n\r\n\nArchivi=/altrove")
                                     << QStringLiteral("Studio Archivi=/altrove");
        QTest::newRow("a capo in fondo") << QStringLiteral("Studio\r\nArchivi=/altrove\r\n")
                                         << QStringLiteral("Studio Archivi=/altrove ");
    }
    void aCapoNeiValori()
    {
        QFETCH(QString, valore);
        QFETCH(QString, letto);
        // Starts from a file that already holds Archivi, so the test can see that the
        // Archivi=/altrove inside the value does not replace it.
        const QString p = scrivi("[Impostazioni]\r\nArchivi=/dati\r\n");
        IniFile ini(p);
        ini.writeString("Impostazioni", "StampanteCertificati", valore);
        QCOMPARE(ini.readString("Impostazioni", "StampanteCertificati"), letto);
        QVERIFY(ini.save());
        IniFile riletto(p);
        QCOMPARE(riletto.sections(), QStringList({"Impostazioni"}));
        QCOMPARE(riletto.keys("Impostazioni"), QStringList({"Archivi", "StampanteCertificati"}));
        QCOMPARE(riletto.readString("Impostazioni", "Archivi"), QStringLiteral("/dati"));
        // Read back from disk, the trailing space of the a capo in fondo row is gone, because
        // values are trimmed on read.
        QCOMPARE(riletto.readString("Impostazioni", "StampanteCertificati"), letto.trimmed());
    }

    // Many keys: every one is found again, in its order, after a write and a read.
    void moltiChiavi()
    {
        // The 40000 keys are spread by i % 4 over sections S0 to S3, 10000 per section.
        const int quante = 40000;
        const QString p = dir.filePath(QStringLiteral("molte.ini"));
        // Removed first, so the IniFile below starts from a missing file and save has to create
        // it.
        QFile::remove(p);
        {
            IniFile ini(p);
            // Key Chiave<i> with value i goes into S<i % 4>. The next loop rewrites every
            // thousandth key with other spellings, and since 1000 is a multiple of 4 all those
            // rewrites land in S0 with value -i.
            for (int i = 0; i < quante; ++i)
                ini.writeInteger(QStringLiteral("S%1").arg(i % 4), QStringLiteral("Chiave%1").arg(i), i);
            // Rewriting keeps one key, whatever the case.
            for (int i = 0; i < quante; i += 1000)
                ini.writeInteger(QStringLiteral("s%1").arg(i % 4), QStringLiteral("CHIAVE%1").arg(i), -i);
            // Chiave1 sits in S1 because 1 % 4 is 1, and the lowercase spelling must still find
            // it.
            ini.deleteKey(QStringLiteral("S1"), QStringLiteral("chiave1"));
            QVERIFY(ini.save());
        }
        IniFile riletto(p);
        QCOMPARE(riletto.sections(), QStringList({"S0", "S1", "S2", "S3"}));
        // S1 received 10000 keys and lost one to deleteKey, so 9999 remain.
        QCOMPARE(riletto.keys("S1").size(), quante / 4 - 1);
        // In S2 the smallest i with i % 4 == 2 is 2 and the largest below 40000 is 39998, that is
        // quante - 2. Keys stay in insertion order.
        QCOMPARE(riletto.keys("S2").first(), QStringLiteral("Chiave2"));
        QCOMPARE(riletto.keys("S2").last(), QStringLiteral("Chiave%1").arg(quante - 2));
        QVERIFY(!riletto.valueExists("S1", "Chiave1"));
        QCOMPARE(riletto.readInteger("S1", "chiave5", -1), 5);
        // 4000 % 4 is 0 and 4000 is a multiple of 1000, so this key was rewritten to -4000 in
        // place.
        QCOMPARE(riletto.readInteger("S0", "chiave4000", -1), -4000);
        QCOMPARE(riletto.readInteger("S3", "Chiave39999", -1), 39999);
        riletto.eraseSection("s0");
        QCOMPARE(riletto.sections(), QStringList({"S1", "S2", "S3"}));
        QCOMPARE(riletto.readInteger("S3", "Chiave7", -1), 7);
        // A section written again after being erased is appended at the end, not put back in its
        // old place.
        riletto.writeInteger("S0", "Nuova", 1);
        QCOMPARE(riletto.sections(), QStringList({"S1", "S2", "S3", "S0"}));
    }

    void salvataggioMantieneOrdineESezioni()
    {
        // Section B comes before A and key Z before A, which is not alphabetical, so the order
        // checked below can only come from the file.
        const QString p = scrivi("[B]\nZ=1\nA=2\n[A]\nX=\"tra virgolette\"\n");
        IniFile ini(p);
        // Writing into section b adds the key to the existing B after its present keys, and the
        // bool is stored as 1.
        ini.writeBool("b", "nuovo", true);
        ini.writeString("Nuova", "Chiave", QString::fromUtf8("è; = ok"));
        // Rewriting z updates Z in place and keeps the spelling already in the file.
        ini.writeInteger("B", "z", 5);
        QVERIFY(ini.save());
        IniFile riletto(p);
        QCOMPARE(riletto.sections(), QStringList({"B", "A", "Nuova"}));
        QCOMPARE(riletto.keys("B"), QStringList({"Z", "A", "nuovo"}));
        QCOMPARE(riletto.readInteger("B", "Z"), 5);
        QCOMPARE(riletto.readString("B", "nuovo"), QStringLiteral("1"));
        QCOMPARE(riletto.readString("A", "X"), QStringLiteral("tra virgolette"));
        QCOMPARE(riletto.readString("Nuova", "Chiave"), QString::fromUtf8("è; = ok"));
        // deleteKey and eraseSection also ignore case: a removes key A from B, then the whole
        // section A goes.
        riletto.deleteKey("B", "a");
        riletto.eraseSection("a");
        QCOMPARE(riletto.keys("B"), QStringList({"Z", "nuovo"}));
        QVERIFY(!riletto.sectionExists("A"));
    }

    // A line that is not UTF-8 is written back byte for byte as long as its value is
    // not changed (writing back the value read counts as unchanged); a changed value
    // is written as UTF-8.
    void byteConservati_data()
    {
        QTest::addColumn<QByteArray>("riga");
        QTest::addColumn<QString>("letto");
        QTest::newRow("cp1252") << QByteArray("FormatoImmagini=Jpg\xE0") << QString::fromUtf8("Jpgà");
        // Bytes with no character in the fallback encoding read as one U+FFFD each, yet the raw
        // bytes must still be written back.
        QTest::newRow("byte senza carattere") << QByteArray("FormatoImmagini=Jpg\x81\x8D") << QString::fromUtf8("Jpg\uFFFD\uFFFD");
        // Quotes are dropped on read but kept on disk, since the line is saved as it was.
        QTest::newRow("tra virgolette") << QByteArray("FormatoImmagini=\"Citt\xE0 \x80\"") << QString::fromUtf8("Città €");
        QTest::newRow("spazi intorno") << QByteArray("  FormatoImmagini = Jpg\xE0  ") << QString::fromUtf8("Jpgà");
    }
    void byteConservati()
    {
        QFETCH(QByteArray, riga);
        QFETCH(QString, letto);
        // The header is not UTF-8, so the section is found only by its decoded name.
        const QByteArray sezione("[Impostazioni \xE0]");
        const QString p = scrivi(sezione + "\r\n" + riga + "\r\nArchivi=/dati\r\n");
        {
            IniFile ini(p);
            const QString nomeSezione = QString::fromUtf8("Impostazioni à");
            QCOMPARE(ini.readString(nomeSezione, "FormatoImmagini"), letto);
            // Writing back the value just read counts as no change, so the raw line is kept.
            ini.writeString(nomeSezione, "FormatoImmagini", ini.readString(nomeSezione, "FormatoImmagini"));
            // This is a real change, so this line is written again as UTF-8, still ending in CRLF.
            ini.writeString(nomeSezione, "Archivi", QString::fromUtf8("/dati/città"));
            QVERIFY(ini.save());
        }
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray salvato = f.readAll();
        // The header and the untouched line must match the original bytes exactly, followed by the
        // changed Archivi line in UTF-8. The saved content is printed if the check fails.
        QVERIFY2(salvato.startsWith(sezione + "\r\n" + riga + "\r\nArchivi=/dati/citt\xC3\xA0\r\n"), salvato.constData());
        {
            IniFile ini(p);
            QCOMPARE(ini.readString(QString::fromUtf8("Impostazioni à"), "FormatoImmagini"), letto);
            // A real change to the line that is not UTF-8, after which it is stored as UTF-8 but
            // keeps its place among the keys.
            ini.writeString(QString::fromUtf8("Impostazioni à"), "FormatoImmagini", "png");
            QVERIFY(ini.save());
        }
        IniFile riletto(p);
        QCOMPARE(riletto.readString(QString::fromUtf8("Impostazioni à"), "FormatoImmagini"), QStringLiteral("png"));
        QCOMPARE(riletto.keys(QString::fromUtf8("Impostazioni à")), QStringList({"FormatoImmagini", "Archivi"}));
    }

    void fileMancante()
    {
        // The folder non does not exist either, yet the constructor still gives an empty IniFile
        // that returns defaults.
        IniFile ini(dir.filePath(QStringLiteral("non/esiste.ini")));
        QCOMPARE(ini.readInteger("S", "K", 4), 4);
        QVERIFY(ini.sections().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_IniFile.moc"
