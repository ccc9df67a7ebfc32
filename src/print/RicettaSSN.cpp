#include "print/RicettaSSN.h"

#include "core/UCommon.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"

namespace {
// Short values are padded on the left to the three boxes of the form.
QString conZeri(const QString &testo)
{
    return testo.size() == 1 || testo.size() == 2 ? testo.rightJustified(3, QLatin1Char('0')) : testo;
}
}

QString FormattaNotaAIFA(const QString &nota, int formato)
{
    QString t = RimuoviSpazi(nota).toUpper();
    t.remove(QStringLiteral("NOTA"));
    t.replace(QStringLiteral("BIS"), QStringLiteral("B"));
    t.remove(QLatin1Char('/'));
    t.truncate(3);
    switch (formato) {
    case 0: return !t.isEmpty() && t[0] >= QLatin1Char('1') && t[0] <= QLatin1Char('9') ? conZeri(t) : t;
    case 2: return t.leftJustified(3, QLatin1Char('X'));
    default: return t;
    }
}

QString FormattaNotaAIFA(const QString &nota)
{
    return FormattaNotaAIFA(nota, Config ? Config->StampaAIFARicettarioSSN : 0);
}

QString FormattaConfezioni(const QString &numero, int formato)
{
    const QString t = RimuoviSpazi(numero).toUpper();
    return formato == 0 ? conZeri(t) : t;
}

QString FormattaConfezioni(const QString &numero)
{
    return FormattaConfezioni(numero, Config ? Config->StampaConfezioniSSN : 0);
}
