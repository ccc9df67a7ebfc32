#include "data/Connessione.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

namespace {
void funzionePiega(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *testo = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int lunghezza = sqlite3_value_bytes(argv[0]);
    // Plain ASCII (most names and every tax code) only needs lower case; sorting a
    // search by name calls this once per matching row.
    QByteArray piegato(testo, lunghezza);
    bool ascii = true;
    for (char &c : piegato) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    if (!ascii)
        piegato = Connessione::Piega(QString::fromUtf8(testo, lunghezza)).toUtf8();
    sqlite3_result_text(ctx, piegato.constData(), int(piegato.size()), SQLITE_TRANSIENT);
}

// A column default as the schema writes it: numbers, quoted texts, NULL and
// TRUE/FALSE are values a new row can show at once; anything else (CURRENT_TIMESTAMP,
// expressions) only the database can compute.
QVariant valorePredefinito(QString sql)
{
    sql = sql.trimmed();
    while (sql.size() >= 2 && sql.startsWith(QLatin1Char('(')) && sql.endsWith(QLatin1Char(')')))
        sql = sql.mid(1, sql.size() - 2).trimmed();
    if (sql.isEmpty() || sql.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return {};
    if (sql.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        return qlonglong(1);
    if (sql.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return qlonglong(0);
    if (sql.size() >= 2 && sql.startsWith(QLatin1Char('\'')) && sql.endsWith(QLatin1Char('\'')))
        return sql.mid(1, sql.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    bool ok = false;
    const qlonglong intero = sql.toLongLong(&ok);
    if (ok)
        return intero;
    static const QRegularExpression decimale(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (decimale.match(sql).hasMatch())
        return sql.toDouble();
    return {};
}

const QString driverServer = QStringLiteral("QPSQL");


// The server's default written as the schema files write it: "'x'::character varying"
// is 'x', "'-1.5'::double precision" is -1.5.
QString predefinitoServer(QString sql)
{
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
    if (numero && sql.size() >= 2 && sql.startsWith(QLatin1Char('\'')) && sql.endsWith(QLatin1Char('\'')))
        sql = sql.mid(1, sql.size() - 2);
    return sql;
}

// A server type as the schema files declare it.
QString tipoDichiarato(QString tipo)
{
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
    for (const auto &[server, schema] : nomi)
        if (tipo.startsWith(server))
            return schema + tipo.mid(server.size());
    return tipo.toUpper();
}

// The server connection's schema, kept with the connection for the helpers below.
const char *const proprietaSchema = "velmora_schema";
}

namespace Connessione {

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
    return QLatin1Char('"') + QString(nome).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString IdentificatoreTabella(const QString &nome)
{
    const qsizetype punto = nome.indexOf(QLatin1Char('.'));
    if (punto < 0)
        return Identificatore(nome);
    return Identificatore(nome.left(punto)) + QLatin1Char('.') + Identificatore(nome.mid(punto + 1));
}

QStringList SchemiCollegati()
{
    return {QStringLiteral("Standards"), QStringLiteral("Lookups"), QStringLiteral("Farmaci")};
}

bool Server::Locale() const
{
    const QString h = host.trimmed().toLower();
    return h.isEmpty() || h.startsWith(QLatin1Char('/')) || h == QLatin1String("localhost")
           || h == QLatin1String("127.0.0.1") || h == QLatin1String("::1");
}

QString Server::Nome() const
{
    return QStringLiteral("%1:%2/%3").arg(host.trimmed().isEmpty() ? QStringLiteral("localhost") : host.trimmed())
        .arg(porta)
        .arg(database);
}

bool SuServer(const QSqlDatabase &db) { return db.driverName() == driverServer; }

bool UsaSchema(QSqlDatabase &db, const QString &schema, QString *errore)
{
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
    db.driver()->setProperty(proprietaSchema, schema);
    return true;
}

QSqlDatabase ApriServer(const QString &nomeConnessione, const Server &server, const QString &schema, QString *errore)
{
    QString messaggio;
    {
        QSqlDatabase db = QSqlDatabase::contains(nomeConnessione) ? QSqlDatabase::database(nomeConnessione, false)
                                                                  : QSqlDatabase::addDatabase(driverServer, nomeConnessione);
        if (db.isOpen())
            db.close();
        if (!db.isValid()) {
            messaggio = QStringLiteral("Il driver PostgreSQL (libqt6sql6-psql) non è installato: impossibile collegarsi al "
                                       "server \"%1\".").arg(server.Nome());
        } else {
            db.setHostName(server.host.trimmed());
            db.setPort(server.porta);
            db.setDatabaseName(server.database);
            db.setUserName(server.utente);
            // Across the network only with the server's certificate checked.
            QString opzioni = QStringLiteral("connect_timeout=10;application_name=Velmora");
            if (!server.Locale())
                opzioni += QStringLiteral(";sslmode=verify-full");
            db.setConnectOptions(opzioni);
            if (!db.open()) {
                const QString testo = db.lastError().text();
                const QString t = testo.toLower();
                const bool rifiutato = t.contains(QLatin1String("authentication")) || t.contains(QLatin1String("pg_hba"))
                                       || t.contains(QLatin1String("role")) || t.contains(QLatin1String("password"))
                                       || t.contains(QLatin1String("permission denied"))
                                       || (t.contains(QLatin1String("database")) && t.contains(QLatin1String("does not exist")));
                messaggio = (rifiutato ? QStringLiteral("Il server PostgreSQL \"%1\" ha rifiutato l'accesso dell'utente "
                                                        "\"%2\".")
                                       : QStringLiteral("Impossibile collegarsi al server PostgreSQL \"%1\" (utente \"%2\"): "
                                                        "il server non risponde."))
                                .arg(server.Nome(), server.utente)
                            + QStringLiteral("\nNessun dato è stato scritto.\nDettagli: ") + testo.trimmed();
            } else {
                QSqlQuery q(db);
                // A lock held by another workstation is waited for as long as SQLite's busy timeout.
                for (const QString &sql : {QStringLiteral("SET lock_timeout = '10s'"),
                                           QStringLiteral("SET client_min_messages = warning")}) {
                    if (!q.exec(sql)) {
                        messaggio = q.lastError().text();
                        break;
                    }
                }
                if (messaggio.isEmpty() && UsaSchema(db, schema, &messaggio))
                    return db;
                db.close();
            }
        }
    }
    if (errore)
        *errore = messaggio;
    QSqlDatabase::removeDatabase(nomeConnessione);
    return QSqlDatabase();
}

QString UgualeAncheNull(const QSqlDatabase &db)
{
    return SuServer(db) ? QStringLiteral("IS NOT DISTINCT FROM") : QStringLiteral("IS");
}

QString RestituisciChiave(const QSqlDatabase &db, const QString &colonnaChiave)
{
    return SuServer(db) ? QStringLiteral(" RETURNING ") + Connessione::Identificatore(colonnaChiave) : QString();
}

QVariant ChiaveInserita(QSqlQuery &query)
{
    if (query.isSelect())
        return query.next() ? query.value(0) : QVariant();
    return query.lastInsertId();
}

QString SenzaIndice(const QSqlDatabase &db, const QString &colonna)
{
    return SuServer(db) ? colonna : QLatin1Char('+') + colonna;
}

QString SimileA(const QSqlDatabase &db) { return SuServer(db) ? QStringLiteral("ILIKE") : QStringLiteral("LIKE"); }

QString DataPiuGiorni(const QSqlDatabase &db, const QString &data, const QString &giorni)
{
    if (SuServer(db))
        return QStringLiteral("to_char(CAST(substr(%1, 1, 10) AS date) + CAST(%2 AS integer), 'YYYY-MM-DD')").arg(data, giorni);
    return QStringLiteral("date(%1, (CAST(%2 AS INTEGER)) || ' days')").arg(data, giorni);
}

QString ConcatenaGruppo(const QSqlDatabase &db, const QString &espressione, const QString &separatore)
{
    return SuServer(db) ? QStringLiteral("string_agg(CAST(%1 AS TEXT), %2)").arg(espressione, separatore)
                        : QStringLiteral("group_concat(%1, %2)").arg(espressione, separatore);
}

QString Upsert(const QString &tabella, const QStringList &colonne, const QStringList &chiavi)
{
    // The same words on both back ends; the helper keeps them in one place.
    QStringList nomi, segnaposto, assegnazioni, k;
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
    auto chiudiParte = [&] {
        for (const auto &[cerca, metti] : sostituzioni)
            parte.replace(cerca, metti);
        risultato += parte;
        parte.clear();
    };
    QChar apertura;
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
    chiudiParte();
    return risultato;
}

QString PreambolloArchivio(const QSqlDatabase &db)
{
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
    q.prepare(QStringLiteral("SELECT obj_description(oid, 'pg_namespace') FROM pg_namespace WHERE nspname = ?"));
    q.addBindValue(db.driver()->property(proprietaSchema).toString());
    return q.exec() && q.next() ? q.value(0).toString().toInt() : 0;
}

bool ImpostaVersione(QSqlDatabase &db, int versione, QString *errore)
{
    // Neither statement takes parameters; the number and the schema are the program's own.
    QSqlQuery q(db);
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
    if (q.exec(QStringLiteral(
            "SELECT n.nspname, c.relname, a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
            "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE a.attidentity <> '' AND n.nspname = ANY(current_schemas(false))"))) {
        while (q.next()) {
            const QString tabella = Connessione::Identificatore(q.value(0).toString()) + QLatin1Char('.') + Connessione::Identificatore(q.value(1).toString());
            const QString colonna = Connessione::Identificatore(q.value(2).toString());
            // Names read from the catalogue, quoted: no outside text reaches the statement.
            istruzioni << QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), COALESCE((SELECT max(%3) FROM %1), 0) + 1, false)")
                              .arg(QString(tabella).replace(QLatin1Char('\''), QStringLiteral("''")),
                                   QString(q.value(2).toString()).replace(QLatin1Char('\''), QStringLiteral("''")), colonna);
        }
    }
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
    if (codice == QLatin1String("55P03") || codice == QLatin1String("40001") || codice == QLatin1String("40P01")
        || testo.contains(QLatin1String("database is locked")) || testo.contains(QLatin1String("database is busy")))
        return TipoErrore::Occupato;
    if (codice == QLatin1String("53100") || testo.contains(QLatin1String("database or disk is full")))
        return TipoErrore::DiscoPieno;
    if (codice == QLatin1String("25006") || testo.contains(QLatin1String("readonly database")))
        return TipoErrore::SolaLettura;
    return TipoErrore::Altro;
}

QSqlQuery Lettura(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    return q;
}

bool Esegui(QSqlQuery &query, const QVariantList &valori, QString *errore)
{
    for (const QVariant &v : valori)
        query.addBindValue(v);
    if (query.exec())
        return true;
    if (errore)
        *errore = TestoErrore(query.lastError());
    return false;
}

bool Esegui(QSqlQuery &query, const QString &sql, const QVariantList &valori, QString *errore)
{
    if (query.prepare(sql))
        return Esegui(query, valori, errore);
    if (errore)
        *errore = TestoErrore(query.lastError());
    return false;
}

QString TestoErrore(const QSqlError &errore)
{
    const QString testo = errore.databaseText().isEmpty() ? errore.text() : errore.databaseText();
    // SQLite: "NOT NULL constraint failed: Diario Clinico.Data"; the server: 'null value in
    // column "Data" of relation ...' or 'Key ("Codice")=(x) already exists'.
    auto colonne = [&](const QString &prefisso) {
        QStringList nomi = testo.mid(testo.indexOf(prefisso) + prefisso.size()).split(QLatin1String(", "));
        for (QString &n : nomi)
            n = n.mid(n.lastIndexOf(QLatin1Char('.')) + 1).trimmed();
        return nomi.join(QLatin1String(", "));
    };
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
        return QStringLiteral("Errore dell'archivio: ") + testo;
    }
}

bool RegistraFunzioni(QSqlDatabase &db)
{
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return false;
    auto *handle = *static_cast<sqlite3 *const *>(h.data());
    if (!handle)
        return false;
    return sqlite3_create_function_v2(handle, "piega", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      funzionePiega, nullptr, nullptr, nullptr)
           == SQLITE_OK;
}

QSqlDatabase Apri(const QString &nomeConnessione, const QString &file, QString *errore)
{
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
            if (messaggio.isEmpty() && !RegistraFunzioni(db))
                messaggio = QStringLiteral("Impossibile registrare le funzioni SQL");
            if (messaggio.isEmpty())
                return db;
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
        QSqlDatabase db = QSqlDatabase::database(nomeConnessione, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(nomeConnessione);
}

QList<Colonna> ColonneTabella(const QSqlDatabase &db, const QString &tabella, QString *errore, QString *nomeEsatto)
{
    if (nomeEsatto)
        *nomeEsatto = tabella;
    QList<Colonna> colonne;
    const qsizetype punto = tabella.indexOf(QLatin1Char('.'));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const bool server = SuServer(db);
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
        c.tipo = server ? tipoDichiarato(q.value(1).toString()) : q.value(1).toString();
        c.nonNullo = server ? q.value(2).toBool() : q.value(2).toInt() != 0;
        c.predefinitoSql = server ? predefinitoServer(q.value(3).toString()) : q.value(3).toString();
        c.predefinito = valorePredefinito(c.predefinitoSql);
        c.chiave = q.value(4).toInt();
        colonne.append(c);
    }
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
        if (t.startsWith(QLatin1String("--")) || (t.isEmpty() && istruzione.isEmpty()))
            continue;
        istruzione += riga + QLatin1Char('\n');
        if (t.endsWith(QLatin1Char(';'))) {
            const QString inizio = istruzione.trimmed().left(6).toUpper();
            if (inizio == QLatin1String("CREATE") || inizio == QLatin1String("ALTER "))
                istruzione = Ddl(db, istruzione);
            if (!q.exec(istruzione)) {
                if (errore)
                    *errore = q.lastError().text() + QStringLiteral("\n") + istruzione;
                return false;
            }
            istruzione.clear();
        }
    }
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
    if (!query.isActive() || !query.first())
        return;
    do
        lista << query.value(campo).toString();
    while (query.next());
}
