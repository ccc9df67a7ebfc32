/*
 * Drives the therapy list and the prescription editor on a patient record that each test creates
 * for itself; cleanup drops it and restores the clock. A local drug-service object replaces the
 * registered drug picker while it lives, so btFarmaco in the editor returns a fixed product.
 * prescriviConAvviso combines that object with handlers for the editor and for the interaction
 * warning, and records what the warning showed. The tests cover the allergy check on saving, the
 * editor's rules for pad and type, repeating a therapy with a prescribing note, interaction
 * warnings from the supplier table and from the archive's starting table, ending and deleting
 * therapies, and SSN and personal printing to PDF, read back word by word with positions.
 */
#include "app/UPrincipale.h"
#include "core/Orologio.h"
#include "core/UGlobal.h"
#include "modules/therapy/DatiTerapie.h"
#include "modules/therapy/UAnamnesiAllergologica.h"
#include "modules/therapy/UModificaTerapia.h"
#include "modules/therapy/UTerapie.h"
#include "support/CartellaTest.h"
#include "support/DatiProva.h"
#include "support/FileProva.h"
#include "support/Modale.h"
#include "ui/AnteprimaStampa.h"
#include "ui/PazienteCorrente.h"
#include "ui/Servizi.h"

#include "modules/therapy/UAlertInterazioni.h"
#include "modules/therapy/USelezionaPrincipioAttivo.h"
#include "modules/therapy/UVisNoteCuf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTextBrowser>
#include <QtTest>

// A prescription through the therapy list and its editor, stopped by an allergy the
// doctor must acknowledge; archived, it reaches the clinical diary.
using namespace AzioniForm;

namespace {
// The drug picker answers with one product.
class FarmaciProva : public TServiziFarmaci
{
public:
    // Registers itself as the drug service when built and puts the previous service back when
    // destroyed, so it must stay alive across every press that opens the picker.
    FarmaciProva() : m_precedente(Servizi::Farmaci()) { Servizi::Registra(this); }
    ~FarmaciProva() override { Servizi::Registra(m_precedente); }
    // 0 means no product: SelezionaFarmaco then returns false.
    qint64 codice = 0;
    QString nome;
    // Ignores the search text and writes both outputs even when it returns false.
    bool SelezionaFarmaco(const QString &, qint64 *c, QString *n) override
    {
        *c = codice;
        *n = nome;
        return codice > 0;
    }
    // Opens nothing.
    void ApriProntuario() override {}

private:
    TServiziFarmaci *m_precedente;
};
}

class TestUTerapie : public QObject
{
    Q_OBJECT

    std::unique_ptr<CartellaAperta> m_cartella;
    ArchivioTemporaneo &a() { return m_cartella->archivio(); }

    // What the interaction warning showed: each row's cells joined by "|".
    struct Avviso
    {
        // titolo is the warning's window title; tabella is the label that names which interaction
        // table was used.
        QString titolo, tabella;
        // intestazioni holds the grid's column headers; righe holds one string per row.
        QStringList intestazioni, righe;
    };
    // Prescribes the product by name from the therapy list, answering the warning.
    Avviso prescriviConAvviso(qint64 codice, const QString &nome)
    {
        FarmaciProva farmaci;
        farmaci.codice = codice;
        farmaci.nome = nome;
        m_cartella->principale().ApriVoce(VoceCartella::Terapie);
        Avviso avviso;
        auto *lista = m_cartella->figlio<TfrmTerapie>();
        if (!lista)
            return avviso;
        // Handlers are armed in the order the windows open: the editor first, then the warning
        // that follows its confirmation.
        QuandoAperto<TfrmModificaTerapia>([](TfrmModificaTerapia *f) {
            Scegli(f, "cbModalita", "Indicazione del Nome del Farmaco");
            Premi(f, "btFarmaco");
            Premi(f, "btConferma");
        });
        QuandoAperto<TfrmAlertInterazioni>([&avviso](TfrmAlertInterazioni *d) {
            avviso.titolo = d->windowTitle();
            avviso.tabella = Figlio<QLabel>(d, "lbTabella")->text();
            auto *g = Figlio<QTableWidget>(d, "grInterazioni");
            for (int c = 0; c < g->columnCount(); ++c)
                avviso.intestazioni << g->horizontalHeaderItem(c)->text();
            for (int r = 0; r < g->rowCount(); ++r) {
                QStringList celle;
                for (int c = 0; c < g->columnCount(); ++c)
                    celle << g->item(r, c)->text();
                // A row compares as one string, for example 'COUMADIN 30 CPR 5 MG|warfarin|Effetto
                // anticoagulante aumentato'.
                avviso.righe << celle.join('|');
            }
            Premi(d, "btOK");
        });
        Premi(lista, "SBNuovo");
        return avviso;
    }

private slots:
    // There is no init: each test builds its own record, so cleanup resets the record and the
    // clock whether or not the test set it.
    void cleanup()
    {
        m_cartella.reset();
        Orologio::Ripristina();
    }

    void prescrizioneConAllergia()
    {
        m_cartella = std::make_unique<CartellaAperta>(1, "Verdi", "Paola", "1970-03-04");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
        const int paziente = m_cartella->paziente();
        const int altro = a().nuovoPaziente("Neri", "Ugo");
        QVERIFY(a().esegui("INSERT INTO \"Principi Attivi\" (\"Codice\", \"Descrizione\") VALUES (990001, 'amoxicillina')"));
        // Class 'A' with ATC J01CA04, which the J01C allergies below match.
        QVERIFY(a().esegui("INSERT INTO \"Farmaci\" (\"CodiceProdotto\", \"Descrizione\", \"PrincipioAttivo\", \"ATCGMP\", \"Classe\") "
                           "VALUES (900000011, 'AMOXIL*12CPR 1G', 990001, 'J01CA04', 'A')"));
        // A penicillin allergy of the patient (the class of the penicillins), and an
        // intolerance of the other patient to the same drug.
        for (int p : {paziente, altro})
            QVERIFY(a().esegui("INSERT INTO \"AnamnesiAllergologica\" (\"IDPaziente\", \"Allergia\", \"IDCategoria\", "
                               "\"IDAllergene\", \"ClasseATC\") VALUES (?, 1, 3, 0, 'J01C')",
                               {p}));
        // Neither interaction table holds a row: the check says so.
        QVERIFY(a().esegui("DELETE FROM \"Interazioni Iniziali\""));
        // The picker answers with product 900000011 for both prescrivi() calls.
        FarmaciProva farmaci;
        farmaci.codice = 900000011;
        farmaci.nome = "AMOXIL 12 CPR 1 G";

        m_cartella->principale().ApriVoce(VoceCartella::Terapie);
        auto *lista = m_cartella->figlio<TfrmTerapie>();
        QVERIFY(lista);
        // Used twice: it arms the editor handler and then presses SBNuovo, capturing lista by
        // reference.
        auto prescrivi = [&] {
            QuandoAperto<TfrmModificaTerapia>([](TfrmModificaTerapia *f) {
                QCOMPARE(f->windowTitle(), QStringLiteral("Nuova prescrizione"));
                Scegli(f, "cbModalita", "Indicazione del Nome del Farmaco");
                Premi(f, "btFarmaco");
                // Two packs, later found in the archive as NConfezioni = 2.
                Figlio<QSpinBox>(f, "DBNConfezioni")->setValue(2);
                Premi(f, "btConferma");
            });
            Premi(lista, "SBNuovo");
        };
        prescrivi();
        // The prescription is stored despite the allergy: DaStampare 1 marks it as pending print,
        // and ModalitaPrescrizione 0 marks it as prescribed by product.
        QCOMPARE(a().valore("SELECT COUNT(*) FROM \"Terapie\" WHERE \"IDPaziente\" = ? AND \"IDFarmaco\" = 900000011 AND "
                            "\"DaStampare\" = 1 AND \"NConfezioni\" = 2 AND \"ModalitaPrescrizione\" = 0",
                            {paziente})
                     .toInt(),
                 1);
        QCOMPARE(m_cartella->conta("Terapie"), 1);
        // Nothing is written for the other patient, whose allergy row plays no part.
        QCOMPARE(a().valore("SELECT COUNT(*) FROM \"Terapie\" WHERE \"IDPaziente\" = ?", {altro}).toInt(), 0);
        // The empty interaction table is said, and the allergy stops the doctor.
        QVERIFY(a().risposte().mostrato("Controllo interazioni non disponibile: "));
        // Matched through its class, the drug is not said to be in the allergies by its principle.
        QVERIFY(a().risposte().mostrato("Attenzione : il farmaco AMOXIL 12 CPR 1 G (principio attivo amoxicillina, codice ATC "
                                        "J01CA04) corrisponde alle seguenti allergie del paziente "));
        QVERIFY(a().risposte().mostrato("(allergia: il farmaco appartiene alla classe ATC J01C)."));
        QVERIFY(!a().risposte().mostrato("contiene il principio attivo"));
        // The check itself opens the allergy list, already in verification mode and holding only
        // the matching class row.
        auto *allergie = m_cartella->figlio<TfrmAnamnesiAllergologica>();
        QVERIFY(allergie);
        QVERIFY(allergie->InVerifica());
        QCOMPARE(allergie->Tabella()->count(), 1);
        QCOMPARE(allergie->windowTitle(), QStringLiteral("Possibile allergia rilevata per il farmaco AMOXIL 12 CPR 1 G"));

        // The second prescription: the missing interaction table is said only once.
        a().risposte().azzera();
        prescrivi();
        QVERIFY(!a().risposte().mostrato("Controllo interazioni non disponibile"));
        QVERIFY(a().risposte().mostrato("Attenzione : il farmaco AMOXIL"));
        QCOMPARE(m_cartella->conta("Terapie"), 2);

        // Archived, the prescription becomes a therapy, and the diary gets it.
        a().risposte().rispondi("Vuoi archiviare", mrYes);
        Premi(lista, "SBArchivia");
        // Archiving acts on the current row: one prescription moves to DaStampare 0 and the other
        // stays pending.
        QCOMPARE(a().valore("SELECT COUNT(*) FROM \"Terapie\" WHERE \"IDPaziente\" = ? AND \"DaStampare\" = 0", {paziente}).toInt(), 1);
        // Each query now holds one row: the archived therapy and the remaining pending
        // prescription.
        QCOMPARE(lista->qPrescritte()->count(), 1);
        QCOMPARE(lista->qDaStampare()->count(), 1);
        // Diary event 2 gets 'Terapia : ' followed by a short form of the product name, here
        // 'AMOXIL'.
        QCOMPARE(a().valore("SELECT \"Descrizione\" FROM \"Diario Clinico\" WHERE \"IDPaziente\" = ? AND \"CodiceEvento\" = 2",
                            {paziente})
                     .toString(),
                 QStringLiteral("Terapia : AMOXIL"));
    }

    void regoleEditor()
    {
        m_cartella = std::make_unique<CartellaAperta>(1, "Verdi", "Paola", "1970-03-04");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
        const int paziente = m_cartella->paziente();
        QVERIFY(a().esegui("INSERT INTO \"Principi Attivi\" (\"Codice\", \"Descrizione\") VALUES (990001, 'amoxicillina')"));
        QVERIFY(a().esegui("INSERT INTO \"Farmaci\" (\"CodiceProdotto\", \"Descrizione\", \"PrincipioAttivo\", \"ATCGMP\") "
                           "VALUES (900000011, 'AMOXIL*12CPR 1G', 990001, 'J01CA04')"));
        QVERIFY(a().esegui("INSERT INTO \"AnamnesiAllergologica\" (\"IDPaziente\", \"Allergia\", \"IDCategoria\", "
                           "\"IDAllergene\", \"ClasseATC\") VALUES (?, 1, 3, 0, 'J01C')",
                           {paziente}));
        m_cartella->principale().ApriVoce(VoceCartella::Terapie);
        auto *lista = m_cartella->figlio<TfrmTerapie>();
        QVERIFY(lista);
        QuandoAperto<TfrmModificaTerapia>([](TfrmModificaTerapia *f) {
            auto *tipologia = Figlio<QComboBox>(f, "cbTipologia");
            // The SSN pad offers three types; switching to the personal pad drops 'Altro' and
            // moves the choice back to 'Normale'.
            QCOMPARE(tipologia->count(), 3);
            Scegli(f, "cbTipologia", "Altro");
            // The personal pad: no "Altro", back to "Normale", no SSN kind.
            Figlio<QRadioButton>(f, "rbPersonale")->setChecked(true);
            QCOMPARE(tipologia->count(), 2);
            QCOMPARE(tipologia->currentText(), QStringLiteral("Normale"));
            QCOMPARE(tipologia->itemText(1), QStringLiteral("Ripetibile"));
            QVERIFY(Figlio<QComboBox>(f, "cbTipoRicetta")->isHidden());
            Scegli(f, "cbTipologia", "Ripetibile");
            // Choosing Ripetibile locks the pack count.
            QVERIFY(!Figlio<QSpinBox>(f, "DBNConfezioni")->isEnabled());
            // By principle: no product needed, a principle is.
            QCOMPARE(Figlio<QComboBox>(f, "cbModalita")->currentIndex(), 1);
            QVERIFY(Figlio<QLineEdit>(f, "edFarmaco")->isHidden());
            // Confirming without a principle is refused: the form stays open, and the message is
            // checked after the list's press returns.
            Premi(f, "btConferma");
            QVERIFY(f->isVisible());
            QuandoAperto<TfrmSelezionaPrincipioAttivo>([](TfrmSelezionaPrincipioAttivo *s) {
                // 'MOXICIL' finds 'amoxicillina', so the search ignores case and matches inside a
                // word.
                Scrivi(s, "edCerca", "MOXICIL");
                Premi(s, "btSeleziona");
            });
            Premi(f, "btPrincipioAttivo");
            QCOMPARE(Figlio<QLineEdit>(f, "edPrincipioAttivo")->text(), QStringLiteral("amoxicillina"));
            Premi(f, "btConferma");
        });
        Premi(lista, "SBNuovo");
        QVERIFY(a().risposte().mostrato("Selezionare un principio attivo!"));
        // Stored with no product (IDFarmaco 0), principle 990001, the personal pad (RicettarioSSN
        // 0) and TipologiaPrescrizione 1 for Ripetibile.
        QCOMPARE(a().valore("SELECT COUNT(*) FROM \"Terapie\" WHERE \"IDPaziente\" = ? AND \"CodicePA\" = 990001 AND "
                            "\"IDFarmaco\" = 0 AND \"ModalitaPrescrizione\" = 1 AND \"RicettarioSSN\" = 0 AND "
                            "\"TipologiaPrescrizione\" = 1",
                            {paziente})
                     .toInt(),
                 1);
        // With no product, the formatted drug column shows the principle's description.
        QCOMPARE(lista->qDaStampare()->value("FarmacoFormattato").toString(), QStringLiteral("amoxicillina"));
        // Prescribed by principle, it is checked through its principle (and its products' class).
        QVERIFY(a().risposte().mostrato("Attenzione : il farmaco amoxicillina (principio attivo amoxicillina"));
        QVERIFY(a().risposte().mostrato("(allergia: il farmaco appartiene alla classe ATC J01C)."));
    }

    void replicaENota()
    {
        m_cartella = std::make_unique<CartellaAperta>(1, "Verdi", "Paola", "1970-03-04");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
        const int paziente = m_cartella->paziente();
        // The product's NotePrescrizione '901' points at this Tabelle row, whose description gives
        // the note and its parts 1 and 48.
        QVERIFY(a().esegui("INSERT INTO \"Tabelle\" (\"TipoTabella\", \"CodiceElemento\", \"Descrizione\") VALUES "
                           "('28', '901', 'Nota 1/48: gastroprotezione')"));
        QVERIFY(a().esegui("INSERT INTO \"Farmaci\" (\"CodiceProdotto\", \"Descrizione\", \"Classe\", \"NotePrescrizione\") "
                           "VALUES (900000019, 'GASTRO*14CPR', 'A', '901')"));
        // The note's RTF file takes its name from the note code, CUF901.rtf, inside the notes
        // folder.
        QVERIFY(QDir().mkpath(CartellaNoteCuf()));
        QFile nota(CartellaNoteCuf() + "/CUF901.rtf");
        QVERIFY(nota.open(QIODevice::WriteOnly));
        nota.write("{\\rtf1\\ansi Farmaco a carico\\par del SSN solo per le indicazioni\\par}");
        nota.close();
        // A therapy with the income exemption, to repeat.
        QVERIFY(a().esegui("INSERT INTO \"Terapie\" (\"IDPaziente\", \"DataInizio\", \"IDFarmaco\", \"ModalitaPrescrizione\", "
                           "\"Continuativa\", \"DaStampare\", \"nGiorni\", \"NConfezioni\", \"Posologia\", "
                           "\"EsenzionePerReddito\", \"RicettarioSSN\") VALUES (?, '2020-01-01', 900000019, 0, 1, 0, 0, 3, '1 cp', 1, 1)",
                           {paziente}));
        FarmaciProva farmaci;
        farmaci.codice = 900000019;
        farmaci.nome = "GASTRO 14 CPR";
        m_cartella->principale().ApriVoce(VoceCartella::Terapie);
        auto *lista = m_cartella->figlio<TfrmTerapie>();
        QVERIFY(lista);
        QCOMPARE(lista->qPrescritte()->count(), 1);
        QuandoAperto<TfrmModificaTerapia>([](TfrmModificaTerapia *f) {
            QCOMPARE(f->windowTitle(), QStringLiteral("Nuova Prescrizione"));
            // The repeat does not carry the income exemption over.
            QVERIFY(!Figlio<QCheckBox>(f, "DBEsenzionePerReddito")->isChecked());
            QCOMPARE(Figlio<QPushButton>(f, "btNota")->text(), QStringLiteral("Nota 1"));
            // The product chosen again: its note leaves the class to the doctor.
            Figlio<QLineEdit>(f, "edFarmaco")->setReadOnly(false);
            QuandoAperto<TfrmVisNoteCuf>([](TfrmVisNoteCuf *n) {
                auto *note = Figlio<QComboBox>(n, "cbNota");
                QCOMPARE(note->count(), 2);
                // Picking index 1 of the two entries and then btClasseC gives class C and note
                // '48'.
                note->setCurrentIndex(1);
                Premi(n, "btClasseC");
            });
            Premi(f, "btFarmaco");
            QCOMPARE(Figlio<QLabel>(f, "lbClasse")->text(), QStringLiteral("C"));
            QCOMPARE(Figlio<QPushButton>(f, "btNota")->text(), QStringLiteral("48"));
            Premi(f, "btConferma");
        });
        Premi(lista, "SBReplica");
        // Expected '3 1 cp 0 C 2 1': packs, dosage and continuative kept from the source;
        // exemption cleared; class C and note index 2 from the note window.
        QCOMPARE(a().valore("SELECT \"NConfezioni\" || ' ' || \"Posologia\" || ' ' || \"EsenzionePerReddito\" || ' ' || "
                            "\"ClasseSelezionata\" || ' ' || \"IndiceNota\" || ' ' || \"Continuativa\" FROM \"Terapie\" "
                            "WHERE \"IDPaziente\" = ? AND \"DaStampare\" = 1",
                            {paziente})
                     .toString(),
                 QStringLiteral("3 1 cp 0 C 2 1"));
    }

    void avvisoInterazioni()
    {
        m_cartella = std::make_unique<CartellaAperta>(1, "Verdi", "Paola", "1970-03-04");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
        const int paziente = m_cartella->paziente();
        QVERIFY(a().esegui("INSERT INTO \"Principi Attivi\" (\"Codice\", \"Descrizione\") VALUES (990001, 'amoxicillina'), "
                           "(990003, 'warfarin')"));
        QVERIFY(a().esegui("INSERT INTO \"Farmaci\" (\"CodiceProdotto\", \"Descrizione\", \"PrincipioAttivo\", \"ATCGMP\") "
                           "VALUES (900000011, 'AMOXIL*12CPR 1G', 990001, 'J01CA04'), (900000016, 'COUMADIN*30CPR 5MG', 990003, 'B01AA03')"));
        // The interaction row lists warfarin first, yet prescribing amoxicillin finds it, so the
        // pair is matched in either order.
        QVERIFY(a().esegui("INSERT INTO \"Interazioni\" (\"CodicePrincipio1\", \"CodicePrincipio2\", \"Descrizione\") "
                           "VALUES (990003, 990001, 'Effetto anticoagulante aumentato')"));
        // A running continuative therapy with the other drug, already printed (DaStampare 0),
        // which the new product is checked against.
        QVERIFY(a().esegui("INSERT INTO \"Terapie\" (\"IDPaziente\", \"DataInizio\", \"IDFarmaco\", \"ModalitaPrescrizione\", "
                           "\"Continuativa\", \"DaStampare\", \"nGiorni\") VALUES (?, '2024-01-01', 900000016, 0, 1, 0, 0)",
                           {paziente}));
        const Avviso avviso = prescriviConAvviso(900000011, "AMOXIL 12 CPR 1 G");
        QCOMPARE(avviso.titolo, QStringLiteral("Possibile interazione rilevata per il farmaco AMOXIL 12 CPR 1 G"));
        // One row: the running therapy's product, its principle and the interaction description.
        QCOMPARE(avviso.righe, QStringList{"COUMADIN 30 CPR 5 MG|warfarin|Effetto anticoagulante aumentato"});
        QCOMPARE(avviso.tabella, QStringLiteral("Interazioni controllate con la tabella delle interazioni del fornitore dei dati."));
        // With a supplier row present, no unavailability message is shown.
        QVERIFY(!a().risposte().mostrato("Controllo interazioni non disponibile"));
    }

    // Out of the box: simvastatin prescribed while clarithromycin runs is stopped by the
    // archive's starting table, which the warning names.
    void interazioneTabellaIniziale()
    {
        m_cartella = std::make_unique<CartellaAperta>(1, "Verdi", "Zoè", "1950-05-03");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
        const int paziente = m_cartella->paziente();
        // No Interazioni rows are added here; the match comes from the archive's own starting
        // table.
        QVERIFY(a().esegui("INSERT INTO \"Principi Attivi\" (\"Codice\", \"Descrizione\") VALUES (990007, 'simvastatina'), "
                           "(990008, 'claritromicina')"));
        QVERIFY(a().esegui("INSERT INTO \"Farmaci\" (\"CodiceProdotto\", \"Descrizione\", \"PrincipioAttivo\", \"ATCGMP\") "
                           "VALUES (900000022, 'SIMVASTATINA*28CPR 20MG', 990007, 'C10AA01'), "
                           "(900000023, 'CLARITROMICINA*14CPR 500MG', 990008, 'J01FA09')"));
        // A 7-day therapy started two days ago by the real date, so it is still running today.
        QVERIFY(a().esegui("INSERT INTO \"Terapie\" (\"IDPaziente\", \"DataInizio\", \"IDFarmaco\", \"ModalitaPrescrizione\", "
                           "\"Continuativa\", \"DaStampare\", \"nGiorni\") VALUES (?, ?, 900000023, 0, 0, 0, 7)",
                           {paziente, QDate::currentDate().addDays(-2).toString(Qt::ISODate)}));
        const Avviso avviso = prescriviConAvviso(900000022, "SIMVASTATINA 28 CPR 20 MG");
        // This table gives five columns, adding severity and source to the three of the supplier
        // case.
        QCOMPARE(avviso.intestazioni, (QStringList{"Farmaco", "Principio Attivo", "Gravità", "Interazione", "Fonte"}));
        QCOMPARE(avviso.righe.size(), 1);
        const QStringList riga = avviso.righe.value(0).split('|');
        QCOMPARE(riga.mid(0, 3), (QStringList{"CLARITROMICINA 14 CPR 500 MG", "claritromicina", "Controindicata"}));
        // Only the start of the interaction text is compared.
        QVERIFY2(riga.value(3).startsWith("Simvastatina o lovastatina con un forte inibitore del CYP3A4"), qPrintable(riga.value(3)));
        QVERIFY2(riga.value(4).startsWith("Phansalkar et al., JAMIA 2012"), qPrintable(riga.value(4)));
        const QString tabella = avviso.tabella;
        QVERIFY2(tabella.startsWith("Interazioni controllate con la tabella iniziale di Velmora"), qPrintable(tabella));
        QVERIFY(!a().risposte().mostrato("Controllo interazioni non disponibile"));
    }

    // A new archive has no note files: the note still shows its number, the drugs it
    // covers and where its text is published; a note the catalogue lacks is said missing.
    void notaSenzaTesto()
    {
        m_cartella = std::make_unique<CartellaAperta>(1, "Verdi", "Zoè", "1950-05-03");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
        QString titolo, testo;
        // The note window's title and text are captured, then reject() closes it.
        QuandoAperto<TfrmVisNoteCuf>([&](TfrmVisNoteCuf *f) {
            titolo = f->windowTitle();
            testo = Figlio<QTextBrowser>(f, "RichView")->toPlainText();
            f->reject();
        });
        // A new archive has no file for note '01', yet a text is still built for it.
        MostraNotaCUF(QStringLiteral("01"));
        QCOMPARE(titolo, QStringLiteral("Nota 01"));
        for (const char *atteso : {"Nota 01 (AIFA)", "pantoprazolo", "https://www.aifa.gov.it/note-aifa"})
            QVERIFY2(testo.contains(QString::fromUtf8(atteso)), qPrintable(testo));
        QVERIFY(!a().risposte().mostrato("Impossibile trovare la nota specificata"));
        // 'Z9' is not in the catalogue, so the missing-note message is shown.
        MostraNotaCUF(QStringLiteral("Z9"));
        QVERIFY(a().risposte().mostrato("Impossibile trovare la nota specificata"));
    }

    void terminaERegole()
    {
        m_cartella = std::make_unique<CartellaAperta>(1, "Verdi", "Paola", "1970-03-04");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
        const int paziente = m_cartella->paziente();
        // A continuative therapy started ten days ago, with no product (IDFarmaco 0).
        QVERIFY(a().esegui("INSERT INTO \"Terapie\" (\"IDPaziente\", \"DataInizio\", \"IDFarmaco\", \"ModalitaPrescrizione\", "
                           "\"Continuativa\", \"DaStampare\", \"nGiorni\") VALUES (?, ?, 0, 0, 1, 0, 0)",
                           {paziente, QDate::currentDate().addDays(-10).toString(Qt::ISODate)}));
        // One over long ago: shown only with every therapy.
        QVERIFY(a().esegui("INSERT INTO \"Terapie\" (\"IDPaziente\", \"DataInizio\", \"IDFarmaco\", \"ModalitaPrescrizione\", "
                           "\"Continuativa\", \"DaStampare\", \"nGiorni\") VALUES (?, '2020-01-01', 0, 0, 0, 0, 5)",
                           {paziente}));
        m_cartella->principale().ApriVoce(VoceCartella::Terapie);
        auto *lista = m_cartella->figlio<TfrmTerapie>();
        QVERIFY(lista);
        // 'In progress only' starts checked: 1 of the 2 therapies is shown.
        QCOMPARE(lista->qPrescritte()->count(), 1);
        Figlio<QCheckBox>(lista, "cbSoloInCorso")->setChecked(false);
        QCOMPARE(lista->qPrescritte()->count(), 2);
        Figlio<QCheckBox>(lista, "cbSoloInCorso")->setChecked(true);
        QCOMPARE(lista->qPrescritte()->count(), 1);
        // Ending the continuative therapy makes it non-continuative with nGiorni set to the days
        // since its start, here 10.
        Premi(lista, "SBTermina");
        QCOMPARE(a().valore("SELECT \"nGiorni\" FROM \"Terapie\" WHERE \"IDPaziente\" = ? AND \"DataInizio\" > '2020-01-01' AND \"Continuativa\" = 0", {paziente}).toInt(), 10);
        // The current row is no longer continuative, so a second end is refused.
        Premi(lista, "SBTermina");
        QVERIFY(a().risposte().mostrato("E' possibile terminare solo una terapia continuativa."));
    }

    void eliminaRifiutata()
    {
        // A therapy whose delete the archive refuses keeps its diary row too, and the
        // doctor is told.
        m_cartella = std::make_unique<CartellaAperta>(1, "Verdi", "Paola", "1970-03-04");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
        const int paziente = m_cartella->paziente();
        QVERIFY(a().esegui("INSERT INTO \"Terapie\" (\"IDPaziente\", \"DataInizio\", \"IDFarmaco\", \"ModalitaPrescrizione\", "
                           "\"Continuativa\", \"DaStampare\", \"nGiorni\") VALUES (?, ?, 44155024, 0, 1, 0, 0)",
                           {paziente, QDate::currentDate().addDays(-10).toString(Qt::ISODate)}));
        QString errore;
        // Builds the diary row for the therapy, so its deletion has a diary row to remove.
        QVERIFY2(DatiTerapie::AggiornaDiario(a().clinica(), paziente, &errore), qPrintable(errore));
        m_cartella->principale().ApriVoce(VoceCartella::Terapie);
        auto *lista = m_cartella->figlio<TfrmTerapie>();
        QVERIFY(lista);
        auto diario = [&] {
            return a().valore("SELECT COUNT(*) FROM \"Diario Clinico\" WHERE \"IDPaziente\" = ? AND \"CodiceEvento\" = 2",
                              {paziente})
                .toInt();
        };
        QCOMPARE(diario(), 1);
        // Installs a rule named 'rifiuto' that makes DELETE on Terapie fail with 'scrittura
        // rifiutata'.
        QVERIFY(DatiProva::RifiutaScrittura(a().clinica(), "rifiuto", "Terapie", "DELETE", {}, "scrittura rifiutata"));
        a().risposte().rispondi("Vuoi eliminare la terapia selezionata ?", mrYes);
        Premi(lista, "SBEliminaTerapia");
        // The rule is lifted before the checks; the message and the unchanged counts show that
        // neither the therapy nor its diary row went.
        QVERIFY(DatiProva::TogliRifiuto(a().clinica(), "rifiuto", "Terapie"));
        QVERIFY(a().risposte().mostrato("scrittura rifiutata"));
        QCOMPARE(m_cartella->conta("Terapie"), 1);
        QCOMPARE(diario(), 1);
        // Allowed, both go.
        Premi(lista, "SBEliminaTerapia");
        QCOMPARE(m_cartella->conta("Terapie"), 0);
        QCOMPARE(diario(), 0);
    }

    // Two prescriptions of one pack each print on one SSN form, to PDF; a cancelled or
    // failed print leaves both pending, and the form's header is read back in its boxes.
    void stampaSSN()
    {
        m_cartella = std::make_unique<CartellaAperta>(1, "Rossi", "Mario", "1980-01-01");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
        const int paziente = m_cartella->paziente();
        // Clock fixed to 9 March 2026, so the date boxes must read 090326.
        Orologio::Imposta(QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
        QVERIFY(a().esegui("UPDATE \"Anagrafica\" SET \"ASL_codice_fiscale\" = 'RSSMRA80A01H501U', "
                           "\"Residenza_indirizzo\" = 'Via Roma', \"Residenza_numero\" = '3' WHERE \"IDPaziente\" = ?",
                           {paziente}));
        // The doctor's stamp text, looked for as 'Dott.' in the stamp area.
        QVERIFY(a().esegui("UPDATE \"Medici\" SET \"Timbro\" = 'Dott. Luca Bianchi' WHERE \"IDMedico\" = ?", {IDMedicoCorrente}));
        QVERIFY(a().esegui("INSERT INTO \"Principi Attivi\" (\"Codice\", \"Descrizione\") VALUES (990001, 'amoxicillina')"));
        for (const auto &[codice, nome] : {std::pair{12345, "ALFA*20CPR"}, {23456, "BETA*10FL"}})
            QVERIFY(a().esegui("INSERT INTO \"Farmaci\" (\"CodiceProdotto\", \"Descrizione\", \"PrincipioAttivo\", \"Classe\") "
                               "VALUES (?, ?, 990001, 'A')",
                               {codice, QString::fromLatin1(nome)}));
        // Two pending SSN prescriptions of one pack each, enough for one form.
        for (int codice : {12345, 23456})
            QVERIFY(a().esegui("INSERT INTO \"Terapie\" (\"IDPaziente\", \"DataInizio\", \"IDFarmaco\", \"ModalitaPrescrizione\", "
                               "\"NConfezioni\", \"nGiorni\", \"RicettarioSSN\", \"DaStampare\") VALUES (?, '2026-03-09', ?, 0, 1, 10, 1, 1)",
                               {paziente, codice}));
        m_cartella->principale().ApriVoce(VoceCartella::Terapie);
        auto *lista = m_cartella->figlio<TfrmTerapie>();
        QVERIFY(lista);
        auto *ssn = Figlio<QToolButton>(lista, "btStampaSSN");
        // Both fit one form, so the SSN button counts 1; the personal button counts 0 and is
        // disabled.
        QCOMPARE(ssn->text(), QStringLiteral("SSN     (1)"));
        QVERIFY(ssn->isEnabled());
        QCOMPARE(Figlio<QToolButton>(lista, "btStampaPersonale")->text(), QStringLiteral("Personale (0)"));
        QVERIFY(!Figlio<QToolButton>(lista, "btStampaPersonale")->isEnabled());
        // The PDF action's name follows the same button-name-plus-output-value pattern.
        auto *pdf = lista->findChild<QAction *>(QStringLiteral("btStampaSSN_%1").arg(int(UscitaStampa::PDF)));
        QVERIFY(pdf);
        const auto inAttesa = [&] {
            return a().valore("SELECT COUNT(*) FROM \"Terapie\" WHERE \"IDPaziente\" = ? AND \"DaStampare\" = 1", {paziente}).toInt();
        };

        QTemporaryDir cartella;
        QString file;
        // The callback returns whatever file holds at each trigger, starting from an empty string.
        Stampa::ImpostaSceltaFile([&file](const QString &, const QString &, const QString &) { return file; });
        // No file chosen: nothing printed, nothing moved, nothing said.
        pdf->trigger();
        QCOMPARE(inAttesa(), 2);
        QVERIFY(!a().risposte().mostrato("Errrore"));
        // A file that cannot be written: said, and nothing moved.
        file = cartella.filePath("manca/ricette.pdf");
        pdf->trigger();
        QVERIFY(a().risposte().mostrato("Errrore durante la stampa delle ricette."));
        QCOMPARE(inAttesa(), 2);
        QCOMPARE(lista->qDaStampare()->count(), 2);

        file = cartella.filePath("ricette.pdf");
        pdf->trigger();
        Stampa::ImpostaSceltaFile(nullptr);
        // Only a successful write marks both prescriptions as printed.
        QCOMPARE(inAttesa(), 0);
        QCOMPARE(lista->qDaStampare()->count(), 0);
        // Each printed prescription gets its own diary row with event 2.
        QCOMPARE(a().valore("SELECT COUNT(*) FROM \"Diario Clinico\" WHERE \"IDPaziente\" = ? AND \"CodiceEvento\" = 2", {paziente})
                     .toInt(),
                 2);
        QCOMPARE(ssn->text(), QStringLiteral("SSN     (0)"));
        QVERIFY(!ssn->isEnabled());

        const QList<PaginaPdf> pagine = leggiPdf(file);
        QCOMPARE(pagine.size(), 1);
        const PaginaPdf &p = pagine.first();
        // A word that starts with testo inside the field's box (cm from the sheet's corner).
        const auto nelCampo = [&p](const QString &testo, double sx, double sup, double larghezza, double altezza) {
            const double pt = 72 / 2.54;
            for (const Parola &w : p.parole)
                if (w.testo.startsWith(testo) && w.xMin >= sx * pt - 1 && w.xMin <= (sx + larghezza) * pt
                    && w.yMin >= sup * pt - 1 && w.yMax <= (sup + altezza) * pt + 1)
                    return true;
            for (const Parola &w : p.parole)
                if (w.testo.startsWith(testo))
                    qInfo() << testo << "found at" << w.xMin / pt << w.yMin / pt << w.xMax / pt << w.yMax / pt << "cm";
            return false;
        };
        QVERIFY(nelCampo("X", 18.70, 0.40, 0.60, 0.60));                  // Stampa PC
        QVERIFY(nelCampo("Rossi", 0.50, 0.50, 8.00, 0.50));               // Assistito
        QVERIFY(nelCampo("Via", 0.50, 1.40, 8.00, 0.50));                 // Indirizzo
        // A 16-character code in boxes 8.40/16 = 0.525 cm wide: the first starts at 10.45 cm and
        // the last at 10.45 + 15 × 0.525 = 18.325 cm.
        QVERIFY(nelCampo("R", 10.45, 3.05, 8.40 / 16, 0.60));             // first box of the tax code
        QVERIFY(nelCampo("U", 10.45 + 15 * 8.40 / 16, 3.05, 8.40 / 16, 0.60));   // and its last
        // Six date boxes 3.35/6 ≈ 0.558 cm wide: '0' in the first and '6' in the sixth, at about
        // 12.89 cm.
        QVERIFY(nelCampo("0", 10.10, 8.70, 3.35 / 6, 0.60));              // Data: 090326
        QVERIFY(nelCampo("6", 10.10 + 5 * 3.35 / 6, 8.70, 3.35 / 6, 0.60));
        QVERIFY(nelCampo("X", 0.70, 4.00, 0.60, 0.60));                   // Non Esente
        QVERIFY(nelCampo("Dott.", 14.00, 7.00, 4.00, 0.60));              // the stamp
        // Three boxes 1.70/3 ≈ 0.567 cm wide; the '2' sits in the third, at about 2.88 cm.
        QVERIFY(nelCampo("0", 1.75, 8.70, 1.70 / 3, 0.60));               // Confezioni: 002
        QVERIFY(nelCampo("2", 1.75 + 2 * 1.70 / 3, 8.70, 1.70 / 3, 0.60));
        // The drug text starts after its bar code.
        QVERIFY(nelCampo("BETA", 0.80 + 4.1, 5.10, 8.6, 0.70) || nelCampo("ALFA", 0.80 + 4.1, 5.10, 8.6, 0.70));
        // No drug text starts within the first 4 cm, where the bar code is.
        QVERIFY(!nelCampo("ALFA", 0.80, 5.10, 4.0, 0.70));
    }

    // Nine personal prescriptions print on two pages of the pad's template (8 + 1).
    void stampaPersonale()
    {
        m_cartella = std::make_unique<CartellaAperta>(1, "Rossi", "Mario", "1980-01-01");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
        const int paziente = m_cartella->paziente();
        QVERIFY(a().esegui("INSERT INTO \"Principi Attivi\" (\"Codice\", \"Descrizione\") VALUES (990001, 'amoxicillina')"));
        // Prescription i has i packs; the ninth has TipologiaPrescrizione 1 (repeatable) and the
        // others 0, all on the personal pad and pending print.
        for (int i = 1; i <= 9; ++i)
            QVERIFY(a().esegui("INSERT INTO \"Terapie\" (\"IDPaziente\", \"DataInizio\", \"CodicePA\", \"ModalitaPrescrizione\", "
                               "\"NConfezioni\", \"nGiorni\", \"Posologia\", \"RicettarioSSN\", \"TipologiaPrescrizione\", "
                               "\"DaStampare\") VALUES (?, '2026-03-09', 990001, 1, ?, 7, '1 cpr', 0, ?, 1)",
                               {paziente, i, i == 9 ? 1 : 0}));
        m_cartella->principale().ApriVoce(VoceCartella::Terapie);
        auto *lista = m_cartella->figlio<TfrmTerapie>();
        QVERIFY(lista);
        // Eight normal ones fill a page; the repeatable one has a page of its own.
        QCOMPARE(Figlio<QToolButton>(lista, "btStampaPersonale")->text(), QStringLiteral("Personale (2)"));
        QCOMPARE(Figlio<QToolButton>(lista, "btStampaSSN")->text(), QStringLiteral("SSN     (0)"));
        QTemporaryDir cartella;
        const QString file = cartella.filePath("personale.pdf");
        Stampa::ImpostaSceltaFile([&file](const QString &, const QString &, const QString &) { return file; });
        lista->findChild<QAction *>(QStringLiteral("btStampaPersonale_%1").arg(int(UscitaStampa::PDF)))->trigger();
        Stampa::ImpostaSceltaFile(nullptr);
        // A written file clears every pending prescription.
        QCOMPARE(a().valore("SELECT COUNT(*) FROM \"Terapie\" WHERE \"IDPaziente\" = ? AND \"DaStampare\" = 1", {paziente}).toInt(), 0);
        const QList<PaginaPdf> pagine = leggiPdf(file);
        QCOMPARE(pagine.size(), 2);
        const auto testo = [](const PaginaPdf &p) {
            QStringList parole;
            for (const Parola &w : p.parole)
                parole << w.testo;
            return parole.join(QLatin1Char(' '));
        };
        // Page one holds prescriptions 1 to 8, shown by the 8 packs of the last one; page two
        // holds the ninth.
        QVERIFY2(testo(pagine[0]).contains(QStringLiteral("amoxicillina - Confezioni : 8")), qPrintable(testo(pagine[0])));
        QVERIFY(testo(pagine[0]).contains(QStringLiteral("Posologia : 1 cpr x 7 giorni")));
        QVERIFY(testo(pagine[0]).contains(QStringLiteral("Rossi")));
        // The repeatable heading appears only on the ninth prescription's page.
        QVERIFY(!testo(pagine[0]).contains(QStringLiteral("RIPETIBILE")));
        QVERIFY(testo(pagine[1]).contains(QStringLiteral("amoxicillina - Confezioni : 9")));
        QVERIFY(testo(pagine[1]).contains(QStringLiteral("RICETTA RIPETIBILE")));
    }
};

QTEST_MAIN(TestUTerapie)
#include "tst_UTerapie.moc"
