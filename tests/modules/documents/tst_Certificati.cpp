/*
 * Tests how certificate templates are filled for the open patient. Certificati::Compila reads a
 * template and fills the standard fields from the patient's and the doctor's rows. It passes any
 * other fields to a callback, writes the result into the patient's folder, and hands the path to
 * the recorder that stands in for the word processor. initTestCase builds one temporary archive
 * with two patients, then selects the doctor and the second patient; each test writes its own
 * template through modello and reads results back with testo. Other tests cover category names and
 * containment, renaming, installing the shipped templates, and printing or saving the consent form
 * as PDF.
 */
#include "core/UGlobal.h"
#include "data/MedicoCorrente.h"
#include "data/PazienteAperto.h"
#include "data/UDatiStile.h"
#include "modules/documents/Certificati.h"
#include "modules/documents/DatiDocumenti.h"
#include "modules/documents/WordProcessor.h"
#include "support/ArchivioTest.h"
#include "support/DocumentiProva.h"

#include <QDir>
#include <QFile>
#include <QTextDocument>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Certificates compiled for the current patient (a woman; a second patient in the
// archive must never lend a value), the word processor replaced by a recorder.
class TestCertificati : public QObject
{
    Q_OBJECT

    std::unique_ptr<ArchivioTemporaneo> m_archivio;
    // Recorder whose aperti list collects the paths handed to the word processor; init clears the
    // list, and wordProcessorMancante drops the recorder only for the span of its call to
    // WordProcessor::Avvia.
    std::unique_ptr<EditorProva> m_editor;
    // ID of the patient opened in initTestCase; the other patient is created just before it, and
    // documentoDelPaziente takes m_paziente - 1 to be that other patient.
    int m_paziente = 0;

    // Builds a field the way templates hold it: a link whose href is campo:TAG and whose text is
    // the tag itself, e.g. campo("«diagnosi»") gives <a href="campo:«diagnosi»">«diagnosi»</a>; a
    // field left unfilled keeps that text, as campiChiesti shows for «prognosi».
    static QString campo(const QString &tag) { return QStringLiteral("<a href=\"campo:%1\">%1</a>").arg(tag); }
    // Loads a compiled file and returns its plain text with runs of whitespace collapsed to single
    // spaces, so two paragraphs compare as one line joined by a space; a failed load returns a
    // marker that no expected text contains.
    static QString testo(const QString &file)
    {
        QTextDocument d;
        return ModelliTesto::Carica(d, file) ? d.toPlainText().simplified() : QStringLiteral("<illeggibile>");
    }
    // Counts the DocumentiPaziente rows of the open patient straight from the archive,
    // independently of DatiDocumenti, so the count is not taken through the code under test.
    int documentiDelPaziente()
    {
        return m_archivio->valore("SELECT COUNT(*) FROM \"DocumentiPaziente\" WHERE \"IDPaziente\" = ?", {m_paziente}).toInt();
    }
    // Writes a template under the Prove subfolder of the templates' folder and returns its path;
    // the file name without extension is what the callback receives as the document's name, e.g.
    // Visita.rvf gives Visita.
    QString modello(const QString &nome, const QString &html)
    {
        const QString file = CartellaCertificati() + QStringLiteral("/Prove/") + nome;
        ScriviModello(file, html);
        return file;
    }

private slots:
    void initTestCase()
    {
        m_archivio = std::make_unique<ArchivioTemporaneo>(1);
        QVERIFY2(m_archivio->pronto(), qPrintable(m_archivio->errore()));
        ArchivioTemporaneo &a = *m_archivio;
        // The other patient is created first, male and with its own fiscal code, so any value it
        // lent to the open patient would show in a compiled text.
        a.nuovoPaziente("Altri", "Ugo", {{"Maschio", 1}, {"ASL_codice_fiscale", "LTRGUO50A01H501X"}});
        const int paziente = m_paziente = a.nuovoPaziente("Santangelo", "Maria Grazia",
                                             {{"Maschio", 0}, {"Data_nascita", "1957-04-30"},
                                              {"ASL_codice_fiscale", "SNTMGR57D70A944K"}});
        // The doctor's row is set before SelezionaMedico so the selection reads these values; the
        // letterhead and certificate tests expect this title, surname and phone.
        QVERIFY(a.esegui("UPDATE \"Medici\" SET \"Titolo\" = 'Dott.', \"Nome\" = 'Gianfilippo', "
                         "\"Cognome\" = 'Cavalcanti', \"Telefono\" = '051 123456' WHERE \"IDMedico\" = ?",
                         {IDMedicoCorrente}));
        // Doctor and patient must be selected before any Compila; campiStandard selects both again
        // after rewriting their rows.
        QVERIFY(DatiMedico().SelezionaMedico(IDMedicoCorrente));
        QVERIFY(DatiPaziente().ApriPaziente(paziente));
        m_editor = std::make_unique<EditorProva>();
    }
    void cleanupTestCase()
    {
        m_editor.reset();
        m_archivio.reset();
    }
    // Only the recorder's list and the temporary folder are cleared: templates, the letterhead and
    // the patient's documents carry over from test to test, which is why the document tests
    // compare with a count taken before or accept a minimum.
    void init()
    {
        m_editor->aperti.clear();
        QDir(CartellaTemp()).removeRecursively();
    }

    // A template without fields: the callback is never asked, the copy lands in the patient's
    // folder and is opened once, and its content equals the template's, table included.
    void senzaCampiSalvatoComE()
    {
        const QString html = QStringLiteral("<p>Si certifica che il paziente &egrave; stato visitato.</p>"
                                            "<table><tr><td>cella</td></tr></table>");
        const QString file = modello(QStringLiteral("Senza campi.rvf"), html);
        bool chiesto = false;
        // The assignment's value, true, is also what the callback returns.
        const auto chiedi = [&chiesto](const QString &, QList<TCampoNonStandard> &) { return chiesto = true; };
        QString errore;
        QString compilato;
        QCOMPARE(Certificati::Compila(file, chiedi, &errore, &compilato), Certificati::Esito::Compilato);
        QVERIFY(!chiesto);
        QCOMPARE(QFileInfo(compilato).absolutePath(), DatiDocumenti::CartellaPaziente(m_paziente));
        QCOMPARE(m_editor->aperti, QStringList{compilato});
        QTextDocument prima, dopo;
        QVERIFY(ModelliTesto::Carica(prima, file));
        QVERIFY(ModelliTesto::Carica(dopo, compilato));
        // Both sides go through the same loader before toHtml, so any normalisation by
        // ModelliTesto::Carica affects template and copy alike.
        QCOMPARE(dopo.toHtml(), prima.toHtml());
    }

    // What the patient's row holds is filled; an asked field left blank keeps its
    // placeholder; an asked value reaches every place of its field.
    void campiChiesti()
    {
        // «diagnosi» appears twice but must be asked once; the title and the patient's name and
        // surname are standard fields and never reach the callback.
        const QString file = modello(QStringLiteral("Visita.rvf"),
                                     "<p>" + campo("«sig/sig.ra»") + " " + campo("«nome paziente»") + " "
                                         + campo("«cognome paziente»") + ": " + campo("«diagnosi»") + "; "
                                         + campo("«prognosi»") + " (" + campo("«diagnosi»") + ")</p>");
        QString nomeChiesto;
        QStringList chiesti;
        // Fills only «diagnosi», leaves «prognosi» empty, and returns true so compiling goes on.
        const auto chiedi = [&](const QString &nome, QList<TCampoNonStandard> &campi) {
            nomeChiesto = nome;
            for (TCampoNonStandard &c : campi) {
                chiesti << c.Nome;
                if (c.Nome == QStringLiteral("«diagnosi»"))
                    c.Valore = QStringLiteral("Distorsione");
            }
            return true;
        };
        QCOMPARE(Certificati::Compila(file, chiedi), Certificati::Esito::Compilato);
        QCOMPARE(nomeChiesto, QStringLiteral("Visita"));
        // Fields come in order of first appearance with duplicates dropped: «diagnosi», then
        // «prognosi».
        QCOMPARE(chiesti, (QStringList{"«diagnosi»", "«prognosi»"}));
        // Traced: the title follows the female sex flag, name and surname come from the patient's
        // row, Distorsione fills both places of its field, and the empty «prognosi» keeps its link
        // text.
        QCOMPARE(testo(m_editor->aperti.value(0)),
                 QStringLiteral("Sig.ra Maria Grazia Santangelo: Distorsione; «prognosi» (Distorsione)"));
        QCOMPARE(m_editor->aperti.size(), 1);
    }

    // A callback returning false gives Annullato; nothing is written to the archive or the
    // patient's folder, and nothing is opened.
    void annullaNonScriveNeApre()
    {
        const QString file = modello(QStringLiteral("Annullato.rvf"), "<p>" + campo("«diagnosi»") + "</p>");
        const int documenti = documentiDelPaziente();
        QCOMPARE(Certificati::Compila(file, [](const QString &, QList<TCampoNonStandard> &) { return false; }),
                 Certificati::Esito::Annullato);
        QCOMPARE(documentiDelPaziente(), documenti);
        // Compares the files in the folder with the row count taken before the call, which holds
        // as long as each earlier document row has one file.
        QCOMPARE(QDir(DatiDocumenti::CartellaPaziente(m_paziente)).entryList(QDir::Files).size(), documenti);
        QVERIFY(m_editor->aperti.isEmpty());
    }

    // The letterhead is the archive's copy, its own fields filled; the one in the
    // user's documents folder (what the print settings edit) is not read.
    void intestazioneDellArchivio()
    {
        // The archive's letterhead holds doctor fields; a second letterhead in the user's
        // documents folder holds ALTRA, which would appear in the text if that file were read.
        QVERIFY(ScriviModello(Certificati::FileIntestazione(),
               "<p>" + campo("«titolo medico»") + " " + campo("«cognome medico»") + " tel. " + campo("«telefono medico»")
                   + "</p>"));
        QVERIFY(ScriviModello(CartellaDocumenti() + QStringLiteral("/IntestazioneCertificati.rvf"), QStringLiteral("<p>ALTRA</p>")));
        const QString file = modello(QStringLiteral("Con intestazione.rvf"),
                                     "<p>" + campo("«INTESTAZIONE»") + "</p><p>Certifico.</p>");
        // An empty callback is passed, since the template holds only the letterhead marker and
        // standard fields.
        QCOMPARE(Certificati::Compila(file, {}), Certificati::Esito::Compilato);
        // «INTESTAZIONE» becomes the archive's letterhead with the title, surname and phone set in
        // initTestCase, and the body paragraph follows it.
        QCOMPARE(testo(m_editor->aperti.value(0)), QStringLiteral("Dott. Cavalcanti tel. 051 123456 Certifico."));
        // Removed so the tests after this one start without a letterhead.
        QFile::remove(Certificati::FileIntestazione());
    }

    // A template path that does not exist gives Errore with a message naming the file, and nothing
    // is opened.
    void modelloIllegibile()
    {
        QString errore;
        QCOMPARE(Certificati::Compila(CartellaCertificati() + QStringLiteral("/manca.rvf"), {}, &errore),
                 Certificati::Esito::Errore);
        QVERIFY(errore.contains(QStringLiteral("manca.rvf")));
        QVERIFY(m_editor->aperti.isEmpty());
    }

    // With no word processor beside the program the user is told which and where.
    void wordProcessorMancante()
    {
        // When the program exists, Avvia would really start it, so the test is skipped.
        if (QFileInfo::exists(WordProcessor::Programma()))
            QSKIP("il word processor è presente accanto al programma di prova");
        // The recorder is dropped before Avvia and recreated before the checks, so a failing
        // QVERIFY, which returns at once, still leaves it in place for later tests.
        m_editor.reset();
        QString errore;
        const bool avviato = WordProcessor::Avvia(CartellaTemp() + QStringLiteral("/x.rvf"), nullptr, &errore);
        m_editor = std::make_unique<EditorProva>();
        QVERIFY(!avviato);
        QVERIFY2(errore.contains(QStringLiteral("\"VelmoraWordProcessor\" non è installato")), qPrintable(errore));
        QVERIFY(!WordProcessor::ProcessoAttivo(0));
    }

    // Each issued document is the patient's: a new file of the patient's own folder
    // (private), never one written over, listed with the patient's documents and in
    // the diary.
    void documentoDelPaziente()
    {
        // The same template path is compiled twice with different contents; the outputs must be
        // two distinct files, each with its own text, so the second never replaces the first.
        const QString file = modello(QStringLiteral("Certificato di riposo.rvf"), "<p>" + campo("«cognome paziente»") + "</p>");
        QString primo, secondo;
        QCOMPARE(Certificati::Compila(file, {}, nullptr, &primo), Certificati::Esito::Compilato);
        QVERIFY(ScriviModello(file, "<p>" + campo("«nome paziente»") + "</p>"));
        QCOMPARE(Certificati::Compila(file, {}, nullptr, &secondo), Certificati::Esito::Compilato);
        QVERIFY(primo != secondo);
        QCOMPARE(testo(primo), QStringLiteral("Santangelo"));
        QCOMPARE(testo(secondo), QStringLiteral("Maria Grazia"));
        for (const QString &f : {primo, secondo}) {
            QCOMPARE(QFileInfo(f).absolutePath(), DatiDocumenti::CartellaPaziente(m_paziente));
            // Group and other read and write bits must all be clear.
            QCOMPARE(QFile::permissions(f) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                     QFile::Permissions());
        }
        // Documents are listed newest first: index 0 is the second compile, index 1 the first.
        const auto documenti = DatiDocumenti::Documenti(DBCartella(), m_paziente);
        QVERIFY(documenti.has_value());
        // At least two, because documents written by earlier tests in the same run are still in
        // the archive.
        QVERIFY(documenti->size() >= 2);
        // The description is the template's file name without extension.
        QCOMPARE(documenti->at(0).Descrizione, QStringLiteral("Certificato di riposo"));
        QCOMPARE(DatiDocumenti::PercorsoDocumento(m_paziente, documenti->at(0).File), secondo);
        QCOMPARE(DatiDocumenti::PercorsoDocumento(m_paziente, documenti->at(1).File), primo);
        // Each document adds one diary row with event code 7, described as 'Documento : ' followed
        // by the template name, whose IDRecordEvento is the document's ID.
        QCOMPARE(m_archivio->valore("SELECT COUNT(*) FROM \"Diario Clinico\" WHERE \"IDPaziente\" = ? AND \"CodiceEvento\" = 7 "
                                    "AND \"Descrizione\" = 'Documento : Certificato di riposo' AND \"IDRecordEvento\" IN (?, ?)",
                                    {m_paziente, documenti->at(0).ID, documenti->at(1).ID})
                     .toInt(),
                 2);
        // Another patient sees none of them.
        QCOMPARE(DatiDocumenti::Documenti(DBCartella(), m_paziente - 1)->size(), 0);
        // Looking up this document's ID for the other patient yields a record whose ID is zero.
        QVERIFY(!DatiDocumenti::DocumentoPaziente(DBCartella(), m_paziente - 1, documenti->at(0).ID)->ID);
        // A name from the archive never leads out of the patient's folder.
        QVERIFY(DatiDocumenti::PercorsoDocumento(m_paziente, QStringLiteral("../1_1.rvf")).isEmpty());
    }

    // Every standard field, for a patient born in one municipality and living in
    // another, with a doctor practising in a third: each value comes from its own place.
    void campiStandard_data()
    {
        // Each row pairs a field name, given without guillemets, with the text it must give once
        // campiStandard has rewritten the patient's and doctor's rows.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("atteso");
        // The date field is today's date as dd/MM/yyyy, taken when the rows are built.
        const QString oggi = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        // Worked values: the birth date 1957-04-30 prints as 30/04/1957; indirizzo paziente joins
        // Residenza_indirizzo and Residenza_numero with a space; provincia and regione follow the
        // residence municipality, not the birth one; specializzazione medico joins the doctor's
        // two specialisations with ' e '; the articles and the sex follow Maschio = 0.
        const QList<std::pair<const char *, QString>> righe = {
            {"data", oggi},
            {"nome paziente", "Maria Grazia"},
            {"cognome paziente", "Santangelo"},
            {"sig/sig.ra", "Sig.ra"},
            {"al/alla", "alla"},
            {"il/la", "la"},
            {"gli/le", "le"},
            {"o/a", "a"},
            {"sesso paziente", "F"},
            {"data nascita paziente", "30/04/1957"},
            {"comune nascita paziente", "Milano"},
            {"comune residenza paziente", "Roma"},
            {"provincia paziente", "RM"},
            {"regione paziente", "Lazio"},
            {"indirizzo paziente", "Via Appia Nuova 12/B"},
            {"cap paziente", "00183"},
            {"asl paziente", "RM1-778899"},
            {"cf paziente", "SNTMGR57D70A944K"},
            {"nome medico", "Gianfilippo"},
            {"cognome medico", "Cavalcanti"},
            {"titolo medico", "Dott."},
            {"indirizzo medico", "Via Toledo 256"},
            {"cap medico", "80134"},
            {"comune medico", "Napoli"},
            {"provincia medico", "NA"},
            {"regione medico", "Campania"},
            {"cf medico", "CVLGFL60A01F839X"},
            {"pi medico", "01234567890"},
            {"telefono medico", "051 123456"},
            {"email medico", "cavalcanti@example.org"},
            {"fax medico", "081 654321"},
            {"data laurea medico", "12/07/1986"},
            {"n. ordine medico", "NA-12345"},
            {"n. convenzione medico", "556677"},
            {"asl medico", "150201"},
            {"inail medico", "INAIL-42"},
            {"inps medico", "INPS-77"},
            {"specializzazione medico", "Cardiologia e Medicina dello sport"},
        };
        // The row's name doubles as the field name, read as UTF-8 because of the accented names.
        for (const auto &[nome, atteso] : righe)
            QTest::newRow(nome) << QString::fromUtf8(nome) << atteso;
    }
    void campiStandard()
    {
        // Every data row rewrites the same rows, then reselects doctor and patient so the expected
        // values are the ones read by Compila.
        QFETCH(QString, nome);
        QFETCH(QString, atteso);
        ArchivioTemporaneo &a = *m_archivio;
        // Looks up a municipality's ID by name; all three must already exist in Comuni, as the
        // next check demands.
        const auto comune = [&a](const char *n) { return a.valore("SELECT \"IDComune\" FROM \"Comuni\" WHERE \"Descrizione\" = ?", {n}); };
        const QVariant milano = comune("Milano"), roma = comune("Roma"), napoli = comune("Napoli");
        QVERIFY(milano.toInt() > 0 && roma.toInt() > 0 && napoli.toInt() > 0);
        QVERIFY(a.esegui("UPDATE \"Anagrafica\" SET \"ID_Citta_Nascita\" = ?, \"Residenza_ID_Citta\" = ?, "
                         "\"Residenza_indirizzo\" = 'Via Appia Nuova', \"Residenza_numero\" = '12/B', \"Residenza_CAP\" = '00183', "
                         "\"ASL_numero\" = 'RM1-778899' WHERE \"IDPaziente\" = ?",
                         {milano, roma, m_paziente}));
        QVERIFY(a.esegui("UPDATE \"Medici\" SET \"Indirizzo\" = 'Via Toledo', \"Numero\" = '256', \"CAP\" = '80134', "
                         "\"IDCitta\" = ?, \"CodiceFiscale\" = 'CVLGFL60A01F839X', \"PartitaIVA\" = '01234567890', "
                         "\"Email\" = 'cavalcanti@example.org', \"Fax\" = '081 654321', \"DataLaurea\" = '1986-07-12', "
                         "\"NumeroIscrizioneOrdine\" = 'NA-12345', \"NumeroConvenzionato\" = 556677, \"CodiceASL\" = '150201', "
                         "\"CodiceINAIL\" = 'INAIL-42', \"CodiceINPS\" = 'INPS-77' WHERE \"IDMedico\" = ?",
                         {napoli, IDMedicoCorrente}));
        // Specialisations are inserted only when the doctor has none, since this function runs
        // once per data row and a second insert would repeat them.
        if (a.valore("SELECT COUNT(*) FROM \"MediciSpecializzazione\" WHERE \"IDMedico\" = ?", {IDMedicoCorrente}).toInt() == 0)
            QVERIFY(a.esegui("INSERT INTO \"MediciSpecializzazione\" (\"IDMedico\", \"Descrizione\") VALUES (?, 'Cardiologia'), "
                             "(?, 'Medicina dello sport')",
                             {IDMedicoCorrente, IDMedicoCorrente}));
        QVERIFY(DatiMedico().SelezionaMedico(IDMedicoCorrente));
        QVERIFY(DatiPaziente().ApriPaziente(m_paziente));
        // Square brackets around the field show any extra or missing text: an empty value would
        // give [].
        const QString file = modello(QStringLiteral("Campo.rvf"), "<p>[" + campo("«" + nome + "»") + "]</p>");
        QString compilato, errore;
        // The annulla test shows that a refusing callback gives Annullato, so Compilato here shows
        // that each standard field is filled without asking.
        QCOMPARE(Certificati::Compila(file, [](const QString &, QList<TCampoNonStandard> &) { return false; }, &errore, &compilato),
                 Certificati::Esito::Compilato);
        QCOMPARE(testo(compilato), "[" + atteso + "]");
    }

    // Accepted are single folder names, spaces and accents included; refused are empty or blank
    // names, . and .., hidden names, names with a slash, backslash or line break, and absolute
    // paths.
    void nomiCategoria_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("valido");
        QTest::newRow("semplice") << "Referti" << true;
        QTest::newRow("con spazi e accenti") << "Idoneità sportive" << true;
        QTest::newRow("vuoto") << "" << false;
        QTest::newRow("solo spazi") << "   " << false;
        QTest::newRow("punto") << "." << false;
        QTest::newRow("due punti") << ".." << false;
        QTest::newRow("nascosta") << ".nascosta" << false;
        QTest::newRow("risale") << "../Fuori" << false;
        QTest::newRow("due livelli") << "Lettere/Nuove" << false;
        QTest::newRow("barra rovescia") << "a\\b" << false;
        QTest::newRow("assoluto") << "/tmp/Fuori" << false;
        QTest::newRow("a capo") << "Due\nrighe" << false;
    }
    // A refused name creates nothing, neither in the templates' folder nor outside it.
    void nomiCategoria()
    {
        QFETCH(QString, nome);
        QFETCH(bool, valido);
        const QString radice = CartellaCertificati();
        QDir().mkpath(radice);
        // Lists every entry, hidden ones included, so a stray dot-folder would also show up.
        const auto contenuto = [](const QString &cartella) {
            return QDir(cartella).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        };
        // Snapshots of the root and of its parent; both must match afterwards, also for valid
        // names, whose folder is deleted again.
        const QStringList primaRadice = contenuto(radice), primaSopra = contenuto(radice + QStringLiteral("/.."));
        // For each row the name check and the creation must agree.
        QCOMPARE(Certificati::NomeValido(nome), valido);
        QCOMPARE(Certificati::CreaCategoria(radice, nome), valido);
        if (valido) {
            QVERIFY(QFileInfo(radice + QLatin1Char('/') + nome).isDir());
            QVERIFY(Certificati::EliminaCategoria(radice + QLatin1Char('/') + nome));
        }
        QCOMPARE(contenuto(radice), primaRadice);
        QCOMPARE(contenuto(radice + QStringLiteral("/..")), primaSopra);
    }

    // EliminaCategoria refuses a folder that holds a template and the templates' root itself;
    // CreaCategoria refuses a parent outside the templates' folder; once emptied, the category is
    // removed.
    void categoriaConModelliResta()
    {
        const QString categoria = CartellaCertificati() + QStringLiteral("/Piena");
        QVERIFY(ScriviModello(categoria + QStringLiteral("/Modello.rvf"), QStringLiteral("<p>x</p>")));
        QVERIFY(!Certificati::EliminaCategoria(categoria));
        QVERIFY(QFileInfo::exists(categoria + QStringLiteral("/Modello.rvf")));
        QVERIFY(!Certificati::EliminaCategoria(CartellaCertificati()));
        QVERIFY(QFileInfo(CartellaCertificati()).isDir());
        QVERIFY(!Certificati::CreaCategoria(CartellaArchivi(), QStringLiteral("Fuori")));
        QVERIFY(!QFileInfo::exists(CartellaArchivi() + QStringLiteral("/Fuori")));
        QVERIFY(QFile::remove(categoria + QStringLiteral("/Modello.rvf")));
        QVERIFY(Certificati::EliminaCategoria(categoria));
    }

    // A link among the categories that leads out of the templates' folder is no category.
    void collegamentoVersoFuori()
    {
        QTemporaryDir fuori;
        const QString collegamento = CartellaCertificati() + QStringLiteral("/Scorciatoia");
        // A symbolic link inside the templates' folder that points to a temporary folder
        // elsewhere.
        QVERIFY(QFile::link(fuori.path(), collegamento));
        // The guard removes the link even when a failing check returns early.
        const auto togli = qScopeGuard([collegamento] { QFile::remove(collegamento); });
        QVERIFY(!Certificati::NellaCartellaModelli(collegamento));
        QVERIFY(!Certificati::CreaCategoria(collegamento, QStringLiteral("Nuova")));
        QVERIFY(!QFileInfo::exists(fuori.filePath(QStringLiteral("Nuova"))));
        // The root itself counts as inside the templates' folder.
        QVERIFY(Certificati::NellaCartellaModelli(CartellaCertificati()));
    }

    // Rinomina takes a bare name and keeps a template's .rvf extension (Vecchio.rvf becomes
    // Nuovo.rvf), returns the new path through its last argument, refuses a name climbing out and
    // the root itself, and also renames a category together with its contents.
    void rinomina()
    {
        const QString categoria = CartellaCertificati() + QStringLiteral("/Da rinominare");
        QVERIFY(ScriviModello(categoria + QStringLiteral("/Vecchio.rvf"), QStringLiteral("<p>x</p>")));
        QString nuovo;
        QVERIFY(Certificati::Rinomina(categoria + QStringLiteral("/Vecchio.rvf"), QStringLiteral("Nuovo"), &nuovo));
        QCOMPARE(nuovo, categoria + QStringLiteral("/Nuovo.rvf"));
        QVERIFY(!Certificati::Rinomina(nuovo, QStringLiteral("../../Fuori")));
        QVERIFY(!Certificati::Rinomina(CartellaCertificati(), QStringLiteral("Altro")));
        QVERIFY(Certificati::Rinomina(categoria, QStringLiteral("Rinominata"), &nuovo));
        QVERIFY(QFileInfo::exists(nuovo + QStringLiteral("/Nuovo.rvf")));
        QDir(nuovo).removeRecursively();
    }

    // The shipped set lands in an archive without templates; a template the doctor
    // deleted is not brought back, the letterhead is.
    void modelliIniziali()
    {
        // Starts with no templates and no letterhead, so the whole shipped set is installed.
        QDir(CartellaCertificati()).removeRecursively();
        QFile::remove(Certificati::FileIntestazione());
        QString errore;
        QVERIFY2(Certificati::InstallaModelli(&errore), qPrintable(errore));
        const QString buonaSalute = CartellaCertificati() + QStringLiteral("/Certificati/Certificato di buona salute.rvf");
        // Each listed shipped template must load and contain the letterhead marker.
        for (const QString &nome : {QStringLiteral("Privacy.rvf"), QStringLiteral("Certificati/Certificato generico.rvf"),
                                    QStringLiteral("Certificati/Certificato sportivo non agonistico.rvf"),
                                    QStringLiteral("Lettere/Lettera al collega.rvf"),
                                    QStringLiteral("Lettere/Lettera di invio allo specialista.rvf")}) {
            QTextDocument d;
            QVERIFY2(ModelliTesto::Carica(d, CartellaCertificati() + QLatin1Char('/') + nome), qPrintable(nome));
            QVERIFY2(TfrmStampaTesti::ContieneIntestazione(d), qPrintable(nome));
        }
        // Every asked field gets the same value, and the last expected piece checks that it
        // reached the text.
        QCOMPARE(Certificati::Compila(buonaSalute, [](const QString &, QList<TCampoNonStandard> &campi) {
                     for (TCampoNonStandard &c : campi)
                         c.Valore = QStringLiteral("attività lavorativa");
                     return true;
                 }),
                 Certificati::Esito::Compilato);
        const QString certificato = testo(m_editor->aperti.value(0));
        // The expected pieces come from the letterhead, the doctor's and the patient's data; the
        // other patient's first name must not appear.
        for (const QString atteso : {"Dott. Gianfilippo Cavalcanti", "Tel. 051 123456", "CERTIFICATO DI BUONA SALUTE",
                                     "la Sig.ra Maria Grazia Santangelo, nata", "30/04/1957", "SNTMGR57D70A944K",
                                     "idonea a attività lavorativa"})
            QVERIFY2(certificato.contains(atteso), qPrintable(atteso + QStringLiteral(" in: ") + certificato));
        QVERIFY(!certificato.contains(QStringLiteral("Ugo")));

        // Second install: the deleted template stays gone while the deleted letterhead is written
        // again.
        QVERIFY(QFile::remove(buonaSalute));
        QVERIFY(QFile::remove(Certificati::FileIntestazione()));
        QVERIFY(Certificati::InstallaModelli());
        QVERIFY(!QFileInfo::exists(buonaSalute));
        QVERIFY(QFileInfo::exists(Certificati::FileIntestazione()));
    }

    // The consent form, filled for the current patient, is printed; without its
    // template the user is told which file is missing.
    void consenso()
    {
        // Installs the shipped set, which includes Privacy.rvf, the consent template.
        QVERIFY(Certificati::InstallaModelli());
        QTemporaryDir cartella;
        const QString pdf = cartella.filePath(QStringLiteral("consenso.pdf"));
        {
            QPdfWriter scrittore(pdf);
            QString errore;
            QVERIFY2(Certificati::StampaConsenso(&scrittore, &errore), qPrintable(errore));
        }
        QProcess p;
        // pdftotext prints the PDF's text on standard output because of the - argument.
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished());
        const QString letto = QString::fromUtf8(p.readAllStandardOutput()).simplified();
        QVERIFY2(letto.contains(QStringLiteral("Santangelo")), qPrintable(letto));
        QVERIFY(!letto.contains(QStringLiteral("Ugo")));

        const QString privacy = CartellaCertificati() + QStringLiteral("/Privacy.rvf");
        // The template is moved aside and put back after the check; the error names its full path.
        QVERIFY(QFile::rename(privacy, privacy + QStringLiteral(".via")));
        QPdfWriter altro(cartella.filePath(QStringLiteral("altro.pdf")));
        QString errore;
        QVERIFY(!Certificati::StampaConsenso(&altro, &errore));
        QCOMPARE(errore, QStringLiteral("Impossbile trovare il documento ") + privacy);
        QVERIFY(QFile::rename(privacy + QStringLiteral(".via"), privacy));
    }

    // Without a printer the consent form is kept as a PDF of the patient's form, private.
    void consensoPDF()
    {
        QVERIFY(Certificati::InstallaModelli());
        QTemporaryDir cartella;
        const QString pdf = cartella.filePath(QStringLiteral("consenso.pdf"));
        QString errore;
        // With no printer involved, the consent form is written straight to the given PDF path.
        QVERIFY2(Certificati::SalvaConsensoPDF(pdf, &errore), qPrintable(errore));
        // Group and other read bits must be clear.
        QCOMPARE(QFile::permissions(pdf) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished());
        const QString letto = QString::fromUtf8(p.readAllStandardOutput()).simplified();
        QVERIFY2(letto.contains(QStringLiteral("Santangelo")), qPrintable(letto));
        // A path inside a folder that does not exist makes the save fail with a message.
        QVERIFY(!Certificati::SalvaConsensoPDF(cartella.filePath(QStringLiteral("manca/consenso.pdf")), &errore));
        QVERIFY(!errore.isEmpty());
    }
};

QTEST_MAIN(TestCertificati)
#include "tst_Certificati.moc"
