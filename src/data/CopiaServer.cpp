/*
 * Writes a server database into a custom-format pg_dump file and calls it done only after
 * pg_restore has listed it back. programma finds each tool, and esegui runs it with an argument
 * list and collects its merged output. Esegui chains the steps: find both tools, name the file,
 * dump under a ".parziale" name, check it, then give it its dated name. Every failing step removes
 * the partial file and returns only a message for the user.
 */
#include "data/CopiaServer.h"

#include "core/Riservatezza.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace {
QString programma(const QString &nome)
{
    // The search of the PATH comes first; a fixed install folder is tried only when it fails, and
    // an empty string means the tool is in neither place.
    const QString trovato = QStandardPaths::findExecutable(nome);
    if (!trovato.isEmpty())
        return trovato;
    const QString debian = QStringLiteral("/usr/lib/postgresql/15/bin/") + nome;
    return QFileInfo(debian).isExecutable() ? debian : QString();
}

// Runs the tool with its arguments as a list (no shell); false with its words.
bool esegui(const QString &programma, const QStringList &argomenti, const QProcessEnvironment &ambiente, QString *uscita)
{
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programma, argomenti);
    // Starting may take at most 10 seconds, but the finish is waited for without limit, so a tool
    // that never ends blocks the caller.
    const bool finito = p.waitForStarted(10000) && p.waitForFinished(-1);
    *uscita = QString::fromLocal8Bit(p.readAll()).trimmed();
    if (!finito && uscita->isEmpty())
        *uscita = p.errorString();
    // Success needs a normal exit with code 0; a crash or a non-zero code counts as failure even
    // when the output looks complete.
    return finito && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
}

namespace CopiaServer {

QString ProgrammaCopia() { return programma(QStringLiteral("pg_dump")); }
QString ProgrammaVerifica() { return programma(QStringLiteral("pg_restore")); }

QString NomeCopia(const QString &cartella, const QString &database, const QDate &data)
{
    // The database's name as a file name: anything but letters, digits, "-" and "_" becomes "_".
    QString nome = database;
    // For example "studio medico.1" becomes "studio_medico_1"; isLetterOrNumber also keeps
    // accented and other non-ASCII letters.
    for (QChar &c : nome)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    // The date is zero-padded (dd_MM_yyyy), so a second copy on the same day gets the same name
    // and replaces the first.
    return QDir(cartella).filePath(QStringLiteral("Archivio_Server_%1_%2.dump").arg(nome, data.toString(QStringLiteral("dd_MM_yyyy"))));
}

Esito Esegui(const Connessione::Server &server, const QString &tls, const QString &cartella, const QDate &data)
{
    Esito esito;
    const QString copia = ProgrammaCopia();
    const QString verifica = ProgrammaVerifica();
    if (copia.isEmpty() || verifica.isEmpty()) {
        esito.messaggio = QStringLiteral("pg_dump o pg_restore non sono installati su questo computer (pacchetto "
                                         "postgresql-client-15): la copia del database del server non è stata fatta.");
        return esito;
    }
    const QString file = NomeCopia(cartella, server.database, data);
    const QString temporaneo = file + QStringLiteral(".parziale");
    // A partial file left by an interrupted run is removed so it can never be taken for this run's
    // output.
    QFile::remove(temporaneo);
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // The TLS mode is set only for a non-local server: "require" and "disable" pass through, and
    // any other value, empty included, becomes verify-full.
    if (!server.Locale())
        ambiente.insert(QStringLiteral("PGSSLMODE"),
                        tls == QLatin1String("require") || tls == QLatin1String("disable") ? tls : QStringLiteral("verify-full"));
    ambiente.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    // Never asks for a password on a terminal nobody sees.
    const QStringList connessione{QStringLiteral("--no-password"), QStringLiteral("-h"),
                                  server.host.trimmed().isEmpty() ? QStringLiteral("localhost") : server.host.trimmed(),
                                  QStringLiteral("-p"), QString::number(server.porta), QStringLiteral("-U"), server.utente};
    QString uscita;
    // -Fc selects the custom format that pg_restore --list can read; the output goes to the
    // temporary name only.
    if (!esegui(copia,
                connessione + QStringList{QStringLiteral("-Fc"), QStringLiteral("-f"), temporaneo, QStringLiteral("-d"), server.database},
                ambiente, &uscita)) {
        QFile::remove(temporaneo);
        esito.messaggio = QStringLiteral("La copia del database \"%1\" del server %2 con pg_dump non è riuscita: nessuna "
                                         "copia è stata scritta.\nDettagli: %3")
                              .arg(server.database, server.Nome(), uscita);
        return esito;
    }
    (void)RendiRiservato(temporaneo);
    // A run that succeeds but prints nothing is still refused, since an empty listing gives no
    // proof that the file holds the database.
    if (!esegui(verifica, {QStringLiteral("--list"), temporaneo}, ambiente, &uscita) || uscita.isEmpty()) {
        QFile::remove(temporaneo);
        esito.messaggio = QStringLiteral("La copia del database \"%1\" scritta da pg_dump non si rilegge con pg_restore: "
                                         "è stata scartata.\nDettagli: %2")
                              .arg(server.database, uscita);
        return esito;
    }
    // QFile::rename does not overwrite, so the same-day copy is removed first; when that removal
    // fails the rename is not tried.
    if ((QFileInfo::exists(file) && !QFile::remove(file)) || !QFile::rename(temporaneo, file)) {
        QFile::remove(temporaneo);
        esito.messaggio = QStringLiteral("Impossibile dare alla copia del database il nome \"%1\".").arg(QDir::toNativeSeparators(file));
        return esito;
    }
    esito.riuscita = true;
    esito.file = file;
    // The size is shown in Italian with one decimal, in the traditional 1024-based units.
    esito.dimensione = QFileInfo(file).size();
    esito.messaggio = QStringLiteral("Copia del database \"%1\" del server scritta con pg_dump e verificata con pg_restore:\n%2 (%3).")
                          .arg(server.database, QDir::toNativeSeparators(file),
                               QLocale(QLocale::Italian).formattedDataSize(esito.dimensione, 1, QLocale::DataSizeTraditionalFormat));
    return esito;
}
}
