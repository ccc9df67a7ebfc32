/*
 * Runs the drug catalogue update, the leaflet acquisition and the complete download against
 * packages served by a local HTTP test server, each test on a temporary archive of its own.
 * initTestCase registers three zip packages under /bdf: one that adds a product and replaces
 * another, one whose check file disagrees with its contents, and one carrying a line that cannot
 * be stored. Update tests build a one-package catalogue pointing at the server and call Aggiorna
 * directly; outcomes are read from the messages the archive records and from counts queried on the
 * drug connection. When the archive lives on a server the update only reports that, and most tests
 * skip.
 */
#include "core/IniFile.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "data/MedicoCorrente.h"
#include "data/PazienteAperto.h"
#include "data/UDatiStile.h"
#include "ui/MessaggioDialogo.h"
#include "modules/drugs/UAcquisisceFarmadati.h"
#include "modules/drugs/URigheNonRegistrate.h"
#include "modules/drugs/UDownloadFarmaciCompleto.h"
#include "modules/drugs/UdownloadFarmaci.h"
#include "support/ArchivioTest.h"
#include "support/DatiProva.h"
#include "support/Modale.h"
#include "support/ServerHttpProva.h"

#include "data/CatalogoFarmaci.h"
#include "ui/PazienteCorrente.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

using namespace ProvaFarmadati;

// "Aggiornamento Farmaci" over a fresh archive: a package from a server on this
// computer extends the open-data catalogue while the program runs; a package whose
// counts do not match leaves it as it was.
class TestUdownloadFarmaci : public QObject
{
    Q_OBJECT
    ServerProvaHttp server;

    // Gives the first column of the first row as an int, or -1 when the query fails or yields no
    // row, so a missing table fails a comparison instead of reading as zero.
    static int valore(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(TfrmDatiStile::cnFarmaci, false));
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
    // Builds a catalogue with a single package, number 7, for the given file under the server's
    // /bdf path; the update window labels the package from the number and date given here.
    Farmadati::Catalogo catalogo(const QString &file)
    {
        Farmadati::Catalogo c;
        c.UrlBDF = server.url("/bdf");
        c.Pacchetti.append({"7", "01/12/2026", file});
        return c;
    }

private slots:
    void initTestCase()
    {
        // Two product records: a new code and an existing code under a new description, which the
        // update test expects as one row more and one row replaced.
        const QByteArray bd = prodotto("000000011", "UNDICI") + "\r\n" + prodotto("044155024", "ACARBOSIO FORNITORE") + "\r\n";
        server.percorsi.insert("/bdf/AggBD007.zip", {200, zip({{"AggCk007.seq", "CKBD000002\r\n"}, {"AggBD007.seq", bd}}), false});
        // Same product records as package 7, only the check file differs; conteggiSbagliati
        // expects this package to be refused as a whole.
        server.percorsi.insert("/bdf/AggBD008.zip", {200, zip({{"AggCk008.seq", "CKBD000005\r\n"}, {"AggBD008.seq", bd}}), false});
        // One valid product followed by a 12-character line that cannot be stored, used by
        // righeNonRegistrate.
        server.percorsi.insert("/bdf/AggBD009.zip", {200, zip({{"AggCk009.seq", "CKBD000002\r\n"},
                                                             {"AggBD009.seq", prodotto("000000091", "NOVANTUNO") + "\r\nBDI900000005\r\n"}}),
                                                     false});
    }

    void aggiornamento()
    {
        ArchivioTemporaneo archivio(1);
        QVERIFY2(archivio.pronto(), qPrintable(archivio.errore()));
        // Count of the fresh archive's open-data catalogue, taken before any update.
        const int prima = valore("SELECT count(*) FROM \"Farmaci\"");
        QVERIFY(prima > 8000);
        TfrmdownloadFarmaci f(catalogo("AggBD007.zip"), QString());
        // With a server archive the update only reports and changes nothing, and no local drug
        // file is created in the archive folder.
        if (ArchivioSulServer()) {
            // The update rebuilds the local drug file; a server archive says so and keeps its catalogue.
            f.Aggiorna();
            QVERIFY(archivio.risposte().mostrato("L'archivio è sul server"));
            QCOMPARE(valore("SELECT count(*) FROM \"Farmaci\""), prima);
            QVERIFY(!QFile::exists(archivio.cartella() + "/Farmaci.db"));
            return;
        }
        QCOMPARE(f.windowTitle(), QStringLiteral("Aggiornamento Farmaci"));
        QCOMPARE(f.findChild<QListWidget *>("lbAggiornamenti")->item(0)->text(), QStringLiteral("Farmaci N.7 del 01/12/2026"));
        QCOMPARE(f.findChild<QPushButton *>("btAggiorna")->text(), QStringLiteral("Aggiorna"));
        f.show();
        // Aggiorna runs to the end before returning: the package is downloaded, applied and the
        // connections reopened when the checks below run.
        f.Aggiorna();
        QVERIFY2(archivio.risposte().mostrato("Aggiornamento completato con successo"), qPrintable(archivio.risposte().testi().join("; ")));
        // The connections are open again on the new file: one product more, one replaced.
        QCOMPARE(valore("SELECT count(*) FROM \"Farmaci\""), prima + 1);
        // The package record says "ACARBOSIO FORNITORE" but the stored description is "Acarbosio
        // fornitore", so the count finds the row only in that case.
        QCOMPARE(valore("SELECT count(*) FROM \"Farmaci\" WHERE \"Descrizione\" = 'Acarbosio fornitore'"), 1);
        // The replaced product no longer claims the open-data source.
        QCOMPARE(valore("SELECT count(*) FROM \"Note Generiche\" WHERE \"TipoArchivio\" = 'FO' AND \"CodiceElemento\" = '044155024'"), 0);
        QCOMPARE(valore("SELECT \"BDF_Numero\" FROM \"Versione\""), 7);
        // After a successful update the button turns into Chiudi.
        QCOMPARE(f.findChild<QPushButton *>("btAggiorna")->text(), QStringLiteral("Chiudi"));
    }

    void conteggiSbagliati()
    {
        ArchivioTemporaneo archivio(1);
        QVERIFY2(archivio.pronto(), qPrintable(archivio.errore()));
        if (ArchivioSulServer())
            QSKIP("a server archive is not updated (see aggiornamento)");
        const int prima = valore("SELECT count(*) FROM \"Farmaci\"");
        TfrmdownloadFarmaci f(catalogo("AggBD008.zip"), QString());
        f.show();
        f.Aggiorna();
        // A check that disagrees is reported as a format error and nothing is applied; the version
        // row keeps the value of the fresh archive.
        QVERIFY(archivio.risposte().mostrato("Errore nella lettura del formato degli aggiornamenti."));
        QCOMPARE(valore("SELECT count(*) FROM \"Farmaci\""), prima);
        QCOMPARE(valore("SELECT count(*) FROM \"Versione\" WHERE \"BDF_Numero\" = 'AIFA'"), 1);
    }

    // A package with a line that cannot be stored: the window lists it and asks;
    // "Applica comunque" applies the rest and keeps the list beside the catalogue,
    // "Annulla" keeps the catalogue. The update's work files have a folder of their own:
    // a filled certificate waiting in the documents' Temp folder stays.
    void righeNonRegistrate_data()
    {
        QTest::addColumn<QString>("pulsante");
        QTest::newRow("applica comunque") << "btApplicaComunque";
        QTest::newRow("annulla") << "btAnnulla";
    }
    void righeNonRegistrate()
    {
        QFETCH(QString, pulsante);
        ArchivioTemporaneo archivio(1);
        QVERIFY2(archivio.pronto(), qPrintable(archivio.errore()));
        if (ArchivioSulServer())
            QSKIP("a server archive is not updated (see aggiornamento)");
        // A certificate is placed in the documents' Temp folder before the update, to prove the
        // update's work files neither use nor clear that folder.
        QVERIFY(QDir().mkpath(CartellaTemp()));
        const QString certificato = CartellaTemp() + "/Certificato compilato.rvf";
        QFile c(certificato);
        QVERIFY(c.open(QIODevice::WriteOnly));
        c.write("<p>Certifico</p>");
        c.close();
        const int prima = valore("SELECT count(*) FROM \"Farmaci\"");
        TfrmdownloadFarmaci f(catalogo("AggBD009.zip"), QString());
        f.show();
        QStringList elencate;
        // Answers the modal list of failed lines: stores its text line by line, then clicks the
        // button of this data row.
        QuandoAperto<TfrmRigheNonRegistrate>([&](TfrmRigheNonRegistrate *d) {
            elencate = Figlio<QPlainTextEdit>(d, "mmRigheFallite")->toPlainText().split('\n');
            Figlio<QPushButton>(d, qPrintable(pulsante))->click();
        });
        f.Aggiorna();
        // Exactly one line failed, and it is described by its length.
        QCOMPARE(elencate.size(), 1);
        QVERIFY2(elencate.first().contains("riga di 12 caratteri"), qPrintable(elencate.first()));
        const bool applica = pulsante == "btApplicaComunque";
        QVERIFY2(archivio.risposte().mostrato(applica ? "Aggiornamento completato con successo" : "Errore nella lettura del formato"),
                 qPrintable(archivio.risposte().testi().join("; ")));
        // Applying anyway adds the valid product and writes the failed lines to a text file beside
        // the catalogue; cancelling adds nothing and writes no file.
        QCOMPARE(valore("SELECT count(*) FROM \"Farmaci\""), applica ? prima + 1 : prima);
        QCOMPARE(QFile::exists(archivio.cartella() + "/Farmaci.righe non registrate.txt"), applica);
        QVERIFY(QFile::exists(certificato));
    }

    // "Acquisizione": the three leaflet files of a folder, each table emptied first.
    void acquisizioneCompleta()
    {
        ArchivioTemporaneo archivio(1);
        QVERIFY2(archivio.pronto(), qPrintable(archivio.errore()));
        QTemporaryDir dati;
        // Records of the layouts' full width.
        auto scrivi = [&](const char *nome, const QList<QByteArray> &righe, int larghezza) {
            QFile f(dati.filePath(nome));
            QVERIFY(f.open(QIODevice::WriteOnly));
            for (const QByteArray &r : righe)
                f.write(r.leftJustified(larghezza, ' ') + "\r\n");
        };
        scrivi("FILMOSZ.TXT", {"SZI1INDICAZIONI", "SZI2CONTROINDICAZIONI"}, 39);   // names without case
        scrivi("filmopr.txt", {"PRI044155024    00007"}, 21);
        // Section 1 has two lines whose text runs on across a hyphen, section 2 has one line:
        // three leaflet rows and two sections in all.
        scrivi("filmofg.txt", {"FGI00007101Trattamento del diabete di tipo 2 in associazione a dieta e eser-",
                               "FGI00007102cizio fisico.", "FGI00007201Ipersensibilita'."}, 81);
        TfrmAcquisisceFarmadati f(dati.path());
        QCOMPARE(f.windowTitle(), QStringLiteral("Acquisizione"));
        f.AcquisisceArchivioCompleto();
        // With a server archive the acquisition only reports and the leaflet table stays empty.
        if (ArchivioSulServer()) {
            QVERIFY(archivio.risposte().mostrato("L'archivio è sul server"));
            QCOMPARE(valore("SELECT count(*) FROM \"Monografie Foglietti\""), 0);
            return;
        }
        QVERIFY2(archivio.risposte().mostrato("Acquisizione completata. Errori : 0"), qPrintable(archivio.risposte().testi().join("; ")));
        QCOMPARE(valore("SELECT count(*) FROM \"Monografie Foglietti\""), 3);
        QCOMPARE(valore("SELECT count(*) FROM \"Monografie Sezioni\""), 2);
        // The leaflet shows on the detail: one paragraph per section, the hyphen joined.
        const QString html = CatalogoFarmaci::Monografia(QSqlDatabase::database(TfrmDatiStile::cnFarmaci, false), 44155024).value();
        QVERIFY2(html.contains("esercizio fisico."), qPrintable(html));
        QVERIFY(html.contains("<b>Indicazioni</b>"));
        QVERIFY(valore("SELECT count(*) FROM \"Farmaci\"") > 8000);   // the rest of the catalogue is kept
    }

    // After each swap of the catalogue the current patient and the logged-in user are
    // still there for the data module (their rows went with the connections); a
    // reconnection that fails is told as a failure.
    void dopoLoScambio_data()
    {
        // Each row names the way the catalogue is swapped and the message it must end with; the
        // third row makes the reopening of the connections fail.
        QTest::addColumn<QString>("via");
        QTest::addColumn<QString>("detto");
        QTest::newRow("aggiornamento") << "aggiornamento" << "Aggiornamento completato con successo";
        QTest::newRow("acquisizione") << "acquisizione" << "Acquisizione completata. Errori : 0";
        QTest::newRow("acquisizione, riapertura fallita") << "riapertura" << "Errore durante l'apertura delle connessioni";
    }
    void dopoLoScambio()
    {
        QFETCH(QString, via);
        QFETCH(QString, detto);
        ArchivioTemporaneo archivio(1);
        QVERIFY2(archivio.pronto(), qPrintable(archivio.errore()));
        if (ArchivioSulServer())
            QSKIP("a server archive is not updated (see aggiornamento)");
        // A patient is created and made current, and the patient and doctor data modules are
        // opened on it, before the swap, so the check below can see whether they survived.
        const int paziente = archivio.nuovoPaziente("Rossi", "Mario", {{"Maschio", 1}});
        TPazienteCorrente::Istanza()->Imposta(paziente);
        QVERIFY(DatiPaziente().ApriPaziente(paziente) && DatiMedico().SelezionaMedico(IDMedicoCorrente));
        QVERIFY(DatiPaziente().ISMaschio());
        const QString lookups = archivio.cartella() + "/Lookups.db";
        if (via == "aggiornamento") {
            TfrmdownloadFarmaci f(catalogo("AggBD007.zip"), QString());
            f.show();
            f.Aggiorna();
        } else {
            QTemporaryDir dati;
            // Records of the layouts' full width.
            for (const auto &[nome, riga, larghezza] : {std::tuple{"filmosz.txt", QByteArray("SZI1INDICAZIONI"), 39},
                                                        std::tuple{"filmopr.txt", QByteArray("PRI044155024    00007"), 21},
                                                        std::tuple{"filmofg.txt", QByteArray("FGI00007101Trattamento."), 81}}) {
                QFile f(dati.filePath(nome));
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(riga.leftJustified(larghezza, ' ') + "\r\n");
            }
            // Moving the lookups file away makes the reopening after the acquisition fail.
            if (via == "riapertura")   // the lookups file goes missing while the work runs
                QVERIFY(QFile::rename(lookups, lookups + ".via"));
            TfrmAcquisisceFarmadati f(dati.path());
            f.AcquisisceArchivioCompleto();
        }
        QVERIFY2(archivio.risposte().mostrato(detto), qPrintable(archivio.risposte().testi().join("; ")));
        if (via == "riapertura") {
            // The last recorded message must be of error type, not just carry the error text.
            QCOMPARE(archivio.risposte().mostrati().last().tipo, int(mtErrore));
            // Puts the file back, reopens the connections by hand and clears the current patient,
            // so the archive is usable again for its own cleanup.
            QVERIFY(QFile::rename(lookups + ".via", lookups));
            QVERIFY(frmDatiStile->ApriConnessioni());
            TPazienteCorrente::Istanza()->Imposta(0);
            return;
        }
        // An empty text from PazienteEMedicoPersi means nothing was reported lost after the swap;
        // otherwise it is shown as the failure message.
        const QString perso = DatiProva::PazienteEMedicoPersi("Rossi");
        QVERIFY2(perso.isEmpty(), qPrintable(perso));
        // Clears the current patient so it does not outlive this archive.
        TPazienteCorrente::Istanza()->Imposta(0);
    }

    // The complete download runs in a modal window: nothing else of the program can be
    // used while its loop runs and the catalogue is swapped.
    void completoModale()
    {
        ArchivioTemporaneo archivio(1);
        QVERIFY2(archivio.pronto(), qPrintable(archivio.errore()));
        if (ArchivioSulServer())
            QSKIP("a server archive is not updated (see aggiornamento)");
        // The service answers with a key=value line naming the zip to fetch; that zip holds one
        // product record.
        server.percorsi.insert("/servizio", {200, "UpdateFarmaciUrlFileName=" + server.url("/completo.zip").toUtf8() + "\r\n", false});
        server.percorsi.insert("/completo.zip", {200, zip({{"prodotti.txt", prodotto("900000031", "TRENTUNO") + "\r\n"}}), false});
        // Points the program's settings at the test service, saved to the settings file before
        // Esegui runs.
        IniFile ini(Config->NomeFile());
        ini.writeString("Impostazioni", "ServizioAggiornamentoFarmaci", server.url("/servizio"));
        QVERIFY(ini.save());
        Qt::WindowModality modalita = Qt::NonModal;
        QTimer guarda;
        // The timer can only fire while Esegui spins an event loop, so each tick that finds the
        // window visible records its modality; Esegui returns only after the window is gone.
        connect(&guarda, &QTimer::timeout, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == "frmDownloadFarmaciCompleto" && w->isVisible())
                    modalita = w->windowModality();
        });
        guarda.start(5);
        TfrmDownloadFarmaciCompleto::Esegui();
        guarda.stop();
        QCOMPARE(modalita, Qt::ApplicationModal);
        QVERIFY2(archivio.risposte().mostrato("Aggiornamento completato con successo"), qPrintable(archivio.risposte().testi().join("; ")));
        QCOMPARE(valore("SELECT count(*) FROM \"Farmaci\" WHERE \"CodiceProdotto\" = 900000031"), 1);
    }

    void nessunAggiornamento()
    {
        ArchivioTemporaneo archivio(1);
        QVERIFY2(archivio.pronto(), qPrintable(archivio.errore()));
        // An empty catalogue gives a placeholder line in the list and turns the button into
        // Chiudi.
        TfrmdownloadFarmaci f(Farmadati::Catalogo{}, QString());
        QCOMPARE(f.findChild<QListWidget *>("lbAggiornamenti")->item(0)->text(), QStringLiteral("Nessun aggiornamento disp."));
        QCOMPARE(f.findChild<QPushButton *>("btAggiorna")->text(), QStringLiteral("Chiudi"));
    }
};

QTEST_MAIN(TestUdownloadFarmaci)
#include "tst_UdownloadFarmaci.moc"
