#pragma once
#include <QDate>
#include <QDateTime>

// The one source of "today" and "now". Tests fix the clock with Imposta.
namespace Orologio {
QDate Oggi();
QDateTime Adesso();
void Imposta(const QDateTime &istante);   // fixed time from now on
void Ripristina();                        // back to the system clock
}
