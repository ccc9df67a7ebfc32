// The test print of the SSN prescription form, composed and written as PDF: what a
// user waits for on "Test" in the print configuration (target: well under 100 ms).
#include "print/PageRenderer.h"
#include "print/UModuli.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {
void BM_StampaProvaSSN(benchmark::State &state)
{
    TModulo modulo(tmRicettaSSN);
    for (auto _ : state) {
        PageWriter w;
        modulo.StampaProva(w);
        benchmark::DoNotOptimize(PdfData(w));
    }
}
BENCHMARK(BM_StampaProvaSSN)->Unit(benchmark::kMillisecond);
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
