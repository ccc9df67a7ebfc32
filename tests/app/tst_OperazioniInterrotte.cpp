/*
 * Each row builds a temporary archive with Rossi and prepares the operation's input: a backup for
 * a restore, or a product file for the drug update. It then adds Verdi and lets go of the archive.
 * A helper process runs the operation on the same folder until it prints "fermo" at the named
 * step, and is then killed. A second helper runs the program's start sequence. The test then
 * checks the start's output, that every file is whole and that no leftovers remain. It ends by
 * reopening the archive here to compare patients and new products.
 */
#include "core/Orologio.h"
#include "data/BloccoArchivio.h"
#include "data/Compattazione.h"
#include "data/ControlloArchivio.h"
#include "data/CopiaArchivio.h"
#include "data/ImportaFarmadati.h"
#include "data/UDatiStile.h"
#include "support/ArchivioTest.h"
#include "support/FileProva.h"
#include "support/ServerHttpProva.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

// The program killed at every step of an operation that replaces archive files (drug
// catalogue swap, compaction, restore): the next start of the program finds a whole
// archive (the old one or the new one, never a mix or none), repairs what was left
// and comes up to the login.
namespace {
// Helper programs are looked up under the tests folder of VELMORA_BUILD_DIR.
QString programma(const char *nome) { return qEnvironmentVariable("VELMORA_BUILD_DIR") + QStringLiteral("/tests/") + QLatin1String(nome); }

QStringList pazienti()
{
    QStringList l;
    // The connection is fetched without opening it. If it is not open, the query fails and the
    // list is empty.
    QSqlQuery q(QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica, false));
    if (q.exec(QStringLiteral("SELECT \"Cognome\" FROM \"Anagrafica\" ORDER BY \"IDPaziente\"")))
        while (q.next())
            l << q.value(0).toString();
    return l;
}

int farmaciNuovi()
{
    QSqlQuery q(QSqlDatabase::database(TfrmDatiStile::cnFarmaci, false));
    // Counts the two product codes written by the update file, or returns -1 when the query fails.
    return q.exec(QStringLiteral("SELECT count(*) FROM \"Farmaci\" WHERE \"CodiceProdotto\" IN (900000011, 900000012)")) && q.next()
               ? q.value(0).toInt()
               : -1;
}
}

class TestOperazioniInterrotte : public QObject
{
    Q_OBJECT

private slots:
    void uccisoAlPasso_data()
    {
        QTest::addColumn<QString>("operazione");
        QTest::addColumn<QString>("passo");
        QTest::addColumn<QStringList>("pazienti");   // in the archive the start opens
        QTest::addColumn<int>("farmaci");            // the two products of the update in the catalogue
        QTest::addColumn<QString>("detto");          // what the start tells ("" nothing about it)
        const QStringList prima{"Rossi", "Verdi"};
        const QStringList salvati{"Rossi"};
        // Up to "sostituito" the drug catalogue is still the old one with no new products. After
        // it, both products are present.
        QTest::newRow("farmaci, copia pronta") << "farmaci" << "farmaci: copia pronta" << prima << 0 << "";
        QTest::newRow("farmaci, senza registro") << "farmaci" << "farmaci: senza registro" << prima << 0 << "";
        QTest::newRow("farmaci, precedente conservato") << "farmaci" << "farmaci: precedente conservato" << prima << 0 << "";
        QTest::newRow("farmaci, sostituito") << "farmaci" << "farmaci: sostituito" << prima << 2 << "";
        // Four files with two steps each give eight compaction rows, all expecting the archive as
        // it was.
        for (const char *f : {"CartellaClinica.db", "Standards.db", "Farmaci.db", "Lookups.db"})
            for (const char *p : {"scritto", "sostituito"})
                QTest::addRow("compattazione, %s %s", f, p)
                    << "compattazione" << QStringLiteral("compattazione: %1 %2").arg(QLatin1String(f), QLatin1String(p)) << prima
                    << 0 << "";
        QTest::newRow("ripristino, estratto") << "ripristino" << "ripristino: estratto" << prima << 0 << "";
        QTest::newRow("ripristino, accantonato") << "ripristino" << "ripristino: accantonato" << prima << 0
                                                 << "l'archivio è quello di prima del ripristino";
        // The backup was taken before Verdi was added, so a completed restore leaves Rossi alone.
        QTest::newRow("ripristino, scambiato") << "ripristino" << "ripristino: scambiato" << salvati << 0
                                               << "è stato completato prima dell'interruzione";
    }
    void uccisoAlPasso()
    {
        QFETCH(QString, operazione);
        QFETCH(QString, passo);
        QFETCH(QStringList, pazienti);
        QFETCH(int, farmaci);
        QFETCH(QString, detto);
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        if (ArchivioSulServer())
            QSKIP("the files replaced are the local archive's");
        const QString c = a.cartella();
        a.nuovoPaziente("Rossi", "Mario");
        QTemporaryDir lavoro;
        QString dato;
        if (operazione == "ripristino") {
            // Taken after Rossi and before Verdi, so patients tell the restored archive from the
            // one before it.
            const CopiaArchivio::Esito backup = CopiaArchivio::Backup(c, CopiaArchivio::NomeBackup(lavoro.path(), Orologio::Oggi()), true);
            QVERIFY2(backup.riuscito, qPrintable(backup.messaggio));
            dato = backup.file;
        } else if (operazione == "farmaci") {
            dato = lavoro.filePath("prodotti.txt");
            QVERIFY(scrivi(dato, ProvaFarmadati::prodotto("900000011", "UNDICI") + "\r\n"
                                     + ProvaFarmadati::prodotto("900000012", "DODICI") + "\r\n"));
        }
        a.nuovoPaziente("Verdi", "Anna");
        // This program lets go of the archive as a closed program would.
        frmDatiStile->ChiudiConnessioni();
        BloccoArchivio::Rilascia();

        QProcess figlio;
        figlio.start(programma("prova-SostituzioneInterrotta"), {operazione, c, passo, dato});
        QVERIFY2(figlio.waitForStarted(), qPrintable(figlio.errorString()));
        // Waits in 1-second slices until the child prints a line or stops running.
        while (!figlio.canReadLine() && figlio.state() == QProcess::Running)
            figlio.waitForReadyRead(1000);
        const QByteArray fermo = figlio.readLine();
        // A first line that does not start with "fermo" means the step was never reached; the
        // child's stderr is shown.
        QVERIFY2(fermo.startsWith("fermo"), fermo + figlio.readAllStandardError());
        // Killed with no chance to clean up, as an interruption at that step would leave things.
        figlio.kill();
        QVERIFY(figlio.waitForFinished());

        // The next start: the program's own sequence, up to the login.
        QProcess avvio;
        avvio.start(programma("prova-AvvioProgramma"), {c});
        QVERIFY2(avvio.waitForStarted(), qPrintable(avvio.errorString()));
        // The start may take up to 180000 ms, three minutes, to repair and reach the login.
        QVERIFY(avvio.waitForFinished(180000));
        const QString uscita = QString::fromUtf8(avvio.readAllStandardOutput());
        // "login" must be a whole line, either the first line or one after a newline.
        QVERIFY2(uscita.contains(QLatin1String("\nlogin\n")) || uscita.startsWith(QLatin1String("login\n")),
                 qPrintable(uscita + QString::fromUtf8(avvio.readAllStandardError())));
        if (detto.isEmpty())
            QVERIFY2(!uscita.contains(QLatin1String("interrott")), qPrintable(uscita));
        else
            QVERIFY2(uscita.contains(detto), qPrintable(uscita));

        // Whole, and nothing left over.
        for (const QString &f : Compattazione::FileDaCompattare()) {
            // An empty string from DifettoFile means the file has no defect.
            QCOMPARE(ControlloArchivio::DifettoFile(QDir(c).filePath(f)), QString());
            QVERIFY2(!QFileInfo::exists(Compattazione::NomeProvvisorio(QDir(c).filePath(f))), qPrintable(f));
        }
        QVERIFY(!QFileInfo::exists(Farmadati::Ricostruzione::NomeNuovo(QDir(c).filePath("Farmaci.db"))));
        QVERIFY(!QFileInfo::exists(CopiaArchivio::Marcatore(c)));
        QVERIFY(!QFileInfo::exists(CopiaArchivio::CartellaProvvisoria(c)));
        // Connections are reopened in this process only to read the patients and the new products.
        QVERIFY2(frmDatiStile->ApriConnessioni(), qPrintable(frmDatiStile->UltimoErrore()));
        QCOMPARE(::pazienti(), pazienti);
        QCOMPARE(farmaciNuovi(), farmaci);
        // A restore that got through keeps the archive of before beside it, whole.
        const QStringList conservate = CopiaArchivio::CartelleConservate(c);
        // Only a completed restore, the Rossi-only row, leaves exactly one kept folder. The
        // folders are removed after the connections are closed.
        QCOMPARE(conservate.size(), pazienti == QStringList{"Rossi"} ? 1 : 0);
        frmDatiStile->ChiudiConnessioni();
        for (const QString &d : conservate)
            QDir(d).removeRecursively();
    }
};

QTEST_MAIN(TestOperazioniInterrotte)
#include "tst_OperazioniInterrotte.moc"
