/*
 * Drives the allergy history window on a temporary patient record. init creates a fresh record
 * with two active principles and one product that points at principle 990001 and ATC code J01CA04;
 * cleanup drops the record. Rows are seeded straight into the archive through a helper that
 * returns the new row's id. Each test opens the list from the main window, may switch it into
 * verification mode for that product, and works the edit form through QuandoAperto, whose handler
 * must be armed before the press that opens the form. Results are read back from the list's table
 * and by querying the archive.
 */
#include "app/UPrincipale.h"
#include "modules/therapy/UAnamnesiAllergologica.h"
#include "modules/therapy/UModificaAnamnesiAllergologica.h"
#include "modules/therapy/USelezionaPrincipioAttivo.h"
#include "support/CartellaTest.h"
#include "support/Modale.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

// The allergy list in its ordinary and verification modes, and its edit form with
// the allergen by category.
using namespace AzioniForm;

class TestUAnamnesiAllergologica : public QObject
{
    Q_OBJECT

    std::unique_ptr<CartellaAperta> m_cartella;
    // Dereferences the record made in init, so it is usable only between init and cleanup.
    ArchivioTemporaneo &a() { return m_cartella->archivio(); }
    // Always stores the row as an allergy (Allergia = 1). fine defaults to a null QVariant, which
    // leaves DataFine empty, so the allergy is still open.
    int allergia(int paziente, int categoria, qint64 allergene, const QString &classe, const QVariant &fine = {})
    {
        a().esegui("INSERT INTO \"AnamnesiAllergologica\" (\"IDPaziente\", \"Allergia\", \"IDCategoria\", \"IDAllergene\", "
                   "\"ClasseATC\", \"DataFine\") VALUES (?, 1, ?, ?, ?, ?)",
                   {paziente, categoria, allergene, classe, fine});
        // The id returned is the table's highest ID after the insert, which is the new row because
        // rows are added one at a time here.
        return a().valore("SELECT max(\"ID\") FROM \"AnamnesiAllergologica\"").toInt();
    }

private slots:
    void init()
    {
        m_cartella = std::make_unique<CartellaAperta>(1, "Marrone", "Ada", "1980-02-02");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
        // The product below points at 990001 and at ATC J01CA04, which starts with J01C, so it
        // matches both a J01C class allergy and a 990001 principle allergy; 990002 matches
        // neither.
        QVERIFY(a().esegui("INSERT INTO \"Principi Attivi\" (\"Codice\", \"Descrizione\") VALUES (990001, 'amoxicillina prova'), "
                           "(990002, 'ibuprofene prova')"));
        QVERIFY(a().esegui("INSERT INTO \"Farmaci\" (\"CodiceProdotto\", \"Descrizione\", \"PrincipioAttivo\", \"ATCGMP\") "
                           "VALUES (900000011, 'AMOXIL*12CPR 1G', 990001, 'J01CA04')"));
    }
    void cleanup() { m_cartella.reset(); }

    void verifica()
    {
        const int paziente = m_cartella->paziente();
        const int altro = a().nuovoPaziente("Rosa", "Ivo");
        // Category 3 carries an ATC class and no allergen id; category 2 carries a principle code.
        const int classe = allergia(paziente, 3, 0, "J01C");
        allergia(paziente, 2, 990002, "");
        allergia(paziente, 2, 990001, "", "2021-05-05");   // over: never shown
        allergia(altro, 2, 990001, "");
        m_cartella->principale().ApriVoce(VoceCartella::Allergologica);
        auto *lista = m_cartella->figlio<TfrmAnamnesiAllergologica>();
        QVERIFY(lista);
        // The ordinary list counts all three of this patient's rows, the closed one included, and
        // none of the other patient's.
        QCOMPARE(lista->Tabella()->count(), 3);
        QVERIFY(Figlio<QLabel>(lista, "lbAvviso")->isHidden());
        QVERIFY(lista->Tabella()->locate("ID", classe));
        QVERIFY(lista->Tabella()->value("Allergene").toString().startsWith("J01C - "));

        // Only open allergies that match the product stay: the class row matches through J01CA04,
        // the 990002 row does not match, and the closed 990001 row is left out, which gives 1.
        lista->ImpostaModalitaVerifica(900000011);
        QCOMPARE(lista->Tabella()->count(), 1);
        QCOMPARE(lista->Tabella()->value("ID").toInt(), classe);
        // The title shows the product description reformatted, 'AMOXIL*12CPR 1G' becoming 'AMOXIL
        // 12 CPR 1 G'.
        QCOMPARE(lista->windowTitle(), QStringLiteral("Possibile allergia rilevata per il farmaco AMOXIL 12 CPR 1 G"));
        // The warning names the matching allergy and why: the class, not the principle.
        const QString avviso = Figlio<QLabel>(lista, "lbAvviso")->text();
        QVERIFY2(avviso.startsWith("Attenzione : il farmaco AMOXIL 12 CPR 1 G (principio attivo amoxicillina prova, codice "
                                   "ATC J01CA04) corrisponde alle seguenti allergie del paziente "),
                 qPrintable(avviso));
        // mid(7) skips the 7-character 'J01C - ' prefix of the Allergene column, so the warning
        // must end with the class code followed by the same description the list shows.
        QVERIFY2(avviso.endsWith(": J01C - " + lista->Tabella()->value("Allergene").toString().mid(7)
                                 + " (allergia: il farmaco appartiene alla classe ATC J01C)."),
                 qPrintable(avviso));

        // The only match closed: nothing left to show, the list writes and closes.
        QuandoAperto<TfrmModificaAnamnesiAllergologica>([](TfrmModificaAnamnesiAllergologica *f) {
            // The date is typed as ddMMyyyy, and the query at the end expects it stored as
            // 2024-02-01.
            Scrivi(f, "edDataFine", "01022024");
            Premi(f, "btConferma");
        });
        // The handler above is armed first, so it runs as soon as SBApri opens the edit form.
        Premi(lista, "SBApri");
        QVERIFY(a().risposte().mostrato("Nessuna allergia da visualizzare"));
        QVERIFY(!m_cartella->figlio<TfrmAnamnesiAllergologica>());
        QCOMPARE(a().valore("SELECT \"DataFine\" FROM \"AnamnesiAllergologica\" WHERE \"ID\" = ?", {classe}).toString(),
                 QStringLiteral("2024-02-01"));
    }

    // Deleting the matches one by one: the list stays while one is left, then writes
    // the deletions and closes with its message.
    void verificaEliminazione()
    {
        const int paziente = m_cartella->paziente();
        const int classe = allergia(paziente, 3, 0, "J01C");
        const int principio = allergia(paziente, 2, 990001, "");
        const int altra = allergia(paziente, 2, 990002, "");
        m_cartella->principale().ApriVoce(VoceCartella::Allergologica);
        auto *lista = m_cartella->figlio<TfrmAnamnesiAllergologica>();
        QVERIFY(lista);
        lista->ImpostaModalitaVerifica(900000011);
        // Two of the three rows match the product: the class row and the 990001 principle row.
        QCOMPARE(lista->Tabella()->count(), 2);
        // The confirmation is answered Yes in advance; both deletions below rely on that answer.
        a().risposte().rispondi("Vuoi eliminare l'allergia selezionata ?", mrYes);

        QVERIFY(lista->Tabella()->locate("ID", classe));
        Premi(lista, "SBElimina");
        QCOMPARE(lista->Tabella()->count(), 1);
        QVERIFY(!a().risposte().mostrato("Nessuna allergia da visualizzare"));
        // Same pointer: after the first deletion the list stays the same window.
        QCOMPARE(m_cartella->figlio<TfrmAnamnesiAllergologica>(), lista);

        QVERIFY(lista->Tabella()->locate("ID", principio));
        Premi(lista, "SBElimina");
        QVERIFY(a().risposte().mostrato("Nessuna allergia da visualizzare"));
        QVERIFY(!m_cartella->figlio<TfrmAnamnesiAllergologica>());
        // Only the non-matching 990002 row is left in the archive.
        QCOMPARE(a().valore("SELECT COUNT(*) FROM \"AnamnesiAllergologica\" WHERE \"IDPaziente\" = ?", {paziente}).toInt(), 1);
        QCOMPARE(a().valore("SELECT \"ID\" FROM \"AnamnesiAllergologica\" WHERE \"IDPaziente\" = ?", {paziente}).toInt(), altra);
    }

    void modifica()
    {
        const int paziente = m_cartella->paziente();
        // Category 1 stores a product code as the allergen, and the list shows that product's
        // reformatted description.
        const int farmaco = allergia(paziente, 1, 900000011, "");
        m_cartella->principale().ApriVoce(VoceCartella::Allergologica);
        auto *lista = m_cartella->figlio<TfrmAnamnesiAllergologica>();
        QVERIFY(lista);
        QCOMPARE(lista->Tabella()->value("Allergene").toString(), QStringLiteral("AMOXIL 12 CPR 1 G"));
        // A drug allergy turned into a food one loses its drug.
        QuandoAperto<TfrmModificaAnamnesiAllergologica>([](TfrmModificaAnamnesiAllergologica *f) {
            auto *categoria = Figlio<QComboBox>(f, "cbCategoria");
            // findData selects the category by its item data, not by its position.
            categoria->setCurrentIndex(categoria->findData(4));
            // For this category the free-text allergen field is hidden and the allergen comes from
            // a fixed list of 12 entries.
            QVERIFY(Figlio<QLineEdit>(f, "edAllergene")->isHidden());
            auto *allergeni = Figlio<QComboBox>(f, "cbAllergene");
            QCOMPARE(allergeni->count(), 12);
            Premi(f, "btConferma");
        });
        Premi(lista, "SBApri");
        // A new allergy to a principle picked from the drug catalogue.
        QuandoAperto<TfrmModificaAnamnesiAllergologica>([](TfrmModificaAnamnesiAllergologica *f) {
            auto *categoria = Figlio<QComboBox>(f, "cbCategoria");
            categoria->setCurrentIndex(categoria->findData(2));
            // Nested handler: the principle picker opens from btAllergene inside the edit form, so
            // it is armed before that press.
            QuandoAperto<TfrmSelezionaPrincipioAttivo>([](TfrmSelezionaPrincipioAttivo *s) {
                // A partial search text is enough to select 'ibuprofene prova'.
                Scrivi(s, "edCerca", "ibuprofene prov");
                Premi(s, "btSeleziona");
            });
            Premi(f, "btAllergene");
            QCOMPARE(Figlio<QLineEdit>(f, "edAllergene")->text(), QStringLiteral("ibuprofene prova"));
            Premi(f, "btConferma");
        });
        Premi(lista, "SBNuovo");
        Premi(lista, "SBConferma");
        // The concatenation gives one string to compare. Category 4, allergen 0 and an empty ATC
        // class show the product code was cleared.
        QCOMPARE(a().valore("SELECT \"IDCategoria\" || ' ' || \"IDAllergene\" || ' ' || COALESCE(\"ClasseATC\", '') FROM "
                            "\"AnamnesiAllergologica\" WHERE \"ID\" = ?",
                            {farmaco})
                     .toString(),
                 QStringLiteral("4 0 "));
        QCOMPARE(a().valore("SELECT COUNT(*) FROM \"AnamnesiAllergologica\" WHERE \"IDPaziente\" = ? AND \"IDCategoria\" = 2 "
                            "AND \"IDAllergene\" = 990002 AND \"Allergia\" = 1",
                            {paziente})
                     .toInt(),
                 1);
    }
};

QTEST_MAIN(TestUAnamnesiAllergologica)
#include "tst_UAnamnesiAllergologica.moc"
