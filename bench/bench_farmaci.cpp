// The drug catalogue (Parts 4.1, 4.6, 8.2): the search while typing over the
// open-data catalogue and over a synthetic supplier catalogue of 150,000 products,
// the import of a synthetic package against plain inserts, and the compaction of
// a large file against the bare VACUUM INTO. Run by hand: build/bench/bench_farmaci
// (VELMORA_BUILD_DIR set to the build folder; VELMORA_BENCH_MB sets the size of the
// compacted file, 500 by default).
#include "data/CatalogoFarmaci.h"
#include "data/Compattazione.h"
#include "data/Connessione.h"
#include "data/ImportaFarmadati.h"
#include "data/SqlTransaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// One temporary folder for the whole run; every generated file and database lives in it, and it is
// removed at program exit.
QTemporaryDir &cartella()
{
    static QTemporaryDir d;
    return d;
}

// The catalogue's schema from the Qt resources, run on every new database by nuovoDatabase.
QString schema()
{
    QFile f(QStringLiteral(":/schema/Farmaci.sql"));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// Writes v over r starting at the 1-based column da, at fixed width: campo(r, 4, "100000005")
// overwrites bytes 3 to 11, and the record keeps its length.
QByteArray campo(QByteArray r, int da, const QByteArray &v)
{
    r.replace(da - 1, v.size(), v);
    return r;
}

const char *const parole[] = {"AMOXICILLINA", "PARACETAMOLO", "IBUPROFENE", "OMEPRAZOLO", "ATORVASTATINA", "METFORMINA",
                              "RAMIPRIL", "AMLODIPINA", "LEVOTIROXINA", "PANTOPRAZOLO", "CETIRIZINA", "DICLOFENAC"};

// One product line of the supplier's layout.
QByteArray rigaProdotto(int i)
{
    // 607 blank bytes, then each field written at the column of the layout. The name mixes the
    // twelve words with numbers (i = 13: "PARACETAMOLO 13*20CPR 130MG"), and the ATC code is built
    // from i (i = 0: "A10AB10").
    QByteArray r(607, ' ');
    r = campo(r, 1, "BDI");
    r = campo(r, 4, QByteArray::number(100000000 + i));
    r = campo(r, 63, QByteArray(parole[i % 12]) + ' ' + QByteArray::number(i % 997) + "*20CPR " + QByteArray::number(i % 50 * 10) + "MG");
    r = campo(r, 104, "20000101");
    r = campo(r, 122, QByteArray::number(10000000 + i % 90000).right(8));
    r = campo(r, 242, QByteArray::number(1000 + i % 800));
    const QByteArray atc = QByteArray("ABCDGHJLMNPRSV").mid(i % 14, 1) + QByteArray::number(10 + i % 80) + "AB" + QByteArray::number(10 + i % 40);
    r = campo(r, 286, atc);
    r = campo(r, 297, QByteArray::number(100000 + i % 5000));
    r = campo(r, 319, i % 7 == 0 ? "N" : "S");
    r = campo(r, 407, "A ");
    r = campo(r, 449, "RR");
    r = campo(r, 483, "D1");
    return r;
}

// Each line is the record followed by "\r\n".
void scriviFile(const QString &nome, int n, const std::function<QByteArray(int)> &riga)
{
    QFile f(nome);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (int i = 0; i < n; ++i)
        f.write(riga(i) + "\r\n");
}

// A package: 150,000 products and the other kinds.
QStringList pacchetto()
{
    // Generated once and cached. Product records use the supplier layout above; the other five
    // files use short records of their own widths, with ids (e.g. principles 100000 to 104999)
    // that other records refer to.
    static QStringList file;
    if (!file.isEmpty())
        return file;
    const QString d = cartella().path();
    file << d + "/AggBD001.seq" << d + "/AggPA001.seq" << d + "/AggCP001.seq" << d + "/AggAT001.seq" << d + "/AggTB001.seq"
         << d + "/AggNT001.seq";
    scriviFile(file[0], 150000, rigaProdotto);
    scriviFile(file[1], 5000, [](int i) { return campo(QByteArray(209, ' '), 1, "PAI" + QByteArray::number(100000 + i) + "PRINCIPIO " + QByteArray::number(i)); });
    scriviFile(file[2], 800, [](int i) { return campo(QByteArray(252, ' '), 1, "CPI00" + QByteArray::number(1000 + i) + "DITTA " + QByteArray::number(i)); });
    scriviFile(file[3], 4000, [](int i) {
        return campo(campo(QByteArray(70, ' '), 1, "ATI" + QByteArray("ABCDGHJLMNPRSV").mid(i % 14, 1) + QByteArray::number(10 + i % 80)
                                                    + (i % 3 ? "AB" : "") + (i % 6 == 1 ? QByteArray::number(10 + i % 40) : "")),
                     11, "CLASSE " + QByteArray::number(i));
    });
    scriviFile(file[4], 2000, [](int i) { return campo(QByteArray(462, ' '), 1, "TBI" + QByteArray::number(10 + i % 30) + QByteArray::number(i).leftJustified(6, ' ') + "VOCE"); });
    scriviFile(file[5], 30000, [](int i) { return campo(QByteArray(82, ' '), 1, "NTIBD" + QByteArray::number(100000000 + i) + "    0001NOTA"); });
    return file;
}

// The file and any -wal and -shm beside it are removed first, so nothing from an earlier database
// is picked up. The connection handle goes out of scope before Chiudi, so no copy of it is still
// alive when the connection is closed.
QString nuovoDatabase(const QString &nome)
{
    const QString f = cartella().filePath(nome);
    QFile::remove(f);
    QFile::remove(f + "-wal");
    QFile::remove(f + "-shm");
    {
        QSqlDatabase db = Connessione::Apri(nome, f);
        Connessione::EseguiScript(db, schema());
    }
    Connessione::Chiudi(nome);
    return f;
}

// The synthetic supplier catalogue, imported once.
QString catalogoSintetico()
{
    // Cached: the 150,000-product import runs only on the first call, and every later benchmark
    // reuses the same file.
    static QString f;
    if (!f.isEmpty())
        return f;
    f = nuovoDatabase("Sintetico.db");
    {
        QSqlDatabase db = Connessione::Apri("sintetico_import", f);
        Farmadati::Importatore imp(db, true);
        for (const QString &p : pacchetto())
            imp.ImportaFile(p);
    }
    Connessione::Chiudi("sintetico_import");
    return f;
}

// If a connection with this name is already open it is reused, so the benchmarks that share a name
// also share one connection and its cache.
QSqlDatabase apri(const QString &nome, const QString &file)
{
    QSqlDatabase db = QSqlDatabase::database(nome, false);
    return db.isOpen() ? db : Connessione::Apri(nome, file);
}

// The open-data catalogue shipped in the built empty archive; it depends on VELMORA_BUILD_DIR.
QString catalogoAperto() { return qEnvironmentVariable("VELMORA_BUILD_DIR") + "/Archivio Vuoto/Farmaci.db"; }

// One iteration types the whole word, one letter at a time, from one letter up; "J01CA04" is seven
// searches. The counters give the mean and the worst time of a single keystroke over all
// iterations, not the time of an iteration.
void ricerca(benchmark::State &state, const QString &file, const char *nome, CatalogoFarmaci::Ricerca r, const QString &parola)
{
    QSqlDatabase db = apri(nome, file);
    TabelleFarmadati t;
    t.Carica(db);
    ModelloFarmaci m;
    m.ImpostaTabelle(&t);
    double peggiore = 0, totale = 0;
    qint64 tasti = 0;
    for (auto _ : state) {
        for (int n = 1; n <= parola.size(); ++n) {
            CatalogoFarmaci::Criteri c;
            c.ricerca = r;
            // ATC searches fill the ATC criterion, and every other mode fills the free text.
            if (r == CatalogoFarmaci::Ricerca::ATC)
                c.atc = parola.left(n);
            else
                c.testo = parola.left(n);
            QElapsedTimer t0;
            t0.start();
            m.Esegui(db, c);
            benchmark::DoNotOptimize(m.rowCount());
            const double ms = t0.nsecsElapsed() / 1e6;
            peggiore = std::max(peggiore, ms);
            totale += ms;
            ++tasti;
        }
    }
    state.counters["ms_medi_per_tasto"] = totale / double(tasti);
    state.counters["ms_peggior_tasto"] = peggiore;
}

void BM_RicercaNomeAperto(benchmark::State &s) { ricerca(s, catalogoAperto(), "aperto", CatalogoFarmaci::Ricerca::Descrizione, "AMOXICILLINA"); }
void BM_RicercaATCAperto(benchmark::State &s) { ricerca(s, catalogoAperto(), "aperto", CatalogoFarmaci::Ricerca::ATC, "J01CA04"); }
void BM_RicercaNomeSintetico(benchmark::State &s) { ricerca(s, catalogoSintetico(), "sintetico", CatalogoFarmaci::Ricerca::Descrizione, "PARACETAMOLO 5"); }
void BM_RicercaNomeSinteticoAssente(benchmark::State &s) { ricerca(s, catalogoSintetico(), "sintetico", CatalogoFarmaci::Ricerca::Descrizione, "ZZZZZZ"); }
void BM_RicercaATCSintetico(benchmark::State &s) { ricerca(s, catalogoSintetico(), "sintetico", CatalogoFarmaci::Ricerca::ATC, "J17AB2"); }

// Cycles through the principle ids of the package: p = 100000 gives 100000, 104999 gives 104999,
// and 105000 wraps back to 100000. Unlike ricerca, no tables are loaded into the model.
void BM_RicercaPrincipioSintetico(benchmark::State &state)
{
    QSqlDatabase db = apri("sintetico", catalogoSintetico());
    ModelloFarmaci m;
    int p = 100000;
    for (auto _ : state) {
        CatalogoFarmaci::Criteri c;
        c.ricerca = CatalogoFarmaci::Ricerca::Principio;
        c.principio = p++ % 5000 + 100000;
        m.Esegui(db, c);
        benchmark::DoNotOptimize(m.rowCount());
    }
}

// The whole package through the importer, against the same product rows inserted
// straight with one prepared statement in one transaction.
void BM_ImportaPacchetto(benchmark::State &state)
{
    // The package is written before the loop, so the timed part never includes writing it; it also
    // gets a new empty database with the schema, untimed, for every iteration.
    const QStringList file = pacchetto();
    for (auto _ : state) {
        state.PauseTiming();
        const QString f = nuovoDatabase("Import.db");
        state.ResumeTiming();
        {
            QSqlDatabase db = Connessione::Apri("import", f);
            // The benchmark is registered with arguments 1 and 0, so the importer runs once with
            // true and once with false as its second argument.
            Farmadati::Importatore imp(db, state.range(0) != 0);
            for (const QString &p : file)
                imp.ImportaFile(p);
            state.counters["righe"] = double(imp.RigheLette);
            state.counters["fallite"] = double(imp.RigheFallite.size());
        }
        Connessione::Chiudi("import");
    }
}

// The same rows, their values read beforehand, inserted with one prepared
// statement per table in one transaction: what SQLite alone costs.
void BM_InserimentoDiretto(benchmark::State &state)
{
    struct Righe
    {
        QString sql;
        QList<QVariantList> valori;
    };
    QList<Righe> tabelle;
    // All parsing happens here, outside the timed loop, so the loop measures only binding and
    // inserting.
    for (const QString &p : pacchetto()) {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        QList<QByteArray> righe = f.readAll().split('\n');
        // Each file's kind is decided from its first line.
        const Farmadati::Tipo tipo = Farmadati::RiconosciTipo(righe.first());
        Righe t;
        for (QByteArray r : righe) {
            // Splitting on '\n' leaves the '\r' of each "\r\n" ending, so it is cut off here.
            r.chop(r.endsWith('\r') ? 1 : 0);
            QString tabella;
            QStringList colonne;
            QVariantList valori;
            if (!Farmadati::ValoriRiga(tipo, r, &tabella, &colonne, &valori))
                continue;
            // The statement is built from the first row ValoriRiga accepts, so every row of that
            // file is bound into that row's column list, in order.
            if (t.sql.isEmpty()) {
                QStringList nomi, segni;
                for (const QString &c : colonne)
                    nomi << Connessione::Identificatore(c), segni << QStringLiteral("?");
                t.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(Connessione::Identificatore(tabella), nomi.join(", "), segni.join(", "));
            }
            t.valori << valori;
        }
        tabelle << t;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const QString f = nuovoDatabase("Diretto.db");
        state.ResumeTiming();
        qint64 n = 0;
        {
            QSqlDatabase db = Connessione::Apri("diretto", f);
            // All six tables go in one transaction, committed at the end of the scope.
            SqlTransaction t(db);
            for (const Righe &r : std::as_const(tabelle)) {
                QSqlQuery q(db);
                q.prepare(r.sql);
                for (const QVariantList &v : r.valori) {
                    for (int i = 0; i < v.size(); ++i)
                        q.bindValue(i, v.at(i));
                    q.exec();
                    ++n;
                }
            }
            (void)t.commit();
        }
        Connessione::Chiudi("diretto");
        state.counters["righe"] = double(n);
    }
}

// A file of VELMORA_BENCH_MB megabytes with a third of its rows deleted.
QString fileGrande()
{
    static QString f;
    if (!f.isEmpty())
        return f;
    // An unset, zero or negative VELMORA_BENCH_MB means 500.
    const int mb = qEnvironmentVariableIntValue("VELMORA_BENCH_MB") > 0 ? qEnvironmentVariableIntValue("VELMORA_BENCH_MB") : 500;
    f = cartella().filePath("Grande.db");
    {
        QSqlDatabase db = Connessione::Apri("grande", f);
        QSqlQuery q(db);
        q.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, testo TEXT)");
        SqlTransaction t(db);
        q.prepare("INSERT INTO t (testo) VALUES (?)");
        const QString riga(1000, QLatin1Char('x'));
        // mb × 1000 rows of 1000 characters, about mb megabytes: 500 gives 500,000 rows.
        for (int i = 0; i < mb * 1000; ++i) {
            q.bindValue(0, riga);
            q.exec();
        }
        (void)t.commit();
        // Every id that is a multiple of 3 is deleted, leaving about a third of the file as free
        // pages for compaction to reclaim.
        q.exec("DELETE FROM t WHERE id % 3 = 0");
    }
    Connessione::Chiudi("grande");
    return f;
}

void BM_Compattazione(benchmark::State &state)
{
    const QString f = fileGrande();
    for (auto _ : state) {
        QString errore;
        if (!Compattazione::CompattaFile(f, &errore))
            state.SkipWithError(qPrintable(errore));
    }
}

// VACUUM INTO needs a target that does not exist or is empty, so the copy is removed before each
// run and once more at the end.
void BM_VacuumIntoNudo(benchmark::State &state)
{
    const QString f = fileGrande();
    const QString copia = cartella().filePath("Copia.db");
    for (auto _ : state) {
        QFile::remove(copia);
        {
            QSqlDatabase db = Connessione::Apri("nudo", f);
            QSqlQuery q(db);
            q.prepare("VACUUM INTO ?");
            q.addBindValue(copia);
            q.exec();
        }
        Connessione::Chiudi("nudo");
    }
    QFile::remove(copia);
}
}

BENCHMARK(BM_RicercaNomeAperto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RicercaATCAperto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RicercaNomeSintetico)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RicercaNomeSinteticoAssente)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RicercaATCSintetico)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RicercaPrincipioSintetico)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportaPacchetto)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InserimentoDiretto)->Unit(benchmark::kMillisecond)->Iterations(1);
// Registered ahead of BM_Compattazione, so the bare VACUUM INTO reads the large file before
// CompattaFile has been run on it.
BENCHMARK(BM_VacuumIntoNudo)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Compattazione)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
