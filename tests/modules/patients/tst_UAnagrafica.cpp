/*
 * Qt Test cases that drive the patient demographics form (TfrmAnagrafica) and the forms it opens
 * against a throw-away archive, checking what is saved, refused, shown and asked. Each test builds
 * its own ArchivioTemporaneo, clears the start-up notices with azzera and preloads answers to the
 * questions it expects with rispondi. It then acts on widgets found by objectName through the
 * helpers in the anonymous namespace. Forms opened during a click are handled by a QuandoAperto
 * callback registered before that click. Results are read back both from the archive through SQL
 * and from the recorded messages (testi, mostrati).
 */
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "app/UPrincipale.h"
#include "data/Comuni.h"
#include "data/Connessione.h"
#include "data/UDatiStile.h"
#include "modules/patients/Anagrafica.h"
#include "modules/patients/CodiceFiscale.h"
#include "modules/patients/RicercaPazienti.h"
#include "modules/patients/UAnagrafica.h"
#include "modules/patients/UCodiceFiscale.h"
#include "modules/patients/UNuovoComune.h"
#include "modules/patients/UGestionePazienti.h"
#include "modules/patients/UTelefono.h"
#include "print/Stampa.h"
#include "support/ArchivioTest.h"
#include "support/DatiProva.h"
#include "support/ServerProva.h"
#include "support/ServiziProva.h"
#include "ui/PazienteCorrente.h"
#include "ui/Servizi.h"
#include "support/Modale.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QtTest>

#include <optional>

namespace {
// Looks a child of the form up through Figlio by its objectName, as a QLineEdit unless another
// type is given; every caller dereferences the result at once, so each name used here must exist
// on the form it is asked of.
template <class T = QLineEdit>
T *campo(QWidget *form, const char *nome) { return Figlio<T>(form, nome); }

// Sets a field's value in one call, without key events; the tests that need per-keystroke
// behaviour (capitals, length limits) use QTest::keyClicks instead.
void testo(QWidget *form, const char *nome, const QString &valore) { campo(form, nome)->setText(valore); }

// Returns the index of the form's current tab; the validation rows compare it with 0, 1 or 2 to
// check that a refused field's page was brought to the front.
int pagina(QWidget *form) { return campo<QTabWidget>(form, "pcAnagrafica")->currentIndex(); }

// Counts the rows of a table; the name is spliced into a quoted identifier, and every caller
// passes a literal table name.
int conta(ArchivioTemporaneo &a, const QString &tabella)
{
    return a.valore(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(tabella)).toInt();
}
}

// Each private slot is one test; a slot with a _data partner runs once per newRow, and QFETCH
// reads that row's columns by the names given to addColumn.
class TestUAnagrafica : public QObject
{
    Q_OBJECT
private slots:
    // Each check in its order, with its message, page and field; a fault found later
    // in the order is not reported before an earlier one.
    void validazione_data()
    {
        // Each entry is split at its first '=': section(0, 0) gives the objectName and section(1)
        // the rest, so "DBCAP=" yields an empty value rather than being skipped.
        QTest::addColumn<QStringList>("campi");     // objectName=value pairs
        QTest::addColumn<QString>("messaggio");     // empty: saved
        QTest::addColumn<int>("pagina");
        QTest::addColumn<QString>("fuoco");
        // Shared tail of the four invalid-date messages; each row prefixes the name of the date,
        // e.g. "La data del decesso" + this.
        const QString dataErrata = QStringLiteral(" immessa non è valida, inserire una data valida!");
        // The page column is the tab that must be current after the refusal: 0 for names, birth
        // and residence, 1 for the tax code, enrolment and revocation, 2 for death.
        QTest::newRow("data di nascita") << QStringList{"edDataNascita=31/02/1980"}
                                         << "La data di nascita" + dataErrata << 0 << "edDataNascita";
        // These refusal rows depend on validazione answering No to every question containing "non
        // è presente"; because the question ends in '?', the test expects it shown as a
        // confirmation.
        QTest::newRow("comune di nascita rifiutato") << QStringList{"edComuneNascita=Paese Che Non C'e"}
            << "Il Comune inserito non è presente nell'archivio si vuole procedere con l'inserimento ?" << 0
            << "edComuneNascita";
        QTest::newRow("stato di nascita rifiutato") << QStringList{"edStatoNascita=Atlantide"}
            << "Lo stato di nascita inserito non è presente nell'archivio si vuole procedere con l'inserimento ?" << 0
            << "edStatoNascita";
        QTest::newRow("comune di residenza rifiutato") << QStringList{"edComuneResidenza=Paese Che Non C'e"}
            << "Il Comune inserito non è presente nell'archivio si vuole procedere con l'inserimento ?" << 0
            << "edComuneResidenza";
        // Two distinct messages: "1234" fails on the count of five digits, "12a45" has five
        // characters and fails on its content.
        QTest::newRow("cap corto") << QStringList{"DBCAP=1234"} << "Il Cap deve contenere cinque cifre!" << 0 << "DBCAP";
        QTest::newRow("cap con lettere") << QStringList{"DBCAP=12a45"} << "Il Cap può contenere solo caratteri numerici!"
                                         << 0 << "DBCAP";
        // The one row that must save: an empty postcode is accepted, no message is shown and no
        // field is expected to take focus.
        QTest::newRow("cap vuoto") << QStringList{"DBCAP="} << "" << 0 << "";
        QTest::newRow("comune di decesso rifiutato") << QStringList{"edComuneDecesso=Paese Che Non C'e"}
            << "Il Comune inserito non è presente nell'archivio si vuole procedere con l'inserimento ?" << 2
            << "edComuneDecesso";
        QTest::newRow("data del decesso") << QStringList{"edDataDecesso=30/02/2020"} << "La data del decesso" + dataErrata
                                          << 2 << "edDataDecesso";
        // A 15-character code and an empty one both give the same 16-character message, so an
        // empty tax code is not treated as optional.
        QTest::newRow("codice fiscale di 15") << QStringList{"DBCodiceFiscale=RSSMRA80A01H501"}
                                              << "Il Codice Fiscale deve contenere 16 caratteri" << 1 << "DBCodiceFiscale";
        QTest::newRow("codice fiscale vuoto") << QStringList{"DBCodiceFiscale="}
                                              << "Il Codice Fiscale deve contenere 16 caratteri" << 1 << "DBCodiceFiscale";
        QTest::newRow("data di iscrizione") << QStringList{"edDataIscrizione=00/01/2000"}
                                            << "La data di iscrizione" + dataErrata << 1 << "edDataIscrizione";
        QTest::newRow("data della revoca") << QStringList{"edDataRevoca=01/13/2000"} << "La data della revoca" + dataErrata
                                           << 1 << "edDataRevoca";
        // Two spaces count as an empty name, so the name is trimmed before it is tested.
        QTest::newRow("nome vuoto") << QStringList{"DBNome=  "} << "Inserire il nome del paziente" << 0 << "DBNome";
        QTest::newRow("cognome vuoto") << QStringList{"DBCognome="} << "Inserire il cognome del paziente" << 0 << "DBCognome";
        QTest::newRow("data di nascita vuota") << QStringList{"edDataNascita="} << "Inserire la data di nascita del paziente"
                                               << 0 << "edDataNascita";
        // Two faults in one row pin the order of the checks: with a bad tax code and a bad
        // postcode, the postcode's message is the one expected.
        QTest::newRow("prima il cap del codice fiscale") << QStringList{"DBCodiceFiscale=X", "DBCAP=1"}
                                                         << "Il Cap deve contenere cinque cifre!" << 0 << "DBCAP";
        // Likewise the date of birth is checked before the postcode.
        QTest::newRow("prima la data di nascita del cap") << QStringList{"DBCAP=1", "edDataNascita=32/01/1980"}
                                                          << "La data di nascita" + dataErrata << 0 << "edDataNascita";
        // An empty name with a bad revocation date reports the date on page 1, so the date checks
        // all run before the required-name checks.
        QTest::newRow("prima i controlli poi il nome") << QStringList{"DBNome=", "edDataRevoca=40/01/2000"}
                                                       << "La data della revoca" + dataErrata << 1 << "edDataRevoca";
    }
    void validazione()
    {
        QFETCH(QStringList, campi);
        QFETCH(QString, messaggio);
        QFETCH(int, pagina);
        QFETCH(QString, fuoco);
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        // Besides clearing the start-up notices, this makes testi() and mostrati() afterwards hold
        // only what Conferma showed.
        a.risposte().azzera();   // the start's own notices (no printer here)
        // Every question about an unknown municipality or country is answered No, which is the
        // refusal the refusal rows expect.
        a.risposte().rispondi(QStringLiteral("non è presente"), mrNo);
        // The patient starts valid in every checked field, so the only fault Conferma can find is
        // the one the row types in.
        const int id = a.nuovoPaziente("Rossi", "Mario", {{"Data_nascita", "1980-01-01"}, {"Maschio", 1},
                                                         {"ASL_codice_fiscale", "RSSMRA80A01H501U"},
                                                         {"Residenza_CAP", "00100"}});
        TfrmAnagrafica f(id);
        f.show();
        // Both boxes are ticked before the row's values are typed, so the death and revocation
        // dates are part of what Conferma checks.
        campo<QCheckBox>(&f, "DBDeceduto")->setChecked(true);
        campo<QCheckBox>(&f, "DBRevoca")->setChecked(true);
        for (const QString &c : campi)
            testo(&f, qPrintable(c.section(QLatin1Char('='), 0, 0)), c.section(QLatin1Char('='), 1));
        // Highest country ID before saving; comparing it afterwards shows a refused country added
        // no row. An empty table gives an empty string both times, which still compares equal.
        const QString statoPrima = a.valore("SELECT \"Stati\".\"ID\" FROM \"Stati\" ORDER BY \"ID\" DESC LIMIT 1").toString();

        // Conferma returns whether the data were written; the branches below check both outcomes.
        const bool salvato = f.Conferma();
        if (messaggio.isEmpty()) {
            QVERIFY2(salvato, qPrintable(a.risposte().testi().join(" | ")));
            QVERIFY(a.risposte().mostrati().isEmpty());
            // toString() turns both NULL and '' into an empty string, so either way of storing the
            // empty postcode passes.
            QCOMPARE(a.valore("SELECT \"Residenza_CAP\" FROM \"Anagrafica\" WHERE \"IDPaziente\" = ?", {id}).toString(),
                     QString());
            return;
        }
        QVERIFY(!salvato);
        QVERIFY(f.isVisible());
        QCOMPARE(a.risposte().testi(), QStringList{messaggio});
        // The expected box type follows the message's last character: "...inserimento ?" must be a
        // confirmation, "Il Cap deve contenere cinque cifre!" a warning.
        QCOMPARE(a.risposte().mostrati().first().tipo, messaggio.endsWith('?') ? int(mtConferma) : int(mtAttenzione));
        QCOMPARE(::pagina(&f), pagina);
        // Checked before objectName() is read, so a form that gives focus to nothing fails here
        // instead of dereferencing null.
        QVERIFY(f.focusWidget());
        QCOMPARE(f.focusWidget()->objectName(), fuoco);
        // Nothing reached the archive, and a refused country was not added.
        QCOMPARE(a.valore("SELECT \"Residenza_CAP\" FROM \"Anagrafica\" WHERE \"IDPaziente\" = ?", {id}).toString(),
                 QStringLiteral("00100"));
        // A country refused with No must leave the Stati table as it was.
        QCOMPARE(a.valore("SELECT \"Stati\".\"ID\" FROM \"Stati\" ORDER BY \"ID\" DESC LIMIT 1").toString(), statoPrima);
    }

    // An archive that cannot be read is told as such, not as a missing patient.
    void archivioIlleggibile()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        a.risposte().azzera();
        const int id = a.nuovoPaziente("Rossi", "Mario");
        // Renaming the table makes the read fail with an SQL error rather than return no row,
        // which is the case this test separates from "Paziente non trovato!" seen at the end of
        // the file.
        QVERIFY(a.esegui("ALTER TABLE \"Anagrafica\" RENAME TO \"AnagraficaAltrove\""));
        // A return of 0 with a null parent; the single message must carry the read error's prefix
        // and be shown as an error.
        QCOMPARE(ApriSchedaAnagrafica(id, 0, nullptr), 0);
        QCOMPARE(a.risposte().testi().size(), 1);
        QVERIFY2(a.risposte().testi().first().startsWith("Impossibile leggere i dati del paziente: "),
                 qPrintable(a.risposte().testi().first()));
        QCOMPARE(a.risposte().mostrati().first().tipo, int(mtErrore));
    }

    // The tax code is typed in capitals wherever the cursor stands, and in the order typed.
    void codiceFiscaleDigitato()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        // ID 0 opens the form for a new patient.
        TfrmAnagrafica f(0);
        f.show();
        QLineEdit *e = campo(&f, "DBCodiceFiscale");
        e->setFocus();
        // Typed in lower case, the text must come back in capitals.
        QTest::keyClicks(e, "vrdgli82h55h501");
        QCOMPARE(e->text(), QStringLiteral("VRDGLI82H55H501"));
        // Inserting mid-text: with the cursor after "VRD", typing "x" must give "VRDX" + the rest
        // and leave the cursor at 4, just after the inserted character, not at the end.
        e->setCursorPosition(3);
        QTest::keyClicks(e, "x");
        QCOMPARE(e->text(), QStringLiteral("VRDXGLI82H55H501"));
        QCOMPARE(e->cursorPosition(), 4);
    }

    // "Conferma" from the keyboard while the mouse pointer rests on "Annulla" checks
    // like any other "Conferma": a wrong postcode is not written.
    void confermaColPuntatoreSuAnnulla()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        a.risposte().azzera();
        const int id = a.nuovoPaziente("Rossi", "Mario", {{"Data_nascita", "1980-01-01"}, {"Residenza_CAP", "00100"}});
        TfrmAnagrafica f(id);
        f.show();
        testo(&f, "DBCAP", "1234");
        // Marks the cancel button as hovered without moving a real pointer, so Conferma runs while
        // "Annulla" reports the mouse over it.
        campo<QPushButton>(&f, "btAnnulla")->setAttribute(Qt::WA_UnderMouse);
        // The four-digit postcode must still be refused, and the archive's "00100" kept.
        QVERIFY(!f.Conferma());
        QCOMPARE(a.risposte().testi(), QStringList{"Il Cap deve contenere cinque cifre!"});
        QCOMPARE(a.valore("SELECT \"Residenza_CAP\" FROM \"Anagrafica\" WHERE \"IDPaziente\" = ?", {id}).toString(),
                 QStringLiteral("00100"));
    }

    // The demographics write the patient list's search keys with the row, for a new
    // patient and for changed names: the list finds the patient by the new name and
    // tax code, typed in any case and without accents, and no longer by the old name.
    void chiaviDiRicerca_data()
    {
        QTest::addColumn<bool>("nuovo");
        QTest::newRow("nuovo paziente") << true;
        QTest::newRow("nomi cambiati") << false;
    }
    void chiaviDiRicerca()
    {
        QFETCH(bool, nuovo);
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        a.risposte().azzera();
        // For the "nuovo paziente" row no patient exists and the form opens with ID 0; otherwise
        // an existing Rossi Mario is renamed.
        const int esistente = nuovo ? 0 : a.nuovoPaziente("Rossi", "Mario", {{"Data_nascita", "1980-05-05"},
                                                                            {"ASL_codice_fiscale", "RSSMRA80E05F205X"}});
        TfrmAnagrafica f(esistente);
        f.show();
        // An apostrophe and accented capitals and vowels exercise the folding of the search keys.
        testo(&f, "DBCognome", QStringLiteral("D'Àngelo"));
        testo(&f, "DBNome", QStringLiteral("Zoè"));
        testo(&f, "edDataNascita", "05/05/1980");
        testo(&f, "DBCodiceFiscale", "DNGZOE80E45F205Z");
        QVERIFY2(f.Conferma(), qPrintable(a.risposte().testi().join(" | ")));
        // A new patient's ID is known only from the form after the save.
        const int id = nuovo ? f.IDPaziente() : esistente;
        QVERIFY(id > 0);
        // The folded columns hold the name lower-cased, accents removed, surname first: "D'Àngelo"
        // and "Zoè" become "d'angelo zoe"; the tax code is only lower-cased.
        QCOMPARE(a.valore("SELECT \"NominativoPiegato\" || '|' || \"CodiceFiscalePiegato\" FROM \"Anagrafica\" "
                          "WHERE \"IDPaziente\" = ?", {id}).toString(),
                 QStringLiteral("d'angelo zoe|dngzoe80e45f205z"));
        // Runs one patient-list search with a fixed date, so the result does not depend on the day
        // the test runs, and is true only when exactly one row comes back and it is this patient.
        auto trovati = [&](const QString &testo, RicercaPazienti::Campo campo) {
            RicercaPazienti::Criteri c;
            c.testo = testo;
            c.campo = campo;
            c.oggi = QDate(2024, 6, 1);
            RicercaPazienti::ModelloPazienti m;
            m.Imposta(a.clinica(), RicercaPazienti::CostruisciFiltro(c), c.oggi);
            return m.rowCount() == 1 && m.IDPaziente(0) == id;
        };
        // A curly apostrophe in the search is expected to match the straight one stored.
        QVERIFY(trovati(QStringLiteral("d’ang"), RicercaPazienti::Campo::Nominativo));
        // Capitals, a space and the first letter of the given name still find the patient by name.
        QVERIFY(trovati(QStringLiteral("D'ANGELO Z"), RicercaPazienti::Campo::Nominativo));
        QVERIFY(trovati(QStringLiteral("dngzoe"), RicercaPazienti::Campo::CodiceFiscale));
        // Meaningful in the "nomi cambiati" row: the old surname and tax code must no longer find
        // anyone.
        QVERIFY(!trovati(QStringLiteral("rossi"), RicercaPazienti::Campo::Nominativo));
        QVERIFY(!trovati(QStringLiteral("RSSMRA"), RicercaPazienti::Campo::CodiceFiscale));
    }

    // From the patient list's "Nuovo" to the rows in the archive: names, sex, birth,
    // tax code through its form, an unknown municipality added, two phones. It starts
    // where a secretary starts, with "Nuovo" of the patient list, and ends with the
    // new patient current in the status bar and chosen in the list.
    void nuovoPazienteCompleto()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        a.risposte().azzera();   // the start's own notices (no printer here)
        // The main window supplies the services, the patient list and the status bar that this
        // test walks through.
        TfrmPrincipale principale;
        // The patients service must be registered once the main window exists, or the list's
        // "Nuovo" has nothing to open.
        QVERIFY(Servizi::Pazienti());
        // Unlike validazione, the unknown-municipality question is answered Yes here, so saving
        // goes on to the form that adds the municipality.
        a.risposte().rispondi(QStringLiteral("non è presente"), mrYes);
        const int pazientiPrima = conta(a, "Anagrafica");
        // Values taken inside the callbacks and checked after the click; a failing QVERIFY inside
        // a lambda returns only from the lambda, hence also the eseguito flag.
        QString codiceMostrato, regioneScelta;
        bool eseguito = false;

        // Registered before the click on "Nuovo" below; everything inside runs on the new
        // patient's form while that click is in progress.
        QuandoAperto<TfrmAnagrafica>([&](TfrmAnagrafica *f) {
            eseguito = true;
            QVERIFY(f->Creazione());
            // The photo button is expected disabled while the patient has no saved row.
            QCOMPARE(campo<QPushButton>(f, "btFoto")->isEnabled(), false);
            testo(f, "DBNome", "Mario");
            testo(f, "DBCognome", "Rossi");
            campo<QRadioButton>(f, "rbMaschio")->setChecked(true);
            testo(f, "edDataNascita", "01/01/1980");
            // Typed in lower case, the municipality must still be found, as the province label
            // "RM" shows.
            testo(f, "edComuneNascita", "roma");
            QCOMPARE(campo<QLabel>(f, "lbProvNascita")->text(), QStringLiteral("RM"));
            testo(f, "edComuneResidenza", "Borgo Nuovo di Prova");
            testo(f, "DBCAP", "00100");
            campo<QRadioButton>(f, "rbTDPConcesso")->setChecked(true);

            // Each QuandoAperto is registered just before the click that opens its form, here
            // "Calcola".
            QuandoAperto<TfrmCodiceFiscale>([&](TfrmCodiceFiscale *cf) {
                codiceMostrato = campo(cf, "edCodiceFiscale")->text();
                // The place code shown for Roma must be "H501"; the accepted code is then copied
                // into the tax-code field.
                QCOMPARE(campo(cf, "edCodiceComune")->text(), QStringLiteral("H501"));
                campo<QPushButton>(cf, "btAccetta")->click();
            });
            campo<QPushButton>(f, "btCalcola")->click();
            QCOMPARE(campo(f, "DBCodiceFiscale")->text(), QStringLiteral("RSSMRA80A01H501U"));

            // Two phones, each with its own callback registered before "btNuovoTelefono"; both
            // dialogs must open with "Casa" as the default type before it is changed.
            for (const QStringList &telefono : {QStringList{"Casa", "06 1234567"}, QStringList{"Cellulare", "333 1234567"}}) {
                QuandoAperto<TfrmTelefono>([&](TfrmTelefono *t) {
                    QCOMPARE(campo<QComboBox>(t, "cbTipo")->currentText(), QStringLiteral("Casa"));
                    campo<QComboBox>(t, "cbTipo")->setCurrentText(telefono[0]);
                    testo(t, "edNumero", telefono[1]);
                    testo(t, "edReperibile", "sera");
                    campo<QPushButton>(t, "btConferma")->click();
                });
                campo<QPushButton>(f, "btNuovoTelefono")->click();
            }
            // Nothing is written before "Conferma".
            QCOMPARE(conta(a, "Anagrafica"), pazientiPrima);

            // Saving meets the unknown residence municipality, is answered Yes, and opens this
            // form prefilled with the typed name.
            QuandoAperto<TfrmNuovoComune>([&](TfrmNuovoComune *nc) {
                QCOMPARE(campo(nc, "edNome")->text(), QStringLiteral("Borgo Nuovo di Prova"));
                auto *regione = campo<QComboBox>(nc, "cbRegione");
                // "Altro" must be the last region offered.
                QCOMPARE(regione->itemText(regione->count() - 1), QStringLiteral("Altro"));
                regione->setCurrentText(QStringLiteral("Lazio"));
                // Only checked not empty afterwards: choosing the region must leave a province
                // selected.
                regioneScelta = campo<QComboBox>(nc, "cbProvincia")->currentText();
                campo<QPushButton>(nc, "btConferma")->click();
            });
            campo<QPushButton>(f, "btConferma")->click();
        });
        // Opens the patient list as the menu would; Aperta() then returns that open list.
        principale.findChild<QAction *>(QStringLiteral("acGestionePazienti"))->trigger();
        auto *lista = TfrmGestionePazienti::Aperta();
        QVERIFY(lista);
        campo<QPushButton>(lista, "btNuovo")->click();
        QVERIFY(eseguito);
        // After saving, the new patient is expected to be the current one, which is how its ID is
        // found.
        const int id = TPazienteCorrente::Istanza()->IDPaziente();
        QVERIFY2(id > 0, qPrintable(a.risposte().testi().join(" | ")));
        QCOMPARE(codiceMostrato, QStringLiteral("RSSMRA80A01H501U"));
        QVERIFY(!regioneScelta.isEmpty());

        QCOMPARE(conta(a, "Anagrafica"), pazientiPrima + 1);
        QSqlQuery q(a.clinica());
        QVERIFY(q.exec(QStringLiteral("SELECT \"Cognome\", \"Nome\", \"Maschio\", \"Data_nascita\", \"ASL_codice_fiscale\", "
                                      "\"ID_Citta_Nascita\", \"Residenza_ID_Citta\", \"IDMedico\", \"IDTipoAssistenza\", "
                                      "\"TDP\", \"ID_Stato_Nascita\" FROM \"Anagrafica\" WHERE \"IDPaziente\" = %1")
                           .arg(id)));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Rossi"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Mario"));
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(q.value(3).toString(), QStringLiteral("1980-01-01"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("RSSMRA80A01H501U"));
        // Birth municipality stored as Roma's ID from the municipality table.
        QCOMPARE(q.value(5).toInt(), Comuni().TrovaComune(QStringLiteral("Roma"))->IDComune);
        const TComune *nuovo = Comuni().TrovaComune(QStringLiteral("Borgo Nuovo di Prova"));
        QVERIFY(nuovo);
        QCOMPARE(q.value(6).toInt(), nuovo->IDComune);
        // The saved row is expected to carry IDMedicoCorrente.
        QCOMPARE(q.value(7).toInt(), IDMedicoCorrente);
        // The assistance type was not touched, and the saved row is expected to hold 1.
        QCOMPARE(q.value(8).toInt(), 1);
        // TDP 1 corresponds to rbTDPConcesso; modificaPaziente pairs 2 with rbTDPNonConcesso.
        QCOMPARE(q.value(9).toInt(), 1);
        // Born in Italy: no country of birth, stored as 0.
        QCOMPARE(q.value(10).toInt(), 0);
        QVERIFY(nuovo->IDProvincia > 0);
        // The added municipality must also appear in ElencoComuni, not only in the table read
        // through Comuni().
        QVERIFY(ElencoComuni->contains(QStringLiteral("Borgo Nuovo di Prova")));

        // Phones are read with their type description, ordered by row ID so the two come back in
        // the order they were added.
        QVERIFY(q.exec(QStringLiteral("SELECT t.\"Numero\", l.\"Descrizione\", t.\"Reperibile\" FROM \"AnagraficaTelefono\" t "
                                      "JOIN \"ListaDescrizioniTelefono\" l ON l.\"IdTipo\" = t.\"IDTipo\" "
                                      "WHERE t.\"IDPaziente\" = %1 ORDER BY t.\"ID\"").arg(id)));
        QStringList telefoni;
        while (q.next())
            telefoni << q.value(0).toString() + "/" + q.value(1).toString() + "/" + q.value(2).toString();
        QCOMPARE(telefoni, (QStringList{"06 1234567/Casa/sera", "333 1234567/Cellulare/sera"}));
        // Saving a new patient makes it current: the status bar names it and the list
        // stays open on it.
        QCOMPARE(principale.Pannello(0)->text(), QStringLiteral(" Mario Rossi"));
        QVERIFY(principale.Pannello(1)->text().startsWith(QStringLiteral(" Anni : ")));
        QCOMPARE(TfrmGestionePazienti::Aperta(), lista);
        QCOMPARE(lista->Pannello()->IDSelezionato(), id);
    }

    // A new patient left with "Annulla", or closed answering "No", leaves nothing behind.
    void nuovoPoiAnnulla_data()
    {
        QTest::addColumn<bool>("chiudendo");
        QTest::newRow("Annulla") << false;
        QTest::newRow("chiusura e No") << true;
    }
    void nuovoPoiAnnulla()
    {
        QFETCH(bool, chiudendo);
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        a.risposte().azzera();   // the start's own notices (no printer here)
        // Answering No to the save question lets the close path discard the change; the question
        // must be asked only when closing, as checked at the end.
        a.risposte().rispondi(QStringLiteral("Vuoi Salvare"), mrNo);
        // All patient IDs joined into one string, compared afterwards to show no row was added.
        const QString prima = a.valore("SELECT " + Connessione::ConcatenaGruppo(a.clinica(), "\"IDPaziente\"", "','") + " FROM \"Anagrafica\"").toString();
        // The autoincrement counter is compared too, so not even an insert that was later undone
        // is accepted.
        const QVariant sequenza = a.valore("SELECT \"seq\" FROM sqlite_sequence WHERE \"name\" = 'Anagrafica'");
        bool eseguito = false;
        QuandoAperto<TfrmAnagrafica>([&](TfrmAnagrafica *f) {
            eseguito = true;
            testo(f, "DBCognome", "Verdi");
            if (chiudendo)
                f->close();
            else
                campo<QPushButton>(f, "btAnnulla")->click();
        });
        // ID 0 opens a new patient; the call returns 0 whether the form was cancelled or closed.
        QCOMPARE(ApriSchedaAnagrafica(0, 0, nullptr), 0);
        QVERIFY(eseguito);
        QCOMPARE(a.valore("SELECT " + Connessione::ConcatenaGruppo(a.clinica(), "\"IDPaziente\"", "','") + " FROM \"Anagrafica\"").toString(), prima);
        QCOMPARE(a.valore("SELECT \"seq\" FROM sqlite_sequence WHERE \"name\" = 'Anagrafica'"), sequenza);
        QCOMPARE(a.risposte().mostrato("Vuoi Salvare"), chiudendo);
        // Leaving a new patient unsaved makes no patient current.
        QCOMPARE(TPazienteCorrente::Istanza()->IDPaziente(), 0);
    }

    // Born abroad: the country's Z code stands in for the municipality.
    void natoAllEstero()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        a.risposte().azzera();   // the start's own notices (no printer here)
        TfrmAnagrafica f(0);
        f.show();
        testo(&f, "DBCognome", "Schmidt");
        testo(&f, "DBNome", "Anna");
        campo<QRadioButton>(&f, "rbFemmina")->setChecked(true);
        testo(&f, "edDataNascita", "15/06/1975");
        // The country is typed in lower case and must be shown as "Germania" in the code form.
        testo(&f, "edStatoNascita", "germania");
        QString codiceLuogo;
        QuandoAperto<TfrmCodiceFiscale>([&](TfrmCodiceFiscale *cf) {
            codiceLuogo = campo(cf, "edCodiceComune")->text();
            QCOMPARE(campo(cf, "edComune")->text(), QStringLiteral("Germania"));
            QCOMPARE(campo(cf, "edSesso")->text(), QStringLiteral("F"));
            QCOMPARE(campo(cf, "edDataNascita")->text(), QStringLiteral("15/06/1975"));
            campo<QPushButton>(cf, "btAccetta")->click();
        });
        // Calls Calcola directly instead of clicking "btCalcola"; the callback above still handles
        // the form it opens.
        f.Calcola();
        QCOMPARE(codiceLuogo, QStringLiteral("Z112"));
        const QString codice = campo(&f, "DBCodiceFiscale")->text();
        // The form's result must equal the free function given the same five inputs, with the
        // country's code as the place.
        QCOMPARE(codice, CalcolaCodiceFiscale("Schmidt", "Anna", "15/06/1975", "F", "Z112"));
        QVERIFY(codice.startsWith(QStringLiteral("SCHNNA75H55Z112")));
        QVERIFY2(f.Conferma(), qPrintable(a.risposte().testi().join(" | ")));
        const int id = f.IDPaziente();
        QVERIFY(id > 0);
        QCOMPARE(a.valore("SELECT \"ASL_codice_fiscale\" FROM \"Anagrafica\" WHERE \"IDPaziente\" = ?", {id}).toString(),
                 codice);
        QCOMPARE(a.valore("SELECT s.\"CodiceCF\" FROM \"Anagrafica\" p JOIN \"Stati\" s ON s.\"ID\" = p.\"ID_Stato_Nascita\" "
                          "WHERE p.\"IDPaziente\" = ?",
                          {id})
                     .toString(),
                 QStringLiteral("Z112"));
        // With a country of birth the municipality of birth is stored as 0.
        QCOMPARE(a.valore("SELECT \"ID_Citta_Nascita\" FROM \"Anagrafica\" WHERE \"IDPaziente\" = ?", {id}).toInt(), 0);
    }

    // "Calcola" stops at the first missing piece, with its message.
    void calcola_data()
    {
        QTest::addColumn<QStringList>("campi");
        QTest::addColumn<QString>("messaggio");
        // A complete set for "Calcola"; each row changes one entry of it through con.
        const QStringList base{"DBCognome=Rossi", "DBNome=Mario", "edDataNascita=01/01/1980", "edComuneNascita=Roma"};
        // Returns the base list with the entry whose objectName matches c's replaced by c; c's own
        // value may be empty.
        auto con = [&](const QString &c) {
            QStringList l = base;
            for (QString &v : l)
                if (v.section('=', 0, 0) == c.section('=', 0, 0))
                    v = c;
            return l;
        };
        // A lone space counts as a missing surname.
        QTest::newRow("cognome") << con("DBCognome= ") << "Non è stato inserito il cognome del paziente.";
        QTest::newRow("nome") << con("DBNome=") << "Non è stato inserito il nome del paziente.";
        QTest::newRow("data errata") << con("edDataNascita=31/02/1980")
                                     << "La data immessa non è valida, inserire una data valida!";
        QTest::newRow("data vuota") << con("edDataNascita=") << "Non è stata inserita la data di nascaita del paziente.";
        QTest::newRow("comune vuoto") << con("edComuneNascita=") << "Non è stato inserito il comune di nascita paziente.";
        QTest::newRow("comune inesistente") << con("edComuneNascita=Roma Nord") << "Il comune di nascita non esiste.";
        QTest::newRow("comune senza codice") << con("edComuneNascita=Borgo Senza Codice")
                                             << "Il codice del comune non è stato trovato.";
        // Empties the municipality and appends a fifth entry naming an unknown country, so the
        // country's check is reached only when no municipality is given.
        QTest::newRow("stato inesistente") << (con("edComuneNascita=") << "edStatoNascita=Atlantide")
                                           << "Lo stato di nascita non esiste.";
    }
    void calcola()
    {
        QFETCH(QStringList, campi);
        QFETCH(QString, messaggio);
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        a.risposte().azzera();   // the start's own notices (no printer here)
        // Adds to the in-memory municipality table, not to the archive, the entry the "comune
        // senza codice" row types, with the fourth field empty.
        Comuni().TabComuni.append({999999, QStringLiteral("Borgo Senza Codice"), 0, QString(),
                                        QStringLiteral("borgo senza codice")});
        TfrmAnagrafica f(0);
        f.show();
        for (const QString &c : campi)
            testo(&f, qPrintable(c.section('=', 0, 0)), c.section('=', 1));
        f.Calcola();   // a code form opened here would block the test
        QCOMPARE(a.risposte().testi(), QStringList{messaggio});
        // Each refusal must leave the tax-code field empty.
        QVERIFY(campo(&f, "DBCodiceFiscale")->text().isEmpty());
    }

    // A write that fails half-way leaves nothing in the archive and everything in
    // the form; once the fault is gone the same data is written.
    void scritturaFallita()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        a.risposte().azzera();   // the start's own notices (no printer here)
        // Installs a rule on the phone table that refuses an insert of the number 'RIFIUTATO' with
        // the message "numero rifiutato".
        QVERIFY(DatiProva::RifiutaScrittura(a.clinica(), "NumeroVietato", "AnagraficaTelefono", "INSERT",
                                            "NEW.\"Numero\" = 'RIFIUTATO'", "numero rifiutato"));
        const int pazientiPrima = conta(a, "Anagrafica");
        TfrmAnagrafica f(0);
        f.show();
        testo(&f, "DBCognome", "Neri");
        testo(&f, "DBNome", "Luisa");
        testo(&f, "edDataNascita", "02/03/1990");
        testo(&f, "DBCodiceFiscale", "NRELSU90C42H501X");
        // Two phones go straight into the form's phone record set; the second is refused, after
        // the patient row and the first phone have been sent, so the counts below show the whole
        // write undone.
        for (const char *numero : {"0612345", "RIFIUTATO"}) {
            RecordSet *t = f.TabTelefono();
            QVERIFY(t->append());
            // The phones take the unsaved patient's IDPaziente from the form's own record.
            t->setValue("IDPaziente", f.Tabanagrafica()->value("IDPaziente"));
            t->setValue("IDTipo", 1);
            t->setValue("Numero", QString::fromLatin1(numero));
        }
        QVERIFY(!f.Conferma());
        QVERIFY(f.isVisible());
        QCOMPARE(a.risposte().mostrati().size(), 1);
        QCOMPARE(a.risposte().mostrati().first().tipo, int(mtErrore));
        QVERIFY(a.risposte().mostrati().first().testo.contains("numero rifiutato"));
        QCOMPARE(conta(a, "Anagrafica"), pazientiPrima);
        QCOMPARE(conta(a, "AnagraficaTelefono"), 0);
        QCOMPARE(campo(&f, "DBCognome")->text(), QStringLiteral("Neri"));
        QCOMPARE(f.TabTelefono()->count(), 2);
        // After the failure the form still holds no saved ID: the value stays negative.
        QVERIFY(f.IDPaziente() < 0);

        // Moves to the refused phone and changes its number; the same form is then saved again and
        // must write the patient and both phones.
        QVERIFY(f.TabTelefono()->locate("Numero", "RIFIUTATO"));
        f.TabTelefono()->setValue("Numero", "0698765");
        QVERIFY2(f.Conferma(), qPrintable(a.risposte().testi().join(" | ")));
        const int id = f.IDPaziente();
        QVERIFY(id > 0);
        QCOMPARE(conta(a, "Anagrafica"), pazientiPrima + 1);
        QCOMPARE(a.valore("SELECT count(*) FROM \"AnagraficaTelefono\" WHERE \"IDPaziente\" = ?", {id}).toInt(), 2);
    }

    // Another workstation changed the patient after the form read it. "Conferma" never
    // writes over that change: the user is told and the archive keeps it; the form
    // keeps the user's changes (No) or shows the archive's data (Yes). A change of
    // another field is no conflict: both are kept.
    void modificatoDaAltraPostazione_data()
    {
        QTest::addColumn<QString>("altra");      // the other workstation's change of the patient (ID bound)
        QTest::addColumn<bool>("telefono");      // this workstation edits the phone, else the address
        QTest::addColumn<int>("risposta");       // to the reload question; mrNone: not asked
        QTest::addColumn<QString>("archivio");   // address|phone|note in the archive afterwards
        QTest::addColumn<QString>("forma");      // address|phone the form shows afterwards; empty: closed
        // The other workstation's change in three rows: the address, the same field this
        // workstation edits in two of them.
        const QString indirizzo =
            QStringLiteral("UPDATE \"Anagrafica\" SET \"Residenza_indirizzo\" = 'Via Milano' WHERE \"IDPaziente\" = ?");
        // "Via Milano" stays in the archive in both address rows; No keeps "Via Napoli" in the
        // form, Yes shows "Via Milano". In "altro campo" both the note and "Via Napoli" are saved,
        // no question is asked and the form closes.
        QTest::newRow("stesso campo, senza ricaricare") << indirizzo << false << int(mrNo) << "Via Milano|06 111|"
                                                        << "Via Napoli|06 111";
        QTest::newRow("stesso campo, ricaricando") << indirizzo << false << int(mrYes) << "Via Milano|06 111|"
                                                   << "Via Milano|06 111";
        QTest::newRow("telefono") << "UPDATE \"AnagraficaTelefono\" SET \"Numero\" = '06 999' WHERE \"IDPaziente\" = ?"
                                  << true << int(mrNo) << "Via Roma|06 999|" << "Via Roma|06 555";
        QTest::newRow("altro campo") << "UPDATE \"Anagrafica\" SET \"Note\" = 'allergico' WHERE \"IDPaziente\" = ?"
                                     << false << int(mrNone) << "Via Napoli|06 111|allergico" << "";
    }
    void modificatoDaAltraPostazione()
    {
        QFETCH(QString, altra);
        QFETCH(bool, telefono);
        QFETCH(int, risposta);
        QFETCH(QString, archivio);
        QFETCH(QString, forma);
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        a.risposte().azzera();   // the start's own notices (no printer here)
        const QVariantMap dati{{"Data_nascita", "1980-01-01"}, {"ASL_codice_fiscale", "RSSMRA80A01H501U"},
                               {"Residenza_indirizzo", "Via Roma"}};
        const int id = a.nuovoPaziente("Rossi", "Mario", dati);
        // A second patient with the same data and phone, checked at the end to show every write
        // stayed on the edited patient.
        const int secondo = a.nuovoPaziente("Bianchi", "Anna", dati);
        for (int p : {id, secondo})
            QVERIFY(a.esegui("INSERT INTO \"AnagraficaTelefono\" (\"IDPaziente\", \"IDTipo\", \"Numero\") VALUES (?, 1, '06 111')",
                             {p}));
        // Only the rows that expect the reload question register an answer to it.
        if (risposta != mrNone)
            a.risposte().rispondi(QStringLiteral("Ricaricare i dati"), risposta);
        TfrmAnagrafica f(id);
        f.show();
        // The change is made after the form has read the patient, which is what makes it a
        // conflict.
        QVERIFY(a.eseguiDaAltraPostazione({altra}, {id}));
        if (telefono) {
            // The phone row edits the number through the phone form opened by
            // "btModificaTelefono"; the others edit the address.
            QuandoAperto<TfrmTelefono>([](TfrmTelefono *t) {
                testo(t, "edNumero", "06 555");
                campo<QPushButton>(t, "btConferma")->click();
            });
            campo<QPushButton>(&f, "btModificaTelefono")->click();
        } else {
            testo(&f, "DBIndirizzo", "Via Napoli");
        }

        campo<QPushButton>(&f, "btConferma")->click();
        // One line per patient; each has exactly one phone, so the join gives one row, and
        // coalesce turns a missing note into an empty tail.
        const auto riga = [&](int paziente) {
            return a.valore("SELECT a.\"Residenza_indirizzo\" || '|' || t.\"Numero\" || '|' || coalesce(a.\"Note\", '') "
                            "FROM \"Anagrafica\" a JOIN \"AnagraficaTelefono\" t ON t.\"IDPaziente\" = a.\"IDPaziente\" "
                            "WHERE a.\"IDPaziente\" = ?",
                            {paziente})
                .toString();
        };
        QCOMPARE(riga(id), archivio);
        QCOMPARE(riga(secondo), QStringLiteral("Via Roma|06 111|"));
        if (forma.isEmpty()) {
            QVERIFY2(a.risposte().mostrati().isEmpty(), qPrintable(a.risposte().testi().join(" | ")));
            QVERIFY(f.Confermato() && !f.isVisible());
            return;
        }
        QCOMPARE(a.risposte().mostrati().size(), 1);
        const MessaggioMostrato m = a.risposte().mostrati().first();
        QVERIFY2(m.testo.contains("modificati da un'altra postazione"), qPrintable(m.testo));
        QCOMPARE(m.tipo, int(mtAttenzione));
        QCOMPARE(m.pulsanti, mbYesNo);
        QVERIFY(f.isVisible() && !f.Confermato());
        QCOMPARE(campo(&f, "DBIndirizzo")->text() + '|' + f.TabTelefono()->value("Numero").toString(), forma);
        // After No the form still holds unsaved changes; after Yes it holds the reloaded data and
        // nothing is modified.
        QCOMPARE(f.Tabanagrafica()->isModified() || f.TabTelefono()->isModified(), risposta == mrNo);

        // Kept changes are refused again; reloaded data are written as they are.
        a.risposte().azzera();
        // A second "Conferma": kept changes meet the conflict again and the question returns;
        // reloaded data are written as they stand, leaving the archive unchanged, and the form
        // closes.
        campo<QPushButton>(&f, "btConferma")->click();
        QCOMPARE(riga(id), archivio);
        QCOMPARE(f.isVisible(), risposta == mrNo);
        QCOMPARE(a.risposte().mostrati().size(), risposta == mrNo ? 1 : 0);
    }

    // An existing patient: the fields come back from the row, the photo from its
    // folder whatever the extension's case, phones are edited and deleted.
    void modificaPaziente()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        a.risposte().azzera();   // the start's own notices (no printer here)
        // Roma's ID is used for both birth and residence, so both province labels read "RM".
        const int roma = Comuni().TrovaComune(QStringLiteral("Roma"))->IDComune;
        // Maschio 0, TDP 2, Deceduto 0 and assistance type 2 are each checked below against the
        // widget they should select.
        const int id = a.nuovoPaziente("Bianchi", "Giovanna",
                                       {{"Data_nascita", "1975-06-15"}, {"Maschio", 0}, {"ID_Citta_Nascita", roma},
                                        {"Residenza_ID_Citta", roma}, {"ASL_codice_fiscale", "BNCGNN75H55F205H"},
                                        {"TDP", 2}, {"Deceduto", 0}, {"IDTipoAssistenza", 2}});
        // Two phones, "333" with type 2 and "06" with type 1; "333" is deleted below.
        QVERIFY(a.esegui("INSERT INTO \"AnagraficaTelefono\" (\"IDPaziente\", \"IDTipo\", \"Numero\") VALUES (?, 2, '333')",
                         {id}));
        QVERIFY(a.esegui("INSERT INTO \"AnagraficaTelefono\" (\"IDPaziente\", \"IDTipo\", \"Numero\") VALUES (?, 1, '06')",
                         {id}));
        QImage immagine(8, 8, QImage::Format_RGB32);
        immagine.fill(Qt::red);
        // The photo is saved with an upper-case extension, in the folder the form reads from.
        QVERIFY(immagine.save(CartellaFotoAnagrafe() + "/" + QString::number(id) + ".PNG", "PNG"));
        // Stands in for the image editor and records each call as text, so clicking "btFoto" only
        // adds an entry to chiamate.
        ServiziImmaginiProva immagini;

        TfrmAnagrafica f(id);
        f.show();
        QVERIFY(!f.Creazione());
        QCOMPARE(campo(&f, "DBNome")->text(), QStringLiteral("Giovanna"));
        QVERIFY(campo<QRadioButton>(&f, "rbFemmina")->isChecked());
        QCOMPARE(campo(&f, "edDataNascita")->text(), QStringLiteral("15/06/1975"));
        QCOMPARE(campo(&f, "edComuneNascita")->text(), QStringLiteral("Roma"));
        QCOMPARE(campo<QLabel>(&f, "lbProvResidenza")->text(), QStringLiteral("RM"));
        QVERIFY(campo<QRadioButton>(&f, "rbTDPNonConcesso")->isChecked());
        // With Deceduto 0 the death date is expected disabled.
        QVERIFY(!campo(&f, "edDataDecesso")->isEnabled());
        QCOMPARE(campo<QComboBox>(&f, "cbTipoAssistenza")->currentData().toInt(), 2);
        QVERIFY(f.FileFoto().endsWith(QString::number(id) + ".PNG"));
        QCOMPARE(campo<QPushButton>(&f, "btFoto")->text(), QStringLiteral("Modifica Foto"));
        QVERIFY(campo<QPushButton>(&f, "btFoto")->isEnabled());
        QVERIFY(!campo<QLabel>(&f, "imgFoto")->pixmap().isNull());
        campo<QPushButton>(&f, "btFoto")->click();
        QCOMPARE(immagini.chiamate, QStringList{"modifica " + f.FileFoto()});
        // Opening the photo for editing must not mark the record as changed; deleting a phone
        // must.
        QVERIFY(!f.Modificato());

        // The delete question is answered Yes; it must be the only message shown up to the save.
        a.risposte().rispondi(QStringLiteral("Vuoi eliminare il numero selezionato?"), mrYes);
        QVERIFY(f.TabTelefono()->locate("Numero", "333"));
        f.EliminaTelefono();
        QVERIFY(f.Modificato());
        testo(&f, "DBProfessione", "Insegnante");
        QVERIFY2(f.Conferma(), qPrintable(a.risposte().testi().join(" | ")));
        QCOMPARE(a.risposte().testi(), QStringList{"Vuoi eliminare il numero selezionato?"});
        // Only the "06" phone remains after the save.
        QCOMPARE(a.valore("SELECT " + Connessione::ConcatenaGruppo(a.clinica(), "\"Numero\"", "','")
                             + " FROM \"AnagraficaTelefono\" WHERE \"IDPaziente\" = ?", {id})
                     .toString(),
                 QStringLiteral("06"));
        QSqlQuery q(a.clinica());
        QVERIFY(q.exec(QStringLiteral("SELECT \"Professione\", \"Maschio\", \"TDP\", \"Residenza_CAP\", \"Note\" "
                                      "FROM \"Anagrafica\" WHERE \"IDPaziente\" = %1").arg(id)));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Insegnante"));
        QCOMPARE(q.value(1).toInt(), 0);
        QCOMPARE(q.value(2).toInt(), 2);
        // Fields left empty stay NULL.
        QVERIFY(q.value(3).isNull());
        QVERIFY(q.value(4).isNull());
    }

    // A box takes at most its column's declared length: the character after it is
    // refused as it is typed. A text already stored longer is shown whole, never cut.
    void lunghezzaDelleColonne_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("casella");
        QTest::addColumn<QString>("colonna");
        QTest::addColumn<int>("lunghezza");
        QTest::newRow("cognome") << "anagrafica" << "DBCognome" << "Cognome" << 50;
        QTest::newRow("nome") << "anagrafica" << "DBNome" << "Nome" << 50;
        QTest::newRow("indirizzo") << "anagrafica" << "DBIndirizzo" << "Residenza_indirizzo" << 100;
        QTest::newRow("professione") << "anagrafica" << "DBProfessione" << "Professione" << 50;
        QTest::newRow("cap") << "anagrafica" << "DBCAP" << "Residenza_CAP" << 6;
        // With no column the box is only checked for typing; the tax-code box stops at 16 whatever
        // the column allows.
        QTest::newRow("codice fiscale, piu stretto della colonna") << "anagrafica" << "DBCodiceFiscale" << "" << 16;
        QTest::newRow("numero di telefono") << "telefono" << "edNumero" << "" << 50;
        QTest::newRow("reperibilita") << "telefono" << "edReperibile" << "" << 255;
        QTest::newRow("nuovo comune") << "comune" << "edNome" << "" << 100;
    }
    void lunghezzaDelleColonne()
    {
        QFETCH(QString, form);
        QFETCH(QString, casella);
        QFETCH(QString, colonna);
        QFETCH(int, lunghezza);
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        // Builds the form with valore in the tested box: for the demographics as a stored patient
        // whose row holds valore in the column, for the phone and new-municipality forms through
        // their constructors.
        auto apri = [&](const QString &valore) -> std::unique_ptr<QWidget> {
            std::unique_ptr<QWidget> f;
            if (form == "anagrafica") {
                QVariantMap campi{{"Cognome", "Rossi"}, {"Nome", "Mario"}};
                // When the column is Cognome or Nome, valore replaces the default before the
                // patient is created.
                if (!colonna.isEmpty())
                    campi[colonna] = valore;
                f = std::make_unique<TfrmAnagrafica>(
                    a.nuovoPaziente(campi["Cognome"].toString(), campi["Nome"].toString(), campi));
            } else if (form == "telefono") {
                f = std::make_unique<TfrmTelefono>(casella == "edNumero" ? valore : QString(), QStringLiteral("Casa"),
                                                   casella == "edNumero" ? QString() : valore);
            } else {
                f = std::make_unique<TfrmNuovoComune>(valore);
            }
            f->show();
            return f;
        };
        // Typed: the character after the column's length is refused.
        {
            const auto f = apri(QString());
            QLineEdit *e = campo(f.get(), qPrintable(casella));
            // One character more than the limit is typed, e.g. 7 for the postcode, and exactly 6
            // must remain.
            QTest::keyClicks(e, QString(lunghezza + 1, QLatin1Char('B')));
            QCOMPARE(e->text(), QString(lunghezza, QLatin1Char('B')));
        }
        // Stored longer: shown whole. (A server keeps no text longer than its column.)
        if (form != "anagrafica" || (!colonna.isEmpty() && !ServerProva::SuServer())) {
            // Ten characters past the limit, e.g. 60 for the surname, must appear in full.
            const QString lungo = QString(lunghezza + 10, QLatin1Char('A'));
            const auto f = apri(lungo);
            QCOMPARE(campo(f.get(), qPrintable(casella))->text(), lungo);
        }
    }

    // A name stored longer than its column (an older program, an import) is written
    // back whole, not cut at the column's length.
    void testoLungoRiscrittoIntero()
    {
        // Skipped on a server, where a text longer than its column cannot be stored in the first
        // place.
        if (ServerProva::SuServer())
            QSKIP("un server non tiene testi più lunghi della loro colonna");
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        a.risposte().azzera();
        const QString cognome = QStringLiteral("Della Valle Montecuccoli Bentivoglio Sforza Visconti di Modrone");
        // Guards the premise: the stored surname must exceed the surname box's limit of 50.
        QVERIFY(cognome.size() > 50);
        const int id = a.nuovoPaziente(cognome, "Mario", {{"Data_nascita", "1980-01-01"},
                                                          {"ASL_codice_fiscale", "DLLMRA80A01H501X"}});
        TfrmAnagrafica f(id);
        f.show();
        // A change to another field makes Conferma write the row, so the test sees whether the
        // long surname survives the write.
        testo(&f, "DBProfessione", "Insegnante");
        QVERIFY2(f.Conferma(), qPrintable(a.risposte().testi().join(" | ")));
        QCOMPARE(a.valore("SELECT \"Cognome\" || '|' || \"Professione\" FROM \"Anagrafica\" WHERE \"IDPaziente\" = ?", {id})
                     .toString(),
                 cognome + QStringLiteral("|Insegnante"));
    }

    // The consent's "Stampa" prints the form or says why it cannot; it is never a
    // button that does nothing.
    void stampaConsenso_data()
    {
        QTest::addColumn<bool>("stampaDocumenti");
        QTest::addColumn<QStringList>("stampanti");
        QTest::addColumn<QString>("avviso");
        QTest::newRow("stampata") << true << QStringList{"Laser"} << QString();
        // Without a printer the PDF is offered (answered "No" here; the PDF itself is tested
        // with the current patient).
        QTest::newRow("nessuna stampante") << true << QStringList()
            << QStringLiteral("Nessuna stampante installata. Vuoi salvare il modulo per il consenso in un file PDF?");
        QTest::newRow("stampa dei documenti assente") << false << QStringList{"Laser"}
            << QString::fromUtf8("Il modulo per il consenso non può ancora essere stampato: "
                                 "la stampa dei documenti non è ancora disponibile.");
    }
    void stampaConsenso()
    {
        QFETCH(bool, stampaDocumenti);
        QFETCH(QStringList, stampanti);
        QFETCH(QString, avviso);
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale principale;
        int stampe = 0;
        // The test document service exists only in the rows that have document printing.
        std::optional<ServiziDocumentiProva> documenti;
        if (stampaDocumenti) {
            documenti.emplace();
            // Counts calls and reports success, so the "stampata" row expects exactly one call and
            // no message.
            documenti->stampaConsenso = [&stampe](QString *) {
                ++stampe;
                return true;
            };
        } else {
            // The other row registers a null document service.
            Servizi::Registra(static_cast<TServiziDocumenti *>(nullptr));   // a build without document printing
        }
        // Replaces the list of installed printers with the row's list; the scope guard resets it
        // on every way out of the test, a failing check included.
        Stampa::ImpostaStampantiInstallate([stampanti] { return stampanti; });
        const auto ripristina = qScopeGuard([] { Stampa::ImpostaStampantiInstallate(nullptr); });
        const int id = a.nuovoPaziente("Rossi", "Mario", {{"TDP", 1}});
        TfrmAnagrafica f(id);
        f.show();
        // Cleared after the form opens, so only the messages from "Stampa" are counted.
        a.risposte().azzera();
        // The PDF offer is answered No; saving the PDF is not exercised here.
        a.risposte().rispondi(QStringLiteral("Vuoi salvare il modulo per il consenso in un file PDF?"), mrNo);
        QVERIFY(campo<QPushButton>(&f, "btStampaConsenso")->isEnabled());
        campo<QPushButton>(&f, "btStampaConsenso")->click();
        QCOMPARE(stampe, avviso.isEmpty() ? 1 : 0);
        QCOMPARE(a.risposte().testi(), avviso.isEmpty() ? QStringList() : QStringList{avviso});
        if (!avviso.isEmpty())
            QCOMPARE(a.risposte().mostrati().first().tipo, int(stampanti.isEmpty() ? mtConferma : mtAttenzione));
    }

    // The main window's ways in: Ctrl+A, the record tree and the consent question's page.
    void apertureDallaFinestraPrincipale()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        a.risposte().azzera();   // the start's own notices (no printer here)
        TfrmPrincipale principale;
        const int id = a.nuovoPaziente("Gialli", "Aldo", {{"Data_nascita", "1960-02-01"}, {"Maschio", 1},
                                                         {"ASL_codice_fiscale", "GLLLDA60B01H501Z"}});
        // A current patient is set first; the action is then expected enabled.
        QVERIFY(ImpostaPazienteCorrente(id));
        QVERIFY(principale.VoceRegistrata(VoceCartella::Anagrafe));
        QAction *azione = principale.Azione("acAnagrafe");
        QVERIFY(azione->isEnabled());
        QCOMPARE(azione->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));

        int paginaAperta = -1;
        // Opened through Ctrl+A's action, the form must start on page 0; the name is changed and
        // saved.
        QuandoAperto<TfrmAnagrafica>([&](TfrmAnagrafica *f) {
            paginaAperta = pagina(f);
            testo(f, "DBNome", "Alberto");
            campo<QPushButton>(f, "btConferma")->click();
        });
        azione->trigger();
        QCOMPARE(paginaAperta, 0);
        // The same patient is current again, with the new name.
        QCOMPARE(TPazienteCorrente::Istanza()->IDPaziente(), id);
        // After saving, the current patient must report the new name.
        QCOMPARE(TPazienteCorrente::Istanza()->Nominativo(), QStringLiteral("Alberto Gialli"));

        QuandoAperto<TfrmAnagrafica>([&](TfrmAnagrafica *f) {
            paginaAperta = pagina(f);
            campo<QPushButton>(f, "btAnnulla")->click();
        });
        // Opening through the service at page 1 must select the second tab; the form is left with
        // "Annulla".
        Servizi::Pazienti()->ApriAnagraficaPagina(1);
        QCOMPARE(paginaAperta, 1);

        // An ID with no patient returns 0 and shows "Paziente non trovato!", unlike the unreadable
        // archive earlier.
        QCOMPARE(ApriSchedaAnagrafica(id + 1000, 0, &principale), 0);
        QVERIFY(a.risposte().mostrato("Paziente non trovato!"));
    }
};

// Creates the application object and runs every private slot; the .moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestUAnagrafica)
#include "tst_UAnagrafica.moc"
