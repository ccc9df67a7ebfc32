#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

// Layout version of the archive, kept with each file (PRAGMA user_version) or
// server schema (its comment).
constexpr int VersioneSchema = 5;

// Brings an older archive to the current layout: the conditional column changes
// (judged from the declared column types), then the steps keyed by that version.
namespace Struttura {

// Looks in the given schema ("main" or an attached file's name); names without case.
bool EsisteTabella(QSqlDatabase &db, const QString &tabella, const QString &schema = QStringLiteral("main"));
// Declared type of a column; nothing when the table or the column is missing.
std::optional<QString> TipoColonna(QSqlDatabase &db, const QString &tabella, const QString &colonna,
                    const QString &schema = QStringLiteral("main"));
bool TipoTesto(const QString &tipoDichiarato);   // VARCHAR, TEXT, CHAR, CLOB ...
// The length a text column declares ("VARCHAR(50)": 50); 0 when it declares none
// (TEXT, numbers, dates) or the column is missing.
int LunghezzaColonna(QSqlDatabase &db, const QString &tabella, const QString &colonna,
                     const QString &schema = QStringLiteral("main"));

int Versione(QSqlDatabase &db);
[[nodiscard]] bool ImpostaVersione(QSqlDatabase &db, int versione, QString *errore = nullptr);

// What a versioned step did: its work, nothing because the archive already had it,
// or it failed (with the message) and everything it did is undone.
enum class EsitoPasso { Eseguito, NonNecessario, Fallito };

// A versioned step runs once, in its own transaction, on the clinical connection
// (the other files attached), when the archive's version is below its own.
struct Passo
{
    int versione;
    std::function<EsitoPasso(QSqlDatabase &cartellaClinica, QString *errore)> esegui;
};
// Each module registers the steps of the tables it owns when the program starts.
void RegistraPasso(const Passo &passo);
const QList<Passo> &PassiVersione();   // the registered steps beyond the first layout

// True when the archive was written by a newer program (its version is above
// VersioneSchema): it must not be opened, let alone changed. The message for the
// user goes to errore.
bool ArchivioPiuRecente(QSqlDatabase &cartellaClinica, QString *errore);

// Each change runs in its own transaction. The first failure stops the sequence
// (earlier changes stay) and answers false with the database's message.
[[nodiscard]] bool Aggiorna(QSqlDatabase &cartellaClinica, QSqlDatabase &farmaci, const QList<Passo> &passi,
              QString *errore);
}
