/*
 * Checks a prescription against the patient's allergies and running therapies, and reads a
 * product's prescribing information, all against one temporary archive. initTestCase must run
 * first: it creates the archive, two patients, the principles and products that every test names
 * by the enum codes. Each test then adds its own allergies, therapies or interaction pairs and
 * calls the checks, while cleanup() empties those three tables after every test function and data
 * row, so no row carries over. Tests that touch other tables (the starting interaction table, the
 * Farmaci table, Tabelle, Note Generiche) restore or delete what they changed themselves.
 */
#include "core/Orologio.h"
#include "data/CatalogoFarmaci.h"
#include "data/UDatiStile.h"
#include "modules/therapy/ControlliTerapia.h"
#include "support/ArchivioTest.h"

#include <QtTest>

// The allergy and interaction checks of a prescription over a small catalogue of
// our own, and the prescribing information (notes, pieces, regional record).
class TestControlliTerapia : public QObject
{
    Q_OBJECT

    std::unique_ptr<ArchivioTemporaneo> m_a;
    // Patient keys returned by nuovoPaziente; m_altro owns rows that must never match a check run
    // for m_paziente.
    int m_paziente = 0, m_altro = 0;

    // Product keys written to Farmaci by farmaco() in initTestCase. FUORI_CATALOGO is never
    // inserted, so a therapy naming it stands for a product missing from the catalogue.
    enum : qint64 {
        AMOXIL = 900000011, PENICILLINA = 900000012, BRUFEN = 900000013, SENZA_PA1 = 900000014,
        SENZA_PA2 = 900000015, COUMADIN = 900000016, AMOXI_GEN = 900000017, ANALGESICO = 900000018, NOTA = 900000019,
        MISTO_J = 900000020, MISTO_M = 900000021, SIMVASTATINA = 900000022, CLARITROMICINA = 900000023,
        PRAVASTATINA = 900000024, SIMVA_EZETIMIBE = 900000025, AZATIOPRINA = 900000026, ALLOPURINOLO = 900000027,
        FUORI_CATALOGO = 900000099
    };
    // Principle keys written to "Principi Attivi" in initTestCase; they go into the products'
    // PrincipioAttivo, the therapies' CodicePA, allergies and interaction pairs.
    enum { pAMOXICILLINA = 990001, pIBUPROFENE = 990002, pWARFARIN = 990003, pPARACETAMOLO = 990004, pBENZILPEN = 990005,
           pMISTO = 990006, pSIMVASTATINA = 990007, pCLARITROMICINA = 990008, pPRAVASTATINA = 990009,
           pSIMVA_EZETIMIBE = 990010, pAZATIOPRINA = 990011, pALLOPURINOLO = 990012 };

    // Dereferences the archive, so it is valid only between initTestCase and cleanupTestCase.
    ArchivioTemporaneo &a() { return *m_a; }
    // The principle is a QVariant so a null one can be stored, as for the two products without a
    // principle. A failed QVERIFY here returns only from this helper, though the failure is still
    // recorded for the test.
    void farmaco(qint64 codice, const QString &nome, const QVariant &principio, const QString &atc)
    {
        QVERIFY(a().esegui("INSERT INTO \"Farmaci\" (\"CodiceProdotto\", \"Descrizione\", \"PrincipioAttivo\", \"ATCGMP\") "
                           "VALUES (?, ?, ?, ?)",
                           {codice, nome, principio, atc}));
    }
    // Writes a therapy starting giorniFa days before today and returns its key. Modalita follows
    // the callers: 0 by product, 1 by principle (product 0), 2 by both. The returned key is the
    // highest IDTerapia, which is the row just written as long as nothing else inserts in between.
    int terapia(int paziente, qint64 prodotto, int principio, int modalita, bool daStampare, bool continuativa, int giorniFa,
                int nGiorni)
    {
        // The start date goes in as ISO text computed from Orologio::Oggi(), the same clock
        // CercaInterazioni is given below.
        a().esegui("INSERT INTO \"Terapie\" (\"IDPaziente\", \"DataInizio\", \"IDFarmaco\", \"CodicePA\", "
                   "\"ModalitaPrescrizione\", \"DaStampare\", \"Continuativa\", \"nGiorni\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                   {paziente, Orologio::Oggi().addDays(-giorniFa).toString(Qt::ISODate), prodotto, principio, modalita,
                    daStampare ? 1 : 0, continuativa ? 1 : 0, nGiorni});
        return a().valore("SELECT max(\"IDTerapia\") FROM \"Terapie\"").toInt();
    }

private slots:
    // Runs once before all tests; every later test depends on the rows written here.
    void initTestCase()
    {
        m_a = std::make_unique<ArchivioTemporaneo>(1);
        // Stops the whole run with the archive's own error text if it could not be prepared.
        QVERIFY2(a().pronto(), qPrintable(a().errore()));
        m_paziente = a().nuovoPaziente("Rossi", "Anna");
        m_altro = a().nuovoPaziente("Bianchi", "Luca");
        // The first element names std::pair so the braced list deduces one pair type and the rest
        // convert to it; each pair becomes a row of "Principi Attivi".
        for (auto [codice, nome] : {std::pair{pAMOXICILLINA, "amoxicillina"}, {pIBUPROFENE, "ibuprofene"},
                                    {pWARFARIN, "warfarin"}, {pPARACETAMOLO, "paracetamolo"}, {pBENZILPEN, "benzilpenicillina"},
                                    {pMISTO, "principio di due classi"}, {pSIMVASTATINA, "simvastatina"},
                                    {pCLARITROMICINA, "claritromicina"}, {pPRAVASTATINA, "pravastatina"},
                                    {pSIMVA_EZETIMIBE, "simvastatina/ezetimibe"}, {pAZATIOPRINA, "azatioprina"},
                                    {pALLOPURINOLO, "allopurinolo"}})
            QVERIFY(a().esegui("INSERT INTO \"Principi Attivi\" (\"Codice\", \"Descrizione\") VALUES (?, ?)", {codice, nome}));
        // AMOXIL and AMOXI_GEN share amoxicillin and ATC J01CA04, which lets the allergy rows tell
        // "same product" from "same principle".
        farmaco(AMOXIL, "AMOXIL*12CPR 1G", pAMOXICILLINA, "J01CA04");
        farmaco(AMOXI_GEN, "AMOXICILLINA GEN*12CPR 1G", pAMOXICILLINA, "J01CA04");
        farmaco(PENICILLINA, "PENICILLINA*1F", pBENZILPEN, "J01CE01");
        farmaco(BRUFEN, "BRUFEN*30CPR 400MG", pIBUPROFENE, "M01AE01");
        // No principle and an empty ATC code: only an allergy to this very product can match it.
        farmaco(SENZA_PA1, "OMEOPATICO UNO", QVariant(), "");
        farmaco(SENZA_PA2, "OMEOPATICO DUE", QVariant(), "");
        farmaco(COUMADIN, "COUMADIN*30CPR 5MG", pWARFARIN, "B01AA03");
        farmaco(ANALGESICO, "ANALGESICO*10CPR", pPARACETAMOLO, "N02B");
        // One principle whose products sit in two ATC classes.
        farmaco(MISTO_J, "MISTO J*10CPR", pMISTO, "J01CA99");
        farmaco(MISTO_M, "MISTO M*10CPR", pMISTO, "M01AE99");
        farmaco(SIMVASTATINA, "SIMVASTATINA*28CPR 20MG", pSIMVASTATINA, "C10AA01");
        farmaco(CLARITROMICINA, "CLARITROMICINA*14CPR 500MG", pCLARITROMICINA, "J01FA09");
        farmaco(PRAVASTATINA, "PRAVASTATINA*14CPR 20MG", pPRAVASTATINA, "C10AA03");
        farmaco(SIMVA_EZETIMIBE, "SIMVASTATINA EZETIMIBE*30CPR", pSIMVA_EZETIMIBE, "C10BA02");
        farmaco(AZATIOPRINA, "AZATIOPRINA*50CPR 50MG", pAZATIOPRINA, "L04AX01");
        farmaco(ALLOPURINOLO, "ALLOPURINOLO*30CPR 300MG", pALLOPURINOLO, "M04AA01");
        // The archive's catalogue carries the ATC tree.
        QVERIFY(a().valore("SELECT COUNT(*) FROM \"ATC GMP\" WHERE \"Codice\" IN ('J01C', 'J01CA')").toInt() == 2);
    }
    // Destroying the ArchivioTemporaneo ends the archive; a() must not be called after this.
    void cleanupTestCase() { m_a.reset(); }
    // Qt calls this after each test function and after each data row, so every row starts with no
    // allergies, therapies or supplier interactions. Patients, products, principles and the other
    // tables are left as they are.
    void cleanup()
    {
        a().esegui("DELETE FROM \"AnamnesiAllergologica\"");
        a().esegui("DELETE FROM \"Terapie\"");
        a().esegui("DELETE FROM \"Interazioni\"");
    }

    // Categories as the rows use them: 1 an allergy to a product, 2 to a principle, 3 to an ATC
    // class held in ClasseATC, 4 one that never matches. A class matches when it is a prefix of
    // the prescribed product's ATC code: "J01C" covers J01CA04 and J01CE01, while "N02BE01" does
    // not cover N02B and an empty class covers nothing.
    void allergie_data()
    {
        QTest::addColumn<int>("categoria");
        QTest::addColumn<qint64>("allergene");
        QTest::addColumn<QString>("classe");
        QTest::addColumn<bool>("chiusa");
        QTest::addColumn<bool>("altroPaziente");
        QTest::addColumn<qint64>("prodotto");   // 0: prescribed by principle
        QTest::addColumn<int>("principio");
        QTest::addColumn<bool>("atteso");
        QTest::newRow("stesso farmaco") << 1 << qint64(AMOXIL) << "" << false << false << qint64(AMOXIL) << 0 << true;
        QTest::newRow("farmaco dello stesso principio") << 1 << qint64(AMOXIL) << "" << false << false << qint64(AMOXI_GEN) << 0 << true;
        QTest::newRow("farmaco di altro principio") << 1 << qint64(AMOXIL) << "" << false << false << qint64(BRUFEN) << 0 << false;
        QTest::newRow("principio") << 2 << qint64(pAMOXICILLINA) << "" << false << false << qint64(AMOXIL) << 0 << true;
        QTest::newRow("principio diverso") << 2 << qint64(pIBUPROFENE) << "" << false << false << qint64(AMOXIL) << 0 << false;
        QTest::newRow("classe ATC prefisso") << 3 << qint64(0) << "J01C" << false << false << qint64(AMOXIL) << 0 << true;
        QTest::newRow("classe penicilline su penicillina") << 3 << qint64(0) << "J01C" << false << false << qint64(PENICILLINA) << 0 << true;
        QTest::newRow("classe ATC altra") << 3 << qint64(0) << "N02" << false << false << qint64(AMOXIL) << 0 << false;
        QTest::newRow("classe più lunga del codice") << 3 << qint64(0) << "N02BE01" << false << false << qint64(ANALGESICO) << 0 << false;
        QTest::newRow("classe ATC vuota") << 3 << qint64(0) << "" << false << false << qint64(AMOXIL) << 0 << false;
        QTest::newRow("altra categoria mai") << 4 << qint64(AMOXIL) << "" << false << false << qint64(AMOXIL) << 0 << false;
        // A DataFine in the past closes the allergy, so it no longer matches.
        QTest::newRow("allergia terminata") << 2 << qint64(pAMOXICILLINA) << "" << true << false << qint64(AMOXIL) << 0 << false;
        QTest::newRow("due farmaci senza principio") << 1 << qint64(SENZA_PA1) << "" << false << false << qint64(SENZA_PA2) << 0 << false;
        QTest::newRow("lo stesso farmaco senza principio") << 1 << qint64(SENZA_PA1) << "" << false << false << qint64(SENZA_PA1) << 0 << true;
        QTest::newRow("per principio: classe") << 3 << qint64(0) << "J01C" << false << false << qint64(0) << int(pAMOXICILLINA) << true;
        QTest::newRow("per principio: principio") << 2 << qint64(pAMOXICILLINA) << "" << false << false << qint64(0) << int(pAMOXICILLINA) << true;
        QTest::newRow("per principio: farmaco") << 1 << qint64(AMOXIL) << "" << false << false << qint64(0) << int(pAMOXICILLINA) << true;
        QTest::newRow("allergia di un altro paziente") << 2 << qint64(pAMOXICILLINA) << "" << false << true << qint64(AMOXIL) << 0 << false;
        // The class is compared after upper-casing and dropping spaces, so " j01 c" works as
        // "J01C".
        QTest::newRow("classe minuscola con spazi") << 3 << qint64(0) << " j01 c" << false << false << qint64(AMOXIL) << 0 << true;
        // By principle, the class may name any of the principle's products.
        QTest::newRow("per principio: classe di un prodotto") << 3 << qint64(0) << "J01C" << false << false << qint64(0) << int(pMISTO) << true;
        QTest::newRow("per principio: classe dell'altro prodotto") << 3 << qint64(0) << "M01A" << false << false << qint64(0) << int(pMISTO) << true;
        QTest::newRow("per principio: classe di nessun prodotto") << 3 << qint64(0) << "N02" << false << false << qint64(0) << int(pMISTO) << false;
        // Mode 2 (product and principle): both are checked.
        QTest::newRow("modo 2: principio della prescrizione") << 2 << qint64(pAMOXICILLINA) << "" << false << false << qint64(BRUFEN) << int(pAMOXICILLINA) << true;
        QTest::newRow("modo 2: principio del prodotto") << 2 << qint64(pIBUPROFENE) << "" << false << false << qint64(BRUFEN) << int(pAMOXICILLINA) << true;
        QTest::newRow("modo 2: classe del principio") << 3 << qint64(0) << "J01C" << false << false << qint64(BRUFEN) << int(pAMOXICILLINA) << true;
        QTest::newRow("modo 2: farmaco del principio") << 1 << qint64(AMOXI_GEN) << "" << false << false << qint64(BRUFEN) << int(pAMOXICILLINA) << true;
        QTest::newRow("modo 2: nessuno dei due") << 2 << qint64(pWARFARIN) << "" << false << false << qint64(BRUFEN) << int(pAMOXICILLINA) << false;
        // A product gone from the catalogue, prescribed with its principle: the principle is still checked.
        QTest::newRow("fuori catalogo: principio") << 2 << qint64(pAMOXICILLINA) << "" << false << false << qint64(FUORI_CATALOGO) << int(pAMOXICILLINA) << true;
    }
    void allergie()
    {
        QFETCH(int, categoria);
        QFETCH(qint64, allergene);
        QFETCH(QString, classe);
        QFETCH(bool, chiusa);
        QFETCH(bool, altroPaziente);
        QFETCH(qint64, prodotto);
        QFETCH(int, principio);
        QFETCH(bool, atteso);
        // Allergia is 1 here, so each row is an allergy rather than an intolerance; only the
        // closed row gets a DataFine.
        QVERIFY(a().esegui("INSERT INTO \"AnamnesiAllergologica\" (\"IDPaziente\", \"Allergia\", \"IDCategoria\", \"IDAllergene\", "
                           "\"ClasseATC\", \"DataFine\") VALUES (?, 1, ?, ?, ?, ?)",
                           {altroPaziente ? m_altro : m_paziente, categoria, allergene, classe,
                            chiusa ? QVariant(QStringLiteral("2020-01-01")) : QVariant()}));
        // The key of the allergy just written, which the check must return alone when it matches.
        const int id = a().valore("SELECT max(\"ID\") FROM \"AnamnesiAllergologica\"").toInt();
        // The prescription just saved, found by its key.
        const int terapia = this->terapia(m_paziente, prodotto, principio, prodotto ? (principio ? 2 : 0) : 1, true, false, 0, 1);
        // value() throws std::bad_optional_access if the therapy's drug cannot be read, which ends
        // the test with an error.
        const FarmacoInEsame f = FarmacoDellaTerapia(a().clinica(), terapia).value();
        QList<AllergiaPaziente> allergie;
        QString errore;
        // Only m_paziente's allergies are read, which is why the other patient's row yields an
        // empty list.
        QVERIFY2(AllergiePaziente(a().clinica(), m_paziente, &allergie, &errore), qPrintable(errore));
        // AllergieCorrispondenti returns the keys of the matching allergies, so a match is the
        // list holding just this row's key.
        QCOMPARE(AllergieCorrispondenti(allergie, f), atteso ? QList<int>{id} : QList<int>{});
    }

    // The warning finishes its sentence: each matching allergy, and why it matches.
    void testoAllergie_data()
    {
        QTest::addColumn<QVariantList>("allergie");   // per allergy: category, allergen, class, allergy (not intolerance)
        QTest::addColumn<qint64>("prodotto");
        QTest::addColumn<QString>("atteso");
        // Both expected openings show how a product name is printed: "AMOXIL*12CPR 1G" becomes
        // "AMOXIL 12 CPR 1 G".
        const QString principio =
            QStringLiteral("Attenzione : il farmaco AMOXIL 12 CPR 1 G contiene il principio attivo amoxicillina che risulta "
                           "presente nelle seguenti allergie del paziente Zoè Verdi: ");
        // When any matching allergy is to an ATC class, the sentence opens this way, naming the
        // principle and the product's ATC code, even if another match is by principle.
        const QString classe = QStringLiteral("Attenzione : il farmaco AMOXIL 12 CPR 1 G (principio attivo amoxicillina, "
                                              "codice ATC J01CA04) corrisponde alle seguenti allergie del paziente Zoè Verdi: ");
        QTest::newRow("stesso farmaco") << QVariantList{QVariantList{1, AMOXIL, "", true}} << qint64(AMOXIL)
                                        << principio + "AMOXIL 12 CPR 1 G (allergia: stesso farmaco).";
        QTest::newRow("farmaco dello stesso principio")
            << QVariantList{QVariantList{1, AMOXI_GEN, "", false}} << qint64(AMOXIL)
            << principio + "AMOXICILLINA GEN 12 CPR 1 G (intolleranza: farmaco con lo stesso principio attivo).";
        QTest::newRow("principio") << QVariantList{QVariantList{2, pAMOXICILLINA, "", true}} << qint64(AMOXIL)
                                   << principio + "amoxicillina (allergia: stesso principio attivo).";
        QTest::newRow("classe ATC")
            << QVariantList{QVariantList{3, 0, "j01c", true}} << qint64(AMOXIL)
            << classe + "J01C - %1 (allergia: il farmaco appartiene alla classe ATC J01C).";
        // Matches are joined with "; " and end with "."; the ibuprofen allergy is left out, and
        // the class row is an intolerance because its flag is false.
        QTest::newRow("principio e classe, l'altra no")
            << QVariantList{QVariantList{2, pAMOXICILLINA, "", true}, QVariantList{3, 0, "J01C", false},
                            QVariantList{2, pIBUPROFENE, "", true}}
            << qint64(AMOXIL)
            << classe + "amoxicillina (allergia: stesso principio attivo); J01C - %1 (intolleranza: il farmaco appartiene alla classe ATC J01C).";
    }
    void testoAllergie()
    {
        QFETCH(QVariantList, allergie);
        QFETCH(qint64, prodotto);
        QFETCH(QString, atteso);
        // Each row gets a fresh patient whose name appears in the expected text; these patients
        // are not removed.
        const int paziente = a().nuovoPaziente("Verdi", "Zoè");
        for (const QVariant &v : allergie) {
            const QVariantList r = v.toList();
            // The fourth field fills Allergia: 1 for an allergy, 0 for an intolerance, which picks
            // the word inside the brackets.
            QVERIFY(a().esegui("INSERT INTO \"AnamnesiAllergologica\" (\"IDPaziente\", \"Allergia\", \"IDCategoria\", "
                               "\"IDAllergene\", \"ClasseATC\") VALUES (?, ?, ?, ?, ?)",
                               {paziente, r.at(3).toBool() ? 1 : 0, r.at(0), r.at(1), r.at(2)}));
        }
        // The drug is read straight from the product, with no therapy row written.
        const FarmacoInEsame f = LeggiFarmacoInEsame(a().clinica(), prodotto, 0).value();
        QString errore;
        const auto corrispondenti = AllergieCorrispondentiNominate(a().clinica(), DBLookups(), paziente, f, &errore);
        // A nullopt result means the allergies could not be read; the error text is printed.
        QVERIFY2(corrispondenti.has_value(), qPrintable(errore));
        // The class is named as the catalogue names it.
        const QString nomeClasse = a().valore("SELECT \"Descrizione\" FROM \"ATC GMP\" WHERE \"Codice\" = 'J01C'").toString();
        // Expected texts holding %1 get the class name read from the catalogue, so the test does
        // not fix that text.
        QCOMPARE(TestoVerificaAllergie(f, "Zoè Verdi", *corrispondenti), atteso.contains("%1") ? atteso.arg(nomeClasse) : atteso);
    }

    // A prescribed product no longer in the catalogue is said, never passed silently.
    void nonInCatalogo_data()
    {
        QTest::addColumn<qint64>("prodotto");
        QTest::addColumn<int>("principio");
        QTest::addColumn<int>("modalita");
        QTest::addColumn<bool>("atteso");
        QTest::newRow("prodotto presente") << qint64(AMOXIL) << 0 << 0 << false;
        QTest::newRow("prodotto assente") << qint64(FUORI_CATALOGO) << 0 << 0 << true;
        QTest::newRow("prodotto assente, modo 2") << qint64(FUORI_CATALOGO) << int(pAMOXICILLINA) << 2 << true;
        QTest::newRow("per principio") << qint64(0) << int(pAMOXICILLINA) << 1 << false;
    }
    void nonInCatalogo()
    {
        QFETCH(qint64, prodotto);
        QFETCH(int, principio);
        QFETCH(int, modalita);
        QFETCH(bool, atteso);
        // A single-day therapy starting today, printed or not only as daStampare says.
        const int id = terapia(m_paziente, prodotto, principio, modalita, true, false, 0, 1);
        QString errore;
        const std::optional<FarmacoInEsame> f = FarmacoDellaTerapia(a().clinica(), id, &errore);
        // A product missing from the catalogue still yields a drug: it is the NonInCatalogo flag,
        // not a failure, that reports it. A therapy by principle alone has no product to miss, so
        // it is never flagged.
        QVERIFY2(f.has_value(), qPrintable(errore));
        QCOMPARE(f->NonInCatalogo, atteso);
        QCOMPARE(TestoFarmacoNonInCatalogo(), QStringLiteral("controllo non eseguito: farmaco non presente nel catalogo"));
    }

    // An ATC class is accepted only when the catalogue's tree holds it, normalised.
    void classeATC_data()
    {
        // ControllaClasseATC upper-cases and strips spaces, then accepts the result only if it is
        // a node of the catalogue's tree: "JO1C" with a letter O and the bare prefix "J0" are both
        // refused.
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("attesa");   // empty: refused
        QTest::newRow("classe esistente") << "J01C" << "J01C";
        QTest::newRow("minuscole e spazi") << " j01 c " << "J01C";
        QTest::newRow("sottogruppo chimico") << "J01CA" << "J01CA";
        QTest::newRow("zero scritto come O") << "JO1C" << "";
        QTest::newRow("classe assente") << "Z99" << "";
        QTest::newRow("vuota") << "  " << "";
        QTest::newRow("prefisso che non è un nodo") << "J0" << "";
    }
    void classeATC()
    {
        QFETCH(QString, testo);
        QFETCH(QString, attesa);
        QString messaggio;
        const std::optional<QString> classe = ControllaClasseATC(a().clinica(), testo, &messaggio);
        // Every refusal must come with a message for the user; an accepted class is returned
        // normalised.
        if (attesa.isEmpty()) {
            QVERIFY(!classe);
            QVERIFY(!messaggio.isEmpty());
        } else {
            QVERIFY2(classe.has_value(), qPrintable(messaggio));
            QCOMPARE(*classe, attesa);
        }
    }

    void interazioni_data()
    {
        QTest::addColumn<qint64>("prodottoTerapia");
        QTest::addColumn<int>("principioTerapia");
        QTest::addColumn<bool>("daStampare");
        QTest::addColumn<bool>("continuativa");
        QTest::addColumn<int>("giorniFa");
        QTest::addColumn<int>("nGiorni");
        QTest::addColumn<bool>("altroPaziente");
        QTest::addColumn<qint64>("prodotto");   // the new prescription; 0: by principle
        QTest::addColumn<int>("principio");
        QTest::addColumn<QString>("atteso");    // "Farmaco|Principio|Interazione", empty for none
        // Farmaco and Principio in each result row are those of the running therapy, not of the
        // new prescription.
        const QString coumadin = QStringLiteral("COUMADIN 30 CPR 5 MG|warfarin|Effetto anticoagulante aumentato");
        // A continuous therapy still counts 400 days after it began.
        QTest::newRow("continuativa in corso") << qint64(COUMADIN) << 0 << false << true << 400 << 0 << false << qint64(AMOXIL) << 0 << coumadin;
        // A fixed therapy counts up to and including its last day: started 30 days ago for 30
        // days, today is still covered; started 31 days ago, its last day was yesterday and no row
        // is expected.
        QTest::newRow("30 giorni iniziata 30 giorni fa") << qint64(COUMADIN) << 0 << false << false << 30 << 30 << false << qint64(AMOXIL) << 0 << coumadin;
        QTest::newRow("30 giorni iniziata 31 giorni fa") << qint64(COUMADIN) << 0 << false << false << 31 << 30 << false << qint64(AMOXIL) << 0 << "";
        // A therapy still waiting to be printed counts as running whatever its dates.
        QTest::newRow("in attesa di stampa") << qint64(COUMADIN) << 0 << true << false << 400 << 1 << false << qint64(AMOXIL) << 0 << coumadin;
        // For a running therapy by principle, the Farmaco field holds the principle's name.
        QTest::newRow("terapia per principio") << qint64(0) << int(pWARFARIN) << false << true << 10 << 0 << false << qint64(AMOXIL) << 0
                                               << "warfarin|warfarin|Effetto anticoagulante aumentato";
        QTest::newRow("prescrizione per principio") << qint64(COUMADIN) << 0 << false << true << 10 << 0 << false << qint64(0)
                                                    << int(pAMOXICILLINA) << coumadin;
        // Here warfarin is the new prescription and ibuprofen the running one, matched by the
        // stored pair (ibuprofen, warfarin).
        QTest::newRow("nell'altro verso") << qint64(BRUFEN) << 0 << false << true << 10 << 0 << false << qint64(COUMADIN) << 0
                                          << "BRUFEN 30 CPR 400 MG|ibuprofene|Rischio emorragico";
        // Amoxicillin on amoxicillin has no stored pair, so nothing is reported.
        QTest::newRow("stesso principio") << qint64(AMOXI_GEN) << 0 << false << true << 10 << 0 << false << qint64(AMOXIL) << 0 << "";
        QTest::newRow("nessuna interazione") << qint64(ANALGESICO) << 0 << false << true << 10 << 0 << false << qint64(AMOXIL) << 0 << "";
        QTest::newRow("farmaco senza principio") << qint64(COUMADIN) << 0 << false << true << 10 << 0 << false << qint64(SENZA_PA1) << 0 << "";
        QTest::newRow("terapia di un altro paziente") << qint64(COUMADIN) << 0 << false << true << 10 << 0 << true << qint64(AMOXIL) << 0 << "";
    }
    void interazioni()
    {
        QFETCH(qint64, prodottoTerapia);
        QFETCH(int, principioTerapia);
        QFETCH(bool, daStampare);
        QFETCH(bool, continuativa);
        QFETCH(int, giorniFa);
        QFETCH(int, nGiorni);
        QFETCH(bool, altroPaziente);
        QFETCH(qint64, prodotto);
        QFETCH(int, principio);
        QFETCH(QString, atteso);
        // Two pairs per row: warfarin with amoxicillin, and ibuprofen with warfarin; cleanup
        // removes them after each row.
        QVERIFY(a().esegui("INSERT INTO \"Interazioni\" (\"CodicePrincipio1\", \"CodicePrincipio2\", \"Descrizione\") VALUES "
                           "(?, ?, 'Effetto anticoagulante aumentato'), (?, ?, 'Rischio emorragico')",
                           {pWARFARIN, pAMOXICILLINA, pIBUPROFENE, pWARFARIN}));
        // The running therapy goes to the other patient when altroPaziente is set, in which case
        // the check must ignore it.
        terapia(altroPaziente ? m_altro : m_paziente, prodottoTerapia, principioTerapia, prodottoTerapia ? 0 : 1, daStampare,
                continuativa, giorniFa, nGiorni);
        // The new prescription is written and its key is passed along with its drug.
        const int nuova = terapia(m_paziente, prodotto, principio, prodotto ? 0 : 1, true, false, 0, 1);
        const EsitoInterazioni e =
            CercaInterazioni(a().clinica(), m_paziente, FarmacoDellaTerapia(a().clinica(), nuova).value(), Orologio::Oggi(), nuova);
        // Letto means everything needed could be read; Disponibile means an interaction table held
        // rows to check against.
        QVERIFY2(e.Letto, qPrintable(e.Errore));
        QVERIFY(e.Disponibile);
        QStringList righe;
        // Rows are joined into one string so a mismatch shows every row; an empty expectation
        // means no rows.
        for (const RigaInterazione &r : e.Righe)
            righe << r.Farmaco + "|" + r.PrincipioAttivo + "|" + r.Interazione;
        QCOMPARE(righe.join("\n"), atteso);
    }

    // The starting table is copied aside and emptied; the supplier's table is already empty
    // through cleanup, so neither holds a row.
    void interazioniSenzaTabella()
    {
        // Neither the supplier's table nor the starting one holds a row: the check says it could not run.
        QVERIFY(a().esegui("CREATE TEMPORARY TABLE \"Copia Iniziali\" AS SELECT * FROM \"Interazioni Iniziali\""));
        QVERIFY(a().esegui("DELETE FROM \"Interazioni Iniziali\""));
        terapia(m_paziente, COUMADIN, 0, 0, false, true, 10, 0);
        const int nuova = terapia(m_paziente, AMOXIL, 0, 0, true, false, 0, 1);
        const EsitoInterazioni e =
            CercaInterazioni(a().clinica(), m_paziente, FarmacoDellaTerapia(a().clinica(), nuova).value(), Orologio::Oggi(), nuova);
        // The starting table is restored before any assertion, so a failing check cannot leave it
        // empty for the tests after this one.
        QVERIFY(a().esegui("INSERT INTO \"Interazioni Iniziali\" SELECT * FROM \"Copia Iniziali\""));
        QVERIFY(a().esegui("DROP TABLE \"Copia Iniziali\""));
        QVERIFY(e.Letto);
        // The check ran without error but could not be done, which is reported as such rather than
        // as "no interactions".
        QVERIFY(!e.Disponibile);
        QVERIFY(MotivoInterazioniNonDisponibili().startsWith("Controllo interazioni non disponibile: "));
    }

    // The archive's starting table: every row says how grave it is and where it comes from.
    void tabellaIniziale()
    {
        // More than 100 rows, and none with a gravity other than the two accepted ones or an empty
        // source, description or ATC code.
        QVERIFY(a().valore("SELECT COUNT(*) FROM \"Interazioni Iniziali\"").toInt() > 100);
        QCOMPARE(a().valore("SELECT COUNT(*) FROM \"Interazioni Iniziali\" WHERE \"Gravita\" NOT IN ('Controindicata', 'Grave') "
                            "OR \"Fonte\" = '' OR \"Descrizione\" = '' OR \"ATC1\" = '' OR \"ATC2\" = ''")
                     .toInt(),
                 0);
    }

    // With no supplier's table the starting one pairs ATC codes and classes, in either
    // order; the supplier's, once it holds rows, is the one checked.
    void interazioniTabellaIniziale_data()
    {
        // The running therapy is continuous and started ten days ago; pairs are read from the
        // starting table unless fornitore puts a row in the supplier's.
        QTest::addColumn<qint64>("inCorso");     // the running therapy
        QTest::addColumn<qint64>("prodotto");    // the new prescription
        QTest::addColumn<int>("principio");      // by principle when prodotto is 0
        QTest::addColumn<bool>("fornitore");     // the supplier's table holds a row
        QTest::addColumn<QString>("atteso");     // "Farmaco|Gravità|source begins", empty for none
        QTest::newRow("simvastatina su claritromicina in corso")
            << qint64(CLARITROMICINA) << qint64(SIMVASTATINA) << 0 << false << "CLARITROMICINA 14 CPR 500 MG|Controindicata|Phansalkar";
        QTest::newRow("claritromicina su simvastatina in corso")
            << qint64(SIMVASTATINA) << qint64(CLARITROMICINA) << 0 << false << "SIMVASTATINA 28 CPR 20 MG|Controindicata|Phansalkar";
        QTest::newRow("simvastatina per principio")
            << qint64(CLARITROMICINA) << qint64(0) << int(pSIMVASTATINA) << false << "CLARITROMICINA 14 CPR 500 MG|Controindicata|Phansalkar";
        // A combination product is matched through its own ATC code, while pravastatin, in the
        // same class as simvastatin, is not.
        QTest::newRow("associazione con ezetimibe")
            << qint64(CLARITROMICINA) << qint64(SIMVA_EZETIMIBE) << 0 << false << "CLARITROMICINA 14 CPR 500 MG|Controindicata|Phansalkar";
        QTest::newRow("pravastatina no") << qint64(CLARITROMICINA) << qint64(PRAVASTATINA) << 0 << false << "";
        QTest::newRow("allopurinolo e azatioprina")
            << qint64(AZATIOPRINA) << qint64(ALLOPURINOLO) << 0 << false << "AZATIOPRINA 50 CPR 50 MG|Grave|Schede tecniche";
        QTest::newRow("nessuna coppia") << qint64(COUMADIN) << qint64(SIMVASTATINA) << 0 << false << "";
        // Even an unrelated supplier row makes the supplier's table the one checked, so the pair
        // from the starting table is no longer reported.
        QTest::newRow("la tabella del fornitore ha la precedenza")
            << qint64(CLARITROMICINA) << qint64(SIMVASTATINA) << 0 << true << "";
    }
    void interazioniTabellaIniziale()
    {
        QFETCH(qint64, inCorso);
        QFETCH(qint64, prodotto);
        QFETCH(int, principio);
        QFETCH(bool, fornitore);
        QFETCH(QString, atteso);
        if (fornitore)
            QVERIFY(a().esegui("INSERT INTO \"Interazioni\" (\"CodicePrincipio1\", \"CodicePrincipio2\", \"Descrizione\") VALUES "
                               "(?, ?, 'Effetto anticoagulante aumentato')",
                               {pWARFARIN, pAMOXICILLINA}));
        terapia(m_paziente, inCorso, 0, 0, false, true, 10, 0);
        const int nuova = terapia(m_paziente, prodotto, principio, prodotto ? 0 : 1, true, false, 0, 1);
        const EsitoInterazioni e =
            CercaInterazioni(a().clinica(), m_paziente, FarmacoDellaTerapia(a().clinica(), nuova).value(), Orologio::Oggi(), nuova);
        QVERIFY2(e.Letto, qPrintable(e.Errore));
        QVERIFY(e.Disponibile);
        // Tabella names which table the check used, and the text differs between the two cases.
        QCOMPARE(e.Tabella, fornitore ? QStringLiteral("tabella delle interazioni del fornitore dei dati")
                                      : QStringLiteral("tabella iniziale di Velmora (elenco ad alta priorità di Phansalkar et "
                                                       "al., JAMIA 2012, e controindicazioni delle schede tecniche)"));
        QStringList righe;
        for (const RigaInterazione &r : e.Righe) {
            QVERIFY(!r.Interazione.isEmpty());
            // Only the start of the source is compared, as long as the expected third field; every
            // row must still carry a description.
            righe << r.Farmaco + "|" + r.Gravita + "|" + r.Fonte.left(atteso.section('|', 2).size());
        }
        QCOMPARE(righe.join("\n"), atteso);
    }

    // The new drug is read before the catalogue table is renamed, so only the running therapy's
    // drug fails to read.
    void interazioniNonLette()
    {
        // A running therapy whose drug cannot be read is no silent pass of the check.
        QVERIFY(a().esegui("INSERT INTO \"Interazioni\" (\"CodicePrincipio1\", \"CodicePrincipio2\", \"Descrizione\") VALUES "
                           "(?, ?, 'Effetto anticoagulante aumentato')",
                           {pWARFARIN, pAMOXICILLINA}));
        terapia(m_paziente, COUMADIN, 0, 0, false, true, 10, 0);
        const int nuova = terapia(m_paziente, AMOXIL, 0, 0, true, false, 0, 1);
        const FarmacoInEsame f = FarmacoDellaTerapia(a().clinica(), nuova).value();
        // The table sits in the attached "Farmaci" schema, hence the qualified name; the rename
        // makes products unreadable.
        QVERIFY(a().esegui("ALTER TABLE \"Farmaci\".\"Farmaci\" RENAME TO \"Fuori uso\""));
        const EsitoInterazioni e = CercaInterazioni(a().clinica(), m_paziente, f, Orologio::Oggi(), nuova);
        QString errore;
        const bool letto = FarmacoDellaTerapia(a().clinica(), nuova, &errore).has_value();
        // The name is restored before the assertions so a failure cannot break later tests.
        QVERIFY(a().esegui("ALTER TABLE \"Farmaci\".\"Fuori uso\" RENAME TO \"Farmaci\""));
        // An unreadable running therapy makes the whole result unread, with an error naming the
        // table, and never passes the check silently.
        QVERIFY(!e.Letto);
        QVERIFY2(e.Errore.contains("Farmaci"), qPrintable(e.Errore));
        QVERIFY(!letto);
        QVERIFY(!errore.isEmpty());
    }

    // Without the note's file, the open data still say which note it is and what it
    // covers, and where its text is published.
    void notaDelCatalogo_data()
    {
        // An unknown code still returns a note, with an empty Nome; only a read error returns
        // nullopt. The code is trimmed first, so " 13 " finds note 13.
        QTest::addColumn<QString>("codice");
        QTest::addColumn<QString>("nome");       // empty: no such note
        QTest::addColumn<QString>("contiene");
        QTest::newRow("nota 1") << "01" << "Nota 01" << "pantoprazolo, omeprazolo";
        QTest::newRow("nota 13 con spazi") << " 13 " << "Nota 13" << "simvastatina";
        QTest::newRow("nessuna nota") << "Z9" << "" << "";
    }
    void notaDelCatalogo()
    {
        QFETCH(QString, codice);
        QFETCH(QString, nome);
        QFETCH(QString, contiene);
        QString errore;
        const std::optional<NotaCatalogo> nota = NotaDelCatalogo(a().clinica(), codice, &errore);
        QVERIFY2(nota.has_value(), qPrintable(errore));
        QCOMPARE(nota->Nome, nome);
        if (nome.isEmpty())
            return;
        QVERIFY2(nota->Descrizione.contains(contiene), qPrintable(nota->Descrizione));
        // The page built without the note's file must carry the note's name, what it covers and
        // where its text is published.
        const QString pagina = PaginaNotaSenzaTesto(*nota);
        for (const QString &atteso : {nome, contiene, QStringLiteral("https://www.aifa.gov.it/note-aifa")})
            QVERIFY2(pagina.contains(atteso), qPrintable(pagina));
    }

    // Leading digits followed by "M" give the number of pieces; anything else falls back to 2. For
    // example "3MESI" reads 3, while "M6", "6", "0M" and "XM" all give 2.
    void massimoPezzi_data()
    {
        QTest::addColumn<QString>("dati");
        QTest::addColumn<int>("atteso");
        QTest::newRow("6M") << "6M" << 6;
        QTest::newRow("M6") << "M6" << 2;
        QTest::newRow("vuoto") << "" << 2;
        QTest::newRow("una lettera") << "6" << 2;
        QTest::newRow("zero") << "0M" << 2;
        QTest::newRow("non un numero") << "XM" << 2;
        QTest::newRow("3M e altro") << "3MESI" << 3;
    }
    void massimoPezzi()
    {
        QFETCH(QString, dati);
        QFETCH(int, atteso);
        QCOMPARE(MassimoPezzi(dati), atteso);
    }

    // The text before the colon is split at the slash, each part trimmed: "Nota 1/48:
    // gastroprotezione" gives "Nota 1" and "48". A slash after the colon is ignored, and empty
    // text gives two empty notes.
    void note_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("nota1");
        QTest::addColumn<QString>("nota2");
        QTest::newRow("due note") << "Nota 1/48: gastroprotezione" << "Nota 1" << "48";
        QTest::newRow("una nota") << "Nota 13: ipolipemizzanti" << "Nota 13" << "";
        QTest::newRow("senza due punti") << " Nota 4 / 66 " << "Nota 4" << "66";
        QTest::newRow("barra dopo i due punti") << "Nota 79: a/b" << "Nota 79" << "";
        QTest::newRow("vuoto") << "" << "" << "";
    }
    void note()
    {
        QFETCH(QString, testo);
        QString n1, n2;
        DividiNote(testo, &n1, &n2);
        QTEST(n1, "nota1");
        QTEST(n2, "nota2");
    }

    void infoPrescrizione()
    {
        // The '28' rows supply the note text split by DividiNote and the '17' rows the pieces
        // through Dati, as the results below show: note 901 and pieces Y6 give "Nota 1", "48" and
        // 6.
        QVERIFY(a().esegui("INSERT INTO \"Tabelle\" (\"TipoTabella\", \"CodiceElemento\", \"Descrizione\", \"Dati\") VALUES "
                           "('28', '901', 'Nota 1/48: gastroprotezione', ''), ('28', '979', 'Nota 79:', ''), "
                           "('17', 'Y6', '', '6M'), ('17', 'Y3', '', '3M'), ('17', 'Y0', '', '0M')"));
        // The product's own fields: class A, note 901 and pieces Y6 are the values used when no
        // regional record applies.
        QVERIFY(a().esegui("INSERT INTO \"Farmaci\" (\"CodiceProdotto\", \"Descrizione\", \"Classe\", \"NotePrescrizione\", "
                           "\"Prescrivibilita\") VALUES (?, 'GASTRO*14CPR', 'A', '901', 'Y6')",
                           {NOTA}));
        // The regional record: class C, pieces "3M", note 79, under the catalogue's key
        // (product, region, two blanks); region 6 has one that reads 0 pieces.
        QVERIFY(a().esegui("INSERT INTO \"Note Generiche\" VALUES ('DR', ?, 1, ?), ('DR', ?, 1, ?)",
                           {CodiceAIC(NOTA) + "05  ", "20240101S  C SY3   S979", CodiceAIC(NOTA) + "06  ",
                            "20240101N    SY0   N   "}));
        // The lookups are loaded once and passed to every call below.
        TabelleFarmadati t;
        QVERIFY(t.Carica(a().clinica()));
        // Region 0 has no regional record, so every value comes from the product's own fields.
        InfoPrescrizione i = InfoPrescrizioneFarmaco(a().clinica(), t, NOTA, 0).value();
        QCOMPARE(i.CodiceNota, "901");
        QCOMPARE(i.Nota1, "Nota 1");
        QCOMPARE(i.Nota2, "48");
        QCOMPARE(i.Classe, "A");
        QCOMPARE(i.MassimoPezzi, 6);
        // Region 5's record overrides class, pieces and the first note, while the second note
        // stays the catalogue's "48".
        i = InfoPrescrizioneFarmaco(a().clinica(), t, NOTA, 5).value();
        QCOMPARE(i.Classe, "C");
        QCOMPARE(i.MassimoPezzi, 3);
        QCOMPARE(i.Nota1, "79");
        QCOMPARE(i.Nota2, "48");
        // Region 6's record reads 0 pieces, which falls back to 2 as in MassimoPezzi, and class
        // and note stay the catalogue's.
        i = InfoPrescrizioneFarmaco(a().clinica(), t, NOTA, 6).value();
        QCOMPARE(i.Classe, "A");
        QCOMPARE(i.MassimoPezzi, 2);
        QCOMPARE(i.Nota1, "Nota 1");
        // cleanup does not touch these tables, so the test removes its rows itself; the prefix
        // match deletes both regional records. The product row stays in Farmaci.
        a().esegui("DELETE FROM \"Note Generiche\" WHERE \"TipoArchivio\" = 'DR' AND \"CodiceElemento\" LIKE ?", {CodiceAIC(NOTA) + "%"});
        a().esegui("DELETE FROM \"Tabelle\" WHERE \"CodiceElemento\" IN ('901', '979', 'Y6', 'Y3', 'Y0')");
    }

    void sceltaClasse_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<bool>("atteso");
        // True when the text says "a carico del SSN", ignoring case and any run of spaces or line
        // breaks between the words.
        QTest::newRow("a carico") << "Classe A: a carico del SSN per..." << true;
        QTest::newRow("spazi e minuscole") << "a  carico\n del ssn" << true;
        QTest::newRow("no") << "Prescrizione limitata" << false;
    }
    void sceltaClasse()
    {
        QFETCH(QString, testo);
        QTEST(NotaRichiedeClasse(testo), "atteso");
    }

    void fileNota()
    {
        // The path is the folder plus "CUF", the code and ".rtf"; a code holding path parts, or an
        // empty one, gives an empty path.
        QCOMPARE(FileNotaCUF("/a/Note Cuf", "001"), "/a/Note Cuf/CUF001.rtf");
        QVERIFY(FileNotaCUF("/a/Note Cuf", "../x").isEmpty());
        QVERIFY(FileNotaCUF("/a/Note Cuf", "").isEmpty());
        // Indices 1 and 2 are kept and any other value becomes 1, so 0 and 3 both give 1.
        QCOMPARE(IndiceNotaValido(0), 1);
        QCOMPARE(IndiceNotaValido(2), 2);
        QCOMPARE(IndiceNotaValido(3), 1);
    }
};

// Builds main with an application object and runs the private slots in the order they are
// declared.
QTEST_MAIN(TestControlliTerapia)
#include "tst_ControlliTerapia.moc"
