/*
 * Caps a line edit at the declared length of its archive column.
 */
#include "ui/LimiteColonna.h"

#include "data/AggiornaStruttura.h"

#include <QLineEdit>

void LimitaAllaColonna(QLineEdit *casella, QSqlDatabase db, const QString &tabella, const QString &colonna,
                       const QString &schema)
{
    const int lunghezza = Struttura::LunghezzaColonna(db, tabella, colonna, schema);
    if (lunghezza > 0)
        casella->setMaxLength(qMax(qMin(casella->maxLength(), lunghezza), int(casella->text().size())));
}
