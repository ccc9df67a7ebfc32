/*
 * Builds the short captions of the clinical diary from a record's fields, read by name through a
 * CampoRiga callback, plus the text of the next-deadline panel. An empty caption tells the caller
 * the record has no diary entry.
 */
#include "DiarioClinico.h"

namespace {
QString taglia25(QString t)
{
    // Over 25 characters becomes the first 25 plus "...", so 30 characters turn into 28.
    if (t.size() > 25)
        t = t.left(25) + QStringLiteral("...");
    return t;
}
}

QString DescrizioneVoceDiario(const CampoRiga &campo, int codiceEvento)
{
    auto intero = [&](const char *nome) { return campo(QString::fromLatin1(nome)).toInt(); };
    auto testo = [&](const char *nome) { return campo(QString::fromLatin1(nome)).toString().trimmed(); };
    switch (codiceEvento) {
    case ceVisita: {
        QString misure;
        if (intero("Peso") > 0)
            misure += QStringLiteral("Peso, ");
        if (intero("Altezza") > 0)
            misure += QStringLiteral("Alt, ");
        // Pressure counts only when both values are above zero.
        if (intero("PressioneArteriosaMin") > 0 && intero("PressioneArteriosaMax") > 0)
            misure += QStringLiteral("Press, ");
        if (intero("FrequenzaCardiaca") > 0)
            misure += QStringLiteral("f.c.");
        // Trimming leaves a trailing comma unless the heart rate closes the list, e.g. "Peso, Alt,
        // " becomes "Peso, Alt," and then "Peso, Alt".
        misure = misure.trimmed();
        if (misure.isEmpty())
            return {};
        if (misure.endsWith(QLatin1Char(',')))
            misure.chop(1);
        return QStringLiteral("Visita : ") + misure;
    }
    case ceTerapia: {
        QString farmaco = testo("Farmaco");
        if (farmaco.isEmpty())
            return {};
        // Only the text before the first '*' is shown.
        const int stella = farmaco.indexOf(QLatin1Char('*'));
        if (stella >= 0)
            farmaco = farmaco.left(stella);
        return QStringLiteral("Terapia : ") + farmaco;
    }
    case ceRichiesta: {
        // Cut to 25 before the empty check.
        const QString p = taglia25(testo("PrestazioneStr"));
        return p.isEmpty() ? QString() : QStringLiteral("Richiesta : ") + p;
    }
    case ceEsito: {
        const QString e = testo("DescrizionePrestazione");
        return e.isEmpty() ? QString() : QStringLiteral("Esito : ") + e;
    }
    case ceRicettaLibera: {
        // Cut to 25 first, then at the first line break, so only the start of the first line
        // shows.
        QString r = taglia25(testo("TestoLibero"));
        const int cr = r.indexOf(QLatin1Char('\r'));
        if (cr >= 0)
            r = r.left(cr);
        // Texts typed here end lines with "\n" only.
        const int lf = r.indexOf(QLatin1Char('\n'));
        if (lf >= 0)
            r = r.left(lf);
        return r.isEmpty() ? QString() : QStringLiteral("Ricetta libera : ") + r;
    }
    case ceSomministrazione: {
        const int dose = intero("IDNumeroDose");
        QString d;
        // Doses 1 to 5 show as ordinals and 6 and 7 by name; any other value leaves the dose part
        // empty, yet a caption is still returned.
        if (dose >= 1 && dose <= 5)
            d = QString::number(dose) + QString::fromUtf8("º dose");
        else if (dose == 6)
            d = QStringLiteral("dose unica");
        else if (dose == 7)
            d = QStringLiteral("Richiamo");
        return QStringLiteral("Somm. ") + d + QStringLiteral(" Vacc. ") + testo("VaccinazioneStr");
    }
    default:
        return {};
    }
}

QString TestoProssimaScadenza(const QString &descrizione, const QString &data)
{
    QString t = QStringLiteral(" Prossima scadenza : ") + descrizione;
    // The 21-character prefix counts toward the 40, leaving 19 characters of description before
    // the "...".
    if (t.size() > 40)
        t = t.left(40) + QStringLiteral("...");
    return t + QStringLiteral(" (") + data + QLatin1Char(')');
}
