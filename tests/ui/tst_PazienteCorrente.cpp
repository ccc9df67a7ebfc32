/*
 * Tests making a patient current, with the main window built first because the checks read its
 * status panels, diary tree and folder tree. The document and patient services are replaced by
 * doubles whose callbacks record calls. Message answers are scripted through the archive's
 * risposte(). The printer list and the file chooser are replaced through Stampa hooks, which a
 * scope guard resets at the end of each case. Cases cover the panels and diary, the consent
 * question, its PDF fallback, the order of diary entries, the exemption count and
 * ControllaSelezionePaziente.
 */
#include "ui/MessaggioDialogo.h"
#include "core/UGlobal.h"
#include "app/UPrincipale.h"
#include "print/Stampa.h"
#include "ui/AnteprimaStampa.h"
#include "support/ArchivioTest.h"
#include "support/ServiziProva.h"
#include "ui/PazienteCorrente.h"

#include <QLabel>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

// Smoke test of the shared test archive and of making a patient current.
class TestPazienteCorrente : public QObject
{
    Q_OBJECT
private slots:
    void pazienteCorrenteEDiario()
    {
        ArchivioTemporaneo a;
        // pronto is false when the archive could not be built, and errore gives the reason.
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale principale;
        // The extra values fill the birth date and the Maschio flag that Maschio() reports.
        const int id = a.nuovoPaziente("Rossi", "Mario", {{"Data_nascita", "1980-01-01"}, {"Maschio", 1}});
        QVERIFY(id > 0);
        QVERIFY(a.esegui("INSERT INTO \"Diario Clinico\" (\"IDPaziente\", \"Data\", \"Descrizione\", \"CodiceEvento\", "
                         "\"IDRecordEvento\") VALUES (?, '2024-05-01', 'Visita : Peso', 1, 10)", {id}));
        QVERIFY(ImpostaPazienteCorrente(id));
        // In Nominativo the name comes before the surname.
        QCOMPARE(TPazienteCorrente::Istanza()->Nominativo(), QStringLiteral("Mario Rossi"));
        QVERIFY(TPazienteCorrente::Istanza()->Maschio());
        QCOMPARE(principale.Pannello(0)->text(), QStringLiteral(" Mario Rossi"));
        // Only the prefix is checked, as the age follows from today's date.
        QVERIFY(principale.Pannello(1)->text().startsWith(" Anni : "));
        QCOMPARE(principale.AlberoDiario()->topLevelItemCount(), 1);
        // Each top-level node is a date shown as dd/MM/yyyy, and its child carries the entry's
        // description.
        QCOMPARE(principale.AlberoDiario()->topLevelItem(0)->text(0), QStringLiteral("01/05/2024"));
        QCOMPARE(principale.AlberoDiario()->topLevelItem(0)->child(0)->text(0), QStringLiteral("Visita : Peso"));
        // No message matching "consenso" is expected for a patient created without a TDP value.
        QVERIFY(!a.risposte().mostrato("consenso"));

        // Id 0 clears the current patient, returns false and empties the panel and the diary.
        QVERIFY(!ImpostaPazienteCorrente(0));
        QCOMPARE(principale.Pannello(0)->text(), QStringLiteral(" Nessun Paziente Selezionato"));
        QCOMPARE(principale.AlberoDiario()->topLevelItemCount(), 0);
    }

    // "Sì" prints the form, or says why it cannot; the demographics then open on the
    // consent's page either way.
    void consenso_data()
    {
        QTest::addColumn<int>("tdp");
        QTest::addColumn<int>("risposta");
        QTest::addColumn<bool>("stampaDocumenti");   // the document printer exists
        QTest::addColumn<QStringList>("stampanti");
        QTest::addColumn<bool>("domanda");
        QTest::addColumn<bool>("stampa");
        QTest::addColumn<bool>("anagrafica");
        QTest::addColumn<QString>("avviso");
        const QStringList laser{"Laser"};
        const QString nonAncora = QString::fromUtf8("Il modulo per il consenso non può ancora essere stampato: "
                                                    "la stampa dei documenti non è ancora disponibile.");
        // With TDP 0 and "yes", the expected sequence is the question, the print call, then the
        // demographics on page 1.
        QTest::newRow("non registrato, si") << 0 << int(mrYes) << true << laser << true << true << true << QString();
        // With no document service registered, the same answer gets a warning instead of a print
        // call.
        QTest::newRow("non registrato, si, stampa dei documenti assente")
            << 0 << int(mrYes) << false << laser << true << false << true << nonAncora;
        QTest::newRow("non registrato, si, niente di pronto")
            << 0 << int(mrYes) << false << QStringList() << true << false << true << nonAncora;
        // Answering no skips both the print call and the demographics.
        QTest::newRow("non registrato, no") << 0 << int(mrNo) << true << laser << true << false << false << QString();
        // TDP 1 asks nothing.
        QTest::newRow("registrato") << 1 << int(mrYes) << true << laser << false << false << false << QString();
    }
    void consenso()
    {
        QFETCH(int, tdp);
        QFETCH(int, risposta);
        QFETCH(bool, stampaDocumenti);
        QFETCH(QStringList, stampanti);
        QFETCH(bool, domanda);
        QFETCH(bool, stampa);
        QFETCH(bool, anagrafica);
        QFETCH(QString, avviso);
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale principale;
        Stampa::ImpostaStampantiInstallate([stampanti] { return stampanti; });
        // Resets the printer hook when the case ends, pass or fail, so later cases do not inherit
        // this list.
        const auto ripristina = qScopeGuard([] { Stampa::ImpostaStampantiInstallate(nullptr); });
        QStringList chiamate;
        // The document double exists only in rows that want it, and then it lives until the case
        // ends.
        std::optional<ServiziDocumentiProva> documenti;
        if (stampaDocumenti) {
            documenti.emplace();
            documenti->stampaConsenso = [&](QString *) {
                chiamate << QStringLiteral("stampa");
                return true;
            };
        } else {
            Servizi::Registra(static_cast<TServiziDocumenti *>(nullptr));   // a build without document printing
        }
        ServiziPazientiProva pazienti;
        pazienti.apriAnagraficaPagina = [&](int pagina) {
            // Recording the current patient's id proves the patient is already current when the
            // demographics open.
            chiamate << QStringLiteral("anagrafica %1 di %2").arg(pagina).arg(TPazienteCorrente::Istanza()->IDPaziente());
        };
        const int id = a.nuovoPaziente("Rossi", "Mario", {{"TDP", tdp}});
        // Messages raised while the patient is created are dropped, so only those from
        // ImpostaPazienteCorrente are compared.
        a.risposte().azzera();
        a.risposte().rispondi(QStringLiteral("Stampare il modulo"), risposta);
        QVERIFY(ImpostaPazienteCorrente(id));
        const QString testo = QStringLiteral("Il consenso al trattamento dei dati personali non risulta registrato. "
                                             "Stampare il modulo per il consenso ? ");
        QStringList messaggi;
        if (domanda)
            messaggi << testo;
        if (!avviso.isEmpty())
            messaggi << avviso;
        // The question comes first and the warning, if any, last, and no other message is allowed.
        QCOMPARE(a.risposte().testi(), messaggi);
        if (domanda) {
            QCOMPARE(a.risposte().mostrati().first().tipo, int(mtConferma));
            QCOMPARE(a.risposte().mostrati().first().pulsanti, PulsantiMessaggio(mbYesNo));
        }
        if (!avviso.isEmpty()) {
            QCOMPARE(a.risposte().mostrati().last().tipo, int(mtAttenzione));
            QCOMPARE(a.risposte().mostrati().last().pulsanti, PulsantiMessaggio(mbOK));
        }
        QStringList attese;
        if (stampa)
            attese << QStringLiteral("stampa");
        // The demographics must open on page 1 for the new patient.
        if (anagrafica)
            attese << QStringLiteral("anagrafica 1 di %1").arg(id);
        QCOMPARE(chiamate, attese);
    }

    // With no printer the consent form is offered as a PDF file, as charts and lists
    // are; declining or choosing no file writes nothing.
    void consensoSenzaStampante_data()
    {
        QTest::addColumn<int>("risposta");     // to the PDF offer
        QTest::addColumn<bool>("sceglie");     // a file is chosen
        QTest::addColumn<bool>("riesce");      // the form is written
        QTest::addColumn<QStringList>("attese");
        QTest::newRow("salva") << int(mrYes) << true << true << QStringList{"pdf", "anagrafica"};
        QTest::newRow("non salva") << int(mrNo) << true << true << QStringList{"anagrafica"};
        QTest::newRow("nessun file") << int(mrYes) << false << true << QStringList{"anagrafica"};
        QTest::newRow("non scritto") << int(mrYes) << true << false << QStringList{"pdf", "errore", "anagrafica"};
    }
    void consensoSenzaStampante()
    {
        QFETCH(int, risposta);
        QFETCH(bool, sceglie);
        QFETCH(bool, riesce);
        QFETCH(QStringList, attese);
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale principale;
        // An empty printer list sends the consent down the PDF path.
        Stampa::ImpostaStampantiInstallate([] { return QStringList(); });
        QTemporaryDir cartella;
        const QString pdf = cartella.filePath("consenso.pdf");
        // The chooser returns the temporary path only for the "Salva in PDF" title and only when
        // the row chooses a file; otherwise it returns an empty string.
        Stampa::ImpostaSceltaFile([&](const QString &titolo, const QString &, const QString &) {
            return titolo == QStringLiteral("Salva in PDF") && sceglie ? pdf : QString();
        });
        const auto ripristina = qScopeGuard([] {
            Stampa::ImpostaStampantiInstallate(nullptr);
            Stampa::ImpostaSceltaFile(nullptr);
        });
        QStringList chiamate;
        ServiziDocumentiProva documenti;
        // It records the call and returns true, but no row expects this call.
        documenti.stampaConsenso = [&](QString *) { return chiamate << "stampa", true; };
        documenti.salvaConsensoPDF = [&](const QString &file, QString *errore) {
            chiamate << (file == pdf ? QStringLiteral("pdf") : file);
            // The error text is set only on failure, and the test then expects it shown to the
            // user.
            if (!riesce)
                *errore = QStringLiteral("disco pieno");
            return riesce;
        };
        ServiziPazientiProva pazienti;
        pazienti.apriAnagraficaPagina = [&](int) { chiamate << "anagrafica"; };
        const int id = a.nuovoPaziente("Rossi", "Mario", {{"TDP", 0}});
        a.risposte().rispondi(QStringLiteral("Stampare il modulo"), mrYes);
        a.risposte().rispondi(QStringLiteral("Nessuna stampante installata. Vuoi salvare il modulo per il consenso in un file PDF?"),
                              risposta);
        QVERIFY(ImpostaPazienteCorrente(id));
        // The warning with the writer's error is a message, not a call, so it is inserted before
        // the last call, the demographics, to match the row "non scritto".
        if (a.risposte().mostrato("disco pieno"))
            chiamate.insert(chiamate.size() - 1, "errore");
        QCOMPARE(chiamate, attese);
        // The PDF offer is expected in every row, and the plain printing error in none.
        QVERIFY(a.risposte().mostrato("Nessuna stampante installata. Vuoi salvare il modulo per il consenso in un file PDF?"));
        QVERIFY(!a.risposte().mostrato("Impossibile stampare il modulo per il consenso"));
    }

    void stessoGiornoOreDiverse()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale principale;
        const int id = a.nuovoPaziente("Rossi", "Mario");
        const QString sql = QStringLiteral("INSERT INTO \"Diario Clinico\" (\"IDPaziente\", \"Data\", \"Descrizione\", "
                                           "\"CodiceEvento\", \"IDRecordEvento\") VALUES (?, ?, ?, ?, ?)");
        // Two entries share a day at different hours, and the third has a date only.
        QVERIFY(a.esegui(sql, {id, "2024-05-01 09:30:00", "Visita : Peso", 1, 1}));
        QVERIFY(a.esegui(sql, {id, "2024-05-01 17:00:00", "Terapia : TACHIPIRINA", 2, 2}));
        QVERIFY(a.esegui(sql, {id, "2024-04-20", "Esito : Glicemia", 4, 3}));
        QVERIFY(ImpostaPazienteCorrente(id));
        QTreeWidget *diario = principale.AlberoDiario();
        QCOMPARE(diario->topLevelItemCount(), 3);
        QStringList righe;
        for (int i = 0; i < diario->topLevelItemCount(); ++i)
            righe << diario->topLevelItem(i)->text(0) + QStringLiteral(" > ") + diario->topLevelItem(i)->child(0)->text(0);
        // Entries run newest first down to the hour, so 17:00 precedes 09:30, and each entry gets
        // its own date node even on the same day.
        QCOMPARE(righe, (QStringList{"01/05/2024 > Terapia : TACHIPIRINA", "01/05/2024 > Visita : Peso",
                                     "20/04/2024 > Esito : Glicemia"}));
        // The newest node is expanded.
        QVERIFY(diario->topLevelItem(0)->isExpanded());
    }

    void esenzioni()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale principale;
        // The second top-level node of the folder tree is the exemptions node.
        QTreeWidgetItem *nodo = principale.AlberoCartella()->topLevelItem(1);
        const int id = a.nuovoPaziente("Rossi", "Mario");
        QVERIFY(ImpostaPazienteCorrente(id));
        QCOMPARE(nodo->text(0), QStringLiteral("Esenzioni"));
        for (const char *codice : {"048", "013"})
            QVERIFY(a.esegui("INSERT INTO \"Esenzioni\" (\"IDPaziente\", \"CodiceAssegnato\") VALUES (?, ?)",
                             {id, codice}));
        // The count in the label comes from AggiornaNumeroEsenzioni, which is called after the
        // rows are inserted.
        AggiornaNumeroEsenzioni();
        QCOMPARE(nodo->text(0), QStringLiteral("Esenzioni (2)"));
        // Clearing the patient drops the count from the label.
        QVERIFY(!ImpostaPazienteCorrente(0));
        QCOMPARE(nodo->text(0), QStringLiteral("Esenzioni"));
    }

    void controllaSelezione_data()
    {
        // This is whether the patient list is already open.
        QTest::addColumn<bool>("listaAperta");
        QTest::addColumn<int>("risposta");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("testo");
        // This is how many times the patient list is expected to be opened.
        QTest::addColumn<int>("mostrata");
        const QString domanda = QStringLiteral("Nessun Paziente Selezionato!\nvuoi selezionarne uno?");
        QTest::newRow("domanda, si") << false << int(mrYes) << int(mtConferma) << domanda << 1;
        QTest::newRow("domanda, no") << false << int(mrNo) << int(mtConferma) << domanda << 0;
        // With the list already open, only an information message is shown and nothing is opened
        // again.
        QTest::newRow("lista aperta") << true << int(mrOk) << int(mtInformazione)
                                      << QStringLiteral("Nessun Paziente Selezionato!") << 0;
    }
    void controllaSelezione()
    {
        QFETCH(bool, listaAperta);
        QFETCH(int, risposta);
        QFETCH(int, tipo);
        QFETCH(QString, testo);
        QFETCH(int, mostrata);
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale principale;
        int mostrate = 0;
        ServiziPazientiProva pazienti;
        pazienti.mostraGestionePazienti = [&] { ++mostrate; };
        pazienti.gestionePazientiAperta = [&] { return listaAperta; };
        a.risposte().rispondi(QStringLiteral("Nessun Paziente"), risposta);
        // With no patient current, the check fails and raises one message.
        QVERIFY(!ControllaSelezionePaziente());
        QCOMPARE(a.risposte().testi(), QStringList{testo});
        QCOMPARE(a.risposte().mostrati().first().tipo, tipo);
        QCOMPARE(mostrate, mostrata);

        a.risposte().azzera();
        QVERIFY(ImpostaPazienteCorrente(a.nuovoPaziente("Rossi", "Mario")));
        // With a patient current, the check passes with no message.
        QVERIFY(ControllaSelezionePaziente());
        QVERIFY(a.risposte().testi().isEmpty());
    }
};

QTEST_MAIN(TestPazienteCorrente)
#include "tst_PazienteCorrente.moc"
