#pragma once
// The single-record anamnesis sections without any window: the choice lists
// kept as bit sets, the relatives of the family history, the date boxes of the
// lifestyle section in the order they are checked.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace InsiemeBit {
// The lookup entry with ID k is chosen when bit k-1 is set, whatever its position in
// the list: entries deleted or added in the lookup table never change the meaning of
// the choices already stored.
bool Scelto(qint64 valore, int id);
qint64 Imposta(qint64 valore, int id, bool scelto);
// IDs 1 to 63 fit in the column; others cannot be chosen.
bool Rappresentabile(int id);
// The descriptions of the chosen entries of a list (ID, description), in its order.
QStringList Descrizioni(qint64 valore, const QList<QPair<int, QString>> &voci);
}

namespace AnamnesiFamiliare {
// The relatives' columns of AnamnesiFamiliarePatologie, in order, and their headings.
const QStringList &Parenti();
const QStringList &IntestazioniParenti();
}

namespace AnamnesiAbitudini {
// A date box of the lifestyle section: its column and the page that holds it.
struct CampoData
{
    QString colonna;
    int pagina;   // 0 "Tabacco / Caffè", 1 "Alcool"
};
// In the order they are checked: wine, beer, spirits (page "Alcool"), then tobacco and coffee.
const QList<CampoData> &DateInOrdine();
}
