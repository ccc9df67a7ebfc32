// The ICD-9-CM search list while the user types: each keystroke filters the whole
// catalogue of diagnoses and refills the grid's model. The target is well under
// 20 ms per keystroke. Also the one-off load of the catalogue into memory.
#include "data/ArchivioVuoto.h"
#include "data/Connessione.h"
#include "modules/record/CatalogoCIM.h"

#include <QApplication>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A private copy of the empty archive (the built one when there is one).
struct Catalogo
{
    QTemporaryDir dir;
    QSqlDatabase db;
    std::shared_ptr<const RicercaCIM> ricerca;
    QString errore;

    Catalogo()
    {
        const QString archivio = dir.filePath("Archivio");
        const QString costruito = qEnvironmentVariable("VELMORA_BUILD_DIR") + QStringLiteral("/Archivio Vuoto");
        const bool pronto = QFileInfo::exists(costruito + QStringLiteral("/Standards.db"))
                                ? CopiaArchivioVuoto(costruito, archivio, &errore)
                                : CreaArchivioVuoto(archivio, CartellaRiferimentiPredefinita(), &errore);
        if (!pronto)
            return;
        db = Connessione::Apri(QStringLiteral("bench_cim"), archivio + QStringLiteral("/Standards.db"), &errore);
        if (db.isOpen())
            ricerca = RicercaCIM::Condivisa(db, &errore);
    }
    ~Catalogo()
    {
        ricerca.reset();
        db = QSqlDatabase();
        Connessione::Chiudi(QStringLiteral("bench_cim"));
    }
};

Catalogo &catalogo()
{
    static Catalogo c;
    return c;
}

// Types the text one key at a time; one iteration is one keystroke. With a grid, the
// grid shown over the model is repainted too.
void perTasto(benchmark::State &state, const QString &testo, ModoRicercaCIM modo, bool griglia = false)
{
    Catalogo &c = catalogo();
    if (!c.ricerca) {
        state.SkipWithError(qPrintable(c.errore));
        return;
    }
    ModelloRicercaCIM modello;
    modello.ImpostaCatalogo(c.ricerca);
    QTableView vista;
    if (griglia) {
        vista.setModel(&modello);
        vista.resize(760, 420);
        vista.show();
    }
    qsizetype lettere = 0;
    qint64 righe = 0;
    for (auto _ : state) {
        lettere = lettere % testo.size() + 1;
        modello.ImpostaRisultati(c.ricerca->Cerca(testo.left(lettere), modo, true));
        if (griglia)
            vista.viewport()->repaint();
        righe += modello.rowCount();
        benchmark::DoNotOptimize(righe);
    }
    state.counters["diagnosi"] = c.ricerca->Totale();
}
}

static void BM_CIM_PrefissoCodice(benchmark::State &state) { perTasto(state, QStringLiteral("250.01"), ModoRicercaCIM::Contiene); }
BENCHMARK(BM_CIM_PrefissoCodice)->Unit(benchmark::kMillisecond);

static void BM_CIM_ParolaContenuta(benchmark::State &state)
{
    perTasto(state, QStringLiteral("chetoacidosi"), ModoRicercaCIM::Contiene);
}
BENCHMARK(BM_CIM_ParolaContenuta)->Unit(benchmark::kMillisecond);

static void BM_CIM_ParolaConGriglia(benchmark::State &state)
{
    perTasto(state, QStringLiteral("diabete"), ModoRicercaCIM::Contiene, true);
}
BENCHMARK(BM_CIM_ParolaConGriglia)->Unit(benchmark::kMillisecond);

static void BM_CIM_IniziaPer(benchmark::State &state) { perTasto(state, QStringLiteral("diabete mellito"), ModoRicercaCIM::IniziaPer); }
BENCHMARK(BM_CIM_IniziaPer)->Unit(benchmark::kMillisecond);

static void BM_CIM_Caricamento(benchmark::State &state)
{
    Catalogo &c = catalogo();
    if (!c.db.isOpen()) {
        state.SkipWithError(qPrintable(c.errore));
        return;
    }
    for (auto _ : state) {
        RicercaCIM r;
        r.Carica(c.db);
        benchmark::DoNotOptimize(r.Totale());
    }
}
BENCHMARK(BM_CIM_Caricamento)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
