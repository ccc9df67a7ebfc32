#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Checks of the archive's files and the safety copies of the clinical database. Nothing
// here shows anything: the reasons come back in Italian and the caller tells the user.
namespace ControlloArchivio {

// The tables a file must hold: those its schema file creates ("Lookups.db" reads
// ":/schema/Lookups.sql").
QStringList TabelleRichieste(const QString &nomeFile);

// Checks a file before the program opens it for writing: it is not empty, it is an SQLite
// database that can be read and it holds its required tables. The file is only read, so a
// refused file stays exactly as it was. Answers the reason ("è vuoto", ...), empty when usable.
QString DifettoFile(const QString &percorso);

// Safety copies of the clinical database, beside it: "CartellaClinica_bak_" + user ID
// + ".db", dated by their file.
struct Copia
{
    QString file;      // full path; empty when there is no copy
    QDateTime data;
};
QList<Copia> Copie(const QString &cartella);   // newest first

// "dd/mm/yyyy alle hh:mm", how messages date a copy.
QString DataCopia(const QDateTime &data);
}
