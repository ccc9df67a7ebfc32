/*
 * Builds and inspects small test databases for the data-layer tests. apri keeps one DatabaseProva
 * per file name for the whole run, so every helper given the same name reaches the same database.
 * A fixed schema and rows are loaded once, and the tables can be dumped as text to compare before
 * and after a write. Faults are injected and removed as named triggers. Another helper checks that
 * the program's current patient and doctor survived a replacement of the archive.
 */
#include "DatiProva.h"

#include "DatabaseProva.h"
#include "core/UGlobal.h"
#include "data/Connessione.h"
#include "data/MedicoCorrente.h"
#include "data/PazienteAperto.h"
#include "data/UDatiStile.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <QtDebug>

#include <map>
#include <memory>

namespace {
// The database of each file name the tests use: the file itself, or a database of
// its own on the test server (VELMORA_TEST_BACKEND=postgresql).
QSqlDatabase apri(const QString &nomeConnessione, const QString &file, QString *errore)
{
    // Known by the file name and, on the server, by the database's name too, which is
    // what a connection tells as its databaseName().
    static std::map<QString, std::shared_ptr<DatabaseProva>> database;
    // operator[] inserts an empty pointer for a new name, so only the first call per file builds a
    // DatabaseProva.
    auto &d = database[file];
    if (!d) {
        d = std::make_shared<DatabaseProva>(file);
        // On the server the same object is also filed under its database name, so a connection's
        // databaseName() reaches it again.
        if (d->suServer() && d->pronto())
            database[d->server().database] = d;
    }
    // A DatabaseProva that failed stays in the map, so each later call with that name reports the
    // same reason.
    if (!d->pronto()) {
        *errore = d->motivo();
        return QSqlDatabase();
    }
    return d->Apri(nomeConnessione, errore);
}
}

namespace DatiProva {

QSqlDatabase Crea(const QString &nomeConnessione, const QString &file)
{
    QString errore;
    QSqlDatabase db = apri(nomeConnessione, file, &errore);
    if (!db.isOpen()) {
        qWarning("Archivio di prova non aperto: %s", qPrintable(errore));
        return db;
    }
    // Six patients, including accented and lower-case surnames and one NULL birth date; three
    // states; four history rows, three of them for patient 1.
    const char *schema = R"(
CREATE TABLE "Anagrafica" (
  "IDPaziente" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Cognome" VARCHAR(50) NOT NULL,
  "Nome" VARCHAR(50),
  "Data_Nascita" DATE,
  "Maschio" INTEGER DEFAULT 0
);
CREATE TABLE "ListaStatoPatologia" ("ID" INTEGER PRIMARY KEY, "Descrizione" VARCHAR(50));
CREATE TABLE "Anamnesi Remota" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "IdStato" INTEGER NOT NULL DEFAULT 1 CHECK ("IdStato" BETWEEN 1 AND 3),
  "Eta_insorgenza_AA" INTEGER DEFAULT 0,
  "Eta_insorgenza_MM" INTEGER DEFAULT (0),
  "Data_Ingresso" DATE,
  "Note" TEXT DEFAULT 'nessuna',
  "Registrato" TEXT DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE "Diario Clinico" (
  "IDDiario" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL,
  "IDRecordEvento" INTEGER NOT NULL,
  "CodiceEvento" INTEGER NOT NULL,
  "Descrizione" TEXT
);
INSERT INTO "Anagrafica" VALUES (1, 'Rossi', 'Mario', '1950-03-02', 1);
INSERT INTO "Anagrafica" VALUES (2, 'Zanetti', 'Anna', '1980-11-20', 0);
INSERT INTO "Anagrafica" VALUES (3, 'Àlvaro', 'Luca', NULL, 1);
INSERT INTO "Anagrafica" VALUES (4, 'alberti', 'Ida', '1965-07-14', 0);
INSERT INTO "Anagrafica" VALUES (5, 'Rossi', 'Luigi', '1972-01-09', 1);
INSERT INTO "Anagrafica" VALUES (6, 'Ébano', 'Eva', '1990-05-05', 0);
INSERT INTO "ListaStatoPatologia" VALUES (1, 'Risolto');
INSERT INTO "ListaStatoPatologia" VALUES (2, 'Attivo');
INSERT INTO "ListaStatoPatologia" VALUES (3, 'Cronico');
INSERT INTO "Anamnesi Remota" VALUES (1, 1, 2, 3, 2, '2001-04-10', 'asma', '2020-01-01 10:00:00');
INSERT INTO "Anamnesi Remota" VALUES (2, 1, 1, 0, 5, NULL, 'frattura', '2020-01-01 10:00:00');
INSERT INTO "Anamnesi Remota" VALUES (3, 1, 3, 10, 0, NULL, 'diabete', '2020-01-01 10:00:00');
INSERT INTO "Anamnesi Remota" VALUES (4, 2, 2, 0, 0, NULL, 'emicrania', '2020-01-01 10:00:00');
)";
    // Rows carry explicit keys, so AllineaNumerazione runs after the script. A failure is only
    // warned about, and the connection is still returned.
    if (!Connessione::EseguiScript(db, QString::fromUtf8(schema), &errore)
        || !Connessione::AllineaNumerazione(db, &errore))
        qWarning("Schema di prova non creato: %s", qPrintable(errore));
    return db;
}

QString Contenuto(const QSqlDatabase &db)
{
    // One [table] line, then one line per row with fields joined by |; e.g. Anagrafica row 3 gives
    // 3|Àlvaro|Luca|NULL|1. On SQLite sqlite_master also lists sqlite_sequence, so its counters
    // are dumped too.
    QStringList righe;
    QSqlQuery tabelle(db);
    // The server's key numbers are not rolled back with a failed write (a key may be
    // skipped, never reused): there the tables alone are compared.
    if (Connessione::SuServer(db))
        tabelle.exec(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema() ORDER BY tablename"));
    else
        tabelle.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    QStringList nomi;
    while (tabelle.next())
        nomi << tabelle.value(0).toString();
    for (const QString &nome : std::as_const(nomi)) {
        righe << QStringLiteral("[%1]").arg(nome);
        QSqlQuery q(db);
        // ORDER BY 1 sorts on the first column so the text does not depend on storage order.
        q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(nome));
        while (q.next()) {
            QStringList campi;
            for (int i = 0; i < q.record().count(); ++i)
                campi << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
            righe << campi.join(QLatin1Char('|'));
        }
    }
    return righe.join(QLatin1Char('\n'));
}

// Logs the statement with the driver's error and answers false when it fails.
bool Esegui(const QSqlDatabase &db, const QString &sql, const QVariantList &valori)
{
    QSqlQuery q(db);
    // The server prepares no definitions (CREATE, ALTER): a statement without values runs as it is.
    bool riuscito = false;
    if (valori.isEmpty()) {
        riuscito = q.exec(sql);
    } else {
        q.prepare(sql);
        for (const QVariant &v : valori)
            q.addBindValue(v);
        riuscito = q.exec();
    }
    if (!riuscito) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// Reaches the database by file name through apri, so it shares the cached DatabaseProva. The
// handle is scoped so it is released before Chiudi.
bool EseguiDaAltraPostazione(const QString &file, const QStringList &istruzioni, const QVariantList &valori)
{
    const QString nome = QStringLiteral("altraPostazione");
    bool ok = true;
    {
        QString errore;
        const QSqlDatabase db = apri(nome, file, &errore);
        if (!db.isOpen())
            qWarning("Altra postazione non aperta: %s", qPrintable(errore));
        ok = db.isOpen();
        for (const QString &sql : istruzioni)
            ok = ok && Esegui(db, sql, valori);
    }
    Connessione::Chiudi(nome);
    return ok;
}

// SQLite: one trigger that raises ABORT with the message. Server: a plpgsql function raising it,
// plus a row trigger that calls it; both are named nome. A condition adds WHEN, in parentheses on
// the server.
bool RifiutaScrittura(const QSqlDatabase &db, const QString &nome, const QString &tabella, const QString &evento,
                      const QString &condizione, const QString &messaggio)
{
    // The names and texts are the test's own, never a user's.
    if (!Connessione::SuServer(db))
        return Esegui(db, QStringLiteral("CREATE TRIGGER \"%1\" BEFORE %2 ON \"%3\" %4 BEGIN SELECT RAISE(ABORT, '%5'); END")
                              .arg(nome, evento, tabella,
                                   condizione.isEmpty() ? QString() : QStringLiteral("WHEN ") + condizione, messaggio));
    return Esegui(db, QStringLiteral("CREATE FUNCTION \"%1\"() RETURNS trigger LANGUAGE plpgsql AS "
                                     "$$ BEGIN RAISE EXCEPTION '%2'; END $$")
                          .arg(nome, messaggio))
           && Esegui(db, QStringLiteral("CREATE TRIGGER \"%1\" BEFORE %2 ON \"%3\" FOR EACH ROW %4 EXECUTE FUNCTION \"%1\"()")
                             .arg(nome, evento, tabella,
                                  condizione.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(condizione)));
}

// The server needs the table to drop the trigger, and drops the function after it.
bool TogliRifiuto(const QSqlDatabase &db, const QString &nome, const QString &tabella)
{
    if (!Connessione::SuServer(db))
        return Esegui(db, QStringLiteral("DROP TRIGGER \"%1\"").arg(nome));
    return Esegui(db, QStringLiteral("DROP TRIGGER \"%1\" ON \"%2\"").arg(nome, tabella))
           && Esegui(db, QStringLiteral("DROP FUNCTION \"%1\"()").arg(nome));
}

// Checked in order, answering the first failure: a valid patient row with that surname, a male
// patient, then a doctor row matching IDMedicoCorrente.
QString PazienteEMedicoPersi(const QString &cognome)
{
    if (!DatiPaziente().qAnagrafica.isValid()
        || DatiPaziente().qAnagrafica.value(QStringLiteral("Cognome")).toString() != cognome)
        return QStringLiteral("il paziente %1 non è più quello corrente").arg(cognome);
    if (!DatiPaziente().ISMaschio())
        return QStringLiteral("il sesso del paziente non è più letto");
    if (!DatiMedico().qMedici.isValid() || DatiMedico().qMedici.value(QStringLiteral("IDMedico")).toInt() != IDMedicoCorrente)
        return QStringLiteral("il medico non è più quello collegato");
    return {};
}
}
