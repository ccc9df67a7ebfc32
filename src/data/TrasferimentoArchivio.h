#pragma once
#include "data/Connessione.h"

#include <QList>
#include <QString>
#include <functional>

// "Trasferisci archivio sul server": a practice's local archive (the four SQLite files)
// copied into an empty database of a PostgreSQL server, so that several workstations
// can work on it. The local files are only read.
namespace Trasferimento {

// One table as found on both sides once copied.
struct Tabella
{
    QString schema;               // the server schema ("public" for the clinical file)
    QString nome;
    qint64 righeLocali = 0;
    qint64 righeServer = 0;
    QString firmaLocale;          // a checksum of the rows, the same whatever their order
    QString firmaServer;
    bool Uguale() const { return righeLocali == righeServer && firmaLocale == firmaServer; }
};

struct Esito
{
    bool riuscito = false;        // copied, and every table came out equal
    QString messaggio;            // for the user (Italian), naming the server
    QList<Tabella> tabelle;       // the report, in the order of copying
    // After a copy: the workstations' role (CreaRuoloPostazioni), created or the
    // statements for the administrator, as its message says.
    bool ruoloCreato = false;
    QString ruolo;
};

// Called before each table and once at the end (fatte == totale).
using Avanzamento = std::function<void(int fatte, int totale, const QString &tabella)>;

// Copies the archive in the folder into the server's database: first the tables
// (one transaction), then each table's rows in a transaction of its own, the key
// numbering after the highest key; then counts and checksums of every table are
// compared on both sides and reported; then the workstations' role is created. A server that cannot be reached or refuses the
// login, a database that is not empty, or a local archive of another layout version
// stop it before anything is written. A copy that fails half-way takes back what it
// wrote, so that the database is empty again.
Esito TrasferisciArchivioSulServer(const QString &cartella, const Connessione::Server &server,
                                   const Avanzamento &avanzamento = {});

// The checksum of a table's rows as this program reads them (the same on both back
// ends for the same values).
QString FirmaTabella(const QSqlDatabase &db, const QString &tabella, const QStringList &colonne, qint64 *righe,
                     QString *errore = nullptr);
}

// "Prova connessione": opens the server as the settings would (with the TLS of
// ApriServer) and looks for the
// archive in its database, then closes again. The answer for the user (Italian):
// what was found, or why the server could not be reached or holds no archive.
bool ProvaConnessioneServer(const Connessione::Server &server, const QString &tls, QString *messaggio);
