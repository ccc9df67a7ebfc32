#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QString>
#include <QVariant>

// Opening SQLite files the way every connection of the program needs them:
// WAL journal, synchronous FULL, foreign keys on, a busy timeout, and the
// SQL function piega(text) that folds case and accents for name searches.
namespace Connessione {

// Opens (or creates) the file under the given connection name. On failure the
// connection is removed again and the error text is returned through errore.
QSqlDatabase Apri(const QString &nomeConnessione, const QString &file, QString *errore = nullptr);
void Chiudi(const QString &nomeConnessione);

// The comparison that also finds NULL equal to NULL, in the connection's dialect
// ("IS" on SQLite, the standard "IS NOT DISTINCT FROM" elsewhere): written between
// a column and a bound value, it tells whether the column still holds that value.
QString UgualeAncheNull(const QSqlDatabase &db);

// Registers piega() on an open connection (Apri does it already).
bool RegistraFunzioni(QSqlDatabase &db);

// Lower case without accents: "Zoè D'Àngelo" -> "zoe d'angelo". The same
// folding the SQL function piega() applies.
QString Piega(const QString &testo);

// One column of a table as the database declares it.
struct Colonna
{
    QString nome;
    QString tipo;            // declared type, as written in the schema
    bool nonNullo = false;
    QVariant predefinito;    // literal default (number or text); invalid when none or an expression
    QString predefinitoSql;  // the default as written, e.g. "CURRENT_TIMESTAMP"
    int chiave = 0;          // position in the primary key, 0 when not part of it
};

// The columns of a table in declaration order; "schema.tabella" reads an attached
// file. Empty (with the error text) when the table does not exist.
QList<Colonna> ColonneTabella(const QSqlDatabase &db, const QString &tabella, QString *errore = nullptr);

// Runs a script of statements separated by ";" at line ends (comments "--" allowed).
bool EseguiScript(QSqlDatabase &db, const QString &script, QString *errore = nullptr);
}

// Adds the field's text of every row of an open query, from the first.
void ColonnaInLista(QSqlQuery &query, QStringList &lista, const QString &campo);
