#include "data/AvvisiAppuntamenti.h"

#include "core/Orologio.h"
#include "data/Elenchi.h"
#include "data/UDatiStile.h"

TAvvisiAppuntamenti &AvvisiAppuntamenti()
{
    static TAvvisiAppuntamenti avvisi;
    return avvisi;
}

bool TAvvisiAppuntamenti::Apri(QString *errore)
{
    // Dates are ISO text: a postponement of "nothing" (empty, 0 or the zero date of old
    // archives) sorts before 1900.
    const QString adesso = Orologio::Adesso().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return ApriDataset(qAvvisiAppuntamenti, DBCartella(),
                       QStringLiteral("SELECT * FROM \"Appuntamenti\" "
                                      "WHERE (\"Promemoria\" <> 0 AND ? >= \"AvvertiInData\") "
                                      "OR (\"AvvertiInDataPosposta\" > ? AND ? > \"AvvertiInDataPosposta\")"),
                       {adesso, QStringLiteral("1900-01-01"), adesso}, errore);
}

QString TAvvisiAppuntamenti::Scadenza(const QDateTime &inizio, const QDateTime &adesso)
{
    if (adesso > inizio)
        return QStringLiteral("Scaduto il ") + inizio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" alle ")
               + inizio.toString(QStringLiteral("HH:mm:ss"));
    // A start at midnight shows as a plain date.
    if (inizio.time() == QTime(0, 0))
        return inizio.toString(QStringLiteral("dd/MM/yyyy"));
    return inizio.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}
