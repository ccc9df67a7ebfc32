/*
 * Formats the note and pack-count boxes of the SSN prescription form, reads its print options from
 * the settings, and draws the form's fields through TUscitaModuloSSN, which looks each field up by
 * name in a TModulo and places it on a PageWriter at the layout's margin plus the field's own
 * margin. StampaIntestazioneSSN and DisponiTestoLibero only talk to the TUscitaSSN interface, so
 * the same header and line-breaking logic can feed either the page or another implementation.
 * DisponiTestoLibero measures through StaNelCampo, which switches the writer's font to the field's
 * and leaves it that way.
 */
#include "print/RicettaSSN.h"

#include "core/UCommon.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "print/PageWriter.h"
#include "print/UModuli.h"

#include <QRegularExpression>

namespace {
// Short values are padded on the left to the three boxes of the form.
QString conZeri(const QString &testo)
{
    // Only lengths 1 and 2 are padded: "5" becomes "005" and "12" becomes "012", while "", "123"
    // and "1234" pass through unchanged.
    return testo.size() == 1 || testo.size() == 2 ? testo.rightJustified(3, QLatin1Char('0')) : testo;
}

// The product's bar code and where the text starts after it, in cm.
constexpr double AltezzaCodice = 0.7;
constexpr double LarghezzaCodice = 4.0;
constexpr double RientroTesto = 4.1;

const QString LineaPrescrizione = QStringLiteral("Prescrizione Linea ");
}

QString FormattaNotaAIFA(const QString &nota, int formato)
{
    // The steps run in this order so that truncation comes last: "NOTA5/" loses "NOTA" and "/" to
    // give "5", and "13BIS" becomes "13B" before being cut to 3 characters.
    QString t = RimuoviSpazi(nota).toUpper();
    t.remove(QStringLiteral("NOTA"));
    t.replace(QStringLiteral("BIS"), QStringLiteral("B"));
    t.remove(QLatin1Char('/'));
    t.truncate(3);
    switch (formato) {
    // Format 0 pads only a note that starts with a digit from 1 to 9, so "5" gives "005" but a
    // note starting with a letter or 0 stays as it is; format 2 gives "5XX".
    case 0: return !t.isEmpty() && t[0] >= QLatin1Char('1') && t[0] <= QLatin1Char('9') ? conZeri(t) : t;
    case 2: return t.leftJustified(3, QLatin1Char('X'));
    default: return t;
    }
}

QString FormattaNotaAIFA(const QString &nota)
{
    // Without settings loaded, the note falls back to format 0, zero-padded.
    return FormattaNotaAIFA(nota, Config ? Config->StampaAIFARicettarioSSN : 0);
}

QString FormattaConfezioni(const QString &numero, int formato)
{
    const QString t = RimuoviSpazi(numero).toUpper();
    return formato == 0 ? conZeri(t) : t;
}

QString FormattaConfezioni(const QString &numero)
{
    // As with the note, missing settings mean format 0: "2" prints as "002".
    return FormattaConfezioni(numero, Config ? Config->StampaConfezioniSSN : 0);
}

OpzioniSSN OpzioniSSN::DaImpostazioni()
{
    OpzioniSSN o;
    // Without settings, the defaults written in the struct are returned.
    if (!Config)
        return o;
    o.Timbro = Config->StampaTimbroRicettarioSSN;
    o.CodiceABarreFarmaco = Config->StampaCodiceaBarreFarmaco;
    o.SempreASL = Config->StampaSempreASLPaziente;
    o.FormatoNota = Config->StampaAIFARicettarioSSN;
    o.FormatoConfezioni = Config->StampaConfezioniSSN;
    return o;
}

TUscitaModuloSSN::TUscitaModuloSSN(const TModulo &modulo, PageWriter &w) : m_modulo(modulo), m_w(w)
{
    const QSizeF foglio = m_modulo.Foglio();
    // Per PageWriter's contract, this also resizes the current page, but only while nothing is
    // drawn on it yet.
    m_w.setPageSize(foglio.width(), foglio.height());
}

void TUscitaModuloSSN::Campo(const QString &nome, const QString &testo) { m_modulo.StampaCampo(m_w, nome, testo); }

bool TUscitaModuloSSN::Stampato(const QString &nome) const
{
    // A field missing from the layout counts as not printed.
    const TCampo *c = m_modulo.TrovaCampo(nome);
    return c && c->Visibile;
}

void TUscitaModuloSSN::CodiceABarreCampo(const QString &nome, const QString &codice)
{
    const TCampo *c = m_modulo.TrovaCampo(nome);
    if (!c || !c->Visibile || codice.trimmed().isEmpty())
        return;
    // The bar code goes at the layout's top and left margins plus the field's own offsets, sized
    // by the field's height and width.
    StampaCodiceABarre(m_w, codice, c->Altezza, c->Larghezza, m_modulo.MargineSup + c->MargineSup,
                       m_modulo.MargineSx + c->MargineSx);
}

void TUscitaModuloSSN::RigaPrescrizione(const QString &nome, const QString &testo, const QString &codiceABarre)
{
    const TCampo *c = m_modulo.TrovaCampo(nome);
    if (!c || !c->Visibile)
        return;
    const double top = m_modulo.MargineSup + c->MargineSup;
    double left = m_modulo.MargineSx + c->MargineSx;
    double larghezza = c->Larghezza;
    if (!codiceABarre.isEmpty()) {
        // The product bar code is 4.0 cm wide and the text starts 4.1 cm in, which leaves a 0.1 cm
        // gap; the text's width shrinks by the same 4.1 cm.
        StampaCodiceABarre(m_w, codiceABarre, AltezzaCodice, LarghezzaCodice, top, left);
        left += RientroTesto;
        larghezza -= RientroTesto;
    }
    StampaTestoACapo(*c, 2, m_w, testo, larghezza, top, left);
}

bool TUscitaModuloSSN::StaNelCampo(const QString &nome, const QString &testo) const
{
    // A field missing from the layout reports that everything fits, so callers never break lines
    // for it.
    const TCampo *c = m_modulo.TrovaCampo(nome);
    if (!c)
        return true;
    // The measurement uses the field's font, which stays set on the writer after the call returns.
    m_w.setFont(c->Font);
    return m_w.textWidth(testo) <= c->Larghezza;
}

void TUscitaModuloSSN::RigaLibera(const QString &nome, const QString &testo)
{
    const TCampo *c = m_modulo.TrovaCampo(nome);
    // A hidden field, a missing field or an empty text draws nothing.
    if (!c || !c->Visibile || testo.isEmpty())
        return;
    StampaTestoCampo(*c, m_w, testo, m_modulo.MargineSup + c->MargineSup, m_modulo.MargineSx + c->MargineSx, true);
}

void TUscitaModuloSSN::NuovaPagina() { m_w.newPage(); }

void StampaIntestazioneSSN(TUscitaSSN &u, const DatiIntestazioneSSN &d, const OpzioniSSN &o, int tipologia, int priorita,
                           const QString &tipoRicetta, const QString &esenzione, bool reddito, const QDate &oggi)
{
    const QString x = QStringLiteral("X");
    u.Campo(QStringLiteral("Stampa PC"), x);
    u.Campo(QStringLiteral("Codice Fiscale"), d.CodiceFiscale);
    if (u.Stampato(QStringLiteral("Codice a Barre CF")) && !d.CodiceFiscale.isEmpty())
        u.CodiceABarreCampo(QStringLiteral("Codice a Barre CF"), d.CodiceFiscale);
    u.Campo(QStringLiteral("Data"), oggi.toString(QStringLiteral("ddMMyy")));
    // When one of the two names is empty, trimming removes the lone blank between them.
    u.Campo(QStringLiteral("Assistito"), (d.Cognome + QLatin1Char(' ') + d.Nome).trimmed());
    u.Campo(QStringLiteral("Tipo Ricetta"), tipoRicetta.trimmed().toUpper());
    // Parts the demographics leave empty leave no stray separators.
    QString indirizzo = d.Indirizzo;
    // For example, "Via Roma", "3" and "Milano" become "Via Roma, 3 - Milano"; with no street,
    // they become "3 - Milano".
    if (!d.Numero.isEmpty())
        indirizzo += (indirizzo.isEmpty() ? QString() : QStringLiteral(", ")) + d.Numero;
    if (!d.Comune.isEmpty())
        indirizzo += (indirizzo.isEmpty() ? QString() : QStringLiteral(" - ")) + d.Comune;
    u.Campo(QStringLiteral("Indirizzo"), indirizzo);

    const QString asl = d.ASLNumero.toUpper();
    // The patient's health authority is printed only when it differs from the doctor's (by code or
    // by province), or when SempreASL forces it.
    if (!asl.isEmpty() && d.ASLIDProvincia > 0
        && (asl != d.MedicoCodiceASL.toUpper() || d.ASLIDProvincia != d.MedicoIDProvinciaASL || o.SempreASL)) {
        const bool altraRegione = d.ASLIDRegione != d.MedicoIDRegione || o.SempreASL;
        // The province code is added in front only for another region, or when SempreASL is set;
        // otherwise two blanks keep the code in its usual boxes.
        u.Campo(QStringLiteral("Provincia ASL"), (altraRegione ? d.ASLSiglaProvincia : QStringLiteral("  ")) + asl);
    }

    static const char *const tipologie[] = {nullptr, "Suggerita", "Ricovero", "Tipo Altro"};
    // Index 0 of each table is null; the range check keeps 0 and out-of-range values from reaching
    // it, so nothing is marked.
    if (tipologia >= 1 && tipologia <= 3)
        u.Campo(QString::fromLatin1(tipologie[tipologia]), x);
    static const char *const priorita_[] = {nullptr, "Priorita U", "Priorita B", "Priorita D", "Priorita P"};
    if (priorita >= 1 && priorita <= 4)
        u.Campo(QString::fromLatin1(priorita_[priorita]), x);

    // The income flag wins over an exemption code; with neither, the "Non Esente" box is marked.
    if (reddito)
        u.Campo(QStringLiteral("Reddito"), x);
    else if (!esenzione.trimmed().isEmpty())
        u.Campo(QStringLiteral("Codice Esenzione"), esenzione.trimmed());
    else
        u.Campo(QStringLiteral("Non Esente"), x);

    if (o.Timbro) {
        QString timbro = d.Timbro;
        // CRLF and lone CR are both turned into LF, so a stamp typed on any system splits into the
        // same lines; only the first four go into fields 1 to 4.
        timbro.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const QStringList righe = timbro.split(QLatin1Char('\n'));
        for (int i = 0; i < 4 && i < righe.size(); ++i)
            u.Campo(QStringLiteral("Timbro del Medico %1").arg(i + 1), righe[i].trimmed());
    }
}

QStringList DisponiTestoLibero(const TUscitaSSN &u, const QString &testo)
{
    constexpr int MaxRighe = 4;
    // The list starts with one empty line, so the first word always has a line to go into.
    QStringList righe{QString()};
    QString t = testo;
    // Backspace characters are treated as blanks before the text is split into words.
    t.replace(QLatin1Char('\b'), QLatin1Char(' '));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    static const QRegularExpression spazi(QStringLiteral("[ \\t]+"));
    const QStringList paragrafi = t.split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < paragrafi.size(); ++p) {
        // Every paragraph after the first starts on a fresh line; an empty paragraph leaves an
        // empty line in the middle, and only trailing empty lines are dropped at the end.
        if (p > 0)
            righe.append(QString());
        for (const QString &parola : paragrafi[p].split(spazi, Qt::SkipEmptyParts)) {
            const QString nome = LineaPrescrizione + QString::number(qMin<qsizetype>(righe.size(), MaxRighe));
            // The check covers the line so far (with its trailing blank) plus the word; a word
            // placed on an empty line is never checked, which is why an overlong word gets a line
            // of its own.
            if (!righe.last().isEmpty() && !u.StaNelCampo(nome, righe.last() + parola))
                righe.append(QString());
            // The break happens once a fifth line is opened, whether by a word that did not fit or
            // by a paragraph break, so nothing beyond the fourth line is kept.
            if (righe.size() > MaxRighe)
                break;
            righe.last() += parola + QLatin1Char(' ');
        }
        if (righe.size() > MaxRighe)
            break;
    }
    while (righe.size() > MaxRighe)
        righe.removeLast();
    for (QString &r : righe)
        r = r.trimmed();
    // For an empty text, the single starting line is blank, so the result is an empty list.
    while (!righe.isEmpty() && righe.last().isEmpty())
        righe.removeLast();
    return righe;
}
