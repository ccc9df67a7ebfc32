/*
 * Tests the remote, work, sport and handicap anamnesis lists of an open patient record: how each
 * is opened from the record tree, which user type may open it, how rows are added, edited,
 * filtered, deleted and written, and which questions are shown along the way. Each test first
 * calls prepara() to build a fresh CartellaAperta; cleanup() destroys it afterwards, so no archive
 * state carries over between tests. Edit forms open modally, so each test registers a QuandoAperto
 * handler before pressing the button that opens the form. The handler fills in and confirms the
 * form. Answers to message boxes are set in advance through the archive's risposte() and checked
 * afterwards.
 */
#include "ui/CampoData.h"
#include "core/UGlobal.h"
#include "app/UPrincipale.h"
#include "data/Comuni.h"
#include "data/UDatiStile.h"
#include "modules/record/UAnamnesiLavorativa.h"
#include "modules/record/UAnamnesiRemota.h"
#include "modules/record/UAnamnesiSport.h"
#include "modules/record/UAnamnesihandicap.h"
#include "modules/record/UModificaAnamnesiHandicap.h"
#include "modules/record/UModificaAnamnesiLavorativa.h"
#include "modules/record/UModificaAnamnesiRemota.h"
#include "modules/record/UModificaAnamnesiSport.h"
#include "support/CartellaTest.h"
#include "support/DatiProva.h"
#include "support/ServerProva.h"
#include "support/Modale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

// The anamnesis lists: remote history (state filter, general note, edit form) and the
// work, sport and handicap lists, opened from the record tree.
using namespace AzioniForm;

// Every test builds its own record through prepara(), so both fields are valid only between
// prepara() and cleanup().
class TestAnamnesi : public QObject
{
    Q_OBJECT

    std::unique_ptr<CartellaAperta> m_cartella;
    // Archive ID of the patient that prepara() creates; the tests use it as the parameter of their
    // SQL checks.
    int m_paziente = 0;

    // Temporary archive behind the open record, used to run SQL, create patients and script or
    // read message-box answers.
    ArchivioTemporaneo &a() { return m_cartella->archivio(); }
    // Opens a record for patient Carla Bruni as the given user type; the default 1 may open
    // clinical data, while segretariaNonApre passes 2 to get refused. Each call replaces any
    // previous record.
    void prepara(int tipoUtente = 1)
    {
        m_cartella = std::make_unique<CartellaAperta>(tipoUtente, "Bruni", "Carla", "1970-01-15");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
        m_paziente = m_cartella->paziente();
    }
    // The form of type T that is currently open as a child of the record, or null once it has been
    // closed; the tests use a null result to prove a list really closed.
    template <class T>
    T *figlio()
    {
        return m_cartella->figlio<T>();
    }

private slots:
    // Dropping the record after every test function gives the next test an empty archive and no
    // windows.
    void cleanup() { m_cartella.reset(); }

    // One row per record-tree entry: the entry, the objectName of the form it must open, and that
    // form's window title; the problems entry's title includes the patient's name as prepara()
    // sets it.
    void vociDellaCartella_data()
    {
        QTest::addColumn<int>("voce");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("titolo");
        QTest::newRow("remota") << int(VoceCartella::PatologicaRemota) << "frmAnamnesiRemota" << "Anamnesi patologica remota";
        QTest::newRow("lavorativa") << int(VoceCartella::Lavorativa) << "frmAnamnesiLavorativa" << "Anamnesi lavorativa";
        QTest::newRow("sportiva") << int(VoceCartella::Sportiva) << "frmAnamnesiSport" << "Anamnesi fisiologica sportiva";
        QTest::newRow("handicap") << int(VoceCartella::Handicap) << "frmAnamnesihandicap" << "Anamnesi Handicap";
        QTest::newRow("problemi") << int(VoceCartella::Problemi) << "frmProblemiCorrenti" << "Problema del paziente Carla Bruni";
    }
    // Opens the same entry twice and expects a single MDI window, so a second ApriVoce must reuse
    // the open form rather than add another.
    void vociDellaCartella()
    {
        QFETCH(int, voce);
        QFETCH(QString, form);
        QFETCH(QString, titolo);
        prepara();
        QVERIFY(m_cartella->principale().VoceRegistrata(VoceCartella(voce)));
        m_cartella->principale().ApriVoce(VoceCartella(voce));
        m_cartella->principale().ApriVoce(VoceCartella(voce));   // one instance only
        const auto finestre = m_cartella->principale().AreaMDI()->subWindowList();
        QCOMPARE(finestre.size(), 1);
        QCOMPARE(finestre.first()->widget()->objectName(), form);
        QCOMPARE(finestre.first()->widget()->windowTitle(), titolo);
    }

    // User type 2 is refused each of the five entries: no window opens and the refusal text is
    // counted once per attempt, 5 in all.
    void segretariaNonApre()
    {
        prepara(2);
        for (VoceCartella v : {VoceCartella::PatologicaRemota, VoceCartella::Lavorativa, VoceCartella::Sportiva,
                               VoceCartella::Handicap, VoceCartella::Problemi})
            m_cartella->principale().ApriVoce(v);
        QVERIFY(m_cartella->principale().AreaMDI()->subWindowList().isEmpty());
        QCOMPARE(a().risposte().testi().count("L'accesso ai dati della cartella clinica è riservato ai soli medici."), 5);
    }

    // New row: discarded by "Annulla", written by "Conferma".
    void nuovaRigaRemota_data()
    {
        // False presses "SBAnnulla" on the list, true presses "SBConferma"; either way the list
        // closes.
        QTest::addColumn<bool>("conferma");
        QTest::newRow("annulla") << false;
        QTest::newRow("conferma") << true;
    }
    // In both rows the new row first exists only in the list's table, and no "Vuoi Salvare"
    // question is asked. The archive then holds one row after Conferma and none after Annulla.
    void nuovaRigaRemota()
    {
        QFETCH(bool, conferma);
        prepara();
        TfrmAnamnesiRemota *l = ApriAnamnesiRemota();
        // The handler must be registered before "SBNuovo" is pressed, because that press opens the
        // modal edit form and the handler runs while it is shown.
        QuandoAperto<TfrmModificaAnamnesiRemota>([](TfrmModificaAnamnesiRemota *f) {
            // The state combo of a new row defaults to "Risolto"; the archive check below expects
            // IDStato 1 for it.
            QCOMPARE(f->findChild<QComboBox *>("cbStato")->currentText(), QStringLiteral("Risolto"));
            Scrivi(f, "edCodiceCIM", "042");
            Scrivi(f, "DBEta_insorgenza_AA", "3");
            Scrivi(f, "DBEta_insorgenza_MM", "15");
            // Signalling editingFinished makes the form clamp the months: 15 becomes 12, and the
            // list then shows "3 Anni e 12 Mesi".
            emit f->findChild<QLineEdit *>("DBEta_insorgenza_MM")->editingFinished();
            QCOMPARE(f->findChild<QLineEdit *>("DBEta_insorgenza_MM")->text(), QStringLiteral("12"));
            Scrivi(f, "DBTelefono", "06 1234");
            Premi(f, "btConferma");
        });
        // After the handler confirms, the edited values are in the list's table but not yet in the
        // archive.
        Premi(l, "SBNuovo");
        QCOMPARE(l->TABAnamnesiRemota()->count(), 1);
        QCOMPARE(l->TABAnamnesiRemota()->value("EtaInsorgenza").toString(), QStringLiteral("3 Anni e 12 Mesi"));
        Premi(l, conferma ? "SBConferma" : "SBAnnulla");
        QVERIFY(!figlio<TfrmAnamnesiRemota>());
        QVERIFY(!a().risposte().mostrato("Vuoi Salvare"));
        QCOMPARE(m_cartella->conta("AnamnesiRemota"), conferma ? 1 : 0);
        if (conferma)
            QCOMPARE(a().valore("SELECT \"IDStato\" || '|' || \"Flag_Ricovero\" || '|' || \"Eta_insorgenza_MM\" "
                                "|| '|' || \"Telefono\" FROM \"AnamnesiRemota\"")
                         .toString(),
                     QStringLiteral("1|1|12|06 1234"));
    }

    // Changing the current patient while the list holds an unsaved row and a changed general note
    // writes both for the old patient without asking.
    void salvataggioSilenziosoAlCambioPaziente()
    {
        prepara();
        TfrmAnamnesiRemota *l = ApriAnamnesiRemota();
        QuandoAperto<TfrmModificaAnamnesiRemota>([](TfrmModificaAnamnesiRemota *f) {
            Scrivi(f, "edCodiceCIM", "042");
            Premi(f, "btConferma");
        });
        // Nuovo() opens the same edit form as the "SBNuovo" button, and the handler registered
        // above confirms it.
        l->Nuovo();
        l->findChild<QPlainTextEdit *>("DBNota")->setPlainText("Nota generale");
        const int altro = a().nuovoPaziente("Neri", "Ugo");
        // The patients' form is closed before the current patient is changed.
        ChiudiFormPazienti();
        QVERIFY(ImpostaPazienteCorrente(altro));
        QVERIFY(!a().risposte().mostrato("Vuoi Salvare"));
        QCOMPARE(a().valore("SELECT count(*) FROM \"AnamnesiRemota\" WHERE \"IDPaziente\" = ?", {m_paziente}).toInt(), 1);
        QCOMPARE(a().valore("SELECT \"Nota\" FROM \"AnamnesiRemotaNote\" WHERE \"IDPaziente\" = ?", {m_paziente}).toString(),
                 QStringLiteral("Nota generale"));
    }

    // Rows are inserted with states 1, 2, 3 and 2; the state checkboxes start all ticked, so all
    // four are listed.
    void filtroStato()
    {
        prepara();
        for (int stato : {1, 2, 3, 2})
            QVERIFY(a().esegui("INSERT INTO \"AnamnesiRemota\" (\"IDPaziente\", \"IDStato\") VALUES (?, ?)", {m_paziente, stato}));
        TfrmAnamnesiRemota *l = ApriAnamnesiRemota();
        auto *griglia = l->findChild<QTableView *>("grLista");
        auto *attivo = l->findChild<QCheckBox *>("cbAttivo");
        auto *risolto = l->findChild<QCheckBox *>("cbRisolto");
        auto *cronico = l->findChild<QCheckBox *>("cbCronico");
        QVERIFY(attivo->isChecked() && risolto->isChecked() && cronico->isChecked());
        QCOMPARE(griglia->model()->rowCount(), 4);
        // With every state unticked no row is shown; ticking "cbAttivo" alone brings back the two
        // rows of state 2, which shows that state 2 is the one listed as "Attivo".
        attivo->setChecked(false);
        risolto->setChecked(false);
        cronico->setChecked(false);
        QCOMPARE(griglia->model()->rowCount(), 0);
        attivo->setChecked(true);
        QCOMPARE(griglia->model()->rowCount(), 2);
        QCOMPARE(l->TABAnamnesiRemota()->value("Stato").toString(), QStringLiteral("Attivo"));
        // Active rows are drawn in red, read from the model's foreground role.
        QCOMPARE(griglia->model()->data(griglia->model()->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        // A new row starts resolved: it leaves the list while "Risolto" is not ticked.
        QuandoAperto<TfrmModificaAnamnesiRemota>([](TfrmModificaAnamnesiRemota *f) {
            Scrivi(f, "edCodiceCIM", "042");
            Premi(f, "btConferma");
        });
        // The confirmed new row has the default state "Risolto" and stays hidden. Ticking
        // "Risolto" shows it together with the inserted state-1 row, for 4 rows: the two active
        // ones and the two resolved ones.
        l->Nuovo();
        QCOMPARE(griglia->model()->rowCount(), 2);
        risolto->setChecked(true);
        QCOMPARE(griglia->model()->rowCount(), 4);
    }

    // A freshly opened list is not modified; editing only the general note marks it modified, so
    // closing asks "Vuoi Salvare le modifiche ?". The scripted yes then writes the note to
    // AnamnesiRemotaNote.
    void soloLaNotaChiedeDiSalvare()
    {
        prepara();
        TfrmAnamnesiRemota *l = ApriAnamnesiRemota();
        QVERIFY(!l->Modificato());
        l->findChild<QPlainTextEdit *>("DBNota")->setPlainText("Appendicectomia in età scolare");
        a().risposte().rispondi("Vuoi Salvare le modifiche ?", mrYes);
        l->close();
        QVERIFY(a().risposte().mostrato("Vuoi Salvare le modifiche ?"));
        QVERIFY(!figlio<TfrmAnamnesiRemota>());
        QCOMPARE(a().valore("SELECT \"Nota\" FROM \"AnamnesiRemotaNote\" WHERE \"IDPaziente\" = ?", {m_paziente}).toString(),
                 QStringLiteral("Appendicectomia in età scolare"));
    }

    // Another workstation changed a row and the general note after the list read them:
    // "Conferma" writes nothing and offers to reload; reloaded, the list and the note
    // show the archive's data and nothing is pending.
    void modificatoDaAltraPostazione()
    {
        // Both patients get a row and a general note, so the check at the end can show that the
        // reload and the refused write touched only the record's own patient.
        prepara();
        const int altro = a().nuovoPaziente("Neri", "Ugo");
        for (int p : {m_paziente, altro}) {
            QVERIFY(a().esegui("INSERT INTO \"AnamnesiRemota\" (\"IDPaziente\", \"IDStato\", \"Note\") VALUES (?, 1, 'asma')", {p}));
            QVERIFY(a().esegui("INSERT INTO \"AnamnesiRemotaNote\" (\"IDPaziente\", \"Nota\") VALUES (?, 'prima')", {p}));
        }
        TfrmAnamnesiRemota *l = ApriAnamnesiRemota();
        auto *nota = l->findChild<QPlainTextEdit *>("DBNota");
        QCOMPARE(nota->toPlainText(), QStringLiteral("prima"));
        // The two updates run as another workstation would, after the list has read its data.
        QVERIFY(a().eseguiDaAltraPostazione(
            {QStringLiteral("UPDATE \"AnamnesiRemota\" SET \"Note\" = 'asma bronchiale' WHERE \"IDPaziente\" = ?"),
             QStringLiteral("UPDATE \"AnamnesiRemotaNote\" SET \"Nota\" = 'dopo' WHERE \"IDPaziente\" = ?")},
            {m_paziente}));
        // A local change to the same row, so that "SBConferma" has something to write and meets
        // the conflict.
        QVERIFY(l->TABAnamnesiRemota()->setValue("Note", QStringLiteral("asma allergica")));
        a().risposte().rispondi(QStringLiteral("Ricaricare i dati"), mrYes);
        Premi(l, "SBConferma");

        // Exactly one message is shown, the conflict notice. The list stays open, the archive
        // keeps the other workstation's text, and after the reload nothing is pending, so closing
        // asks nothing more.
        QCOMPARE(a().risposte().mostrati().size(), 1);
        QVERIFY(a().risposte().mostrati().first().testo.contains("modificati da un'altra postazione"));
        QCOMPARE(figlio<TfrmAnamnesiRemota>(), l);
        QCOMPARE(a().valore("SELECT \"Note\" FROM \"AnamnesiRemota\" WHERE \"IDPaziente\" = ?", {m_paziente}).toString(),
                 QStringLiteral("asma bronchiale"));
        QCOMPARE(l->TABAnamnesiRemota()->value("Note").toString(), QStringLiteral("asma bronchiale"));
        QCOMPARE(nota->toPlainText(), QStringLiteral("dopo"));
        QVERIFY(!l->Modificato());
        l->close();
        QVERIFY(!figlio<TfrmAnamnesiRemota>());
        QCOMPARE(a().risposte().mostrati().size(), 1);
        // The other patient's row and note still read "asma" and "prima", concatenated as
        // "asmaprima".
        QCOMPARE(a().valore("SELECT \"Note\" || \"Nota\" FROM \"AnamnesiRemota\" JOIN \"AnamnesiRemotaNote\" USING (\"IDPaziente\") "
                            "WHERE \"IDPaziente\" = ?", {altro}).toString(),
                 QStringLiteral("asmaprima"));
    }

    // A row stored with the first municipality of the lookup and a hospitalisation flag of 1. In
    // the edit form it shows that municipality's name and a non-empty province label.
    void comuneSvuotato()
    {
        prepara();
        const TComune &comune = Comuni().TabComuni.first();
        QVERIFY(a().esegui("INSERT INTO \"AnamnesiRemota\" (\"IDPaziente\", \"IDStato\", \"ID_Comune\", \"Flag_Ricovero\") "
                           "VALUES (?, 1, ?, 1)",
                           {m_paziente, comune.IDComune}));
        TfrmAnamnesiRemota *l = ApriAnamnesiRemota();
        // dopoSigla starts as "x" so that an empty value afterwards proves the label was cleared,
        // not merely never read.
        QString primaNome, primaSigla, dopoSigla = "x";
        QuandoAperto<TfrmModificaAnamnesiRemota>([&](TfrmModificaAnamnesiRemota *f) {
            primaNome = f->findChild<QLineEdit *>("edComune")->text();
            primaSigla = f->findChild<QLabel *>("lbProvComune")->text();
            Scrivi(f, "edComune", "");
            Premi(f, "btConferma");
            // Read after "btConferma" inside the handler: once the municipality is emptied and
            // confirmed, the province label is empty.
            dopoSigla = f->findChild<QLabel *>("lbProvComune")->text();
        });
        Premi(l, "SBApri");
        QCOMPARE(primaNome, comune.Descrizione);
        QVERIFY(!primaSigla.isEmpty());
        QVERIFY(dopoSigla.isEmpty());
        Premi(l, "SBConferma");
        // The test expects the emptied municipality to be written as ID 0, with Flag_Ricovero
        // written as 0.
        QCOMPARE(a().valore("SELECT \"ID_Comune\" || '|' || \"Flag_Ricovero\" FROM \"AnamnesiRemota\"").toString(),
                 QStringLiteral("0|0"));
    }

    // The work, sport and handicap lists: empty list, the rule of each edit form.
    void listeSemplici_data()
    {
        // Per list: the record-tree entry, its table, the message for opening with nothing
        // selected, the message for confirming without the required item, and the delete question.
        QTest::addColumn<int>("voce");
        QTest::addColumn<QString>("tabella");
        QTest::addColumn<QString>("nessuno");
        QTest::addColumn<QString>("regola");
        QTest::addColumn<QString>("eliminare");
        QTest::newRow("lavorativa") << int(VoceCartella::Lavorativa) << "AnamnesiLavorativa" << "Nessun dato selezionato!"
                                    << "Specificare la professione!" << "Vuoi eliminare la professione selezionata?";
        QTest::newRow("sportiva") << int(VoceCartella::Sportiva) << "AnamnesiSportiva" << "Nessuno Sport selezionato!"
                                  << "Selezionare uno sport dalla lista!" << "Vuoi eliminare lo sport selezionato?";
        QTest::newRow("handicap") << int(VoceCartella::Handicap) << "AnamnesiHandicap" << "Nessuno Handicap selezionato!"
                                  << "Inserire il nome dell'handicap !" << "Vuoi eliminare l'Handicap selezionato?";
    }
    // Runs one flow on each simple list through the common ListaCartella and FormModifica types,
    // so the same steps cover the work, sport and handicap forms.
    void listeSemplici()
    {
        QFETCH(int, voce);
        QFETCH(QString, tabella);
        QFETCH(QString, nessuno);
        QFETCH(QString, regola);
        QFETCH(QString, eliminare);
        prepara();
        m_cartella->principale().ApriVoce(VoceCartella(voce));
        auto *l = qobject_cast<ListaCartella *>(m_cartella->principale().AreaMDI()->subWindowList().first()->widget());
        QVERIFY(l);
        // "SBApri" on an empty list only shows the "nothing selected" message.
        Premi(l, "SBApri");
        QVERIFY(a().risposte().mostrato(nessuno));

        // Confirming without the required item keeps the form open; once given, it goes.
        bool restaAperto = false;
        // A single handler serves all three edit forms: it finds out which form it is by the
        // fields it has, and fills only those. The first "btConferma", with nothing filled, must
        // leave the form visible and show the rule message.
        QuandoAperto<FormModifica>([&](FormModifica *f) {
            Premi(f, "btConferma");
            restaAperto = f->isVisible();
            if (f->findChild<QLineEdit *>("DBProfessione")) {
                Scrivi(f, "DBProfessione", "Falegname");
                Scegli(f, "cbTurno", "Notturno");
                f->findChild<CampoData *>("edDataInizio")->setText("01/02/2003");
            }
            if (f->findChild<QComboBox *>("cbSport")) {
                Scegli(f, "cbSport", "Nuoto");
                Scegli(f, "cbLivello", "Agonistico");
            }
            if (f->findChild<QLineEdit *>("DBDescrizione")) {
                Scrivi(f, "DBDescrizione", "Ipoacusia");
                Scegli(f, "cbCausa", "Congenita");
            }
            Premi(f, "btConferma");
        });
        Premi(l, "SBNuovo");
        QVERIFY(restaAperto);
        QVERIFY(a().risposte().mostrato(regola));
        // The confirmed row is in the list's table and marks the list modified; the archive gets
        // it only with the list's "SBConferma".
        QCOMPARE(l->Tabella()->count(), 1);
        QVERIFY(l->Modificato());
        Premi(l, "SBConferma");
        QCOMPARE(m_cartella->conta(tabella), 1);
        // Numbers left empty stay unknown ("-"), not 0.
        const QString scritto = a().valore(QStringLiteral("SELECT coalesce(\"Professione\", '') || coalesce(CAST(\"IDTurno\" AS TEXT), '') "
                                                          "|| coalesce(CAST(\"OreSettimanali\" AS TEXT), '-') || coalesce(\"DataInizio\", '') "
                                                          "FROM \"AnamnesiLavorativa\"")).toString()
                                + a().valore("SELECT \"IDSport\" || '/' || \"IDLivello\" FROM \"AnamnesiSportiva\"").toString()
                                + a().valore("SELECT \"Descrizione\" || '/' || \"IDCausa\" || '/' || coalesce(CAST(\"EtaInsorgenza\" AS TEXT), '-') "
                                             "FROM \"AnamnesiHandicap\"").toString();
        // Only the table of the list under test has a row, so one of the three parts carries text.
        // Work gives "Falegname", turn ID 2, "-" for the empty weekly hours and date 2003-02-01;
        // sport gives sport 5, level 2; handicap gives "Ipoacusia", cause 1, "-" for the age.
        QVERIFY2(QStringList({"Falegname2-2003-02-01", "5/2", "Ipoacusia/1/-"}).contains(scritto), qPrintable(scritto));

        // Deleting asks, and is written with the list.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_cartella->principale().ApriVoce(VoceCartella(voce));
        l = qobject_cast<ListaCartella *>(m_cartella->principale().AreaMDI()->subWindowList().last()->widget());
        // The reopened list reads the written row back and shows non-empty text in its first cell.
        QCOMPARE(l->Tabella()->count(), 1);
        QVERIFY(l->Griglia()->model()->data(l->Griglia()->model()->index(0, 0)).toString().size() > 0);
        Premi(l, "SBElimina");
        QVERIFY(a().risposte().mostrato(eliminare));
        Premi(l, "SBConferma");
        QCOMPARE(m_cartella->conta(tabella), 0);
    }

    // The edit forms' text boxes take at most their column's declared length; a text
    // stored longer (an older program, an import) is shown and written back whole.
    void lunghezzaDelleColonne_data()
    {
        // Per row: the record-tree entry, the table and text column under test, an SQL assignment
        // for any columns the form needs before it confirms, and the column's declared length.
        QTest::addColumn<int>("voce");
        QTest::addColumn<QString>("tabella");
        QTest::addColumn<QString>("colonna");
        QTest::addColumn<QString>("altre");   // what the form needs to be confirmed
        QTest::addColumn<int>("lunghezza");
        QTest::newRow("azienda") << int(VoceCartella::Lavorativa) << "AnamnesiLavorativa" << "Azienda"
                                 << "\"Professione\" = 'Falegname'" << 50;
        QTest::newRow("professione") << int(VoceCartella::Lavorativa) << "AnamnesiLavorativa" << "Professione" << ""
                                     << 50;
        QTest::newRow("handicap") << int(VoceCartella::Handicap) << "AnamnesiHandicap" << "Descrizione" << "" << 50;
        QTest::newRow("medico referente") << int(VoceCartella::PatologicaRemota) << "AnamnesiRemota"
                                          << "Cognome_medico_referente" << "\"IDStato\" = 1" << 50;
    }
    // First phase: a stored text is shown whole and written back unchanged. Second phase: a new
    // row's text box accepts no more than the declared length.
    void lunghezzaDelleColonne()
    {
        QFETCH(int, voce);
        QFETCH(QString, tabella);
        QFETCH(QString, colonna);
        QFETCH(QString, altre);
        QFETCH(int, lunghezza);
        prepara();
        // A server keeps no text longer than its column: there the stored text fills it.
        const QString lungo = QString(lunghezza + (ServerProva::SuServer() ? 0 : 10), QLatin1Char('a'));
        QVERIFY(a().esegui(QStringLiteral("INSERT INTO \"%1\" (\"IDPaziente\", \"%2\") VALUES (?, ?)").arg(tabella, colonna),
                           {m_paziente, lungo}));
        if (!altre.isEmpty())
            QVERIFY(a().esegui(QStringLiteral("UPDATE \"%1\" SET %2").arg(tabella, altre)));
        m_cartella->principale().ApriVoce(VoceCartella(voce));
        auto *l = qobject_cast<ListaCartella *>(m_cartella->principale().AreaMDI()->subWindowList().first()->widget());
        QVERIFY(l);
        // The edit form's text box for a column is named "DB" followed by the column name, e.g.
        // "DBAzienda".
        const QByteArray casella = "DB" + colonna.toLatin1();
        QString mostrato, scritto;
        bool chiuso = false;
        QuandoAperto<FormModifica>([&](FormModifica *f) {
            mostrato = f->findChild<QLineEdit *>(casella)->text();
            Premi(f, "btConferma");
            chiuso = !f->isVisible();
        });
        Premi(l, "SBApri");
        QCOMPARE(mostrato, lungo);
        // Confirming must close the form; on failure the message shows every text that was
        // displayed, to explain the refusal.
        QVERIFY2(chiuso, qPrintable(a().risposte().testi().join(" | ")));
        Premi(l, "SBConferma");
        QCOMPARE(a().valore(QStringLiteral("SELECT \"%1\" FROM \"%2\"").arg(colonna, tabella)).toString(), lungo);

        // A new row: the character after the column's length is refused.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_cartella->principale().ApriVoce(VoceCartella(voce));
        l = qobject_cast<ListaCartella *>(m_cartella->principale().AreaMDI()->subWindowList().last()->widget());
        QVERIFY(l);
        QuandoAperto<FormModifica>([&](FormModifica *f) {
            // Typing 51 characters into a 50-character box leaves 50; the form is then cancelled,
            // so nothing is written.
            Scrivi(f, casella.constData(), QString(lunghezza + 1, QLatin1Char('b')));
            scritto = f->findChild<QLineEdit *>(casella)->text();
            Premi(f, "btAnnulla");
        });
        Premi(l, "SBNuovo");
        QCOMPARE(scritto, QString(lunghezza, QLatin1Char('b')));
    }

    // 31/02/2020 is not a valid date: confirming keeps the sport form open and shows the
    // invalid-date message. After cancelling, the list has no row.
    void dataErrataNonSalva()
    {
        prepara();
        TfrmAnamnesiSport *l = ApriAnamnesiSport();
        bool restaAperto = false;
        QuandoAperto<TfrmModificaAnamnesiSport>([&](TfrmModificaAnamnesiSport *f) {
            Scegli(f, "cbSport", "Calcio");
            f->findChild<CampoData *>("edDataFine")->setText("31/02/2020");
            Premi(f, "btConferma");
            restaAperto = f->isVisible();
            Premi(f, "btAnnulla");
        });
        l->Nuovo();
        QVERIFY(restaAperto);
        QVERIFY(a().risposte().mostrato("La data immessa non è valida, inserire una data valida!"));
        QCOMPARE(l->Tabella()->count(), 0);
    }
};

// Expands into the test program's main(), which runs every private slot of TestAnamnesi.
QTEST_MAIN(TestAnamnesi)
#include "tst_Anamnesi.moc"
