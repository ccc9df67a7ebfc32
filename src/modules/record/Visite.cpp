/*
 * Holds number parsing and formatting, the body-mass and ideal-weight formulas, and the data
 * behind the visit charts. LeggiNumero and TestoNumero convert between user text and doubles, and
 * CalcolaDerivati combines them with the formulas for the visit form. DaRighe turns a record set
 * into VisitaGrafico values sorted oldest first. GraficoFrequenza, GraficoPeso and
 * GraficoPressione turn those values into labels, series and an axis range built by AsseValori.
 * FinestraPunti and FinestraPressione give the visible span for a scroll position in percent.
 */
#include "modules/record/Visite.h"

#include "data/RecordSet.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace Visite {

namespace {
// The user's locale, without thousands separators (a height of 1.800 cm reads as a typo).
QLocale locale()
{
    // The default QLocale is used, with only grouping turned off.
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}
}

std::optional<double> LeggiNumero(const QString &testo)
{
    // Blank text is no number.
    QString t = testo.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // One decimal separator, comma or point; no thousands separators in a weight.
    if (t.count(QLatin1Char(',')) + t.count(QLatin1Char('.')) > 1)
        return std::nullopt;
    // Once the comma is a point, the C locale reads "72,5" and "72.5" alike as 72.5.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // isfinite turns away infinite or NaN results that the parse may accept.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Height is converted to square metres by dividing by 10000. For example, 70 kg at 175 cm gives 70
// / 3.0625 ≈ 22.86.
double IndiceMassaCorporea(double pesoKg, double altezzaCm) { return pesoKg / (altezzaCm * altezzaCm / 10000.0); }

double PesoIdealeLorentz(double altezzaCm, bool maschio)
{
    // For example, at 170 cm a man gets 70 − 20/4 = 65 and a woman 70 − 20/2 = 60.
    return (altezzaCm - 100) - (altezzaCm - 150) / (maschio ? 4.0 : 2.0);
}

QString TestoNumero(double valore)
{
    // Fifteen significant digits, as a plain number is written: 7.299999999999997 is 7,3.
    const double arrotondato = QString::number(valore, 'g', 15).toDouble();
    // Ten fixed decimals, with trailing zeros and then a bare separator removed. In a locale with
    // a decimal comma, 65.0 becomes "65,0000000000" and then "65".
    QString t = locale().toString(arrotondato, 'f', 10);
    const QString separatore = locale().decimalPoint();
    if (t.contains(separatore)) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(separatore))
            t.chop(separatore.size());
    }
    // A tiny negative value prints as "-0" once its zeros are cut, and is shown as "0".
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    return t;
}

ValoriDerivati CalcolaDerivati(const QString &peso, const QString &altezza, bool maschio)
{
    ValoriDerivati d;
    const std::optional<double> w = LeggiNumero(peso), h = LeggiNumero(altezza);
    // Unparsable, zero or negative weight or height leaves the result with validi false and
    // default values.
    if (!w || !h || *w <= 0 || *h <= 0)
        return d;
    d.validi = true;
    d.bmi = IndiceMassaCorporea(*w, *h);
    d.pesoIdeale = PesoIdealeLorentz(*h, maschio);
    d.scostamento = *w - d.pesoIdeale;
    // The BMI always keeps two decimals; the other two values drop trailing zeros.
    d.testoBMI = locale().toString(d.bmi, 'f', 2);
    d.testoPesoIdeale = TestoNumero(d.pesoIdeale);
    d.testoScostamento = TestoNumero(d.scostamento);
    return d;
}

// With the default rounding mode, halves go to the even neighbour: 2.5 → 2 and 3.5 → 4.
double ArrotondaPari(double valore) { return std::nearbyint(valore); }

QList<VisitaGrafico> DaRighe(const RecordSet &righe)
{
    QList<VisitaGrafico> visite;
    for (int p = 0; p < righe.count(); ++p) {
        const RecordSet::Row r = righe.rowAt(p);
        VisitaGrafico v;
        v.data = r.date(QStringLiteral("DataVisita"));
        // Raw values are kept; each chart converts them, with missing ones becoming 0.
        v.peso = r.value(QStringLiteral("Peso"));
        v.altezza = r.value(QStringLiteral("Altezza"));
        v.pressioneMin = r.value(QStringLiteral("PressioneArteriosaMin"));
        v.pressioneMax = r.value(QStringLiteral("PressioneArteriosaMax"));
        v.frequenza = r.value(QStringLiteral("FrequenzaCardiaca"));
        v.posizione = r.value(QStringLiteral("IDPosizionePressione")).toInt();
        v.braccio = r.value(QStringLiteral("IDBraccio")).toInt();
        visite << v;
    }
    // Oldest first, as "ORDER BY DataVisita" gives them (no date first); equal dates keep their order.
    std::stable_sort(visite.begin(), visite.end(), [](const VisitaGrafico &a, const VisitaGrafico &b) {
        // An undated visit sorts before every dated one.
        if (a.data.isValid() != b.data.isValid())
            return !a.data.isValid();
        return a.data < b.data;
    });
    return visite;
}

Asse AsseValori(const QList<double> &valori, double minimo, double massimo, double passo, double margine)
{
    // The range only grows from the given bounds, in whole steps. For example, 137 with margin 10,
    // step 10 and top 130 gives ceil(14.7) × 10 = 150.
    Asse a{minimo, massimo, passo};
    for (double v : valori) {
        // NaN or infinite values do not move the range.
        if (!std::isfinite(v))
            continue;
        if (v + margine > a.massimo)
            a.massimo = std::ceil((v + margine) / passo) * passo;
        if (v < a.minimo)
            a.minimo = std::floor(v / passo) * passo;
    }
    return a;
}

Finestra FinestraPunti(int punti, int posizione, int visibili)
{
    Finestra f;
    // When every point fits, the window is fixed and no scrollbar is shown. Otherwise, with 20
    // points and 10 visible, position 0 gives −0.5 to 9.5 and position 100 gives 9.5 to 19.5.
    if (punti - visibili <= 0) {
        f.minimo = -0.5;
        f.massimo = visibili - 0.5;
        return f;
    }
    f.barra = true;
    f.massimo = punti - (punti - visibili) * (100.0 - posizione) / 100.0 - 0.5;
    f.minimo = f.massimo - visibili;
    return f;
}

Finestra FinestraPressione(int righe, int posizione, int visibili)
{
    Finestra f;
    if (righe - visibili <= 0) {
        f.minimo = 0;
        f.massimo = visibili;
        return f;
    }
    f.barra = true;
    // This runs the other way from FinestraPunti. With 20 rows and 10 visible, position 0 gives 10
    // to 20 and position 100 gives 0 to 10.
    f.massimo = righe - (righe - visibili) * posizione / 100.0;
    f.minimo = f.massimo - visibili;
    return f;
}

namespace {
QString etichettaBreve(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yy")) : QString(); }
QString etichettaLunga(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
}

DatiFrequenza GraficoFrequenza(const QList<VisitaGrafico> &visite)
{
    DatiFrequenza d;
    for (const VisitaGrafico &v : visite) {
        d.etichette << etichettaBreve(v.data);
        // A missing heart rate becomes a bar of 0.
        d.battiti << v.frequenza.toDouble();
    }
    // Room above the tallest bar for its mark.
    d.asse = AsseValori(d.battiti, 0, 130, 10, 10);
    return d;
}

DatiPeso GraficoPeso(const QList<VisitaGrafico> &visite, bool maschio)
{
    DatiPeso d;
    for (const VisitaGrafico &v : visite) {
        // The weight as the visit holds it (to one decimal), and the BMI the visit form
        // shows for it.
        const double peso = std::round(v.peso.toDouble() * 10) / 10;
        const double altezza = v.altezza.toDouble();
        // A skipped visit also adds no label, so the labels stay aligned with the three series.
        if (peso <= 0 || altezza <= 0)
            continue;
        d.etichette << etichettaBreve(v.data);
        d.peso << peso;
        d.pesoIdeale << PesoIdealeLorentz(altezza, maschio);
        d.bmi << IndiceMassaCorporea(v.peso.toDouble(), altezza);
    }
    // All three series share one axis.
    QList<double> tutti = d.peso + d.pesoIdeale + d.bmi;
    d.asse = AsseValori(tutti, 0, 130, 10, 10);
    return d;
}

DatiPressione GraficoPressione(const QList<VisitaGrafico> &visite, int filtroPosizione, int filtroBraccio)
{
    DatiPressione d;
    QList<double> valori;
    for (const VisitaGrafico &v : visite) {
        // The filters are combo indexes: 0 keeps every visit, and otherwise index − 1 is the
        // stored value. For example, 2 ("Supina") keeps posizione 1.
        if (filtroPosizione > 0 && v.posizione != filtroPosizione - 1)
            continue;
        if (filtroBraccio > 0 && v.braccio != filtroBraccio - 1)
            continue;
        const int minima = v.pressioneMin.toInt(), massima = v.pressioneMax.toInt();
        // A visit where the pressure was not measured has no bar.
        if (minima <= 0 && massima <= 0)
            continue;
        d.etichette << etichettaLunga(v.data);
        d.minime << minima;
        d.massime << massima;
        d.marche << QString::number(minima) + QStringLiteral(" - ") + QString::number(massima);
        valori << minima << massima;
    }
    // With data the top starts at 40, so the data sets it; with none the axis is 40 to 200. For
    // example, readings 80 and 125 give 40 to ceil(145/5) × 5 = 145.
    d.asse = AsseValori(valori, 40, valori.isEmpty() ? 200 : 40, 5, 20);
    // A reading below 0 could pull the bottom under zero; for example, −3 gives −5, which becomes
    // 0.
    d.asse.minimo = std::max(0.0, d.asse.minimo);
    return d;
}

const QStringList &VociFiltroPosizione()
{
    // Index 0 means no filter, as GraficoPressione and FiltroPressione read it.
    static const QStringList voci{QStringLiteral("Tutte"), QStringLiteral("Seduta"), QStringLiteral("Supina"),
                                  QStringLiteral("In piedi")};
    return voci;
}

const QStringList &VociFiltroBraccio()
{
    static const QStringList voci{QStringLiteral("Entrambi"), QStringLiteral("Destro"), QStringLiteral("Sinistro")};
    return voci;
}

QString FiltroPressione(int filtroPosizione, int filtroBraccio)
{
    QStringList parti;
    // The same index − 1 mapping as GraficoPressione. For example, filters 2 and 1 give
    // "IDPosizionePressione=1 AND IDBraccio=0", and both 0 give an empty string.
    if (filtroPosizione > 0)
        parti << QStringLiteral("IDPosizionePressione=") + QString::number(filtroPosizione - 1);
    if (filtroBraccio > 0)
        parti << QStringLiteral("IDBraccio=") + QString::number(filtroBraccio - 1);
    return parti.join(QStringLiteral(" AND "));
}

QString SottotitoloPressione(int filtroPosizione, int filtroBraccio)
{
    // An index outside the lists gives an empty name through value().
    return QStringLiteral(" Posizione: ") + VociFiltroPosizione().value(filtroPosizione) + QStringLiteral("   Braccio: ")
           + VociFiltroBraccio().value(filtroBraccio);
}
}
