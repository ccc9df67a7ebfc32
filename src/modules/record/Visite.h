#pragma once
// Visits and their vital-sign charts without any window: the values derived
// from weight and height, and what the three charts draw from a patient's visits.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class RecordSet;

namespace Visite {

// A number as typed in the weight and height boxes: "72", "72,5" or "72.5" (blanks
// around it ignored); nothing for an empty text or one that is not a number.
std::optional<double> LeggiNumero(const QString &testo);

// Body-mass index: weight (kg) / (height (cm)² / 10000).
double IndiceMassaCorporea(double pesoKg, double altezzaCm);
// Lorentz's ideal weight: (H - 100) - (H - 150) / 4 for a man, / 2 for a woman.
double PesoIdealeLorentz(double altezzaCm, bool maschio);

// What the edit form shows under weight and height. With a weight or a height missing,
// not a number or not above 0, nothing is shown (validi false, texts empty).
struct ValoriDerivati
{
    bool validi = false;
    double bmi = 0, pesoIdeale = 0, scostamento = 0;
    QString testoBMI;           // "24,69": two decimals
    QString testoPesoIdeale;    // "72,5": a plain number
    QString testoScostamento;   // "7,5", negative under the ideal
};
ValoriDerivati CalcolaDerivati(const QString &peso, const QString &altezza, bool maschio);
// A plain number with the locale's separator and no needless decimals: 72.5 -> "72,5", 65 -> "65".
QString TestoNumero(double valore);

// A weight half-way between two whole numbers goes to the even one (72.5 -> 72, 73.5 -> 74).
double ArrotondaPari(double valore);

// --- Charts -------------------------------------------------------------------------

// One visit as the charts read it.
struct VisitaGrafico
{
    QDate data;
    QVariant peso, altezza, pressioneMin, pressioneMax, frequenza;
    int posizione = 0;   // 0 seated, 1 supine, 2 standing
    int braccio = 0;     // 0 right, 1 left
};
// The visible rows of a visits record set (pending changes included), oldest first;
// visits without a date first of all, as the sort puts them.
QList<VisitaGrafico> DaRighe(const RecordSet &righe);

// A value axis: where it starts and ends, and its step.
struct Asse
{
    double minimo = 0, massimo = 0, passo = 10;
};
// The axis of a set of values: at least from minimo to massimo, and wide enough that
// every value (with room above it for its mark) is inside, ends on whole steps.
Asse AsseValori(const QList<double> &valori, double minimo, double massimo, double passo, double margine);

// The window of points in view on the horizontal (heart rate, weight: 8 points) or the
// vertical axis (pressure: 11 rows), for a scroll position 0 to 100.
struct Finestra
{
    bool barra = false;   // the scroll bar shows
    double minimo = 0, massimo = 0;
};
constexpr int PuntiVisibili = 8;
constexpr int RigheVisibiliPressione = 11;
// Heart rate and weight: -0.5 .. 7.5 with no scroll bar, else the maximum at
// N - (N - 8) * (100 - P) / 100 - 0.5; they start at P = 100, on the newest visits.
Finestra FinestraPunti(int punti, int posizione, int visibili = PuntiVisibili);
// Pressure: 0 .. 11 with no scroll bar, else the maximum at N - (N - 11) * P / 100;
// it starts at P = 0, on the newest visits.
Finestra FinestraPressione(int righe, int posizione, int visibili = RigheVisibiliPressione);

// Heart rate: a bar per visit (0 when not measured), labelled "dd/mm/yy".
struct DatiFrequenza
{
    QStringList etichette;
    QList<double> battiti;
    Asse asse;   // from 0, at least to 130
};
DatiFrequenza GraficoFrequenza(const QList<VisitaGrafico> &visite);

// Weight: the visits with a weight and a height above 0 give a point of each series:
// the weight to one decimal, Lorentz's weight for that height and the BMI of the
// weight, the same as the visit form's.
struct DatiPeso
{
    QStringList etichette;
    QList<double> peso, pesoIdeale, bmi;
    Asse asse;   // from 0, at least to 130
};
DatiPeso GraficoPeso(const QList<VisitaGrafico> &visite, bool maschio);

// Pressure: a row per visit with both values, from the minimum to the maximum,
// labelled with the date; the filters pick a position and an arm (0: all).
struct DatiPressione
{
    QStringList etichette;
    QList<double> minime, massime;
    QStringList marche;   // "80 - 120"
    Asse asse;            // from 40 (lower when a value is), step 5
};
DatiPressione GraficoPressione(const QList<VisitaGrafico> &visite, int filtroPosizione, int filtroBraccio);
// The filter of the position ("Tutte", "Seduta", "Supina", "In piedi") and arm
// ("Entrambi", "Destro", "Sinistro") choices: entry k > 0 selects code k - 1.
QString FiltroPressione(int filtroPosizione, int filtroBraccio);
QString SottotitoloPressione(int filtroPosizione, int filtroBraccio);
const QStringList &VociFiltroPosizione();
const QStringList &VociFiltroBraccio();
}
