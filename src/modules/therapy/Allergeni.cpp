#include "modules/therapy/Allergeni.h"

#include "data/UDatiStile.h"
#include "modules/therapy/DatiTerapie.h"

QString NomeAllergene(int categoria, const QVariant &allergene, const QString &classeATC)
{
    QString errore;
    const std::optional<QString> nome = DatiTerapie::NomeAllergene(DBCartella(), DBLookups(), categoria, allergene, classeATC, &errore);
    // Shown in a cell of the list: a name that could not be read says so there.
    return nome ? *nome : QStringLiteral("Impossibile leggere l'allergene: ") + errore;
}
