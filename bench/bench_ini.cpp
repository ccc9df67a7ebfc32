// Settings and layout files with many keys: reading and writing must grow with the
// number of keys, not with its square. Reading 40,000 keys once took 6.5 s; the
// figures per size show the growth (the complexity fit should read O(N)).
#include "core/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
// A file of n keys spread over four sections, one line in CP1252 among UTF-8 ones.
QString fileDiProva(const QTemporaryDir &dir, int n)
{
    const QString percorso = dir.filePath(QStringLiteral("prova%1.ini").arg(n));
    QByteArray testo;
    for (int s = 0; s < 4; ++s) {
        testo += "[Sezione" + QByteArray::number(s) + "]\r\n";
        for (int i = s; i < n; i += 4)
            testo += "Chiave" + QByteArray::number(i) + "=Citt\xC3\xA0 " + QByteArray::number(i) + "\r\n";
    }
    testo += "[Vecchia]\r\nNome=Citt\xE0\r\n";
    QFile f(percorso);
    if (f.open(QIODevice::WriteOnly))
        f.write(testo);
    return percorso;
}

void BM_Lettura(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString percorso = fileDiProva(dir, int(state.range(0)));
    for (auto _ : state) {
        IniFile ini(percorso);
        benchmark::DoNotOptimize(ini.readString(QStringLiteral("sezione3"), QStringLiteral("chiave3")));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Lettura)->RangeMultiplier(4)->Range(2500, 40000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_Scrittura(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("scritto.ini"));
    const int n = int(state.range(0));
    for (auto _ : state) {
        IniFile ini(percorso);
        for (int i = 0; i < n; ++i)
            ini.writeInteger(QStringLiteral("Sezione%1").arg(i % 4), QStringLiteral("Chiave%1").arg(i), i);
        benchmark::DoNotOptimize(ini.save());
        state.PauseTiming();
        QFile::remove(percorso);
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_Scrittura)->RangeMultiplier(4)->Range(2500, 40000)->Unit(benchmark::kMillisecond)->Complexity();
}

BENCHMARK_MAIN();
