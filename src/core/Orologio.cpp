/*
 * Adesso answers the fixed instant while one is set, otherwise the system time; Oggi takes its
 * date.
 */
#include "core/Orologio.h"

namespace {
QDateTime fisso;
}

namespace Orologio {
QDate Oggi() { return Adesso().date(); }
QDateTime Adesso() { return fisso.isValid() ? fisso : QDateTime::currentDateTime(); }
void Imposta(const QDateTime &istante) { fisso = istante; }
void Ripristina() { fisso = QDateTime(); }
}
