/*
 * Checks what each way of ending the program does when the handicap or current-problems list of an
 * open patient record holds unconfirmed changes. A CartellaAperta fixture, rebuilt before every
 * test, supplies the archive and main window, and another patient's rows are added so every check
 * can confirm they stay untouched. modifica makes a change through the list's edit form, and
 * chiudi picks the closing route. The scripted reply to the save question decides the outcome,
 * which is measured by counting rows per table and patient. Further tests close without any
 * question, including a child process stopped by a real signal whose SQLite archive is read
 * afterwards.
 */
#include "app/UPrincipale.h"
#include "modules/record/UAnamnesihandicap.h"
#include "modules/record/UModificaProblemaCorrente.h"
#include "modules/record/UProblemiCorrenti.h"
#include "support/CartellaTest.h"
#include "support/Modale.h"

#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <csignal>

// Ending the program with unconfirmed changes in the clinical lists: every way of
// closing the main window goes through each list's own closing first.
using namespace AzioniForm;

namespace {
// Replies are scripted and questions counted by exact match on this text, so it must equal the
// program's wording.
const QString domanda = QStringLiteral("Vuoi Salvare le modifiche ?");

// Where each kind of change lands once written.
QString tabellaDi(const QString &modifica)
{
    if (modifica == QLatin1String("handicap"))
        return QStringLiteral("AnamnesiHandicap");
    if (modifica == QLatin1String("risolto"))
        return QStringLiteral("AnamnesiRemota");
    return QStringLiteral("Problemi Correnti");
}
}

class TestChiusura : public QObject
{
    Q_OBJECT

    std::unique_ptr<CartellaAperta> m_cartella;
    // Id of the second patient, created in init.
    int m_altro = 0;

    ArchivioTemporaneo &a() { return m_cartella->archivio(); }
    TfrmPrincipale &p() { return m_cartella->principale(); }
    // The table name goes into a quoted identifier through arg, so names with spaces such as
    // "Problemi Correnti" work; the patient id is a bound parameter.
    int contaPer(const QString &tabella, int paziente)
    {
        return a().valore(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"IDPaziente\" = ?").arg(tabella), {paziente})
            .toInt();
    }
    // Each match adds a bool, 0 or 1. Counted since the replies were last cleared, which lets
    // tests prove a closing asked exactly once.
    int domande() const
    {
        int n = 0;
        for (const MessaggioMostrato &m : m_cartella->archivio().risposte().mostrati())
            n += m.testo == domanda;
        return n;
    }
    // Inserts a current problem with state 2, using the smallest CIM code whose Liv2 is non-zero.
    // It returns the largest IDProblemaCorrente as the new row's id.
    int nuovoProblema(int paziente)
    {
        a().esegui("INSERT INTO \"Problemi Correnti\" (\"IDPaziente\", \"IDCodiceCIM\", \"IDStato\") "
                   "SELECT ?, min(\"ID\"), 2 FROM \"PatologieCIM\" WHERE \"Liv2\" <> 0",
                   {paziente});
        return a().valore("SELECT max(\"IDProblemaCorrente\") FROM \"Problemi Correnti\"").toInt();
    }

    // The user's change, made as the user makes it: through the list's edit form.
    ListaCartella *modifica(const QString &tipo)
    {
        if (tipo == QLatin1String("handicap")) {
            p().ApriVoce(VoceCartella::Handicap);
            auto *l = m_cartella->figlio<TfrmAnamnesihandicap>();
            QuandoAperto<FormModifica>([](FormModifica *f) {
                Scrivi(f, "DBDescrizione", "Ipoacusia");
                Scegli(f, "cbCausa", "Congenita");
                Premi(f, "btConferma");
            });
            Premi(l, "SBNuovo");
            return l;
        }
        p().ApriVoce(VoceCartella::Problemi);
        auto *l = m_cartella->figlio<TfrmProblemiCorrenti>();
        QuandoAperto<TfrmModificaProblemaCorrente>([tipo](TfrmModificaProblemaCorrente *f) {
            if (tipo == QLatin1String("risolto"))
                Scegli(f, "cbStato", "Risolto");
            else
                Scrivi(f, "edCodiceCIM", "042");
            Premi(f, "btConferma");
        });
        Premi(l, tipo == QLatin1String("risolto") ? "SBEdit" : "SBNuovo");
        return l;
    }

    // Four routes to the same main window closing: the toolbar button for acExit, acExit from the
    // Pazienti menu, a window close, or FineSessione(true). An unknown route does nothing.
    void chiudi(const QString &via)
    {
        QAction *uscita = p().Azione(QStringLiteral("acExit"));
        if (via == QLatin1String("barra")) {
            auto *pulsante = qobject_cast<QToolButton *>(
                p().findChild<QToolBar *>(QStringLiteral("BarraStrumenti"))->widgetForAction(uscita));
            QVERIFY(pulsante);
            pulsante->click();
        } else if (via == QLatin1String("menu")) {
            QMenu *pazienti = p().findChild<QMenu *>(QStringLiteral("mnPazienti"));
            QVERIFY(pazienti->actions().contains(uscita));
            uscita->trigger();
        } else if (via == QLatin1String("finestra")) {
            p().close();   // what the window manager's close does
        } else if (via == QLatin1String("sessione")) {
            p().FineSessione(true);
        }
    }

private slots:
    // Qt Test calls this before each test and each data row, so every row gets a fresh record.
    void init()
    {
        m_cartella = std::make_unique<CartellaAperta>(1, "Rossi", "Mario", "1950-05-20");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
        // Another patient's rows, which no closing may touch.
        m_altro = a().nuovoPaziente("Bianchi", "Anna");
        nuovoProblema(m_altro);
        a().esegui("INSERT INTO \"AnamnesiHandicap\" (\"IDPaziente\", \"Descrizione\") VALUES (?, 'Cecità')", {m_altro});
        a().esegui("INSERT INTO \"AnamnesiRemota\" (\"IDPaziente\") VALUES (?)", {m_altro});
        // The window is shown so that isVisible() afterwards tells whether the closing went
        // through.
        p().show();
    }
    void cleanup() { m_cartella.reset(); }

    // Ten rows spread over the four routes, three change kinds and three answers, not every
    // combination.
    void chiusuraChiedeALista_data()
    {
        QTest::addColumn<QString>("via");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("risposta");
        QTest::newRow("barra, handicap, si") << "barra" << "handicap" << int(mrYes);
        QTest::newRow("barra, problema nuovo, no") << "barra" << "problema" << int(mrNo);
        QTest::newRow("barra, risolto, annulla") << "barra" << "risolto" << int(mrCancel);
        QTest::newRow("menu, problema nuovo, si") << "menu" << "problema" << int(mrYes);
        QTest::newRow("menu, handicap, annulla") << "menu" << "handicap" << int(mrCancel);
        QTest::newRow("finestra, risolto, si") << "finestra" << "risolto" << int(mrYes);
        QTest::newRow("finestra, handicap, no") << "finestra" << "handicap" << int(mrNo);
        QTest::newRow("finestra, problema nuovo, annulla") << "finestra" << "problema" << int(mrCancel);
        QTest::newRow("fine sessione, risolto, no") << "sessione" << "risolto" << int(mrNo);
        QTest::newRow("fine sessione, handicap, annulla") << "sessione" << "handicap" << int(mrCancel);
    }
    // Yes writes the list and the program ends; No drops the changes and the program
    // ends; Annulla keeps the program and the list open with the changes still pending.
    void chiusuraChiedeALista()
    {
        QFETCH(QString, via);
        QFETCH(QString, tipo);
        QFETCH(int, risposta);
        const int paziente = m_cartella->paziente();
        // The resolved case edits an existing problem, so one is inserted before counting.
        if (tipo == QLatin1String("risolto"))
            nuovoProblema(paziente);
        const QString tabella = tabellaDi(tipo);
        const int prima = contaPer(tabella, paziente);
        ListaCartella *l = modifica(tipo);
        QVERIFY(l && l->Modificato());
        // Cleared so domande() sees only the closing's question; the scripted answer is tied to
        // that text.
        a().risposte().azzera();
        a().risposte().rispondi(domanda, risposta);

        chiudi(via);
        QCOMPARE(domande(), 1);
        const bool annulla = risposta == mrCancel;
        // The session closes the window itself after its question.
        QCOMPARE(p().isVisible(), annulla || via == QLatin1String("sessione"));
        // The list forms are gone unless the closing was cancelled.
        QCOMPARE(m_cartella->figlio<ListaCartella>() != nullptr, annulla);
        if (annulla)
            QVERIFY(l->Modificato());
        // Only Yes adds a row. For example, risolto with Yes takes AnamnesiRemota from 0 to 1 and
        // Problemi Correnti from 1 to 0.
        QCOMPARE(contaPer(tabella, paziente), prima + (risposta == mrYes ? 1 : 0));
        if (tipo == QLatin1String("risolto"))
            QCOMPARE(contaPer("Problemi Correnti", paziente), risposta == mrYes ? 0 : 1);
        for (const char *t : {"Problemi Correnti", "AnamnesiHandicap", "AnamnesiRemota"})
            QCOMPARE(contaPer(t, m_altro), 1);
    }

    // "Annulla" on the first list stops the closing: the second is not asked, both
    // stay open with their changes, nothing is written.
    void annullaFermaLaChiusura()
    {
        // Both lists are changed; a single Annulla reply, and domande() == 1 shows the second list
        // was never asked.
        const int paziente = m_cartella->paziente();
        ListaCartella *problemi = modifica("problema");
        ListaCartella *handicap = modifica("handicap");
        a().risposte().azzera();
        a().risposte().rispondi(domanda, mrCancel);
        p().Azione(QStringLiteral("acExit"))->trigger();
        QCOMPARE(domande(), 1);
        QVERIFY(p().isVisible());
        QVERIFY(m_cartella->figlio<TfrmProblemiCorrenti>() && m_cartella->figlio<TfrmAnamnesihandicap>());
        QVERIFY(problemi->Modificato() && handicap->Modificato());
        QCOMPARE(contaPer("Problemi Correnti", paziente), 0);
        QCOMPARE(contaPer("AnamnesiHandicap", paziente), 0);
    }

    void chiusuraSenzaDomande_data()
    {
        QTest::addColumn<bool>("sessione");
        QTest::newRow("segnale") << false;
        QTest::newRow("fine sessione senza l'utente") << true;
    }
    // A stop signal or a session that cannot ask: the lists save as at a change of patient.
    void chiusuraSenzaDomande()
    {
        // A resolved problem and a handicap entry are pending. Both closings must save without
        // asking: Problemi Correnti drops to 0, while AnamnesiRemota and AnamnesiHandicap reach 1.
        // Only the session route leaves the window visible.
        QFETCH(bool, sessione);
        const int paziente = m_cartella->paziente();
        nuovoProblema(paziente);
        modifica("risolto");
        modifica("handicap");
        a().risposte().azzera();
        QVERIFY(sessione ? p().FineSessione(false) : p().ChiudiSalvando());
        QVERIFY(!a().risposte().mostrato(domanda));
        QVERIFY(!m_cartella->figlio<ListaCartella>());
        QCOMPARE(p().isVisible(), sessione);
        // The global closing flag must be false again once the closing has finished.
        QCOMPARE(ChiusuraInCorso, false);
        QCOMPARE(contaPer("Problemi Correnti", paziente), 0);
        QCOMPARE(contaPer("AnamnesiRemota", paziente), 1);
        QCOMPARE(contaPer("AnamnesiHandicap", paziente), 1);
        for (const char *t : {"Problemi Correnti", "AnamnesiHandicap", "AnamnesiRemota"})
            QCOMPARE(contaPer(t, m_altro), 1);
    }

    // A stop signal while an edit form is open: what the form holds is kept as
    // "Conferma" keeps it, and written with its list.
    void segnaleConModificaAperta()
    {
        const int paziente = m_cartella->paziente();
        p().ApriVoce(VoceCartella::Handicap);
        auto *l = m_cartella->figlio<TfrmAnamnesihandicap>();
        bool chiusa = false;
        // ChiudiSalvando is called from inside the edit form's handler, while that form is still
        // open and unconfirmed.
        QuandoAperto<FormModifica>([&](FormModifica *f) {
            Scrivi(f, "DBDescrizione", "Ipoacusia");
            Scegli(f, "cbCausa", "Congenita");
            chiusa = p().ChiudiSalvando();
        });
        Premi(l, "SBNuovo");
        QVERIFY(chiusa);
        QVERIFY(!a().risposte().mostrato(domanda));
        QVERIFY(!p().isVisible());
        // Description and cause id are read as one value; the cause chosen as "Congenita" is
        // expected as 1.
        QCOMPARE(a().valore("SELECT \"Descrizione\" || '/' || \"IDCausa\" FROM \"AnamnesiHandicap\" WHERE \"IDPaziente\" = ?",
                            {paziente}).toString(),
                 QStringLiteral("Ipoacusia/1"));
        QCOMPARE(contaPer("AnamnesiHandicap", m_altro), 1);
    }

    void segnaleDaFuori_data()
    {
        QTest::addColumn<int>("segnale");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    // The program stopped from outside (a shutdown, kill): a separate process with
    // a new problem, a resolved one and a handicap entry pending in its two lists.
    void segnaleDaFuori()
    {
        QFETCH(int, segnale);
        // The in-process fixture is dropped, because the child builds its own program and archive.
        m_cartella.reset();   // the child has its own program
        QTemporaryDir cartella;
        QVERIFY(cartella.isValid());
        QProcess figlio;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // The child's TMPDIR points at a directory this test owns and removes.
        ambiente.insert(QStringLiteral("TMPDIR"), cartella.path());
        figlio.setProcessEnvironment(ambiente);
        figlio.start(qEnvironmentVariable("VELMORA_BUILD_DIR") + QStringLiteral("/tests/prova-ChiusuraSuSegnale"));
        QVERIFY2(figlio.waitForStarted(), qPrintable(figlio.errorString()));
        // Waits until the child prints a full line or stops running, polling at most one second
        // per wait.
        while (!figlio.canReadLine() && figlio.state() == QProcess::Running)
            figlio.waitForReadyRead(1000);
        // The ready line holds four tab-separated fields: "pronto", the archive folder, the
        // patient id and the other patient's id. On a mismatch, the message includes the child's
        // stderr.
        const QStringList pronto = QString::fromUtf8(figlio.readLine()).trimmed().split(QLatin1Char('\t'));
        QVERIFY2(pronto.size() == 4 && pronto.first() == QLatin1String("pronto"),
                 qPrintable(pronto.join(' ') + QString::fromUtf8(figlio.readAllStandardError())));

        // The signal is sent only after the ready line, so the changes are pending when it
        // arrives.
        QCOMPARE(::kill(pid_t(figlio.processId()), segnale), 0);
        // Up to 120 seconds. The child must handle the signal itself: exit normally with code 0
        // and print "chiuso\t0".
        QVERIFY(figlio.waitForFinished(120000));
        QCOMPARE(figlio.exitStatus(), QProcess::NormalExit);
        QCOMPARE(figlio.exitCode(), 0);
        QVERIFY(figlio.readAllStandardOutput().startsWith("chiuso\t0"));

        const int paziente = pronto.at(2).toInt();
        const int altro = pronto.at(3).toInt();
        {
            // A separately named connection is used, and the block scope destroys db before
            // removeDatabase, which Qt requires for a connection no longer in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("verifica"));
            db.setDatabaseName(pronto.at(1) + QStringLiteral("/CartellaClinica.db"));
            QVERIFY(db.open());
            auto conta = [&db](const char *tabella, int id) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"IDPaziente\" = ?").arg(QLatin1String(tabella)));
                q.addBindValue(id);
                return q.exec() && q.next() ? q.value(0).toInt() : -1;
            };
            // The new problem stays, the resolved one moved to the remote history.
            QCOMPARE(conta("Problemi Correnti", paziente), 1);
            QCOMPARE(conta("AnamnesiRemota", paziente), 1);
            QCOMPARE(conta("AnamnesiHandicap", paziente), 1);
            // The child's other patient has only one problem row, unlike this file's init.
            QCOMPARE(conta("Problemi Correnti", altro), 1);
            QCOMPARE(conta("AnamnesiRemota", altro), 0);
            QCOMPARE(conta("AnamnesiHandicap", altro), 0);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("verifica"));
    }
};

QTEST_MAIN(TestChiusura)
#include "tst_Chiusura.moc"
