#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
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

// Runs each statement (with the same values) through a connection of its own to the
// file, as another workstation sharing the archive would.
// A fault on demand: the archive refuses every write of the kind ("INSERT", "UPDATE",
// "DELETE") on the table when the condition (over NEW or OLD; empty for every row)
// holds, with the message in its error. Named so that TogliRifiuto takes it away.
bool RifiutaScrittura(const QSqlDatabase &db, const QString &nome, const QString &tabella, const QString &evento,
                      const QString &condizione, const QString &messaggio);
bool TogliRifiuto(const QSqlDatabase &db, const QString &nome, const QString &tabella);

bool EseguiDaAltraPostazione(const QString &file, const QStringList &istruzioni, const QVariantList &valori = {});

// After the archive's files were replaced under the program: empty while the current
// patient (a man, by surname) and the logged-in doctor are still selected, otherwise
// what is not.
QString PazienteEMedicoPersi(const QString &cognome);
}
