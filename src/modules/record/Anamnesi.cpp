/*
 * Holds the anamnesis helpers. Choice sets are stored in one `qint64`, where the entry with ID k
 * sets bit k-1. The relatives and lifestyle date lists are static, built on first use and shared
 * by reference.
 */
#include "modules/record/Anamnesi.h"

namespace InsiemeBit {

// The upper limit 63 keeps the highest usable bit at 62, clear of the sign bit. For example, ID 1
// maps to value 1 and ID 63 maps to 1<<62.
bool Rappresentabile(int id) { return id >= 1 && id <= 63; }

// IDs out of range always read as not chosen.
bool Scelto(qint64 valore, int id) { return Rappresentabile(id) && (valore >> (id - 1)) & 1; }

qint64 Imposta(qint64 valore, int id, bool scelto)
{
    // An out-of-range ID leaves the value unchanged rather than shifting by a bad amount.
    if (!Rappresentabile(id))
        return valore;
    // For example, `Imposta(5, 2, true)`: 5 holds IDs 1 and 3, bit 1 is 2, and 5|2 gives 7.
    // `Imposta(7, 1, false)` gives 7&~1, which is 6.
    const qint64 bit = qint64(1) << (id - 1);
    return scelto ? (valore | bit) : (valore & ~bit);
}

QStringList Descrizioni(qint64 valore, const QList<QPair<int, QString>> &voci)
{
    QStringList scelte;
    // The result follows the order of `voci`. Set bits whose ID is missing from `voci` are
    // ignored.
    for (const auto &v : voci)
        if (Scelto(valore, v.first))
            scelte << v.second;
    return scelte;
}
}

namespace AnamnesiFamiliare {

const QStringList &Parenti()
{
    // These 15 column names match `IntestazioniParenti` position by position.
    static const QStringList parenti{
        QStringLiteral("Madre"),        QStringLiteral("Padre"),         QStringLiteral("Nonno_paterno"),
        QStringLiteral("Nonna_paterna"), QStringLiteral("Nonno_materno"), QStringLiteral("Nonna_materna"),
        QStringLiteral("Zii_paterni"),  QStringLiteral("Zie_paterni"),   QStringLiteral("Zii_materni"),
        QStringLiteral("Zie_materni"),  QStringLiteral("Fratelli"),      QStringLiteral("Sorelle"),
        QStringLiteral("Coniuge"),      QStringLiteral("Figli"),         QStringLiteral("Figlie")};
    return parenti;
}

const QStringList &IntestazioniParenti()
{
    static const QStringList intestazioni{
        QStringLiteral("Madre"),    QStringLiteral("Padre"),   QStringLiteral("Nonno p."), QStringLiteral("Nonna p."),
        QStringLiteral("Nonno m."), QStringLiteral("Nonna m."), QStringLiteral("Zii p."),  QStringLiteral("Zie p."),
        QStringLiteral("Zii m."),   QStringLiteral("Zie m."),  QStringLiteral("Fratelli"), QStringLiteral("Sorelle"),
        QStringLiteral("Coniuge"),  QStringLiteral("Figli"),   QStringLiteral("Figlie")};
    return intestazioni;
}
}

namespace AnamnesiAbitudini {

const QList<CampoData> &DateInOrdine()
{
    // The list comes in start/end pairs per habit, on page 1 for the alcohol entries and page 0
    // for tobacco and coffee.
    static const QList<CampoData> date{
        {QStringLiteral("DataInizioConsumoVino"), 1},           {QStringLiteral("DataFineConsumoVino"), 1},
        {QStringLiteral("DataInizioConsumoBirra"), 1},          {QStringLiteral("DataFineConsumoBirra"), 1},
        {QStringLiteral("DataInizioConsumoSuperalcolici"), 1},  {QStringLiteral("DataFineConsumoSuperalcolici"), 1},
        {QStringLiteral("DataInizioConsumoTabacco"), 0},        {QStringLiteral("DataFineConsumoTabacco"), 0},
        {QStringLiteral("DataInizioConsumoCaffe"), 0},          {QStringLiteral("DataFineConsumoCaffe"), 0}};
    return date;
}
}
