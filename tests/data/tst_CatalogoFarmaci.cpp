/*
 * Checks the drug catalogue reads against a writable copy of the built empty archive. initTestCase
 * copies Farmaci.db into a temporary folder, opens it as connection "farmaci" through Connessione
 * and loads the code tables once into the shared TabelleFarmadati. The tests then check the
 * imported counts, single-product reads, searches driven through ModelloFarmaci, the ATC tree, the
 * error each read reports when its table is gone, and the text-decoding routines. QtTest runs the
 * slots in declaration order. The later tests insert rows into Tabelle and Note Generiche of the
 * copy, so the count test runs first, on the unmodified archive.
 */
#include "data/CatalogoFarmaci.h"
#include "data/CatalogoFarmaciAperto.h"
#include "data/Connessione.h"

#include <QFile>
#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// The open-data catalogue of the built empty archive and the catalogue's reads:
// the forms of modules/drugs show exactly these.
class TestCatalogoFarmaci : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Shared connection, opened in initTestCase and reset in cleanupTestCase before its name is
    // closed.
    QSqlDatabase db;
    // Loaded once at start. Tests that insert into Tabelle load a TabelleFarmadati of their own
    // after the insert instead of reusing this one.
    TabelleFarmadati tabelle;

    // Binds the values by position in list order and returns the first column of the first row. A
    // failed prepare or exec, or no row at all, gives an invalid QVariant, so toInt() yields 0 and
    // the comparison fails instead of crashing.
    QVariant valore(const QString &sql, const QVariantList &valori = {})
    {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant &v : valori)
            q.addBindValue(v);
        return q.exec() && q.next() ? q.value(0) : QVariant();
    }
    // Same positional binding as valore, but only reports whether exec succeeded; any result rows
    // are dropped.
    bool esegui(const QString &sql, const QVariantList &valori = {})
    {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant &v : valori)
            q.addBindValue(v);
        return q.exec();
    }
    // Runs a search through a model wired to the shared tables and returns the product codes in
    // row order. A failed Esegui returns an empty list, which a caller cannot tell apart from no
    // matches.
    QList<qint64> cerca(const CatalogoFarmaci::Criteri &c)
    {
        ModelloFarmaci m;
        m.ImpostaTabelle(&tabelle);
        if (!m.Esegui(db, c))
            return {};
        // Fetches until the model reports nothing more, so rowCount covers every matching row and
        // not just the first batch.
        while (m.canFetchMore({}))
            m.fetchMore({});
        QList<qint64> codici;
        for (int i = 0; i < m.rowCount(); ++i)
            codici << m.CodiceProdotto(i);
        return codici;
    }

private slots:
    // Works on a copy so that the inserts and renames below never touch the built archive; a
    // failed copy reports the source path.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        const QString vuoto = qEnvironmentVariable("VELMORA_BUILD_DIR") + "/Archivio Vuoto/Farmaci.db";
        QVERIFY2(QFile::copy(vuoto, dir.filePath("Farmaci.db")), qPrintable(vuoto));
        // Gives the owner read and write on the copy, so later writes succeed even if the source
        // file was read-only.
        QFile::setPermissions(dir.filePath("Farmaci.db"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QString errore;
        db = Connessione::Apri("farmaci", dir.filePath("Farmaci.db"), &errore);
        QVERIFY2(db.isOpen(), qPrintable(errore));
        QVERIFY(tabelle.Carica(db));
    }
    void cleanupTestCase()
    {
        // The handle is released first so that no live QSqlDatabase copy still refers to the named
        // connection when it is removed.
        db = QSqlDatabase();
        Connessione::Chiudi("farmaci");
    }

    // --- The open data in the built archive ---

    void conteggiDatiAperti()
    {
        // Every AIC code of the 2021 transparency list and of the 2024 list, once.
        QCOMPARE(valore("SELECT count(*) FROM \"Farmaci\"").toInt(), 8575);
        // The market flag is 'S' for products on the market.
        QCOMPARE(valore("SELECT count(*) FROM \"Farmaci\" WHERE \"InCommercio\" = 'S'").toInt(), 7931);
        QVERIFY(valore("SELECT count(*) FROM \"Principi Attivi\"").toInt() > 300);
        QVERIFY(valore("SELECT count(*) FROM \"Ditte Produttrici\"").toInt() >= 300);
        QCOMPARE(valore("SELECT count(*) FROM \"Tabelle\" WHERE \"TipoTabella\" = '28'").toInt(), 40);
        // The one-letter ATC codes are the roots of the tree; alberoATC expects the same 14 from
        // RadiciATC.
        QCOMPARE(valore("SELECT count(*) FROM \"ATC GMP\" WHERE length(\"Codice\") = 1").toInt(), 14);
        QCOMPARE(valore("SELECT count(*) FROM \"Farmaci\" WHERE \"PrincipioAttivo\" IS NULL").toInt(), 0);
        QCOMPARE(valore("SELECT \"BDF_Data\" FROM \"Versione\"").toString(), QStringLiteral("15/03/2021"));
    }

    // Each .value() on the returned optional throws if the read failed, so a failed read fails the
    // test here.
    void codiciAICNoti()
    {
        // Acarbosio DOC Generici: in both lists, 5,63 euro, AIC with its leading zero.
        QVariantMap f = CatalogoFarmaci::InfoFarmaco(db, 44155024).value();
        QCOMPARE(FormattaNomeFarmaco(f.value("Descrizione").toString()),
                 QStringLiteral("ACARBOSIO DOC GENERICI 40 UNITA' 100 MG - USO ORALE"));
        // The price is stored in ten-thousandths of a euro: 5,63 × 10000 = 56300.
        QCOMPARE(f.value("Prezzo").toLongLong(), 56300);
        QCOMPARE(f.value("ATCGMP").toString(), QStringLiteral("A10BF01"));
        QCOMPARE(f.value("PA").toString(), QStringLiteral("Acarbosio"));
        QCOMPARE(f.value("Classe").toString(), QStringLiteral("A"));
        // The stored integer 44155024 has eight digits; CodiceAIC pads it to the nine-digit text
        // "044155024".
        QCOMPARE(CodiceAIC(f.value("CodiceProdotto").toLongLong()), QStringLiteral("044155024"));
        QVERIFY(CatalogoFarmaci::Fonte(db, 44155024).value().startsWith("Fonte: AIFA, lista di trasparenza del 15/03/2021"));
        // Neurontin: the 2024 list moved gabapentin to N02BF01; its AIFA note is 04.
        f = CatalogoFarmaci::InfoFarmaco(db, 28740013).value();
        QCOMPARE(f.value("ATCGMP").toString(), QStringLiteral("N02BF01"));
        QCOMPARE(f.value("NotePrescrizione").toString(), QStringLiteral("04"));
        QCOMPARE(DescrizioneDaTabella(tabelle, f.value("NotePrescrizione").toString(), 3), QStringLiteral("04"));
        // A product only in the 2021 list is kept, as not on the market.
        f = CatalogoFarmaci::InfoFarmaco(db, 28425039).value();
        QCOMPARE(f.value("InCommercio").toString(), QStringLiteral("N"));
        QVERIFY(CatalogoFarmaci::Fonte(db, 28425039).value().contains("assente dalla lista dei farmaci equivalenti 2024"));
        // The general note holds the package and the equivalence group.
        QVERIFY(CatalogoFarmaci::NotaGenerica(db, "BD", "044155024").value().contains("Gruppo di equivalenza H1A"));
        // f here still holds product 28425039.
        QVERIFY(tabelle.Ricetta(f.value("TipoRicetta").toString()));
    }

    void amoxicillinaPerPrincipio()
    {
        // If the name is missing, valore gives an invalid value and toInt() yields 0, which fails
        // the next check instead of searching with code 0.
        const int principio = valore("SELECT \"Codice\" FROM \"Principi Attivi\" WHERE \"Descrizione\" = 'Amoxicillina'").toInt();
        QVERIFY(principio >= CatalogoFarmaciAperto::PrimoCodicePrincipio);
        CatalogoFarmaci::Criteri c;
        c.ricerca = CatalogoFarmaci::Ricerca::Principio;
        c.principio = principio;
        const QList<qint64> trovati = cerca(c);
        QVERIFY(trovati.size() > 10);
        QVERIFY(trovati.contains(33151034));
    }

    // ATC code lengths per level are 1, 3, 4, 5 and 7. So the hierarchy of J01CA04 is J, J01,
    // J01C, J01CA, J01CA04 (5 nodes), and that of J01CA stops at 4.
    void alberoATC()
    {
        const QList<CatalogoFarmaci::NodoATC> radici = CatalogoFarmaci::RadiciATC(db, false).value();
        QCOMPARE(radici.size(), 14);
        QVERIFY(radici.first().Intermedio);
        QVERIFY(CatalogoFarmaci::RadiciATC(db, true).value().isEmpty());   // no GMP codes in the open data
        const auto j = CatalogoFarmaci::FigliATC(db, "J").value();
        QVERIFY(!j.isEmpty());
        for (const auto &n : j)
            QCOMPARE(n.Codice.size(), 3);
        QCOMPARE(CatalogoFarmaci::FigliATC(db, "J01").value().first().Codice.size(), 4);
        const auto j01ca = CatalogoFarmaci::FigliATC(db, "J01CA").value();
        QVERIFY(!j01ca.isEmpty());
        for (const auto &n : j01ca)
            QCOMPARE(n.Codice.size(), 7);
        // The detail's hierarchy: four levels above the whole code.
        QCOMPARE(CatalogoFarmaci::GerarchiaATC(db, "J01CA04").value().size(), 5);
        QCOMPARE(CatalogoFarmaci::GerarchiaATC(db, "J01CA").value().size(), 4);
        CatalogoFarmaci::Criteri c;
        c.ricerca = CatalogoFarmaci::Ricerca::ATC;
        c.atc = "J01CA";
        QVERIFY(cerca(c).contains(33151034));
        // Adding text narrows the ATC search to names that also match it.
        c.testo = "amoxicillina s";
        const QList<qint64> sandoz = cerca(c);
        QVERIFY(sandoz.contains(33151034));
        // The comparison is against the same ATC search with empty text, built by aggregate
        // initialisation, so the text must strictly reduce the result.
        QVERIFY(sandoz.size() < cerca(CatalogoFarmaci::Criteri{CatalogoFarmaci::Ricerca::ATC, true, "1", "", "J01CA"}).size());
    }

    // A default Criteri searches by name, market products only. 28425039 appears only once
    // soloInCommercio is cleared, and a tipoFarmaco of "2" excludes it again.
    void ricercaPerNome()
    {
        CatalogoFarmaci::Criteri c;
        c.testo = "acarbosio doc";   // without regard to case
        QVERIFY(cerca(c).contains(44155024));
        c.testo = "neviran";
        QVERIFY(cerca(c).isEmpty());   // not on the market
        c.soloInCommercio = false;
        QVERIFY(cerca(c).contains(28425039));
        c.tipoFarmaco = "2";
        QVERIFY(cerca(c).isEmpty());
    }

    void notaEDitta()
    {
        CatalogoFarmaci::Criteri c;
        c.ricerca = CatalogoFarmaci::Ricerca::Nota;
        c.nota = "01";
        const QList<qint64> nota01 = cerca(c);
        QVERIFY(nota01.contains(39127028));   // a pantoprazole
        c.testo = "ZZZ";
        QVERIFY(cerca(c).isEmpty());
        // Resets every criterion before switching to a search by manufacturer.
        c = {};
        c.ricerca = CatalogoFarmaci::Ricerca::Ditta;
        // The manufacturer is read from the product row, so the search is checked against whatever
        // code the import assigned.
        c.ditta = valore("SELECT \"DittaProduttrice\" FROM \"Farmaci\" WHERE \"CodiceProdotto\" = 44155024").toString();
        QVERIFY(cerca(c).contains(44155024));
        QCOMPARE(TestoPrimaDeiDuePunti(tabelle.NoteAttive().first().second), QStringLiteral("Nota 01"));
    }

    // A read that fails answers nothing and says why: an empty answer would show as a
    // product without data (a hidden page of the detail form, an empty list).
    void letturaFallita_data()
    {
        // Each row pairs one read with the table it depends on; the table name must appear in the
        // error text.
        QTest::addColumn<QString>("lettura");
        QTest::addColumn<QString>("tabella");
        QTest::newRow("tabelle") << "Tabelle" << "Tabelle";
        QTest::newRow("radici ATC") << "RadiciATC" << "ATC GMP";
        QTest::newRow("gerarchia ATC") << "GerarchiaATC" << "ATC GMP";
        QTest::newRow("principi") << "Principi" << "Principi Attivi";
        QTest::newRow("ditte") << "Ditte" << "Ditte Produttrici";
        QTest::newRow("scheda") << "InfoFarmaco" << "Farmaci";
        QTest::newRow("nota generica") << "NotaGenerica" << "Note Generiche";
        QTest::newRow("fonte") << "Fonte" << "Note Generiche";
        QTest::newRow("dosi") << "DosiGiornaliere" << "Note Generiche";
        QTest::newRow("regioni") << "RegioniConDati" << "Note Generiche";
        QTest::newRow("interazioni") << "Interazioni" << "Interazioni";
        QTest::newRow("monografia") << "Monografia" << "Monografie Foglietti";
        QTest::newRow("composizione") << "Composizioni" << "UnitaCapacitaGrammatura";
        QTest::newRow("versione") << "DataAggiornamento" << "Versione";
        QTest::newRow("ricerca") << "Ricerca" << "Farmaci";
    }
    void letturaFallita()
    {
        QFETCH(QString, lettura);
        QFETCH(QString, tabella);
        using namespace CatalogoFarmaci;
        // Each lambda runs one read with an error out-parameter and returns only success. They
        // capture db and tabelle by reference.
        const QHash<QString, std::function<bool(QString *)>> letture = {
            {"Tabelle", [&](QString *e) { TabelleFarmadati t; return t.Carica(db, e); }},
            {"RadiciATC", [&](QString *e) { return RadiciATC(db, false, e).has_value(); }},
            {"GerarchiaATC", [&](QString *e) { return GerarchiaATC(db, "J01CA04", e).has_value(); }},
            {"Principi", [&](QString *e) { return Principi(db, e).has_value(); }},
            {"Ditte", [&](QString *e) { return Ditte(db, e).has_value(); }},
            {"InfoFarmaco", [&](QString *e) { return InfoFarmaco(db, 44155024, e).has_value(); }},
            {"NotaGenerica", [&](QString *e) { return NotaGenerica(db, "BD", "044155024", e).has_value(); }},
            {"Fonte", [&](QString *e) { return Fonte(db, 44155024, e).has_value(); }},
            {"DosiGiornaliere", [&](QString *e) { return DosiGiornaliere(db, tabelle, "A10BF01", e).has_value(); }},
            {"RegioniConDati", [&](QString *e) { return RegioniConDati(db, 44155024, e).has_value(); }},
            {"Interazioni", [&](QString *e) { return Interazioni(db, 990001, e).has_value(); }},
            {"Monografia", [&](QString *e) { return Monografia(db, 44155024, e).has_value(); }},
            {"Composizioni", [&](QString *e) { return Composizioni(db, tabelle, 44155024, "", e).has_value(); }},
            {"DataAggiornamento", [&](QString *e) { return DataAggiornamento(db, e).has_value(); }},
            {"Ricerca", [&](QString *e) { ModelloFarmaci m; return m.Esegui(db, Criteri(), e); }},
        };
        QString errore;
        // The read must succeed first, so that the later failure can only come from the missing
        // table.
        QVERIFY2(letture.value(lettura)(&errore), qPrintable(errore));
        // Identificatore quotes the name, which is needed for names with spaces such as Principi
        // Attivi.
        QVERIFY(esegui(QStringLiteral("ALTER TABLE %1 RENAME TO \"Fuori uso\"").arg(Connessione::Identificatore(tabella))));
        errore.clear();
        const bool letta = letture.value(lettura)(&errore);
        // The table is renamed back before any result is asserted, because a failing QVERIFY
        // returns at once and would leave it renamed for the following rows.
        QVERIFY(esegui(QStringLiteral("ALTER TABLE \"Fuori uso\" RENAME TO %1").arg(Connessione::Identificatore(tabella))));
        QVERIFY(!letta);
        QVERIFY2(errore.contains(tabella), qPrintable(errore));
    }

    // --- The routines of the Part ---

    void formattaNome_data()
    {
        QTest::addColumn<QString>("descrizione");
        QTest::addColumn<QString>("atteso");
        // '*' becomes a space, a space is put between digits and letters ("20CPR" → "20 CPR",
        // "500MG" → "500 MG"), and runs of spaces shrink to one.
        QTest::newRow("esempio") << "NAME*20CPR 500MG" << "NAME 20 CPR 500 MG";
        QTest::newRow("senza cifre") << "ASPIRINA**EFFERV" << "ASPIRINA EFFERV";
        QTest::newRow("spazi doppi") << "A  B   C" << "A B C";
        QTest::newRow("vuoto") << "" << "";
        QTest::newRow("una") << "5" << "5";
    }
    void formattaNome()
    {
        QFETCH(QString, descrizione);
        QFETCH(QString, atteso);
        QCOMPARE(FormattaNomeFarmaco(descrizione), atteso);
    }

    void descrizioneDaTabella()
    {
        // Six positional columns; these rows stay in the copy for the tests after this one.
        QVERIFY(esegui("INSERT INTO \"Tabelle\" VALUES ('28', 'Z13', 'Nota 13: ipolipemizzanti', 'Estesa', 'D', 1)"));
        QVERIFY(esegui("INSERT INTO \"Tabelle\" VALUES ('28', 'X', 'Nota', 'Estesa', 'D', 1)"));
        QVERIFY(esegui("INSERT INTO \"Tabelle\" VALUES ('17', '01', 'Breve', 'Estesa 17', '6', 1)"));
        QVERIFY(esegui("INSERT INTO \"Tabelle\" VALUES ('09', 'NR', 'Ricetta NON RICHIESTA', 'x', '', 1)"));
        TabelleFarmadati t;
        QVERIFY(t.Carica(db));
        // The number picks which part is returned: for key "Z13" 3 yields "13"; for key "01" 1
        // yields "Estesa 17" and 15 yields "6". Surrounding spaces in the key are ignored, and an
        // unknown key or a number of 40 gives an empty string.
        QCOMPARE(DescrizioneDaTabella(t, "Z13", 3), QStringLiteral("13"));
        QCOMPARE(DescrizioneDaTabella(t, "X", 3), QString());   // a short text: empty, no failure
        QCOMPARE(DescrizioneDaTabella(t, " 01 ", 1), QStringLiteral("Estesa 17"));
        QCOMPARE(DescrizioneDaTabella(t, "01", 15), QStringLiteral("6"));
        QCOMPARE(DescrizioneDaTabella(t, "99", 1), QString());
        QCOMPARE(DescrizioneDaTabella(t, "01", 40), QString());
        // Ricetta is false both for a known code and for a code absent from the tables.
        QVERIFY(!t.Ricetta("NR"));
        QVERIFY(!t.Ricetta("??"));
    }

    void datiRegionali()
    {
        // Offsets in the record: the date takes 0–7, and the flag at 23 precedes price digits
        // "00012" "500", read as "12,500". The record is padded to 40 characters before "S02".
        const QString riga = QStringLiteral("20240115" "S" "01" "A " "S" "01" "S" "RR" "S" "13 " "S" "00012" "500").leftJustified(40)
                             + QStringLiteral("S02");
        QCOMPARE(CatalogoFarmaci::PrezzoRegionale(riga), QStringLiteral("12,500"));
        TabelleFarmadati t;
        QVERIFY(t.Carica(db));
        const CatalogoFarmaci::DatiRegionali d = CatalogoFarmaci::DecodificaDR(riga, t);
        QCOMPARE(d.EntrataInVigore, QStringLiteral("15/01/2024"));
        QCOMPARE(d.Classe, QStringLiteral("A"));
        QCOMPARE(d.Prezzo, QStringLiteral("12,500"));
        QCOMPARE(d.NotaAIFA, QStringLiteral("13"));
        // A field whose flag is not "S" stays empty.
        const CatalogoFarmaci::DatiRegionali vuoto = CatalogoFarmaci::DecodificaDR(QString(riga).replace(23, 1, "N"), t);
        QCOMPARE(vuoto.Prezzo, QString());
        // The record is found by product + region + two blanks, named through Regioni.
        QVERIFY(esegui("INSERT INTO \"Note Generiche\" VALUES ('DR', ?, 1, ?)", {QStringLiteral("04415502412  "), riga}));
        const auto regioni = CatalogoFarmaci::RegioniConDati(db, 44155024).value();
        QCOMPARE(regioni.size(), 1);
        QCOMPARE(regioni.first().first, 12);
        QCOMPARE(regioni.first().second, QStringLiteral("Lazio"));
        // TestoDR returns the stored record unchanged for that product and region.
        QCOMPARE(CatalogoFarmaci::TestoDR(db, 44155024, 12).value(), riga);
    }

    void dosiEDoping()
    {
        // Tables 33 and 32 supply the long names of the unit "MG" and the route "OR" used by the
        // DD key below.
        QVERIFY(esegui("INSERT INTO \"Tabelle\" VALUES ('33', 'MG', 'mg', 'milligrammi', '', 1)"));
        QVERIFY(esegui("INSERT INTO \"Tabelle\" VALUES ('32', 'OR', 'orale', 'Via orale', '', 1)"));
        QVERIFY(esegui("INSERT INTO \"Note Generiche\" VALUES ('DD', 'A10BF01OR', 1, '       300.000MG')"));
        QVERIFY(esegui("INSERT INTO \"Note Generiche\" VALUES ('DD', 'A10BF01OR', 2, 'nota uno')"));
        TabelleFarmadati t;
        QVERIFY(t.Carica(db));
        const auto dosi = CatalogoFarmaci::DosiGiornaliere(db, t, "A10BF01").value();
        QCOMPARE(dosi.size(), 1);
        QCOMPARE(dosi.first().Dose, QStringLiteral("300,000"));
        QCOMPARE(dosi.first().UM, QStringLiteral("milligrammi"));
        QCOMPARE(dosi.first().Via, QStringLiteral("Via orale"));
        QCOMPARE(dosi.first().Note, QStringLiteral("nota uno"));
        // The first eight characters 20230102 become "02/01/2023" in the label; the reference
        // "RIF-1" is trimmed of its trailing blanks.
        const CatalogoFarmaci::MisuraDoping m = CatalogoFarmaci::DecodificaDP("20230102DMXX0122023RIF-1     S1 N1 ", t);
        QCOMPARE(m.Etichetta, QStringLiteral("DM 02/01/2023"));
        QCOMPARE(m.Riferimento, QStringLiteral("RIF-1"));
        QVERIFY(m.Fonte.endsWith(" n. 012 del 2023"));
    }
};

// No GUI is needed, so the tests run under a plain core application.
QTEST_GUILESS_MAIN(TestCatalogoFarmaci)
#include "tst_CatalogoFarmaci.moc"
