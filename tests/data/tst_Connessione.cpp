#include "data/Connessione.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

class TestConnessione : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void piega_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("piegato");
        QTest::newRow("accenti") << QString::fromUtf8("Zoè VIÙ Città") << "zoe viu citta";
        QTest::newRow("apostrofo tipografico") << QString::fromUtf8("D’Angelo") << "d'angelo";
        QTest::newRow("tedesco") << QString::fromUtf8("Bolzano/Bozen Südtirol") << "bolzano/bozen sudtirol";
        QTest::newRow("vuoto") << "" << "";
    }
    void piega()
    {
        QFETCH(QString, testo);
        QFETCH(QString, piegato);
        QCOMPARE(Connessione::Piega(testo), piegato);
    }

    void aperturaEFunzioneSql()
    {
        QString errore;
        QSqlDatabase db = Connessione::Apri("prova", dir.filePath("prova.db"), &errore);
        QVERIFY2(db.isOpen(), qPrintable(errore));
        QSqlQuery q(db);
        QVERIFY(q.exec("PRAGMA journal_mode"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
        QVERIFY(q.exec("PRAGMA foreign_keys") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QVERIFY(q.exec("PRAGMA synchronous") && q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        const bool eseguito = Connessione::EseguiScript(db,
            "-- elenco\nCREATE TABLE \"Comuni\" (\"IDComune\" INTEGER PRIMARY KEY AUTOINCREMENT,\n"
            "  \"Descrizione\" VARCHAR(100));\nINSERT INTO \"Comuni\"(\"Descrizione\") VALUES ('VIÙ');\n"
            "INSERT INTO \"Comuni\"(\"Descrizione\") VALUES ('Viterbo');\n", &errore);
        QVERIFY2(eseguito, qPrintable(errore));
        QVERIFY(q.prepare("SELECT \"Descrizione\" FROM \"Comuni\" WHERE piega(\"Descrizione\") = piega(?)"));
        q.addBindValue(QString::fromUtf8("viu"));
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toString(), QString::fromUtf8("VIÙ"));
        QVERIFY(!q.next());
        q.finish();
        Connessione::Chiudi("prova");
        QVERIFY(!QSqlDatabase::contains("prova"));
    }

    void fileNonDatabase()
    {
        QFile f(dir.filePath("rotto.db"));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(4096, 'x'));
        f.close();
        QString errore;
        QSqlDatabase db = Connessione::Apri("rotto", f.fileName(), &errore);
        QVERIFY(!db.isValid() || !db.isOpen());
        QVERIFY(!errore.isEmpty());
        QVERIFY(!QSqlDatabase::contains("rotto"));
    }
};

QTEST_GUILESS_MAIN(TestConnessione)
#include "tst_Connessione.moc"
