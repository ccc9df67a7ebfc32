#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// The query of the simple selection form (ui/USelezioneSemplice), built without a window.
namespace SelezioneSemplice {
// The table as the caller names it ("[Voci Personali]", "ListaVaccini", "\"X\"") quoted for SQL.
QString NomeTabellaSql(const QString &tabella);
// A caller's filter ("IDCategoria=4", "Tariffa > 0", several joined by " AND ") as an SQL
// condition with its values bound in order; false for a filter of another form.
bool FiltroSql(const QString &filtro, QString *condizione, QVariantList *valori);
// The pattern of a prefix search for the text typed in "Cerca": the trimmed text, its
// own "%", "_" and "\" taken literally (escape character "\"), then "%"; with
// contiene, "%" before it too (the text anywhere in the description).
QString Modello(const QString &cerca, bool contiene = false);
// The whole query: every column of the rows whose description begins with the text
// searched (the case ignored as LIKE does), with the caller's filter; one "?" for the
// pattern first, then the filter's values.
// Sorted by campoOrdine, or by the description when it is empty.
QString Sql(const QSqlDatabase &db, const QString &tabella, const QString &campoDescrizione,
            const QString &condizioneFiltro, const QString &campoOrdine = QString());
}
