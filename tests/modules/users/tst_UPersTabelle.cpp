/*
 * Exercises the table customisation form, its entry editor, the forms that read those tables and
 * the simple selection dialog, each time on a freshly opened record from prepara. Most tests pick
 * a table by its caption through indice and SelezionaTabella. They press buttons that open the
 * editor as a modal dialog, and a handler registered beforehand with QuandoAperto fills or closes
 * that dialog. Results are checked on the form's dataset (TabValori), directly in the database
 * through a() and in the messages the archive recorded or answered in advance with rispondi. The
 * dataset's current row decides which entry Modifica and Elimina act on, so several steps first
 * locate a row by id.
 */
#include "app/UPrincipale.h"
#include "data/RecordSet.h"
#include "modules/record/UAnamnesiAbitudinivita.h"
#include "modules/record/UModificaVisita.h"
#include "modules/record/UVisite.h"
#include "modules/users/UModificaPersTabelle.h"
#include "modules/users/UPersTabelle.h"
#include "ui/USelezioneSemplice.h"
#include "data/UDatiStile.h"
#include "support/CartellaTest.h"
#include "support/Modale.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QtTest>

// "Personalizzazione Tabelle" and its entry editor, the forms that read the tables
// afterwards, and the simple selection form.
using namespace AzioniForm;

namespace {
// Scans the catalogue linearly and returns the first entry whose caption matches exactly, or -1
// when none does.
int indice(TfrmPersTabelle &f, const QString &didascalia)
{
    for (int i = 0; i < f.Catalogo().size(); ++i)
        if (f.Catalogo().at(i).Didascalia == didascalia)
            return i;
    return -1;
}
}

class TestUPersTabelle : public QObject
{
    Q_OBJECT

    std::unique_ptr<CartellaAperta> m_cartella;
    ArchivioTemporaneo &a() { return m_cartella->archivio(); }
    void prepara(int tipoUtente = 1)
    {
        // Opens a new patient record with the given user type. cleanup destroys it, so entries
        // added by one test are gone in the next.
        m_cartella = std::make_unique<CartellaAperta>(tipoUtente, "Galli", "Rita", "1975-09-09");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
    }

private slots:
    void cleanup() { m_cartella.reset(); }

    void dialogo()
    {
        prepara();
        QAction *azione = m_cartella->principale().Azione("acPersTabelle");
        // The menu action must exist and be enabled for the default user type before the form
        // itself is checked.
        QVERIFY(azione && azione->isEnabled());
        TfrmPersTabelle f;
        QCOMPARE(f.windowTitle(), QStringLiteral("Personalizzazione Tabelle"));
        // The form lists 32 tables and starts on the first, whose dataset reads ListaAlimentazione
        // with a single visible column.
        QCOMPARE(f.ListaTabelle()->count(), 32);
        QCOMPARE(f.ListaTabelle()->currentRow(), 0);
        QCOMPARE(f.TabValori()->table(), QStringLiteral("ListaAlimentazione"));
        auto *griglia = Figlio<QTableView>(&f, "grValori");
        QCOMPARE(griglia->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Alimentazione"));
        QCOMPARE(griglia->model()->columnCount(), 1);
        // Switching tables rebuilds the grid's columns: "Voci personali in fattura" shows a second
        // column for the tariff.
        f.SelezionaTabella(indice(f, "Voci personali in fattura"));
        QCOMPARE(griglia->model()->columnCount(), 2);
        QCOMPARE(griglia->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Tariffa €"));
        QCOMPARE(Figlio<QWidget>(&f, "btNuovo")->toolTip(), QStringLiteral("Nuova voce"));
    }

    // A new contact allergen gets its category without the user typing it.
    void nuovoAllergene()
    {
        prepara();
        TfrmPersTabelle f;
        // Both allergen captions read the same ListaAllergeni table, told apart by IDCategoria.
        f.SelezionaTabella(indice(f, "Allergeni (Contatto)"));
        const int prima = f.TabValori()->count();
        QuandoAperto<TfrmModificaPersTabelle>([](TfrmModificaPersTabelle *e) {
            QCOMPARE(e->windowTitle(), QStringLiteral("Allergeni (Contatto)"));
            QCOMPARE(e->Etichetta(0)->text(), QStringLiteral("Allergeni"));
            QVERIFY(e->Etichetta(1)->isHidden());
            Scrivi(e, "edCampo1", "Nichel solfato");
            Premi(e, "btConferma");
        });
        Premi(&f, "btNuovo");
        QCOMPARE(f.TabValori()->count(), prima + 1);
        // The category the form assigns on its own for the contact list is expected to be 5, even
        // though no field for it was shown (Etichetta(1) is hidden).
        QCOMPARE(a().valore("SELECT \"IDCategoria\" FROM \"ListaAllergeni\" WHERE \"Descrizione\" = 'Nichel solfato'").toInt(), 5);
        f.SelezionaTabella(indice(f, "Allergeni (Alimenti)"));
        // The new entry belongs only to the contact category, so the food list, which reads the
        // same table, does not contain it.
        QCOMPARE(f.TabValori()->find({"Descrizione"}, {"Nichel solfato"}), -1);
    }

    void troppoCorto()
    {
        prepara();
        TfrmPersTabelle f;
        const int prima = f.TabValori()->count();
        bool aperto = false;
        QuandoAperto<TfrmModificaPersTabelle>([&](TfrmModificaPersTabelle *e) {
            // " ab " is four characters, but it is refused as shorter than 3, so the surrounding
            // blanks are not counted.
            Scrivi(e, "edCampo1", " ab ");
            Premi(e, "btConferma");
            // Read before cancelling: a refused entry must keep the editor open.
            aperto = e->isVisible();
            Premi(e, "btAnnulla");
        });
        Premi(&f, "btNuovo");
        QVERIFY(aperto);
        QVERIFY(a().risposte().mostrato("Il campo \"Alimentazione\" deve contenere almeno 3 caratteri"));
        QCOMPARE(a().risposte().mostrati().first().tipo, int(mtPersonalizzato));
        QCOMPARE(f.TabValori()->count(), prima);
        // After the cancel, the dataset is left with no pending insert.
        QVERIFY(!f.TabValori()->isModified());
    }

    // Closing a new entry with the close box asks; No gives it up.
    void chiusuraDiUnaNuovaVoce()
    {
        prepara();
        TfrmPersTabelle f;
        const int prima = f.TabValori()->count();
        // Answered in advance, so the question is recorded and answered No without a real dialog.
        a().risposte().rispondi("Vuoi Salvare le modifiche ?", mrNo);
        QuandoAperto<TfrmModificaPersTabelle>([](TfrmModificaPersTabelle *e) {
            Scrivi(e, "edCampo1", "Dissociata");
            // reject stands for the close box, as opposed to btAnnulla.
            e->reject();
        });
        Premi(&f, "btNuovo");
        QVERIFY(a().risposte().mostrato("Vuoi Salvare le modifiche ?"));
        QCOMPARE(f.TabValori()->count(), prima);
        QCOMPARE(a().valore("SELECT count(*) FROM \"ListaAlimentazione\" WHERE \"Descrizione\" = 'Dissociata'").toInt(), 0);
        // An existing entry closed so is given up without asking.
        a().risposte().azzera();
        QuandoAperto<TfrmModificaPersTabelle>([](TfrmModificaPersTabelle *e) {
            Scrivi(e, "edCampo1", "Cambiata");
            e->reject();
        });
        // Edits the dataset's current row, the first entry, because nothing moved it since the
        // table was loaded.
        Premi(&f, "btModifica");
        QVERIFY(a().risposte().mostrati().isEmpty());
        QCOMPARE(a().valore("SELECT count(*) FROM \"ListaAlimentazione\" WHERE \"Descrizione\" = 'Cambiata'").toInt(), 0);
    }

    void vaccinoEVociPersonali()
    {
        prepara();
        TfrmPersTabelle f;
        f.SelezionaTabella(indice(f, "Vaccini"));
        QuandoAperto<TfrmModificaPersTabelle>([](TfrmModificaPersTabelle *e) {
            // For vaccines the second field is a check box (Spunta) in place of a text box
            // (Casella), and it is stored as Obbligatorio = 1.
            QVERIFY(e->Spunta(1)->isVisibleTo(e));
            QVERIFY(!e->Casella(1)->isVisibleTo(e));
            QCOMPARE(e->Casella(0)->maxLength(), 250);
            Scrivi(e, "edCampo1", "Anti-pneumococco");
            e->Spunta(1)->setChecked(true);
            Premi(e, "btConferma");
        });
        Premi(&f, "btNuovo");
        QCOMPARE(a().valore("SELECT \"Obbligatorio\" FROM \"ListaVaccini\" WHERE \"Nome\" = 'Anti-pneumococco'").toInt(), 1);

        f.SelezionaTabella(indice(f, "Voci personali in fattura"));
        QuandoAperto<TfrmModificaPersTabelle>([](TfrmModificaPersTabelle *e) {
            QCOMPARE(e->Casella(1)->width(), 383);
            // 32767 is QLineEdit's default maxLength, so the tariff box has no limit set. Only the
            // description is capped, at 10.
            QCOMPARE(e->Casella(1)->maxLength(), 32767);
            QCOMPARE(e->Casella(0)->maxLength(), 10);
            Scrivi(e, "edCampo1", "Visita");
            Scrivi(e, "edCampo2", "35,50");
            Premi(e, "btConferma");
        });
        Premi(&f, "btNuovo");
        // "35,50" is read with a comma as the decimal separator and stored scaled by 10000: 35.50
        // × 10000 = 355000. TestoTariffa shows it back in the same form.
        QCOMPARE(a().valore("SELECT \"Tariffa\" FROM \"Voci Personali\" WHERE \"Descrizione\" = 'Visita'").toLongLong(), 355000);
        QCOMPARE(f.TabValori()->value("TestoTariffa").toString(), QStringLiteral("35,50"));
        // No tariff at all is allowed.
        QuandoAperto<TfrmModificaPersTabelle>([](TfrmModificaPersTabelle *e) {
            Scrivi(e, "edCampo1", "Certif");
            Premi(e, "btConferma");
        });
        Premi(&f, "btNuovo");
        // An empty tariff is stored as NULL, not as zero.
        QVERIFY(a().valore("SELECT \"Tariffa\" FROM \"Voci Personali\" WHERE \"Descrizione\" = 'Certif'").isNull());
    }

    // An entry that records use is kept; an unused one goes after the question.
    void eliminazione()
    {
        prepara();
        // A visit that uses rhythm entry 2 makes that entry count as used.
        QVERIFY(a().esegui("INSERT INTO \"Visite\" (\"IDPaziente\", \"IDRitmoCardiaco\") VALUES (?, 2)", {m_cartella->paziente()}));
        TfrmPersTabelle f;
        f.SelezionaTabella(indice(f, "Ritmo Cardiaco"));
        QVERIFY(f.TabValori()->locate("ID", 2));
        Premi(&f, "btElimina");
        // A used entry is refused before any confirmation is asked, and the row stays in the
        // table.
        QVERIFY(a().risposte().mostrato("La voce selezionata è usata in una scheda dei pazienti: non può essere eliminata."));
        QVERIFY(!a().risposte().mostrato("Eliminare la voce selezionata ?"));
        QCOMPARE(a().valore("SELECT count(*) FROM \"ListaRitmoCardiaco\" WHERE \"ID\" = 2").toInt(), 1);

        // With Yes answered in advance, an unused entry (id 5) is deleted after the question.
        a().risposte().rispondi("Eliminare la voce selezionata ?", mrYes);
        QVERIFY(f.TabValori()->locate("ID", 5));
        Premi(&f, "btElimina");
        QCOMPARE(a().valore("SELECT count(*) FROM \"ListaRitmoCardiaco\" WHERE \"ID\" = 5").toInt(), 0);

        // An empty list: "Modifica" says so, "Elimina" does nothing.
        a().esegui("DELETE FROM \"ListaPosologia\"");
        f.SelezionaTabella(indice(f, "Posologie"));
        a().risposte().azzera();
        // With no row, Elimina shows nothing at all, while Modifica reports that no entry is
        // selected.
        Premi(&f, "btElimina");
        QVERIFY(a().risposte().mostrati().isEmpty());
        Premi(&f, "btModifica");
        QVERIFY(a().risposte().mostrato("Nessun dato selezionato!"));
    }

    // The user's check: an entry added to a table appears in the form that reads it,
    // the next time it opens and, for an open form, at once.
    void voceNuovaNeiForm()
    {
        prepara();
        // The habits form is opened before the entry exists, to check that an already open form
        // picks it up.
        auto *abitudini = ApriAnamnesiAbitudinivita();
        auto *pasti = Figlio<QComboBox>(abitudini, "cbIDTipoPasto");
        QCOMPARE(pasti->findText("Brunch"), -1);
        {
            // The customisation form is destroyed at the end of this block, before any check.
            TfrmPersTabelle f;
            f.SelezionaTabella(indice(f, "Ritmo Cardiaco"));
            QuandoAperto<TfrmModificaPersTabelle>([](TfrmModificaPersTabelle *e) {
                Scrivi(e, "edCampo1", "Bigeminismo");
                Premi(e, "btConferma");
            });
            Premi(&f, "btNuovo");
            f.SelezionaTabella(indice(f, "Pasti"));
            QuandoAperto<TfrmModificaPersTabelle>([](TfrmModificaPersTabelle *e) {
                Scrivi(e, "edCampo1", "Brunch");
                Premi(e, "btConferma");
            });
            Premi(&f, "btNuovo");
        }
        // The check requires an index above 0, so the new entry is not at the head of the list.
        QVERIFY(pasti->findText("Brunch") > 0);
        TfrmVisite *visite = ApriVisite();
        int trovato = -1;
        // The visits form is opened after the change, and its new-visit dialog must already list
        // the added rhythm.
        QuandoAperto<TfrmModificaVisita>([&](TfrmModificaVisita *e) {
            trovato = Figlio<QComboBox>(e, "cbRitmo")->findText("Bigeminismo");
            Premi(e, "btAnnulla");
        });
        Premi(visite, "SBNuovo");
        QVERIFY(trovato > 0);
    }

    void selezioneSemplice()
    {
        prepara();
        // Three entries: two with a tariff, and one with a tariff of 0 that the filter below
        // leaves out.
        QVERIFY(a().esegui("INSERT INTO \"Voci Personali\" (\"Descrizione\", \"Tariffa\") VALUES ('Abaco', 10000), "
                           "('abete', 20000), ('Cabina', 0)"));
        const int abete = a().valore("SELECT \"IDVocePersonale\" FROM \"Voci Personali\" WHERE \"Descrizione\" = 'abete'").toInt();
        TImpostazioniSelezione s;
        s.Connessione = DBCartella();
        s.Tabella = QStringLiteral("[Voci Personali]");
        s.DidascaliaDescrizione = QStringLiteral("Prestazione");
        s.CampoDescrizione = QStringLiteral("Descrizione");
        s.DidascaliaSecondo = QStringLiteral("Tariffa €");
        s.CampoSecondo = QStringLiteral("Tariffa");
        s.CampoChiave = QStringLiteral("IDVocePersonale");
        s.Filtro = QStringLiteral("Tariffa > 0");
        // The key to show as current when the dialog opens.
        s.ValoreIniziale = QString::number(abete);
        s.Larghezza = 350;
        QString chiave, descrizione;
        QuandoAperto<TfrmSelezioneSemplice>([&](TfrmSelezioneSemplice *f) {
            QCOMPARE(f->width(), 350);
            // The filter leaves only Abaco and abete, and the initial value places the current row
            // on abete.
            QCOMPARE(f->Valori()->count(), 2);   // "Cabina" has no tariff
            QCOMPARE(f->Valori()->value("Descrizione").toString(), QStringLiteral("abete"));
            // "ab" keeps both, including "Abaco", so the search ignores case. "abe" keeps only
            // abete.
            Scrivi(f, "edCerca", "ab");
            QCOMPARE(f->Valori()->count(), 2);
            Scrivi(f, "edCerca", "abe");
            QCOMPARE(f->Valori()->count(), 1);
            // With no match, Seleziona shows a message and the dialog stays open.
            Scrivi(f, "edCerca", "zz");
            Premi(f, "btSeleziona");
            QVERIFY(f->isVisible());
            Scrivi(f, "edCerca", "Aba");
            Premi(f, "btSeleziona");
        });
        // The call returns true once a row is chosen and hands back its key and description.
        QVERIFY(SelezionaDaTabella(s, &chiave, &descrizione));
        QVERIFY(a().risposte().mostrato("Nessune esenzione selezionata"));
        QCOMPARE(descrizione, QStringLiteral("Abaco"));
        // Abaco was inserted just before abete, and its key is expected to be one below abete's.
        QCOMPARE(chiave.toInt(), abete - 1);
        QuandoAperto<TfrmSelezioneSemplice>([](TfrmSelezioneSemplice *f) { Premi(f, "btAnnulla"); });
        // Cancelling returns false.
        QVERIFY(!SelezionaDaTabella(s, &chiave, &descrizione));
    }
};

QTEST_MAIN(TestUPersTabelle)
#include "tst_UPersTabelle.moc"
