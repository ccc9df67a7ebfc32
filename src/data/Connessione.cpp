#include "data/Connessione.h"

#include <QRegularExpression>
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

QString UgualeAncheNull(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QSQLITE") ? QStringLiteral("IS") : QStringLiteral("IS NOT DISTINCT FROM");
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

QList<Colonna> ColonneTabella(const QSqlDatabase &db, const QString &tabella, QString *errore)
{
    QList<Colonna> colonne;
    const qsizetype punto = tabella.indexOf(QLatin1Char('.'));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(punto < 0 ? QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)")
                        : QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?, ?)"));
    q.addBindValue(punto < 0 ? tabella : tabella.mid(punto + 1));
    if (punto >= 0)
        q.addBindValue(tabella.left(punto));
    if (!q.exec()) {
        if (errore)
            *errore = q.lastError().text();
        return colonne;
    }
    while (q.next()) {
        Colonna c;
        c.nome = q.value(0).toString();
        c.tipo = q.value(1).toString();
        c.nonNullo = q.value(2).toInt() != 0;
        c.predefinitoSql = q.value(3).toString();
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
