/*
 * Drives the current-problems screens of an opened test record through their widgets and checks
 * the rows they leave in the temporary archive. Each test gets a fresh record from init, built for
 * Mario Rossi born 20 May 1950, and cleanup drops it, so no test sees another's rows. A dialog's
 * callback is set up with QuandoAperto before the press that opens it, and the checks after that
 * press read what the callback recorded or left behind. Rows in the list stay pending until
 * SBConferma writes them, which the tests check by counting archive rows before and after.
 */
#include "ui/CampoData.h"
#include "core/UGlobal.h"
#include "app/UPrincipale.h"
#include "data/UDatiStile.h"
#include "modules/record/UAnamnesiRemota.h"
#include "modules/record/UModificaProblemaCorrente.h"
#include "modules/record/UPatologieCIM.h"
#include "modules/record/UProblemiCorrenti.h"
#include "modules/record/USelezionaProblemi.h"
#include "support/CartellaTest.h"
#include "support/Modale.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

// Current problems: the list, its edit form, the move of a resolved problem into the
// remote history on "Conferma", the problem selector, the main window's problem tree.
using namespace AzioniForm;

class TestProblemiCorrenti : public QObject
{
    Q_OBJECT

    std::unique_ptr<CartellaAperta> m_cartella;
    // Patient id of the record opened in init; every row written by nuovoProblema belongs to this
    // patient.
    int m_paziente = 0;

    ArchivioTemporaneo &a() { return m_cartella->archivio(); }
    int conta(const QString &tabella) { return m_cartella->conta(tabella); }
    // Looks up the catalogue id of the diagnosis row for a code. The Liv2 <> 0 filter skips the
    // heading row that can share the same Cod_CIM. Returns 0 when the query fails or no row
    // matches.
    static int idDiagnosi(const QString &codice)
    {
        QSqlQuery q(QSqlDatabase::database(TfrmDatiStile::cnStandards, false));
        q.prepare("SELECT \"ID\" FROM \"PatologieCIM\" WHERE \"Cod_CIM\" = ? AND \"Liv2\" <> 0");
        q.addBindValue(codice);
        return q.exec() && q.next() ? q.value(0).toInt() : 0;
    }
    // Writes a problem straight into the archive, bypassing the forms, and returns its id. State 2
    // is the value the list shows as "Attivo" in the first test, and the onset date defaults to
    // null.
    int nuovoProblema(const QString &codice, int stato = 2, const QVariant &insorgenza = {})
    {
        a().esegui("INSERT INTO \"Problemi Correnti\" (\"IDPaziente\", \"IDCodiceCIM\", \"IDStato\", \"DataInsorgenza\") "
                   "VALUES (?, ?, ?, ?)",
                   {m_paziente, idDiagnosi(codice), stato, insorgenza});
        // The id is read back as the highest IDProblemaCorrente, so it is the row just inserted
        // only if ids grow with each insert.
        return a().valore("SELECT max(\"IDProblemaCorrente\") FROM \"Problemi Correnti\"").toInt();
    }
    // Null when no current-problems list is open, which the tests use to check that Conferma or
    // Annulla closed it.
    TfrmProblemiCorrenti *lista() { return m_cartella->figlio<TfrmProblemiCorrenti>(); }
    // Typing a code marks it for checking.
    static void scriviCodice(QWidget *form, const QString &codice) { Scrivi(form, "edCodiceCIM", codice); }
    // Chooses a state in the cbStato combo box by its text, e.g. "Risolto".
    static void impostaStato(QWidget *form, const QString &stato) { Scegli(form, "cbStato", stato); }

private slots:
    // QVERIFY2 stops the test with the archive's error text if the record could not be opened.
    void init()
    {
        m_cartella = std::make_unique<CartellaAperta>(1, "Rossi", "Mario", "1950-05-20");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
        m_paziente = m_cartella->paziente();
    }
    void cleanup() { m_cartella.reset(); }

    // A doctor records a problem by searching the catalogue, marks it resolved and finds it
    // in the remote history after "Conferma"; meanwhile it shows in the navigation bar.
    void problemaDalCatalogoAllAnamnesiRemota()
    {
        m_cartella->principale().ApriVoce(VoceCartella::Problemi);
        TfrmProblemiCorrenti *l = lista();
        QVERIFY(l);
        // The title is built from the patient's first and last name.
        QCOMPARE(l->windowTitle(), QStringLiteral("Problema del paziente Mario Rossi"));

        QuandoAperto<TfrmModificaProblemaCorrente>([](TfrmModificaProblemaCorrente *f) {
            QCOMPARE(f->windowTitle(), QStringLiteral("Dati del problema"));
            QuandoAperto<TfrmPatologieCIM>([](TfrmPatologieCIM *p) {
                // Switches the picker to its search list page before typing, so that the typed
                // code searches the list.
                p->findChild<QTabWidget *>("pcPatologie")->setCurrentWidget(p->findChild<QWidget *>("tsLista"));
                QTest::keyClicks(p->findChild<QLineEdit *>("edRicerca"), "250.01");
                Premi(p, "btSeleziona");
            });
            // The picker callback above runs inside this press. On return, the code box holds the
            // chosen entry as "(code) description".
            Premi(f, "btCodiceCIM");
            QVERIFY(f->findChild<QLineEdit *>("edCodiceCIM")->text().startsWith("(250.01) DIABETE MELLITO,TIPO I "));
            // The date is typed day first and is stored as 1990-05-10, as checked below.
            f->findChild<CampoData *>("edDataInsorgenza")->setText("10/05/1990");
            Premi(f, "btConferma");
        });
        // SBNuovo opens the edit form, whose callback was set just before.
        Premi(l, "SBNuovo");
        QCOMPARE(l->TABProblemiCorrenti()->count(), 1);
        QCOMPARE(l->TABProblemiCorrenti()->value("Stato").toString(), QStringLiteral("Attivo"));
        // The new row is still pending in the list: nothing reaches the archive until SBConferma.
        QCOMPARE(conta("Problemi Correnti"), 0);
        Premi(l, "SBConferma");
        // Conferma writes the rows and closes the list.
        QVERIFY(!lista());
        QCOMPARE(conta("Problemi Correnti"), 1);
        QCOMPARE(a().valore("SELECT \"DataInsorgenza\" || '|' || \"IDStato\" FROM \"Problemi Correnti\"").toString(),
                 QStringLiteral("1990-05-10|2"));

        // The main window's problem tree follows the archive. Each entry's text starts with a
        // space before the code in brackets.
        QTreeWidget *problemi = m_cartella->principale().AlberoProblemi();
        QCOMPARE(problemi->topLevelItemCount(), 1);
        QVERIFY(problemi->topLevelItem(0)->text(0).startsWith(" (250.01) DIABETE MELLITO,TIPO I "));

        // A click on the problem opens it; set to resolved it leaves with "Conferma".
        QuandoAperto<TfrmModificaProblemaCorrente>([](TfrmModificaProblemaCorrente *f) {
            impostaStato(f, "Risolto");
            Premi(f, "btConferma");
        });
        // A click on the tree entry reopens the list with that problem's edit form, so lista() has
        // to be looked up again.
        emit problemi->itemClicked(problemi->topLevelItem(0), 0);
        l = lista();
        QVERIFY(l);
        // Marking the problem resolved brings up the notice that it will move to the remote
        // history.
        QVERIFY(a().risposte().mostrato("implicherà lo spostamento del problema nell'anamnesi remota"));
        // The resolved problem has left the current list, but its remote history row is still only
        // pending.
        QCOMPARE(l->TABProblemiCorrenti()->count(), 0);
        QCOMPARE(conta("AnamnesiRemota"), 0);
        Premi(l, "SBConferma");
        QCOMPARE(conta("Problemi Correnti"), 0);
        QCOMPARE(conta("AnamnesiRemota"), 1);
        // Onset age: 10 May 1990 is just before the 40th birthday on 20 May, so the years field is
        // 39. The remote row has IDStato 1, and Codice_CIM holds the catalogue id rather than the
        // code text.
        QCOMPARE(a().valore("SELECT \"Codice_CIM\" || '|' || \"IDStato\" || '|' || \"Eta_insorgenza_AA\" || '|' || "
                            "\"Eta_insorgenza_MM\" FROM \"AnamnesiRemota\"")
                     .toString(),
                 QStringLiteral("%1|1|39|0").arg(idDiagnosi("250.01")));
        // The tree empties once the problem is no longer current.
        QCOMPARE(problemi->topLevelItemCount(), 0);

        // The remote history window is found among the MDI subwindows by its type.
        m_cartella->principale().ApriVoce(VoceCartella::PatologicaRemota);
        TfrmAnamnesiRemota *remota = nullptr;
        for (QMdiSubWindow *f : m_cartella->principale().AreaMDI()->subWindowList())
            if (auto *r = qobject_cast<TfrmAnamnesiRemota *>(f->widget()))
                remota = r;
        QVERIFY(remota);
        QCOMPARE(remota->TABAnamnesiRemota()->count(), 1);
        QVERIFY(remota->TABAnamnesiRemota()->value("Problema").toString().contains("(250.01)"));
        // The age is shown as years with the unit, from the stored 39.
        QCOMPARE(remota->TABAnamnesiRemota()->value("EtaInsorgenza").toString(), QStringLiteral("39 Anni"));
    }

    // The move waits for the list: discarding the list keeps the problem and adds nothing.
    void spostamentoAnnullatoConLaLista()
    {
        // Problem inserted as active (state 2) for code 042.
        const int id = nuovoProblema("042");
        QuandoAperto<TfrmModificaProblemaCorrente>([](TfrmModificaProblemaCorrente *f) {
            impostaStato(f, "Risolto");
            Premi(f, "btConferma");
        });
        // Opening on an id shows the list and then the edit form on that problem, which the
        // callback above handles.
        TfrmProblemiCorrenti *l = ApriProblemiCorrenti(id);
        QCOMPARE(l->TABProblemiCorrenti()->count(), 0);
        // The moved problem waits in the list's remote history table until the list is confirmed.
        QCOMPARE(l->TABAnamnesiRemota()->count(), 1);
        Premi(l, "SBAnnulla");
        QVERIFY(!lista());
        // After Annulla, the archive still holds the problem as active and no remote history row
        // exists.
        QCOMPARE(a().valore("SELECT \"IDStato\" FROM \"Problemi Correnti\" WHERE \"IDProblemaCorrente\" = ?", {id}).toInt(), 2);
        QCOMPARE(conta("AnamnesiRemota"), 0);
    }

    void risoltoRifiutato()
    {
        const int id = nuovoProblema("042");
        // The answer No is given in advance to the question about the Risolto state, so the form
        // must stay open.
        a().risposte().rispondi("Risolto", mrNo);
        bool restaAperto = false;
        QuandoAperto<TfrmModificaProblemaCorrente>([&restaAperto](TfrmModificaProblemaCorrente *f) {
            impostaStato(f, "Risolto");
            Premi(f, "btConferma");
            // Read while the form is still open, right after the refused Conferma.
            restaAperto = f->isVisible();
            Premi(f, "btAnnulla");
        });
        TfrmProblemiCorrenti *l = ApriProblemiCorrenti(id);
        QVERIFY(restaAperto);
        QCOMPARE(l->TABProblemiCorrenti()->count(), 1);
        // The state stays 2 and the list is not marked as changed.
        QCOMPARE(l->TABProblemiCorrenti()->value("IDStato").toInt(), 2);
        QVERIFY(!l->Modificato());
    }

    void codiceNonValido_data()
    {
        QTest::addColumn<QString>("scritto");
        QTest::addColumn<bool>("puntatoreSuAnnulla");
        // Each row leaves the box holding something that is no diagnosis: empty, an unknown code,
        // an unknown V code, or the heading 250.
        QTest::newRow("nessun codice") << "" << false;
        QTest::newRow("codice inesistente") << "001.7" << false;
        QTest::newRow("codice V inesistente") << "V99.9" << false;
        QTest::newRow("intestazione") << "250" << false;
        // "Conferma" from the keyboard while the pointer rests on "Annulla" still checks.
        QTest::newRow("puntatore fermo su Annulla") << "" << true;
    }
    void codiceNonValido()
    {
        QFETCH(QString, scritto);
        QFETCH(bool, puntatoreSuAnnulla);
        bool restaAperto = false;
        // Starts non-empty, so that an empty value read back proves the form cleared the box.
        QString casella = "x";
        QuandoAperto<TfrmModificaProblemaCorrente>([&](TfrmModificaProblemaCorrente *f) {
            if (!scritto.isEmpty())
                scriviCodice(f, scritto);
            if (puntatoreSuAnnulla)
                f->findChild<QAbstractButton *>("btAnnulla")->setAttribute(Qt::WA_UnderMouse);
            Premi(f, "btConferma");
            restaAperto = f->isVisible();
            casella = f->findChild<QLineEdit *>("edCodiceCIM")->text();
            // A valid code typed afterwards is accepted.
            scriviCodice(f, "042");
            Premi(f, "btConferma");
        });
        // Id 0 opens only the list; Nuovo then opens the edit form for a new row.
        TfrmProblemiCorrenti *l = ApriProblemiCorrenti(0);
        l->Nuovo();
        QVERIFY(restaAperto);
        QVERIFY(casella.isEmpty());
        // The refusal message was shown for the bad entry before the valid code went through.
        QVERIFY(a().risposte().mostrato("Il codice CIM inserito non è valido!"));
        QCOMPARE(l->TABProblemiCorrenti()->count(), 1);
        // The row pending in the list carries the catalogue id of 042.
        QCOMPARE(l->TABProblemiCorrenti()->value("IDCodiceCIM").toInt(), idDiagnosi("042"));
    }

    // A word in the code box is a search, not a wrong code: the catalogue's search
    // list opens on it, and the diagnosis chosen there is the problem's.
    void parolaCercataNelCatalogo_data()
    {
        QTest::addColumn<QString>("scritto");
        QTest::addColumn<QString>("cercato");
        QTest::addColumn<bool>("sceglie");
        QTest::newRow("parola, scelta") << "asma" << "asma" << true;
        // Spaces around the word are trimmed before the search, but its case is kept.
        QTest::newRow("spazi intorno, scelta") << "  Asma  " << "Asma" << true;
        QTest::newRow("due parole, scelta") << "diabete mellito" << "diabete mellito" << true;
        // With sceglie false the picker makes no choice, so the edit form must stay open.
        QTest::newRow("parola, ricerca annullata") << "asma" << "asma" << false;
    }
    void parolaCercataNelCatalogo()
    {
        QFETCH(QString, scritto);
        QFETCH(QString, cercato);
        QFETCH(bool, sceglie);
        // restaAperto starts true, so the chosen-case check fails if the form callback never runs.
        bool restaAperto = true, apertaSullaLista = false;
        QString ricerca, casella;
        int risultati = 0, scelto = 0;
        QuandoAperto<TfrmModificaProblemaCorrente>([&](TfrmModificaProblemaCorrente *f) {
            QuandoAperto<TfrmPatologieCIM>([&](TfrmPatologieCIM *p) {
                // Records whether the picker came up on its search list page rather than on the
                // tree.
                apertaSullaLista = p->findChild<QTabWidget *>("pcPatologie")->currentWidget()
                                   == p->findChild<QWidget *>("tsLista");
                ricerca = p->findChild<QLineEdit *>("edRicerca")->text();
                risultati = p->ModelloLista()->rowCount();
                // Returning here leaves the picker without a choice.
                if (!sceglie)
                    return;
                Premi(p, "btSeleziona");
                scelto = p->IDScelto();
            });
            scriviCodice(f, scritto);
            Premi(f, "btConferma");
            restaAperto = f->isVisible();
            casella = f->findChild<QLineEdit *>("edCodiceCIM")->text();
            // Only a form that is still open needs Annulla; a chosen diagnosis has already closed
            // it.
            if (restaAperto)
                Premi(f, "btAnnulla");
        });
        TfrmProblemiCorrenti *l = ApriProblemiCorrenti(0);
        l->Nuovo();
        QVERIFY(apertaSullaLista);
        QCOMPARE(ricerca, cercato);
        QVERIFY(risultati > 0);
        // A word is never reported as an invalid code.
        QVERIFY(!a().risposte().mostrato("Il codice CIM inserito non è valido!"));
        QCOMPARE(restaAperto, !sceglie);
        if (sceglie) {
            QVERIFY(scelto > 0);
            QCOMPARE(l->TABProblemiCorrenti()->count(), 1);
            QCOMPARE(l->TABProblemiCorrenti()->value("IDCodiceCIM").toInt(), scelto);
        } else {
            // The word stays, to be corrected or searched again.
            QCOMPARE(casella, scritto);
            QCOMPARE(l->TABProblemiCorrenti()->count(), 0);
        }
    }

    void chiusuraDellaLista_data()
    {
        QTest::addColumn<bool>("modifica");
        QTest::addColumn<int>("risposta");
        QTest::addColumn<bool>("domanda");
        QTest::addColumn<bool>("aperta");
        QTest::addColumn<int>("scritti");
        // Columns: whether a row is added, the answer to the save question, whether that question
        // must appear, whether the list must stay open, and how many rows must reach the archive.
        QTest::newRow("nulla da salvare") << false << int(mrYes) << false << false << 0;
        QTest::newRow("si salva") << true << int(mrYes) << true << false << 1;
        QTest::newRow("no scarta") << true << int(mrNo) << true << false << 0;
        QTest::newRow("annulla resta aperta") << true << int(mrCancel) << true << true << 0;
    }
    void chiusuraDellaLista()
    {
        QFETCH(bool, modifica);
        QFETCH(int, risposta);
        QFETCH(bool, domanda);
        QFETCH(bool, aperta);
        QFETCH(int, scritti);
        // The answer is set before close(), so the save question gets it at once if it is shown.
        a().risposte().rispondi("Vuoi Salvare le modifiche ?", risposta);
        TfrmProblemiCorrenti *l = ApriProblemiCorrenti(0);
        if (modifica) {
            QuandoAperto<TfrmModificaProblemaCorrente>([](TfrmModificaProblemaCorrente *f) {
                scriviCodice(f, "042");
                Premi(f, "btConferma");
            });
            l->Nuovo();
        }
        // The question is expected only when something is pending: with no change, the list closes
        // silently.
        l->close();
        QCOMPARE(a().risposte().mostrato("Vuoi Salvare le modifiche ?"), domanda);
        QCOMPARE(lista() != nullptr, aperta);
        QCOMPARE(conta("Problemi Correnti"), scritti);
    }

    void salvataggioAlCambioPaziente()
    {
        TfrmProblemiCorrenti *l = ApriProblemiCorrenti(0);
        QuandoAperto<TfrmModificaProblemaCorrente>([](TfrmModificaProblemaCorrente *f) {
            // A code in brackets followed by any text is accepted as code 042.
            scriviCodice(f, "(042) qualunque testo");
            Premi(f, "btConferma");
        });
        l->Nuovo();
        // Closing the patient form saves the pending row without asking, unlike closing the list.
        ChiudiFormPazienti();
        QVERIFY(!a().risposte().mostrato("Vuoi Salvare"));
        QCOMPARE(conta("Problemi Correnti"), 1);
    }

    void eliminazione_data()
    {
        QTest::addColumn<int>("risposta");
        QTest::addColumn<int>("restano");
        // Yes removes the row from the list and No keeps it; either way the archive changes only
        // at SBConferma.
        QTest::newRow("si") << int(mrYes) << 0;
        QTest::newRow("no") << int(mrNo) << 1;
    }
    void eliminazione()
    {
        QFETCH(int, risposta);
        QFETCH(int, restano);
        nuovoProblema("042");
        TfrmProblemiCorrenti *l = ApriProblemiCorrenti(0);
        a().risposte().rispondi("Vuoi eliminare il problema selezionato ?", risposta);
        Premi(l, "SBElimina");
        QCOMPARE(l->TABProblemiCorrenti()->count(), restano);
        Premi(l, "SBConferma");
        QCOMPARE(conta("Problemi Correnti"), restano);
    }

    void apriSuListaVuota()
    {
        TfrmProblemiCorrenti *l = ApriProblemiCorrenti(0);
        // SBEdit with no row shows a warning and opens no edit form.
        Premi(l, "SBEdit");
        QVERIFY(a().risposte().mostrato("Nessun problema selezionato!"));
        QVERIFY(!qobject_cast<TfrmModificaProblemaCorrente *>(QApplication::activeModalWidget()));
    }

    void selettoreDeiProblemi()
    {
        nuovoProblema("042");
        nuovoProblema("250.00");
        // Catalogue id of 250.00, passed in as the caller's problem.
        int id = idDiagnosi("250.00");
        QString codice, descrizione;
        QuandoAperto<TfrmSelezionaProblemi>([](TfrmSelezionaProblemi *s) {
            QCOMPARE(s->windowTitle(), QStringLiteral("Seleziona un problema del paziente Mario Rossi"));
            // Both of the patient's problems are listed.
            QCOMPARE(s->TABProblemi()->count(), 2);
            // Positioned on the caller's problem: choosing it gives it back.
            Premi(s, "btSeleziona");
        });
        // Returns true, and the chosen code comes back through the codice argument.
        QVERIFY(SelezionaProblemaPaziente(id, codice, descrizione));
        QCOMPARE(codice, QStringLiteral("250.00"));

        // "Nuovo" writes the new problem at once (state hidden, active), then it is chosen.
        QuandoAperto<TfrmSelezionaProblemi>([this](TfrmSelezionaProblemi *s) {
            QuandoAperto<TfrmModificaProblemaCorrente>([](TfrmModificaProblemaCorrente *f) {
                // The state box is hidden on this path.
                QVERIFY(f->findChild<QComboBox *>("cbStato")->isHidden());
                scriviCodice(f, "V01.0");
                Premi(f, "btConferma");
            });
            Premi(s, "SBNuovo");
            // The third row is already in the archive while the selector is still open, unlike in
            // the list, where Conferma does the writing.
            QCOMPARE(conta("Problemi Correnti"), 3);
            Premi(s, "btSeleziona");
        });
        QVERIFY(SelezionaProblemaPaziente(id, codice, descrizione));
        QCOMPARE(codice, QStringLiteral("V01.0"));
        QCOMPARE(a().valore("SELECT \"IDStato\" FROM \"Problemi Correnti\" WHERE \"IDCodiceCIM\" = ?", {id}).toInt(), 2);
        // The main window's tree now lists all three problems.
        QCOMPARE(m_cartella->principale().AlberoProblemi()->topLevelItemCount(), 3);
    }
};

QTEST_MAIN(TestProblemiCorrenti)
#include "tst_ProblemiCorrenti.moc"
