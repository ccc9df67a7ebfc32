/*
 * Fills text templates from the open patient and the selected doctor. The data is set up once in
 * initTestCase: a woman living in Bologna, a doctor with three specialisations and no e-mail, a
 * second patient who must never supply a value, and a fixed clock. Templates are built as HTML
 * where each field is a link, campo:<tag>, whose text is the placeholder.
 * TfrmStampaTesti::FillFields fills a QTextDocument in one of two passes: the first fills the
 * standard fields and lists the others to ask, and the second writes the answers. ModelliTesto
 * saves, loads and lists fields, and StampaDocumento prints to a QPdfWriter. The printed output is
 * checked with the external pdftotext and pdfimages tools.
 */
#include "core/Orologio.h"
#include "core/UGlobal.h"
#include "data/MedicoCorrente.h"
#include "data/PazienteAperto.h"
#include "data/UDatiStile.h"
#include "print/ModelliTesto.h"
#include "support/ArchivioTest.h"

#include <QDir>
#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

// Templates filled for the current patient and doctor: a woman living in Bologna, a
// doctor with three specialisations and no e-mail. A second patient in the archive
// must never lend a value.
class TestModelliTesto : public QObject
{
    Q_OBJECT

    std::unique_ptr<ArchivioTemporaneo> m_archivio;

    // Builds a field as the templates hold it: a link whose target carries the tag and whose text
    // is the placeholder shown until the field is filled.
    static QString campo(const QString &tag, const QString &segnaposto = QStringLiteral("[campo]"))
    {
        return QStringLiteral("<a href=\"campo:%1\">%2</a>").arg(tag, segnaposto);
    }
    // The text as one line: paragraphs and cells apart by a blank, a line break within a
    // paragraph shown as "|".
    static QString testo(const QTextDocument &d)
    {
        // toRawText keeps Qt's separator characters. A line break within a paragraph becomes "|",
        // and each of the three block and frame separators becomes a blank. simplified() then
        // trims the result and collapses runs of blanks into one.
        QString t = d.toRawText().replace(QChar::LineSeparator, QLatin1Char('|'));
        for (const QChar separatore : {QChar(QChar::ParagraphSeparator), QChar(0xFDD0), QChar(0xFDD1)})
            t.replace(separatore, QLatin1Char(' '));
        return t.simplified();
    }

private slots:
    void initTestCase()
    {
        m_archivio = std::make_unique<ArchivioTemporaneo>(1);
        QVERIFY2(m_archivio->pronto(), qPrintable(m_archivio->errore()));
        ArchivioTemporaneo &a = *m_archivio;
        const int bologna = a.valore("SELECT \"IDComune\" FROM \"Comuni\" WHERE \"Descrizione\" = 'Bologna'").toInt();
        QVERIFY(bologna > 0);
        // This patient is stored first but never opened. He has a different sex and tax code, so
        // any value taken from him would show in the comparisons.
        a.nuovoPaziente("Altri", "Ugo", {{"Maschio", 1}, {"ASL_codice_fiscale", "LTRGUO50A01H501X"}});
        const int paziente = a.nuovoPaziente("Santangelo", "Maria Grazia",
                                             {{"Maschio", 0}, {"Data_nascita", "1957-04-30"},
                                              {"Residenza_ID_Citta", bologna}, {"Residenza_indirizzo", "Via Emilia"},
                                              {"Residenza_numero", "12/B"}, {"ASL_codice_fiscale", "SNTMGR57D70A944K"}});
        // Email is set to NULL so «email medico» has no value and must be asked.
        QVERIFY(a.esegui("UPDATE \"Medici\" SET \"Titolo\" = 'Dott.', \"Nome\" = 'Gianfilippo', \"Cognome\" = 'Cavalcanti', "
                         "\"IDCitta\" = ?, \"DataLaurea\" = '1986-07-15', \"Email\" = NULL WHERE \"IDMedico\" = ?",
                         {bologna, IDMedicoCorrente}));
        for (const char *s : {"Geriatria", "Cardiologia", "Medicina dello Sport"})
            QVERIFY(a.esegui("INSERT INTO \"MediciSpecializzazione\" (\"IDMedico\", \"Data\", \"Descrizione\") "
                             "VALUES (?, '1991-11-05', ?)",
                             {IDMedicoCorrente, QString::fromLatin1(s)}));
        // The doctor and patient are loaded before any template is filled, and every test in this
        // class reads them.
        QVERIFY(DatiMedico().SelezionaMedico(IDMedicoCorrente));
        QVERIFY(DatiPaziente().ApriPaziente(paziente));
        // A fixed clock gives «data» a known value. cleanupTestCase restores the real one.
        Orologio::Imposta(QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
    }
    void cleanupTestCase()
    {
        Orologio::Ripristina();
        m_archivio.reset();
    }

    void valoriStandard_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("nome") << "«Nome Paziente»" << "Maria Grazia";
        // With Maschio = 0 the gendered forms come out feminine: "Sig.ra" and "la".
        QTest::newRow("sig.ra") << "«sig/sig.ra»" << "Sig.ra";
        QTest::newRow("il/la") << "«il/la»" << "la";
        QTest::newRow("nascita") << "«data nascita paziente»" << "30/04/1957";
        // The address joins street and number with a blank.
        QTest::newRow("indirizzo") << "«indirizzo paziente»" << "Via Emilia 12/B";
        QTest::newRow("comune") << "«comune residenza paziente»" << "Bologna";
        QTest::newRow("provincia") << "«provincia paziente»" << "BO";
        QTest::newRow("regione") << "«regione paziente»" << "Emilia-Romagna";
        QTest::newRow("oggi") << "«data»" << "14/12/2026";
        QTest::newRow("medico") << "«titolo medico»" << "Dott.";
        QTest::newRow("laurea") << "«data laurea medico»" << "15/07/1986";
        // The specialisations are joined with ", " and the last one with " e ", in the order they
        // were inserted.
        QTest::newRow("specializzazioni") << "«specializzazione medico»" << "Geriatria, Cardiologia e Medicina dello Sport";
        // The letterhead field is always reported found, with an empty value.
        QTest::newRow("intestazione, sempre trovata") << "«INTESTAZIONE»" << "";
    }
    void valoriStandard()
    {
        QFETCH(QString, tag);
        QFETCH(QString, atteso);
        bool trovato = false;
        QCOMPARE(TfrmStampaTesti::GetFieldValueFromDatabase(tag, &trovato), atteso);
        QVERIFY(trovato);
    }

    // A specialisation entered in the doctor's data after the login is not asked for.
    void specializzazioneAggiuntaDopoIlLogin()
    {
        ArchivioTemporaneo &a = *m_archivio;
        // The row is added after SelezionaMedico, yet the result includes it, so specialisations
        // are read when the field is filled.
        QVERIFY(a.esegui("INSERT INTO \"MediciSpecializzazione\" (\"IDMedico\", \"Data\", \"Descrizione\") "
                         "VALUES (?, '1995-06-30', 'Pediatria')",
                         {IDMedicoCorrente}));
        bool trovato = false;
        const QString valore = TfrmStampaTesti::GetFieldValueFromDatabase(QStringLiteral("«specializzazione medico»"), &trovato);
        // Deleted before the checks, because a failed QVERIFY returns at once and would leave the
        // row for the tests that follow.
        QVERIFY(a.esegui("DELETE FROM \"MediciSpecializzazione\" WHERE \"Descrizione\" = 'Pediatria'", {}));
        QVERIFY(trovato);
        QCOMPARE(valore, QStringLiteral("Geriatria, Cardiologia, Medicina dello Sport e Pediatria"));
    }

    // An empty or unknown value is not found: the user is asked.
    void nonTrovati()
    {
        for (const QString tag : {"«email medico»", "«motivo della visita»", "«ragione sociale azienda»"}) {
            // trovato starts as true, so the check proves the call sets it to false.
            bool trovato = true;
            QVERIFY(TfrmStampaTesti::GetFieldValueFromDatabase(tag, &trovato).isEmpty());
            QVERIFY2(!trovato, qPrintable(tag));
        }
    }

    void riempimento_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("chiesti");
        QTest::addColumn<QStringList>("risposte");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("nessun campo") << "<p>Si certifica che.</p>" << QStringList() << QStringList() << "Si certifica che.";
        QTest::newRow("standard") << "<p>" + campo("«sig/sig.ra»") + " " + campo("«cognome paziente»") + "</p>"
                                  << QStringList() << QStringList() << "Sig.ra Santangelo";
        QTest::newRow("campo in una cella")
            << "<table><tr><td>Nata il " + campo("«data nascita paziente»") + "</td></tr></table>" << QStringList()
            << QStringList() << "Nata il 30/04/1957";
        QTest::newRow("sconosciuto ripetuto, chiesto una volta")
            << "<p>" + campo("«diagnosi»") + "</p><table><tr><td>" + campo("«diagnosi»") + "</td></tr></table>"
            << QStringList{"«diagnosi»"} << QStringList{"Frattura"} << "Frattura Frattura";
        QTest::newRow("valore su più righe")
            << "<p>Prescrizioni: " + campo("«prescrizioni»") + " fine</p>" << QStringList{"«prescrizioni»"}
            << QStringList{"riposo\nghiaccio"} << "Prescrizioni: riposo|ghiaccio fine";
        QTest::newRow("lasciato vuoto resta il segnaposto")
            << "<p>Mail: " + campo("«email medico»", "[email]") + "</p>" << QStringList{"«email medico»"}
            << QStringList{""} << "Mail: [email]";
    }
    // The two passes of a compilation: standard fields and the names to ask, then the answers.
    void riempimento()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, chiesti);
        QFETCH(QStringList, risposte);
        QFETCH(QString, atteso);
        QTextDocument d;
        d.setHtml(html);
        TfrmStampaTesti t;
        QList<TCampoNonStandard> campi;
        // First pass: fills the standard fields and lists the unknown ones in campi, each name
        // only once even when it appears several times.
        t.FillFields(d, &campi, true);
        QStringList nomi;
        for (const TCampoNonStandard &c : std::as_const(campi))
            nomi << c.Nome;
        QCOMPARE(nomi, chiesti);
        // Answers are matched by position. QStringList::value gives an empty string past the end.
        for (int i = 0; i < campi.size(); ++i)
            campi[i].Valore = risposte.value(i);
        // Second pass: writes each answer wherever its field appears, in paragraphs and in table
        // cells alike.
        t.FillFields(d, &campi, false);
        QCOMPARE(testo(d), atteso);
    }

    // The body text lands where «Testo 1» was, also with a table after it; a field
    // filled keeps its tag, so the document can be filled again.
    void testoCorpo()
    {
        QTextDocument d;
        d.setHtml("<p>Gentile collega,</p><p>" + campo("«Testo 1»") + "</p><table><tr><td>" + campo("«cf paziente»")
                  + "</td></tr></table><p>Cordiali saluti</p>");
        TfrmStampaTesti t;
        // With no list to collect into, the pass only fills standard fields and records where
        // «Testo 1» is.
        t.FillFields(d, nullptr, false);
        QVERIFY(!t.PosizioneTesto().isNull());
        // TCampiTesti::Testo is static, so it is cleared right after use to keep it out of later
        // tests.
        TCampiTesti::Testo = QStringLiteral("la paziente presenta dolore al ginocchio.");
        t.InserisciTesto();
        TCampiTesti::Testo.clear();
        QCOMPARE(testo(d), QStringLiteral("Gentile collega, la paziente presenta dolore al ginocchio. "
                                          "SNTMGR57D70A944K Cordiali saluti"));
        QStringList tag;
        // Both tags are still listed after filling, including «Testo 1», which now holds the body
        // text.
        for (const CampoTesto &c : ModelliTesto::Campi(d))
            tag << c.Nome;
        QCOMPARE(tag, (QStringList{"«Testo 1»", "«cf paziente»"}));

        QTextDocument senza;
        senza.setHtml("<p>Nessun corpo</p>");
        t.FillFields(senza, nullptr, false);
        // Without «Testo 1» the recorded position stays null.
        QVERIFY(t.PosizioneTesto().isNull());
    }

    // Saved and read again, a template keeps its fields, their text and their format;
    // the letterhead goes first and its own fields fill too.
    void fileEIntestazione()
    {
        QTemporaryDir cartella;
        const QString modello = cartella.filePath("Certificato.rvf");
        const QString intestazione = cartella.filePath("IntestazioneCertificati.rvf");
        QTextDocument d;
        d.setHtml("<p>" + campo("«INTESTAZIONE»", "[intestazione]") + " Certifico che <b>" + campo("«nome paziente»")
                  + "</b> è sana.</p>");
        // Saved in the .rvf form that Carica reads back.
        QVERIFY(ModelliTesto::Salva(d, modello));
        QTextDocument i;
        i.setHtml("<p>" + campo("«titolo medico»") + " " + campo("«cognome medico»") + "</p>");
        QVERIFY(ModelliTesto::Salva(i, intestazione));

        QTextDocument letto;
        QVERIFY(ModelliTesto::Carica(letto, modello));
        // The loaded template is expected to contain the «INTESTAZIONE» field, and
        // ModelliTesto::Campi must still find both fields after the round trip.
        QVERIFY(TfrmStampaTesti::ContieneIntestazione(letto));
        QCOMPARE(ModelliTesto::Campi(letto).size(), 2);
        // The letterhead file takes the place of the «INTESTAZIONE» field (its placeholder text is
        // gone from the result). FillFields then fills the letterhead's fields too.
        QVERIFY(ModelliTesto::InserisciIntestazione(letto, intestazione));
        TfrmStampaTesti t;
        t.FillFields(letto, nullptr, false);
        QCOMPARE(testo(letto), QStringLiteral("Dott. Cavalcanti Certifico che Maria Grazia è sana."));
        QCOMPARE(letto.blockCount(), 2);   // the letterhead is a paragraph of its own
        QTextCursor c(&letto);
        // QTextCursor::charFormat returns the format of the character before the cursor, so the
        // position after "M" tests that the name is bold.
        c.setPosition(letto.toPlainText().indexOf("Maria") + 1);
        QVERIFY(c.charFormat().font().bold());
        QString errore;
        // A missing file makes Carica return false and fill the error text.
        QVERIFY(!ModelliTesto::Carica(letto, cartella.filePath("manca.rvf"), &errore));
        QVERIFY(!errore.isEmpty());
    }

    // A template takes its pictures only from inside the archive or its own folder:
    // one naming any other file of the disk prints an empty picture in its place.
    // %1: a folder outside the archive; %2: the archive; %3: the outside folder as
    // reached from the templates' folder.
    void risorseConfinate_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("stampata");
        QTest::newRow("accanto al modello") << "logo.png" << true;
        QTest::newRow("nell'archivio, percorso assoluto") << "%2/Immagini/logo.png" << true;
        QTest::newRow("nell'archivio, file://") << "file://%2/Immagini/logo.png" << true;
        QTest::newRow("fuori, percorso assoluto") << "%1/segreto.png" << false;
        QTest::newRow("fuori, file://") << "file://%1/segreto.png" << false;
        QTest::newRow("fuori, risalendo") << "%3/segreto.png" << false;
        QTest::newRow("collegamento che porta fuori") << "collegamento.png" << false;
    }
    void risorseConfinate()
    {
        QFETCH(QString, nome);
        QFETCH(bool, stampata);
        QTemporaryDir fuori;
        const QString modelli = CartellaCertificati();
        QVERIFY(QDir().mkpath(modelli) && QDir().mkpath(CartellaArchivi() + "/Immagini"));
        QImage immagine(23, 19, QImage::Format_RGB32);
        immagine.fill(Qt::red);
        // QFile::link fails when the link already exists, and the templates' folder outlives each
        // data row.
        QFile::remove(modelli + "/collegamento.png");
        // The same 23×19 picture goes next to the template, into the archive and into an outside
        // folder. A link next to the template points to the outside file.
        QVERIFY(immagine.save(modelli + "/logo.png") && immagine.save(CartellaArchivi() + "/Immagini/logo.png")
                && immagine.save(fuori.filePath("segreto.png"))
                && QFile::link(fuori.filePath("segreto.png"), modelli + "/collegamento.png"));
        // %3 is the outside folder as a relative path from the templates' folder, so the name
        // climbs out with "..".
        nome.replace("%1", fuori.path()).replace("%2", CartellaArchivi()).replace("%3", QDir(modelli).relativeFilePath(fuori.path()));
        QFile f(modelli + "/Con immagine.rvf");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The name is HTML-escaped so paths with special characters stay intact in the src
        // attribute.
        f.write(QStringLiteral("<html><body><p>Intestazione <img src=\"%1\" width=\"23\" height=\"19\"></p></body></html>")
                    .arg(nome.toHtmlEscaped())
                    .toUtf8());
        f.close();
        const QString pdf = fuori.filePath("stampa.pdf");
        {
            QPdfWriter scrittore(pdf);
            // false is passed here where the stampa test passes true. The PDF is written when the
            // writer goes out of scope at the end of this block.
            QVERIFY(TfrmStampaTesti().StampaDocumento(modelli + "/Con immagine.rvf", false, &scrittore));
        }
        QProcess p;
        p.start("pdfimages", {"-list", pdf});
        QVERIFY(p.waitForFinished());
        bool trovata = false;
        for (const QString &riga : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
            const QStringList colonne = riga.simplified().split(' ');
            // pdfimages -list prints width and height in the fourth and fifth columns. A 23×19
            // image means the real picture was embedded, and header lines never match.
            trovata = trovata || (colonne.size() > 4 && colonne.at(3) == "23" && colonne.at(4) == "19");
        }
        QCOMPARE(trovata, stampata);
    }

    void stampa()
    {
        QTemporaryDir cartella;
        const QString modello = cartella.filePath("Certificato.rvf");
        QTextDocument d;
        d.setHtml("<p>Dichiaro che " + campo("«cognome paziente»") + " " + campo("«nome paziente»") + " è sana.</p>");
        QVERIFY(ModelliTesto::Salva(d, modello));
        const QString pdf = cartella.filePath("certificato.pdf");
        {
            QPdfWriter scrittore(pdf);
            // The fields are filled from the open patient before printing.
            QVERIFY(TfrmStampaTesti().StampaDocumento(modello, true, &scrittore));
        }
        QProcess p;
        p.start("pdftotext", {pdf, "-"});
        QVERIFY(p.waitForFinished());
        // pdftotext may break lines, so the text is simplified before the sentence is searched
        // for.
        const QString letto = QString::fromUtf8(p.readAllStandardOutput()).simplified();
        QVERIFY2(letto.contains("Dichiaro che Santangelo Maria Grazia"), qPrintable(letto));
        QString errore;
        QPdfWriter altro(cartella.filePath("altro.pdf"));
        // A missing template makes StampaDocumento return false with an error naming the file.
        QVERIFY(!TfrmStampaTesti().StampaDocumento(cartella.filePath("manca.rvf"), true, &altro, &errore));
        QCOMPARE(errore, "Impossbile trovare il documento " + cartella.filePath("manca.rvf"));
    }
};

QTEST_MAIN(TestModelliTesto)
#include "tst_ModelliTesto.moc"
