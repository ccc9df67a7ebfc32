/*
 * Drives the doctor's data form TfrmDatiMedico through its widgets on a temporary archive with one
 * doctor, then checks what was written to Medici and MediciSpecializzazione. Widgets are found by
 * object name with Figlio. Message boxes are answered in advance through the archive's risposte,
 * which also records every text shown, so each slot can assert both the dialogs and the stored
 * rows. Nothing is written until Conferma, or a Yes on closing, saves the doctor row and the
 * specializations together. The slots cover the password, required names, the town,
 * specializations, cancelling and closing, edits from another workstation, the Return key and the
 * SSN group.
 */
#include "ui/MessaggioDialogo.h"
#include "core/UGlobal.h"
#include "data/Comuni.h"
#include "data/Connessione.h"
#include "data/MedicoCorrente.h"
#include "data/RecordSet.h"
#include "data/RecordSetModel.h"
#include "data/UDatiStile.h"
#include "support/ArchivioTest.h"
#include "support/DatiProva.h"
#include "support/Modale.h"
#include "modules/users/Password.h"
#include "modules/users/UDatiMedico.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

namespace {
// Reads the current doctor's stored password, to check that it is a hash and which text it
// accepts.
QString passwordSalvata(ArchivioTemporaneo &a)
{
    return a.valore("SELECT \"Password\" FROM \"Medici\" WHERE \"IDMedico\" = ?", {IDMedicoCorrente}).toString();
}
// The column name is pasted into the SQL text because a placeholder cannot name a column; callers
// pass only fixed names.
QVariant colonna(ArchivioTemporaneo &a, const char *nome)
{
    return a.valore(QStringLiteral("SELECT \"%1\" FROM \"Medici\" WHERE \"IDMedico\" = ?").arg(QLatin1String(nome)),
                    {IDMedicoCorrente});
}
}

class TestUDatiMedico : public QObject
{
    Q_OBJECT
private slots:
    void password_data()
    {
        QTest::addColumn<QString>("digitata");
        QTest::addColumn<bool>("accettata");
        QTest::addColumn<QString>("valida");   // the password that opens afterwards
        // Five characters is the minimum. Four is refused and keeps the stored password, shown by
        // the archive's original password still opening.
        QTest::newRow("cinque caratteri") << "abcde" << true << "abcde";
        QTest::newRow("quattro caratteri") << "abcd" << false << "segreto1";
        // An empty box leaves the stored password as it was, and the form still saves.
        QTest::newRow("vuota tiene la vecchia") << "" << true << "segreto1";
    }
    void password()
    {
        QFETCH(QString, digitata);
        QFETCH(bool, accettata);
        QFETCH(QString, valida);
        ArchivioTemporaneo a(1);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmDatiMedico f(a.clinica());
        f.show();
        QCOMPARE(Figlio<QLabel>(&f, "lbNomeUtente")->text(), QStringLiteral("Utente1 (Medico)"));
        // The password box starts empty, so the stored hash is never shown back.
        QVERIFY(Figlio<QLineEdit>(&f, "edPassword")->text().isEmpty());
        Figlio<QLineEdit>(&f, "edPassword")->setText(digitata);
        Figlio<QLineEdit>(&f, "DBTitolo")->setText(QStringLiteral("Dott."));
        Figlio<QPushButton>(&f, "btConferma")->click();
        // An accepted save closes the form. A refusal keeps it open and, as the title check below
        // shows, writes nothing at all.
        QCOMPARE(f.isVisible(), !accettata);
        QCOMPARE(a.risposte().testi(),
                 accettata ? QStringList()
                           : QStringList{QStringLiteral("E' necessario specificare una password di almeno 5 caratteri.")});
        const QString hash = passwordSalvata(a);
        QVERIFY(Password::EHash(hash));
        QVERIFY(Password::Verifica(hash, valida));
        QCOMPARE(colonna(a, "Titolo").toString(), accettata ? QStringLiteral("Dott.") : QString());
        if (accettata)
            QCOMPARE(DatiMedico().qMedici.value(QStringLiteral("Titolo")).toString(), QStringLiteral("Dott."));
    }

    void nomiObbligatori_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("cognome");
        QTest::addColumn<QString>("messaggio");
        QTest::addColumn<QString>("campo");
        // puntatoreSuAnnulla marks Annulla as being under the mouse while Conferma is clicked.
        QTest::addColumn<bool>("puntatoreSuAnnulla");
        QTest::newRow("senza nome") << "" << "Verdi" << QString::fromUtf8("Non è stato inserito il nome del medico.")
                                    << "DBNome" << false;
        // A surname of a single space counts as missing.
        QTest::newRow("senza cognome") << "Anna" << " " << QString::fromUtf8("Non è stato inserito il cognome del medico.")
                                       << "DBCognome" << false;
        // "Conferma" from the keyboard while the pointer rests on "Annulla" still checks.
        QTest::newRow("senza nome, puntatore su Annulla")
            << "" << "Verdi" << QString::fromUtf8("Non è stato inserito il nome del medico.") << "DBNome" << true;
        QTest::newRow("senza cognome, puntatore su Annulla")
            << "Anna" << "" << QString::fromUtf8("Non è stato inserito il cognome del medico.") << "DBCognome" << true;
    }
    void nomiObbligatori()
    {
        QFETCH(QString, nome);
        QFETCH(QString, cognome);
        QFETCH(QString, messaggio);
        QFETCH(QString, campo);
        QFETCH(bool, puntatoreSuAnnulla);
        ArchivioTemporaneo a(1);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmDatiMedico f(a.clinica());
        f.show();
        QCOMPARE(Figlio<QLineEdit>(&f, "DBCognome")->text(), QStringLiteral("Bianchi"));
        Figlio<QLineEdit>(&f, "DBNome")->setText(nome);
        Figlio<QLineEdit>(&f, "DBCognome")->setText(cognome);
        if (puntatoreSuAnnulla)
            Figlio<QPushButton>(&f, "btAnnulla")->setAttribute(Qt::WA_UnderMouse);
        Figlio<QPushButton>(&f, "btConferma")->click();
        QVERIFY(f.isVisible());
        QCOMPARE(a.risposte().testi(), QStringList{messaggio});
        QCOMPARE(a.risposte().mostrati().first().tipo, int(mtPersonalizzato));
        // Focus moves to the missing field, and the stored names stay as they were.
        QCOMPARE(f.focusWidget()->objectName(), campo);
        QCOMPARE(colonna(a, "Cognome").toString(), QStringLiteral("Bianchi"));
        QCOMPARE(colonna(a, "Nome").toString(), QStringLiteral("Luca"));
    }

    void comune()
    {
        ArchivioTemporaneo a(1);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmDatiMedico f(a.clinica());
        f.show();
        Figlio<QLineEdit>(&f, "edComune")->setText(QStringLiteral("bologna"));
        // The town is found from lower-case text, and its province is shown at once, before any
        // save.
        QCOMPARE(Figlio<QLabel>(&f, "lbProvComune")->text(), QStringLiteral("BO"));
        Figlio<QPushButton>(&f, "btConferma")->click();
        QVERIFY(!f.isVisible());
        // What is saved is the town's ID, not the typed text.
        QCOMPARE(colonna(a, "IDCitta").toInt(), Comuni().TrovaComune(QStringLiteral("Bologna"))->IDComune);

        // An unknown name that the user does not add keeps the form open.
        TfrmDatiMedico g(a.clinica());
        g.show();
        // The second form shows the saved town with its stored spelling.
        QCOMPARE(Figlio<QLineEdit>(&g, "edComune")->text(), QStringLiteral("Bologna"));
        // No is prepared as the answer to the question about the unknown town, which keeps the
        // form open and the stored town unchanged.
        a.risposte().rispondi(QStringLiteral("Il Comune inserito"), mrNo);
        Figlio<QLineEdit>(&g, "edComune")->setText(QStringLiteral("Borgo Immaginario"));
        Figlio<QPushButton>(&g, "btConferma")->click();
        QVERIFY(g.isVisible());
        QCOMPARE(colonna(a, "IDCitta").toInt(), Comuni().TrovaComune(QStringLiteral("Bologna"))->IDComune);
    }

    void specializzazioniConLaRiga()
    {
        ArchivioTemporaneo a(1);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        QVERIFY(a.esegui("INSERT INTO \"MediciSpecializzazione\" (\"IDMedico\", \"Data\", \"Descrizione\") "
                         "VALUES (?, '1990-07-01', 'Cardiologia')", {IDMedicoCorrente}));
        TfrmDatiMedico f(a.clinica());
        f.show();
        auto *griglia = Figlio<QTableView>(&f, "grSpecializzazioni");
        QCOMPARE(griglia->model()->rowCount(), 1);
        // Yes is prepared for the deletion question, which is asked before the selected row is
        // removed.
        a.risposte().rispondi(QStringLiteral("Vuoi eliminare la Specializzazione selezionata?"), mrYes);
        griglia->selectRow(0);
        Figlio<QPushButton>(&f, "btEliminaSpecializzazione")->click();
        Figlio<QPushButton>(&f, "btNuovaSpecializzazione")->click();
        // After the only row is deleted and a new one added, the grid again has one row.
        QCOMPARE(griglia->model()->rowCount(), 1);
        QAbstractItemModel *m = griglia->model();
        // The date is typed day first, as shown in the grid; the check below expects it stored
        // year first.
        QVERIFY(m->setData(m->index(0, 0), QStringLiteral("15/03/2001")));
        QVERIFY(m->setData(m->index(0, 1), QStringLiteral("Medicina dello Sport")));
        Figlio<QLineEdit>(&f, "DBTelefono")->setText(QStringLiteral("051 123456"));
        // The deletion, the insertion and the edits stay in the form until Conferma, so the table
        // still holds the original row.
        QCOMPARE(a.valore("SELECT count(*) FROM \"MediciSpecializzazione\"").toInt(), 1);   // nothing written yet
        Figlio<QPushButton>(&f, "btConferma")->click();
        QVERIFY(!f.isVisible());
        QCOMPARE(a.risposte().testi(), QStringList{QStringLiteral("Vuoi eliminare la Specializzazione selezionata?")});
        // ConcatenaGruppo joins every row into one text, so a single comparison proves that only
        // the new row is left, with the doctor's ID filled in.
        QCOMPARE(a.valore("SELECT "
                          + Connessione::ConcatenaGruppo(a.clinica(), "\"Data\" || ' ' || \"Descrizione\" || ' ' || \"IDMedico\"", "','")
                          + " FROM \"MediciSpecializzazione\"").toString(),
                 QStringLiteral("2001-03-15 Medicina dello Sport %1").arg(IDMedicoCorrente));
        QCOMPARE(colonna(a, "Telefono").toString(), QStringLiteral("051 123456"));
        // DatiMedico's specialization query must show the new row after the save.
        QCOMPARE(DatiMedico().qSpecMedico.value(QStringLiteral("Descrizione")).toString(),
                 QStringLiteral("Medicina dello Sport"));
    }

    void annullaEChiusura_data()
    {
        QTest::addColumn<QString>("come");
        // risposta is the prepared answer to the save question; it matters only when the form is
        // closed rather than cancelled.
        QTest::addColumn<int>("risposta");
        QTest::addColumn<bool>("aperto");
        QTest::addColumn<bool>("scritto");
        // Annulla discards without asking. Closing asks: Yes saves, No discards and closes, and
        // Cancel keeps the form open with nothing written.
        QTest::newRow("annulla") << "btAnnulla" << 0 << false << false;
        QTest::newRow("chiusura si") << "" << int(mrYes) << false << true;
        QTest::newRow("chiusura no") << "" << int(mrNo) << false << false;
        QTest::newRow("chiusura annulla") << "" << int(mrCancel) << true << false;
    }
    void annullaEChiusura()
    {
        QFETCH(QString, come);
        QFETCH(int, risposta);
        QFETCH(bool, aperto);
        QFETCH(bool, scritto);
        ArchivioTemporaneo a(1);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        a.risposte().rispondi(QStringLiteral("Vuoi Salvare le modifiche ?"), risposta);
        TfrmDatiMedico f(a.clinica());
        f.show();
        // The fax is typed key by key and a specialization row is added, giving two unsaved
        // changes that a Yes writes together.
        QTest::keyClicks(Figlio<QLineEdit>(&f, "DBFax"), QStringLiteral("051 654321"));
        Figlio<QPushButton>(&f, "btNuovaSpecializzazione")->click();
        if (come.isEmpty())
            f.close();
        else
            Figlio<QPushButton>(&f, qPrintable(come))->click();
        QCOMPARE(a.risposte().testi(),
                 come.isEmpty() ? QStringList{QStringLiteral("Vuoi Salvare le modifiche ?")} : QStringList());
        QCOMPARE(f.isVisible(), aperto);
        QCOMPARE(colonna(a, "Fax").toString(), scritto ? QStringLiteral("051 654321") : QString());
        // A Yes on closing writes the new specialization row as well as the fax.
        QCOMPARE(a.valore("SELECT count(*) FROM \"MediciSpecializzazione\"").toInt(), scritto ? 1 : 0);
    }

    // Another workstation changed the doctor's data after the form read them: the same
    // field is not written over (the user is told and may reload them), another field
    // is kept beside this form's change.
    void modificatoDaAltraPostazione_data()
    {
        QTest::addColumn<QString>("campo");   // what the other workstation changes
        QTest::addColumn<bool>("conflitto");
        QTest::newRow("stesso campo") << "Titolo" << true;
        QTest::newRow("altro campo") << "Email" << false;
    }
    void modificatoDaAltraPostazione()
    {
        QFETCH(QString, campo);
        QFETCH(bool, conflitto);
        ArchivioTemporaneo a(1);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        QVERIFY(a.esegui("UPDATE \"Medici\" SET \"Titolo\" = 'Dott.', \"Email\" = 'studio@example.it' WHERE \"IDMedico\" = ?",
                         {IDMedicoCorrente}));
        // Resets risposte before the reload answer is set, so only the texts shown from here on
        // are counted.
        a.risposte().azzera();
        a.risposte().rispondi(QStringLiteral("Ricaricare i dati"), mrYes);
        TfrmDatiMedico f(a.clinica());
        f.show();
        // The change goes through a separate connection after the form has read the row, so the
        // form's copy is out of date when it saves.
        QVERIFY(a.eseguiDaAltraPostazione(
            {QStringLiteral("UPDATE \"Medici\" SET \"%1\" = 'Dott.ssa' WHERE \"IDMedico\" = ?").arg(campo)}, {IDMedicoCorrente}));
        Figlio<QLineEdit>(&f, "DBTitolo")->setText(QStringLiteral("Prof."));
        Figlio<QPushButton>(&f, "btConferma")->click();

        // In both cases the other workstation's value is the one left in the column.
        QCOMPARE(colonna(a, qPrintable(campo)).toString(), QStringLiteral("Dott.ssa"));
        if (!conflitto) {
            QVERIFY2(a.risposte().testi().isEmpty(), qPrintable(a.risposte().testi().join(" | ")));
            // With different fields, the form's title is saved beside the other change, and the
            // form closes with no message.
            QCOMPARE(colonna(a, "Titolo").toString(), QStringLiteral("Prof."));
            QVERIFY(!f.isVisible());
            return;
        }
        QCOMPARE(a.risposte().testi().size(), 1);
        QVERIFY2(a.risposte().testi().first().contains("modificati da un'altra postazione"),
                 qPrintable(a.risposte().testi().first()));
        QVERIFY(f.isVisible());
        // Answering Yes to the reload shows the other workstation's title and drops the form's own
        // edit, so nothing is left unsaved.
        QCOMPARE(Figlio<QLineEdit>(&f, "DBTitolo")->text(), QStringLiteral("Dott.ssa"));
        QVERIFY(!f.TabMedici()->isModified());
    }

    void invioInUnCampoNonAggiungeSpecializzazioni()
    {
        ArchivioTemporaneo a(1);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmDatiMedico f(a.clinica());
        f.show();
        // Waits for the window to become active so that the Return key reaches the focused title
        // box.
        QVERIFY(QTest::qWaitForWindowActive(&f));
        auto *titolo = Figlio<QLineEdit>(&f, "DBTitolo");
        titolo->setFocus();
        QTest::keyClick(titolo, Qt::Key_Return);
        QVERIFY(f.isVisible());
        // Return in a line edit must not add a specialization row or mark the form as modified.
        QCOMPARE(f.TabSpecializzazioni()->count(), 0);
        QVERIFY(!f.Modificato());
    }

    void gruppoSSNPerEdizione_data()
    {
        QTest::addColumn<bool>("orlanda");
        QTest::newRow("medicina generale") << false;
        QTest::newRow("medicina del lavoro") << true;
    }
    void gruppoSSNPerEdizione()
    {
        QFETCH(bool, orlanda);
        // The second argument selects the occupational edition for the archive.
        ArchivioTemporaneo a(1, orlanda);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmDatiMedico f(a.clinica());
        f.show();
        // The SSN group is shown only in the general edition.
        QCOMPARE(Figlio<QGroupBox>(&f, "gbSSN")->isVisible(), !orlanda);
    }

    void convenzionatoSSNTolto()
    {
        ArchivioTemporaneo a(1);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        QVERIFY(a.esegui("UPDATE \"Medici\" SET \"FlagConvenzionatoSSN\" = 1, \"CodiceASL\" = '080105', "
                         "\"CodiceINPS\" = 'INPS7', \"NumeroConvenzionato\" = 4321 WHERE \"IDMedico\" = ?",
                         {IDMedicoCorrente}));
        TfrmDatiMedico f(a.clinica());
        f.show();
        auto *flag = Figlio<QCheckBox>(&f, "DBFlagConvenzionatoSSN");
        // The region box and the four code fields are the widgets tied to the SSN flag.
        const QList<QWidget *> codici = {Figlio<QWidget>(&f, "cbRegione"), Figlio<QWidget>(&f, "DBNumeroConvenzionato"),
                                         Figlio<QWidget>(&f, "DBCodiceASL"), Figlio<QWidget>(&f, "DBCodiceINAIL"),
                                         Figlio<QWidget>(&f, "DBCodiceINPS")};
        QVERIFY(flag->isChecked());
        for (QWidget *w : codici)
            QVERIFY(w->isEnabled());
        // Unticking disables the codes but keeps their text, as the ASL code still shown proves.
        flag->click();
        for (QWidget *w : codici)
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QCOMPARE(Figlio<QLineEdit>(&f, "DBCodiceASL")->text(), QStringLiteral("080105"));
        Figlio<QPushButton>(&f, "btConferma")->click();
        QVERIFY(!f.isVisible());
        // Saving writes the flag as 0 and leaves the stored codes unchanged.
        QCOMPARE(colonna(a, "FlagConvenzionatoSSN").toInt(), 0);
        QCOMPARE(colonna(a, "CodiceASL").toString(), QStringLiteral("080105"));
        QCOMPARE(colonna(a, "CodiceINPS").toString(), QStringLiteral("INPS7"));
        QCOMPARE(colonna(a, "NumeroConvenzionato").toInt(), 4321);
    }
};

// A full application object is needed because the form and its widgets are shown.
QTEST_MAIN(TestUDatiMedico)
#include "tst_UDatiMedico.moc"
