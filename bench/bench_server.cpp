// The archive on a PostgreSQL server of this computer (started in a temporary folder,
// as the tests start theirs): opening the archive as the program does at a login, and
// the patient list of a register of 100,000 patients at each keystroke, the way the
// list runs it (criteria -> statement -> first page of the grid's model) and as the
// same statement sent straight through the server's client library on the same
// connection. The summary at the end gives both times per keystroke (medians of runs
// made in turn) and their ratio.
#include "RegistroPazienti.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "data/UDatiStile.h"
#include "support/ServerProva.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <chrono>

using namespace RegistroPazienti;

namespace {
TfrmDatiStile *dati = nullptr;

QSqlDatabase clinica() { return QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica, false); }

PGconn *gestore()
{
    const QVariant h = clinica().driver()->handle();
    return *static_cast<PGconn *const *>(h.data());
}

// The four connections closed and opened again, as at a login.
void BM_ApriArchivio(benchmark::State &state)
{
    std::vector<double> tempi;
    for (auto _ : state) {
        dati->ChiudiConnessioni();
        const auto t0 = std::chrono::steady_clock::now();
        if (!dati->ApriConnessioni()) {
            state.SkipWithError(qPrintable(dati->UltimoErrore()));
            return;
        }
        tempi.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["apertura_ms"] = mediana(tempi);
}
BENCHMARK(BM_ApriArchivio)->Unit(benchmark::kMillisecond)->Iterations(30);

// The statement with the server's numbered parameters, its values as text, every
// column of the page read.
int direttamente(const QByteArray &sql, const QVariantList &valori, QString *errore)
{
    QByteArray numerata;
    int n = 0;
    for (const char c : sql)
        numerata += c == '?' ? "$" + QByteArray::number(++n) : QByteArray(1, c);
    std::vector<QByteArray> testi;
    std::vector<const char *> puntatori;
    for (const QVariant &v : valori)
        testi.push_back(v.toString().toUtf8());
    for (const QByteArray &t : testi)
        puntatori.push_back(t.constData());
    PGresult *r = PQexecParams(gestore(), numerata.constData(), int(puntatori.size()), nullptr, puntatori.data(), nullptr,
                               nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        *errore = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        return -1;
    }
    const int righe = PQntuples(r);
    for (int i = 0; i < righe; ++i)
        for (int k = 0; k < PQnfields(r); ++k)
            benchmark::DoNotOptimize(PQgetvalue(r, i, k));
    PQclear(r);
    return righe;
}

void BM_Tasto(benchmark::State &state) { MisuraTasto(state, clinica(), direttamente); }
BENCHMARK(BM_Tasto)->Apply(ArgomentiTasto)->Unit(benchmark::kMillisecond)->MinTime(1.0);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    ServerProva &server = ServerProva::Istanza();
    const QString database = server.attivo() ? server.NuovoArchivio() : QString();
    if (database.isEmpty()) {
        std::fprintf(stderr, "server di prova: %s\n", qPrintable(server.motivo()));
        return 1;
    }
    QTemporaryDir dir;
    Config = new TConfig;
    Config->Archivi = dir.path();
    Config->TipoArchivio = TConfig::ServerPostgreSQL;
    Config->ServerHost = server.host();
    Config->ServerPorta = server.porta();
    Config->ServerDatabase = database;
    Config->ServerUtente = server.utente();
    dati = new TfrmDatiStile;
    QString errore;
    if (!dati->ApriConnessioni() || !riempi(clinica(), &errore)) {
        std::fprintf(stderr, "archivio sul server: %s %s\n", qPrintable(dati->UltimoErrore()), qPrintable(errore));
        return 1;
    }
    // What the server's own background maintenance would have done by now after so many
    // new rows: statistics gathered, pages marked as all visible.
    QSqlQuery(clinica()).exec(QStringLiteral("VACUUM ANALYZE"));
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
