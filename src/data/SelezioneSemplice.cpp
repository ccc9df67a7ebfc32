/*
 * Turns the simple selection form's table name, the caller's filter and the typed text into one
 * parameterised query. NomeTabellaSql removes brackets and SQL double quotes before quoting the
 * name again. FiltroSql parses "column operator value" pieces into "?" conditions and a list of
 * typed values. Sql places the LIKE placeholder first and the filter condition after it, so the
 * caller binds Modello's pattern and then FiltroSql's values, in that order.
 */
#include "data/SelezioneSemplice.h"

#include "data/Connessione.h"

#include <QRegularExpression>

namespace {
// "[Voci Personali]" names the table "Voci Personali".
QString senzaParentesi(QString nome)
{
    nome = nome.trimmed();
    // Only a bracket at both ends is removed; "[X" stays as it is.
    if (nome.startsWith(QLatin1Char('[')) && nome.endsWith(QLatin1Char(']')))
        nome = nome.mid(1, nome.size() - 2);
    return nome.trimmed();
}
}

namespace SelezioneSemplice {

QString NomeTabellaSql(const QString &tabella)
{
    QString nome = senzaParentesi(tabella);
    // Example: "\"A\"\"B\"" becomes A"B, and Identificatore then quotes it afresh.
    if (nome.size() >= 2 && nome.startsWith(QLatin1Char('"')) && nome.endsWith(QLatin1Char('"')))
        nome = nome.mid(1, nome.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return Connessione::Identificatore(nome);
}

bool FiltroSql(const QString &filtro, QString *condizione, QVariantList *valori)
{
    QStringList parti;
    QVariantList bound;
    // The column may contain spaces and sit in optional brackets. Its lazy match leaves trailing
    // spaces and the closing bracket out of the name. The operators are tried longest first, so
    // "<=" is never read as "<".
    static const QRegularExpression e(QStringLiteral(R"(^\s*\[?([A-Za-z_][A-Za-z0-9_ ]*?)\]?\s*(<=|>=|<>|=|<|>)\s*(.*?)\s*$)"));
    static const QRegularExpression separatore(QStringLiteral(R"(\s+AND\s+)"), QRegularExpression::CaseInsensitiveOption);
    if (!filtro.trimmed().isEmpty()) {
        for (const QString &pezzo : filtro.split(separatore)) {
            const QRegularExpressionMatch m = e.match(pezzo);
            // A single piece that does not match, or has an empty value, rejects the whole filter
            // and leaves both outputs untouched.
            if (!m.hasMatch() || m.captured(3).isEmpty())
                return false;
            QString valore = m.captured(3);
            QVariant v;
            bool numero = false;
            // The value is typed in order. "4" gives the integer 4. "'abc'" or "\"abc\"" gives the
            // text abc. "1,5" gives the double 1.5. An unquoted "abc" fails the filter.
            const qlonglong n = valore.toLongLong(&numero);
            if (numero)
                v = n;
            else if (valore.size() >= 2 && (valore.startsWith(QLatin1Char('\'')) || valore.startsWith(QLatin1Char('"')))
                     && valore.endsWith(valore.at(0)))
                v = valore.mid(1, valore.size() - 2);
            else {
                const double d = QString(valore).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&numero);
                if (!numero)
                    return false;
                v = d;
            }
            // Example: "Tariffa > 0" yields the quoted Tariffa followed by "> ?", with 0 bound.
            parti << QStringLiteral("%1 %2 ?").arg(Connessione::Identificatore(m.captured(1).trimmed()), m.captured(2));
            bound << v;
        }
    }
    // The outputs are written only on success; an empty filter gives an empty condition and no
    // values.
    if (condizione)
        *condizione = parti.join(QStringLiteral(" AND "));
    if (valori)
        *valori = bound;
    return true;
}

QString Modello(const QString &cerca, bool contiene)
{
    QString t = cerca.trimmed();
    // Backslashes are doubled first, so the backslashes added before "%" and "_" are not doubled
    // again. Example: "10%_a" becomes "10\%\_a%".
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return (contiene ? QStringLiteral("%") : QString()) + t + QLatin1Char('%');
}

QString Sql(const QSqlDatabase &db, const QString &tabella, const QString &campoDescrizione, const QString &condizioneFiltro,
            const QString &campoOrdine)
{
    const QString operatore = Connessione::SimileA(db);
    // The ESCAPE clause matches Modello's escaping; the operator comes from Connessione::SimileA
    // for this database.
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 %3 ? ESCAPE '\\'")
                      .arg(NomeTabellaSql(tabella), Connessione::Identificatore(campoDescrizione), operatore);
    if (!condizioneFiltro.isEmpty())
        sql += QStringLiteral(" AND ") + condizioneFiltro;
    return sql + QStringLiteral(" ORDER BY ") + Connessione::Identificatore(campoOrdine.isEmpty() ? campoDescrizione : campoOrdine);
}
}
