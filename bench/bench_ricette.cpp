// Twenty pending prescriptions of one patient on the SSN form, to PDF, end to end from
// the pending rows: read, split over the forms, filled and written (target: under
// 100 ms a form). Beside it the bare page writer drawing the same fields, so that the
// cost of the reading and of the filling shows apart from the PDF's.
#include "ArchivioBench.h"
#include "data/CatalogoFarmaci.h"
#include "data/Connessione.h"
#include "data/IntestazioneRicetta.h"
#include "modules/therapy/DatiTerapie.h"
#include "modules/therapy/StampaRicette.h"
#include "print/PageRenderer.h"
#include "print/RicettaSSN.h"
#include "print/UModuli.h"

#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
int paziente = 0;
int medico = 0;

// The forms of the pending prescriptions, as the SSN button prints them.
int ModuliDaArchivio(PageWriter &w)
{
    const QSqlDatabase db = DBCartella();
    TabelleFarmadati tabelle;
    if (!tabelle.Carica(db))
        return 0;
    const auto righe = DatiTerapie::RicetteDaStampare(db, tabelle, paziente, true, 0, nullptr);
    const auto dati = IntestazioneRicetta::Leggi(db, paziente, medico);
    if (!righe || !dati)
        return 0;
    TUscitaModuloSSN u(Modulo(tmRicettaSSN), w);
    return StampaRicetteSSN(u, *righe, *dati, OpzioniSSN(), QDate(2026, 3, 9));
}

void BM_RicetteSSNInPDF(benchmark::State &state)
{
    int moduli = 0;
    for (auto _ : state) {
        PageWriter w;
        moduli = ModuliDaArchivio(w);
        benchmark::DoNotOptimize(PdfData(w));
    }
    state.counters["moduli"] = moduli;
    // Wall time a form: the Time column over the forms.
    state.counters["s_a_modulo"] =
        benchmark::Counter(moduli, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RicetteSSNInPDF)->Unit(benchmark::kMillisecond);

// The same fields drawn straight on the page writer: no archive, no slots, no layout.
void BM_ScrittoreNudo(benchmark::State &state)
{
    PageWriter riferimento;
    const int moduli = ModuliDaArchivio(riferimento);
    for (auto _ : state) {
        PageWriter w;
        for (size_t p = 0; p < riferimento.pages().size(); ++p) {
            if (p > 0)
                w.newPage();
            for (const PageItem &it : riferimento.pages()[p].items) {
                w.setFont(it.font);
                if (it.kind == ItemKind::Barcode)
                    w.barcode39(it.box, it.text);
                else
                    w.text(it.at.x(), it.at.y(), it.text);
            }
        }
        benchmark::DoNotOptimize(PdfData(w));
    }
    state.counters["moduli"] = moduli;
    // Wall time a form: the Time column over the forms.
    state.counters["s_a_modulo"] =
        benchmark::Counter(moduli, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScrittoreNudo)->Unit(benchmark::kMillisecond);
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    QString errore;
    if (!ApriArchivioBench(dir, frmDatiStile, &errore)) {
        std::fprintf(stderr, "archivio di prova: %s\n", qPrintable(errore));
        return 1;
    }
    QSqlQuery q(DBCartella());
    q.exec(QStringLiteral("INSERT INTO \"Anagrafica\" (\"Cognome\", \"Nome\", \"ASL_codice_fiscale\", \"Residenza_indirizzo\", "
                          "\"Residenza_numero\") VALUES ('Santangelo', 'Maria Grazia', 'SNTMGR57D70A944K', 'Via Emilia', '12')"));
    paziente = q.lastInsertId().toInt();
    q.exec(QStringLiteral("INSERT INTO \"Medici\" (\"UserName\", \"TipoUtente\", \"Timbro\") VALUES ('medico', 1, "
                          "'Dott. Gianfilippo Cavalcanti\nVia Indipendenza 3\nBologna\nCod. 123456')"));
    medico = q.lastInsertId().toInt();
    q.exec(QStringLiteral("INSERT INTO \"Principi Attivi\" (\"Codice\", \"Descrizione\") VALUES (990001, 'amoxicillina')"));
    // Twenty prescriptions of one to three packs: forms of two drugs and forms of their own.
    for (int i = 0; i < 20; ++i) {
        const qint64 codice = 1000 + i;
        QSqlQuery f(DBCartella());
        bool scritto = Connessione::Esegui(f, QStringLiteral("INSERT INTO \"Farmaci\" (\"CodiceProdotto\", \"Descrizione\", \"PrincipioAttivo\", "
                                              "\"Classe\") VALUES (?, ?, 990001, 'A')"),
                            {codice, QStringLiteral("FARMACO%1*20CPR 500MG").arg(i)}, &errore);
        scritto = scritto && Connessione::Esegui(f, QStringLiteral("INSERT INTO \"Terapie\" (\"IDPaziente\", \"DataInizio\", \"IDFarmaco\", "
                                              "\"ModalitaPrescrizione\", \"NConfezioni\", \"nGiorni\", \"Posologia\", "
                                              "\"RicettarioSSN\", \"DaStampare\") VALUES (?, '2026-03-09', ?, 0, ?, 10, "
                                              "'1 cpr ogni 12 ore', 1, 1)"),
                            {paziente, codice, 1 + i % 3}, &errore);
        if (!scritto) {
            std::fprintf(stderr, "prescrizioni di prova: %s\n", qPrintable(errore));
            return 1;
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
