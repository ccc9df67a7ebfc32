/*
 * Tests for the ICD-9-CM catalogue: node levels and which entries are selectable, tree navigation,
 * code lookup, helper text functions, and the `RicercaCIM` search with its list model. One
 * `ArchivioTemporaneo` is built in `initTestCase` and kept for the whole class. Every query goes
 * through the connection named `TfrmDatiStile::cnStandards`, so `initTestCase` must run before any
 * other slot. The helpers `perCodice` and `conta` read `PatologieCIM` directly to get the entries
 * and counts the catalogue results are compared with. The `UPDATE` in `ricerca` writes notes into
 * this shared archive, and those notes stay in place for the slots that run after it.
 */
#include "data/UDatiStile.h"
#include "modules/record/CatalogoCIM.h"
#include "support/ArchivioTest.h"

#include <QSqlQuery>
#include <QtTest>

// The ICD-9-CM catalogue of the empty archive: levels, tree children, code lookup
// and the search list, which only ever offers diagnoses.
class TestCatalogoCIM : public QObject
{
    Q_OBJECT

    std::unique_ptr<ArchivioTemporaneo> m_archivio;
    // Passing `false` fetches the connection already registered under that name without asking Qt
    // to open it.
    QSqlDatabase db() const { return QSqlDatabase::database(TfrmDatiStile::cnStandards, false); }

    // One code can appear on more than one level (042 is both a category and its leaf), so rows
    // are scanned in ID order and the first one at the requested level wins. With no match it
    // returns a default `VoceCIM`, which `livelliESelezione` rejects through its `ID > 0` check.
    VoceCIM perCodice(const QString &codice, int livello)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT \"ID\" FROM \"PatologieCIM\" WHERE \"Cod_CIM\" = ? ORDER BY \"ID\""));
        q.addBindValue(codice);
        q.exec();
        while (q.next()) {
            // `Voce` may return nothing for an ID, so the result is checked before its level is
            // read.
            const auto v = CatalogoCIM::Voce(db(), q.value(0).toInt());
            if (v && v->Livello() == livello)
                return *v;
        }
        return {};
    }

    int conta(const QString &sql)
    {
        QSqlQuery q(db());
        // -1 marks a failed query or an empty result, which no real count can produce.
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }

private slots:
    void initTestCase()
    {
        // The archive is created once here, not per test, so every slot reads the same catalogue.
        m_archivio = std::make_unique<ArchivioTemporaneo>();
        QVERIFY2(m_archivio->pronto(), qPrintable(m_archivio->errore()));
    }
    void cleanupTestCase() { m_archivio.reset(); }

    void livelliESelezione_data()
    {
        QTest::addColumn<QString>("codice");
        QTest::addColumn<int>("livello");
        QTest::addColumn<bool>("selezionabile");
        QTest::addColumn<QString>("testoNodo");
        // Levels 1 and 2 are not selectable and levels 3 and 4 are. The expected texts end with
        // the code in brackets for levels 3 and 4, but not for the category.
        QTest::newRow("capitolo") << "240-279" << 1 << false
                                  << "Malattie delle ghiandole endocrine, della nutrizione e del metabolismo, e disturbi "
                                     "immunitari (240-279)";
        QTest::newRow("categoria") << "250" << 2 << false << "DIABETE MELLITO";
        QTest::newRow("sottocategoria") << "250.0" << 3 << true << "DIABETE MELLITO SENZA MENZIONE DI COMPLICANZE (250.0)";
        QTest::newRow("sottoclassificazione") << "250.00" << 4 << true
                                              << "DIABETE MELLITO,TIPO II O NON SPECIFICATO,NON DEFINITO SE SCOMPENSATO,"
                                                 "SENZA MENZIONE DI COMPLICAZIONI (250.00)";
        // A category without subdivisions is offered through its one leaf.
        QTest::newRow("categoria senza figli") << "042" << 2 << false
                                               << "INFEZIONE DA VIRUS DELLA IMMUNODEFICIENZA UMANA (HIV)";
        QTest::newRow("sua foglia") << "042" << 3 << true
                                    << "INFEZIONE DA VIRUS DELLA IMMUNODEFICIENZA UMANA (HIV) (042)";
    }
    void livelliESelezione()
    {
        QFETCH(QString, codice);
        QFETCH(int, livello);
        QFETCH(bool, selezionabile);
        QFETCH(QString, testoNodo);
        const VoceCIM v = perCodice(codice, livello);
        QVERIFY2(v.ID > 0, qPrintable(codice));
        QCOMPARE(v.Selezionabile(), selezionabile);
        QCOMPARE(CatalogoCIM::TestoNodo(v), testoNodo);
        // The path holds one ID per level, from the chapter down, and ends with the entry itself,
        // so a level-4 entry gives four IDs.
        QCOMPARE(CatalogoCIM::Percorso(v).size(), livello);
        QCOMPARE(CatalogoCIM::Percorso(v).last(), v.ID);
    }

    void figliDiOgniLivello()
    {
        const VoceCIM capitolo = perCodice("240-279", 1);
        const VoceCIM categoria = perCodice("250", 2);
        const VoceCIM sottocategoria = perCodice("250.0", 3);
        // The catalogue has 19 chapters.
        QCOMPARE(CatalogoCIM::Capitoli(db()).size(), 19);

        const QList<VoceCIM> categorie = CatalogoCIM::Figli(db(), capitolo);
        QVERIFY(std::any_of(categorie.cbegin(), categorie.cend(), [&](const VoceCIM &v) { return v.ID == categoria.ID; }));
        for (const VoceCIM &v : categorie)
            QCOMPARE(v.Livello(), 2);

        QStringList codici;
        for (const VoceCIM &v : CatalogoCIM::Figli(db(), categoria))
            codici << v.Cod_CIM;
        QCOMPARE(codici.first(), QStringLiteral("250.0"));
        QCOMPARE(codici.size(), 10);   // 250.0 ... 250.9

        codici.clear();
        for (const VoceCIM &v : CatalogoCIM::Figli(db(), sottocategoria))
            codici << v.Cod_CIM;
        // The four children of 250.0 must come back in code order.
        QCOMPARE(codici, QStringList({"250.00", "250.01", "250.02", "250.03"}));
        // A level-4 entry is a leaf and has no children.
        QVERIFY(CatalogoCIM::Figli(db(), perCodice("250.00", 4)).isEmpty());
    }

    void codiceSoloDiagnosi_data()
    {
        QTest::addColumn<QString>("scritto");
        QTest::addColumn<QString>("trovato");
        // Lookup returns only selectable entries: 042 resolves to its level-3 leaf, the code is
        // trimmed and upper-cased, and chapters, divided categories, empty text and unknown codes
        // give nothing.
        QTest::newRow("foglia di categoria") << "042" << "042";
        QTest::newRow("minuscole") << "v01.0" << "V01.0";
        QTest::newRow("spazi") << " 250.00 " << "250.00";
        QTest::newRow("capitolo") << "240-279" << "";
        QTest::newRow("categoria divisa") << "250" << "";
        QTest::newRow("vuoto") << "" << "";
        QTest::newRow("inesistente") << "999.99" << "";
    }
    void codiceSoloDiagnosi()
    {
        QFETCH(QString, scritto);
        QFETCH(QString, trovato);
        const auto v = CatalogoCIM::CercaCodice(db(), scritto);
        // A missing result compares as an empty string, which matches the rows that expect no
        // entry.
        QCOMPARE(v ? v->Cod_CIM : QString(), trovato);
        if (v)
            QVERIFY(v->Selezionabile());
    }

    void testiDiServizio()
    {
        // A code at the start of the text inside brackets is taken out. Otherwise the text is only
        // trimmed, and its case is kept ("v01.0" stays lower-case).
        QCOMPARE(CatalogoCIM::CodiceDaTesto("(250.00) DIABETE MELLITO"), QStringLiteral("250.00"));
        QCOMPARE(CatalogoCIM::CodiceDaTesto("  v01.0 "), QStringLiteral("v01.0"));
        // Tab, CR and LF each become one space, so "\r\n" turns into two spaces.
        QCOMPARE(CatalogoCIM::NotaSuUnaRiga("a\tb\r\nc"), QStringLiteral("a b  c"));
    }

    void ricerca_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<int>("modo");
        QTest::addColumn<bool>("note");
        QTest::addColumn<QString>("presente");   // a code that must be among the results
        QTest::addColumn<QString>("assente");    // one that must not
        const int contiene = int(ModoRicercaCIM::Contiene), iniziaPer = int(ModoRicercaCIM::IniziaPer);
        // In `Contiene` mode words may come in any order and are split on runs of spaces and
        // commas, accents are ignored, and every word must match. `IniziaPer` matches only the
        // start of the text.
        QTest::newRow("prefisso di codice") << "250.0" << contiene << false << "250.03" << "250.13";
        QTest::newRow("codice V minuscolo") << "v01" << iniziaPer << false << "V01.0" << "250.00";
        QTest::newRow("parola interna") << "chetoacidosi" << contiene << false << "250.11" << "250.00";
        QTest::newRow("senza accento") << "iperosmolarita" << contiene << false << "250.20" << "250.30";
        QTest::newRow("inizia per") << "diabete mellito,tipo i " << iniziaPer << false << "250.01" << "250.11";
        QTest::newRow("inizia per non trova parole interne") << "chetoacidosi" << iniziaPer << false << "" << "250.11";
        QTest::newRow("nota") << "segnalata" << contiene << true << "042" << "250.00";
        QTest::newRow("nota senza spunta") << "segnalata" << contiene << false << "" << "042";
        QTest::newRow("parole in ordine") << "diabete mellito senza" << contiene << false << "250.00" << "250.10";
        QTest::newRow("parole in altro ordine") << "senza  Diabete,MELLITO" << contiene << false << "250.01" << "250.11";
        QTest::newRow("parole senza accento") << "IPEROSMOLARITA diabete" << contiene << false << "250.20" << "250.30";
        QTest::newRow("una parola assente") << "diabete mellito gravidanza" << contiene << false << "" << "250.00";
        QTest::newRow("parola nella nota") << "malattia HIV segnalata" << contiene << true << "042" << "250.00";
    }
    void ricerca()
    {
        QFETCH(QString, testo);
        QFETCH(int, modo);
        QFETCH(bool, note);
        QFETCH(QString, presente);
        QFETCH(QString, assente);
        // A note on a diagnosis and on the chapters: only the diagnosis may come back.
        QSqlQuery q(db());
        // The `UPDATE` runs again for every data row with the same result, so repeating it changes
        // nothing.
        QVERIFY(q.exec("UPDATE \"PatologieCIM\" SET \"Note\" = 'Malattia segnalata' "
                       "WHERE \"Cod_CIM\" = '042' OR \"Liv1\" = 0"));
        RicercaCIM catalogo;
        QVERIFY(catalogo.Carica(db()));
        QStringList codici;
        for (int i : catalogo.Cerca(testo, ModoRicercaCIM(modo), note)) {
            const VoceCIM &v = catalogo.Voce(i);
            // A non-zero `Liv2` marks a diagnosis, and any other result fails the row.
            QVERIFY2(v.Liv2 != 0, qPrintable(v.Cod_CIM + " non è una diagnosi"));
            codici << v.Cod_CIM;
        }
        // An empty `presente` makes the row check absence only.
        if (!presente.isEmpty())
            QVERIFY2(codici.contains(presente), qPrintable(codici.mid(0, 10).join(',')));
        QVERIFY(!codici.contains(assente));
    }

    void ricercaVuotaTutteLeDiagnosi()
    {
        auto catalogo = RicercaCIM::Condivisa(db());
        QVERIFY(catalogo);
        // A second call must return the same shared instance, not a new catalogue.
        QCOMPARE(RicercaCIM::Condivisa(db()), catalogo);
        const int diagnosi = conta("SELECT count(*) FROM \"PatologieCIM\" WHERE \"Liv2\" <> 0");
        QVERIFY(diagnosi > 10000);
        QCOMPARE(catalogo->Totale(), diagnosi);
        // Text made only of spaces is treated as an empty search and returns every diagnosis.
        QCOMPARE(catalogo->Cerca("   ", ModoRicercaCIM::Contiene, true).size(), diagnosi);
        // Ordered by description.
        QVERIFY(catalogo->Voce(0).Descrizione <= catalogo->Voce(1).Descrizione);
    }

    void modelloDellaLista()
    {
        auto catalogo = RicercaCIM::Condivisa(db());
        ModelloRicercaCIM modello;
        modello.ImpostaCatalogo(catalogo);
        // "250.00" matches exactly one diagnosis, so the model has a single row to check.
        modello.ImpostaRisultati(catalogo->Cerca("250.00", ModoRicercaCIM::Contiene, false));
        QCOMPARE(modello.rowCount(), 1);
        // Column 1 holds the code and column 2 the description.
        QCOMPARE(modello.headerData(1, Qt::Horizontal).toString(), QStringLiteral("CIM"));
        QCOMPARE(modello.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Problema"));
        QCOMPARE(modello.data(modello.index(0, 1)).toString(), QStringLiteral("250.00"));
        QVERIFY(modello.data(modello.index(0, 2)).toString().startsWith("DIABETE MELLITO,TIPO II"));
    }
};

QTEST_MAIN(TestCatalogoCIM)
#include "tst_CatalogoCIM.moc"
