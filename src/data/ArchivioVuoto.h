#pragma once
#include "data/Connessione.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The installation's empty archive: the four database files with every table and
// the reference data (municipalities, provinces, regions, foreign states, ICD-9-CM,
// exemptions), built from the schema scripts and the reference CSV files.

// "CartellaClinica.db", "Standards.db", "Lookups.db", "Farmaci.db".
QStringList FileArchivio();
// The licences of the reference data, written beside the databases.
extern const char *const NomeFileLicenze;
// True when the folder holds any of the four database files.
bool ContieneArchivio(const QString &cartella);
// VELMORA_REFDATA_DIR from the environment, else the folder the build was configured with.
QString CartellaRiferimentiPredefinita();

// Builds a new archive in the folder (created when missing). Refuses a folder that
// already holds any of the four files. The files are built in a temporary folder
// beside it and moved into place only when complete.
bool CreaArchivioVuoto(const QString &cartella, const QString &cartellaRiferimenti, QString *errore);

// Copies a built empty archive (the four files and the licences) into the folder,
// with the same refusal and the same all-or-nothing placing.
bool CopiaArchivioVuoto(const QString &origine, const QString &cartella, QString *errore);

// "--nuovo-archivio": a copy of the installation's empty archive when there is one,
// else built from the schema and the reference data. Answers the exit code:
// 0 done, 2 the folder already holds an archive, 1 any other failure (message set).
int CreaNuovoArchivio(const QString &cartella, QString *messaggio);

// The very first start (no settings file was found): when the archive folder is the
// default one and holds no clinical database, the empty archive is copied there. At
// any other start a missing archive is the user's to decide about. True when it
// copied one.
bool InstallaArchivioVuotoSeManca(QString *errore = nullptr);

// "Crea archivio sul server": the same empty archive in an empty database of a
// PostgreSQL server, the four files as four schemas, from the same schema files and
// reference data, in one transaction. Refuses a database that already holds tables
// or the schemas. False with the message (naming the server) when anything failed;
// then nothing was written.
bool CreaArchivioSulServer(const Connessione::Server &server, const QString &cartellaRiferimenti, QString *errore);
// The four schemas of the archive in an empty server database (the clinical one the
// connection's): types, tables and version, with the fixed rows and the reference
// data when a reference folder is given. Runs in the caller's transaction.
bool CreaStrutturaSulServer(QSqlDatabase &db, const QString &cartellaRiferimenti, QString *errore);
// The workstations' role of a server archive: the login of every workstation's daily
// work, with only what that needs (the four schemas, reading and writing rows, the key
// numbering), never the right to change or drop a table: that stays the owner's, who
// creates, transfers and upgrades the archive. Named "<database>_postazioni".
QString NomeRuoloPostazioni(const QString &database);
// The statements that create the role (when crea) and give it its rights.
QStringList IstruzioniRuoloPostazioni(const QString &database, const QString &ruolo, bool crea);
// Creates the role (without a password: the administrator sets it, or the server's own
// means authenticate) or gives an existing one its rights again, as the server's login
// (the owner). False when the login may not create roles or a statement failed:
// messaggio then holds the statements for the server's administrator. The message
// says what was done and what is left to do (password, ~/.pgpass, the settings).
bool CreaRuoloPostazioni(const Connessione::Server &server, const QString &tls, QString *messaggio);
// Why a server database cannot take a new archive ("non è vuoto"); empty when it can.
QString DifettoDatabaseServer(QSqlDatabase &db);
