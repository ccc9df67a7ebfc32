/*
 * Tests patient deadlines: the filter text built by Scadenze::Filtro, the alarm raised by
 * ControllaScadenze, the text of status-bar panel 2, and the list window with its edit form. Each
 * test opens a fresh folder with one current patient while the clock is fixed to m_oggi, and
 * closes it before the clock is restored. Deadlines are inserted straight into the Scadenze table.
 * Edit forms that open modally are driven by callbacks registered with QuandoAperto before the
 * action that opens them, and buttons are pressed by object name.
 */
#include "app/UPrincipale.h"
#include "core/Orologio.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "data/Scadenze.h"
#include "modules/practice/UModificaScadenza.h"
#include "modules/practice/UScadenze.h"
#include "ui/CampoData.h"
#include "ui/PazienteCorrente.h"
#include "support/CartellaTest.h"
#include "support/Modale.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QtTest>

// Deadlines: the alarm at a change of patient, the status-bar panel, the
// list's filters over the rows read, the window that closes without coming back.
using namespace AzioniForm;

class TestScadenze : public QObject
{
    Q_OBJECT

    std::unique_ptr<CartellaAperta> m_cartella;
    // Id of the folder's current patient, the default owner of new deadlines.
    int m_paziente = 0;
    // The fixed today from which every expected date is derived.
    const QDate m_oggi{2025, 3, 10};

    ArchivioTemporaneo &a() { return m_cartella->archivio(); }
    QString pannello() { return m_cartella->principale().Pannello(2)->text(); }
    // Returns the open deadlines list, or null when none is open.
    TfrmScadenze *lista() { return m_cartella->figlio<TfrmScadenze>(); }
    // The action "Scadenze", once a list closed before is gone.
    TfrmScadenze *apri()
    {
        lista();
        return ApriScadenze();
    }
    // paziente 0 means the current patient. The returned id is the highest IDScadenza, taken as
    // the row just written, and a failed insert only logs a warning.
    int nuovaScadenza(const QVariant &data, const QString &descrizione, bool segnala = true, bool rispettata = false,
                      int paziente = 0)
    {
        const bool scritta = a().esegui("INSERT INTO \"Scadenze\" (\"IDPaziente\", \"Data\", \"Descrizione\", "
                                        "\"Segnala\", \"Rispettata\") VALUES (?, ?, ?, ?, ?)",
                                        {paziente ? paziente : m_paziente, data, descrizione, int(segnala), int(rispettata)});
        if (!scritta)
            qWarning("scadenza non scritta");
        return a().valore("SELECT max(\"IDScadenza\") FROM \"Scadenze\"").toInt();
    }
    // iso gives the stored form (yyyy-MM-dd); testo gives the dd/MM/yyyy form seen in the panel.
    // For example, testo(7) is the date seven days after m_oggi.
    QString iso(int giorni) const { return m_oggi.addDays(giorni).toString(Qt::ISODate); }
    QString testo(int giorni) const { return m_oggi.addDays(giorni).toString("dd/MM/yyyy"); }

private slots:
    void init()
    {
        // The clock is fixed before the folder opens, so all date checks see the same today.
        Orologio::Imposta(QDateTime(m_oggi, QTime(9, 0)));
        m_cartella = std::make_unique<CartellaAperta>(1, "Bianchi", "Anna", "1970-01-15");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
        m_paziente = m_cartella->paziente();
        // Deadlines up to 7 days ahead raise the alarm; the 7- and 8-day rows test that edge.
        Config->SegnalaScadenzeGiorniPrima = 7;
    }
    void cleanup()
    {
        m_cartella.reset();
        Orologio::Ripristina();
    }

    void filtro_data()
    {
        QTest::addColumn<bool>("tutti");
        QTest::addColumn<bool>("nascondi");
        QTest::addColumn<QString>("testo");
        // With no flags the filter limits to the patient. "tutti" drops that clause, and
        // "nascondi" adds Rispettata=False, joined with AND when both are present.
        QTest::newRow("nessuna") << false << false << "IDPaziente=12";
        QTest::newRow("tutti") << true << false << "";
        QTest::newRow("nascondi") << false << true << "IDPaziente=12 AND Rispettata=False";
        QTest::newRow("entrambe") << true << true << "Rispettata=False";
    }
    void filtro()
    {
        QFETCH(bool, tutti);
        QFETCH(bool, nascondi);
        QFETCH(QString, testo);
        QCOMPARE((Scadenze::Filtro{12, tutti, nascondi}.Testo()), testo);
    }

    // Flagging and the panel, as a table: the deadlines of the patient, whether opening
    // the patient raises the alarm (and on which), and the panel's text.
    void allarmeEPannello_data()
    {
        QTest::addColumn<QVariantList>("giorni");        // days from today, one deadline each
        QTest::addColumn<QVariantList>("segnala");
        QTest::addColumn<QString>("allarme");           // description opened, "" for none
        QTest::addColumn<QString>("atteso");            // panel
        QTest::newRow("fra 7 giorni") << QVariantList{7} << QVariantList{true} << "d0"
                                      << " Prossima scadenza : d0 (" + testo(7) + ")";
        QTest::newRow("fra 8 giorni") << QVariantList{8} << QVariantList{true} << ""
                                      << " Prossima scadenza : d0 (" + testo(8) + ")";
        // A deadline a week past still raises the alarm, but the panel lists none, so the panel
        // only counts deadlines ahead.
        QTest::newRow("settimana scorsa") << QVariantList{-7} << QVariantList{true} << "d0" << " Nessuna scadenza";
        // Segnala false stops the alarm while the panel still shows the deadline.
        QTest::newRow("non segnalata") << QVariantList{2} << QVariantList{false} << ""
                                       << " Prossima scadenza : d0 (" + testo(2) + ")";
        // Of deadlines 5 and 3 days ahead, the nearer one (d1) is both opened and shown.
        QTest::newRow("la prima delle due") << QVariantList{5, 3} << QVariantList{true, true} << "d1"
                                            << " Prossima scadenza : d1 (" + testo(3) + ")";
        QTest::newRow("nessuna") << QVariantList{} << QVariantList{} << "" << " Nessuna scadenza";
    }
    void allarmeEPannello()
    {
        QFETCH(QVariantList, giorni);
        QFETCH(QVariantList, segnala);
        QFETCH(QString, allarme);
        QFETCH(QString, atteso);
        for (int i = 0; i < giorni.size(); ++i)
            nuovaScadenza(iso(giorni[i].toInt()), QStringLiteral("d%1").arg(i), segnala[i].toBool());
        QString aperta;
        bool campanella = false;
        if (!allarme.isEmpty())
            QuandoAperto<TfrmModificaScadenza>([&](TfrmModificaScadenza *f) {
                aperta = f->Tabella()->value("Descrizione").toString();
                // The bell shown with the calendar hidden is how the form looks when opened by the
                // alarm.
                campanella = f->findChild<QLabel *>("imgCampanella")->isVisibleTo(f)
                             && !f->findChild<QLabel *>("imgCalendario")->isVisibleTo(f);
                Premi(f, "btAnnulla");
            });
        ControllaScadenze();
        QCOMPARE(aperta, allarme);
        QCOMPARE(campanella, !allarme.isEmpty());
        // After an alarm the deadlines list stays open; without one it never opens.
        QCOMPARE(lista() != nullptr, !allarme.isEmpty());
        QCOMPARE(pannello(), atteso);
    }

    // A long description is cut in the panel.
    void pannelloTagliato()
    {
        nuovaScadenza(iso(30), "Controllo della pressione arteriosa e");
        AggiornaPannelloScadenze();
        // The 37-character description is cut to its first 19 characters followed by "...".
        QCOMPARE(pannello(), " Prossima scadenza : Controllo della pre... (" + testo(30) + ")");
    }

    // Closing the window after the alarm refreshes the panel only: no window comes back,
    // though the deadline is still due.
    void chiusuraSenzaRiapertura()
    {
        nuovaScadenza(iso(1), "Richiamo tetano");
        QuandoAperto<TfrmModificaScadenza>([](TfrmModificaScadenza *f) { Premi(f, "btAnnulla"); });
        ControllaScadenze();
        TfrmScadenze *l = lista();
        QVERIFY(l);
        // Overwriting the panel makes a later refresh visible as a change of text.
        m_cartella->principale().Pannello(2)->setText("vecchio");
        QVERIFY(l->close());
        QVERIFY(!lista());
        // Gives any queued reopening a chance to run before checking that no modal form is up.
        QTest::qWait(50);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(pannello(), " Prossima scadenza : Richiamo tetano (" + testo(1) + ")");

        // While the patient forms close for another patient, nothing runs for the one leaving.
        QuandoAperto<TfrmModificaScadenza>([](TfrmModificaScadenza *f) { Premi(f, "btAnnulla"); });
        ControllaScadenze();
        QVERIFY(lista());
        m_cartella->principale().Pannello(2)->setText("vecchio");
        QVERIFY(ChiudiFormPazienti());
        QVERIFY(!lista());
        // Closing through ChiudiFormPazienti skips the refresh, so the overwritten text stays.
        QCOMPARE(pannello(), QStringLiteral("vecchio"));
    }

    // The check boxes filter the rows read: a new deadline typed before ticking them is
    // still pending after, and "Nuova" still makes it the current patient's.
    void filtriSenzaPerdereModifiche()
    {
        const int altro = a().nuovoPaziente("Verdi", "Luca");
        nuovaScadenza(iso(20), "Esami del sangue", true, false, altro);
        nuovaScadenza(iso(-20), "Visita oculistica", true, true);
        TfrmScadenze *l = apri();
        QVERIFY(l);
        QCOMPARE(l->windowTitle(), QStringLiteral("Scadenze del Paziente"));
        // Only the current patient's respected deadline is listed, and column 0 stays hidden while
        // one patient is shown.
        QCOMPARE(l->TABScadenze()->count(), 1);
        QVERIFY(l->findChild<QTableView *>("grScadenze")->isColumnHidden(0));

        QuandoAperto<TfrmModificaScadenza>([this](TfrmModificaScadenza *f) {
            QVERIFY(f->findChild<QLabel *>("imgCalendario")->isVisibleTo(f));
            f->findChild<CampoData *>("edData")->setText(testo(40));
            f->findChild<QPlainTextEdit *>("DBDescrizione")->setPlainText("Controllo glicemia");
            Premi(f, "btConferma");
        });
        Premi(l, "SBNuovo");
        QVERIFY(l->Modificato());
        l->findChild<QCheckBox *>("cbMostraTutti")->click();
        // The unsaved new deadline, the other patient's one and the respected one: 3 rows, with
        // column 0 now shown.
        QCOMPARE(l->TABScadenze()->count(), 3);
        QVERIFY(!l->findChild<QTableView *>("grScadenze")->isColumnHidden(0));
        QVERIFY(l->TABScadenze()->locate("Descrizione", "Esami del sangue"));
        QCOMPARE(l->TABScadenze()->value("Paziente").toString(), QStringLiteral("Verdi Luca"));
        l->findChild<QCheckBox *>("cbNascondiRispettate")->click();
        QCOMPARE(l->TABScadenze()->count(), 2);
        l->findChild<QCheckBox *>("cbMostraTutti")->click();
        // Hiding respected rows and going back to the current patient leaves only the pending new
        // deadline, and the list is still modified.
        QCOMPARE(l->TABScadenze()->count(), 1);
        QVERIFY(l->Modificato());
        Premi(l, "SBConferma");
        QVERIFY(!lista());
        QCOMPARE(a().valore("SELECT \"IDPaziente\" || '|' || \"Data\" || '|' || \"Segnala\" || '|' || \"Rispettata\" "
                            "FROM \"Scadenze\" WHERE \"Descrizione\" = 'Controllo glicemia'").toString(),
                 QStringLiteral("%1|%2|1|0").arg(m_paziente).arg(iso(40)));
        QCOMPARE(pannello(), " Prossima scadenza : Controllo glicemia (" + testo(40) + ")");
    }

    // "Annulla" on the list drops what was typed; an empty date is stored as none.
    void annullaEDataVuota()
    {
        TfrmScadenze *l = apri();
        QuandoAperto<TfrmModificaScadenza>([](TfrmModificaScadenza *f) {
            f->findChild<QPlainTextEdit *>("DBDescrizione")->setPlainText("Senza data");
            Premi(f, "btConferma");
        });
        Premi(l, "SBNuovo");
        Premi(l, "SBAnnulla");
        // Annulla on the list discards the deadline confirmed in the edit form.
        QCOMPARE(m_cartella->conta("Scadenze"), 0);

        l = apri();
        QuandoAperto<TfrmModificaScadenza>([](TfrmModificaScadenza *f) {
            f->findChild<QPlainTextEdit *>("DBDescrizione")->setPlainText("Senza data");
            Premi(f, "btConferma");
        });
        Premi(l, "SBNuovo");
        Premi(l, "SBConferma");
        QCOMPARE(a().valore("SELECT count(*) FROM \"Scadenze\" WHERE \"Data\" IS NULL").toInt(), 1);
        ControllaScadenze();
        // A deadline with no date raises no alarm, so no list opens.
        QVERIFY(!lista());

        // "Apri" on an empty list says so; a wrong date keeps the form open.
        a().esegui("DELETE FROM \"Scadenze\"");
        l = apri();
        Premi(l, "SBApri");
        QVERIFY(a().risposte().mostrato("Nessuna scadenza selezionata !"));
        QuandoAperto<TfrmModificaScadenza>([this](TfrmModificaScadenza *f) {
            // An impossible date keeps the form open and shows a message; cancelling then leaves
            // the list empty.
            f->findChild<CampoData *>("edData")->setText("31/02/2025");
            Premi(f, "btConferma");
            QVERIFY(f->isVisible());
            QVERIFY(a().risposte().mostrato("La data immessa non è valida"));
            Premi(f, "btAnnulla");
        });
        Premi(l, "SBNuovo");
        QCOMPARE(l->TABScadenze()->count(), 0);
        Premi(l, "SBAnnulla");
    }
};

QTEST_MAIN(TestScadenze)
#include "tst_Scadenze.moc"
