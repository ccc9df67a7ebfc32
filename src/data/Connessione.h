#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QString>
#include <QVariant>

// The one place that knows the SQL dialect of the two back ends: the local SQLite
// files (WAL journal, synchronous FULL, foreign keys on, a busy timeout) and the
// PostgreSQL server of a practice with several workstations, where the four files
// are four schemas of one database. Both have the SQL function piega(text) that
// folds case and accents for name searches. Everything else asks here, so that no
// other code needs to know which back end it runs on.
namespace Connessione {

// A PostgreSQL server as the settings name it. No password: the server's own means
// (the user's 0600 password file ~/.pgpass, peer or certificate authentication).
struct Server
{
    QString host;         // name or address; empty, "localhost" or a folder (unix socket) is this computer
    int porta = 5432;
    QString database;
    QString utente;
    bool Locale() const;
    QString Nome() const; // "host:porta/database", for the messages
};

// The schema names of the server database: the clinical one is the default schema,
// the other three are named as the clinical connection names its attached files.
extern const char *const SchemaClinico;   // "public"
QStringList SchemiCollegati();            // "Standards", "Lookups", "Farmaci"

// Opens a connection to the server working in the given schema (its tables reach
// unqualified, like a file of its own; the clinical schema also reaches the other
// three, as the attached files do). On a server that cannot be reached or refuses
// the login the connection is removed and errore tells why, naming the server.
QSqlDatabase ApriServer(const QString &nomeConnessione, const Server &server, const QString &schema,
                        QString *errore = nullptr);
// Makes the schema the server connection's own (the search path of ApriServer).
bool UsaSchema(QSqlDatabase &db, const QString &schema, QString *errore = nullptr);
// True on a server connection. For the data layer only: module code never asks.
bool SuServer(const QSqlDatabase &db);

// Opens (or creates) the file under the given connection name. On failure the
// connection is removed again and the error text is returned through errore.
QSqlDatabase Apri(const QString &nomeConnessione, const QString &file, QString *errore = nullptr);
void Chiudi(const QString &nomeConnessione);

// A name (table, column, schema) quoted for SQL, with its own quotes doubled: "Diario Clinico".
QString Identificatore(const QString &nome);
// A table's name as the connection reaches it: "schema.tabella" quoted part by part
// ("Farmaci"."Regioni"), a plain name as Identificatore quotes it.
QString IdentificatoreTabella(const QString &nome);

// The comparison that also finds NULL equal to NULL, in the connection's dialect
// ("IS" on SQLite, the standard "IS NOT DISTINCT FROM" elsewhere): written between
// a column and a bound value, it tells whether the column still holds that value.
QString UgualeAncheNull(const QSqlDatabase &db);

// What makes an INSERT answer the new row's key, appended to the statement
// (" RETURNING ..." on the server, nothing on SQLite), and the key once it ran.
QString RestituisciChiave(const QSqlDatabase &db, const QString &colonnaChiave);
QVariant ChiaveInserita(QSqlQuery &query);

// A column the local archive must not reach through its own index while filtering:
// SQLite has no statistics and would take the index of a value most rows share, so
// the column is disguised there ("+column"); the server's planner judges by its
// statistics, which a disguised column would blind, so there it stays as it is.
QString SenzaIndice(const QSqlDatabase &db, const QString &colonna);
// The case rule of LIKE of SQLite (ASCII letters without case) on either back end:
// the operator to write between a text and its pattern.
QString SimileA(const QSqlDatabase &db);

// An ISO date ("yyyy-MM-dd" text) moved by a number of days: an SQL expression over
// the given expressions (a column, "?"), answering ISO text again.
QString DataPiuGiorni(const QSqlDatabase &db, const QString &data, const QString &giorni);

// The texts of a group joined with a separator (the aggregate), over an expression.
QString ConcatenaGruppo(const QSqlDatabase &db, const QString &espressione, const QString &separatore);

// Insert or, when the key columns already hold the values, update the other
// columns: the statement with one "?" per column, in the given order.
QString Upsert(const QString &tabella, const QStringList &colonne, const QStringList &chiavi);

// A table's definition statement (CREATE, ALTER) written as the schema files write
// it, in the connection's dialect: key numbering, dates kept as ISO text, booleans
// 0/1, floating point and binary types.
QString Ddl(const QSqlDatabase &db, const QString &istruzione);
// What a new archive needs before its tables (the server's date and boolean types and
// piega()); empty on SQLite.
QString PreambolloArchivio(const QSqlDatabase &db);

// The layout version of the connection's own file or schema (PRAGMA user_version on
// SQLite, the schema's comment on the server).
int Versione(const QSqlDatabase &db);
[[nodiscard]] bool ImpostaVersione(QSqlDatabase &db, int versione, QString *errore = nullptr);

// After rows were written with their keys given (reference data, a transfer): the key
// numbering of every table goes on after the highest key. Nothing to do on SQLite.
[[nodiscard]] bool AllineaNumerazione(QSqlDatabase &db, QString *errore = nullptr);

// The kind of a database error, whichever back end gave it.
enum class TipoErrore { Nessuno, Duplicato, NonNullo, Controllo, ChiaveEsterna, Occupato, DiscoPieno, SolaLettura, Altro };
TipoErrore Tipo(const QSqlError &errore);
// The error as the user reads it, in Italian (a full disk or a read-only archive with
// the engine's own text after it, as a detail).
QString TestoErrore(const QSqlError &errore);
// A query over the connection that reads its rows once, in order (no copy of the rows
// already read is kept): what a reader passes to Esegui.
QSqlQuery Lettura(const QSqlDatabase &db);
// Binds the values in order to a prepared statement and runs it; on failure the
// error as the user reads it goes to errore.
bool Esegui(QSqlQuery &query, const QVariantList &valori, QString *errore = nullptr);
// The same, preparing the statement on the query's connection first: a statement that
// does not prepare fails the same way, with its reason. The one way the data layer and
// the areas' data units run SQL.
[[nodiscard]] bool Esegui(QSqlQuery &query, const QString &sql, const QVariantList &valori, QString *errore = nullptr);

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

// The columns of a table in declaration order, names without case; "schema.tabella"
// reads an attached file (or schema: "main" is the clinical one). The declared type
// reads as the schema files write it on either back end. Empty (with the error text)
// when the table does not exist.
// nomeEsatto gets the table's name as the database spells it (for the server, where
// quoted names keep their case).
QList<Colonna> ColonneTabella(const QSqlDatabase &db, const QString &tabella, QString *errore = nullptr,
                              QString *nomeEsatto = nullptr);

// Runs a script of statements separated by ";" at line ends (comments "--" allowed);
// definitions go through Ddl().
bool EseguiScript(QSqlDatabase &db, const QString &script, QString *errore = nullptr);
}

// Adds the field's text of every row of an open query, from the first.
void ColonnaInLista(QSqlQuery &query, QStringList &lista, const QString &campo);
