#pragma once
#include <QSqlDatabase>
#include <QString>

// Opening SQLite files the way every connection of the program needs them:
// WAL journal, synchronous FULL, foreign keys on, a busy timeout, and the
// SQL function piega(text) that folds case and accents for name searches.
namespace Connessione {

// Opens (or creates) the file under the given connection name. On failure the
// connection is removed again and the error text is returned through errore.
QSqlDatabase Apri(const QString &nomeConnessione, const QString &file, QString *errore = nullptr);
void Chiudi(const QString &nomeConnessione);

// Registers piega() on an open connection (Apri does it already).
bool RegistraFunzioni(QSqlDatabase &db);

// Lower case without accents: "Zoè D'Àngelo" -> "zoe d'angelo". The same
// folding the SQL function piega() applies.
QString Piega(const QString &testo);

// Runs a script of statements separated by ";" at line ends (comments "--" allowed).
bool EseguiScript(QSqlDatabase &db, const QString &script, QString *errore = nullptr);
}
