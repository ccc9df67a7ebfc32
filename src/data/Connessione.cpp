#include "Connessione.h"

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
    const QByteArray piegato = Connessione::Piega(QString::fromUtf8(testo)).toUtf8();
    sqlite3_result_text(ctx, piegato.constData(), int(piegato.size()), SQLITE_TRANSIENT);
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
            for (const char *pragma : {"PRAGMA foreign_keys=ON", "PRAGMA journal_mode=WAL",
                                       "PRAGMA synchronous=FULL", "PRAGMA busy_timeout=10000"}) {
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
