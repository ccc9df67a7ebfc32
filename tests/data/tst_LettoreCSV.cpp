/*
 * Tests LettoreCSV, a reader of comma-separated files with a header row. It is opened on a file
 * with Apri, told which columns must be present with Richiedi, and advanced a record at a time
 * with Prossima. Fields are read by column name with Valore, and Errore tells after reading
 * whether the input was malformed. Each test writes its input to the same temporary file,
 * replacing what was there.
 */
#include "data/LettoreCSV.h"

#include <QTemporaryDir>
#include <QtTest>

class TestLettoreCSV : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    // Always writes prova.csv again, so each data row reads only its own content.
    QString scrivi(const QByteArray &contenuto)
    {
        const QString nome = dir.filePath(QStringLiteral("prova.csv"));
        QFile f(nome);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(contenuto);
        return nome;
    }

private slots:
    void record_data()
    {
        QTest::addColumn<QByteArray>("contenuto");
        QTest::addColumn<QStringList>("attesi");   // the field "b" of each record, in order
        // The header gives columns a and b. Each case lists only the values of b, in record order.
        QTest::newRow("semplice CRLF") << QByteArray("a,b\r\n1,x\r\n2,y\r\n") << QStringList{"x", "y"};
        QTest::newRow("virgola tra virgolette") << QByteArray("a,b\r\n1,\"Roma, Lazio\"\r\n") << QStringList{"Roma, Lazio"};
        QTest::newRow("virgolette raddoppiate")
            << QByteArray("a,b\r\n1,\"\"\"100 MG\"\" 40\"\r\n") << QStringList{"\"100 MG\" 40"};
        // The CRLF inside the quoted field is part of the value, not the end of the record.
        QTest::newRow("a capo nel campo") << QByteArray("a,b\r\n1,\"due\r\nrighe\"\r\n2,z\r\n")
                                          << QStringList{"due\r\nrighe", "z"};
        // The UTF-8 BOM is skipped, LF alone ends a line, and the final record with no line end is
        // read with an empty b.
        QTest::newRow("BOM, LF e senza a capo finale") << QByteArray("\xEF\xBB\xBF" "a,b\n1,Agliè\n2,") << QStringList{"Agliè", ""};
        // Blank lines between records and at the end produce no records.
        QTest::newRow("righe vuote saltate") << QByteArray("a,b\r\n\r\n1,x\r\n\r\n") << QStringList{"x"};
    }
    void record()
    {
        QFETCH(QByteArray, contenuto);
        QFETCH(QStringList, attesi);
        LettoreCSV csv;
        QVERIFY(csv.Apri(scrivi(contenuto)));
        QVERIFY(csv.Richiedi({"a", "b"}));
        QStringList letti;
        // Reads until Prossima returns false. Errore is checked only afterwards, so a reader that
        // stopped early on bad input would show up there.
        while (csv.Prossima())
            letti << csv.Valore("b");
        QCOMPARE(letti, attesi);
        QVERIFY(!csv.Errore());
    }

    void colonnaMancanteEVirgoletteAperte()
    {
        LettoreCSV csv;
        QVERIFY(csv.Apri(scrivi("a,b\r\n1,\"aperta\r\n")));
        QString errore;
        // Richiedi fails on a missing column and quotes its name in the message.
        QVERIFY(!csv.Richiedi({"a", "c"}, &errore));
        QVERIFY(errore.contains("\"c\""));
        // A quote that is still open at the end of the file still gives a record from Prossima.
        // The fault shows only through Errore.
        QVERIFY(csv.Prossima());
        QVERIFY(csv.Errore());
        // Opening a file that does not exist fails and fills in the error text.
        QVERIFY(!csv.Apri(dir.filePath("manca.csv"), &errore));
    }
};

QTEST_GUILESS_MAIN(TestLettoreCSV)
#include "tst_LettoreCSV.moc"
