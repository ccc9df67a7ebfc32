/*
 * Tests the dialog that asks for non-standard field values and the template tree window
 * TfrmCertificatiVari, driving both through widgets and actions found by object name. initTestCase
 * makes the second of two patients current both in TPazienteCorrente and in the open patient's
 * data. init rebuilds the templates' folder before each test with one template under Lettere and
 * an empty category Vuota. Modal dialogs are answered by QuandoAperto handlers, and message boxes
 * by the archive's RispostaMessaggi, which replies to messages matching a given text and records
 * what was shown.
 */
#include "core/UGlobal.h"
#include "data/PazienteAperto.h"
#include "data/UDatiStile.h"
#include "modules/documents/Certificati.h"
#include "modules/documents/UCertificatiVari.h"
#include "modules/documents/URichiestaCampiNonStandard.h"
#include "modules/documents/WordProcessor.h"
#include "support/ArchivioTest.h"
#include "ui/PazienteCorrente.h"
#include "support/DocumentiProva.h"
#include "support/Modale.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QTreeWidget>
#include <QtTest>

// The template tree and the fields dialog, for the current patient (a second one in
// the archive); the word processor replaced by a recorder.
class TestUCertificatiVari : public QObject
{
    Q_OBJECT

    std::unique_ptr<ArchivioTemporaneo> m_archivio;
    // Recorder of the paths handed to the word processor; init clears its list.
    std::unique_ptr<EditorProva> m_editor;

    // Builds quanti fields named «voce 1», «voce 2» and so on, each with an empty value and -1 as
    // its third member.
    static QList<TCampoNonStandard> campi(int quanti)
    {
        QList<TCampoNonStandard> elenco;
        for (int i = 0; i < quanti; ++i)
            elenco.append({QStringLiteral("«voce %1»").arg(i + 1), QString(), -1});
        return elenco;
    }
    // Finds a QAction child by object name and reports whether it is enabled.
    static bool abilitata(TfrmCertificatiVari &f, const char *nome) { return Figlio<QAction>(&f, nome)->isEnabled(); }

private slots:
    void initTestCase()
    {
        m_archivio = std::make_unique<ArchivioTemporaneo>(1);
        QVERIFY2(m_archivio->pronto(), qPrintable(m_archivio->errore()));
        m_archivio->nuovoPaziente("Altri", "Ugo", {{"Maschio", 1}});
        const int paziente = m_archivio->nuovoPaziente("Santangelo", "Maria Grazia", {{"Maschio", 0}});
        // No main window here: the patient is made current as the list does it.
        TPazienteCorrente::Istanza()->Imposta(paziente);
        QVERIFY(DatiPaziente().ApriPaziente(paziente));
        m_editor = std::make_unique<EditorProva>();
    }
    void cleanupTestCase()
    {
        m_editor.reset();
        m_archivio.reset();
    }
    // Every test starts from the same tree: Lettere with Lettera.rvf, which holds the standard
    // «nome paziente» and the asked «motivo», and the empty Vuota.
    void init()
    {
        m_editor->aperti.clear();
        QDir(CartellaCertificati()).removeRecursively();
        QVERIFY(ScriviModello(CartellaCertificati() + QStringLiteral("/Lettere/Lettera.rvf"),
               QStringLiteral("<p>Cara <a href=\"campo:«nome paziente»\">x</a>, <a href=\"campo:«motivo»\">«motivo»</a></p>")));
        QDir().mkpath(CartellaCertificati() + QStringLiteral("/Vuota"));
    }

    // Labels show field names without guillemets (lbCampo1 reads voce 2) and focus starts on the
    // first edit; confirming copies the typed text into the list, and cancelling returns false and
    // keeps the list unchanged.
    void richiestaCampi()
    {
        QList<TCampoNonStandard> elenco = campi(2);
        // The handler is set up before Esegui, whose modal dialog stays open until the handler
        // clicks a button.
        QuandoAperto<TfrmRichiestaCampiNonStandard>([](TfrmRichiestaCampiNonStandard *f) {
            QCOMPARE(f->windowTitle(), QStringLiteral("Compilazione dei campi di \"Lettera\""));
            QCOMPARE(Figlio<QGroupBox>(f, "gbVoci")->title(), QStringLiteral("Voci da compilare"));
            QCOMPARE(Figlio<QLabel>(f, "lbCampo1")->text(), QStringLiteral("voce 2"));
            QCOMPARE(f->focusWidget(), Figlio<QLineEdit>(f, "edCampo0"));
            QTest::keyClicks(Figlio<QLineEdit>(f, "edCampo0"), QStringLiteral("Distorsione"));
            Figlio<QPushButton>(f, "btConferma")->click();
        });
        QVERIFY(TfrmRichiestaCampiNonStandard::Esegui(QStringLiteral("Lettera"), elenco));
        QCOMPARE(elenco.at(0).Valore, QStringLiteral("Distorsione"));
        QCOMPARE(elenco.at(1).Valore, QString());

        QuandoAperto<TfrmRichiestaCampiNonStandard>([](TfrmRichiestaCampiNonStandard *f) {
            QTest::keyClicks(Figlio<QLineEdit>(f, "edCampo1"), QStringLiteral("perso"));
            Figlio<QPushButton>(f, "btAnnulla")->click();
        });
        QVERIFY(!TfrmRichiestaCampiNonStandard::Esegui(QStringLiteral("Lettera"), elenco));
        // Text typed before cancelling is not kept.
        QCOMPARE(elenco.at(1).Valore, QString());
    }

    void richiestaCampiScorre_data()
    {
        QTest::addColumn<int>("quanti");
        QTest::addColumn<bool>("scorre");
        // Fifteen fields fit without vertical scrolling; sixteen give the area a scroll range.
        QTest::newRow("15 campi") << 15 << false;
        QTest::newRow("16 campi") << 16 << true;
    }
    void richiestaCampiScorre()
    {
        QFETCH(int, quanti);
        QFETCH(bool, scorre);
        TfrmRichiestaCampiNonStandard f(QStringLiteral("Lungo"), campi(quanti));
        f.show();
        // The scroll range is known only once the window is shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(Figlio<QScrollArea>(&f, "sbVoci")->verticalScrollBar()->maximum() > 0, scorre);
    }

    // The root offers neither rename nor delete; a template enables its commands.
    void statoDeiComandi()
    {
        TfrmCertificatiVari f;
        auto *albero = Figlio<QTreeWidget>(&f, "tvModelli");
        QCOMPARE(albero->topLevelItem(0)->text(0), QStringLiteral("Certificati"));
        // On opening, the root is selected, and its path comes back cleaned.
        QCOMPARE(f.Selezionato(), QDir::cleanPath(CartellaCertificati()));
        for (const char *nome : {"acRinominaCategoria", "acEliminaCategoria", "acCompila", "acApri", "acEliminaModello",
                                 "acRinominaModello"})
            QVERIFY2(!abilitata(f, nome), nome);
        QVERIFY(abilitata(f, "acNuovaCategoria"));
        QVERIFY(!Figlio<QPushButton>(&f, "btCompila")->isEnabled());

        QVERIFY(f.Seleziona(CartellaCertificati() + QStringLiteral("/Lettere")));
        QVERIFY(abilitata(f, "acRinominaCategoria") && abilitata(f, "acEliminaCategoria"));
        QVERIFY(!abilitata(f, "acCompila"));

        QVERIFY(f.Seleziona(CartellaCertificati() + QStringLiteral("/Lettere/Lettera.rvf")));
        // The template by its name, without the file's extension.
        QCOMPARE(albero->currentItem()->text(0), QStringLiteral("Lettera"));
        QVERIFY(abilitata(f, "acCompila") && abilitata(f, "acEliminaModello"));
        QVERIFY(Figlio<QPushButton>(&f, "btApriModello")->isEnabled());
        QVERIFY(!abilitata(f, "acEliminaCategoria"));
    }

    // For the non-empty Lettere the confirmation is answered yes, deletion fails with a message,
    // and the template stays; the empty Vuota is removed after the confirmation alone and can no
    // longer be selected.
    void eliminaCategoria()
    {
        TfrmCertificatiVari f;
        RispostaMessaggi &r = m_archivio->risposte();
        r.azzera();
        r.rispondi(QStringLiteral("Sei sicuro"), mrYes);
        QVERIFY(f.Seleziona(CartellaCertificati() + QStringLiteral("/Lettere")));
        Figlio<QAction>(&f, "acEliminaCategoria")->trigger();
        QVERIFY(r.mostrato(QStringLiteral("Impossibile eliminare la cartella. Assicurarsi che non contenga documenti.")));
        QVERIFY(QFileInfo::exists(CartellaCertificati() + QStringLiteral("/Lettere/Lettera.rvf")));

        r.azzera();
        QVERIFY(f.Seleziona(CartellaCertificati() + QStringLiteral("/Vuota")));
        Figlio<QAction>(&f, "acEliminaCategoria")->trigger();
        QCOMPARE(r.testi(), QStringList{QStringLiteral("Sei sicuro di voler eliminare la categoria selezionata ?")});
        QVERIFY(!QFileInfo::exists(CartellaCertificati() + QStringLiteral("/Vuota")));
        QVERIFY(!f.Seleziona(CartellaCertificati() + QStringLiteral("/Vuota")));
    }

    void nuovaCategoria_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("creata");
        QTest::newRow("valida") << "Idoneità" << true;
        QTest::newRow("risale") << "../Fuori" << false;
        QTest::newRow("vuota") << "" << false;
    }
    void nuovaCategoria()
    {
        QFETCH(QString, nome);
        QFETCH(bool, creata);
        TfrmCertificatiVari f;
        RispostaMessaggi &r = m_archivio->risposte();
        r.azzera();
        // Counts the direct subfolders of the templates' folder.
        const auto categorie = [] { return QDir(CartellaCertificati()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
        const qsizetype prima = categorie();
        QuandoAperto<QInputDialog>([nome](QInputDialog *d) {
            QCOMPARE(d->labelText(), QStringLiteral("Nome della categoria"));
            QCOMPARE(d->windowTitle(), QStringLiteral("Categoria"));
            d->setTextValue(nome);
            d->accept();
        });
        Figlio<QAction>(&f, "acNuovaCategoria")->trigger();
        // The invalid-name message appears exactly when no folder is created.
        QCOMPARE(r.mostrato(QStringLiteral("Il nome della cartella non è valido")), !creata);
        QCOMPARE(categorie(), prima + (creata ? 1 : 0));
        if (creata)
            QVERIFY(f.Seleziona(CartellaCertificati() + QLatin1Char('/') + nome));
        // A climbing name must not create Fuori under the archives' Documenti folder either.
        QVERIFY(!QFileInfo::exists(CartellaArchivi() + QStringLiteral("/Documenti/Fuori")));
    }

    // Compiling from the tree: the dialog asks the unknown field, the patient's name
    // is filled, the filled copy is opened.
    void compila()
    {
        TfrmCertificatiVari f;
        QVERIFY(f.Seleziona(CartellaCertificati() + QStringLiteral("/Lettere/Lettera.rvf")));
        QuandoAperto<TfrmRichiestaCampiNonStandard>([](TfrmRichiestaCampiNonStandard *d) {
            // «nome paziente» is filled from the patient, so only «motivo» is asked.
            QCOMPARE(Figlio<QLabel>(d, "lbCampo0")->text(), QStringLiteral("motivo"));
            Figlio<QLineEdit>(d, "edCampo0")->setText(QStringLiteral("controllo"));
            Figlio<QPushButton>(d, "btConferma")->click();
        });
        Figlio<QPushButton>(&f, "btCompila")->click();
        QCOMPARE(m_editor->aperti.size(), 1);
        const QString compilato = m_editor->aperti.first();
        // The filled letter is the patient's document, not a shared temporary file.
        QVERIFY2(compilato.startsWith(CartellaDocumentiArchivio() + QStringLiteral("/Pazienti/")), qPrintable(compilato));
        QTextDocument d;
        QVERIFY(ModelliTesto::Carica(d, compilato));
        QCOMPARE(d.toPlainText(), QStringLiteral("Cara Maria Grazia, controllo"));
    }

    // A template opened in the word processor: once it ended the tree is read again.
    void aggiornaDopoEditor()
    {
        TfrmCertificatiVari f;
        QVERIFY(f.Seleziona(CartellaCertificati() + QStringLiteral("/Lettere")));
        // acNuovoModello opens a new template, Nuovo certificato.rvf, in the selected category.
        Figlio<QAction>(&f, "acNuovoModello")->trigger();
        QCOMPARE(m_editor->aperti, QStringList{CartellaCertificati() + QStringLiteral("/Lettere/Nuovo certificato.rvf")});
        QVERIFY(ScriviModello(m_editor->aperti.first(), QStringLiteral("<p>nuovo</p>")));
        // Right after the file is written, the tree does not list it yet; within ten seconds it is
        // read again and the file can be selected.
        QVERIFY(!f.Seleziona(m_editor->aperti.first()));
        QTRY_VERIFY_WITH_TIMEOUT(f.Seleziona(m_editor->aperti.first()), 10000);
    }

    // After a yes to the confirmation, the template file is deleted and no longer selectable in
    // the tree.
    void eliminaModello()
    {
        TfrmCertificatiVari f;
        RispostaMessaggi &r = m_archivio->risposte();
        r.azzera();
        r.rispondi(QStringLiteral("Sei sicuro"), mrYes);
        const QString modello = CartellaCertificati() + QStringLiteral("/Lettere/Lettera.rvf");
        QVERIFY(f.Seleziona(modello));
        Figlio<QAction>(&f, "acEliminaModello")->trigger();
        QCOMPARE(r.testi(), QStringList{QStringLiteral("Sei sicuro di voler eliminare il modello selezionato ?")});
        QVERIFY(!QFileInfo::exists(modello));
        QVERIFY(!f.Seleziona(modello));
    }

    // With no current patient, Mostra shows the no-patient message, answered No, and leaves no
    // modal window open; the previous patient is set again at the end.
    void senzaPazienteNonSiApre()
    {
        const int prima = TPazienteCorrente::Istanza()->IDPaziente();
        TPazienteCorrente::Istanza()->Imposta(0);
        RispostaMessaggi &r = m_archivio->risposte();
        r.azzera();
        r.rispondi(QStringLiteral("Nessun Paziente"), mrNo);
        TfrmCertificatiVari::Mostra();
        QVERIFY(r.mostrato(QStringLiteral("Nessun Paziente Selezionato!")));
        QVERIFY(!QApplication::activeModalWidget());
        TPazienteCorrente::Istanza()->Imposta(prima);
    }
};

QTEST_MAIN(TestUCertificatiVari)
#include "tst_UCertificatiVari.moc"
