// The installation's empty archive: how long building it from the full reference
// data takes, and how long opening its four connections (with the upgrade check) and
// the start's checks before them take.
#include "core/Riservatezza.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "data/ArchivioVuoto.h"
#include "data/ControlloArchivio.h"
#include "data/UDatiStile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

static void BM_CreaArchivioVuoto(benchmark::State &state)
{
    const QString riferimenti = CartellaRiferimentiPredefinita();
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<QTemporaryDir>();
        state.ResumeTiming();
        QString errore;
        if (!CreaArchivioVuoto(dir->filePath("Archivio"), riferimenti, &errore)) {
            state.SkipWithError(qPrintable(errore));
            break;
        }
        state.PauseTiming();
        dir.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreaArchivioVuoto)->Unit(benchmark::kMillisecond);

static void BM_ApriConnessioni(benchmark::State &state)
{
    QTemporaryDir dir;
    QString errore;
    if (!CreaArchivioVuoto(dir.filePath("Archivio"), CartellaRiferimentiPredefinita(), &errore)) {
        state.SkipWithError(qPrintable(errore));
        return;
    }
    Config = new TConfig;
    Config->Archivi = dir.filePath("Archivio");
    {
        TfrmDatiStile dati;
        for (auto _ : state) {
            if (!dati.ApriConnessioni()) {
                state.SkipWithError(qPrintable(dati.UltimoErrore()));
                break;
            }
            state.PauseTiming();
            dati.ChiudiConnessioni();
            state.ResumeTiming();
        }
    }
    delete Config;
    Config = nullptr;
}
BENCHMARK(BM_ApriConnessioni)->Unit(benchmark::kMillisecond);

// The checks of the start before the archive opens (files writable, quick_check of the
// reference files), on the empty archive: they must stay well inside the start's time.
static void BM_ControlloAvvio(benchmark::State &state)
{
    QTemporaryDir dir;
    QString errore;
    if (!CreaArchivioVuoto(dir.filePath("Archivio"), CartellaRiferimentiPredefinita(), &errore)) {
        state.SkipWithError(qPrintable(errore));
        return;
    }
    for (auto _ : state) {
        const QString difetto = ControlloArchivio::ControlloAvvio(dir.filePath("Archivio"), QDeadlineTimer::Forever);
        if (!difetto.isEmpty()) {
            state.SkipWithError(qPrintable(difetto));
            break;
        }
    }
}
BENCHMARK(BM_ControlloAvvio)->Unit(benchmark::kMillisecond);

// The permissions walk of the start over an archive of 10,000 pictures in 100 folders,
// already private (the usual start: nothing to change, only read).
static void BM_RendiRiservato(benchmark::State &state)
{
    QTemporaryDir dir;
    for (int c = 0; c < 100; ++c) {
        const QString cartella = dir.filePath(QStringLiteral("Immagini/%1").arg(c));
        QDir().mkpath(cartella);
        for (int f = 0; f < 100; ++f) {
            QFile file(cartella + QStringLiteral("/%1.jpg").arg(f));
            if (!file.open(QIODevice::WriteOnly)) {
                state.SkipWithError("impossibile preparare le immagini");
                return;
            }
        }
    }
    for (auto _ : state)
        RendiRiservato(dir.path());
}
BENCHMARK(BM_RendiRiservato)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
