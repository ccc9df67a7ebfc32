// The archive must survive the program being killed at any moment: this test runs
// itself as a child that commits numbered batches through RecordSet in a loop, kills
// it at random moments and checks after each kill that the file is sound and holds
// exactly whole batches, every acknowledged one included.

#include "data/Connessione.h"
#include "data/RecordSet.h"

#include <QDateTime>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

// Each batch adds exactly this many rows, at positions 1 to this number. verifica checks each
// batch's row count, confirmed sum and maximum position against it, so the writer and the checker
// always agree.
constexpr int righePerLotto = 5;
// main compares its first argument with this to run figlio instead of the tests.
// interruzioniCasuali passes it together with the file path.
const char *const modoFiglio = "--figlio";

// Stato holds a single counter row that starts at 0, so the first child begins with batch 1. Each
// Diario row records a batch and the key of one of its rows.
const char *const schema = R"(
CREATE TABLE "Righe" (
  "IDRiga" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Lotto" INTEGER NOT NULL,
  "Posizione" INTEGER NOT NULL,
  "Confermata" INTEGER NOT NULL DEFAULT 0,
  "Testo" TEXT
);
CREATE TABLE "Stato" ("UltimoLotto" INTEGER NOT NULL);
INSERT INTO "Stato" VALUES (0);
CREATE TABLE "Diario" ("IDDiario" INTEGER PRIMARY KEY AUTOINCREMENT, "Lotto" INTEGER NOT NULL, "IDRiga" INTEGER NOT NULL);
)";

// Gives the first column of the first row, or an invalid QVariant when the query fails or returns
// nothing. Callers then get 0 from toInt or an empty string from toString.
QVariant leggi(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0) : QVariant();
}

// One batch: marks the previous batch's rows confirmed, adds its own rows, and in
// the commit's hook moves the counter and writes a diary row for its first row.
bool scriviLotto(QSqlDatabase &db, int lotto, QString *errore)
{
    // Lotto is never set row by row below, so the appended rows get their batch number only
    // through the default value set next.
    RecordSet rs;
    rs.setTable(QStringLiteral("Righe"));
    rs.setDefaultValue(QStringLiteral("Lotto"), lotto);
    // Opens the previous batch's rows. For batch 1 the parameter is 0, no row matches, and nothing
    // gets confirmed.
    if (!rs.open(db, QStringLiteral("SELECT * FROM \"Righe\" WHERE \"Lotto\" = ?"), {lotto - 1})) {
        *errore = rs.lastError();
        return false;
    }
    // Confirming the previous batch and adding this batch's rows go through the same commit.
    // verifica expects every batch below the counter to be fully confirmed and the last batch not
    // at all.
    for (rs.first(); !rs.eof(); rs.next())
        rs.setValue(QStringLiteral("Confermata"), 1);
    for (int i = 1; i <= righePerLotto; ++i) {
        rs.append();
        rs.setValue(QStringLiteral("Posizione"), i);
        // The letters run from 'b' (i = 1) to 'f' (i = 5). Five texts of 500 characters give each
        // commit about 2500 bytes of text to write.
        rs.setValue(QStringLiteral("Testo"), QString(500, QLatin1Char('a' + i)));
    }
    // The hook writes through info.db. If it returns false with motivo set, commit fails and the
    // text is reported through rs.lastError(). verifica then requires the counter, the rows and
    // the diary to agree after any kill.
    const bool ok = rs.commit([&](const RecordSet::CommitInfo &info, QString *motivo) {
        QSqlQuery q(info.db);
        q.prepare(QStringLiteral("UPDATE \"Stato\" SET \"UltimoLotto\" = ?"));
        q.addBindValue(lotto);
        bool scritto = q.exec();
        q.prepare(QStringLiteral("INSERT INTO \"Diario\" (\"Lotto\", \"IDRiga\") VALUES (?, ?)"));
        q.addBindValue(lotto);
        q.addBindValue(info.newKeys.value(-1));  // the first new row
        // Short-circuit: when the UPDATE failed, the INSERT is not executed.
        scritto = scritto && q.exec();
        if (!scritto)
            *motivo = q.lastError().text();
        return scritto;
    });
    if (!ok)
        *errore = rs.lastError();
    return ok;
}

// Child mode: commits batches until killed, telling each one after its commit returned.
int figlio(const QString &file)
{
    QString errore;
    // When the file can't be opened the child exits with 2. The parent sees it finish before the
    // kill and shows this stderr text.
    QSqlDatabase db = Connessione::Apri(QStringLiteral("figlio"), file, &errore);
    if (!db.isOpen()) {
        std::fprintf(stderr, "apertura: %s\n", qPrintable(errore));
        return 2;
    }
    // Numbering resumes at the stored counter plus one, so a new child continues after the last
    // batch the killed one committed. The loop never ends by itself: the child exits only on an
    // error (code 3) or when it is killed.
    for (int lotto = leggi(db, QStringLiteral("SELECT \"UltimoLotto\" FROM \"Stato\"")).toInt() + 1;; ++lotto) {
        if (!scriviLotto(db, lotto, &errore)) {
            std::fprintf(stderr, "lotto %d: %s\n", lotto, qPrintable(errore));
            return 3;
        }
        // A number is printed only after scriviLotto returned true, so each printed number is an
        // acknowledged commit. The flush pushes it into the pipe at once, so it is not lost in the
        // stdio buffer when the process is killed.
        std::printf("%d\n", lotto);
        std::fflush(stdout);
    }
}

} // namespace

class TestAffidabilita : public QObject
{
    Q_OBJECT

    // Checks the file after a kill; answers the number of whole batches it holds.
    static int verifica(const QString &file, int riconosciuti, QString *difetto)
    {
        // Stays -1 when the file can't be opened or fails the integrity check. In that case
        // difetto is set and the caller's check fails.
        int lotti = -1;
        {
            // The braces make the QSqlDatabase and the queries go out of scope before Chiudi
            // closes the named connection.
            QString errore;
            QSqlDatabase db = Connessione::Apri(QStringLiteral("verifica"), file, &errore);
            if (!db.isOpen()) {
                *difetto = QStringLiteral("apertura: ") + errore;
            } else if (leggi(db, QStringLiteral("PRAGMA integrity_check")).toString() != QLatin1String("ok")) {
                *difetto = QStringLiteral("integrity_check fallito");
            } else {
                lotti = leggi(db, QStringLiteral("SELECT \"UltimoLotto\" FROM \"Stato\"")).toInt();
                QSqlQuery q(db);
                q.exec(QStringLiteral("SELECT \"Lotto\", count(*), sum(\"Confermata\"), min(\"Posizione\"), max(\"Posizione\") "
                                      "FROM \"Righe\" GROUP BY \"Lotto\" ORDER BY \"Lotto\""));
                int atteso = 1;
                while (q.next() && difetto->isEmpty()) {
                    const int lotto = q.value(0).toInt();
                    // Every batch below the counter was confirmed by the batch after it. Example:
                    // counter 3 means batches 1 and 2 must sum to 5 and batch 3 to 0.
                    const int confermate = lotto < lotti ? righePerLotto : 0;
                    // atteso++ requires the batches to run 1, 2, 3… with no gap. A count of 5 with
                    // positions 1 to 5 means the batch is whole.
                    if (lotto != atteso++ || q.value(1).toInt() != righePerLotto || q.value(2).toInt() != confermate
                        || q.value(3).toInt() != 1 || q.value(4).toInt() != righePerLotto)
                        *difetto = QStringLiteral("lotto %1 incompleto o fuori posto").arg(lotto);
                }
                // atteso - 1 is the number of batches found in Righe, and it must equal the stored
                // counter.
                if (difetto->isEmpty() && atteso - 1 != lotti)
                    *difetto = QStringLiteral("%1 lotti di righe, contatore %2").arg(atteso - 1).arg(lotti);
                // Counts the diary rows that point at the position-1 row of their own batch. Both
                // this count and the total row count must equal lotti.
                const QString diario = QStringLiteral(
                    "SELECT count(*) FROM \"Diario\" AS d JOIN \"Righe\" AS r ON r.\"IDRiga\" = d.\"IDRiga\" "
                    "AND r.\"Lotto\" = d.\"Lotto\" AND r.\"Posizione\" = 1");
                if (difetto->isEmpty()
                    && (leggi(db, diario).toInt() != lotti || leggi(db, QStringLiteral("SELECT count(*) FROM \"Diario\"")).toInt() != lotti))
                    *difetto = QStringLiteral("diario non allineato ai lotti");
                // Every acknowledged batch must be in the file. One extra is allowed for a commit
                // that finished before its number was printed. Example: riconosciuti 7 accepts 7
                // or 8.
                if (difetto->isEmpty() && (lotti < riconosciuti || lotti > riconosciuti + 1))
                    *difetto = QStringLiteral("%1 lotti nel file, %2 confermati al processo").arg(lotti).arg(riconosciuti);
            }
        }
        Connessione::Chiudi(QStringLiteral("verifica"));
        return lotti;
    }

private slots:
    void interruzioniCasuali()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("affidabilita.db"));
        {
            QString errore;
            // The schema is created through a separate connection, which is closed before any
            // child opens the file.
            QSqlDatabase db = Connessione::Apri(QStringLiteral("crea"), file, &errore);
            QVERIFY2(db.isOpen(), qPrintable(errore));
            QVERIFY2(Connessione::EseguiScript(db, QString::fromUtf8(schema), &errore), qPrintable(errore));
        }
        Connessione::Chiudi(QStringLiteral("crea"));

        // Setting VELMORA_SEME replays a failing run. The seed appears in every failure message
        // through dove.
        const quint32 seme = qEnvironmentVariableIsSet("VELMORA_SEME") ? quint32(qEnvironmentVariableIntValue("VELMORA_SEME"))
                                                                        : quint32(QDateTime::currentMSecsSinceEpoch());
        QRandomGenerator caso(seme);
        int lotti = 0;
        int interrottiAlLavoro = 0;
        for (int giro = 1; giro <= 40; ++giro) {
            const QString dove = QStringLiteral("giro %1, seme %2: ").arg(giro).arg(seme);
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(modoFiglio), file});
            QVERIFY2(p.waitForStarted(), qPrintable(dove + p.errorString()));
            // Still running after the wait, as it should be: it only stops when killed.
            const bool finito = p.waitForFinished(int(caso.bounded(5, 300)));
            QVERIFY2(!finito, qPrintable(dove + QString::fromLocal8Bit(p.readAllStandardError())));
            p.kill();
            QVERIFY(p.waitForFinished());

            // Counting starts from what the file held after the previous round. Each printed line
            // must be exactly one more. Example: lotti 12 and lines "13", "14" give 14.
            int riconosciuti = lotti;
            const QList<QByteArray> righe = p.readAllStandardOutput().split('\n');
            for (const QByteArray &riga : righe) {
                // Skips the empty piece left after the final newline.
                if (riga.isEmpty())
                    continue;
                QCOMPARE(riga.toInt(), riconosciuti + 1);
                riconosciuti = riga.toInt();
            }
            // Counts rounds in which the child acknowledged at least one batch; the number is only
            // reported.
            interrottiAlLavoro += riconosciuti > lotti ? 1 : 0;
            QString difetto;
            // The next round starts from the file's own count, not from the acknowledged count.
            lotti = verifica(file, riconosciuti, &difetto);
            QVERIFY2(difetto.isEmpty(), qPrintable(dove + difetto));
        }
        qInfo("%d lotti scritti, %d interruzioni dopo almeno un lotto", lotti, interrottiAlLavoro);
        QVERIFY(lotti > 0);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Child mode needs exactly the flag and a path; any other command line runs the tests.
    if (argc == 3 && qstrcmp(argv[1], modoFiglio) == 0)
        return figlio(QString::fromLocal8Bit(argv[2]));
    TestAffidabilita test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Affidabilita.moc"
