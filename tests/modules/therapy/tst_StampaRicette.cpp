/*
 * Checks the SSN form printer and the personal-pad pager by running them into UscitaRegistrata,
 * which keeps each page as a map from field name to printed text, then looking fields up by page.
 * The helpers prodotto, conNota and esente build prescription rows, the last two returning a
 * modified copy, and paziente supplies one fixed header. moduli spreads rows over forms and checks
 * that ContaModuliSSN agrees with the printed count. intestazione covers the ASL province field
 * and the other header fields. The last tests cover pages of the personal pad and free-text
 * wrapping at a set line width.
 */
#include "modules/therapy/StampaRicette.h"
#include "support/UscitaRegistrata.h"

#include <QtTest>

// The pending prescriptions over SSN forms and personal-pad pages, read back field by
// field from a back end that logs what each form received.

namespace {
// A prescription of a product with its packs and the packs a form allows.
RigaRicetta prodotto(int id, qint64 codice, const QString &nome, int confezioni, int massimo = 2)
{
    RigaRicetta r;
    r.IDTerapia = id;
    r.CodiceProdotto = codice;
    r.NomeProdotto = nome;
    r.NConfezioni = confezioni;
    r.MassimoPezzi = massimo;
    r.ClasseSelezionata = QStringLiteral("A");
    r.nGiorni = 10;
    return r;
}

// Works on a copy, so the base row stays as it was for other data rows.
RigaRicetta conNota(RigaRicetta r, const QString &nota)
{
    r.Nota1 = nota;
    return r;
}

RigaRicetta esente(RigaRicetta r, const QString &codice)
{
    r.CodiceEsenzione = codice;
    return r;
}

DatiIntestazioneSSN paziente()
{
    DatiIntestazioneSSN d;
    d.CodiceFiscale = QStringLiteral("RSSMRA80A01H501U");
    d.Cognome = QStringLiteral("ROSSI");
    d.Nome = QStringLiteral("MARIO");
    d.Indirizzo = QStringLiteral("Via Roma");
    d.Numero = QStringLiteral("3");
    d.Comune = QStringLiteral("Pisa");
    // Five lines, one more than the header prints.
    d.Timbro = QStringLiteral("Dott. Luca Bianchi\nVia Verdi 1\nPisa\nCod. 123456\nquinta riga");
    return d;
}
}

using Righe = QList<RigaRicetta>;
using Attesi = QStringList;   // "page:field=text"; an empty text: the field got nothing

class TestStampaRicette : public QObject
{
    Q_OBJECT

private slots:
    void moduli_data()
    {
        QTest::addColumn<Righe>("righe");
        QTest::addColumn<bool>("codiciABarre");
        QTest::addColumn<int>("moduli");
        QTest::addColumn<Attesi>("attesi");

        const RigaRicetta a = prodotto(1, 12345, QStringLiteral("ALFA 20 CPR"), 1);
        const RigaRicetta b = prodotto(2, 23456, QStringLiteral("BETA 10 FL"), 1);
        const RigaRicetta c = prodotto(3, 34567, QStringLiteral("GAMMA 30 CPS"), 1);
        // Each form holds two drug lines, Linea 1 and Linea 3, with Linea 2 under the first for
        // dosage and days; the third product goes to form 2, whose Linea 3 is empty. Product codes
        // print as bar codes padded to nine digits and the pack total to three, e.g. two one-pack
        // products give "002".
        QTest::newRow("three of one pack: two forms")
            << Righe{a, b, c} << true << 2
            << Attesi{"1:Prescrizione Linea 1=ALFA 20 CPR - Classe A -  Confezioni : 1",
                      "1:Prescrizione Linea 1 [barre]=000012345", "1:Prescrizione Linea 2=x 10 giorni",
                      "1:Prescrizione Linea 3=BETA 10 FL - Classe A -  Confezioni : 1",
                      "1:Prescrizione Linea 3 [barre]=000023456", "1:Confezioni o Prestazioni=002",
                      "2:Prescrizione Linea 1=GAMMA 30 CPS - Classe A -  Confezioni : 1", "2:Prescrizione Linea 3=",
                      "2:Confezioni o Prestazioni=001"};
        // 5 packs at 2 a form: 5 = 1 + 2 + 2 with the odd pack on form 1, and a split product
        // shares none of its forms.
        QTest::newRow("five packs, two a form: 2, 2 and 1, the single first")
            << Righe{prodotto(1, 12345, QStringLiteral("ALFA"), 5)} << true << 3
            << Attesi{"1:Confezioni o Prestazioni=001", "2:Confezioni o Prestazioni=002", "3:Confezioni o Prestazioni=002",
                      "2:Prescrizione Linea 1=ALFA - Classe A -  Confezioni : 2", "2:Prescrizione Linea 3="};
        QTest::newRow("six packs allowed on one form")
            << Righe{prodotto(1, 12345, QStringLiteral("ALFA"), 6, 6)} << true << 1
            << Attesi{"1:Confezioni o Prestazioni=006"};
        QTest::newRow("nine packs, nine allowed") << Righe{prodotto(1, 12345, QStringLiteral("ALFA"), 9, 9)} << true << 1
                                                  << Attesi{"1:Confezioni o Prestazioni=009"};
        // 9 = 1 + 2 + 2 + 2 + 2, five forms.
        QTest::newRow("nine packs, two a form")
            << Righe{prodotto(1, 12345, QStringLiteral("ALFA"), 9)} << true << 5
            << Attesi{"1:Confezioni o Prestazioni=001", "5:Confezioni o Prestazioni=002"};
        // Each of the two packs keeps its own form even though one form has room for two lines.
        QTest::newRow("one pack a form is never joined again")
            << Righe{prodotto(1, 12345, QStringLiteral("ALFA"), 2, 1)} << true << 2
            << Attesi{"1:Confezioni o Prestazioni=001", "1:Prescrizione Linea 3=", "2:Confezioni o Prestazioni=001"};
        // BETA fills the free Linea 3 of ALFA's first form, so there are still two forms.
        QTest::newRow("one pack a form beside another drug")
            << Righe{prodotto(1, 12345, QStringLiteral("ALFA"), 2, 1), b} << true << 2
            << Attesi{"1:Prescrizione Linea 1=ALFA - Classe A -  Confezioni : 1",
                      "1:Prescrizione Linea 3=BETA 10 FL - Classe A -  Confezioni : 1",
                      "2:Prescrizione Linea 1=ALFA - Classe A -  Confezioni : 1", "2:Prescrizione Linea 3="};
        // Form 1 carries the exemption and leaves Non Esente blank; form 2, with no exemption,
        // marks Non Esente.
        QTest::newRow("different exemptions never share a form")
            << Righe{esente(a, QStringLiteral("048")), b} << true << 2
            << Attesi{"1:Codice Esenzione=048", "1:Non Esente=", "1:Prescrizione Linea 3=", "2:Non Esente=X",
                      "2:Codice Esenzione="};
        QTest::newRow("the same exemption shares a form")
            << Righe{esente(a, QStringLiteral("048")), esente(b, QStringLiteral("048"))} << true << 1
            << Attesi{"1:Codice Esenzione=048", "1:Confezioni o Prestazioni=002"};
        RigaRicetta suggerita = b;
        suggerita.Tipologia = 1;
        RigaRicetta reddito = c;
        reddito.Reddito = true;
        RigaRicetta tipo = c;
        // Both reddito and tipo copy c, so tipo gets an IDTerapia of its own.
        tipo.IDTerapia = 5;
        tipo.TipoRicetta = QStringLiteral("EE");
        // Suggested (Tipologia 1), income and a set kind each start a form, so four rows give four
        // forms.
        QTest::newRow("suggested, income and kind: forms of their own")
            << Righe{a, suggerita, reddito, tipo} << true << 4
            << Attesi{"1:Suggerita=", "2:Suggerita=X", "3:Reddito=X", "3:Non Esente=", "4:Tipo Ricetta=EE"};
        // A note prints as its digits padded to three, with text such as "Nota " before them
        // dropped.
        QTest::newRow("notes 4 and 13 on one form")
            << Righe{conNota(a, QStringLiteral("Nota 4")), conNota(b, QStringLiteral("13"))} << true << 1
            << Attesi{"1:Nota AIFA 1=004", "1:Nota AIFA 2=013"};
        // With no note both note fields read XXX.
        QTest::newRow("no note") << Righe{a} << true << 1 << Attesi{"1:Nota AIFA 1=XXX", "1:Nota AIFA 2=XXX"};
        RigaRicetta seconda = a;
        seconda.Nota1 = QStringLiteral("1");
        seconda.Nota2 = QStringLiteral("48");
        // IndiceNota 2 prints Nota2 in the first note field.
        seconda.IndiceNota = 2;
        QTest::newRow("the second note chosen") << Righe{seconda} << true << 1 << Attesi{"1:Nota AIFA 1=048"};
        RigaRicetta principio = prodotto(4, 0, QString(), 3);
        principio.Modalita = 1;
        principio.NomePrincipio = QStringLiteral("amoxicillina");
        principio.Nota1 = QStringLiteral("55");
        // By principle the line shows the principle name without class or bar code, and the note
        // is not printed; 3 packs at the default 2 a form give 1 + 2.
        QTest::newRow("by principle: no code, class or note, two packs a form")
            << Righe{principio} << true << 2
            << Attesi{"1:Prescrizione Linea 1=amoxicillina -  Confezioni : 1", "1:Prescrizione Linea 1 [barre]=",
                      "1:Nota AIFA 1=XXX", "2:Confezioni o Prestazioni=002"};
        RigaRicetta entrambi = a;
        entrambi.Modalita = 2;
        entrambi.NomePrincipio = QStringLiteral("paracetamolo");
        // Modalita 2 prints the principle, then " : ", then the product line, and keeps the
        // product bar code.
        QTest::newRow("principle and product")
            << Righe{entrambi} << true << 1
            << Attesi{"1:Prescrizione Linea 1=paracetamolo : ALFA 20 CPR - Classe A -  Confezioni : 1",
                      "1:Prescrizione Linea 1 [barre]=000012345"};
        // Only the drug bar codes go; the fiscal-code bar code stays.
        QTest::newRow("bar codes of drugs off") << Righe{a} << false << 1
                                                << Attesi{"1:Prescrizione Linea 1 [barre]=", "1:Codice a Barre CF=RSSMRA80A01H501U"};
        RigaRicetta dettagli = a;
        dettagli.Posologia = QStringLiteral("1 cpr al giorno");
        dettagli.Continuativa = true;
        dettagli.TestoAggiuntivo = QStringLiteral("non sostituibile");
        dettagli.Diagnosi = QStringLiteral("ipertensione");
        RigaRicetta altraDiagnosi = b;
        altraDiagnosi.Diagnosi = QStringLiteral("gastrite");
        QTest::newRow("dosage, extra text and each form's diagnoses")
            << Righe{dettagli, altraDiagnosi, c} << true << 2
            << Attesi{"1:Prescrizione Linea 2=Posologia : 1 cpr al giorno  - non sostituibile",
                      "1:Prescrizione Linea 5=ipertensione - gastrite", "2:Prescrizione Linea 5="};
        QTest::newRow("nothing pending") << Righe{} << true << 0 << Attesi{};
    }

    void moduli()
    {
        QFETCH(Righe, righe);
        QFETCH(bool, codiciABarre);
        QFETCH(int, moduli);
        QFETCH(Attesi, attesi);
        OpzioniSSN o;
        o.CodiceABarreFarmaco = codiciABarre;
        UscitaRegistrata u;
        // A fixed date, so the header Data reads "090326": day, month, two-digit year.
        QCOMPARE(StampaRicetteSSN(u, righe, paziente(), o, QDate(2026, 3, 9)), moduli);
        // The count on the button is the forms that print.
        QCOMPARE(ContaModuliSSN(righe, o.FormatoNota), moduli);
        // At least one page is logged even when no form prints.
        QCOMPARE(int(u.pagine.size()), qMax(moduli, 1));
        for (const QString &atteso : attesi) {
            // section(':', 1) keeps everything after the first colon, so texts such as "Confezioni
            // : 1" stay whole; the text likewise starts after the first '='.
            const int pagina = atteso.section(QLatin1Char(':'), 0, 0).toInt();
            const QString resto = atteso.section(QLatin1Char(':'), 1);
            const QString campo = resto.section(QLatin1Char('='), 0, 0);
            QVERIFY2(pagina >= 1 && pagina <= u.pagine.size(), qPrintable(atteso));
            QCOMPARE(u.pagine[pagina - 1].value(campo), resto.section(QLatin1Char('='), 1));
        }
        for (int p = 0; p < moduli; ++p) {
            // Every form has its header.
            QCOMPARE(u.pagine[p].value(QStringLiteral("Data")), QStringLiteral("090326"));
            QCOMPARE(u.pagine[p].value(QStringLiteral("Codice Fiscale")), QStringLiteral("RSSMRA80A01H501U"));
        }
    }

    void intestazione_data()
    {
        QTest::addColumn<int>("provinciaPaziente");
        QTest::addColumn<int>("regionePaziente");
        QTest::addColumn<QString>("aslPaziente");
        QTest::addColumn<bool>("sempre");
        QTest::addColumn<QString>("provinciaASL");
        // The doctor: ASL "101", province 7 of region 9.
        QTest::newRow("the doctor's ASL") << 7 << 9 << "101" << false << "";
        QTest::newRow("the doctor's ASL, always printed") << 7 << 9 << "101" << true << "PI101";
        QTest::newRow("another ASL of the region") << 7 << 9 << "102" << false << "  102";
        QTest::newRow("another region") << 8 << 4 << "201" << false << "RM201";
        QTest::newRow("no ASL") << 0 << 0 << "" << true << "";
    }

    void intestazione()
    {
        QFETCH(int, provinciaPaziente);
        QFETCH(int, regionePaziente);
        QFETCH(QString, aslPaziente);
        QFETCH(bool, sempre);
        QFETCH(QString, provinciaASL);
        DatiIntestazioneSSN d = paziente();
        d.ASLNumero = aslPaziente;
        d.ASLIDProvincia = provinciaPaziente;
        d.ASLIDRegione = regionePaziente;
        // Province 7 is given PI and any other RM, matching the expected texts above.
        d.ASLSiglaProvincia = provinciaPaziente == 7 ? QStringLiteral("PI") : QStringLiteral("RM");
        d.MedicoCodiceASL = QStringLiteral("101");
        d.MedicoIDProvinciaASL = 7;
        d.MedicoIDRegione = 9;
        OpzioniSSN o;
        o.SempreASL = sempre;
        UscitaRegistrata u;
        // Header only, for 1 December 2026, so Data reads "011226"; the kind "ne" prints in
        // capitals and, with no exemption code, Non Esente is marked.
        StampaIntestazioneSSN(u, d, o, 3, 2, QStringLiteral("ne"), QString(), false, QDate(2026, 12, 1));
        const auto &f = u.pagine.first();
        QCOMPARE(f.value(QStringLiteral("Provincia ASL")), provinciaASL);
        QCOMPARE(f.value(QStringLiteral("Stampa PC")), QStringLiteral("X"));
        QCOMPARE(f.value(QStringLiteral("Assistito")), QStringLiteral("ROSSI MARIO"));
        QCOMPARE(f.value(QStringLiteral("Indirizzo")), QStringLiteral("Via Roma, 3 - Pisa"));
        QCOMPARE(f.value(QStringLiteral("Data")), QStringLiteral("011226"));
        QCOMPARE(f.value(QStringLiteral("Tipo Ricetta")), QStringLiteral("NE"));
        QCOMPARE(f.value(QStringLiteral("Tipo Altro")), QStringLiteral("X"));
        QCOMPARE(f.value(QStringLiteral("Priorita B")), QStringLiteral("X"));
        QCOMPARE(f.value(QStringLiteral("Non Esente")), QStringLiteral("X"));
        QCOMPARE(f.value(QStringLiteral("Codice a Barre CF")), QStringLiteral("RSSMRA80A01H501U"));
        // Four lines of the stamp, no more.
        QCOMPARE(f.value(QStringLiteral("Timbro del Medico 1")), QStringLiteral("Dott. Luca Bianchi"));
        QCOMPARE(f.value(QStringLiteral("Timbro del Medico 4")), QStringLiteral("Cod. 123456"));
        // The fifth stamp line is dropped.
        QVERIFY(!f.contains(QStringLiteral("Timbro del Medico 5")));
    }

    void intestazioneSenzaTimbroNeCodice()
    {
        OpzioniSSN o;
        // With the stamp off and the fiscal-code bar code listed as not printed, neither field
        // appears, and the exemption given replaces the Non Esente mark.
        o.Timbro = false;
        UscitaRegistrata u;
        u.nonStampati << QStringLiteral("Codice a Barre CF");
        StampaIntestazioneSSN(u, paziente(), o, 0, 0, QString(), QStringLiteral("048"), false, QDate(2026, 1, 2));
        const auto &f = u.pagine.first();
        QVERIFY(!f.contains(QStringLiteral("Codice a Barre CF")));
        QVERIFY(!f.contains(QStringLiteral("Timbro del Medico 1")));
        QCOMPARE(f.value(QStringLiteral("Codice Esenzione")), QStringLiteral("048"));
        QVERIFY(!f.contains(QStringLiteral("Non Esente")));
    }

    void paginePersonali_data()
    {
        QTest::addColumn<int>("normali");
        QTest::addColumn<int>("ripetibili");
        QTest::addColumn<int>("pagine");
        // Eight normal prescriptions fit a page; a repeatable one takes a page of its own ending
        // in RICETTA RIPETIBILE, and none pending gives no pages.
        QTest::newRow("nine normal: 8 + 1") << 9 << 0 << 2;
        QTest::newRow("eight normal: one page") << 8 << 0 << 1;
        QTest::newRow("one of each: a page each") << 1 << 1 << 2;
        QTest::newRow("none") << 0 << 0 << 0;
    }

    void paginePersonali()
    {
        QFETCH(int, normali);
        QFETCH(int, ripetibili);
        QFETCH(int, pagine);
        QList<RigaRicetta> righe;
        for (int i = 0; i < normali + ripetibili; ++i) {
            RigaRicetta r = prodotto(i + 1, 1000 + i, QStringLiteral("FARMACO%1").arg(i + 1), 1);
            r.RicettarioSSN = false;
            // The first normali rows are normal, the rest repeatable (Tipologia 1).
            r.Tipologia = i < normali ? 0 : 1;
            r.Posologia = QStringLiteral("1 al di");
            righe << r;
        }
        const QStringList testi = PaginePersonali(righe);
        QCOMPARE(int(testi.size()), pagine);
        QCOMPARE(ContaPaginePersonali(righe), pagine);
        if (normali > 0) {
            // A normal entry is name and packs, then dosage with days, then a blank line.
            QVERIFY(testi.first().startsWith(QStringLiteral("FARMACO1 - Confezioni : 1\nPosologia : 1 al di x 10 giorni\n\n")));
            QVERIFY(!testi.first().contains(QStringLiteral("RICETTA RIPETIBILE")));
        }
        if (ripetibili > 0)
            QVERIFY(testi.last().endsWith(QStringLiteral("\nRICETTA RIPETIBILE")));
        // Every prescription is on a page, once.
        for (const RigaRicetta &r : righe)
            QCOMPARE(testi.join(QString()).count(r.NomeProdotto + QStringLiteral(" ")), 1);
    }

    void testoLibero_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QStringList>("righe");
        // In lines of eight characters a break in the text is kept, words wrap at the edge, lines
        // past the fourth are lost, a word too long for a line stands on its own, and a backspace
        // prints as a blank.
        QTest::newRow("a short first line keeps its break")
            << "Acqua\nsec rigo" << QStringList{"Acqua", "sec rigo"};
        QTest::newRow("words wrap at the edge")
            << "uno due tre quattro cinque" << QStringList{"uno due", "tre", "quattro", "cinque"};
        QTest::newRow("past the fourth line dropped")
            << "a\nb\nc\nd\ne" << QStringList{"a", "b", "c", "d"};
        QTest::newRow("a word wider than a line keeps a line")
            << "x lunghissimaparola y" << QStringList{"x", "lunghissimaparola", "y"};
        QTest::newRow("backspaces are blanks") << "a\bb" << QStringList{"a b"};
    }

    void testoLibero()
    {
        QFETCH(QString, testo);
        QFETCH(QStringList, righe);
        UscitaRegistrata u;
        // The expected lines above follow this width: "uno due" is 7 characters, and adding " tre"
        // would make 11.
        u.caratteriPerRiga = 8;
        QCOMPARE(DisponiTestoLibero(u, testo), righe);
    }
};

QTEST_GUILESS_MAIN(TestStampaRicette)
#include "tst_StampaRicette.moc"
