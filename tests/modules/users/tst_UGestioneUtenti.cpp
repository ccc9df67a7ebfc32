/*
 * Tests the user-management form (TfrmGestioneUtenti) and how it is reached from the main window.
 * Each test builds a temporary archive and opens the form on its clinic. It presses buttons found
 * by object name, then checks the messages recorded by the archive's response log, the form's
 * pending user table and the rows in "Medici". A dialog opened by a click is handled by a callback
 * registered beforehand with QuandoAppare, so each test registers first and clicks after. Added or
 * deleted users stay pending in the form's table until "Conferma" writes them, and closing with
 * pending changes asks whether to save.
 */
#include "ui/MessaggioDialogo.h"
#include "core/UGlobal.h"
#include "app/UPrincipale.h"
#include "data/RecordSet.h"
#include "support/ArchivioTest.h"
#include "support/Modale.h"
#include "modules/users/Password.h"
#include "modules/users/UGestioneUtenti.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {
// Fills the new-user form and presses "Conferma"; what it shows is left to the caller.
void compilaNuovoUtente(QWidget *f, const QString &nome, const QString &password, const QString &ripeti, int tipo)
{
    // The tipo argument is the combo index, not the stored TipoUtente: in
    // nuovoUtenteScrittoSuConferma index 0 is stored as 1 and index 1 as 2.
    Figlio<QLineEdit>(f, "edNomeUtente")->setText(nome);
    Figlio<QLineEdit>(f, "edPassword")->setText(password);
    Figlio<QLineEdit>(f, "edRipetiPassword")->setText(ripeti);
    Figlio<QComboBox>(f, "cbTipoUtente")->setCurrentIndex(tipo);
    Figlio<QPushButton>(f, "btConferma")->click();
}

// Matches column 0 exactly, case included. With no match the selection is left as it was; with
// several matches each one is passed to selectRow in turn.
void selezionaUtente(TfrmGestioneUtenti &f, const QString &nome)
{
    auto *griglia = Figlio<QTableView>(&f, "grUtenti");
    for (int r = 0; r < griglia->model()->rowCount(); ++r)
        if (griglia->model()->index(r, 0).data().toString() == nome)
            griglia->selectRow(r);
}

// Adds a user through the form the way the administrator does.
void aggiungi(TfrmGestioneUtenti &f, const QString &nome, const QString &password, int tipo)
{
    // The callback has to be registered before the click, because the click opens frmNuovoUtente.
    // The password is passed twice, so the repeat check always passes here.
    QuandoAppare(QStringLiteral("frmNuovoUtente"),
                 [=](QWidget *n) { compilaNuovoUtente(n, nome, password, password, tipo); });
    Figlio<QPushButton>(&f, "btNuovo")->click();
}
}

class TestUGestioneUtenti : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives invalid input, the single warning expected and the field that should receive
    // focus. The "Bia" row has a short name and a short password, yet the mismatch message is
    // expected, so the mismatch check runs before the length checks. Six spaces count as an empty
    // name. " AMMINISTRATORE " collides with the seeded "Amministratore", so the duplicate check
    // ignores case and surrounding spaces.
    void controlliNuovoUtente_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("ripeti");
        QTest::addColumn<QString>("messaggio");
        QTest::addColumn<QString>("campo");
        QTest::newRow("nome vuoto") << "" << "abcdef" << "abcdef" << "Inserire il Nome Utente!" << "edNomeUtente";
        QTest::newRow("sei spazi") << "      " << "abcdef" << "abcdef" << "Inserire il Nome Utente!" << "edNomeUtente";
        QTest::newRow("password diverse, prima della lunghezza")
            << "Bia" << "abc" << "abd" << "Le Password inserite sono diverse!" << "edRipetiPassword";
        QTest::newRow("nome corto") << "Verdi" << "abcdef" << "abcdef"
                                    << "Il Nome Utente deve essere almeno di 6 caratteri!" << "edNomeUtente";
        QTest::newRow("password corta") << "Bianchi" << "abcde" << "abcde"
                                        << "La Password deve essere almeno di 6 caratteri!" << "edPassword";
        QTest::newRow("solo maiuscole diverse") << " AMMINISTRATORE " << "abcdef" << "abcdef"
                                                << QString::fromUtf8("Il Nome Utente inserito esiste già nell'archivio!")
                                                << "edNomeUtente";
    }
    void controlliNuovoUtente()
    {
        QFETCH(QString, nome);
        QFETCH(QString, password);
        QFETCH(QString, ripeti);
        QFETCH(QString, messaggio);
        QFETCH(QString, campo);
        ArchivioTemporaneo a(0);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmGestioneUtenti f(a.clinica());
        f.show();
        QString fuoco;
        bool aperto = false;
        // The visibility and focus are read inside the callback after "Conferma", so they describe
        // the new-user dialog as it stays open after the rejection.
        QuandoAppare(QStringLiteral("frmNuovoUtente"), [&](QWidget *n) {
            compilaNuovoUtente(n, nome, password, ripeti, 0);
            aperto = n->isVisible();
            fuoco = n->focusWidget() ? n->focusWidget()->objectName() : QString();
        });
        Figlio<QPushButton>(&f, "btNuovo")->click();
        // Exactly one warning is expected. The table still holds only the seeded administrator,
        // and the form is not marked modified.
        QCOMPARE(a.risposte().testi(), QStringList{messaggio});
        QCOMPARE(a.risposte().mostrati().first().tipo, int(mtAttenzione));
        QVERIFY(aperto);
        QCOMPARE(fuoco, campo);
        QCOMPARE(f.TABUtenti()->count(), 1);
        QVERIFY(!f.Modificato());
    }

    void nuovoUtenteScrittoSuConferma_data()
    {
        // scelta is the combo index chosen in the dialog; tipoUtente is the value expected in the
        // TipoUtente column.
        QTest::addColumn<int>("scelta");
        QTest::addColumn<int>("tipoUtente");
        QTest::newRow("medico") << 0 << 1;
        QTest::newRow("segretaria") << 1 << 2;
    }
    void nuovoUtenteScrittoSuConferma()
    {
        QFETCH(int, scelta);
        QFETCH(int, tipoUtente);
        ArchivioTemporaneo a(0);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmGestioneUtenti f(a.clinica());
        f.show();
        aggiungi(f, QStringLiteral("Rossi Mario"), QStringLiteral("segreto9"), scelta);
        // The form counts 2 users, but the database still has only the administrator until the
        // form's own "Conferma" is pressed.
        QVERIFY(f.Modificato());
        QCOMPARE(f.TABUtenti()->count(), 2);
        QCOMPARE(a.valore("SELECT count(*) FROM \"Medici\"").toInt(), 1);   // still pending

        Figlio<QPushButton>(&f, "btConferma")->click();
        QVERIFY(!f.isVisible());
        QCOMPARE(a.valore("SELECT \"TipoUtente\" FROM \"Medici\" WHERE \"UserName\" = 'Rossi Mario'").toInt(), tipoUtente);
        // The column holds a hash that verifies against "segreto9", not the plain text itself.
        const QString hash = a.valore("SELECT \"Password\" FROM \"Medici\" WHERE \"UserName\" = 'Rossi Mario'").toString();
        QVERIFY(Password::EHash(hash));
        QVERIFY(Password::Verifica(hash, QStringLiteral("segreto9")));
        QVERIFY(a.risposte().testi().isEmpty());
    }

    void amministratoreNonSiCancella()
    {
        ArchivioTemporaneo a(0);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmGestioneUtenti f(a.clinica());
        f.show();
        // Deleting the administrator is refused with an OK-only message of type mtConferma, and
        // nothing is removed or marked modified.
        selezionaUtente(f, QStringLiteral("Amministratore"));
        Figlio<QPushButton>(&f, "btElimina")->click();
        QCOMPARE(a.risposte().testi(), QStringList{QString::fromUtf8("L'Amministratore non può essere cancellato")});
        QCOMPARE(a.risposte().mostrati().first().tipo, int(mtConferma));
        QCOMPARE(a.risposte().mostrati().first().pulsanti, PulsantiMessaggio(mbOK));
        QCOMPARE(f.TABUtenti()->count(), 1);
        QVERIFY(!f.Modificato());
    }

    void eliminaEAnnulla_data()
    {
        QTest::addColumn<bool>("conferma");
        QTest::newRow("annulla") << false;
        QTest::newRow("conferma") << true;
    }
    void eliminaEAnnulla()
    {
        QFETCH(bool, conferma);
        ArchivioTemporaneo a(0);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        // The second user is inserted directly into the database before the form is built, so the
        // form loads 2 rows.
        QVERIFY(a.esegui("INSERT INTO \"Medici\" (\"UserName\", \"TipoUtente\") VALUES ('Segreteria', 2)"));
        TfrmGestioneUtenti f(a.clinica());
        f.show();
        // The delete question is answered with mrYes in advance, because it is asked during the
        // click on btElimina.
        a.risposte().rispondi(QStringLiteral("Vuoi eliminare l'Utente selezionato?"), mrYes);
        selezionaUtente(f, QStringLiteral("Segreteria"));
        Figlio<QPushButton>(&f, "btElimina")->click();
        QCOMPARE(f.TABUtenti()->count(), 1);
        QVERIFY(f.Modificato());
        aggiungi(f, QStringLiteral("Dottor Neri"), QStringLiteral("abcdef"), 0);
        // Annulla discards both the pending delete and the pending add, while Conferma applies
        // both. Neither button asks to save, since the only message recorded is the delete
        // question.
        Figlio<QPushButton>(&f, conferma ? "btConferma" : "btAnnulla")->click();
        QVERIFY(!f.isVisible());
        QCOMPARE(a.risposte().testi(), QStringList{QStringLiteral("Vuoi eliminare l'Utente selezionato?")});
        QCOMPARE(a.valore("SELECT count(*) FROM \"Medici\" WHERE \"UserName\" = 'Segreteria'").toInt(), conferma ? 0 : 1);
        QCOMPARE(a.valore("SELECT count(*) FROM \"Medici\" WHERE \"UserName\" = 'Dottor Neri'").toInt(), conferma ? 1 : 0);
    }

    void domandaAllaChiusura_data()
    {
        QTest::addColumn<int>("risposta");
        QTest::addColumn<bool>("aperto");
        QTest::addColumn<int>("utenti");
        // Yes saves and closes (2 users in the database), No closes without saving (1), Cancel
        // keeps the form open with nothing written.
        QTest::newRow("si") << int(mrYes) << false << 2;
        QTest::newRow("no") << int(mrNo) << false << 1;
        QTest::newRow("annulla") << int(mrCancel) << true << 1;
    }
    void domandaAllaChiusura()
    {
        QFETCH(int, risposta);
        QFETCH(bool, aperto);
        QFETCH(int, utenti);
        ArchivioTemporaneo a(0);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmGestioneUtenti f(a.clinica());
        f.show();
        // Unmodified, it simply closes.
        f.close();
        QVERIFY(!f.isVisible());
        QVERIFY(a.risposte().testi().isEmpty());

        // The answer is registered before the change and the close, so it is ready when close()
        // asks the question.
        f.show();
        a.risposte().rispondi(QStringLiteral("Vuoi Salvare le modifiche ?"), risposta);
        aggiungi(f, QStringLiteral("Dottor Neri"), QStringLiteral("abcdef"), 0);
        f.close();
        QCOMPARE(a.risposte().testi(), QStringList{QStringLiteral("Vuoi Salvare le modifiche ?")});
        // The question offers Yes, No and Cancel, matching the three data rows.
        QCOMPARE(a.risposte().mostrati().first().pulsanti, PulsantiMessaggio(mbYesNoCancel));
        QCOMPARE(f.isVisible(), aperto);
        QCOMPARE(a.valore("SELECT count(*) FROM \"Medici\"").toInt(), utenti);
    }

    void soloAmministratore()
    {
        // A non-zero user type is used here. Triggering the action before ApplicaRuoli still
        // reaches the role check, which shows an mtPersonalizzato message and opens no modal form.
        ArchivioTemporaneo a(1);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale p;
        // Reached before the roles are applied (afterwards the action is disabled).
        p.Azione(QStringLiteral("acGestioneUtenti"))->trigger();
        QCOMPARE(a.risposte().testi(), QStringList{QString::fromUtf8("La gestione degli utenti è riservata all'Amministratore.")});
        QCOMPARE(a.risposte().mostrati().first().tipo, int(mtPersonalizzato));
        QVERIFY(!QApplication::activeModalWidget());
        p.ApplicaRuoli();
        // After ApplicaRuoli the same user finds the action disabled.
        QVERIFY(!p.Azione(QStringLiteral("acGestioneUtenti"))->isEnabled());
    }

    void amministratoreApreLaGestione()
    {
        ArchivioTemporaneo a(0);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale p;
        p.ApplicaRuoli();
        QStringList nomi;
        // The grid is read while the form is modal. Annulla then closes it so trigger() can
        // return. Each entry joins columns 0 and 1 with a slash.
        QuandoAppare(QStringLiteral("frmGestioneUtenti"), [&](QWidget *f) {
            auto *griglia = Figlio<QTableView>(f, "grUtenti");
            for (int r = 0; r < griglia->model()->rowCount(); ++r)
                nomi << griglia->model()->index(r, 0).data().toString() + QLatin1Char('/')
                            + griglia->model()->index(r, 1).data().toString();
            Figlio<QPushButton>(f, "btAnnulla")->click();
        });
        p.Azione(QStringLiteral("acGestioneUtenti"))->trigger();
        // The new archive holds a single user, whose name and type columns both read
        // "Amministratore".
        QCOMPARE(nomi, QStringList{QStringLiteral("Amministratore/Amministratore")});
    }
};

QTEST_MAIN(TestUGestioneUtenti)
#include "tst_UGestioneUtenti.moc"
