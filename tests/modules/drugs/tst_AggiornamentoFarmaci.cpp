/*
 * Tests the drug-catalogue updater against a local HTTP test server and a catalogue database
 * created once, from the bundled schema, in a temporary folder. initTestCase builds that database
 * with one existing product and loads the server with replies: zip packages pairing a count file
 * with product lines, an HTML error page, a reply that never completes, and a service listing.
 * Tests run in declaration order over the same database, so row counts carry forward: after
 * pacchettoApplicato there are three products, after completo only product 21. Each test opens its
 * own AggiornamentoFarmaci on that file with a Temp work folder, and reads results back through
 * righe.
 */
#include "data/Connessione.h"
#include "data/ImportaFarmadati.h"
#include "modules/drugs/AggiornamentoFarmaci.h"
#include "support/ServerHttpProva.h"

#include <QFile>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

using namespace ProvaFarmadati;

// Holds the shared folder, server and database path that every test slot uses.
class TestAggiornamentoFarmaci : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Local HTTP server; percorsi maps each path to a status code, a body and a flag.
    ServerProvaHttp server;
    QString farmaci;

    int righe(const QString &sql)
    {
        // Stays −1 when the query fails or returns no row; otherwise it is the first column of the
        // first row.
        int n = -1;
        {
            // The handle and query live in an inner block so they are gone before the "lettura"
            // connection is closed.
            QSqlDatabase db = Connessione::Apri("lettura", farmaci);
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                n = q.value(0).toInt();
        }
        Connessione::Chiudi("lettura");
        return n;
    }
    Farmadati::Catalogo catalogo(const QString &file)
    {
        // A catalogue with one package numbered "1", fetched from the server's /bdf folder under
        // the given file name.
        Farmadati::Catalogo c;
        c.UrlBDF = server.url("/bdf");
        c.Pacchetti.append({"1", "01/02/2024", file});
        return c;
    }

private slots:
    void initTestCase()
    {
        farmaci = dir.filePath("Farmaci.db");
        QFile s(":/schema/Farmaci.sql");
        QVERIFY(s.open(QIODevice::ReadOnly));
        {
            QSqlDatabase db = Connessione::Apri("crea", farmaci);
            QVERIFY(Connessione::EseguiScript(db, QString::fromUtf8(s.readAll())));
            // The one product in the catalogue before any update: code 5.
            QVERIFY(QSqlQuery(db).exec("INSERT INTO \"Farmaci\" (\"CodiceProdotto\", \"Descrizione\") VALUES (5, 'ESISTENTE')"));
        }
        Connessione::Chiudi("crea");
        // Two product lines, used as the data file of both the first and the second package.
        const QByteArray bd = prodotto("000000011", "UNDICI") + "\r\n" + prodotto("000000012", "DODICI") + "\r\n";
        // Package 1 declares two BD lines and has two, so it is valid. Package 2 declares three
        // against the same two lines, which gives the "attende 3" failure.
        server.percorsi.insert("/bdf/AggBD001.zip", {200, zip({{"AggCk001.seq", "CKBD000002\r\n"}, {"AggBD001.seq", bd}}), false});
        server.percorsi.insert("/bdf/AggBD002.zip", {200, zip({{"AggCk002.seq", "CKBD000003\r\n"}, {"AggBD002.seq", bd}}), false});
        // Status 200 with an HTML body: the updater must still treat the package as unavailable.
        server.percorsi.insert("/bdf/AggBD003.zip", {200, "<html>File NOT FOUND</html>", false});
        // This flagged reply starts but is used as a download that does not finish; the "bloccato"
        // case and cicloInterrotto both depend on it.
        server.percorsi.insert("/bdf/AggBD004.zip", {200, "PK-inizio", true});
        // Package 5 declares two lines: one valid product and one 12-character line that cannot be
        // stored, for applicaComunque.
        server.percorsi.insert("/bdf/AggBD005.zip", {200, zip({{"AggCk005.seq", "CKBD000002\r\n"},
                                                             {"AggBD005.seq", prodotto("000000051", "CINQUANTUNO") + "\r\nBDI900000005\r\n"}}),
                                                     false});
        // The service answer lists one package, AggBD001.zip, and points the download address back
        // at this server.
        server.percorsi.insert("/servizio", {200, "QuantitaAggBDF=1\r\nNumeroAggBDF1=1\r\nDataAggBDF1=01/02/2024\r\n"
                                                  "NomeFileAggBDF1=AggBD001.zip\r\nUrlBDF=" + server.url("/bdf").toUtf8() + "\r\n", false});
        // A service reply that carries an error instead of a catalogue.
        server.percorsi.insert("/errore", {200, "ERRORE: licenza scaduta", false});
    }

    void indirizzi()
    {
        // Accepted here: https to a named host, and http to 127.0.0.1. Refused: http to that same
        // named host, and ftp even to 127.0.0.1.
        QVERIFY(Scaricatore::IndirizzoAmmesso(QUrl("https://aggiornamenti.invalid/x")));
        QVERIFY(Scaricatore::IndirizzoAmmesso(QUrl("http://127.0.0.1:8080/x")));
        QVERIFY(!Scaricatore::IndirizzoAmmesso(QUrl("http://aggiornamenti.invalid/x")));
        QVERIFY(!Scaricatore::IndirizzoAmmesso(QUrl("ftp://127.0.0.1/x")));
        // The remaining time never divides by zero.
        QCOMPARE(TempoRimanente(0, 1000, 0), QString());
        QCOMPARE(TempoRimanente(500, 1000, 0), QString());
        // With 500 of 1000 and 1000 as the last argument the result is one second. A zero first or
        // last argument gives an empty string instead.
        QCOMPARE(TempoRimanente(500, 1000, 1000), QStringLiteral("Tempo Rimanente : 00:00:01"));
    }

    void catalogoDalServizio()
    {
        AggiornamentoFarmaci a(farmaci, dir.filePath("Temp"));
        Farmadati::Catalogo c;
        QString errore;
        // The reply's key=value lines yield one package, with the file name taken from the
        // listing.
        QVERIFY2(a.ChiediCatalogo(QUrl(server.url("/servizio")), "15/03/2021", &c, &errore), qPrintable(errore));
        QCOMPARE(c.Pacchetti.size(), 1);
        QCOMPARE(c.Pacchetti.first().NomeFile, QStringLiteral("AggBD001.zip"));
        // This reply fails the request, and its body is returned as the error text unchanged.
        QVERIFY(!a.ChiediCatalogo(QUrl(server.url("/errore")), "", &c, &errore));
        QCOMPARE(errore, QStringLiteral("ERRORE: licenza scaduta"));
    }

    void pacchettoApplicato()
    {
        AggiornamentoFarmaci a(farmaci, dir.filePath("Temp"));
        int chiusure = 0, aperture = 0;
        QList<int> generale;
        // Generale receives overall progress; only the done count is recorded.
        a.Generale = [&](int fatti, int) { generale << fatti; };
        QString errore;
        // The close and reopen callbacks each run exactly once when the package applies.
        const auto esito = a.Applica(catalogo("AggBD001.zip"), [&] { ++chiusure; }, [&] { return ++aperture > 0; }, &errore);
        QVERIFY2(esito == AggiornamentoFarmaci::Esito::Completato, qPrintable(errore));
        QCOMPARE(chiusure, 1);
        QCOMPARE(aperture, 1);
        // Product 5 plus the package's two new lines gives 3.
        QCOMPARE(righe("SELECT count(*) FROM \"Farmaci\""), 3);
        QCOMPARE(righe("SELECT count(*) FROM \"Versione\" WHERE \"BDF_Data\" = '01/02/2024' AND \"BDF_Numero\" = '1'"), 1);
        // The previous catalogue is kept beside the new one, under the name NomePrecedente gives.
        QVERIFY(QFile::exists(Farmadati::Ricostruzione::NomePrecedente(farmaci)));
        // The downloaded package and anything extracted from it are deleted once applied.
        QVERIFY(QDir(dir.filePath("Temp")).entryList(QDir::Files).isEmpty());   // the work folder emptied
        QVERIFY(!generale.isEmpty());
    }

    void versioniProgramma()
    {
        QCOMPARE(VersionePacchetto("https://x.invalid/upd/VelmoraKestral205.zip"), QStringLiteral("2.05"));
        QCOMPARE(VersionePacchetto("Setup200.exe"), QStringLiteral("2.0"));
        QCOMPARE(VersioneInstallata(140), QStringLiteral("1.40"));
        QCOMPARE(VersioneInstallata(200), QStringLiteral("2.0"));
        QVERIFY(VersionePiuRecente("1.40", "2.05"));
        QVERIFY(!VersionePiuRecente("2.05", "2.05"));
        QVERIFY(!VersionePiuRecente("2.05", ""));
    }

    // The complete data: every table a file names is emptied and filled anew in the
    // copy; a line that cannot be stored keeps the working catalogue.
    void completo()
    {
        QTemporaryDir d;
        const QString buono = d.filePath("completo.zip");
        QFile f(buono);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(zip({{"leggimi.txt", "Dati completi"}, {"prodotti.txt", prodotto("000000021", "VENTUNO") + "\r\n"}}));
        f.close();
        AggiornamentoFarmaci a(farmaci, dir.filePath("Temp"));
        QString errore;
        QVERIFY2(a.ApplicaCompleto(buono, {}, [] { return true; }, &errore), qPrintable(errore));
        // The product table was emptied and refilled: product 5 and every earlier row are gone,
        // and only code 21 remains.
        QCOMPARE(righe("SELECT count(*) FROM \"Farmaci\""), 1);
        QCOMPARE(righe("SELECT \"CodiceProdotto\" FROM \"Farmaci\""), 21);
        const QString cattivo = d.filePath("cattivo.zip");
        QFile g(cattivo);
        QVERIFY(g.open(QIODevice::WriteOnly));
        // A product code containing a letter: the line that cannot be stored.
        QByteArray sbagliato = prodotto("00000002X", "ROTTO");
        g.write(zip({{"prodotti.txt", prodotto("000000022", "VENTIDUE") + "\r\n" + sbagliato + "\r\n"}}));
        g.close();
        QVERIFY(!a.ApplicaCompleto(cattivo, {}, [] { return true; }, &errore));
        QCOMPARE(a.RigheFallite.size(), 1);
        // The refused package leaves the catalogue exactly as the first package made it.
        QCOMPARE(righe("SELECT \"CodiceProdotto\" FROM \"Farmaci\""), 21);
    }

    // Products in two files of a complete package: both files' rows are kept and
    // the counts the package declares are checked; counts that differ keep the working
    // catalogue.
    void completoDueFileDiUnTipo_data()
    {
        QTest::addColumn<QByteArray>("controllo");
        QTest::addColumn<QString>("errore");
        // The count file declares four BD lines, and the two files hold two each, four in total.
        QTest::newRow("conteggi giusti") << QByteArray("CKBD000004\r\n") << "";
        // Five lines declared against four found: the package is refused with this message.
        QTest::newRow("conteggi diversi") << QByteArray("CKBD000005\r\n") << "Il pacchetto dichiara 5 righe BD, ne contiene 4.";
    }
    void completoDueFileDiUnTipo()
    {
        QFETCH(QByteArray, controllo);
        QFETCH(QString, errore);
        QTemporaryDir d;
        const QString pacchetto = d.filePath("completo.zip");
        QFile f(pacchetto);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(zip({{"AggCk.seq", controllo},
                     {"prodotti1.txt", prodotto("000000041", "UNO") + "\r\n" + prodotto("000000042", "DUE") + "\r\n"},
                     {"prodotti2.txt", prodotto("000000043", "TRE") + "\r\n" + prodotto("000000044", "QUATTRO") + "\r\n"}}));
        f.close();
        // Counted first, because the earlier tests decide how many rows there are.
        const int prima = righe("SELECT count(*) FROM \"Farmaci\"");
        AggiornamentoFarmaci a(farmaci, dir.filePath("Temp"));
        QString e;
        // Success is expected exactly when no error text is expected; the empty expected text is
        // contained in any error.
        QCOMPARE(a.ApplicaCompleto(pacchetto, {}, [] { return true; }, &e), errore.isEmpty());
        QVERIFY2(e.contains(errore), qPrintable(e));
        QCOMPARE(righe("SELECT count(*) FROM \"Farmaci\""), errore.isEmpty() ? 4 : prima);
    }

    // A line that cannot be stored holds the update back only until the user, shown
    // the list, applies the rest anyway; the list is then kept beside the catalogue.
    void applicaComunque_data()
    {
        QTest::addColumn<int>("risposta");   // -1: nobody to ask; 0: no; 1: yes
        QTest::newRow("nessuno a cui chiedere") << -1;
        QTest::newRow("annulla") << 0;
        QTest::newRow("applica comunque") << 1;
    }
    void applicaComunque()
    {
        QFETCH(int, risposta);
        const QString elenco = Farmadati::FileRigheNonRegistrate(farmaci);
        // The list file, named from the database path, is removed first so that each row starts
        // without one.
        QFile::remove(elenco);
        const int prima = righe("SELECT count(*) FROM \"Farmaci\"");
        AggiornamentoFarmaci a(farmaci, dir.filePath("Temp"));
        QStringList mostrate;
        QString file;
        // With −1 no callback is set, so nobody is asked and the update stops.
        if (risposta >= 0)
            a.ApplicaComunque = [&](const QStringList &r, const QString &f) {
                mostrate = r;
                file = f;
                return risposta == 1;
            };
        QString errore;
        const auto esito = a.Applica(catalogo("AggBD005.zip"), {}, [] { return true; }, &errore);
        QCOMPARE(a.RigheFallite.size(), 1);
        QVERIFY2(a.RigheFallite.first().startsWith("AggBD005.seq:2: riga di 12 caratteri"), qPrintable(a.RigheFallite.first()));
        if (risposta >= 0) {
            QCOMPARE(mostrate, a.RigheFallite);
            QCOMPARE(file, elenco);
        }
        if (risposta == 1) {
            QVERIFY2(esito == AggiornamentoFarmaci::Esito::Completato, qPrintable(errore));
            // Only the valid product is added, and the saved list opens with the package number
            // and its date.
            QCOMPARE(righe("SELECT count(*) FROM \"Farmaci\""), prima + 1);
            QFile f(elenco);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString testo = QString::fromUtf8(f.readAll());
            QVERIFY2(testo.startsWith("Aggiornamento dei farmaci N.1 del 01/02/2024, applicato il ") && testo.contains(a.RigheFallite.first()),
                     qPrintable(testo));
        } else {
            QVERIFY(esito == AggiornamentoFarmaci::Esito::ErroreFormato);
            // Refusing keeps the row count unchanged and writes no list file.
            QCOMPARE(errore, QStringLiteral("1 righe non sono state registrate."));
            QCOMPARE(righe("SELECT count(*) FROM \"Farmaci\""), prima);
            QVERIFY(!QFile::exists(elenco));
        }
    }

    void fallimenti_data()
    {
        QTest::addColumn<QString>("pacchetto");
        QTest::addColumn<int>("esito");
        QTest::addColumn<QString>("messaggio");
        // AggBD009.zip is not among the server's paths, so the request gets 404.
        QTest::newRow("404") << "AggBD009.zip" << int(AggiornamentoFarmaci::Esito::ErroreDownload) << "404";
        QTest::newRow("NOT FOUND") << "AggBD003.zip" << int(AggiornamentoFarmaci::Esito::ErroreDownload) << "non è disponibile";
        QTest::newRow("bloccato") << "AggBD004.zip" << int(AggiornamentoFarmaci::Esito::ErroreDownload) << "Il Server non è raggiungibile.";
        QTest::newRow("conteggi") << "AggBD002.zip" << int(AggiornamentoFarmaci::Esito::ErroreFormato) << "attende 3";
        // A name that reaches out of the folder: the request gets 404 and, as checked below, no
        // file lands next to Temp.
        QTest::newRow("fuori dalla cartella") << "../AggBD009.zip" << int(AggiornamentoFarmaci::Esito::ErroreDownload) << "404";
    }
    void fallimenti()
    {
        QFETCH(QString, pacchetto);
        QFETCH(int, esito);
        QFETCH(QString, messaggio);
        const int prima = righe("SELECT count(*) FROM \"Farmaci\"");
        AggiornamentoFarmaci a(farmaci, dir.filePath("Temp"));
        // A short inactivity limit makes the stalled download fail quickly.
        a.Rete.TimeoutInattivita = 400;
        bool chiuse = false;
        QString errore;
        QCOMPARE(int(a.Applica(catalogo(pacchetto), [&] { chiuse = true; }, [] { return true; }, &errore)), esito);
        QVERIFY2(errore.contains(messaggio), qPrintable(errore));
        QVERIFY(!chiuse);   // the working catalogue was never touched
        QCOMPARE(righe("SELECT count(*) FROM \"Farmaci\""), prima);
        // Only the last part of the name is looked for in Temp, which also covers the "../" case.
        QVERIFY(!QFile::exists(dir.filePath("Temp/" + pacchetto.section('/', -1))));   // no partial file
        QVERIFY(!QFile::exists(dir.filePath("AggBD009.zip")));
    }

    // The download's loop ended from outside (the program closing) before the reply
    // finished: a failure, and no partial file, even with the headers already in.
    // Kept last: the quit asked for here also ends the event loops that would follow.
    void cicloInterrotto()
    {
        Scaricatore rete;
        // After 300 ms the application is told to exit, which ends the download's own loop while
        // the reply is still open.
        QTimer::singleShot(300, [] { QCoreApplication::exit(0); });
        QString errore;
        const QString file = dir.filePath("interrotto.zip");
        // AggBD004 never completes, so only that exit can end the wait.
        QCOMPARE(int(rete.Scarica(QUrl(server.url("/bdf/AggBD004.zip")), file, &errore)), int(Scaricatore::Esito::Errore));
        QVERIFY2(errore.contains("interrotto prima del termine"), qPrintable(errore));
        QVERIFY(!QFile::exists(file));
    }
};

// No GUI is needed: these tests use only the network, files and the database.
QTEST_GUILESS_MAIN(TestAggiornamentoFarmaci)
#include "tst_AggiornamentoFarmaci.moc"
