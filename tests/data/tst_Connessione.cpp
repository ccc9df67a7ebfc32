/*
 * Checks the Connessione helpers on the test archive from DATABASE_PROVA, which may be a local
 * SQLite file or a server (suServer); tests that apply to one back end only are skipped on the
 * other. The tests cover text folding with Piega in C++ and as the SQL function piega, the
 * full-disk message, literal matching in the drug-search SQL, connection settings and script
 * execution, reading column declarations, and a failed open of a file that is not a database. Each
 * test opens a named connection and closes it with Chiudi after releasing its queries and handles.
 */
#include "data/CatalogoFarmaci.h"
#include "data/Connessione.h"
#include "support/DatabaseProva.h"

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
        // Folding lowercases, strips accents and turns the typographic apostrophe into the ASCII
        // one.
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("piegato");
        QTest::newRow("accenti") << QString::fromUtf8("Zoè VIÙ Città") << "zoe viu citta";
        QTest::newRow("apostrofo tipografico") << QString::fromUtf8("D’Angelo") << "d'angelo";
        QTest::newRow("tedesco") << QString::fromUtf8("Bolzano/Bozen Südtirol") << "bolzano/bozen sudtirol";
        QTest::newRow("vuoto") << "" << "";
        QTest::newRow("solo ASCII") << "RSSMRA90T31 D'Angelo-Zz" << "rssmra90t31 d'angelo-zz";
    }
    void piega()
    {
        QFETCH(QString, testo);
        QFETCH(QString, piegato);
        QCOMPARE(Connessione::Piega(testo), piegato);
        // The SQL function folds the same way (it takes a shortcut for plain ASCII), on
        // either back end.
        DATABASE_PROVA(archivio);
        QString errore;
        QSqlDatabase db = archivio.Apri("piega", &errore);
        QVERIFY2(db.isOpen(), qPrintable(errore));
        {
            QSqlQuery q(db);
            // The statement prepares only if piega is available as an SQL function on the
            // connection that Apri returns.
            QVERIFY(q.prepare("SELECT piega(?)"));
            q.addBindValue(testo);
            QVERIFY(q.exec() && q.next());
            QCOMPARE(q.value(0).toString(), piegato);
        }
        Connessione::Chiudi("piega");
    }

    // A full disk is told in Italian first, SQLite's words after as a detail.
    void discoPieno()
    {
        DATABASE_PROVA(archivio);
        if (archivio.suServer())
            QSKIP("Il disco del server non si riempie in una prova.");
        QString errore;
        QSqlDatabase db = archivio.Apri("pieno", &errore);
        QVERIFY2(db.isOpen(), qPrintable(errore));
        {
            QSqlQuery q(db);
            QVERIFY(Connessione::Esegui(q, "CREATE TABLE \"Dati\" (\"Testo\" TEXT)", {}, &errore));
            // The file may not grow: as when the disk has no room left.
            QVERIFY(q.exec("PRAGMA page_count") && q.next());
            // Capping max_page_count at the current page count forbids any growth, so the
            // 100000-character insert, which needs new pages, fails as on a full disk.
            QVERIFY(q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(q.value(0).toInt())));
            QVERIFY(!Connessione::Esegui(q, "INSERT INTO \"Dati\" VALUES (?)", {QString(100000, 'x')}, &errore));
            QVERIFY2(errore.startsWith("Il disco dell'archivio è pieno: i dati non sono stati salvati."), qPrintable(errore));
            QVERIFY2(errore.endsWith("Dettaglio: database or disk is full"), qPrintable(errore));
        }
        Connessione::Chiudi("pieno");
    }

    // "%", "_" and "\\" typed in the drug search are part of the name: the same rows on
    // both back ends, never a wildcard.
    void ricercaFarmaciLetterale_data()
    {
        // The data contains decoy rows that must never match: "SOL 50 GOCCE" would match "sol 5%"
        // if '%' were a wildcard, "AXB CREMA" would match "a_b" if '_' were one, and "XAY SPRAY"
        // would match "x\y" if the backslash escaped anything.
        QTest::addColumn<QString>("cerca");
        QTest::addColumn<QStringList>("trovati");
        QTest::newRow("percento") << "sol 5%" << QStringList{"SOL 5% GOCCE"};
        QTest::newRow("trattino basso") << "a_b" << QStringList{"A_B CREMA"};
        QTest::newRow("barra rovescia") << "x\\y" << QStringList{"X\\Y SPRAY"};
        QTest::newRow("solo percento") << "%" << QStringList{"%URTO"};
        QTest::newRow("senza simboli") << "sol" << QStringList{"SOL 5% GOCCE", "SOL 50 GOCCE"};
        QTest::newRow("minuscole e accenti") << "tachipirìna" << QStringList{"TACHIPIRINA"};
    }

    void ricercaFarmaciLetterale()
    {
        QFETCH(QString, cerca);
        QFETCH(QStringList, trovati);
        DATABASE_PROVA(archivio);
        QString errore;
        // The table has only the columns the search SQL reads. DescrizionePiegata holds the folded
        // name, which is how accented or lowercase input matches.
        QSqlDatabase db = archivio.ApriConScript("farmaci",
            "CREATE TABLE \"Farmaci\" (\"CodiceProdotto\" INTEGER PRIMARY KEY, \"Descrizione\" VARCHAR(100), "
            "\"DescrizionePiegata\" VARCHAR(100), \"TipoRicetta\" VARCHAR(10), \"Prezzo\" INTEGER, \"Classe\" VARCHAR(5), "
            "\"ATCGMP\" VARCHAR(10), \"TipoFarmaco\" VARCHAR(1), \"InCommercio\" VARCHAR(1));", &errore);
        QVERIFY2(db.isOpen(), qPrintable(errore));
        const QStringList nomi{"SOL 5% GOCCE", "SOL 50 GOCCE", "A_B CREMA", "AXB CREMA", "X\\Y SPRAY", "XAY SPRAY",
                               "%URTO", "TACHIPIRINA"};
        QSqlQuery q(db);
        for (int i = 0; i < nomi.size(); ++i)
            QVERIFY2(Connessione::Esegui(q, "INSERT INTO \"Farmaci\" VALUES (?, ?, ?, '', 0, 'A', 'N02', '1', 'S')",
                                         {i + 1, nomi[i], Connessione::Piega(nomi[i])}, &errore),
                     qPrintable(errore));
        CatalogoFarmaci::Criteri criteri;
        criteri.testo = cerca;
        QVariantList valori;
        // Sql fills valori with the bind values in statement order, and Esegui binds them. Column
        // 1 of the result is compared, in row order, with the expected names.
        QVERIFY2(Connessione::Esegui(q, CatalogoFarmaci::Sql(db, criteri, &valori), valori, &errore), qPrintable(errore));
        QStringList letti;
        while (q.next())
            letti << q.value(1).toString();
        QCOMPARE(letti, trovati);
        // The statement is finished before the connection is closed.
        q.finish();
        Connessione::Chiudi("farmaci");
    }

    void aperturaEFunzioneSql()
    {
        DATABASE_PROVA(archivio);
        QString errore;
        QSqlDatabase db = archivio.Apri("prova", &errore);
        QVERIFY2(db.isOpen(), qPrintable(errore));
        QSqlQuery q(db);
        if (archivio.suServer()) {
            // A lock held by another workstation is waited for, as SQLite's busy timeout does.
            QVERIFY(q.exec("SHOW lock_timeout") && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("10s"));
        } else {
            QVERIFY(q.exec("PRAGMA journal_mode"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
            QVERIFY(q.exec("PRAGMA foreign_keys") && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            QVERIFY(q.exec("PRAGMA synchronous") && q.next());
            // A synchronous value of 2 is FULL.
            QCOMPARE(q.value(0).toInt(), 2);
        }
        // The script mixes a comment line and several statements split by semicolons and newlines,
        // and all of them must run.
        const bool eseguito = Connessione::EseguiScript(db,
            "-- elenco\nCREATE TABLE \"Comuni\" (\"IDComune\" INTEGER PRIMARY KEY AUTOINCREMENT,\n"
            "  \"Descrizione\" VARCHAR(100));\nINSERT INTO \"Comuni\"(\"Descrizione\") VALUES ('VIÙ');\n"
            "INSERT INTO \"Comuni\"(\"Descrizione\") VALUES ('Viterbo');\n", &errore);
        QVERIFY2(eseguito, qPrintable(errore));
        // Folding both sides matches "viu" to "VIÙ" but not to "Viterbo"; the final !q.next()
        // checks that there is exactly one match.
        QVERIFY(q.prepare("SELECT \"Descrizione\" FROM \"Comuni\" WHERE piega(\"Descrizione\") = piega(?)"));
        q.addBindValue(QString::fromUtf8("viu"));
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toString(), QString::fromUtf8("VIÙ"));
        QVERIFY(!q.next());
        q.finish();
        Connessione::Chiudi("prova");
        // After Chiudi the connection name is no longer registered.
        QVERIFY(!QSqlDatabase::contains("prova"));
    }

    void colonneTabella_data()
    {
        QTest::addColumn<QString>("dichiarazione");
        // An integer default arrives as qlonglong, a parenthesised value is unwrapped, a doubled
        // apostrophe is unescaped and TRUE becomes 1. NULL and expressions give an invalid value,
        // but the text of the expression is kept in predefinitoSql.
        QTest::addColumn<QVariant>("predefinito");
        QTest::addColumn<bool>("nonNullo");
        QTest::newRow("nessun predefinito") << "TEXT" << QVariant() << false;
        QTest::newRow("intero") << "INTEGER NOT NULL DEFAULT 5" << QVariant(qlonglong(5)) << true;
        QTest::newRow("tra parentesi") << "INTEGER DEFAULT (0)" << QVariant(qlonglong(0)) << false;
        QTest::newRow("negativo decimale") << "REAL DEFAULT -1.5" << QVariant(-1.5) << false;
        QTest::newRow("testo con apice") << "TEXT DEFAULT 'l''ora'" << QVariant(QStringLiteral("l'ora")) << false;
        QTest::newRow("vero") << "INTEGER DEFAULT TRUE" << QVariant(qlonglong(1)) << false;
        QTest::newRow("null") << "TEXT DEFAULT NULL" << QVariant() << false;
        QTest::newRow("espressione") << "TEXT DEFAULT CURRENT_TIMESTAMP" << QVariant() << false;
    }
    void colonneTabella()
    {
        QFETCH(QString, dichiarazione);
        QFETCH(QVariant, predefinito);
        QFETCH(bool, nonNullo);
        DATABASE_PROVA(archivio);
        if (archivio.suServer() && dichiarazione.contains("TRUE"))
            QSKIP("una colonna intera con predefinito TRUE si scrive solo in SQLite");
        QSqlDatabase db = archivio.Apri("colonne");
        QSqlQuery q(db);
        // The statement is passed through Connessione::Ddl for this connection before it runs.
        QVERIFY(q.exec(Connessione::Ddl(db, "CREATE TABLE \"Tab Prova\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Valore\" "
                                            + dichiarazione + ")")));
        QString errore;
        // The lowercase name finds "Tab Prova", so the lookup ignores case. The primary key
        // reports chiave 1, and the other column 0.
        const QList<Connessione::Colonna> colonne = Connessione::ColonneTabella(db, "tab prova", &errore);
        QCOMPARE(colonne.size(), 2);
        QCOMPARE(colonne[0].nome, QStringLiteral("ID"));
        QCOMPARE(colonne[0].chiave, 1);
        QCOMPARE(colonne[0].tipo, QStringLiteral("INTEGER"));
        QCOMPARE(colonne[1].chiave, 0);
        QCOMPARE(colonne[1].nonNullo, nonNullo);
        QCOMPARE(colonne[1].predefinito, predefinito);
        if (dichiarazione.contains("CURRENT_TIMESTAMP"))
            QCOMPARE(colonne[1].predefinitoSql, QStringLiteral("CURRENT_TIMESTAMP"));
        // A table of an attached file (a schema of its own on the server) is read
        // through its schema name.
        QVERIFY2(archivio.AggiungiCollegato(db, "Altro", &errore), qPrintable(errore));
        QVERIFY(q.exec("CREATE TABLE IF NOT EXISTS \"Altro\".\"Regioni\" (\"IDRegione\" INTEGER PRIMARY KEY, \"Regione\" TEXT)"));
        QCOMPARE(Connessione::ColonneTabella(db, "Altro.Regioni").size(), 2);
        // An unknown table gives an empty list and an error that names it.
        QVERIFY(Connessione::ColonneTabella(db, "Nessuna", &errore).isEmpty());
        QVERIFY(errore.contains("Nessuna"));
        // Query, then handle, are released before Chiudi, so nothing still uses the connection
        // when it is closed.
        q.finish();
        q = QSqlQuery();
        db = QSqlDatabase();
        Connessione::Chiudi("colonne");
    }

    void fileNonDatabase()
    {
        // SuServer is asked before any archive is opened, since this test opens a file of its own.
        if (ServerProva::SuServer())
            QSKIP("solo per i file dell'archivio locale");
        QFile f(dir.filePath("rotto.db"));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(4096, 'x'));
        f.close();
        QString errore;
        // 4096 bytes of 'x' are not a database. Apri must fail with a message and leave no
        // connection registered under "rotto".
        QSqlDatabase db = Connessione::Apri("rotto", f.fileName(), &errore);
        QVERIFY(!db.isValid() || !db.isOpen());
        QVERIFY(!errore.isEmpty());
        QVERIFY(!QSqlDatabase::contains("rotto"));
    }
};

QTEST_GUILESS_MAIN(TestConnessione)
#include "tst_Connessione.moc"
