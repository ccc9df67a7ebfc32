/*
 * Drives the main window end to end against temporary archives. It covers a first start on an
 * empty archive, going through login, password change and doctor data, and a failed login. It
 * checks how user roles enable actions and clinical-record entries, the diary and problems trees
 * and their clicks, and the wait cursor while a form opens. It also covers the placement of
 * oversized MDI children, timers paused during maintenance, and the plug-ins menu built from a
 * folder beside the executable. Modal windows are answered by callbacks registered with
 * QuandoAppare before the call that opens them. Results are checked in the widgets and directly in
 * the clinical database.
 */
#include "core/IniFile.h"
#include "core/Orologio.h"
#include "data/MedicoCorrente.h"
#include "ui/MessaggioDialogo.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "app/UPrincipale.h"
#include "data/ArchivioVuoto.h"
#include "data/ControlloArchivio.h"
#include "data/UDatiStile.h"
#include "support/ArchivioTest.h"
#include "support/Modale.h"
#include "modules/users/Password.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Fetches the named clinical connection without trying to open it; the queries below rely on the
// test archive having opened it already.
QSqlDatabase clinica() { return QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica, false); }

// Returns the first column of the first row, or an invalid QVariant when the query fails or yields
// no row, so callers cannot tell a failure from a null value.
QVariant valore(const QString &sql)
{
    QSqlQuery q(clinica());
    return q.exec(sql) && q.next() ? q.value(0) : QVariant();
}

// Clicks a node of a tree the way the mouse does: on its caption, or (oltre) on the
// empty rest of its row.
void clicca(QTreeWidget *albero, QTreeWidgetItem *nodo, bool oltre = false)
{
    // Scrolling first keeps the item's rectangle inside the viewport, so the computed point
    // actually lands on it.
    albero->scrollToItem(nodo);
    const QRect r = albero->visualItemRect(nodo);
    // For a caption click, x is 12 pixels inside the row's left edge; with oltre it is 10 pixels
    // past where FineDidascalia says the caption ends, on the blank part of the row.
    const int x = oltre ? FineDidascalia(albero, nodo) + 10 : r.left() + 12;
    QTest::mouseClick(albero->viewport(), Qt::LeftButton, {}, QPoint(x, r.center().y()));
}

// Walks the clinical-record tree item by item, nested ones included, and returns the first item
// whose caption starts with inizio, or nullptr if none does.
QTreeWidgetItem *nodoCartella(TfrmPrincipale &p, const QString &inizio)
{
    for (QTreeWidgetItemIterator it(p.AlberoCartella()); *it; ++it)
        if ((*it)->text(0).startsWith(inizio))
            return *it;
    return nullptr;
}
}

class TestUPrincipale : public QObject
{
    Q_OBJECT
private slots:
    void primoAvvioSuArchivioVuoto()
    {
        AvvioTemporaneo avvio(true);
        QVERIFY(avvio.pronto());
        // No style data module exists yet, so the start under test is the one that has to set
        // things up.
        QVERIFY(!frmDatiStile);
        TfrmPrincipale p;
        p.show();
        QString passwordProposta, utenteProposto;
        // Registered before Avvia because the login is modal and blocks inside it. The nested
        // callbacks are registered from within the login, so they wait for the windows opened by
        // the click on btAccedi, in the order they appear.
        QuandoAppare(QStringLiteral("frmLogin"), [&](QWidget *login) {
            // The proposed credentials are read before signing in, to check below that an empty
            // archive offers the default administrator and password.
            passwordProposta = Figlio<QLineEdit>(login, "edPassword")->text();
            utenteProposto = Figlio<QComboBox>(login, "cbUtenti")->currentText();
            // The initial password is shared by every installation: a personal one first.
            QuandoAppare(QStringLiteral("frmCambioPassword"), [](QWidget *cambio) {
                for (const char *campo : {"edNuovaPassword", "edRipetiPassword"})
                    Figlio<QLineEdit>(cambio, campo)->setText(QStringLiteral("Glicine42"));
                Figlio<QPushButton>(cambio, "btConferma")->click();
            });
            // No name yet: the doctor data come next.
            QuandoAppare(QStringLiteral("frmDatiMedico"), [](QWidget *dati) {
                Figlio<QLineEdit>(dati, "DBNome")->setText(QStringLiteral("Anna"));
                Figlio<QLineEdit>(dati, "DBCognome")->setText(QStringLiteral("Verdi"));
                Figlio<QPushButton>(dati, "btConferma")->click();
            });
            Figlio<QPushButton>(login, "btAccedi")->click();
        });
        // Avvia returns true only after login, password change and doctor data have all been
        // completed.
        QVERIFY(p.Avvia({}));
        QCOMPARE(passwordProposta, QStringLiteral("tulipano"));
        QCOMPARE(utenteProposto, QStringLiteral("Amministratore"));

        QSqlQuery q(clinica());
        QVERIFY(q.exec("SELECT \"IDMedico\", \"UserName\", \"Password\", \"TipoUtente\", \"Nome\", \"Cognome\" "
                       "FROM \"Medici\""));
        QVERIFY(q.next());
        const int id = q.value(0).toInt();
        QCOMPARE(q.value(1).toString(), QStringLiteral("Amministratore"));
        // The stored value is a hash: it verifies the new password and no longer verifies the
        // default one.
        QVERIFY(Password::EHash(q.value(2).toString()));
        QVERIFY(Password::Verifica(q.value(2).toString(), QStringLiteral("Glicine42")));
        QVERIFY(!Password::Verifica(q.value(2).toString(), QStringLiteral("tulipano")));
        // Type 0 is the administrator, the same value the ruoli rows give full rights.
        QCOMPARE(q.value(3).toInt(), 0);
        QCOMPARE(q.value(4).toString(), QStringLiteral("Anna"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("Verdi"));
        // Exactly one user row exists after the first start.
        QVERIFY(!q.next());

        QCOMPARE(IDMedicoCorrente, id);
        QCOMPARE(TipoUtente, 0);
        QCOMPARE(DatiMedico().qMedici.value(QStringLiteral("Cognome")).toString(), QStringLiteral("Verdi"));
        // The signed-in user's id is saved in the settings file under Impostazioni/IDUltimoUtente.
        QCOMPARE(IniFile(Config->NomeFile()).readInteger(QStringLiteral("Impostazioni"), QStringLiteral("IDUltimoUtente")),
                 id);
        // The login's safety copy, dated today, sound.
        const QList<ControlloArchivio::Copia> copie = ControlloArchivio::Copie(CartellaArchiviPredefinita());
        // Signing in leaves exactly one backup copy in the default archive folder, dated today by
        // the Orologio clock; an empty DifettoCopia result means the copy was found sound.
        QCOMPARE(copie.size(), 1);
        QCOMPARE(copie.first().data.date(), Orologio::Oggi());
        QCOMPARE(ControlloArchivio::DifettoCopia(copie.first().file), QString());
        QCOMPARE(p.Pannello(0)->text(), QStringLiteral(" Nessun Paziente Selezionato"));
        // This test sets neither executable path nor version, so the title shows the defaults.
        QCOMPARE(p.windowTitle(), QStringLiteral("Velmora Kestral Professional 1.40"));
        QVERIFY(p.Azione(QStringLiteral("acGestioneUtenti"))->isEnabled());
        QVERIFY(p.Azione(QStringLiteral("acDatiMedico"))->isEnabled());
        QVERIFY(ElencoComuni && ElencoComuni->contains(QStringLiteral("Roma")));
        // No message box may appear during the whole start; if any did, their texts are joined
        // into the failure message.
        QVERIFY2(avvio.risposte().testi().isEmpty(), qPrintable(avvio.risposte().testi().join(" | ")));
    }

    void passwordErrataEAnnulla()
    {
        AvvioTemporaneo avvio(true);
        QVERIFY(avvio.pronto());
        TfrmPrincipale p;
        bool restaAperto = false;
        QuandoAppare(QStringLiteral("frmLogin"), [&](QWidget *login) {
            auto *password = Figlio<QLineEdit>(login, "edPassword");
            // Differs from the default password only by its capital letter, so the check must
            // treat case as significant.
            password->setText(QStringLiteral("Tulipano"));
            QTest::keyClick(password, Qt::Key_Return);   // tried once, not twice
            // Read right after the rejected attempt: a wrong password keeps the login open for
            // another try.
            restaAperto = login->isVisible();
            Figlio<QPushButton>(login, "btAnnulla")->click();
        });
        QVERIFY(!p.Avvia({}));
        QVERIFY(restaAperto);
        // The single attempt produces exactly one warning, of type mtAttenzione.
        QCOMPARE(avvio.risposte().mostrati().size(), 1);
        QCOMPARE(avvio.risposte().mostrati().first().testo,
                 QStringLiteral("Impossibile accedere, Nome Utente o Password non validi !"));
        QCOMPARE(avvio.risposte().mostrati().first().tipo, int(mtAttenzione));
        // A failed login saves no last user.
        QVERIFY(!IniFile(Config->NomeFile()).valueExists(QStringLiteral("Impostazioni"), QStringLiteral("IDUltimoUtente")));
        // The administrator was created all the same, and only once.
        QCOMPARE(valore("SELECT count(*) FROM \"Medici\"").toInt(), 1);
    }

    void ruoli_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("datiMedico");
        QTest::addColumn<bool>("gestioneUtenti");
        // Type 0 enables both actions, type 1 only the doctor data, and type 2 neither.
        QTest::newRow("amministratore") << 0 << true << true;
        QTest::newRow("medico") << 1 << true << false;
        QTest::newRow("segretaria") << 2 << false << false;
    }
    void ruoli()
    {
        QFETCH(int, tipo);
        QFETCH(bool, datiMedico);
        QFETCH(bool, gestioneUtenti);
        // The temporary archive is created with a current user of the type under test.
        ArchivioTemporaneo a(tipo);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale p;
        // Called explicitly because no login runs here; it applies the current user's type to the
        // actions.
        p.ApplicaRuoli();
        QCOMPARE(p.Azione(QStringLiteral("acDatiMedico"))->isEnabled(), datiMedico);
        QCOMPARE(p.Azione(QStringLiteral("acGestioneUtenti"))->isEnabled(), gestioneUtenti);
    }

    void segretariaNonVedeLaCartella()
    {
        ArchivioTemporaneo a(2);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale p;
        // Shown so that the mouse clicks below reach a real viewport.
        p.show();
        const int id = a.nuovoPaziente("Rossi", "Mario", {{"Data_nascita", "1980-01-01"}});
        QVERIFY(a.esegui("INSERT INTO \"Diario Clinico\" (\"IDPaziente\", \"Data\", \"Descrizione\", \"CodiceEvento\", "
                         "\"IDRecordEvento\") VALUES (?, '2024-05-01', 'Visita : Peso', 1, 10)", {id}));
        QVERIFY(a.esegui("INSERT INTO \"Problemi Correnti\" (\"IDPaziente\", \"IDCodiceCIM\") "
                         "VALUES (?, (SELECT min(\"ID\") FROM \"PatologieCIM\"))", {id}));
        QVERIFY(ImpostaPazienteCorrente(id));
        // For a secretary both trees stay empty although rows exist for the patient.
        QCOMPARE(p.AlberoDiario()->topLevelItemCount(), 0);
        QCOMPARE(p.AlberoProblemi()->topLevelItemCount(), 0);

        int visite = 0, anagrafe = 0;
        // The counters tell whether a click on an entry reached the handler registered for it.
        p.RegistraVoce(VoceCartella::Visite, [&] { ++visite; });
        p.RegistraVoce(VoceCartella::Anagrafe, [&] { ++anagrafe; });
        clicca(p.AlberoCartella(), nodoCartella(p, QStringLiteral("Visite")));
        // Visite is refused: its handler is not called, and one message of the custom type says
        // the record is for doctors only.
        QCOMPARE(visite, 0);
        QCOMPARE(a.risposte().testi(),
                 QStringList{QStringLiteral("L'accesso ai dati della cartella clinica è riservato ai soli medici.")});
        QCOMPARE(a.risposte().mostrati().first().tipo, int(mtPersonalizzato));
        clicca(p.AlberoCartella(), nodoCartella(p, QStringLiteral("Anagrafe")));
        // Anagrafe stays open to the secretary, and its handler runs once.
        QCOMPARE(anagrafe, 1);
    }

    void medicoVedeDiarioEProblemi()
    {
        ArchivioTemporaneo a(1);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale p;
        p.show();
        const int id = a.nuovoPaziente("Rossi", "Mario");
        QVERIFY(a.esegui("INSERT INTO \"Diario Clinico\" (\"IDPaziente\", \"Data\", \"Descrizione\", \"CodiceEvento\", "
                         "\"IDRecordEvento\") VALUES (?, '2024-05-01', 'Visita : Peso', 1, 10)", {id}));
        QVERIFY(a.esegui("INSERT INTO \"Problemi Correnti\" (\"IDPaziente\", \"IDCodiceCIM\") "
                         "VALUES (?, (SELECT \"ID\" FROM \"PatologieCIM\" WHERE \"Cod_CIM\" = '401.9'))", {id}));
        QVERIFY(ImpostaPazienteCorrente(id));
        QCOMPARE(p.AlberoProblemi()->topLevelItemCount(), 1);
        QVERIFY(p.AlberoProblemi()->topLevelItem(0)->text(0).startsWith(QStringLiteral(" (401.9) ")));

        QList<QPair<int, int>> aperti;
        // Handler for event code 1; it receives the IDRecordEvento of the clicked row, which is 10
        // for the inserted row.
        p.RegistraEvento(1, [&](int idRecord) { aperti.append({1, idRecord}); });
        QTreeWidgetItem *data = p.AlberoDiario()->topLevelItem(0);
        clicca(p.AlberoDiario(), data);   // a date node opens nothing
        clicca(p.AlberoDiario(), data->child(0), true);   // nor the row right of a caption
        QVERIFY(aperti.isEmpty());
        clicca(p.AlberoDiario(), data->child(0));
        // Only a click on the child's caption opens the event, with code 1 and record 10.
        QCOMPARE(aperti, (QList<QPair<int, int>>{{1, 10}}));
    }

    // A tree whose rows could not be read says so: an empty diary is not a diary that
    // failed to load.
    void alberoNonLettoLoDice_data()
    {
        QTest::addColumn<QString>("tabella");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("diario") << "Diario Clinico" << "Impossibile leggere il diario clinico: ";
        QTest::newRow("problemi") << "Problemi Correnti" << "Impossibile leggere i problemi correnti: ";
    }
    void alberoNonLettoLoDice()
    {
        QFETCH(QString, tabella);
        QFETCH(QString, messaggio);
        ArchivioTemporaneo a(1);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale p;
        p.show();
        const int id = a.nuovoPaziente("Rossi", "Mario", {{"TDP", 1}});
        // Renaming the table makes the tree's query fail while the rest of the archive keeps
        // working.
        QVERIFY(a.esegui(QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"Altrove\"").arg(tabella)));
        QVERIFY(ImpostaPazienteCorrente(id));
        QStringList mostrati;
        for (const QString &t : a.risposte().testi())
            if (t.startsWith(messaggio))
                mostrati << t;
        // Exactly one message starts with the tree's error text, so the failure is reported once;
        // on failure all message texts are shown.
        QVERIFY2(mostrati.size() == 1, qPrintable(a.risposte().testi().join(" | ")));
    }

    void clessidraSoloMentreSiApre()
    {
        ArchivioTemporaneo a(1);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale p;
        p.show();
        QVERIFY(ImpostaPazienteCorrente(a.nuovoPaziente("Rossi", "Mario")));
        // clessidraDurante starts true, so the check fails unless the callback actually runs and
        // finds no override cursor.
        bool clessidraPrima = false, clessidraDurante = true;
        p.RegistraVoce(VoceCartella::Visite, [&] {
            // When the entry's handler starts, the override cursor must be the wait cursor.
            clessidraPrima = QGuiApplication::overrideCursor()
                             && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
            QDialog modulo(&p);
            modulo.setObjectName(QStringLiteral("frmProva"));
            QuandoAppare(QStringLiteral("frmProva"), [&](QWidget *w) {
                // While the form's modal loop runs, no override cursor may remain.
                clessidraDurante = QGuiApplication::overrideCursor() != nullptr;
                static_cast<QDialog *>(w)->accept();
            });
            modulo.exec();
        });
        clicca(p.AlberoCartella(), nodoCartella(p, QStringLiteral("Visite")));
        QVERIFY(clessidraPrima);
        QVERIFY(!clessidraDurante);
        // Nothing is left on the override-cursor stack after the handler returns.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // A clinical list larger than the area still shows its title bar and its first
    // buttons: a small main window must not hide them.
    void figlioPiuGrandeDellAreaRestaRaggiungibile()
    {
        TfrmPrincipale p;
        p.resize(700, 500);
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        // A minimum size of 1200x900 is larger than the 700x500 main window, so the child cannot
        // fit in the area.
        QWidget *figlio = p.MostraFiglio<QWidget>([] {
            auto *w = new QWidget;
            w->setMinimumSize(1200, 900);
            return w;
        });
        auto *cornice = qobject_cast<QMdiSubWindow *>(figlio->parentWidget());
        QVERIFY(cornice);
        // The frame's top-left corner must not be at negative coordinates, where its title bar
        // would be out of reach.
        QVERIFY2(cornice->x() >= 0 && cornice->y() >= 0,
                 qPrintable(QStringLiteral("%1,%2").arg(cornice->x()).arg(cornice->y())));
    }

    // Backup, restore and compaction hold the timers still; afterwards those that ran
    // run again, and a deadline check armed meanwhile comes after.
    void timerFermiDuranteLaManutenzione()
    {
        TfrmPrincipale p;
        // Started by hand, so the test can see the suspension stop it and start it again.
        p.TimerAppuntamenti()->start();
        {
            TSospensioneTimer backup;
            {
                // The inner suspension ends first and must not restart the timers; only the end of
                // the outermost suspension does.
                TSospensioneTimer compattazione;
            }
            QVERIFY(!p.TimerAppuntamenti()->isActive());
            // A deadline check armed during the suspension does not start now; it starts when the
            // suspension ends.
            p.ArmaControlloScadenze();
            QVERIFY(!p.TimerScadenze()->isActive());
        }
        QVERIFY(p.TimerAppuntamenti()->isActive());
        QVERIFY(p.TimerScadenze()->isActive());
        // A timer that was not running before the suspension stays stopped afterwards.
        QVERIFY(!p.TimerGestionePazienti()->isActive());
    }

    void menuPlugin()
    {
        QTemporaryDir programma;
        // A temporary program folder, because the plug-ins menu is built from a Plug-ins folder
        // beside the executable.
        ImpostaPercorsoEseguibile(programma.filePath(QStringLiteral("velmora-kestral")));
        {
            TfrmPrincipale senza;
            // Without that folder, no plug-ins menu is created.
            QVERIFY(!senza.findChild<QMenu *>(QStringLiteral("mnPlugins")));
        }
        QVERIFY(QDir(programma.path()).mkdir(QStringLiteral("Plug-ins")));
        const QString cartella = programma.filePath(QStringLiteral("Plug-ins"));
        QFile script(cartella + QStringLiteral("/Agenda Studio.sh"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // When run, the script creates a file named eseguito next to itself, so its execution can
        // be observed.
        script.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/eseguito\"\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner | QFile::ExeUser));
        // A text file sits beside the script; the single-entry check below shows it does not
        // become a menu item.
        QFile testo(cartella + QStringLiteral("/leggimi.txt"));
        QVERIFY(testo.open(QIODevice::WriteOnly));
        testo.close();

        TfrmPrincipale p;
        QMenu *plugin = p.findChild<QMenu *>(QStringLiteral("mnPlugins"));
        QVERIFY(plugin);
        QCOMPARE(plugin->title(), QStringLiteral("Plug-ins"));
        // The plug-ins menu is placed inside the Utility menu.
        QVERIFY(p.findChild<QMenu *>(QStringLiteral("mnUtility"))->actions().contains(plugin->menuAction()));
        QCOMPARE(plugin->actions().size(), 1);
        // The entry's text is the script's file name without its .sh extension.
        QCOMPARE(plugin->actions().first()->text(), QStringLiteral("Agenda Studio"));
        plugin->actions().first()->trigger();
        // The script runs without the trigger waiting for it, so the check polls until the file
        // appears.
        QTRY_VERIFY(QFileInfo::exists(cartella + QStringLiteral("/eseguito")));
        // Restores the usual executable path so that code run afterwards does not use the
        // temporary folder.
        ImpostaPercorsoEseguibile(QStringLiteral("/opt/velmora/velmora-kestral"));
    }
};

QTEST_MAIN(TestUPrincipale)
#include "tst_UPrincipale.moc"
