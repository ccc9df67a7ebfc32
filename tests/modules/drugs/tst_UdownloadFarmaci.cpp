#include "data/UDatiStile.h"
#include "modules/drugs/UAcquisisceFarmadati.h"
#include "modules/drugs/UdownloadFarmaci.h"
#include "support/ArchivioTest.h"
#include "support/ServerHttpProva.h"

#include "data/CatalogoFarmaci.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

using namespace ProvaFarmadati;

// "Aggiornamento Farmaci" over a fresh archive: a package from a server on this
// computer extends the open-data catalogue while the program runs; a package whose
// counts do not match leaves it as it was.
class TestUdownloadFarmaci : public QObject
{
    Q_OBJECT
    ServerProvaHttp server;

    static int valore(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(TfrmDatiStile::cnFarmaci, false));
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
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
        const QByteArray bd = prodotto("000000011", "UNDICI") + "\r\n" + prodotto("044155024", "ACARBOSIO FORNITORE") + "\r\n";
        server.percorsi.insert("/bdf/AggBD007.zip", {200, zip({{"AggCk007.seq", "CKBD000002\r\n"}, {"AggBD007.seq", bd}}), false});
        server.percorsi.insert("/bdf/AggBD008.zip", {200, zip({{"AggCk008.seq", "CKBD000005\r\n"}, {"AggBD008.seq", bd}}), false});
    }

    void aggiornamento()
    {
        ArchivioTemporaneo archivio(1);
        QVERIFY2(archivio.pronto(), qPrintable(archivio.errore()));
        const int prima = valore("SELECT count(*) FROM \"Farmaci\"");
        QVERIFY(prima > 8000);
        TfrmdownloadFarmaci f(catalogo("AggBD007.zip"), QString());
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
        f.Aggiorna();
        QVERIFY2(archivio.risposte().mostrato("Aggiornamento completato con successo"), qPrintable(archivio.risposte().testi().join("; ")));
        // The connections are open again on the new file: one product more, one replaced.
        QCOMPARE(valore("SELECT count(*) FROM \"Farmaci\""), prima + 1);
        QCOMPARE(valore("SELECT count(*) FROM \"Farmaci\" WHERE \"Descrizione\" = 'Acarbosio fornitore'"), 1);
        // The replaced product no longer claims the open-data source.
        QCOMPARE(valore("SELECT count(*) FROM \"Note Generiche\" WHERE \"TipoArchivio\" = 'FO' AND \"CodiceElemento\" = '044155024'"), 0);
        QCOMPARE(valore("SELECT \"BDF_Numero\" FROM \"Versione\""), 7);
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
        QVERIFY(archivio.risposte().mostrato("Errore nella lettura del formato degli aggiornamenti."));
        QCOMPARE(valore("SELECT count(*) FROM \"Farmaci\""), prima);
        QCOMPARE(valore("SELECT count(*) FROM \"Versione\" WHERE \"BDF_Numero\" = 'AIFA'"), 1);
    }

    // "Acquisizione": the three leaflet files of a folder, each table emptied first.
    void acquisizioneCompleta()
    {
        ArchivioTemporaneo archivio(1);
        QVERIFY2(archivio.pronto(), qPrintable(archivio.errore()));
        QTemporaryDir dati;
        auto scrivi = [&](const char *nome, const QByteArray &righe) {
            QFile f(dati.filePath(nome));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(righe);
        };
        scrivi("FILMOSZ.TXT", "SZI1INDICAZIONI\r\nSZI2CONTROINDICAZIONI\r\n");   // names without case
        scrivi("filmopr.txt", "PRI044155024    00007\r\n");
        scrivi("filmofg.txt", "FGI00007101Trattamento del diabete di tipo 2 in associazione a dieta e eser-\r\n"
                              "FGI00007102cizio fisico.\r\nFGI00007201Ipersensibilita'.\r\n");
        TfrmAcquisisceFarmadati f(dati.path());
        QCOMPARE(f.windowTitle(), QStringLiteral("Acquisizione"));
        f.AcquisisceArchivioCompleto();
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

    void nessunAggiornamento()
    {
        ArchivioTemporaneo archivio(1);
        QVERIFY2(archivio.pronto(), qPrintable(archivio.errore()));
        TfrmdownloadFarmaci f(Farmadati::Catalogo{}, QString());
        QCOMPARE(f.findChild<QListWidget *>("lbAggiornamenti")->item(0)->text(), QStringLiteral("Nessun aggiornamento disp."));
        QCOMPARE(f.findChild<QPushButton *>("btAggiorna")->text(), QStringLiteral("Chiudi"));
    }
};

QTEST_MAIN(TestUdownloadFarmaci)
#include "tst_UdownloadFarmaci.moc"
