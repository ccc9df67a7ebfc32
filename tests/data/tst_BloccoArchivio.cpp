/*
 * Tests the archive lock against a second process, the prova-TieniArchivio helper, which
 * AltroProgramma starts on a temporary archive. The helper holds the lock shared or exclusive and
 * reports that it is ready with a "pronto" line. impronta hashes every archive file except the
 * lock file, so it can prove that a refused operation changed nothing. utente supplies the
 * effective user name that the refusal messages must contain. Each test starts the holder, checks
 * the refusal, then stops the holder and checks that the same step succeeds.
 */
#include "core/Orologio.h"
#include "data/BloccoArchivio.h"
#include "data/Connessione.h"
#include "data/Compattazione.h"
#include "data/CopiaArchivio.h"
#include "data/ImportaFarmadati.h"
#include "data/UDatiStile.h"
#include "support/ArchivioTest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QSysInfo>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

// The archive's lock, with a second program holding it: ordinary work goes on side by
// side; an operation that replaces the archive's files is refused with the holder
// named, and leaves every file as it was.
namespace {
// The helper program is found under VELMORA_BUILD_DIR.
QString programma() { return qEnvironmentVariable("VELMORA_BUILD_DIR") + QStringLiteral("/tests/prova-TieniArchivio"); }

// Another program on the archive; stopped by the destructor.
class AltroProgramma
{
public:
    // Waits for the helper's first line, in 1-second steps, as long as it is running. pronto stays
    // false if the helper can't start, or exits before writing a line starting with "pronto".
    AltroProgramma(const QString &cartella, bool esclusivo = false)
    {
        // The extra "esclusivo" argument asks the helper to hold the lock exclusively.
        m_p.start(programma(), esclusivo ? QStringList{cartella, QStringLiteral("esclusivo")} : QStringList{cartella});
        if (!m_p.waitForStarted())
            return;
        while (!m_p.canReadLine() && m_p.state() == QProcess::Running)
            m_p.waitForReadyRead(1000);
        m_pronto = m_p.readLine().startsWith("pronto");
    }
    ~AltroProgramma() { ferma(); }
    // Does nothing once the process has stopped, so an explicit ferma followed by the destructor
    // kills it only once.
    void ferma()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished();
        }
    }
    bool pronto() const { return m_pronto; }

private:
    QProcess m_p;
    bool m_pronto = false;
};

// SHA-256 over each file's name followed by its content, in name order. An added, removed, renamed
// or changed file alters the result. The lock file is left out, and files that can't be opened are
// skipped.
QByteArray impronta(const QString &cartella)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString &f : QDir(cartella).entryList(QDir::Files, QDir::Name)) {
        if (f == BloccoArchivio::NomeFile())
            continue;
        QFile file(QDir(cartella).filePath(f));
        if (file.open(QIODevice::ReadOnly))
            h.addData(f.toUtf8() + file.readAll());
    }
    return h.result();
}

QString utente()
{
    // The name of the effective user, or an empty string when the system has no entry for it.
    const passwd *p = ::getpwuid(::geteuid());
    return p ? QString::fromLocal8Bit(p->pw_name) : QString();
}
}

class TestBloccoArchivio : public QObject
{
    Q_OBJECT

private slots:
    // Two programs on one archive: both hold it shared and work.
    void lavoroOrdinario()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        AltroProgramma altro(a.cartella());
        QVERIFY(altro.pronto());
        QString errore;
        // Taking the lock shared succeeds while the other program also holds it.
        QVERIFY2(BloccoArchivio::Condividi(a.cartella(), &errore), qPrintable(errore));
        QVERIFY(a.nuovoPaziente("Rossi", "Mario") > 0);
    }

    void sostituzioneRifiutata_data()
    {
        QTest::addColumn<QString>("operazione");
        QTest::newRow("compattazione") << "compattazione";
        QTest::newRow("ripristino") << "ripristino";
        QTest::newRow("farmaci") << "farmaci";
    }
    void sostituzioneRifiutata()
    {
        QFETCH(QString, operazione);
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        const QString c = a.cartella();
        a.nuovoPaziente("Rossi", "Mario");
        QTemporaryDir uscita;
        // The backup is taken before the other program starts, so the ripristino row has a file to
        // restore.
        const CopiaArchivio::Esito backup = CopiaArchivio::Backup(c, CopiaArchivio::NomeBackup(uscita.path(), Orologio::Oggi()), true);
        QVERIFY2(backup.riuscito, qPrintable(backup.messaggio));
        // The connections are closed before the fingerprint is taken.
        frmDatiStile->ChiudiConnessioni();
        const QByteArray prima = impronta(c);
        AltroProgramma altro(c);
        QVERIFY(altro.pronto());

        // Runs the row's operation, returns whether it succeeded and leaves any error text in
        // errore. Any name other than the first two takes the Farmaci branch, where Sostituisci
        // runs only if Inizia succeeded.
        auto esegui = [&](QString *errore) {
            if (operazione == "compattazione")
                return Compattazione::CompattaArchivio(c, {}, errore);
            if (operazione == "ripristino") {
                const CopiaArchivio::Esito e = CopiaArchivio::Ripristina(backup.file, c, true, [] {}, [] { return true; });
                *errore = e.messaggio;
                return e.riuscito;
            }
            Farmadati::Ricostruzione copia(QDir(c).filePath("Farmaci.db"));
            return copia.Inizia(false, errore) && copia.Sostituisci(errore);
        };
        QString errore;
        QVERIFY(!esegui(&errore));
        QVERIFY2(errore.startsWith("L'archivio è in uso su un'altra postazione o in un'altra finestra del programma"),
                 qPrintable(errore));
        // The holder, as it wrote itself into the lock file.
        QVERIFY2(errore.contains(QStringLiteral("%1 su %2 dal ").arg(utente(), QSysInfo::machineHostName())), qPrintable(errore));
        // A refused operation must leave the files, the provisional folder, the marker and the
        // kept folders exactly as they were.
        QCOMPARE(impronta(c), prima);
        QVERIFY(!QFileInfo::exists(CopiaArchivio::CartellaProvvisoria(c)));
        QVERIFY(!QFileInfo::exists(CopiaArchivio::Marcatore(c)));
        QVERIFY(CopiaArchivio::CartelleConservate(c).isEmpty());

        // Once the other program is gone the operation goes through.
        altro.ferma();
        QVERIFY2(esegui(&errore), qPrintable(errore));
        // The folders kept by the successful operation are removed.
        for (const QString &d : CopiaArchivio::CartelleConservate(c))
            QDir(d).removeRecursively();
    }

    // While an operation replaces the archive, a program starting on it is refused and told why.
    void avvioDuranteSostituzione()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        // This process releases its own lock so that the helper can take it exclusively.
        BloccoArchivio::Rilascia();
        AltroProgramma altro(a.cartella(), true);
        QVERIFY(altro.pronto());
        QString errore;
        QVERIFY(!BloccoArchivio::Condividi(a.cartella(), &errore));
        QVERIFY2(errore.contains("in fase di sostituzione") && errore.contains(utente()), qPrintable(errore));
        altro.ferma();
        // With the helper stopped, the shared lock is granted again.
        QVERIFY2(BloccoArchivio::Condividi(a.cartella(), &errore), qPrintable(errore));
    }

    // The compaction checks what the engine answers: a reader keeping the log open
    // makes it fail on that file, which stays as it was.
    void registroInUso()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        if (ArchivioSulServer())
            QSKIP("no files on the server");
        a.nuovoPaziente("Rossi", "Mario");
        frmDatiStile->ChiudiConnessioni();
        const QString file = QDir(a.cartella()).filePath("CartellaClinica.db");
        {
            QSqlDatabase lettore = Connessione::Apri("lettore", file);
            QSqlQuery q(lettore);
            // BEGIN followed by a SELECT keeps a read transaction open on the file while
            // CompattaFile runs.
            QVERIFY(q.exec("BEGIN") && q.exec("SELECT count(*) FROM \"Anagrafica\"") && q.next());
            QString errore;
            QVERIFY(!Compattazione::CompattaFile(file, &errore));
            QVERIFY2(errore.startsWith("Impossibile compattare \"CartellaClinica.db\": "), qPrintable(errore));
            // The failed compaction must leave no provisional file behind.
            QVERIFY(!QFileInfo::exists(Compattazione::NomeProvvisorio(file)));
            // The read transaction ends here; the connection is closed once the block is over.
            q.exec("COMMIT");
        }
        Connessione::Chiudi("lettore");
        QVERIFY(frmDatiStile->ApriConnessioni());
        // After reopening, the single patient is still there.
        QCOMPARE(a.valore("SELECT count(*) FROM \"Anagrafica\"").toInt(), 1);
    }
};

QTEST_MAIN(TestBloccoArchivio)
#include "tst_BloccoArchivio.moc"
