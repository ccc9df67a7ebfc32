/*
 * Data-driven Qt tests for the clinical-record helpers: age at onset split into years and months,
 * the text for that age, the hospital-stay flag, the filter by problem state, and the move of a
 * current problem into the remote history. Each `_data` slot fills a table whose rows are run
 * through the slot of the same name by `QFETCH`. The database slots build a fresh
 * `ArchivioTemporaneo` for every row, insert rows with `esegui`, and open `RecordSet`s on
 * `a.clinica()`. The move test also checks the write order: `SpostaInAnamnesiRemota` changes only
 * the two sets, and `RecordSet::commitAll` then writes both.
 */
#include "modules/record/Cartella.h"
#include "ui/ListaCartella.h"
#include "support/ArchivioTest.h"

#include <QtTest>

// Rules of the clinical-record lists: age at onset, its text, the hospital-stay flag,
// the state filter and the move of a resolved problem.
class TestCartella : public QObject
{
    Q_OBJECT
private slots:
    void etaInsorgenza_data()
    {
        QTest::addColumn<QDate>("nascita");
        QTest::addColumn<QDate>("insorgenza");
        QTest::addColumn<int>("anni");
        QTest::addColumn<int>("mesi");
        // Together the rows require that years drop by one when onset falls before the birthday,
        // while months are the plain month difference taken modulo 12 with the day ignored: 20 May
        // to 1 June gives 1 month, and 20 May to 10 May gives 0.
        QTest::newRow("stesso mese, giorno prima") << QDate(1950, 5, 20) << QDate(1990, 5, 10) << 39 << 0;
        QTest::newRow("compleanno") << QDate(1950, 5, 20) << QDate(1990, 5, 20) << 40 << 0;
        QTest::newRow("mese prima") << QDate(1950, 5, 20) << QDate(1990, 3, 25) << 39 << 10;
        QTest::newRow("mese dopo, giorno prima") << QDate(1950, 5, 20) << QDate(1990, 6, 1) << 40 << 1;
    }
    void etaInsorgenza()
    {
        QFETCH(QDate, nascita);
        QFETCH(QDate, insorgenza);
        QFETCH(int, anni);
        QFETCH(int, mesi);
        // Starting at -1 means a call that never writes the outputs fails the compares, since
        // every expected value is zero or more.
        int a = -1, m = -1;
        EtaInsorgenza(nascita, insorgenza, a, m);
        QCOMPARE(a, anni);
        QCOMPARE(m, mesi);
    }

    void testoEta_data()
    {
        QTest::addColumn<int>("anni");
        QTest::addColumn<int>("mesi");
        QTest::addColumn<QString>("testo");
        QTest::newRow("entrambi") << 3 << 2 << "3 Anni e 2 Mesi";
        QTest::newRow("solo mesi") << 0 << 5 << "5 Mesi";
        QTest::newRow("solo anni") << 4 << 0 << "4 Anni";
        // A zero part is left out, and with both zero the text is empty.
        QTest::newRow("nessuno") << 0 << 0 << "";
    }
    void testoEta()
    {
        QFETCH(int, anni);
        QFETCH(int, mesi);
        QFETCH(QString, testo);
        QCOMPARE(TestoEtaInsorgenza(anni, mesi), testo);
    }

    void flagRicovero_data()
    {
        // `voce` 0 to 5 selects one of the text fields in the order of `testi`, 6 sets `reparto`,
        // 7 sets `dataIngresso`, and -1 leaves the record at its defaults.
        QTest::addColumn<int>("voce");
        QTest::addColumn<QString>("valore");
        QTest::addColumn<bool>("ricovero");
        QTest::newRow("nulla") << -1 << "" << false;
        // A text made only of whitespace must not count as stay data.
        QTest::newRow("lettera di soli spazi") << 5 << "   \n " << false;
        QTest::newRow("telefono") << 4 << "0123 456" << true;
        QTest::newRow("comune") << 0 << "Roma" << true;
        QTest::newRow("diagnosi") << 1 << "Frattura" << true;
        QTest::newRow("reparto") << 6 << "3" << true;
        // The entry-date flag alone is enough, with every text left empty.
        QTest::newRow("data di ingresso") << 7 << "" << true;
    }
    void flagRicovero()
    {
        QFETCH(int, voce);
        QFETCH(QString, valore);
        QFETCH(bool, ricovero);
        DatiRicovero d;
        // The order here fixes what `voce` means: 4 is `telefono` and 5 is `letteraDimissioni`.
        QString *testi[] = {&d.comune, &d.diagnosi, &d.nomeMedico, &d.cognomeMedico, &d.telefono, &d.letteraDimissioni};
        if (voce >= 0 && voce < 6)
            *testi[voce] = valore;
        if (voce == 6)
            d.reparto = valore.toInt();
        if (voce == 7)
            d.dataIngresso = true;
        QCOMPARE(FlagRicovero(d), ricovero);
    }

    void filtroStati_data()
    {
        QTest::addColumn<bool>("risolto");
        QTest::addColumn<bool>("attivo");
        QTest::addColumn<bool>("cronico");
        QTest::addColumn<QString>("visibili");
        // The rows map `risolto` to state 1, `attivo` to 2 and `cronico` to 3.
        QTest::newRow("tutti") << true << true << true << "1,2,3";
        QTest::newRow("nessuno") << false << false << false << "";
        QTest::newRow("solo attivo") << false << true << false << "2";
        QTest::newRow("risolto e cronico") << true << false << true << "1,3";
    }
    void filtroStati()
    {
        QFETCH(bool, risolto);
        QFETCH(bool, attivo);
        QFETCH(bool, cronico);
        QFETCH(QString, visibili);
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        const int id = a.nuovoPaziente("Verdi", "Anna");
        // State 0 is inserted too, and no combination of flags shows it.
        for (int stato : {1, 2, 3, 0})
            QVERIFY(a.esegui("INSERT INTO \"AnamnesiRemota\" (\"IDPaziente\", \"IDStato\") VALUES (?, ?)", {id, stato}));
        RecordSet rs;
        // The query sorts states in descending order, and prepending each value turns that back
        // into ascending order, so all three flags give "1,2,3".
        QVERIFY(rs.open(a.clinica(), "SELECT * FROM \"AnamnesiRemota\" ORDER BY \"IDStato\" DESC"));
        rs.setFilter(FiltroStati(risolto, attivo, cronico));
        QStringList stati;
        for (bool ok = rs.first(); ok; ok = rs.next())
            stati.prepend(rs.value("IDStato").toString());
        QCOMPARE(stati.join(','), visibili);
    }

    void spostaInAnamnesiRemota_data()
    {
        QTest::addColumn<QString>("insorgenza");
        QTest::addColumn<QString>("eta");   // years|months, empty when not known
        QTest::newRow("con data") << "1990-05-10" << "39|0";
        QTest::newRow("senza data") << "" << "";
    }
    void spostaInAnamnesiRemota()
    {
        QFETCH(QString, insorgenza);
        QFETCH(QString, eta);
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        const int id = a.nuovoPaziente("Verdi", "Anna", {{"Data_nascita", "1950-05-20"}});
        QVERIFY(a.esegui("INSERT INTO \"Problemi Correnti\" (\"IDPaziente\", \"IDCodiceCIM\", \"DataInsorgenza\", "
                         "\"IDStato\", \"Note\") VALUES (?, 77, ?, 1, 'guarito')",
                         {id, insorgenza.isEmpty() ? QVariant() : QVariant(insorgenza)}));
        RecordSet problemi, remota;
        problemi.setTable("Problemi Correnti");
        remota.setTable("AnamnesiRemota");
        QVERIFY(problemi.open(a.clinica(), "SELECT * FROM \"Problemi Correnti\""));
        // `WHERE 1 = 0` opens the remote-history set with no rows, so it can only hold what the
        // move adds.
        QVERIFY(remota.open(a.clinica(), "SELECT * FROM \"AnamnesiRemota\" WHERE 1 = 0"));
        QVERIFY(SpostaInAnamnesiRemota(problemi, remota, id, QDate(1950, 5, 20)));
        // The problem has already left the in-memory set, even though nothing has been written
        // yet.
        QVERIFY(problemi.isEmpty());
        // Nothing is written before the list's write, which does both at once.
        QCOMPARE(a.valore("SELECT count(*) FROM \"AnamnesiRemota\"").toInt(), 0);
        QVERIFY(RecordSet::commitAll({&problemi, &remota}));
        QCOMPARE(a.valore("SELECT count(*) FROM \"Problemi Correnti\"").toInt(), 0);
        // `IDCodiceCIM` 77 must land in `Codice_CIM`, while the state, the note and the patient
        // are copied unchanged.
        QCOMPARE(a.valore("SELECT \"Codice_CIM\" || '|' || \"IDStato\" || '|' || \"Note\" || '|' || \"IDPaziente\" "
                          "FROM \"AnamnesiRemota\"")
                     .toString(),
                 QStringLiteral("77|1|guarito|%1").arg(id));
        QCOMPARE(a.valore("SELECT \"Eta_insorgenza_AA\" || '|' || \"Eta_insorgenza_MM\" FROM \"AnamnesiRemota\"").toString(),
                 eta);
    }
};

QTEST_MAIN(TestCartella)
#include "tst_Cartella.moc"
