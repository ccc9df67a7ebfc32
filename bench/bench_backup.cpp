// Backup of an archive of about 500 MB (the databases, one of them filled, and 2,000
// pictures), read back and checked as the program does, against the system's zip at
// the same compression level storing the same formats as they are. Prints both
// throughputs and their ratio.
#include "ArchivioBench.h"
#include "data/CopiaArchivio.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
// Created on the first call to prepara, then shared by both benchmarks, which build into it and
// write their zip files there; main deletes it after every benchmark has run.
QTemporaryDir *cartella = nullptr;
TfrmDatiStile *dati = nullptr;
// Bytes of the whole archive folder, as reported by du; it feeds the bytes-processed counter of
// both benchmarks and the MB figures printed by main.
qint64 byteArchivio = 0;
double migliorBackup = 0, migliorZip = 0;   // seconds, best run

QString archivio() { return cartella->filePath(QStringLiteral("Archivio")); }

// The archive is built only on the first call: once cartella is set, later calls return true at
// once, so the second benchmark reuses the first one's data.
bool prepara(QString *errore)
{
    if (cartella)
        return true;
    cartella = new QTemporaryDir;
    if (!ApriArchivioBench(*cartella, dati, errore))
        return false;
    // The clinical database grows to some tens of MB of diary rows.
    QSqlDatabase db = DBCartella();
    QSqlQuery q(db);
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO \"Anagrafica\" (\"IDPaziente\", \"Cognome\", \"Nome\") VALUES (?, ?, ?)"));
    // Patient IDs 1 to 3000 are written explicitly so that the diary rows below can point at them
    // with i % 3000 + 1.
    for (int i = 1; i <= 3000; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("Cognome%1").arg(i));
        q.addBindValue(QStringLiteral("Nome%1").arg(i));
        if (!q.exec()) {
            *errore = q.lastError().text();
            return false;
        }
    }
    q.prepare(QStringLiteral("INSERT INTO \"Diario Clinico\" (\"IDPaziente\", \"Data\", \"CodiceEvento\", \"IDRecordEvento\", "
                             "\"Descrizione\") VALUES (?, ?, ?, ?, ?)"));
    // 200,000 diary rows spread evenly over the 3000 patients; the day is i % 28 + 1, always valid
    // in January, e.g. i = 29 gives "2026-01-02".
    for (int i = 0; i < 200000; ++i) {
        q.addBindValue(i % 3000 + 1);
        q.addBindValue(QStringLiteral("2026-01-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')));
        q.addBindValue(i % 6 + 1);
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("Visita di controllo numero %1, pressione e peso nella norma").arg(i));
        if (!q.exec()) {
            *errore = q.lastError().text();
            return false;
        }
    }
    db.commit();
    const QString foto = archivio() + QStringLiteral("/Immagini/Foto Anagrafe");
    QDir().mkpath(foto);
    QRandomGenerator g(7);
    // One 225 KiB buffer is refilled with random bytes for each picture, so the pictures do not
    // compress, much like real JPEGs; 2000 of them make 460,800,000 bytes, most of the archive.
    QByteArray immagine(225 * 1024, Qt::Uninitialized);
    for (int i = 0; i < 2000; ++i) {
        for (char &c : immagine)
            c = char(g.generate());
        // Names follow the pattern "<id>_1.jpg", e.g. "1_1.jpg" for the first picture.
        QFile f(QStringLiteral("%1/%2_1.jpg").arg(foto).arg(i + 1));
        if (!f.open(QIODevice::WriteOnly) || f.write(immagine) != immagine.size()) {
            *errore = f.errorString();
            return false;
        }
    }
    QProcess du;
    // du -sb prints the byte count, a tab and the path; only the field before the tab is kept.
    du.start(QStringLiteral("du"), {QStringLiteral("-sb"), archivio()});
    du.waitForFinished();
    byteArchivio = QString::fromLatin1(du.readAllStandardOutput()).section(QLatin1Char('\t'), 0, 0).toLongLong();
    return true;
}

// A best time of zero means no run has been recorded yet, so the first run is taken as it is.
void registra(double &migliore, double secondi) { migliore = migliore == 0 ? secondi : qMin(migliore, secondi); }
}

static void BM_BackupConVerifica(benchmark::State &state)
{
    QString errore;
    if (!prepara(&errore)) {
        state.SkipWithError(qPrintable(errore));
        return;
    }
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The zip is written into cartella, outside the archive folder, so it is never part of its
        // own input.
        const CopiaArchivio::Esito esito = CopiaArchivio::Backup(archivio(), cartella->filePath("backup.Zip"), true);
        registra(migliorBackup, t.nsecsElapsed() / 1e9);
        if (!esito.riuscito) {
            state.SkipWithError(qPrintable(esito.messaggio));
            break;
        }
    }
    // With the bytes set, the benchmark output shows a throughput as well as a time.
    state.SetBytesProcessed(state.iterations() * byteArchivio);
}
// Wall time is used for both benchmarks, because the system zip runs in a child process whose CPU
// time this process would not count.
BENCHMARK(BM_BackupConVerifica)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

static void BM_ZipDiSistema(benchmark::State &state)
{
    QString errore;
    if (!prepara(&errore)) {
        state.SkipWithError(qPrintable(errore));
        return;
    }
    const QString zip = cartella->filePath("sistema.zip");
    for (auto _ : state) {
        // The previous run's file is removed first; zip would otherwise update the existing
        // archive rather than write it anew.
        QFile::remove(zip);
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.setWorkingDirectory(archivio());
        // The paths are relative to the archive folder ("." with -r). Files with the listed
        // suffixes are stored uncompressed, and the level is the program's own.
        p.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"),
                                        QStringLiteral("-%1").arg(CopiaArchivio::LivelloCompressione),
                                        QStringLiteral("-n"), QStringLiteral(".jpg:.jpeg:.png:.gif:.zip:.avi:.mp3:.mp4"), zip,
                                        QStringLiteral(".")});
        // -1 waits with no time limit.
        p.waitForFinished(-1);
        registra(migliorZip, t.nsecsElapsed() / 1e9);
        if (p.exitCode() != 0) {
            state.SkipWithError("zip non riuscito (installare il pacchetto zip)");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * byteArchivio);
}
BENCHMARK(BM_ZipDiSistema)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Printed only when both benchmarks have recorded a run. The ratio is the backup's throughput
    // as a percentage of zip's: zip in 10 s and backup in 12.5 s give 80 %.
    if (migliorBackup > 0 && migliorZip > 0) {
        const double mb = byteArchivio / 1e6;
        std::printf("\narchivio: %.0f MB\nbackup con verifica: %.1f MB/s\nzip -%d: %.1f MB/s\nrapporto: %.0f %%\n", mb,
                    mb / migliorBackup, CopiaArchivio::LivelloCompressione, mb / migliorZip, 100 * migliorZip / migliorBackup);
    }
    // dati is deleted first, while the folder its connections point into still exists.
    delete dati;
    delete cartella;
    return 0;
}
