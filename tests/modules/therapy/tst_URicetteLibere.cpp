/*
 * Exercises the free prescription list and its editor on a fresh patient record. The clock is
 * fixed at a set moment for each test so stored and printed dates stay stable. Printing goes
 * through the editor's PDF menu action, with a callback supplying the file name in place of the
 * save dialog. The PDF is read back as positioned words. The tests check what the archive stores,
 * what reaches the clinical diary, and where the words land on the page.
 */
#include "app/UPrincipale.h"
#include "core/Orologio.h"
#include "core/UGlobal.h"
#include "modules/therapy/UModificaRicettaLibera.h"
#include "modules/therapy/URicetteLibere.h"
#include "support/CartellaTest.h"
#include "support/FileProva.h"
#include "support/Modale.h"
#include "ui/AnteprimaStampa.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

// Free prescriptions: written, printed on the pad chosen, kept in the list and the
// clinical diary; the SSN form prints the exemption the patient was assigned.
using namespace AzioniForm;

class TestURicetteLibere : public QObject
{
    Q_OBJECT

    std::unique_ptr<CartellaAperta> m_cartella;
    ArchivioTemporaneo &a() { return m_cartella->archivio(); }
    // One temporary directory for the whole test object; each test writes a PDF with its own file
    // name into it.
    QTemporaryDir m_cartellaPdf;

    // Joins a page's words with single spaces, so printed line breaks compare as spaces:
    // 'unguento' on its own line still matches 'Preparazione galenica unguento 50 g'.
    static QString testoPagina(const PaginaPdf &p)
    {
        QStringList parole;
        for (const Parola &w : p.parole)
            parole << w.testo;
        return parole.join(QLatin1Char(' '));
    }

    // The editor filled and printed to PDF through the print button's menu.
    void stampa(TfrmModificaRicettaLibera *f, const QString &file)
    {
        // The callback ignores its three arguments and returns the given path, replacing the save
        // dialog's answer.
        Stampa::ImpostaSceltaFile([file](const QString &, const QString &, const QString &) { return file; });
        // The menu action's object name is the button name followed by the PDF output's integer
        // value.
        f->findChild<QAction *>(QStringLiteral("btConferma_%1").arg(int(UscitaStampa::PDF)))->trigger();
        // Clearing the callback keeps it from reaching later prints.
        Stampa::ImpostaSceltaFile(nullptr);
    }

private slots:
    void init()
    {
        m_cartella = std::make_unique<CartellaAperta>(1, "Rossi", "Mario", "1980-01-01");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
        // Cleanup restores the clock that is set here.
        Orologio::Imposta(QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
    }
    void cleanup()
    {
        m_cartella.reset();
        Orologio::Ripristina();
    }

    void personale()
    {
        const int paziente = m_cartella->paziente();
        m_cartella->principale().ApriVoce(VoceCartella::RicettaLibera);
        auto *lista = m_cartella->figlio<TfrmRicetteLibere>();
        QVERIFY(lista);
        const QString file = m_cartellaPdf.filePath("libera.pdf");
        QuandoAperto<TfrmModificaRicettaLibera>([&](TfrmModificaRicettaLibera *f) {
            QCOMPARE(f->windowTitle(), QStringLiteral("Nuova Ricetta"));
            QVERIFY(Figlio<QRadioButton>(f, "rbRicettarioPersonale")->isChecked());
            // The SSN form's own boxes are not offered for the personal pad.
            QVERIFY(!Figlio<QComboBox>(f, "cbPriorita")->isVisibleTo(f));
            Figlio<QPlainTextEdit>(f, "DBTestoLibero")->setPlainText(QStringLiteral("Preparazione galenica\nunguento 50 g"));
            stampa(f, file);
        });
        Premi(lista, "SBNuovo");
        QCOMPARE(lista->qRicette()->count(), 1);
        // RicettarioSSN 0 is the personal pad.
        QCOMPARE(a().valore("SELECT \"RicettarioSSN\" FROM \"RicetteLibere\" WHERE \"IDPaziente\" = ?", {paziente}).toInt(), 0);
        // Diary event 5 holds only the first line of the text, after a 'Ricetta libera : ' prefix.
        QCOMPARE(a().valore("SELECT \"Descrizione\" FROM \"Diario Clinico\" WHERE \"IDPaziente\" = ? AND \"CodiceEvento\" = 5",
                            {paziente})
                     .toString(),
                 QStringLiteral("Ricetta libera : Preparazione galenica"));
        const QList<PaginaPdf> pagine = leggiPdf(file);
        QCOMPARE(pagine.size(), 1);
        QVERIFY2(testoPagina(pagine[0]).contains(QStringLiteral("Preparazione galenica unguento 50 g")),
                 qPrintable(testoPagina(pagine[0])));
    }

    void ssnConEsenzione()
    {
        const int paziente = m_cartella->paziente();
        QVERIFY(a().esegui("UPDATE \"Anagrafica\" SET \"ASL_codice_fiscale\" = 'RSSMRA80A01H501U' WHERE \"IDPaziente\" = ?", {paziente}));
        QVERIFY(a().esegui("INSERT INTO \"ListaEsenzioni\" (\"IDEsenzione\", \"Codice\", \"Descrizione\") VALUES (9001, '031', 'Ipertensione')"));
        // The assigned code '0A31' differs from the list code '031'; the combo and the printout
        // are both expected to show the assigned one.
        QVERIFY(a().esegui("INSERT INTO \"Esenzioni\" (\"IDPaziente\", \"IDEsenzione\", \"CodiceAssegnato\") VALUES (?, 9001, '0A31')",
                           {paziente}));
        m_cartella->principale().ApriVoce(VoceCartella::RicettaLibera);
        auto *lista = m_cartella->figlio<TfrmRicetteLibere>();
        QVERIFY(lista);
        const QString file = m_cartellaPdf.filePath("ssn.pdf");
        QuandoAperto<TfrmModificaRicettaLibera>([&](TfrmModificaRicettaLibera *f) {
            Figlio<QRadioButton>(f, "rbRicettarioSSN")->setChecked(true);
            QVERIFY(Figlio<QComboBox>(f, "cbPriorita")->isVisibleTo(f));
            // The two literal halves join into one overlong word with no space, followed by '
            // fine', to force a cut at the field's edge.
            Figlio<QPlainTextEdit>(f, "DBTestoLibero")
                ->setPlainText(QStringLiteral("Visita\nAerosol Superlunghissimaparolachenonstainunarigasolaneppuresolaperchetroppolungadavvero"
                                              "Superlunghissimaparolachenonstainunarigasolaneppuresolaperchetroppolungadavvero fine"));
            Scegli(f, "cbPriorita", "Breve");
            Scegli(f, "cbEsenzione", "0A31 - Ipertensione");
            // Not a number: refused, and nothing is saved or printed.
            Scrivi(f, "edNConfezioni", QStringLiteral("due"));
            stampa(f, file);
            // The form stays open after the refusal, so the second stampa call acts on the same
            // editor.
            QVERIFY(a().risposte().mostrato("Il numero dei pezzi non è valido !"));
            QVERIFY(f->isVisible());
            Scrivi(f, "edNConfezioni", QStringLiteral("2"));
            stampa(f, file);
        });
        Premi(lista, "SBNuovo");
        QCOMPARE(a().valore("SELECT \"NConfezioni\" FROM \"RicetteLibere\" WHERE \"IDPaziente\" = ?", {paziente}).toInt(), 2);
        const QList<PaginaPdf> pagine = leggiPdf(file);
        QCOMPARE(pagine.size(), 1);
        const QString testo = testoPagina(pagine[0]);
        QVERIFY2(testo.contains(QStringLiteral("Visita")), qPrintable(testo));
        // The exemption is the code the patient was assigned, one character a box.
        QVERIFY2(testo.contains(QStringLiteral("0 A 3 1")) || testo.contains(QStringLiteral("0A31")), qPrintable(testo));
        // Points per centimetre, 72 / 2.54 ≈ 28.35, so a coordinate divided by pt is in cm; 5.8 cm
        // is about 164.4 pt.
        const double pt = 72 / 2.54;
        bool lunga = false, visita = false;
        for (const Parola &w : pagine[0].parole) {
            // The second line of the text on the second prescription line, the word
            // wider than the line on its own line after it, cut at the field's edge.
            if (w.testo == QLatin1String("Visita"))
                visita = std::abs(w.yMax / pt - 5.8) < 0.3;
            if (w.testo.startsWith(QLatin1String("Superlung")))
                lunga = w.yMin / pt > 6.4 && w.yMax / pt < 7.3;
        }
        QVERIFY(visita);
        QVERIFY(lunga);

        // A repeat keeps the text and exemption but not the priority.
        QuandoAperto<TfrmModificaRicettaLibera>([&](TfrmModificaRicettaLibera *f) {
            // Index 0 is the reset priority.
            QCOMPARE(Figlio<QComboBox>(f, "cbPriorita")->currentIndex(), 0);
            QCOMPARE(Figlio<QComboBox>(f, "cbEsenzione")->currentText(), QStringLiteral("0A31 - Ipertensione"));
            QVERIFY(Figlio<QPlainTextEdit>(f, "DBTestoLibero")->toPlainText().startsWith(QStringLiteral("Visita")));
            Premi(f, "btAnnulla");
        });
        Premi(lista, "SBReplica");
        // Cancelling the repeat adds no row.
        QCOMPARE(lista->qRicette()->count(), 1);

        // Deleted, it leaves the diary too.
        a().risposte().rispondi("Vuoi eliminare la ricetta selezionata ?", mrYes);
        // Deletes the list's current row, which is the only prescription.
        Premi(lista, "SBElimina");
        QCOMPARE(lista->qRicette()->count(), 0);
        QCOMPARE(a().valore("SELECT COUNT(*) FROM \"Diario Clinico\" WHERE \"IDPaziente\" = ? AND \"CodiceEvento\" = 5", {paziente})
                     .toInt(),
                 0);
    }
};

QTEST_MAIN(TestURicetteLibere)
#include "tst_URicetteLibere.moc"
