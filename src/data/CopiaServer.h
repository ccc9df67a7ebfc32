#pragma once
#include "data/Connessione.h"

#include <QDate>
#include <QString>

// The server's counterpart of the safety copy: the archive's database written by the
// server's own tool, pg_dump, in its custom format, then read back whole with
// "pg_restore --list" before it is called done.
namespace CopiaServer {

// pg_dump and pg_restore of this computer (empty when not installed).
QString ProgrammaCopia();
QString ProgrammaVerifica();

// "Archivio_Server_<database>_<dd_mm_yyyy>.dump" in the folder.
QString NomeCopia(const QString &cartella, const QString &database, const QDate &data);

struct Esito
{
    bool riuscita = false;
    QString file;        // the copy, when done
    qint64 dimensione = 0;
    QString messaggio;   // for the user (Italian), the tool's words as detail
};

// Writes the copy under a temporary name, checks it, and only then gives it its name
// (replacing a copy of the same day). The password is the server's own means (~/.pgpass);
// tls as ApriServer takes it. A failed copy leaves no file behind.
Esito Esegui(const Connessione::Server &server, const QString &tls, const QString &cartella, const QDate &data);
}
