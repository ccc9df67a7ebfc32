#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// A small clinical archive for the data-layer tests: patients, a lookup list and
// a patient table with NOT NULL, CHECK, foreign-key and default columns.
namespace DatiProva {

// Creates the file with its tables and rows and answers the open connection.
QSqlDatabase Crea(const QString &nomeConnessione, const QString &file);

// Every row of every table (sequence counters included) as text, to prove a
// failed write left the archive exactly as it was.
QString Contenuto(const QSqlDatabase &db);

// Runs one statement with bound values; fails the calling test when it fails.
bool Esegui(const QSqlDatabase &db, const QString &sql, const QVariantList &valori = {});
}
