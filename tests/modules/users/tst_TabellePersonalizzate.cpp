/*
 * Tests the catalogue of lookup-table descriptions and the helpers built on it. Catalogo returns
 * the TInfoTabella list for one of two editions, and Cerca picks an entry by table name. Each
 * entry's field descriptions then drive the entry checks, the box sizes and the usage counts that
 * decide whether an entry may be deleted. Amounts are parsed into scaled integers and formatted
 * back, SelezioneSemplice builds a parameterised prefix query, and AvvisoTabelle broadcasts table
 * changes. The slots that touch data use ArchivioTemporaneo, so queries run against a real schema.
 */
#include "modules/users/TabellePersonalizzate.h"
#include "data/SelezioneSemplice.h"
#include "support/ArchivioTest.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// The catalogue of the user-editable lookup tables, the checks of an entry, tariffs,
// the entries still in use and the query of the simple selection form.
class TestTabellePersonalizzate : public QObject
{
    Q_OBJECT
private slots:
    void catalogo()
    {
        const QList<TInfoTabella> kestral = TabellePersonalizzate::Catalogo(false);
        // The general edition lists 32 tables. The occupational one, built with true, drops the
        // two at positions 12 and 13, giving 30.
        QCOMPARE(kestral.size(), 32);
        QCOMPARE(kestral.first().Didascalia, QStringLiteral("Alimentazione"));
        QCOMPARE(kestral.at(12).Didascalia, QStringLiteral("Esenzioni"));
        QCOMPARE(kestral.at(13).Didascalia, QStringLiteral("Grado di Istruzione"));
        QCOMPARE(kestral.last().Didascalia, QStringLiteral("Voci personali in fattura"));
        // The occupational edition has neither exemptions nor education.
        const QList<TInfoTabella> orlanda = TabellePersonalizzate::Catalogo(true);
        QCOMPARE(orlanda.size(), 30);
        for (const TInfoTabella &t : orlanda)
            QVERIFY(t.Didascalia != QLatin1String("Esenzioni") && t.Didascalia != QLatin1String("Grado di Istruzione"));

        const TInfoTabella &contatto = kestral.at(2);
        QCOMPARE(contatto.Didascalia, QStringLiteral("Allergeni (Contatto)"));
        // A filter is stored as one "field=value" text. CampoFiltro and ValoreFiltro split it into
        // its two sides, here IDCategoria and 5.
        QCOMPARE(contatto.Filtro, QStringLiteral("IDCategoria=5"));
        QCOMPARE(contatto.CampoFiltro(), QStringLiteral("IDCategoria"));
        QCOMPARE(contatto.ValoreFiltro(), QStringLiteral("5"));

        const TInfoTabella *vaccini = TabellePersonalizzate::Cerca(kestral, "ListaVaccini");
        QVERIFY(vaccini);
        QCOMPARE(vaccini->CampoChiave, QStringLiteral("IDVaccino"));
        // NumeroCampi counts the editable fields; the second one here is a check box with a short
        // grid caption.
        QCOMPARE(vaccini->NumeroCampi(), 2);
        QCOMPARE(vaccini->Campi.at(0).LunghezzaMassima, 250);
        QVERIFY(vaccini->Campi.at(1).CheckBox());
        QCOMPARE(vaccini->Campi.at(1).Didascalia, QStringLiteral("Obb."));

        // Cerca ignores square brackets and case: "[voci personali]" here and "Voci Personali" in
        // controlli find the same entry.
        const TInfoTabella *voci = TabellePersonalizzate::Cerca(kestral, "[voci personali]");
        QVERIFY(voci);
        QVERIFY(!voci->DatabaseLookups);
        QCOMPARE(voci->Campi.at(0).LunghezzaMinima, 3);
        QCOMPARE(voci->Campi.at(0).LunghezzaMassima, 10);
        QCOMPARE(voci->Campi.at(0).LarghezzaMinimaGriglia, 60);
        // The tariff box: 383 pixels wide, no length limit.
        QCOMPARE(TabellePersonalizzate::LarghezzaCasella(voci->Campi.at(1)), 383);
        QCOMPARE(TabellePersonalizzate::LimiteCasella(voci->Campi.at(1)), 0);
        // The description box is 80 pixels wide and limited to its maximum of 10 characters, while
        // the tariff's limit of 0 means no limit at all.
        QCOMPARE(TabellePersonalizzate::LarghezzaCasella(voci->Campi.at(0)), 80);
        QCOMPARE(TabellePersonalizzate::LimiteCasella(voci->Campi.at(0)), 10);

        const TInfoTabella *telefoni = TabellePersonalizzate::Cerca(kestral, "ListaDescrizioniTelefono");
        // The lookup tables do not share one key or field name, so each entry carries its own
        // CampoChiave and field names.
        QCOMPARE(telefoni->CampoChiave, QStringLiteral("IDTipo"));
        QCOMPARE(TabellePersonalizzate::Cerca(kestral, "ListaUDMLaboratorio")->Campi.at(0).NomeCampo, QStringLiteral("Unita"));
    }

    void controlli()
    {
        const QList<TInfoTabella> c = TabellePersonalizzate::Catalogo(false);
        const TInfoTabella *voci = TabellePersonalizzate::Cerca(c, "Voci Personali");
        // An empty tariff passes, so the amount is optional, and a three-letter description meets
        // its minimum.
        QCOMPARE(TabellePersonalizzate::Controlla(*voci, {"Vis", ""}), QString());
        // Spaces are trimmed before counting, so " Vi " has two characters and fails the minimum
        // of 3.
        QCOMPARE(TabellePersonalizzate::Controlla(*voci, {" Vi ", "25"}),
                 QStringLiteral("Il campo \"Descrizione Voce\" deve contenere almeno 3 caratteri"));
        QCOMPARE(TabellePersonalizzate::Controlla(*voci, {"Visita", "venti"}),
                 QStringLiteral("Il campo \"Tariffa €\" deve contenere un importo (ad esempio 25,50)"));
        const TInfoTabella *esenzioni = TabellePersonalizzate::Cerca(c, "ListaEsenzioni");
        // Fields are checked in order: the first that fails is told.
        QCOMPARE(TabellePersonalizzate::Controlla(*esenzioni, {"", ""}),
                 QStringLiteral("Il campo \"Codice\" deve contenere almeno 3 caratteri"));
        // Once the code is valid, the next field is checked; its minimum of 1 makes an empty name
        // fail.
        QCOMPARE(TabellePersonalizzate::Controlla(*esenzioni, {"048", ""}),
                 QStringLiteral("Il campo \"Nome Esenzione\" deve contenere almeno 1 caratteri"));
        const TInfoTabella *vaccini = TabellePersonalizzate::Cerca(c, "ListaVaccini");
        // Vaccine names have no minimum, so a single letter passes, and the empty check-box field
        // is accepted too.
        QCOMPARE(TabellePersonalizzate::Controlla(*vaccini, {"X", ""}), QString());
    }

    void importi_data()
    {
        QTest::addColumn<QString>("testo");
        // importo is the stored value: the amount times 10000, so 25 becomes 250000 and 25,5
        // becomes 255000. A null variant stands for no amount.
        QTest::addColumn<QVariant>("importo");
        QTest::addColumn<QString>("mostrato");
        QTest::newRow("intero") << "25" << QVariant(qint64(250000)) << "25,00";
        QTest::newRow("virgola") << "25,5" << QVariant(qint64(255000)) << "25,50";
        // A dot on its own acts as the decimal separator, while in "1.250,75" it is read as a
        // thousands separator, giving 12507500.
        QTest::newRow("punto") << "25.50" << QVariant(qint64(255000)) << "25,50";
        QTest::newRow("migliaia") << "1.250,75" << QVariant(qint64(12507500)) << "1.250,75";
        // The euro sign and the space after it are ignored.
        QTest::newRow("euro") << "€ 30" << QVariant(qint64(300000)) << "30,00";
        // Blank text is valid, with ok set to true, and gives a null value that formats back as an
        // empty string.
        QTest::newRow("vuoto") << "  " << QVariant() << "";
    }
    void importi()
    {
        QFETCH(QString, testo);
        QFETCH(QVariant, importo);
        QFETCH(QString, mostrato);
        bool ok = false;
        const QVariant v = TabellePersonalizzate::ImportoDaTesto(testo, &ok);
        QVERIFY(ok);
        QCOMPARE(v.isNull(), importo.isNull());
        if (!importo.isNull())
            QCOMPARE(v.toLongLong(), importo.toLongLong());
        // TestoImporto shows two decimals after a comma, with a dot between thousands, whatever
        // separator was typed.
        QCOMPARE(TabellePersonalizzate::TestoImporto(v), mostrato);
    }

    void importiSbagliati()
    {
        // The rejected inputs are a word, three decimal digits, several commas followed by a
        // letter, and a lone comma.
        for (const char *t : {"venti", "12,345", "1,2,3x", ","}) {
            // ok starts as true, so the test proves the parser sets it to false on failure rather
            // than leaving it untouched.
            bool ok = true;
            TabellePersonalizzate::ImportoDaTesto(QString::fromLatin1(t), &ok);
            QVERIFY2(!ok, t);
        }
    }

    void selezioneSemplice()
    {
        using namespace SelezioneSemplice;
        // Square brackets are removed and the name is double-quoted, so a table name with spaces
        // can be used in SQL.
        QCOMPARE(NomeTabellaSql("[Voci Personali]"), QStringLiteral("\"Voci Personali\""));
        QCOMPARE(NomeTabellaSql("ListaVaccini"), QStringLiteral("\"ListaVaccini\""));
        // The text is trimmed and % is appended for a prefix match. A % or _ typed by the user is
        // escaped with a backslash so that it matches literally.
        QCOMPARE(Modello(" ab "), QStringLiteral("ab%"));
        QCOMPARE(Modello("50%_x"), QStringLiteral("50\\%\\_x%"));
        QString condizione;
        QVariantList valori;
        // The filter text becomes a condition with quoted column names and ? placeholders. The
        // constants move into valori, in order of appearance, as integers or strings.
        QVERIFY(FiltroSql("Tariffa > 0", &condizione, &valori));
        QCOMPARE(condizione, QStringLiteral("\"Tariffa\" > ?"));
        QCOMPARE(valori, QVariantList{qlonglong(0)});
        QVERIFY(FiltroSql("IDCategoria=4 AND Nome='Tetano'", &condizione, &valori));
        QCOMPARE(condizione, QStringLiteral("\"IDCategoria\" = ? AND \"Nome\" = ?"));
        QCOMPARE(valori, (QVariantList{qlonglong(4), QStringLiteral("Tetano")}));
        // An empty filter succeeds with an empty condition, while a comparison that lacks its
        // value fails.
        QVERIFY(FiltroSql("", &condizione, &valori));
        QVERIFY(condizione.isEmpty());
        QVERIFY(!FiltroSql("Tariffa > ", &condizione, &valori));
    }

    // The simple selection's query on the archive: a prefix, ignoring case.
    void ricercaPerPrefisso()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        QVERIFY(a.esegui("INSERT INTO \"Voci Personali\" (\"Descrizione\", \"Tariffa\") VALUES ('Abaco', 10), "
                         "('abete', 20), ('Cabina', 30), ('ab_x', 40)"));
        QString condizione;
        QVariantList valori;
        QVERIFY(SelezioneSemplice::FiltroSql("Tariffa > 15", &condizione, &valori));
        QSqlQuery q(a.clinica());
        // The prefix pattern is bound first and the filter values after it, in the same order as
        // the placeholders in the generated query.
        q.prepare(SelezioneSemplice::Sql(a.clinica(), "[Voci Personali]", "Descrizione", condizione));
        q.addBindValue(SelezioneSemplice::Modello("ab"));
        for (const QVariant &v : valori)
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QStringList trovate;
        while (q.next())
            trovate << q.value("Descrizione").toString();
        // Abaco is excluded by the tariff filter, since 10 is not over 15, and Cabina by the
        // prefix. ab_x was inserted last but comes first, so the rows are returned sorted rather
        // than in insertion order.
        QCOMPARE(trovate, (QStringList{"ab_x", "abete"}));
    }

    // An entry named by records (a column, or a bit of a bit set) is in use.
    void utilizzi()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        const int p = a.nuovoPaziente("Rossi", "Ada");
        const QList<TInfoTabella> c = TabellePersonalizzate::Catalogo(false);
        const TInfoTabella *ritmo = TabellePersonalizzate::Cerca(c, "ListaRitmoCardiaco");
        // Entry 2 of the heart-rhythm list counts only once a visit stores it in its column, and
        // entry 3 stays unused.
        QCOMPARE(TabellePersonalizzate::Utilizzi(a.clinica(), *ritmo, 2), 0);
        QVERIFY(a.esegui("INSERT INTO \"Visite\" (\"IDPaziente\", \"IDRitmoCardiaco\") VALUES (?, 2)", {p}));
        QCOMPARE(TabellePersonalizzate::Utilizzi(a.clinica(), *ritmo, 2), 1);
        QCOMPARE(TabellePersonalizzate::Utilizzi(a.clinica(), *ritmo, 3), 0);

        const TInfoTabella *sonno = TabellePersonalizzate::Cerca(c, "ListaSonno");
        QVERIFY(a.esegui("INSERT INTO \"AnamnesiFisiologicaGenerale\" (\"IDPaziente\", \"IDSonno\") VALUES (?, 4)", {p}));
        // The sleep entries are bits of one stored value: 4 marks entry 3 but not entry 2, and an
        // entry number as large as 70 returns 0 instead of failing.
        QCOMPARE(TabellePersonalizzate::Utilizzi(a.clinica(), *sonno, 3), 1);
        QCOMPARE(TabellePersonalizzate::Utilizzi(a.clinica(), *sonno, 2), 0);
        QCOMPARE(TabellePersonalizzate::Utilizzi(a.clinica(), *sonno, 70), 0);

        // Every patient has a row per disease: only a ticked one uses it.
        const TInfoTabella *patologie = TabellePersonalizzate::Cerca(c, "ListaPatologieAnamnesiFamiliare");
        QVERIFY(a.esegui("INSERT INTO \"AnamnesiFamiliarePatologie\" (\"IDPaziente\", \"IDPatologia\") VALUES (?, 1)", {p}));
        // The row exists but no relative is ticked, so the disease is not in use yet. Setting
        // Sorelle to 1 makes it count.
        QCOMPARE(TabellePersonalizzate::Utilizzi(a.clinica(), *patologie, 1), 0);
        QVERIFY(a.esegui("UPDATE \"AnamnesiFamiliarePatologie\" SET \"Sorelle\" = 1"));
        QCOMPARE(TabellePersonalizzate::Utilizzi(a.clinica(), *patologie, 1), 1);

        // Every catalogue entry's count runs on the archive.
        for (const TInfoTabella &t : c) {
            QString errore;
            // Running every catalogue entry against the real schema catches a table or column that
            // the schema lacks, because a failing count comes back negative together with its
            // error text.
            QVERIFY2(TabellePersonalizzate::Utilizzi(a.clinica(), t, 1, &errore) >= 0, qPrintable(t.Didascalia + ": " + errore));
        }
        // The count is written into the text of the message.
        QCOMPARE(TabellePersonalizzate::MessaggioVoceInUso(2),
                 QStringLiteral("La voce selezionata è usata in 2 schede dei pazienti: non può essere eliminata."));
    }

    // An exemption of the catalogue is named by a patient's exemptions, by therapies,
    // free prescriptions, the services of a request and the service associations.
    void utilizziEsenzione_data()
    {
        QTest::addColumn<QString>("insert");
        // :p and :r are replaced as plain text by the test; they are not bound parameters.
        QTest::newRow("esenzione del paziente") << "INSERT INTO \"Esenzioni\" (\"IDPaziente\", \"IDEsenzione\") VALUES (:p, 7)";
        QTest::newRow("terapia") << "INSERT INTO \"Terapie\" (\"IDPaziente\", \"IDEsenzione\") VALUES (:p, 7)";
        QTest::newRow("ricetta libera") << "INSERT INTO \"RicetteLibere\" (\"IDPaziente\", \"IDEsenzione\") VALUES (:p, 7)";
        QTest::newRow("prestazione di una richiesta")
            << "INSERT INTO \"Prestazioni per Richiesta\" (\"IDRichiesta\", \"CodicePrestazione\", \"IDEsenzione\") "
               "VALUES (:r, 1, 7)";
        QTest::newRow("associazione con una prestazione")
            << "INSERT INTO \"Associazioni Esenzioni-Prestazioni\" (\"IDEsenzione\", \"CodicePrestazione\") VALUES (7, 1)";
    }
    void utilizziEsenzione()
    {
        QFETCH(QString, insert);
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        const int p = a.nuovoPaziente("Rossi", "Ada");
        // A request is created first so that the service row has a request to belong to.
        QVERIFY(a.esegui("INSERT INTO \"Richieste ed Accertamenti\" (\"IDPaziente\") VALUES (?)", {p}));
        const int r = a.valore("SELECT max(\"IDRichiesta\") FROM \"Richieste ed Accertamenti\"").toInt();
        const QList<TInfoTabella> c = TabellePersonalizzate::Catalogo(false);
        const TInfoTabella *esenzioni = TabellePersonalizzate::Cerca(c, "ListaEsenzioni");
        // Exemption 7 is unused before the insert and used once after it, while 8 stays at 0, so
        // each of these tables is matched on the exemption ID.
        QCOMPARE(TabellePersonalizzate::Utilizzi(a.clinica(), *esenzioni, 7), 0);
        // replace works on the fetched copy, so each data row starts from its own text.
        QVERIFY(a.esegui(insert.replace(":p", QString::number(p)).replace(":r", QString::number(r))));
        QCOMPARE(TabellePersonalizzate::Utilizzi(a.clinica(), *esenzioni, 7), 1);
        QCOMPARE(TabellePersonalizzate::Utilizzi(a.clinica(), *esenzioni, 8), 0);
    }

    void avviso()
    {
        // The spy listens on the shared instance through which Modificata signals.
        QSignalSpy spia(AvvisoTabelle::Istanza(), &AvvisoTabelle::tabellaModificata);
        AvvisoTabelle::Modificata("[Voci Personali]");
        QCOMPARE(spia.size(), 1);
        // The signal carries the table name without its square brackets.
        QCOMPARE(spia.first().first().toString(), QStringLiteral("Voci Personali"));
        // Riguarda matches names ignoring case and brackets, and two different tables never match.
        QVERIFY(AvvisoTabelle::Riguarda("voci personali", "[Voci Personali]"));
        QVERIFY(!AvvisoTabelle::Riguarda("ListaSonno", "ListaSport"));
    }
};

// Creates a full application object, unlike the two user tests.
QTEST_MAIN(TestTabellePersonalizzate)
#include "tst_TabellePersonalizzate.moc"
