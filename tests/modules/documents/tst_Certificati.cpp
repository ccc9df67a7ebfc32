#include "core/UGlobal.h"
#include "data/MedicoCorrente.h"
#include "data/PazienteAperto.h"
#include "data/UDatiStile.h"
#include "modules/documents/Certificati.h"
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
    std::unique_ptr<EditorProva> m_editor;

    static QString campo(const QString &tag) { return QStringLiteral("<a href=\"campo:%1\">%1</a>").arg(tag); }
    static QString testo(const QString &file)
    {
        QTextDocument d;
        return ModelliTesto::Carica(d, file) ? d.toPlainText().simplified() : QStringLiteral("<illeggibile>");
    }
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
        a.nuovoPaziente("Altri", "Ugo", {{"Maschio", 1}, {"ASL_codice_fiscale", "LTRGUO50A01H501X"}});
        const int paziente = a.nuovoPaziente("Santangelo", "Maria Grazia",
                                             {{"Maschio", 0}, {"Data_nascita", "1957-04-30"},
                                              {"ASL_codice_fiscale", "SNTMGR57D70A944K"}});
        QVERIFY(a.esegui("UPDATE \"Medici\" SET \"Titolo\" = 'Dott.', \"Nome\" = 'Gianfilippo', "
                         "\"Cognome\" = 'Cavalcanti', \"Telefono\" = '051 123456' WHERE \"IDMedico\" = ?",
                         {IDMedicoCorrente}));
        QVERIFY(DatiMedico().SelezionaMedico(IDMedicoCorrente));
        QVERIFY(DatiPaziente().ApriPaziente(paziente));
        m_editor = std::make_unique<EditorProva>();
    }
    void cleanupTestCase()
    {
        m_editor.reset();
        m_archivio.reset();
    }
    void init()
    {
        m_editor->aperti.clear();
        QDir(CartellaTemp()).removeRecursively();
    }

    void senzaCampiSalvatoComE()
    {
        const QString html = QStringLiteral("<p>Si certifica che il paziente &egrave; stato visitato.</p>"
                                            "<table><tr><td>cella</td></tr></table>");
        const QString file = modello(QStringLiteral("Senza campi.rvf"), html);
        bool chiesto = false;
        const auto chiedi = [&chiesto](const QString &, QList<TCampoNonStandard> &) { return chiesto = true; };
        QString errore;
        QCOMPARE(Certificati::Compila(file, chiedi, &errore), Certificati::Esito::Compilato);
        QVERIFY(!chiesto);
        const QString compilato = CartellaTemp() + QStringLiteral("/Senza campi.rvf");
        QCOMPARE(m_editor->aperti, QStringList{compilato});
        QTextDocument prima, dopo;
        QVERIFY(ModelliTesto::Carica(prima, file));
        QVERIFY(ModelliTesto::Carica(dopo, compilato));
        QCOMPARE(dopo.toHtml(), prima.toHtml());
    }

    // What the patient's row holds is filled; an asked field left blank keeps its
    // placeholder; an asked value reaches every place of its field.
    void campiChiesti()
    {
        const QString file = modello(QStringLiteral("Visita.rvf"),
                                     "<p>" + campo("«sig/sig.ra»") + " " + campo("«nome paziente»") + " "
                                         + campo("«cognome paziente»") + ": " + campo("«diagnosi»") + "; "
                                         + campo("«prognosi»") + " (" + campo("«diagnosi»") + ")</p>");
        QString nomeChiesto;
        QStringList chiesti;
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
        QCOMPARE(chiesti, (QStringList{"«diagnosi»", "«prognosi»"}));
        QCOMPARE(testo(Certificati::FileCompilato(file)),
                 QStringLiteral("Sig.ra Maria Grazia Santangelo: Distorsione; «prognosi» (Distorsione)"));
        QCOMPARE(m_editor->aperti.size(), 1);
    }

    void annullaNonScriveNeApre()
    {
        const QString file = modello(QStringLiteral("Annullato.rvf"), "<p>" + campo("«diagnosi»") + "</p>");
        QCOMPARE(Certificati::Compila(file, [](const QString &, QList<TCampoNonStandard> &) { return false; }),
                 Certificati::Esito::Annullato);
        QVERIFY(!QFileInfo::exists(Certificati::FileCompilato(file)));
        QVERIFY(m_editor->aperti.isEmpty());
    }

    // The letterhead is the archive's copy, its own fields filled; the one in the
    // user's documents folder (what the print settings edit) is not read.
    void intestazioneDellArchivio()
    {
        QVERIFY(ScriviModello(Certificati::FileIntestazione(),
               "<p>" + campo("«titolo medico»") + " " + campo("«cognome medico»") + " tel. " + campo("«telefono medico»")
                   + "</p>"));
        QVERIFY(ScriviModello(CartellaDocumenti() + QStringLiteral("/IntestazioneCertificati.rvf"), QStringLiteral("<p>ALTRA</p>")));
        const QString file = modello(QStringLiteral("Con intestazione.rvf"),
                                     "<p>" + campo("«INTESTAZIONE»") + "</p><p>Certifico.</p>");
        QCOMPARE(Certificati::Compila(file, {}), Certificati::Esito::Compilato);
        QCOMPARE(testo(Certificati::FileCompilato(file)), QStringLiteral("Dott. Cavalcanti tel. 051 123456 Certifico."));
        QFile::remove(Certificati::FileIntestazione());
    }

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
        if (QFileInfo::exists(WordProcessor::Programma()))
            QSKIP("il word processor è presente accanto al programma di prova");
        m_editor.reset();
        QString errore;
        const bool avviato = WordProcessor::Avvia(CartellaTemp() + QStringLiteral("/x.rvf"), nullptr, &errore);
        m_editor = std::make_unique<EditorProva>();
        QVERIFY(!avviato);
        QVERIFY2(errore.contains(QStringLiteral("\"VelmoraWordProcessor\" non è installato")), qPrintable(errore));
        QVERIFY(!WordProcessor::ProcessoAttivo(0));
    }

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
        const auto contenuto = [](const QString &cartella) {
            return QDir(cartella).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        };
        const QStringList primaRadice = contenuto(radice), primaSopra = contenuto(radice + QStringLiteral("/.."));
        QCOMPARE(Certificati::NomeValido(nome), valido);
        QCOMPARE(Certificati::CreaCategoria(radice, nome), valido);
        if (valido) {
            QVERIFY(QFileInfo(radice + QLatin1Char('/') + nome).isDir());
            QVERIFY(Certificati::EliminaCategoria(radice + QLatin1Char('/') + nome));
        }
        QCOMPARE(contenuto(radice), primaRadice);
        QCOMPARE(contenuto(radice + QStringLiteral("/..")), primaSopra);
    }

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
        QVERIFY(QFile::link(fuori.path(), collegamento));
        const auto togli = qScopeGuard([collegamento] { QFile::remove(collegamento); });
        QVERIFY(!Certificati::NellaCartellaModelli(collegamento));
        QVERIFY(!Certificati::CreaCategoria(collegamento, QStringLiteral("Nuova")));
        QVERIFY(!QFileInfo::exists(fuori.filePath(QStringLiteral("Nuova"))));
        QVERIFY(Certificati::NellaCartellaModelli(CartellaCertificati()));
    }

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
        QDir(CartellaCertificati()).removeRecursively();
        QFile::remove(Certificati::FileIntestazione());
        QString errore;
        QVERIFY2(Certificati::InstallaModelli(&errore), qPrintable(errore));
        const QString buonaSalute = CartellaCertificati() + QStringLiteral("/Certificati/Certificato di buona salute.rvf");
        for (const QString &nome : {QStringLiteral("Privacy.rvf"), QStringLiteral("Certificati/Certificato generico.rvf"),
                                    QStringLiteral("Certificati/Certificato sportivo non agonistico.rvf"),
                                    QStringLiteral("Lettere/Lettera al collega.rvf"),
                                    QStringLiteral("Lettere/Lettera di invio allo specialista.rvf")}) {
            QTextDocument d;
            QVERIFY2(ModelliTesto::Carica(d, CartellaCertificati() + QLatin1Char('/') + nome), qPrintable(nome));
            QVERIFY2(TfrmStampaTesti::ContieneIntestazione(d), qPrintable(nome));
        }
        QCOMPARE(Certificati::Compila(buonaSalute, [](const QString &, QList<TCampoNonStandard> &campi) {
                     for (TCampoNonStandard &c : campi)
                         c.Valore = QStringLiteral("attività lavorativa");
                     return true;
                 }),
                 Certificati::Esito::Compilato);
        const QString certificato = testo(Certificati::FileCompilato(buonaSalute));
        for (const QString atteso : {"Dott. Gianfilippo Cavalcanti", "Tel. 051 123456", "CERTIFICATO DI BUONA SALUTE",
                                     "la Sig.ra Maria Grazia Santangelo, nata", "30/04/1957", "SNTMGR57D70A944K",
                                     "idonea a attività lavorativa"})
            QVERIFY2(certificato.contains(atteso), qPrintable(atteso + QStringLiteral(" in: ") + certificato));
        QVERIFY(!certificato.contains(QStringLiteral("Ugo")));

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
        QVERIFY(Certificati::InstallaModelli());
        QTemporaryDir cartella;
        const QString pdf = cartella.filePath(QStringLiteral("consenso.pdf"));
        {
            QPdfWriter scrittore(pdf);
            QString errore;
            QVERIFY2(Certificati::StampaConsenso(&scrittore, &errore), qPrintable(errore));
        }
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished());
        const QString letto = QString::fromUtf8(p.readAllStandardOutput()).simplified();
        QVERIFY2(letto.contains(QStringLiteral("Santangelo")), qPrintable(letto));
        QVERIFY(!letto.contains(QStringLiteral("Ugo")));

        const QString privacy = CartellaCertificati() + QStringLiteral("/Privacy.rvf");
        QVERIFY(QFile::rename(privacy, privacy + QStringLiteral(".via")));
        QPdfWriter altro(cartella.filePath(QStringLiteral("altro.pdf")));
        QString errore;
        QVERIFY(!Certificati::StampaConsenso(&altro, &errore));
        QCOMPARE(errore, QStringLiteral("Impossbile trovare il documento ") + privacy);
        QVERIFY(QFile::rename(privacy + QStringLiteral(".via"), privacy));
    }
};

QTEST_MAIN(TestCertificati)
#include "tst_Certificati.moc"
