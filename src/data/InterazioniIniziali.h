#pragma once
#include <QSqlDatabase>
#include <QString>

// The interaction table a new archive starts with ("Interazioni Iniziali" of the drug
// database): the published list of high-priority drug pairs for electronic records
// and the contraindicated pairs of common practice drugs, by ATC code, kept in this
// program's sources (riferimenti/InterazioniIniziali.csv, compiled in). Each line of
// the file pairs two groups of codes; the table holds one row per pair of codes.
namespace InterazioniIniziali {

// The name the warnings give this table, and the supplier's.
QString NomeTabella();
QString NomeTabellaFornitore();

// The paragraph for the archive's licence file: what the table is and where its rows come from.
QString TestoLicenza();

// Fills the empty table of the connection (a file or the server's "Farmaci" schema):
// when a new archive is built, and when an older one gets the table at its first
// start. The reference folder is not read. Runs in the caller's transaction, if any.
bool Carica(QSqlDatabase &db, const QString &cartellaRiferimenti, QString *errore);
}
