// The installation's empty archive: how long building it from the full reference
// data takes, and how long opening its four connections (with the upgrade check) takes.
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "data/ArchivioVuoto.h"
#include "data/UDatiStile.h"

#include <QCoreApplication>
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

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
