#pragma once
// The register of a large practice for the patient-list benchmarks: 100,000 patients
// with their phones, drawn the same way at every run, and the searches typed on it.
#include "data/Connessione.h"
#include "modules/patients/RicercaPazienti.h"

#include <QDate>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

namespace RegistroPazienti {
using namespace RicercaPazienti;

constexpr int NumeroPazienti = 100000;
inline const QDate oggi(2024, 6, 15);
inline int medico = 1;

// Surnames in roughly the proportions of a real register: a few very common ones,
// many rare ones, some with accents or an apostrophe.
inline QString cognome(QRandomGenerator &g)
{
    static const char *const comuni[] = {"Rossi", "Russo", "Ferrari", "Esposito", "Bianchi", "Romano", "Colombo",
                                         "Ricci", "Marino", "Greco", "Bruno", "Gallo", "Conti", "De Luca", "Mancini",
                                         "Costa", "Giordano", "Rizzo", "Lombardi", "Moretti", "D'Angelo", "Fabbri",
                                         "Rossini", "Rossetti", "Bianco", "Barbieri", "Fontana", "Santoro", "Mariani",
                                         "Rinaldi", "Caruso", "Ferrara", "Galli", "Martini", "Leone", "Longo",
                                         "Gentile", "Martinelli", "Vitale", "Lombardo", "Serra", "Coppola",
                                         "De Santis", "D'Amico", "Marchetti", "Parisi", "Villa", "Conte", "Ferri",
                                         "Fabbro", "Cattaneo", "Pellegrini", "Palumbo", "Sanna", "Farina", "Rizzi",
                                         "Monti", "Grasso", "Nicolò", "Morelli", "Amato", "Silvestri", "Mazza", "Testa"};
    static const char *const sillabe[] = {"ba", "be", "bi", "ca", "ce", "chi", "da", "de", "di", "fa", "fe", "ga",
                                          "gi", "la", "le", "li", "lo", "ma", "me", "mi", "mo", "na", "ne", "ni",
                                          "pa", "pe", "ra", "re", "ri", "ro", "sa", "se", "si", "so", "ta", "te",
                                          "ti", "to", "va", "ve", "vi", "za", "zo", "rri", "lli", "tti", "ssi", "nni"};
    if (g.bounded(100) < 60)
        return QString::fromUtf8(comuni[g.bounded(int(std::size(comuni)))]);
    QString s;
    const int n = 2 + g.bounded(3);
    for (int i = 0; i < n; ++i)
        s += QLatin1String(sillabe[g.bounded(int(std::size(sillabe)))]);
    s[0] = s[0].toUpper();
    if (g.bounded(100) < 3)
        s.back() = QChar(0x00F2);   // "ò"
    return s;
}

inline QString nome(QRandomGenerator &g)
{
    static const char *const nomi[] = {"Mario", "Luca", "Giuseppe", "Anna", "Maria", "Francesca", "Giovanni", "Paola",
                                       "Marco", "Laura", "Andrea", "Chiara", "Zoè", "Nicolò", "Elena", "Stefano",
                                       "Roberto", "Giulia", "Alessandro", "Sara", "Davide", "Martina", "Simone", "Irene"};
    return QString::fromUtf8(nomi[g.bounded(int(std::size(nomi)))]);
}

// The tax code's first letters come from the surname's consonants, as on real codes.
inline QString codiceFiscale(const QString &cognome, QRandomGenerator &g)
{
    QString consonanti, vocali;
    for (const QChar c : cognome.toUpper())
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            (QStringLiteral("AEIOU").contains(c) ? vocali : consonanti) += c;
    QString cf = (consonanti + vocali + QStringLiteral("XXX")).left(3);
    for (int i = 0; i < 3; ++i)
        cf += QChar('A' + g.bounded(26));
    cf += QStringLiteral("%1").arg(g.bounded(100), 2, 10, QLatin1Char('0'));
    cf += QChar('A' + g.bounded(12));
    cf += QStringLiteral("%1").arg(1 + g.bounded(71), 2, 10, QLatin1Char('0'));
    cf += QChar('A' + g.bounded(26));
    cf += QStringLiteral("%1").arg(g.bounded(1000), 3, 10, QLatin1Char('0'));
    cf += QChar('A' + g.bounded(26));
    return cf;
}

// The register in the clinical database of the connection, in one transaction.
inline bool riempi(QSqlDatabase db, QString *errore)
{
    QRandomGenerator g(20240615);
    QSqlQuery m(db);
    m.exec(QStringLiteral("INSERT INTO \"Medici\" (\"UserName\", \"Cognome\", \"Nome\") VALUES ('medico', 'Bianchi', 'Luca')")
           + Connessione::RestituisciChiave(db, QStringLiteral("IDMedico")));
    medico = Connessione::ChiaveInserita(m).toInt();
    db.transaction();
    QSqlQuery p(db), t(db);
    p.prepare(QStringLiteral(
        "INSERT INTO \"Anagrafica\" (\"Cognome\", \"Nome\", \"Maschio\", \"Data_nascita\", \"ASL_codice_fiscale\", "
        "\"IDMedico\", \"IDTipoAssistenza\", \"ASL_revoca\", \"Deceduto\", \"Residenza_indirizzo\", \"Residenza_numero\", "
        "\"NominativoPiegato\", \"CodiceFiscalePiegato\", \"TDP\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)")
              + Connessione::RestituisciChiave(db, QStringLiteral("IDPaziente")));
    t.prepare(QStringLiteral("INSERT INTO \"AnagraficaTelefono\" (\"IDPaziente\", \"IDTipo\", \"Numero\") VALUES (?, ?, ?)"));
    for (int i = 0; i < NumeroPazienti; ++i) {
        // Drawn in their old order: the register stays the one earlier measurements used.
        const QString c = cognome(g);
        const QDate nascita = QDate(1920, 1, 1).addDays(g.bounded(37000));
        const QString n = nome(g);
        const int maschio = g.bounded(2);
        const QString cf = codiceFiscale(c, g);
        const QVariantList valori = {c, n, maschio, nascita.toString(Qt::ISODate), cf,
                                     g.bounded(100) < 80 ? medico : medico + 1, g.bounded(100) < 85 ? 1 : 2,
                                     int(g.bounded(100) < 5), int(g.bounded(100) < 2), QStringLiteral("Via Roma"),
                                     QString::number(1 + g.bounded(200)), NominativoPiegato(c, n),
                                     CodiceFiscalePiegato(cf)};
        for (int k = 0; k < valori.size(); ++k)
            p.bindValue(k, valori[k]);
        if (!p.exec()) {
            *errore = p.lastError().text();
            return false;
        }
        const int id = Connessione::ChiaveInserita(p).toInt();
        for (int n = 0, quanti = 1 + g.bounded(2); n < quanti; ++n) {
            t.bindValue(0, id);
            t.bindValue(1, 1 + n);
            t.bindValue(2, QStringLiteral("3%1").arg(g.bounded(1000000000), 9, 10, QLatin1Char('0')));
            if (!t.exec()) {
                *errore = t.lastError().text();
                return false;
            }
        }
    }
    return db.commit();
}

struct Scenario
{
    const char *nome;
    Campo campo;
    // "Seleziona caratteristiche" with these boxes ticked (none: "Tutti"): S assistiti
    // SSN, P propria competenza, E età 40-60, D deceduti.
    const char *spunte;
    const char *digitato;
};
inline const Scenario scenari[] = {
    {"cognome", Campo::Nominativo, "", "rossi"},
    {"codice_fiscale", Campo::CodiceFiscale, "", "RSSMR"},
    {"filtrata", Campo::Nominativo, "SPE", "bianc"},
    // A rare status: about 2% of the register, so the index is walked much further.
    {"deceduti", Campo::Nominativo, "D", "ferra"},
};

inline Criteri criteriPer(const Scenario &s, int tasti)
{
    const QString spunte = QString::fromLatin1(s.spunte);
    Criteri c;
    c.testo = QString::fromLatin1(s.digitato).left(tasti);
    c.campo = s.campo;
    c.selezionaCaratteristiche = !spunte.isEmpty();
    c.assistitiSSN = spunte.contains(QLatin1Char('S'));
    c.propriaCompetenza = spunte.contains(QLatin1Char('P'));
    c.deceduti = spunte.contains(QLatin1Char('D'));
    c.eta = spunte.contains(QLatin1Char('E'));
    c.etaDa = QStringLiteral("40");
    c.etaA = QStringLiteral("60");
    c.idMedico = medico;
    c.oggi = oggi;
    return c;
}

inline double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The statement of a page with its values run straight through the database's own
// client library: answers the rows read, or -1 with errore.
using Diretta = int (*)(const QByteArray &sql, const QVariantList &valori, QString *errore);

// One keystroke (scenario and number of keys typed are the benchmark's arguments): the
// list's way (criteria, statement, the grid's first page) and the direct way run one
// after the other at every iteration, so that both meet the same load on a shared
// machine; their medians are compared.
inline void MisuraTasto(benchmark::State &state, const QSqlDatabase &db, Diretta direttamente)
{
    const Scenario &s = scenari[state.range(0)];
    const Criteri c = criteriPer(s, int(state.range(1)));
    const Filtro f = CostruisciFiltro(c, db);
    const QByteArray sql = SqlPagina(f).toUtf8();
    const QVariantList valori = ValoriPagina(f, ModelloPazienti::RighePerPagina, 0);
    ModelloPazienti modello;
    std::vector<double> lista, diretta;
    QString errore;
    int righe = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!modello.Imposta(db, f, oggi, &errore))
            break;
        const auto t1 = std::chrono::steady_clock::now();
        righe = direttamente(sql, valori, &errore);
        if (righe < 0)
            break;
        const auto t2 = std::chrono::steady_clock::now();
        lista.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        diretta.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    if (!errore.isEmpty()) {
        state.SkipWithError(qPrintable(errore));
        return;
    }
    if (modello.rowCount() != righe)
        state.SkipWithError("le due vie non danno le stesse righe");
    state.counters["lista_ms"] = mediana(lista);
    state.counters["diretta_ms"] = mediana(diretta);
    state.counters["rapporto"] = mediana(lista) / mediana(diretta);
    state.counters["righe"] = righe;
    state.SetLabel(std::string(s.nome) + " \"" + c.testo.toStdString() + "\"");
}

// Every scenario with 0 to 5 keys typed.
inline void ArgomentiTasto(benchmark::internal::Benchmark *b)
{
    for (int s = 0; s < int(std::size(scenari)); ++s)
        for (int tasti = 0; tasti <= 5; ++tasti)
            b->Args({s, tasti});
}

// Gathers the medians to print them side by side at the end.
class Riepilogo : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if ((r.aggregate_name.empty() || r.aggregate_name == "median") && r.counters.count("lista_ms"))
                righe[r.run_name.args] = {r.report_label, r.counters.at("lista_ms"), r.counters.at("diretta_ms")};
    }
    void Stampa() const
    {
        std::printf("\n%-26s %10s %10s %9s\n", "ricerca (tasti)", "lista ms", "diretta ms", "rapporto");
        for (const auto &[chiave, r] : righe)
            std::printf("%-26s %10.3f %10.3f %9.2f\n", r.etichetta.c_str(), r.lista, r.diretta,
                        r.diretta > 0 ? r.lista / r.diretta : 0.0);
    }

private:
    struct Riga
    {
        std::string etichetta;
        double lista = 0, diretta = 0;
    };
    std::map<std::string, Riga> righe;
};
}
