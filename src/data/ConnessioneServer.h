#pragma once
#include "data/Connessione.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// The server's link as the workstations live with it: a server that restarts or a
// network that drops, and why a server could not be opened, told by cause.
namespace Connessione {

// What went wrong with the server itself (Tipo answers Altro for these): the link
// went during the work; the server cannot be reached, its name is unknown, it refused
// the login, the database is not there, TLS could not be set up, it is starting or
// stopping, it has no room for one more workstation; the login may not do this.
enum class CausaServer {
    Nessuna, ConnessionePersa, ServerIrraggiungibile, NomeServerSconosciuto, AccessoNegato, DatabaseMancante, Tls,
    ServerNonPronto, TroppeConnessioni, PermessoNegato
};
CausaServer Causa(const QSqlError &errore);

// Opens the server as ApriServer does, with the given TLS towards another computer
// (libpq's sslmode: "verify-full", the default, "require" or "disable"); this
// computer's server is reached without it. Keepalives on every server connection
// notice a dead network within about two minutes.
QSqlDatabase ApriServer(const QString &nomeConnessione, const Server &server, const QString &schema, const QString &tls,
                        QString *errore = nullptr);

// A server connection whose link went (the server restarted or stopped, the network
// was cut): libpq says so after the first statement that met it.
bool ConnessionePersa(const QSqlDatabase &db);
// Opens a lost server connection again with its settings and schema, when no
// transaction is open on it: the work of an open one is gone, and whoever opened it
// says so to the user. True when the connection is usable (also when it was never
// lost); otherwise errore tells why, in Italian. Esegui, SqlTransaction and the record
// set's reads call it, so the next statement after a restart finds the link again.
bool Ripristina(QSqlDatabase &db, QString *errore = nullptr);

// Whether the login may bring the server archive up to the layout version given: on a
// server archive below it, only its owner (or a member of the owner's role) may; the
// workstations' role may not, and errore then says who must run the upgrade. True on
// the local files and when nothing is to be done.
bool PuoAggiornareStruttura(const QSqlDatabase &cartellaClinica, int versioneAttesa, QString *errore = nullptr);

// Why a server could not be opened, as the user reads it: a headline by cause, that
// nothing was written, and the driver's text as detail only.
QString TestoErroreApertura(const Server &server, const QSqlError &errore);
}
