/*
 * Checks an exemption's assigned code against the width of its column in the archive.
 */
#include "modules/record/Esenzioni.h"

#include "data/AggiornaStruttura.h"

int Esenzioni::LunghezzaCodiceAssegnato(QSqlDatabase db)
{
    return Struttura::LunghezzaColonna(db, QStringLiteral("Esenzioni"), QStringLiteral("CodiceAssegnato"));
}

QString Esenzioni::ControllaCodiceAssegnato(const QString &codice, int lunghezza)
{
    // A length of 0 or less counts as no known limit. With a limit of 5, " ABC123 " is refused:
    // its trimmed length is 6.
    if (lunghezza <= 0 || codice.trimmed().size() <= lunghezza)
        return QString();
    return QStringLiteral("Il codice dell'esenzione può contenere al massimo %1 caratteri: \"%2\" ne ha %3.")
        .arg(lunghezza)
        .arg(codice.trimmed())
        .arg(codice.trimmed().size());
}
