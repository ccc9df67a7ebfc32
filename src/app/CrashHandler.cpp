#include "CrashHandler.h"

namespace {
QString titolo;
QString richiesta;
}

namespace CrashHandler {
void Installa(const QString &t, const QString &r)
{
    titolo = t;
    richiesta = r;
}
QString Titolo() { return titolo; }
QString Richiesta() { return richiesta; }
QString ScriviRapporto(const QString &) { return {}; }
}
