// The patient list of a large practice: 100,000 patients with their phones. Each
// keystroke of a surname prefix, of a tax-code prefix and of a filtered search is
// measured the way the list runs it (criteria -> statement -> first page of the grid's
// model) and as the same statement run straight on SQLite through the same connection
// (so with the same indexes). The summary at the end gives both
// times per keystroke (medians of runs made in turn, so both meet the same load) and
// their ratio.
#include "ArchivioBench.h"
#include "RegistroPazienti.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "data/ArchivioVuoto.h"
#include "data/UDatiStile.h"
#include "modules/patients/RicercaPazienti.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

using namespace RicercaPazienti;

namespace {
using namespace RegistroPazienti;

QSqlDatabase clinica() { return QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica, false); }

sqlite3 *gestore()
{
    const QVariant h = clinica().driver()->handle();
    return *static_cast<sqlite3 *const *>(h.data());
}

// The same statement with the same values, prepared, bound and stepped through
// SQLite's own interface, each column of the page read as text.
int direttamente(const QByteArray &sql, const QVariantList &valori, QString *errore)
{
    sqlite3 *db = gestore();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        *errore = QString::fromUtf8(sqlite3_errmsg(db));
        return -1;
    }
    for (int i = 0; i < valori.size(); ++i) {
        if (valori[i].typeId() == QMetaType::QString) {
            const QByteArray t = valori[i].toString().toUtf8();
            sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(st, i + 1, valori[i].toLongLong());
        }
    }
    int righe = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++righe;
        for (int k = 0; k < sqlite3_column_count(st); ++k)
            benchmark::DoNotOptimize(sqlite3_column_text(st, k));
    }
    sqlite3_finalize(st);
    return righe;
}

void BM_Tasto(benchmark::State &state) { MisuraTasto(state, clinica(), direttamente); }
BENCHMARK(BM_Tasto)->Apply(ArgomentiTasto)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    QString errore;
    TfrmDatiStile *dati = nullptr;
    if (!ApriArchivioBench(dir, dati, &errore) || !riempi(clinica(), &errore)) {
        std::fprintf(stderr, "archivio di prova: %s\n", qPrintable(errore));
        return 1;
    }
    // The plans SQLite chooses, so the figures can be read against them.
    for (const Scenario &sc : scenari)
        for (int tasti : {0, 1, 3, 5}) {
            const Filtro f = CostruisciFiltro(criteriPer(sc, tasti));
            QSqlQuery q(clinica());
            q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + SqlPagina(f));
            for (const QVariant &v : ValoriPagina(f, ModelloPazienti::RighePerPagina, 0))
                q.addBindValue(v);
            q.exec();
            QStringList piano;
            while (q.next())
                piano << q.value(3).toString();
            std::printf("piano %s/%d: %s\n", sc.nome, tasti, qPrintable(piano.join(QStringLiteral("; "))));
        }
    Riepilogo riepilogo;
    benchmark::RunSpecifiedBenchmarks(&riepilogo);
    riepilogo.Stampa();
    benchmark::Shutdown();
    dati->ChiudiConnessioni();
    delete dati;
    delete Config;
    Config = nullptr;
    return 0;
}
