#pragma once
#include <QSqlDatabase>
#include <QString>

// Rules of a patient's exemptions that need no widget.
namespace Esenzioni {
// The room the archive gives the assigned code.
int LunghezzaCodiceAssegnato(QSqlDatabase db);
// Empty when the code fits, else the message that refuses it. Many catalogue codes
// are longer than the archive's column: a server would reject them, a local archive
// would keep them whole beyond what the column promises.
QString ControllaCodiceAssegnato(const QString &codice, int lunghezza);
}
