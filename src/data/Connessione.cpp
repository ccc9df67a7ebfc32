#include "data/Connessione.h"

#include "data/ConnessioneServer.h"
#include "data/SqlTransaction.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

namespace {
// The SQL function piega(x). NULL, or a call with the wrong number of arguments, gives NULL; any
// other value is folded as text.
void funzionePiega(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *testo = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    // The byte count is read after sqlite3_value_text, so it is the length of the UTF-8 text just
    // obtained.
    const int lunghezza = sqlite3_value_bytes(argv[0]);
    // Plain ASCII (most names and every tax code) only needs lower case; sorting a
    // search by name calls this once per matching row.
    QByteArray piegato(testo, lunghezza);
    bool ascii = true;
    for (char &c : piegato) {
        // At the first non-ASCII byte the loop stops. The letters already lowered are discarded,
        // because the full fold below starts again from the original text.
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    if (!ascii)
        piegato = Connessione::Piega(QString::fromUtf8(testo, lunghezza)).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since piegato is freed when this function
    // returns.
    sqlite3_result_text(ctx, piegato.constData(), int(piegato.size()), SQLITE_TRANSIENT);
}

// A column default as the schema writes it: numbers, quoted texts, NULL and
// TRUE/FALSE are values a new row can show at once; anything else (CURRENT_TIMESTAMP,
// expressions) only the database can compute.
QVariant valorePredefinito(QString sql)
{
    sql = sql.trimmed();
    // Strips any number of enclosing parentheses, so "((0))" is read as "0".
    while (sql.size() >= 2 && sql.startsWith(QLatin1Char('(')) && sql.endsWith(QLatin1Char(')')))
        sql = sql.mid(1, sql.size() - 2).trimmed();
    // A NULL default and an expression only the database can compute both give an invalid
    // QVariant.
    if (sql.isEmpty() || sql.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return {};
    if (sql.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        return qlonglong(1);
    if (sql.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return qlonglong(0);
    if (sql.size() >= 2 && sql.startsWith(QLatin1Char('\'')) && sql.endsWith(QLatin1Char('\'')))
        return sql.mid(1, sql.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    bool ok = false;
    // "42" gives the integer 42. "1.5" fails here and matches the decimal pattern below, giving
    // the double 1.5. "CURRENT_TIMESTAMP" matches neither and gives nothing.
    const qlonglong intero = sql.toLongLong(&ok);
    if (ok)
        return intero;
    static const QRegularExpression decimale(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (decimale.match(sql).hasMatch())
        return sql.toDouble();
    return {};
}

// SuServer compares each connection's driver name against this value.
const QString driverServer = QStringLiteral("QPSQL");


// The server's default written as the schema files write it: "'x'::character varying"
// is 'x', "'-1.5'::double precision" is -1.5.
QString predefinitoServer(QString sql)
{
    // The greedy "(.*)::" takes the last cast first, and the loop keeps stripping casts inward.
    // numero therefore ends as set by the innermost cast. "char", "text" and "iso" mark text
    // types, the last one covering the DataISO and DataOraISO domains.
    static const QRegularExpression conversione(QStringLiteral("^(.*)::\\s*\"?([A-Za-z ]+)\"?(\\([0-9, ]*\\))?$"));
    bool numero = false;
    for (QRegularExpressionMatch m = conversione.match(sql); m.hasMatch(); m = conversione.match(sql)) {
        const QString tipo = m.captured(2).toLower();
        numero = !tipo.contains(QLatin1String("char")) && !tipo.contains(QLatin1String("text"))
                 && !tipo.contains(QLatin1String("iso"));
        sql = m.captured(1).trimmed();
        while (sql.size() >= 2 && sql.startsWith(QLatin1Char('(')) && sql.endsWith(QLatin1Char(')')))
            sql = sql.mid(1, sql.size() - 2).trimmed();
    }
    // Only a number loses its quotes. For example, "'-1.5'::double precision" becomes -1.5, while
    // "'x'::character varying" stays "'x'" for valorePredefinito to unquote.
    if (numero && sql.size() >= 2 && sql.startsWith(QLatin1Char('\'')) && sql.endsWith(QLatin1Char('\'')))
        sql = sql.mid(1, sql.size() - 2);
    return sql;
}

// A server type as the schema files declare it.
QString tipoDichiarato(QString tipo)
{
    // Drops any schema qualifier and quotes. For example, public."DataISO" becomes DataISO and
    // then DATE.
    tipo = tipo.mid(tipo.lastIndexOf(QLatin1Char('.')) + 1).remove(QLatin1Char('"'));
    static const QList<QPair<QString, QString>> nomi = {
        {QStringLiteral("DataISO"), QStringLiteral("DATE")},
        {QStringLiteral("DataOraISO"), QStringLiteral("DATETIME")},
        {QStringLiteral("Booleano"), QStringLiteral("BOOLEAN")},
        {QStringLiteral("character varying"), QStringLiteral("VARCHAR")},
        {QStringLiteral("character"), QStringLiteral("CHAR")},
        {QStringLiteral("double precision"), QStringLiteral("REAL")},
        {QStringLiteral("bytea"), QStringLiteral("BLOB")},
    };
    // A prefix match keeps any size suffix: "character varying(20)" becomes VARCHAR(20).
    // "character varying" is listed before "character", so it wins. Types not listed come back
    // upper-cased, as "integer" becomes INTEGER.
    for (const auto &[server, schema] : nomi)
        if (tipo.startsWith(server))
            return schema + tipo.mid(server.size());
    return tipo.toUpper();
}

// The server connection's schema, kept with the connection for the helpers below.
const char *const proprietaSchema = "velmora_schema";
// Its name, so that a query (which knows only its driver) can reopen it.
const char *const proprietaConnessione = "velmora_connessione";
// Set once the link was opened again: statements prepared on the old one are gone.
const char *const proprietaRiaperta = "velmora_riaperta";

// The kinds only a server gives, from its SQLSTATE or, for what libpq says on its own
// side (no SQLSTATE), from its words; the order settles the texts that name two things
// ("connection to server at ... failed: FATAL: password authentication failed").
Connessione::CausaServer causaServer(const QString &codice, const QString &t)
{
    using Connessione::CausaServer;
    // The text arrives lower-cased from Causa, so every phrase below is written in lower case.
    auto contiene = [&t](std::initializer_list<const char *> parole) {
        for (const char *p : parole)
            if (t.contains(QLatin1String(p)))
                return true;
        return false;
    };
    if (codice == QLatin1String("57P03")
        || contiene({"the database system is starting up", "the database system is shutting down",
                     "the database system is in recovery mode", "not yet accepting connections",
                     "the database system is not accepting connections"}))
        return CausaServer::ServerNonPronto;
    if (codice == QLatin1String("53300") || contiene({"too many clients", "too many connections", "connection slots are reserved"}))
        return CausaServer::TroppeConnessioni;
    static const QRegularExpression database(QStringLiteral("database \"[^\"]*\" does not exist"));
    if (codice == QLatin1String("3D000") || database.match(t).hasMatch())
        return CausaServer::DatabaseMancante;
    static const QRegularExpression ruolo(QStringLiteral("role \"[^\"]*\" does not exist"));
    if (codice == QLatin1String("28000") || codice == QLatin1String("28P01") || ruolo.match(t).hasMatch()
        || contiene({"authentication failed", "no pg_hba.conf entry", "pg_hba.conf rejects", "no password supplied",
                     "password authentication", "password is required"}))
        return CausaServer::AccessoNegato;
    // Class 08 is a connection failure, but 08001 and 08004 mean the link was never made. Those
    // two fall through to ServerIrraggiungibile instead of ConnessionePersa.
    if (codice == QLatin1String("57P01") || codice == QLatin1String("57P02") || codice.startsWith(QLatin1String("08"))
        || contiene({"terminating connection", "server closed the connection unexpectedly", "no connection to the server",
                     "connection to server was lost", "could not receive data from server", "could not send data to server",
                     "ssl syscall error", "ssl connection has been closed unexpectedly", "connection pointer is null"})) {
        // 08001/08004: the connection was never made.
        if (codice != QLatin1String("08001") && codice != QLatin1String("08004"))
            return CausaServer::ConnessionePersa;
    }
    // Tested after the lost-link case, so "ssl connection has been closed unexpectedly" counts as
    // a lost link, not a TLS problem.
    if (contiene({"ssl", "certificate", "root.crt", "tls"}))
        return CausaServer::Tls;
    if (contiene({"could not translate host name", "name or service not known", "temporary failure in name resolution"}))
        return CausaServer::NomeServerSconosciuto;
    // "connection to server at" prefixes most libpq failures. It is tested after authentication,
    // TLS and name resolution, so the more specific cause wins.
    if (codice == QLatin1String("08001") || codice == QLatin1String("08004")
        || contiene({"connection refused", "could not connect", "timeout expired", "no route to host", "network is unreachable",
                     "connection timed out", "no such file or directory", "connection to server at",
                     "connection to server on socket"}))
        return CausaServer::ServerIrraggiungibile;
    if (codice == QLatin1String("42501") || contiene({"permission denied for", "must be owner of"}))
        return CausaServer::PermessoNegato;
    return CausaServer::Nessuna;
}
}

namespace Connessione {

// NFKD splits letters from their accents and dropping the mark categories removes the accents;
// compatibility forms are unfolded too. For example, "È" becomes "E" plus a combining grave, and
// then "e".
QString Piega(const QString &testo)
{
    const QString scomposto = testo.normalized(QString::NormalizationForm_KD);
    QString risultato;
    risultato.reserve(scomposto.size());
    for (const QChar c : scomposto) {
        const auto categoria = c.category();
        if (categoria == QChar::Mark_NonSpacing || categoria == QChar::Mark_SpacingCombining
            || categoria == QChar::Mark_Enclosing)
            continue;
        risultato.append(c.toLower());
    }
    // Typographic apostrophes count as the plain one.
    risultato.replace(QChar(0x2019), QLatin1Char('\''));
    risultato.replace(QChar(0x2018), QLatin1Char('\''));
    return risultato;
}

const char *const SchemaClinico = "public";

QString Identificatore(const QString &nome)
{
    // Inner double quotes are doubled, so a"b becomes "a""b".
    return QLatin1Char('"') + QString(nome).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString IdentificatoreTabella(const QString &nome)
{
    // Splits at the first dot only. "Standards.Comuni" becomes "Standards"."Comuni", and any later
    // dot stays inside the second quoted name.
    const qsizetype punto = nome.indexOf(QLatin1Char('.'));
    if (punto < 0)
        return Identificatore(nome);
    return Identificatore(nome.left(punto)) + QLatin1Char('.') + Identificatore(nome.mid(punto + 1));
}

// The schemas searched after the clinical one, in this order, when the clinical schema is in use.
QStringList SchemiCollegati()
{
    return {QStringLiteral("Standards"), QStringLiteral("Lookups"), QStringLiteral("Farmaci")};
}

bool Server::Locale() const
{
    // An empty host, a socket folder (leading '/') and the loopback names count as local.
    // ApriServer adds sslmode only for hosts that are not local.
    const QString h = host.trimmed().toLower();
    return h.isEmpty() || h.startsWith(QLatin1Char('/')) || h == QLatin1String("localhost")
           || h == QLatin1String("127.0.0.1") || h == QLatin1String("::1");
}

QString Server::Nome() const
{
    // For example, host empty, port 5432 and database x give "localhost:5432/x".
    return QStringLiteral("%1:%2/%3").arg(host.trimmed().isEmpty() ? QStringLiteral("localhost") : host.trimmed())
        .arg(porta)
        .arg(database);
}

bool SuServer(const QSqlDatabase &db) { return db.driverName() == driverServer; }

bool UsaSchema(QSqlDatabase &db, const QString &schema, QString *errore)
{
    // For "public" the path is public, Standards, Lookups, Farmaci. Any other schema is searched
    // first, with public after it.
    QStringList percorso{Connessione::Identificatore(schema)};
    if (schema == QLatin1String(SchemaClinico))
        for (const QString &s : SchemiCollegati())
            percorso << Connessione::Identificatore(s);
    else
        percorso << Connessione::Identificatore(QString::fromLatin1(SchemaClinico));
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SET search_path TO ") + percorso.join(QStringLiteral(", ")))) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    // Stored only once the SET succeeded. Versione, ImpostaVersione and PuoAggiornareStruttura
    // then read the schema actually in force.
    db.driver()->setProperty(proprietaSchema, schema);
    return true;
}

namespace {
// What every server connection sets once it is open, the first time and after a
// reopening: how long a lock held by another workstation is waited for (as long as
// SQLite's busy timeout), no chatter, and its schema.
bool impostaSessione(QSqlDatabase &db, const QString &schema, QString *errore)
{
    QSqlQuery q(db);
    for (const QString &sql : {QStringLiteral("SET lock_timeout = '10s'"), QStringLiteral("SET client_min_messages = warning")}) {
        if (!q.exec(sql)) {
            if (errore)
                *errore = q.lastError().text();
            return false;
        }
    }
    return UsaSchema(db, schema, errore);
}
}

QSqlDatabase ApriServer(const QString &nomeConnessione, const Server &server, const QString &schema, QString *errore)
{
    // Without an explicit TLS mode, the server's certificate and name are checked.
    return ApriServer(nomeConnessione, server, schema, QStringLiteral("verify-full"), errore);
}

QSqlDatabase ApriServer(const QString &nomeConnessione, const Server &server, const QString &schema, const QString &tls,
                        QString *errore)
{
    QString messaggio;
    {
        // An existing connection of that name is reused, after being closed, and given new
        // settings. Otherwise a new one is registered.
        QSqlDatabase db = QSqlDatabase::contains(nomeConnessione) ? QSqlDatabase::database(nomeConnessione, false)
                                                                  : QSqlDatabase::addDatabase(driverServer, nomeConnessione);
        if (db.isOpen())
            db.close();
        // An invalid connection here means the QPSQL driver plugin could not be loaded.
        if (!db.isValid()) {
            messaggio = QStringLiteral("Il driver PostgreSQL (libqt6sql6-psql) non è installato: impossibile collegarsi al "
                                       "server \"%1\".").arg(server.Nome());
        } else {
            db.setHostName(server.host.trimmed());
            db.setPort(server.porta);
            db.setDatabaseName(server.database);
            db.setUserName(server.utente);
            // Keepalives notice a dead network (a server switched off, a cable pulled) within
            // about two minutes instead of the system's two hours. Across the network only
            // with the server's certificate checked.
            QString opzioni = QStringLiteral("connect_timeout=10;application_name=Velmora;keepalives=1;"
                                             "keepalives_idle=60;keepalives_interval=10;keepalives_count=6");
            if (!server.Locale()) {
                // Any value other than "require" or "disable" becomes verify-full, so an unknown
                // setting never weakens the check.
                const QString modo = tls == QLatin1String("require") || tls == QLatin1String("disable")
                                         ? tls
                                         : QStringLiteral("verify-full");
                opzioni += QStringLiteral(";sslmode=") + modo;
            }
            db.setConnectOptions(opzioni);
            if (!db.open()) {
                messaggio = TestoErroreApertura(server, db.lastError());
            } else {
                // Set before the session settings, so connessioneDi can already find this
                // connection by name.
                db.driver()->setProperty(proprietaConnessione, nomeConnessione);
                if (impostaSessione(db, schema, &messaggio))
                    return db;
                db.close();
            }
        }
    }
    // Reached on every failure. The handle block has ended, so the name can be removed, and a
    // later call registers it fresh.
    if (errore)
        *errore = messaggio;
    QSqlDatabase::removeDatabase(nomeConnessione);
    return QSqlDatabase();
}

bool PuoAggiornareStruttura(const QSqlDatabase &cartellaClinica, int versioneAttesa, QString *errore)
{
    // SQLite files, and a structure already at or above the expected version, need no check.
    if (!SuServer(cartellaClinica))
        return true;
    const int versione = Versione(cartellaClinica);
    if (versione >= versioneAttesa)
        return true;
    QSqlQuery q(cartellaClinica);
    // The clinical schema "public" belongs to whoever owns the database (pg_database_owner).
    q.prepare(QStringLiteral("SELECT pg_has_role(n.nspowner, 'USAGE'), CASE WHEN pg_get_userbyid(n.nspowner) = "
                             "'pg_database_owner' THEN (SELECT pg_get_userbyid(d.datdba) FROM pg_database d WHERE "
                             "d.datname = current_database()) ELSE pg_get_userbyid(n.nspowner) END "
                             "FROM pg_namespace n WHERE n.nspname = ?"));
    q.addBindValue(cartellaClinica.driver()->property(proprietaSchema).toString());
    if (q.exec() && q.next() && q.value(0).toBool())
        return true;
    if (errore)
        *errore = q.isActive() && q.isValid()
                      ? QStringLiteral("L'archivio sul server ha la struttura %1 e questo programma usa la %2: va aggiornato, "
                                       "ma l'utente \"%3\" delle postazioni non può modificarne la struttura. "
                                       "L'aggiornamento deve essere eseguito dal proprietario dell'archivio (utente "
                                       "\"%4\"), avviando il programma con quell'utente su una postazione. Nessuna "
                                       "modifica è stata fatta.")
                            .arg(versione)
                            .arg(versioneAttesa)
                            .arg(cartellaClinica.userName(), q.value(1).toString())
                      : TestoErrore(q.lastError());
    return false;
}

bool ConnessionePersa(const QSqlDatabase &db)
{
    // SQLite connections and invalid ones are never counted as lost.
    if (!db.isValid() || !SuServer(db))
        return false;
    // The driver's handle stays until the connection is closed on purpose; libpq's
    // status turns bad when the link went.
    const QVariant h = db.driver()->handle();
    return h.isValid() && *static_cast<void *const *>(h.data()) != nullptr && !db.isOpen();
}

bool Ripristina(QSqlDatabase &db, QString *errore)
{
    if (!ConnessionePersa(db))
        return true;
    // Reopening inside a transaction would silently drop its uncommitted work, so this refuses.
    // The made-up error text is one causaServer reads as ConnessionePersa, so TestoErrore gives
    // the lost-link message.
    if (SqlTransaction::Livello(db.connectionName()) > 0) {
        if (errore)
            *errore = TestoErrore(QSqlError(QString(), QStringLiteral("server closed the connection unexpectedly"),
                                            QSqlError::ConnectionError));
        return false;
    }
    // Read before the reopening, since the session settings must be applied again on the new link.
    const QString schema = db.driver()->property(proprietaSchema).toString();
    // Filled only so that a failed reopening names the server in its message.
    Server server;
    server.host = db.hostName();
    server.porta = db.port();
    server.database = db.databaseName();
    server.utente = db.userName();
    db.close();
    if (!db.open()) {
        if (errore)
            *errore = TestoErroreApertura(server, db.lastError());
        return false;
    }
    // Marks the connection as reopened, so Esegui with SQL text protects its prepare with a
    // savepoint inside transactions.
    db.driver()->setProperty(proprietaRiaperta, true);
    QString motivo;
    if (impostaSessione(db, schema, &motivo))
        return true;
    if (errore)
        *errore = motivo;
    return false;
}

QString UgualeAncheNull(const QSqlDatabase &db)
{
    // Equality that also holds between two NULLs. SQLite's IS already compares that way.
    return SuServer(db) ? QStringLiteral("IS NOT DISTINCT FROM") : QStringLiteral("IS");
}

QString RestituisciChiave(const QSqlDatabase &db, const QString &colonnaChiave)
{
    // On the server the INSERT then returns the key as a row, which ChiaveInserita reads. SQLite
    // gets nothing appended and answers through lastInsertId.
    return SuServer(db) ? QStringLiteral(" RETURNING ") + Connessione::Identificatore(colonnaChiave) : QString();
}

QVariant ChiaveInserita(QSqlQuery &query)
{
    // A RETURNING insert is a select, so its one row holds the key.
    if (query.isSelect())
        return query.next() ? query.value(0) : QVariant();
    return query.lastInsertId();
}

QString SenzaIndice(const QSqlDatabase &db, const QString &colonna)
{
    // On SQLite a unary plus keeps the planner from using an index on that column. The server gets
    // the bare column.
    return SuServer(db) ? colonna : QLatin1Char('+') + colonna;
}

// LIKE is case-sensitive on the server, while SQLite's LIKE ignores case for ASCII letters, so the
// server uses ILIKE.
QString SimileA(const QSqlDatabase &db) { return SuServer(db) ? QStringLiteral("ILIKE") : QStringLiteral("LIKE"); }

QString DataPiuGiorni(const QSqlDatabase &db, const QString &data, const QString &giorni)
{
    // Only the first ten characters are taken, so a date-time text counts as its date. The result
    // is ISO text again, matching SQLite's date().
    if (SuServer(db))
        return QStringLiteral("to_char(CAST(substr(%1, 1, 10) AS date) + CAST(%2 AS integer), 'YYYY-MM-DD')").arg(data, giorni);
    return QStringLiteral("date(%1, (CAST(%2 AS INTEGER)) || ' days')").arg(data, giorni);
}

QString ConcatenaGruppo(const QSqlDatabase &db, const QString &espressione, const QString &separatore)
{
    // string_agg accepts only text, so the expression is cast first.
    return SuServer(db) ? QStringLiteral("string_agg(CAST(%1 AS TEXT), %2)").arg(espressione, separatore)
                        : QStringLiteral("group_concat(%1, %2)").arg(espressione, separatore);
}

QString Upsert(const QString &tabella, const QStringList &colonne, const QStringList &chiavi)
{
    // The same words on both back ends; the helper keeps them in one place.
    QStringList nomi, segnaposto, assegnazioni, k;
    // Key columns are inserted but not reassigned. For example, Upsert("T", {"A","B"}, {"A"})
    // gives INSERT INTO "T" ("A", "B") VALUES (?, ?) ON CONFLICT ("A") DO UPDATE SET "B" =
    // excluded."B".
    for (const QString &c : colonne) {
        nomi << Connessione::Identificatore(c);
        segnaposto << QStringLiteral("?");
        if (!chiavi.contains(c))
            assegnazioni << Connessione::Identificatore(c) + QStringLiteral(" = excluded.") + Connessione::Identificatore(c);
    }
    for (const QString &c : chiavi)
        k << Connessione::Identificatore(c);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO ")
               .arg(Connessione::Identificatore(tabella), nomi.join(QStringLiteral(", ")), segnaposto.join(QStringLiteral(", ")),
                    k.join(QStringLiteral(", ")))
           + (assegnazioni.isEmpty() ? QStringLiteral("NOTHING")
                                     : QStringLiteral("UPDATE SET ") + assegnazioni.join(QStringLiteral(", ")));
}

QString Ddl(const QSqlDatabase &db, const QString &istruzione)
{
    if (!SuServer(db))
        return istruzione;
    // Only the words outside quotes are types; quoted names and texts stay as they are.
    static const QList<QPair<QRegularExpression, QString>> sostituzioni = {
        {QRegularExpression(QStringLiteral("\\bINTEGER\\s+PRIMARY\\s+KEY\\s+AUTOINCREMENT\\b"),
                            QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")},
        {QRegularExpression(QStringLiteral("\\bDATETIME\\b"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("\"DataOraISO\"")},
        {QRegularExpression(QStringLiteral("\\bDATE\\b"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("\"DataISO\"")},
        {QRegularExpression(QStringLiteral("\\bBOOLEAN\\b"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("\"Booleano\"")},
        {QRegularExpression(QStringLiteral("\\bREAL\\b"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("DOUBLE PRECISION")},
        {QRegularExpression(QStringLiteral("\\bBLOB\\b"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("BYTEA")},
        // Compared character by character, as SQLite does, whatever the database's language.
        {QRegularExpression(QStringLiteral("\\bCOLLATE\\s+BINARY\\b"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("COLLATE \"C\"")},
    };
    QString risultato;
    QString parte;
    // Applies the type rewrites to the unquoted text gathered so far, then appends it.
    auto chiudiParte = [&] {
        for (const auto &[cerca, metti] : sostituzioni)
            parte.replace(cerca, metti);
        risultato += parte;
        parte.clear();
    };
    QChar apertura;
    // Quoted text is copied untouched up to the same quote character. A doubled quote closes and
    // reopens at once, so it stays untouched too. For example, ("Data" DATE) becomes ("Data"
    // "DataISO").
    for (const QChar c : istruzione) {
        if (!apertura.isNull()) {
            risultato += c;
            if (c == apertura)
                apertura = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            chiudiParte();
            apertura = c;
            risultato += c;
            continue;
        }
        parte += c;
    }
    // Flushes the unquoted tail after the last quote.
    chiudiParte();
    return risultato;
}

QString PreambolloArchivio(const QSqlDatabase &db)
{
    // SQLite needs no preamble and gets an empty string.
    if (!SuServer(db))
        return {};
    // Dates stay ISO text and booleans 0/1 as in the SQLite files, so that values read
    // and compare the same on both back ends; the domains keep the declared type
    // readable. piega() folds as Connessione::Piega does.
    return QStringLiteral(
        "CREATE DOMAIN \"DataISO\" AS TEXT;\n"
        "CREATE DOMAIN \"DataOraISO\" AS TEXT;\n"
        "CREATE DOMAIN \"Booleano\" AS SMALLINT;\n"
        "CREATE FUNCTION piega(testo TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS "
        "$$ SELECT translate(regexp_replace(normalize(lower(testo), NFKD), '[\\u0300-\\u036f\\u1ab0-\\u1aff\\u20d0-\\u20ff]', "
        "'', 'g'), '\u2019\u2018', '''''') $$;\n");
}

int Versione(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!SuServer(db))
        return q.exec(QStringLiteral("PRAGMA user_version")) && q.next() ? q.value(0).toInt() : 0;
    // On the server the version is the schema's comment read as a number. A missing or non-numeric
    // comment gives 0.
    q.prepare(QStringLiteral("SELECT obj_description(oid, 'pg_namespace') FROM pg_namespace WHERE nspname = ?"));
    q.addBindValue(db.driver()->property(proprietaSchema).toString());
    return q.exec() && q.next() ? q.value(0).toString().toInt() : 0;
}

bool ImpostaVersione(QSqlDatabase &db, int versione, QString *errore)
{
    // Neither statement takes parameters; the number and the schema are the program's own.
    QSqlQuery q(db);
    // The server form quotes the schema name, and the version is an integer, so the statement text
    // needs no parameters.
    const QString sql = SuServer(db) ? QStringLiteral("COMMENT ON SCHEMA %1 IS '%2'")
                                           .arg(Connessione::Identificatore(db.driver()->property(proprietaSchema).toString()))
                                           .arg(versione)
                                     : QStringLiteral("PRAGMA user_version = %1").arg(versione);
    if (q.exec(sql))
        return true;
    if (errore)
        *errore = q.lastError().text();
    return false;
}

bool AllineaNumerazione(QSqlDatabase &db, QString *errore)
{
    if (!SuServer(db))
        return true;   // AUTOINCREMENT goes on after the highest key by itself
    QSqlQuery q(db);
    QStringList istruzioni;
    // Reads every identity column in the schemas of the search path. GENERATED BY DEFAULT lets
    // rows arrive with explicit keys that the sequence has not seen.
    if (q.exec(QStringLiteral(
            "SELECT n.nspname, c.relname, a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
            "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE a.attidentity <> '' AND n.nspname = ANY(current_schemas(false))"))) {
        // The statements are collected first because the same query runs them afterwards, which
        // would discard this result set.
        while (q.next()) {
            const QString tabella = Connessione::Identificatore(q.value(0).toString()) + QLatin1Char('.') + Connessione::Identificatore(q.value(1).toString());
            const QString colonna = Connessione::Identificatore(q.value(2).toString());
            // Names read from the catalogue, quoted: no outside text reaches the statement.
            istruzioni << QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), COALESCE((SELECT max(%3) FROM %1), 0) + 1, false)")
                              .arg(QString(tabella).replace(QLatin1Char('\''), QStringLiteral("''")),
                                   QString(q.value(2).toString()).replace(QLatin1Char('\''), QStringLiteral("''")), colonna);
        }
    }
    // A failed catalogue query leaves the error set; a finished read does not.
    if (q.lastError().isValid()) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    for (const QString &sql : std::as_const(istruzioni)) {
        if (!q.exec(sql)) {
            if (errore)
                *errore = q.lastError().text();
            return false;
        }
    }
    return true;
}

TipoErrore Tipo(const QSqlError &errore)
{
    // An empty error, with no texts, is no error.
    if (!errore.isValid() && errore.databaseText().isEmpty() && errore.driverText().isEmpty())
        return TipoErrore::Nessuno;
    const QString codice = errore.nativeErrorCode();
    const QString testo = errore.databaseText().isEmpty() ? errore.text() : errore.databaseText();
    // The server gives SQLSTATE codes; SQLite's words are steadier than its numbers.
    if (codice == QLatin1String("23505") || testo.contains(QLatin1String("UNIQUE constraint failed")))
        return TipoErrore::Duplicato;
    if (codice == QLatin1String("23502") || testo.contains(QLatin1String("NOT NULL constraint failed")))
        return TipoErrore::NonNullo;
    if (codice == QLatin1String("23514") || testo.contains(QLatin1String("CHECK constraint failed")))
        return TipoErrore::Controllo;
    if (codice == QLatin1String("23503") || testo.contains(QLatin1String("FOREIGN KEY constraint failed")))
        return TipoErrore::ChiaveEsterna;
    // 55P03 is a lock timeout, as the session's lock_timeout produces. 40001 and 40P01 are
    // serialization failures and deadlocks.
    if (codice == QLatin1String("55P03") || codice == QLatin1String("40001") || codice == QLatin1String("40P01")
        || testo.contains(QLatin1String("database is locked")) || testo.contains(QLatin1String("database is busy")))
        return TipoErrore::Occupato;
    if (codice == QLatin1String("53100") || testo.contains(QLatin1String("database or disk is full")))
        return TipoErrore::DiscoPieno;
    if (codice == QLatin1String("25006") || testo.contains(QLatin1String("readonly database")))
        return TipoErrore::SolaLettura;
    return TipoErrore::Altro;
}

CausaServer Causa(const QSqlError &errore)
{
    if (!errore.isValid() && errore.databaseText().isEmpty() && errore.driverText().isEmpty())
        return CausaServer::Nessuna;
    // Both texts are joined and lower-cased, because libpq may put the cause in either one.
    return causaServer(errore.nativeErrorCode(), (errore.databaseText() + QLatin1Char(' ') + errore.driverText()).toLower());
}

QSqlQuery Lettura(const QSqlDatabase &db)
{
    // A forward-only query reads each row once without keeping the earlier ones.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    return q;
}

namespace {
// The server connection a query runs on (a query knows only its driver).
QSqlDatabase connessioneDi(const QSqlQuery &query)
{
    const QSqlDriver *driver = query.driver();
    // SQLite connections answer an invalid database, so the reopening logic in Esegui leaves them
    // alone.
    if (!driver || driver->handle().typeName() == QByteArray("sqlite3*"))
        return {};
    // The name was stored by ApriServer. A name no longer registered also gives an invalid
    // database.
    const QString nome = driver->property(proprietaConnessione).toString();
    return nome.isEmpty() || !QSqlDatabase::contains(nome) ? QSqlDatabase() : QSqlDatabase::database(nome, false);
}

// A statement that failed because the link went, and that can run again on a new
// one: no transaction was open, and it could not have written (a read, or a statement
// the server refused because it was ending the session) or never reached the server
// (a statement prepared on the old link).
bool daRipetere(const QSqlQuery &query, QSqlDatabase &db, const QString &sql)
{
    // Inside a transaction a retry would run on a link without the transaction's earlier
    // statements.
    if (!db.isValid() || SqlTransaction::Livello(db.connectionName()) > 0)
        return false;
    const QString codice = query.lastError().nativeErrorCode();
    if (codice == QLatin1String("26000"))   // prepared statement does not exist: it did not run
        return true;
    if (Connessione::Causa(query.lastError()) != Connessione::CausaServer::ConnessionePersa)
        return false;
    // Only the first six characters are checked, so "SELECT" and "WITH ..." count as reads. The
    // 57P codes mean the server refused the statement while ending the session, so it did not run.
    const QString inizio = sql.trimmed().left(6).toUpper();
    return inizio == QLatin1String("SELECT") || inizio.startsWith(QLatin1String("WITH")) || codice == QLatin1String("57P01")
           || codice == QLatin1String("57P02") || codice == QLatin1String("57P03");
}
}

bool Esegui(QSqlQuery &query, const QVariantList &valori, QString *errore)
{
    QSqlDatabase db = connessioneDi(query);
    const QString sql = query.lastQuery();
    // A link already known to be lost is opened again before the statement (a prepared
    // statement does not outlive its link: prepared again on the new one).
    if (ConnessionePersa(db) && SqlTransaction::Livello(db.connectionName()) == 0) {
        if (!Ripristina(db, errore))
            return false;
        if (!query.prepare(sql)) {
            if (errore)
                *errore = TestoErrore(query.lastError());
            return false;
        }
    }
    // At most two tries. The values are bound again on each try because preparing again drops the
    // earlier bindings.
    for (int tentativo = 0;; ++tentativo) {
        for (const QVariant &v : valori)
            query.addBindValue(v);
        if (query.exec())
            return true;
        if (tentativo > 0 || !daRipetere(query, db, sql))
            break;
        // Kept so a failed prepare on the new link reports the first failure, not a secondary
        // error.
        const QSqlError primo = query.lastError();
        if (!Ripristina(db, errore))
            return false;
        if (!query.prepare(sql)) {
            if (errore)
                *errore = TestoErrore(primo);
            return false;
        }
    }
    if (errore)
        *errore = TestoErrore(query.lastError());
    // The next statement finds the link lost and opens it again.
    return false;
}

// Prepares sql and then runs it through the Esegui above, which handles the retry.
bool Esegui(QSqlQuery &query, const QString &sql, const QVariantList &valori, QString *errore)
{
    QSqlDatabase db = connessioneDi(query);
    // Outside a transaction the link is reopened here. Inside one, Ripristina refuses and the
    // lost-link text comes back.
    if (ConnessionePersa(db) && !Ripristina(db, errore))
        return false;
    // A query prepared on a link that went frees its old statement first, which the new
    // link does not know: inside a transaction that error would spoil the transaction,
    // so there it is kept behind a savepoint.
    const bool proteggi = db.isValid() && db.driver()->property(proprietaRiaperta).toBool()
                          && SqlTransaction::Livello(db.connectionName()) > 0;
    // Protection is needed only after a reopening and inside a transaction; otherwise the prepare
    // runs bare.
    if (proteggi)
        QSqlQuery(db).exec(QStringLiteral("SAVEPOINT velmora_prepara"));
    bool preparata = query.prepare(sql);
    if (proteggi) {
        QSqlQuery punto(db);
        if (!preparata) {
            // Rolling back to the savepoint keeps the transaction usable, and the prepare runs
            // once more.
            punto.exec(QStringLiteral("ROLLBACK TO SAVEPOINT velmora_prepara"));
            preparata = query.prepare(sql);
        }
        // Released whether or not the second prepare worked.
        punto.exec(QStringLiteral("RELEASE SAVEPOINT velmora_prepara"));
    }
    // Preparing is the first to meet a link that went: it wrote nothing, so once more
    // on a new link when no transaction was open.
    if (!preparata && ConnessionePersa(db) && SqlTransaction::Livello(db.connectionName()) == 0) {
        if (!Ripristina(db, errore))
            return false;
        preparata = query.prepare(sql);
    }
    if (preparata)
        return Esegui(query, valori, errore);
    if (errore)
        *errore = TestoErrore(query.lastError());
    return false;
}

QString TestoErrore(const QSqlError &errore)
{
    // SQLite and the server put their message in different fields, so the database text is
    // preferred when present.
    const QString testo = errore.databaseText().isEmpty() ? errore.text() : errore.databaseText();
    // SQLite: "NOT NULL constraint failed: Diario Clinico.Data"; the server: 'null value in
    // column "Data" of relation ...' or 'Key ("Codice")=(x) already exists'.
    auto colonne = [&](const QString &prefisso) {
        // Takes the names after the prefix and drops table qualifiers. For example, "UNIQUE
        // constraint failed: T.A, T.B" gives "A, B".
        QStringList nomi = testo.mid(testo.indexOf(prefisso) + prefisso.size()).split(QLatin1String(", "));
        for (QString &n : nomi)
            n = n.mid(n.lastIndexOf(QLatin1Char('.')) + 1).trimmed();
        return nomi.join(QLatin1String(", "));
    };
    // Takes the first capture with its quotes removed. For example, 'Key ("Codice")=(x) already
    // exists' gives Codice with the Key pattern.
    auto nomiServer = [&](const QString &modello) {
        const QRegularExpressionMatch m = QRegularExpression(modello).match(testo);
        return m.hasMatch() ? m.captured(1).remove(QLatin1Char('"')) : QString();
    };
    switch (Tipo(errore)) {
    case TipoErrore::NonNullo: {
        const QString c = testo.contains(QLatin1String("NOT NULL constraint failed: "))
                              ? colonne(QStringLiteral("NOT NULL constraint failed: "))
                              : nomiServer(QStringLiteral("column \"([^\"]+)\""));
        return QStringLiteral("Il campo \"%1\" deve essere compilato.").arg(c);
    }
    case TipoErrore::Duplicato: {
        QString c = testo.contains(QLatin1String("UNIQUE constraint failed: "))
                        ? colonne(QStringLiteral("UNIQUE constraint failed: "))
                        : nomiServer(QStringLiteral("Key \\(([^)]*)\\)="));
        // The constraint name is the fallback when the server's detail names no key.
        if (c.isEmpty())
            c = nomiServer(QStringLiteral("constraint \"([^\"]+)\""));
        return QStringLiteral("Il valore di \"%1\" è già presente in archivio.").arg(c);
    }
    case TipoErrore::Controllo: {
        QString c = nomiServer(QStringLiteral("CHECK constraint failed: (.+)")).trimmed();
        if (c.isEmpty())
            c = nomiServer(QStringLiteral("check constraint \"([^\"]+)\""));
        return QStringLiteral("Un valore non è ammesso (%1).").arg(c);
    }
    case TipoErrore::ChiaveEsterna:
        return QStringLiteral("Il dato fa riferimento a un record che non esiste, o altri dati dipendono da esso.");
    case TipoErrore::Occupato:
        return QStringLiteral("L'archivio è in uso da un'altra postazione. Riprovare tra poco.");
    case TipoErrore::DiscoPieno:
        return QStringLiteral("Il disco dell'archivio è pieno: i dati non sono stati salvati. Liberare spazio e riprovare.\n"
                              "Dettaglio: ") + testo;
    case TipoErrore::SolaLettura:
        return QStringLiteral("L'archivio è di sola lettura: i dati non sono stati salvati. Controllare i permessi dei file "
                              "dell'archivio.\nDettaglio: ") + testo;
    default:
        break;
    }
    // Errors that are not data errors are sorted by server cause. Anything else becomes an opening
    // message for an unnamed server.
    switch (Causa(errore)) {
    case CausaServer::Nessuna:
        return QStringLiteral("Errore dell'archivio: ") + testo;
    case CausaServer::ConnessionePersa:
        return QStringLiteral("La connessione con il server dell'archivio si è interrotta (server riavviato o spento, "
                              "rete interrotta): l'operazione non è stata completata e le modifiche in corso NON sono "
                              "state salvate. Riprovare: il collegamento viene riaperto.\nDettagli: ")
               + testo.trimmed();
    case CausaServer::PermessoNegato:
        return QStringLiteral("L'utente del server non ha il permesso per questa operazione: nessun dato è stato scritto.\n"
                              "Dettagli: ")
               + testo.trimmed();
    default:
        return TestoErroreApertura(Server(), errore);
    }
}

QString TestoErroreApertura(const Server &server, const QSqlError &errore)
{
    // A server not named (a reopening that only has the error) is "il server dell'archivio".
    const QString nome = server.database.isEmpty() ? QStringLiteral("dell'archivio")
                                                   : QStringLiteral("\"%1\"").arg(server.Nome());
    QString titolo;
    switch (Causa(errore)) {
    case CausaServer::NomeServerSconosciuto:
        titolo = QStringLiteral("Il nome del server \"%1\" non è stato trovato in rete: controllare il nome del server "
                                "nelle impostazioni dell'archivio.")
                     .arg(server.host.trimmed());
        break;
    case CausaServer::AccessoNegato:
        titolo = QStringLiteral("Il server PostgreSQL %1 ha rifiutato l'accesso dell'utente \"%2\": utente o password "
                                "non validi (file ~/.pgpass), o questa postazione non è ammessa dal server.")
                     .arg(nome, server.utente);
        break;
    case CausaServer::DatabaseMancante:
        titolo = QStringLiteral("Sul server PostgreSQL %1 non esiste il database \"%2\": controllare il nome del database "
                                "nelle impostazioni dell'archivio.")
                     .arg(nome, server.database);
        break;
    case CausaServer::Tls:
        titolo = QStringLiteral("Impossibile stabilire una connessione protetta (TLS) con il server PostgreSQL %1: il server "
                                "non offre TLS, oppure il suo certificato non è verificabile (manca il certificato "
                                "dell'autorità ~/.postgresql/root.crt, o non corrisponde al nome del server).")
                     .arg(nome);
        break;
    case CausaServer::ServerNonPronto:
        titolo = QStringLiteral("Il server PostgreSQL %1 si sta avviando o spegnendo: riprovare tra poco.").arg(nome);
        break;
    case CausaServer::TroppeConnessioni:
        titolo = QStringLiteral("Il server PostgreSQL %1 ha raggiunto il numero massimo di collegamenti: chiudere il "
                                "programma sulle postazioni non usate o riprovare tra poco.")
                     .arg(nome);
        break;
    case CausaServer::PermessoNegato:
        titolo = QStringLiteral("L'utente \"%1\" non ha il permesso di usare l'archivio sul server PostgreSQL %2.")
                     .arg(server.utente, nome);
        break;
    default:
        titolo = QStringLiteral("Impossibile collegarsi al server PostgreSQL %1 (utente \"%2\"): il server non risponde "
                                "(spento, indirizzo o porta errati, rete interrotta).")
                     .arg(nome, server.utente);
        break;
    }
    // Every message ends with the note that nothing was written and the trimmed original text,
    // whatever the cause.
    const QString testo = errore.databaseText().isEmpty() ? errore.text() : errore.databaseText();
    return titolo + QStringLiteral("\nNessun dato è stato scritto.\nDettagli: ") + testo.trimmed();
}

bool RegistraFunzioni(QSqlDatabase &db)
{
    const QVariant h = db.driver()->handle();
    // Only SQLite connections have a handle of this type; any other gives false.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return false;
    auto *handle = *static_cast<sqlite3 *const *>(h.data());
    if (!handle)
        return false;
    // Deterministic lets SQLite use piega() in index expressions. The function takes exactly one
    // argument.
    return sqlite3_create_function_v2(handle, "piega", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      funzionePiega, nullptr, nullptr, nullptr)
           == SQLITE_OK;
}

QSqlDatabase Apri(const QString &nomeConnessione, const QString &file, QString *errore)
{
    // Removes the connection name on failure. It is called only after the handle block has ended.
    auto fallisci = [&](const QString &testo) {
        if (errore)
            *errore = testo;
        QSqlDatabase::removeDatabase(nomeConnessione);
        return QSqlDatabase();
    };
    QString messaggio;
    {
        QSqlDatabase db = QSqlDatabase::contains(nomeConnessione)
                              ? QSqlDatabase::database(nomeConnessione, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nomeConnessione);
        if (db.isOpen())
            db.close();
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            messaggio = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // A 64 MB page cache keeps a large register in memory once read, so searches
            // that visit thousands of rows stay quick.
            for (const char *pragma : {"PRAGMA foreign_keys=ON", "PRAGMA journal_mode=WAL",
                                       "PRAGMA synchronous=FULL", "PRAGMA busy_timeout=10000",
                                       "PRAGMA cache_size=-65536"}) {
                if (!q.exec(QString::fromLatin1(pragma))) {
                    messaggio = q.lastError().text();
                    break;
                }
            }
            // A file that is not a database fails only at its first read.
            if (messaggio.isEmpty() && !q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
                messaggio = q.lastError().text();
            // Without piega() the folded searches would fail, so the opening fails here instead.
            if (messaggio.isEmpty() && !RegistraFunzioni(db))
                messaggio = QStringLiteral("Impossibile registrare le funzioni SQL");
            if (messaggio.isEmpty())
                return db;
            // A failed setting closes the file, and the connection name is then removed by
            // fallisci.
            db.close();
        }
    }
    return fallisci(messaggio);
}

void Chiudi(const QString &nomeConnessione)
{
    if (!QSqlDatabase::contains(nomeConnessione))
        return;
    {
        // The handle is scoped so it is gone before removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::database(nomeConnessione, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(nomeConnessione);
}

QList<Colonna> ColonneTabella(const QSqlDatabase &db, const QString &tabella, QString *errore, QString *nomeEsatto)
{
    // Starts as the given name. Only the server branch replaces it with the catalogue's own
    // spelling.
    if (nomeEsatto)
        *nomeEsatto = tabella;
    QList<Colonna> colonne;
    const qsizetype punto = tabella.indexOf(QLatin1Char('.'));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const bool server = SuServer(db);
    // Rows come ordered by the schema's place in the search path, so the first rows belong to the
    // schema that SQL would actually use.
    if (server) {
        // Names without case, as SQLite reads them; an unqualified name is looked for
        // along the search path, as SQLite looks in main and then the attached files.
        // "main" is the connection's own schema, as it is the connection's own file.
        QString schema = punto < 0 ? QString() : tabella.left(punto);
        const bool propria = schema.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0;
        if (propria)
            schema.clear();
        q.prepare(QStringLiteral(
            "SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, pg_get_expr(d.adbin, d.adrelid), "
            // int2vector counts from 0: the key position counts from 1, as SQLite's does.
            "COALESCE(array_position(i.indkey::int2[], a.attnum) - array_lower(i.indkey::int2[], 1) + 1, 0), n.nspname, "
            "c.relname "
            "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
            "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
            "LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum "
            "LEFT JOIN pg_index i ON i.indrelid = c.oid AND i.indisprimary "
            "WHERE c.relkind IN ('r', 'v', 'p') AND lower(c.relname) = lower(?) AND ")
            + (propria            ? QStringLiteral("n.nspname = current_schema() ")
               : schema.isEmpty() ? QStringLiteral("n.nspname = ANY(current_schemas(false)) ")
                                  : QStringLiteral("lower(n.nspname) = lower(?) "))
            + QStringLiteral("ORDER BY array_position(current_schemas(false), n.nspname::text), a.attnum"));
        // Bound first because the table name is the first placeholder. The schema, when one is
        // named, fills the second.
        q.addBindValue(punto < 0 ? tabella : tabella.mid(punto + 1));
        if (!schema.isEmpty())
            q.addBindValue(schema);
    } else {
    q.prepare(punto < 0 ? QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)")
                        : QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?, ?)"));
    q.addBindValue(punto < 0 ? tabella : tabella.mid(punto + 1));
    if (punto >= 0)
        q.addBindValue(tabella.left(punto));
    }
    if (!q.exec()) {
        if (errore)
            *errore = q.lastError().text();
        return colonne;
    }
    QString primoSchema;
    while (q.next()) {
        if (server) {
            // The first schema along the path that has the table is the one.
            if (primoSchema.isNull()) {
                primoSchema = q.value(5).toString();
                if (nomeEsatto)
                    *nomeEsatto = (punto < 0 ? QString() : primoSchema + QLatin1Char('.')) + q.value(6).toString();
            }
            else if (q.value(5).toString() != primoSchema)
                break;
        }
        Colonna c;
        c.nome = q.value(0).toString();
        // Server types are translated back to the schema files' words, so callers see the same
        // types on both back ends.
        c.tipo = server ? tipoDichiarato(q.value(1).toString()) : q.value(1).toString();
        c.nonNullo = server ? q.value(2).toBool() : q.value(2).toInt() != 0;
        c.predefinitoSql = server ? predefinitoServer(q.value(3).toString()) : q.value(3).toString();
        c.predefinito = valorePredefinito(c.predefinitoSql);
        // The key position counts from 1, and 0 means the column is not in the primary key, on
        // both back ends.
        c.chiave = q.value(4).toInt();
        colonne.append(c);
    }
    // A table with no columns is reported as missing. On failure of the query itself, errore holds
    // the driver's text instead.
    if (colonne.isEmpty() && errore)
        *errore = QStringLiteral("La tabella \"%1\" non esiste").arg(tabella);
    return colonne;
}

bool EseguiScript(QSqlDatabase &db, const QString &script, QString *errore)
{
    QString istruzione;
    QSqlQuery q(db);
    const QStringList righe = script.split(QLatin1Char('\n'));
    for (const QString &riga : righe) {
        const QString t = riga.trimmed();
        // Comment lines are skipped anywhere, and blank lines only between statements.
        if (t.startsWith(QLatin1String("--")) || (t.isEmpty() && istruzione.isEmpty()))
            continue;
        istruzione += riga + QLatin1Char('\n');
        // A statement ends at the first line whose trimmed text ends with ';'.
        if (t.endsWith(QLatin1Char(';'))) {
            const QString inizio = istruzione.trimmed().left(6).toUpper();
            // Only CREATE and ALTER go through Ddl. "ALTER " keeps its space because exactly six
            // characters are compared.
            if (inizio == QLatin1String("CREATE") || inizio == QLatin1String("ALTER "))
                istruzione = Ddl(db, istruzione);
            if (!q.exec(istruzione)) {
                // The failing statement follows the error text, so it can be found in the script.
                if (errore)
                    *errore = q.lastError().text() + QStringLiteral("\n") + istruzione;
                return false;
            }
            istruzione.clear();
        }
    }
    // A last statement without its ';' still runs.
    if (!istruzione.trimmed().isEmpty() && !q.exec(istruzione)) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    return true;
}
}

void ColonnaInLista(QSqlQuery &query, QStringList &lista, const QString &campo)
{
    // Nothing is added when the query is inactive or has no rows. Reading starts from the first
    // row.
    if (!query.isActive() || !query.first())
        return;
    do
        lista << query.value(campo).toString();
    while (query.next());
}
