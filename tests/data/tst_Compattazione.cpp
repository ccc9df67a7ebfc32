/*
 * Checks Compattazione on SQLite files in temporary folders. crea builds a table, then deletes
 * half its rows so the file holds free pages to reclaim, and righe reopens a file, runs
 * integrity_check and counts the rows. The tests cover compacting one file, compacting the whole
 * archive with its progress callback and stopping at a missing file, a file that is not a
 * database, and a copy that cannot be written because the disk is full or the folder is read-only.
 * Each helper uses its own connection name and closes it before the file is compacted or reread.
 */
#include "data/Compattazione.h"
#include "data/Connessione.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// Compaction by VACUUM INTO and rename: smaller, whole, private, nothing left beside it.
class TestCompattazione : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    // Rows of 500 characters are inserted in one transaction. Deleting the even ids then leaves
    // 2000 of 4000 rows. The inner scope drops the handles before Chiudi.
    void crea(const QString &nome, int righe)
    {
        {
            QSqlDatabase db = Connessione::Apri("crea", dir.filePath(nome));
            QSqlQuery q(db);
            QVERIFY(q.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, testo TEXT)"));
            QVERIFY(db.transaction());
            q.prepare("INSERT INTO t (testo) VALUES (?)");
            for (int i = 0; i < righe; ++i) {
                q.bindValue(0, QString(500, QLatin1Char('a' + i % 26)));
                QVERIFY(q.exec());
            }
            QVERIFY(db.commit());
            QVERIFY(q.exec("DELETE FROM t WHERE id % 2 = 0"));
        }
        Connessione::Chiudi("crea");
    }
    // Returns -1 when integrity_check is not "ok" or the count fails, so a damaged file never
    // matches an expected count.
    int righe(const QString &nome)
    {
        int n = -1;
        {
            QSqlDatabase db = Connessione::Apri("conta", dir.filePath(nome));
            QSqlQuery q(db);
            if (q.exec("PRAGMA integrity_check") && q.next() && q.value(0).toString() == "ok" && q.exec("SELECT count(*) FROM t") && q.next())
                n = q.value(0).toInt();
        }
        Connessione::Chiudi("conta");
        return n;
    }

private slots:
    void compattaUnFile()
    {
        crea("Uno.db", 4000);
        const qint64 prima = QFileInfo(dir.filePath("Uno.db")).size();
        QString errore;
        QVERIFY2(Compattazione::CompattaFile(dir.filePath("Uno.db"), &errore), qPrintable(errore));
        QVERIFY(QFileInfo(dir.filePath("Uno.db")).size() < prima);
        QCOMPARE(righe("Uno.db"), 2000);
        // After compaction, neither group nor others may read the file.
        QCOMPARE(QFileInfo(dir.filePath("Uno.db")).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        // No temporary file or old log is left in the folder.
        const QStringList resto = QDir(dir.path()).entryList({"mdb*", "*.compattazione", "Uno.db-wal", "Uno.db-journal"}, QDir::Files);
        QVERIFY2(resto.isEmpty(), qPrintable(resto.join(", ")));
    }

    // Creates every file in the list with a small table. The callback must report each phase in
    // order, out of 4 in all.
    void archivioInOrdine()
    {
        QTemporaryDir archivio;
        QStringList fasi;
        for (const QString &f : Compattazione::FileDaCompattare()) {
            QSqlDatabase db = Connessione::Apri("f", archivio.filePath(f));
            QSqlQuery(db).exec("CREATE TABLE x (a)");
            // The handle is released before the named connection is closed.
            db = QSqlDatabase();
            Connessione::Chiudi("f");
        }
        QString errore;
        QList<int> viste;
        QVERIFY2(Compattazione::CompattaArchivio(archivio.path(), [&](int fase, int fasi) {
            QCOMPARE(fasi, 4);
            viste << fase;
        }, &errore), qPrintable(errore));
        QCOMPARE(viste, (QList<int>{1, 2, 3, 4}));
        QCOMPARE(Compattazione::FileDaCompattare().first(), QStringLiteral("CartellaClinica.db"));
        QCOMPARE(Compattazione::FileDaCompattare().at(2), QStringLiteral("Farmaci.db"));
        // A missing file stops the sequence there, naming it.
        QFile::remove(archivio.filePath("Farmaci.db"));
        viste.clear();
        QVERIFY(!Compattazione::CompattaArchivio(archivio.path(), [&](int fase, int) { viste << fase; }, &errore));
        QCOMPARE(viste, (QList<int>{1, 2, 3}));
        QVERIFY(errore.contains("Farmaci.db"));
    }

    // 8192 bytes of 'z' are not an SQLite file; compaction must fail and leave the file and the
    // folder untouched.
    void fileNonDatabase()
    {
        QFile f(dir.filePath("Rotto.db"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'z'));
        f.close();
        QString errore;
        QVERIFY(!Compattazione::CompattaFile(dir.filePath("Rotto.db"), &errore));
        QVERIFY(errore.contains("Rotto.db"));
        QCOMPARE(QFileInfo(dir.filePath("Rotto.db")).size(), 8192);   // left as it was
        QVERIFY(QDir(dir.path()).entryList({"mdb*", "*.compattazione"}, QDir::Files).isEmpty());
    }

    void scritturaFallita_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("cartella piena") << "piena";
        QTest::newRow("cartella in sola lettura") << "sola lettura";
    }
    // VACUUM INTO cannot write the whole copy: the original stays as it was, with its
    // rows, nothing is left beside it, and the message names the file.
    void scritturaFallita()
    {
        QFETCH(QString, caso);
        QTemporaryDir cartella;
        const QString nome = "Pieno.db";
        const QString file = cartella.filePath(nome);
        {
            QSqlDatabase db = Connessione::Apri("pieno", file);
            QSqlQuery q(db);
            QVERIFY(q.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, testo TEXT)"));
            QVERIFY(db.transaction());
            q.prepare("INSERT INTO t (testo) VALUES (?)");
            for (int i = 0; i < 3000; ++i) {
                q.bindValue(0, QString(500, QLatin1Char('a' + i % 26)));
                QVERIFY(q.exec());
            }
            QVERIFY(db.commit());
        }
        Connessione::Chiudi("pieno");
        QString errore;
        bool riuscito = true;
        if (caso == "piena") {
            // A disk that fills up: no file of the process may grow past 64 KiB.
            QProcess figlio;
            // The helper program gets the file and the byte limit. Its first output line is
            // "esito", then 1 or 0 for success, then the message, separated by tabs.
            figlio.start(qEnvironmentVariable("VELMORA_BUILD_DIR") + "/tests/prova-CompattaLimitata", {file, "65536"});
            QVERIFY(figlio.waitForFinished(60000));
            const QStringList esito = QString::fromUtf8(figlio.readAllStandardOutput()).section('\n', 0, 0).split('\t');
            QVERIFY2(esito.size() == 3 && esito.at(0) == "esito", qPrintable(esito.join(' ') + figlio.readAllStandardError()));
            errore = esito.at(2);
            riuscito = esito.at(1) == "1";
        } else {
            // The superuser ignores directory permissions, so the read-only case cannot fail for
            // it.
            if (::geteuid() == 0)
                QSKIP("the superuser writes into a read-only folder");
            QVERIFY(QFile::setPermissions(cartella.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            riuscito = Compattazione::CompattaFile(file, &errore);
            // Write permission is restored before any check, so the temporary folder can be
            // removed even if a check below fails.
            QFile::setPermissions(cartella.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        // righe opens files inside dir, so the original is first copied there to count its rows.
        const QString primo = dir.filePath(nome);
        QFile::remove(primo);
        QVERIFY(QFile::copy(file, primo));
        QCOMPARE(righe(nome), 3000);
        QVERIFY(!riuscito);
        QVERIFY2(errore.startsWith("Impossibile compattare \"Pieno.db\": "), qPrintable(errore));
        const QStringList resto = QDir(cartella.path()).entryList({"*.compattazione", "mdb*"}, QDir::Files);
        QVERIFY2(resto.isEmpty(), qPrintable(resto.join(", ")));
    }
};

QTEST_GUILESS_MAIN(TestCompattazione)
#include "tst_Compattazione.moc"
