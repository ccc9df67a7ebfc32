#pragma once
#include <QString>
#include <QVariant>

// The name of an allergen as the allergy list and its editor show it, by its category:
// 1 a drug, 2 an active principle, 3 an ATC class, otherwise an entry of the allergen list.
QString NomeAllergene(int categoria, const QVariant &allergene, const QString &classeATC);
