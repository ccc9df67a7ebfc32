/*
 * Exercises the patient list window and the patient picker end to end. Each test builds a fresh
 * temporary archive and a main window, inserts patients, and opens the list through the main
 * window's action or the patients' service. It then drives the list's widgets by object name and
 * checks the current patient, the status-bar panel, the MDI area and the database. Message boxes
 * are answered by the archive's responder, which the tests query afterwards. Closed lists are
 * checked through QPointer only after deferred deletions are flushed.
 */
#include "core/UGlobal.h"
#include "app/UPrincipale.h"
#include "modules/patients/UGestionePazienti.h"
#include "modules/patients/USelezionePaziente.h"
#include "print/Stampa.h"
#include "ui/AnteprimaStampa.h"
#include "support/ArchivioTest.h"
#include "support/ServiziProva.h"
#include "ui/PazienteCorrente.h"
#include "ui/Servizi.h"
#include "support/Modale.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QCloseEvent>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

// Reads the text of column 0 for every row of the grPazienti grid, in model order. Tests can
// therefore compare what the list shows after sorting and filtering, not what was inserted.
QStringList righeGriglia(QWidget *form)
{
    QAbstractItemModel *m = Figlio<QTableView>(form, "grPazienti")->model();
    QStringList l;
    for (int r = 0; r < m->rowCount(); ++r)
        l << m->index(r, 0).data().toString();
    return l;
}

// Delivers pending deleteLater events without spinning the event loop. A QPointer to a form that
// closed and scheduled its own deletion is null right after this call, so every !lista check comes
// after it.
void eliminaDifferiti() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
}

class TestUGestionePazienti : public QObject
{
    Q_OBJECT
private slots:
    // Enter chooses the row under the cursor, on the grid or still in the search box
    // (whose arrow keys move the grid's cursor).
    void ricercaEInvioRendonoCorrente_data()
    {
        // false presses Enter on the grid itself; true presses Down and then Enter while focus
        // stays in edCerca.
        QTest::addColumn<bool>("dallaRicerca");
        QTest::newRow("griglia") << false;
        QTest::newRow("casella Cerca") << true;
    }
    void ricercaEInvioRendonoCorrente()
    {
        QFETCH(bool, dallaRicerca);
        ArchivioTemporaneo a;
        // Stops the test at once if the archive could not be prepared, showing its error as the
        // failure message.
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale principale;
        a.nuovoPaziente("Rossi", "Mario");
        // Only Anna's id is kept, because she sits on row 1 after the search and is the one
        // expected to become current.
        const int anna = a.nuovoPaziente("Rossini", "Anna");
        a.nuovoPaziente("Bianchi", "Luca");

        QAction *azione = principale.Azione("acGestionePazienti");
        QVERIFY(azione->isEnabled());
        QCOMPARE(azione->shortcut(), QKeySequence("Ctrl+P"));
        azione->trigger();
        QPointer<TfrmGestionePazienti> lista = TfrmGestionePazienti::Aperta();
        QVERIFY(lista);
        QCOMPARE(lista->objectName(), QString("frmGestionePazienti"));
        QVERIFY(Servizi::Pazienti()->GestionePazientiAperta());
        // The rows come back sorted by surname and then name, whatever the insertion order.
        QCOMPARE(righeGriglia(lista), (QStringList{"Bianchi Luca", "Rossi Mario", "Rossini Anna"}));

        QTest::keyClicks(Figlio<QLineEdit>(lista, "edCerca"), "ROSSI");
        // The search ignores case. "ROSSI" keeps Rossi Mario and Rossini Anna, so Anna is on row
        // 1.
        QCOMPARE(righeGriglia(lista), (QStringList{"Rossi Mario", "Rossini Anna"}));

        QTableView *griglia = Figlio<QTableView>(lista, "grPazienti");
        if (dallaRicerca) {
            auto *cerca = Figlio<QLineEdit>(lista, "edCerca");
            QTest::keyClick(cerca, Qt::Key_Down);
            // Down typed in the search box moves the grid's cursor from row 0 to row 1 and leaves
            // the typed text untouched.
            QCOMPARE(griglia->currentIndex().row(), 1);
            QCOMPARE(cerca->text(), QString("ROSSI"));
            QTest::keyClick(cerca, Qt::Key_Return);
        } else {
            griglia->setCurrentIndex(griglia->model()->index(1, 0));
            QTest::keyClick(griglia, Qt::Key_Return);
        }
        QCOMPARE(TPazienteCorrente::Istanza()->IDPaziente(), anna);
        // The panel shows the name before the surname, with a leading space.
        QCOMPARE(principale.Pannello(0)->text(), QString(" Anna Rossini"));
        QVERIFY(principale.TimerScadenze()->isActive());
        // The list closes itself after a choice; flushing deletions lets the QPointer and the
        // empty MDI area confirm it.
        eliminaDifferiti();
        QVERIFY(!lista);
        QVERIFY(principale.AreaMDI()->subWindowList().isEmpty());
    }

    // Choosing the patient who is already current keeps that patient's other forms open and does
    // not start the deadline timer, yet the list still closes.
    void sceltaDelPazienteGiaCorrenteNonChiudeLeSueFinestre()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale principale;
        const int id = a.nuovoPaziente("Rossi", "Mario");
        QVERIFY(ImpostaPazienteCorrente(id));
        auto *visite = new QWidget;
        visite->setObjectName("frmVisite");
        principale.AreaMDI()->addSubWindow(visite)->show();
        Servizi::Pazienti()->MostraGestionePazienti();
        QPointer<TfrmGestionePazienti> lista = TfrmGestionePazienti::Aperta();
        Figlio<QPushButton>(lista, "btSeleziona")->click();
        QVERIFY(!visite->isHidden());
        QVERIFY(!principale.TimerScadenze()->isActive());
        eliminaDifferiti();
        QVERIFY(!lista);
    }

    // A patient form that cannot close (its changes could not be saved) keeps its
    // patient: choosing or deleting another patient stops there.
    void formCheNonSiChiudeTieneIlPaziente_data()
    {
        QTest::addColumn<QString>("pulsante");
        QTest::newRow("Seleziona") << "btSeleziona";
        QTest::newRow("Elimina") << "btElimina";
    }
    void formCheNonSiChiudeTieneIlPaziente()
    {
        QFETCH(QString, pulsante);
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale principale;
        const int rossi = a.nuovoPaziente("Rossi", "Mario");
        const int bianchi = a.nuovoPaziente("Bianchi", "Luca");
        QVERIFY(ImpostaPazienteCorrente(rossi));
        struct FormBloccato : QWidget {
            // Ignoring every close event makes this form refuse to close, like a form whose
            // changes could not be saved.
            void closeEvent(QCloseEvent *e) override { e->ignore(); }
        };
        auto *bloccato = new FormBloccato;
        principale.AreaMDI()->addSubWindow(bloccato)->show();
        Servizi::Pazienti()->MostraGestionePazienti();
        QPointer<TfrmGestionePazienti> lista = TfrmGestionePazienti::Aperta();
        // Moves the list's cursor to Bianchi, so the button acts on a patient other than the
        // current one.
        QVERIFY(lista->Pannello()->Posiziona(bianchi));
        Figlio<QPushButton>(lista, qPrintable(pulsante))->click();
        QCOMPARE(TPazienteCorrente::Istanza()->IDPaziente(), rossi);
        // Both rows are still there, so the Elimina case did not delete Bianchi.
        QCOMPARE(a.valore("SELECT count(*) FROM \"Anagrafica\"").toInt(), 2);
        eliminaDifferiti();
        // The list itself stays open, because the choice or deletion stopped before reaching it.
        QVERIFY(lista);
        QVERIFY(!bloccato->isHidden());
    }

    void chiusuraRifiutataSenzaPaziente()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale principale;
        a.nuovoPaziente("Rossi", "Mario");
        Servizi::Pazienti()->MostraGestionePazienti();
        QPointer<TfrmGestionePazienti> lista = TfrmGestionePazienti::Aperta();
        QMdiSubWindow *cornice = principale.AreaMDI()->subWindowList().value(0);
        QVERIFY(cornice);
        // With no current patient, closing the list's frame is refused and a custom-type message
        // is shown.
        QVERIFY(!cornice->close());
        eliminaDifferiti();
        QVERIFY(lista);
        QVERIFY(a.risposte().mostrato("E' necessario selezionare un paziente !"));
        QCOMPARE(a.risposte().mostrati().last().tipo, int(mtPersonalizzato));
        // Asking again brings the same list forward.
        Servizi::Pazienti()->MostraGestionePazienti();
        // A second request finds the open list instead of adding another subwindow.
        QCOMPARE(principale.AreaMDI()->subWindowList().size(), 1);
        // Leaving the program is never held up by the list.
        QVERIFY(principale.close());
    }

    void stampaDellElencoFiltrato()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale principale;
        a.nuovoPaziente("Rossi", "Mario", {{"ASL_codice_fiscale", "RSSMRA90T31H501X"}});
        a.nuovoPaziente("Verdi", "Anna");
        Servizi::Pazienti()->MostraGestionePazienti();
        TfrmGestionePazienti *lista = TfrmGestionePazienti::Aperta();
        QTest::keyClicks(Figlio<QLineEdit>(lista, "edCerca"), "ros");
        // The preview is asked to paint into a PDF file, which is then read back.
        const QString pdf = a.cartella() + "/elenco.pdf";
        bool anteprima = false;
        // The click blocks in the preview's modal loop. A zero-delay timer therefore runs inside
        // that loop, finds the dialog as the active modal widget, makes it paint into a PDF
        // printer and closes it. anteprima records whether such a dialog was found.
        QTimer::singleShot(0, [&] {
            auto *dialogo = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            anteprima = dialogo != nullptr;
            if (!dialogo)
                return;
            QPrinter stampante;
            stampante.setOutputFormat(QPrinter::PdfFormat);
            stampante.setOutputFileName(pdf);
            emit dialogo->paintRequested(&stampante);
            dialogo->close();
        });
        Figlio<QPushButton>(lista, "btStampa")->click();
        QVERIFY(anteprima);
        QProcess testo;
        // Relies on the pdftotext program being found. If it cannot start, waitForFinished returns
        // false and the test fails.
        testo.start("pdftotext", {pdf, "-"});
        QVERIFY(testo.waitForFinished());
        const QString stampato = QString::fromUtf8(testo.readAllStandardOutput());
        QVERIFY2(stampato.contains("Rossi Mario"), qPrintable(stampato));
        // The printed list carries the ASL_codice_fiscale column as well as the name. Verdi is
        // absent because only the filtered rows are printed.
        QVERIFY(stampato.contains("RSSMRA90T31H501X"));
        QVERIFY(!stampato.contains("Verdi"));
        QVERIFY(!Scrittore());
    }

    void caratteristiche()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale principale;
        a.nuovoPaziente("Rossi", "Mario", {{"IDTipoAssistenza", 1}, {"IDMedico", IDMedicoCorrente}});
        a.nuovoPaziente("Verdi", "Anna", {{"IDTipoAssistenza", 2}, {"IDMedico", IDMedicoCorrente}});
        Servizi::Pazienti()->MostraGestionePazienti();
        TfrmGestionePazienti *lista = TfrmGestionePazienti::Aperta();
        auto *deceduti = Figlio<QCheckBox>(lista, "cbDeceduti");
        // cbDeceduti is only usable in the rbSeleziona mode.
        QVERIFY(!deceduti->isEnabled());
        Figlio<QRadioButton>(lista, "rbSeleziona")->click();
        QVERIFY(deceduti->isEnabled());
        // In rbSeleziona mode with the default boxes, only the type-1 patient (Rossi) is listed.
        // Ticking cbLiberaProfessione adds the type-2 patient (Verdi).
        QCOMPARE(righeGriglia(lista), QStringList{"Rossi Mario"});
        Figlio<QCheckBox>(lista, "cbLiberaProfessione")->click();
        QCOMPARE(righeGriglia(lista), (QStringList{"Rossi Mario", "Verdi Anna"}));
        // Clicking these three boxes toggles each one, which leaves a combination that matches no
        // row.
        for (const char *c : {"cbLiberaProfessione", "cbAssistitiSSN", "cbPropriaCompetenza"})
            Figlio<QCheckBox>(lista, c)->click();
        QCOMPARE(righeGriglia(lista), QStringList{});
        QTest::keyClicks(Figlio<QLineEdit>(lista, "edCerca"), "ver");
        // Although the boxes match nothing, typing a search still finds Verdi, so the search is
        // not narrowed by the boxes.
        QCOMPARE(righeGriglia(lista), QStringList{"Verdi Anna"});
        Figlio<QRadioButton>(lista, "rbTutti")->click();
        QVERIFY(!deceduti->isEnabled());
        QTest::keyClick(Figlio<QLineEdit>(lista, "edCerca"), Qt::Key_Backspace);
        // Back in rbTutti, deleting one character ("ve") still matches Verdi only.
        QCOMPARE(righeGriglia(lista), QStringList{"Verdi Anna"});
    }

    void eliminazione_data()
    {
        QTest::addColumn<QStringList>("pazienti");
        QTest::addColumn<int>("riga");
        QTest::addColumn<QString>("corrente");   // status bar after the deletion
        QTest::newRow("unico paziente") << QStringList{"Rossi"} << 0 << " Nessun Paziente Selezionato";
        QTest::newRow("il successivo diventa corrente") << QStringList{"Alfa", "Beta", "Gamma"} << 1 << " Nome Gamma";
        // Rows are sorted, so row 1 is Beta. Deleting it makes the following row (Gamma) current,
        // while deleting the last row (Gamma) moves to the new last, Beta.
        QTest::newRow("l'ultimo: il nuovo ultimo") << QStringList{"Alfa", "Beta", "Gamma"} << 2 << " Nome Beta";
    }
    void eliminazione()
    {
        QFETCH(QStringList, pazienti);
        QFETCH(int, riga);
        QFETCH(QString, corrente);
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale principale;
        QList<int> id;
        for (const QString &p : pazienti)
            id << a.nuovoPaziente(p, "Nome");
        // The first patient is made current beforehand. The assertions then show that the current
        // patient after a deletion follows the list's new selected row, not this earlier choice.
        QVERIFY(ImpostaPazienteCorrente(id.first()));
        Servizi::Pazienti()->MostraGestionePazienti();
        TfrmGestionePazienti *lista = TfrmGestionePazienti::Aperta();
        QTableView *griglia = Figlio<QTableView>(lista, "grPazienti");
        griglia->setCurrentIndex(griglia->model()->index(riga, 0));

        Figlio<QPushButton>(lista, "btElimina")->click();   // the responder answers Yes
        QVERIFY(a.risposte().mostrato("Vuoi eliminare il paziente selezionato?"));
        QCOMPARE(a.valore("SELECT count(*) FROM \"Anagrafica\" WHERE \"IDPaziente\" = ?", {id[riga]}).toInt(), 0);
        QCOMPARE(principale.Pannello(0)->text(), corrente);
        // With a single patient deleted, nothing is left to select, and 0 means no current
        // patient.
        QCOMPARE(TPazienteCorrente::Istanza()->IDPaziente(), pazienti.size() == 1 ? 0 : lista->Pannello()->IDSelezionato());
        QCOMPARE(righeGriglia(lista).size(), pazienti.size() - 1);

        // No keeps the patient; an empty list asks nothing.
        a.risposte().azzera();
        a.risposte().rispondi("Vuoi eliminare il paziente selezionato?", mrNo);
        Figlio<QPushButton>(lista, "btElimina")->click();
        QCOMPARE(a.valore("SELECT count(*) FROM \"Anagrafica\"").toInt(), pazienti.size() - 1);
        // After the single patient is gone the list is empty and the question is never asked.
        // Otherwise it is asked and the No answer keeps the count unchanged.
        QCOMPARE(a.risposte().mostrato("Vuoi eliminare"), pazienti.size() > 1);
    }

    void nuovo()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale principale;
        for (int i = 0; i < 300; ++i)
            a.nuovoPaziente(QString("Cognome%1").arg(i, 3, 10, QChar('0')), "Nome");
        TServiziPazienti *registrati = Servizi::Pazienti();
        {
            // Without the patients' service, "Nuovo" has nothing to open.
            Servizi::Registra(static_cast<TServiziPazienti *>(nullptr));
            TfrmGestionePazienti lista;
            QVERIFY(!Figlio<QPushButton>(&lista, "btNuovo")->isEnabled());
            Servizi::Registra(registrati);
        }
        int pagina = -1;
        ServiziPazientiProva pazientiProva;
        // Showing and querying the list are forwarded to the saved real service. Opening the
        // registry card records the page asked for and, for id 0, inserts "Zeta Nuovo" and returns
        // its id.
        pazientiProva.mostraGestionePazienti = [&] { registrati->MostraGestionePazienti(); };
        pazientiProva.gestionePazientiAperta = [&] { return registrati->GestionePazientiAperta(); };
        pazientiProva.apriSchedaAnagrafica = [&](int id, int p, QWidget *) {
            pagina = p;
            return id == 0 ? a.nuovoPaziente("Zeta", "Nuovo") : 0;
        };
        auto *visite = new QWidget;
        visite->setObjectName("frmVisite");
        principale.AreaMDI()->addSubWindow(visite)->show();
        Servizi::Pazienti()->MostraGestionePazienti();
        TfrmGestionePazienti *lista = TfrmGestionePazienti::Aperta();
        Figlio<QPushButton>(lista, "btNuovo")->click();
        // Nuovo asks for page 0 and id 0, that is, a new patient. It also closes the other patient
        // forms, hiding frmVisite.
        QCOMPARE(pagina, 0);
        QVERIFY(visite->isHidden());
        QCOMPARE(lista->Pannello()->NominativoSelezionato(), QString("Zeta Nuovo"));
        // "Zeta" sorts after all 300 "Cognome" rows, so the list must move its cursor to the last
        // row, 300.
        QCOMPARE(lista->Pannello()->RigaCorrente(), 300);
    }

    void selezionePaziente()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale principale;
        int cercato = 0;
        for (int i = 0; i < 300; ++i) {
            const int id = a.nuovoPaziente(QString("Cognome%1").arg(i, 3, 10, QChar('0')), "Nome");
            // Row 250's id is kept so the picker can be opened already positioned on it.
            if (i == 250)
                cercato = id;
        }
        ServiziPazientiProva pazientiProva;
        pazientiProva.apriSchedaAnagrafica = [&](int, int, QWidget *) { return a.nuovoPaziente("Aaa", "Nuovo"); };
        QDialog planner;
        planner.setObjectName("frmPlanner");
        planner.show();
        TfrmSelezionePaziente f(&planner);
        f.ImpostaIDPaziente(cercato);
        f.show();
        QCOMPARE(f.windowTitle(), QString("Seleziona un Paziente"));
        QCOMPARE(f.Pannello()->IDSelezionato(), cercato);
        // Risultato is -1 until a patient is chosen.
        QCOMPARE(f.Risultato(), -1);

        // "Nuovo" closes the patient forms but not the picker and the form it works for.
        auto *visite = new QWidget;
        visite->setObjectName("frmVisite");
        principale.AreaMDI()->addSubWindow(visite)->show();
        Figlio<QPushButton>(&f, "btNuovo")->click();
        QVERIFY(visite->isHidden());
        QVERIFY(planner.isVisible());
        QVERIFY(f.isVisible());
        // The new "Aaa" patient sorts first and becomes the picker's selection without closing the
        // planner that owns the picker.
        QCOMPARE(f.Pannello()->NominativoSelezionato(), QString("Aaa Nuovo"));

        // "cognome25" leaves Cognome250…Cognome259, so row 3 is Cognome253.
        QTest::keyClicks(Figlio<QLineEdit>(&f, "edCerca"), "cognome25");
        QTableView *griglia = Figlio<QTableView>(&f, "grPazienti");
        griglia->setCurrentIndex(griglia->model()->index(3, 0));
        QTest::keyClick(griglia, Qt::Key_Return);
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(f.Nominativo(), QString("Cognome253 Nome"));
        // The expected id is cercato + 3 because the test expects ids to grow by one per insert in
        // the loop.
        QCOMPARE(f.Risultato(), cercato + 3);
        QCOMPARE(TPazienteCorrente::Istanza()->IDPaziente(), 0);   // the picker only answers
    }

    void edizioneLavoroNascondeIFiltri()
    {
        // With an archive built with these arguments, the list hides the gbVisualizza group.
        ArchivioTemporaneo a(0, true);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale principale;
        Servizi::Pazienti()->MostraGestionePazienti();
        QVERIFY(Figlio<QWidget>(TfrmGestionePazienti::Aperta(), "gbVisualizza")->isHidden());
    }
};

QTEST_MAIN(TestUGestionePazienti)
#include "tst_UGestionePazienti.moc"
