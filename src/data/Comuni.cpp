/*
 * Holds the municipalities of the reference tables in memory for lookups by name. It also answers
 * lookups of municipality, province and region by key straight from the Standards database. Carica
 * reloads the whole list in key order, and each entry keeps its name folded by Connessione::Piega,
 * so TrovaComune compares folded names without folding the list again. AggiungiComune adds one
 * saved row to the list and, when it exists, to ElencoComuni. The one instance is a function-local
 * static, created on the first call to Comuni().
 */
#include "data/Comuni.h"

#include "core/UGlobal.h"
#include "data/Connessione.h"
#include "data/Elenchi.h"
#include "data/UDatiStile.h"

#include <QSqlQuery>

// Built on first use and kept until the program exits. Every caller shares the same list.
TComuni &Comuni()
{
    static TComuni comuni;
    return comuni;
}

bool TComuni::Carica(QString *errore)
{
    // Emptied before the read, so a failed query leaves no stale or partial list.
    TabComuni.clear();
    QSqlQuery q(DBStandards());
    q.setForwardOnly(true);
    if (!Connessione::Esegui(q, QStringLiteral("SELECT \"IDComune\", \"Descrizione\", \"IDProvincia\", \"CodiceCF\" "
                                               "FROM \"Comuni\" ORDER BY \"IDComune\""),
                             {}, errore))
        return false;
    while (q.next()) {
        const QString nome = q.value(1).toString();
        // The folded name is computed once here rather than at each lookup.
        TabComuni.append({q.value(0).toInt(), nome, q.value(2).toInt(), q.value(3).toString(), Connessione::Piega(nome)});
    }
    return true;
}

// errore is cleared first, so false with an empty errore means the key has no row, while a failed
// read leaves the reason.
bool TComuni::InfoComune(int IDComune, QString &nome, QString &regione, QString &sigla, QString *errore)
{
    // Outer joins: a municipality whose province (or region) is missing still has its name.
    if (errore)
        errore->clear();
    QSqlQuery q(DBStandards());
    q.setForwardOnly(true);
    if (!Connessione::Esegui(
            q,
            QStringLiteral(
                "SELECT \"Comuni\".\"Descrizione\", \"Provincie\".\"SiglaProvincia\", \"Regioni\".\"Regione\" "
                "FROM (\"Comuni\" LEFT JOIN \"Provincie\" ON \"Comuni\".\"IDProvincia\" = \"Provincie\".\"IdProvincia\") "
                "LEFT JOIN \"Regioni\" ON \"Provincie\".\"IdRegione\" = \"Regioni\".\"IDRegione\" "
                "WHERE \"Comuni\".\"IDComune\" = ?"),
            {IDComune}, errore)
        || !q.next())
        return false;
    // A missing province or region gives a NULL column, read as an empty sigla or regione. The
    // name is still filled.
    nome = q.value(0).toString();
    sigla = q.value(1).toString();
    regione = q.value(2).toString();
    return true;
}

std::optional<QString> TComuni::InfoRegione(int IDRegione, QString *errore)
{
    const auto v = LeggiValore(DBStandards(), QStringLiteral("SELECT \"Regione\" FROM \"Regioni\" WHERE \"IDRegione\" = ?"),
                               {IDRegione}, errore);
    // An empty optional when LeggiValore gives no value. errore then tells a failed read from a
    // missing row.
    return v ? std::optional<QString>(v->toString()) : std::nullopt;
}

std::optional<int> TComuni::Provincia2Regione(int IDProvincia, QString *errore)
{
    const auto v = LeggiValore(DBStandards(),
                               QStringLiteral("SELECT \"IdRegione\" FROM \"Provincie\" WHERE \"IdProvincia\" = ?"),
                               {IDProvincia}, errore);
    return v ? std::optional<int>(v->toInt()) : std::nullopt;
}

std::optional<QString> TComuni::IDProvincia2Sigla(int IDProvincia, QString *errore)
{
    const auto v = LeggiValore(DBStandards(),
                               QStringLiteral("SELECT \"SiglaProvincia\" FROM \"Provincie\" WHERE \"IdProvincia\" = ?"),
                               {IDProvincia}, errore);
    return v ? std::optional<QString>(v->toString()) : std::nullopt;
}

// A linear scan that returns the first match, or null. Both sides are folded, so " Forlì "
// (trimmed, then folded) and "FORLI" both become "forli" and match.
const TComune *TComuni::TrovaComune(const QString &nome) const
{
    const QString cercato = Connessione::Piega(nome.trimmed());
    for (const TComune &c : TabComuni)
        if (c.DescrizionePiegata == cercato)
            return &c;
    return nullptr;
}

std::optional<QString> TComuni::NomeComune2SiglaProvincia(const QString &nome, QString *errore)
{
    const TComune *c = TrovaComune(nome);
    // An unknown name makes no query and answers an engaged but empty string, not std::nullopt.
    return c ? IDProvincia2Sigla(c->IDProvincia, errore) : QString();
}

QString TComuni::AggiungiComune(int IDComune, QString *errore)
{
    // Cleared for the same reason as in InfoComune: false-like answers with an empty errore mean
    // "not there".
    if (errore)
        errore->clear();
    QSqlQuery q(DBStandards());
    q.setForwardOnly(true);
    if (!Connessione::Esegui(
            q, QStringLiteral("SELECT \"Descrizione\", \"IDProvincia\", \"CodiceCF\" FROM \"Comuni\" WHERE \"IDComune\" = ?"),
            {IDComune}, errore)
        || !q.next())
        return {};
    const QString nome = q.value(0).toString();
    // Appended at the end, after the rows Carica read in key order. The name is folded here as
    // Carica does, so TrovaComune finds it at once.
    TabComuni.append({IDComune, nome, q.value(1).toInt(), q.value(2).toString(), Connessione::Piega(nome)});
    // The suggestions list is extended only when ElencoComuni is set.
    if (ElencoComuni)
        ElencoComuni->append(nome);
    return nome;
}
