#pragma once
#include <QSqlDatabase>
#include <QString>

class QLineEdit;

// A text box bound to a text column takes at most the length the archive declares
// for that column, so that nothing typed is cut later without the user seeing it.
// Call it once the box shows its value: a box narrower by a rule of its own stays
// so, and a stored text already longer than the column is never cut.
void LimitaAllaColonna(QLineEdit *casella, QSqlDatabase db, const QString &tabella, const QString &colonna,
                       const QString &schema = QStringLiteral("main"));
