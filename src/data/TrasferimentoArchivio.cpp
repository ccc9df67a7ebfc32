/*
 * Copies the local archive files into an empty PostgreSQL database and checks the result. Each
 * local file is first opened read-only under a fixed connection name. The layout version and the
 * server database's emptiness are checked before anything is written. The structure is then
 * created in one transaction, and each server table's rows are copied from the local table of the
 * same name in a transaction of their own. FirmaTabella then computes an order-independent
 * checksum on both sides, which feeds the report. A failed copy calls togli to drop what the
 * transfer created. TrasferisciArchivioSulServer closes every connection after trasferisci
 * returns, whichever path it took. ProvaConnessioneServer opens its own connection, looks for the
 * archive and closes it again.
 */
#include "data/TrasferimentoArchivio.h"

#include "data/AggiornaStruttura.h"
#include "data/ArchivioVuoto.h"
#include "data/ConnessioneServer.h"
#include "data/SqlTransaction.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {


// The local file of each server schema.
QString fileDi(const QString &schema)
{
    // The clinical schema maps to CartellaClinica.db; any other schema, such as "Lookups", maps to
    // "Lookups.db".
    return schema == QLatin1String(Connessione::SchemaClinico) ? QStringLiteral("CartellaClinica.db") : schema + QStringLiteral(".db");
}

QString nomeLocale(const QString &schema) { return QStringLiteral("velmora_trasferimento_") + schema; }

// A value as text, the same for the same value read from either back end.
QByteArray testo(const QVariant &v)
{
    // Null and invalid values share one fixed marker, so a NULL hashes alike whichever driver read
    // it.
    if (!v.isValid() || v.isNull())
        return QByteArrayLiteral("\\N");
    // Blobs become hex behind a prefix, so bytes compare as text. Doubles use 17 significant
    // digits, so the same double prints the same digits on both sides.
    if (v.typeId() == QMetaType::QByteArray)
        return "x" + v.toByteArray().toHex();
    if (v.typeId() == QMetaType::Double)
        return QByteArray::number(v.toDouble(), 'g', 17);
    return v.toString().toUtf8();
}

// The server's tables of the archive, parents before the tables that refer to them
// (the schema files create them in that order).
QList<QPair<QString, QString>> tabelleServer(QSqlDatabase &db, QString *errore)
{
    QList<QPair<QString, QString>> tabelle;
    QSqlQuery q(db);
    // Only ordinary tables (relkind 'r') in the schemas of the current search path are listed.
    // Ordering by oid follows creation order, which is what puts parents first.
    if (!q.exec(QStringLiteral("SELECT n.nspname, c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                               "WHERE c.relkind = 'r' AND n.nspname = ANY(current_schemas(false)) ORDER BY c.oid"))) {
        *errore = q.lastError().text();
        return {};
    }
    while (q.next())
        tabelle.append({q.value(0).toString(), q.value(1).toString()});
    return tabelle;
}

// Empties the server database of what the transfer created.
void togli(QSqlDatabase &db)
{
    QSqlQuery q(db);
    QString ignorato;
    // The table list is read before the schemas are dropped. The linked schemas go whole with
    // CASCADE. The clinical schema is kept: only its tables are dropped, then the function, the
    // domains and the schema's comment. Each failure is ignored so that the cleanup goes as far as
    // it can.
    const auto tabelle = tabelleServer(db, &ignorato);
    for (const QString &s : Connessione::SchemiCollegati())
        q.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(Connessione::Identificatore(s)));
    for (const auto &[schema, tabella] : tabelle)
        if (schema == QLatin1String(Connessione::SchemaClinico))
            q.exec(QStringLiteral("DROP TABLE IF EXISTS %1.%2 CASCADE").arg(Connessione::Identificatore(schema), Connessione::Identificatore(tabella)));
    q.exec(QStringLiteral("DROP FUNCTION IF EXISTS piega(TEXT)"));
    for (const char *dominio : {"DataISO", "DataOraISO", "Booleano"})
        q.exec(QStringLiteral("DROP DOMAIN IF EXISTS \"%1\"").arg(QLatin1String(dominio)));
    q.exec(QStringLiteral("COMMENT ON SCHEMA %1 IS NULL").arg(Connessione::Identificatore(QString::fromLatin1(Connessione::SchemaClinico))));
}

// Copies one table's rows in one transaction.
bool copia(QSqlDatabase &locale, QSqlDatabase &server, const QString &tabellaServer, const QString &tabellaLocale,
           const QStringList &colonne, QString *errore)
{
    QStringList nomi;
    for (const QString &c : colonne)
        nomi << Connessione::Identificatore(c);
    QSqlQuery lettura(locale);
    // Forward-only, so the local rows are streamed rather than cached by the query.
    lettura.setForwardOnly(true);
    if (!lettura.exec(QStringLiteral("SELECT %1 FROM %2").arg(nomi.join(QStringLiteral(", ")), Connessione::Identificatore(tabellaLocale)))) {
        *errore = lettura.lastError().text();
        return false;
    }
    QSqlQuery scrittura(server);
    // Begun after the read has started, and rolled back by its destructor on every early return,
    // so a failed table leaves none of its rows. Inside another transaction on the server
    // connection it is a savepoint.
    SqlTransaction transazione(server);
    if (!transazione.attiva()) {
        *errore = transazione.errore();
        return false;
    }
    // tabellaServer arrives already quoted and schema-qualified; the column names are quoted here.
    if (!scrittura.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(tabellaServer, nomi.join(QStringLiteral(", ")),
                                    QStringList(nomi.size(), QStringLiteral("?")).join(QStringLiteral(", "))))) {
        *errore = scrittura.lastError().text();
        return false;
    }
    while (lettura.next()) {
        // Values are bound by position in the order of colonne, exactly as the local driver
        // returned them.
        for (int i = 0; i < colonne.size(); ++i)
            scrittura.addBindValue(lettura.value(i));
        if (!scrittura.exec()) {
            *errore = Connessione::TestoErrore(scrittura.lastError());
            return false;
        }
    }
    // A read error stops next() just as the end of the rows does; without this check a partial
    // copy would commit.
    if (lettura.lastError().isValid()) {
        *errore = lettura.lastError().text();
        return false;
    }
    if (!transazione.commit()) {
        *errore = transazione.errore();
        return false;
    }
    return true;
}
}

namespace Trasferimento {

QString FirmaTabella(const QSqlDatabase &db, const QString &tabella, const QStringList &colonne, qint64 *righe,
                     QString *errore)
{
    QStringList nomi;
    for (const QString &c : colonne)
        nomi << Connessione::Identificatore(c);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    *righe = 0;
    // The sum of the rows' hashes: no ORDER BY, whose text order differs between back ends.
    quint64 somma = 0;
    // The table name is used as given, so the caller must quote it.
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2").arg(nomi.join(QStringLiteral(", ")), tabella))) {
        // On failure the answer is an empty string and righe stays 0.
        if (errore)
            *errore = q.lastError().text();
        return {};
    }
    while (q.next()) {
        // Each value's text is followed by a separator byte, so the rows ("ab","c") and ("a","bc")
        // hash differently.
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (int i = 0; i < colonne.size(); ++i) {
            h.addData(testo(q.value(i)));
            h.addData(QByteArrayView("\x1f", 1));
        }
        const QByteArray r = h.result();
        quint64 parte = 0;
        // The first 8 bytes of the hash are read big-endian. The sum wraps modulo 2^64, so the
        // order of the rows does not change it.
        for (int i = 0; i < 8; ++i)
            parte = (parte << 8) | quint8(r.at(i));
        somma += parte;
        ++*righe;
    }
    // The result is 16 zero-padded hex digits: a sum of 0x1f gives "000000000000001f".
    return QString::number(somma, 16).rightJustified(16, QLatin1Char('0'));
}

namespace {
const QString nomeServer = QStringLiteral("velmora_trasferimento_server");

QStringList schemiArchivio() { return QStringList{QString::fromLatin1(Connessione::SchemaClinico)} + Connessione::SchemiCollegati(); }

Esito trasferisci(const QString &cartella, const Connessione::Server &server, const Avanzamento &avanzamento)
{
    Esito esito;
    const QString cartellaAssoluta = QFileInfo(cartella).absoluteFilePath();
    const QStringList schemi = schemiArchivio();
    // Records the message and returns a copy of esito, with riuscito still false.
    auto ferma = [&](const QString &messaggio) {
        esito.messaggio = messaggio;
        return esito;
    };
    // The local files only read: opened read-only, so not even the journal mode changes.
    for (const QString &s : schemi) {
        const QString file = cartellaAssoluta + QLatin1Char('/') + fileDi(s);
        if (!QFileInfo(file).isFile())
            return ferma(QStringLiteral("Nella cartella \"%1\" manca \"%2\": nulla è stato trasferito.")
                             .arg(QDir::toNativeSeparators(cartellaAssoluta), fileDi(s)));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nomeLocale(s));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open())
            return ferma(QStringLiteral("Impossibile leggere \"%1\": %2").arg(file, db.lastError().text()));
    }
    // The version is read from the clinical file and must equal VersioneSchema exactly; older and
    // newer archives get different advice.
    QSqlDatabase clinica = QSqlDatabase::database(nomeLocale(schemi.first()), false);
    const int versione = Struttura::Versione(clinica);
    if (versione != VersioneSchema)
        return ferma(versione > VersioneSchema
                         ? QStringLiteral("L'archivio locale è stato aggiornato da una versione più recente del programma "
                                          "(struttura %1, questo programma conosce fino alla %2): nulla è stato trasferito "
                                          "sul server %3.")
                               .arg(versione)
                               .arg(VersioneSchema)
                               .arg(server.Nome())
                         : QStringLiteral("L'archivio locale ha una struttura più vecchia (%1) di quella del programma (%2): "
                                          "aprirlo una volta con il programma per aggiornarlo, poi ripetere il trasferimento. "
                                          "Nulla è stato trasferito sul server %3.")
                               .arg(versione)
                               .arg(VersioneSchema)
                               .arg(server.Nome()));

    QString errore;
    QSqlDatabase db = Connessione::ApriServer(nomeServer, server, QString::fromLatin1(Connessione::SchemaClinico), &errore);
    if (!db.isOpen())
        return ferma(errore);
    // A non-empty text names why the database is not empty and stops the transfer.
    const QString difetto = DifettoDatabaseServer(db);
    if (!difetto.isEmpty())
        return ferma(QStringLiteral("Il database del server %1 %2: l'archivio si trasferisce solo in un database vuoto. "
                                    "Nulla è stato scritto.")
                         .arg(server.Nome(), difetto));
    {
        SqlTransaction struttura(db);
        // The structure is created in one transaction, rolled back if any step fails. The message
        // prefers CreaStrutturaSulServer's error and falls back on the transaction's.
        if (!struttura.attiva() || !CreaStrutturaSulServer(db, QString(), &errore) || !struttura.commit())
            return ferma(QStringLiteral("Impossibile creare le tabelle sul server %1: %2. Nulla è stato scritto.")
                             .arg(server.Nome(), errore.isEmpty() ? struttura.errore() : errore));
    }

    // The tables are listed after creation, so the copy follows the server's creation order,
    // parents first.
    const auto tabelle = tabelleServer(db, &errore);
    int fatte = 0;
    for (const auto &[schema, tabella] : tabelle) {
        if (avanzamento)
            avanzamento(fatte, int(tabelle.size()), tabella);
        QSqlDatabase locale = QSqlDatabase::database(nomeLocale(schema), false);
        const QString qualificata = Connessione::Identificatore(schema) + QLatin1Char('.') + Connessione::Identificatore(tabella);
        // The columns both sides have, as the server spells them.
        QStringList colonne;
        QString nomeLocaleTabella = tabella;
        // ColonneTabella may change nomeLocaleTabella to the local spelling of the table. Columns
        // are matched without regard to case but kept as the server spells them; a column present
        // on one side only is skipped.
        const auto colonneLocali = Connessione::ColonneTabella(locale, tabella, nullptr, &nomeLocaleTabella);
        for (const Connessione::Colonna &c : Connessione::ColonneTabella(db, schema + QLatin1Char('.') + tabella))
            for (const Connessione::Colonna &l : colonneLocali)
                if (l.nome.compare(c.nome, Qt::CaseInsensitive) == 0)
                    colonne << c.nome;
        Tabella t{schema, tabella};
        // A table with no common column is reported without copying and without checksums.
        if (!colonne.isEmpty() && !copia(locale, db, qualificata, nomeLocaleTabella, colonne, &errore)) {
            // Any failed table drops everything the transfer created, so the database is left
            // empty again.
            togli(db);
            return ferma(QStringLiteral("Trasferimento sul server %1 non riuscito nella tabella \"%2\": %3. Il database del "
                                        "server è stato svuotato; l'archivio locale non è stato modificato.")
                             .arg(server.Nome(), tabella, errore));
        }
        if (!colonne.isEmpty()) {
            // Both checksums use the same column list; the local name is quoted here because
            // FirmaTabella does not quote it.
            t.firmaLocale = FirmaTabella(locale, Connessione::Identificatore(nomeLocaleTabella), colonne, &t.righeLocali);
            t.firmaServer = FirmaTabella(db, qualificata, colonne, &t.righeServer);
        }
        esito.tabelle.append(t);
        ++fatte;
    }
    // A failure to realign the key numbering also empties the server.
    if (!Connessione::AllineaNumerazione(db, &errore)) {
        togli(db);
        return ferma(QStringLiteral("Trasferimento sul server %1 non riuscito: %2").arg(server.Nome(), errore));
    }
    if (avanzamento)
        avanzamento(fatte, int(tabelle.size()), QString());
    QStringList diverse;
    for (const Tabella &t : std::as_const(esito.tabelle))
        if (!t.Uguale())
            diverse << t.nome;
    // A table that differs does not undo the copy; it only marks the transfer as not succeeded and
    // is named in the message.
    esito.riuscito = diverse.isEmpty();
    esito.messaggio = esito.riuscito
                          ? QStringLiteral("L'archivio è stato trasferito sul server %1: %2 tabelle, righe e somme di "
                                           "controllo uguali all'archivio locale.")
                                .arg(server.Nome())
                                .arg(esito.tabelle.size())
                          : QStringLiteral("L'archivio è stato copiato sul server %1, ma queste tabelle non risultano "
                                           "uguali all'archivio locale: %2.")
                                .arg(server.Nome(), diverse.join(QStringLiteral(", ")));
    return esito;
}
}

Esito TrasferisciArchivioSulServer(const QString &cartella, const Connessione::Server &server,
                                   const Avanzamento &avanzamento)
{
    // The local and server connections close after any outcome. The workstations' role is created
    // with "verify-full" TLS, and only after success.
    Esito esito = trasferisci(cartella, server, avanzamento);
    for (const QString &s : schemiArchivio())
        Connessione::Chiudi(nomeLocale(s));
    Connessione::Chiudi(nomeServer);
    // The workstations work with a role of their own, not as the owner.
    if (esito.riuscito)
        esito.ruoloCreato = CreaRuoloPostazioni(server, QStringLiteral("verify-full"), &esito.ruolo);
    return esito;
}
}

bool ProvaConnessioneServer(const Connessione::Server &server, const QString &tls, QString *messaggio)
{
    const QString nome = QStringLiteral("velmora_prova_connessione");
    bool riuscita = false;
    QString testo;
    {
        // The handle lives in this block, so it is gone before Chiudi removes the named
        // connection.
        QSqlDatabase db = Connessione::ApriServer(nome, server, QString::fromLatin1(Connessione::SchemaClinico), tls, &testo);
        if (db.isOpen()) {
            const int versione = Struttura::Versione(db);
            // An archive is recognised by a positive layout version and an Anagrafica table.
            if (versione > 0 && Struttura::EsisteTabella(db, QStringLiteral("Anagrafica"))) {
                riuscita = true;
                testo = QStringLiteral("Connessione riuscita: il database \"%1\" del server %2 contiene l'archivio "
                                       "(struttura versione %3).")
                            .arg(server.database, server.Nome())
                            .arg(versione);
            } else {
                // When the connection did not open, testo keeps the message ApriServer gave.
                testo = QStringLiteral("Il server %1 risponde, ma il database \"%2\" non contiene un archivio: crearlo "
                                       "(\"Crea archivio sul server\") o trasferirvi l'archivio locale dalle Preferenze.")
                            .arg(server.Nome(), server.database);
            }
        }
    }
    Connessione::Chiudi(nome);
    if (messaggio)
        *messaggio = testo;
    return riuscita;
}
