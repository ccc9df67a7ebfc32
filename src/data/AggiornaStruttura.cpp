/*
 * Brings an older archive's clinical and drug databases to the current layout in a fixed order.
 * First comes a table of conditional column changes, each compared with the declared column type
 * and skipped when already in place. Then come the tables and indexes the embedded schema declares
 * IF NOT EXISTS, the initial interaction table when it was missing, and the registered versioned
 * steps in ascending order, each committed with its version number. Every change runs in its own
 * transaction through inTransazione, so a failure rolls back only that change and stops the
 * sequence. Aggiorna does not itself check for a newer archive; ArchivioPiuRecente answers that
 * separately.
 */
#include "data/AggiornaStruttura.h"

#include "data/Connessione.h"
#include "data/ConnessioneServer.h"
#include "data/InterazioniIniziali.h"
#include "data/SqlTransaction.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {

// One column change: either make the column text of the given width, or add it
// with the given type when it is missing. The update runs after the change.
struct Modifica
{
    // The table name as the schema writes it; istruzioni quotes it with
    // Connessione::Identificatore before building any statement.
    const char *tabella;
    // Matched without regard to case against the table's declared columns.
    const char *colonna;
    int larghezzaTesto;        // > 0: make text(n) when the column is not text
    const char *tipoAggiunto;  // otherwise: the column's type when it is missing
    const char *aggiornamento; // extra update after adding, or nullptr
};

// Type names of the added columns: booleans 0/1 never null, byte and long as integers.
#define BOOLEANO "BOOLEAN NOT NULL DEFAULT 0"

// Applied in this order, each entry in its own transaction. For Fatture.CAP, a missing column gets
// VARCHAR(6), any text type stays as it is, and any other type is copied into a new VARCHAR(6).
// The ModalitaPrescrizione update also zeroes CodicePA on every row, and it runs only in the pass
// that adds ModalitaPrescrizione.
const Modifica modificheCartellaClinica[] = {
    {"Fatture", "CAP", 6, nullptr, nullptr},
    {"Fatture", "EsenteIVA", 0, BOOLEANO, nullptr},
    {"Fatture", "BolloEsenteIVA", 0, BOOLEANO, nullptr},
    {"Terapie", "IndiceNota", 0, "SMALLINT", nullptr},
    {"Medici", "CodiceASL", 6, nullptr, nullptr},
    {"Medici", "CodiceINPS", 30, nullptr, nullptr},
    {"Medici", "CodiceINAIL", 30, nullptr, nullptr},
    {"Fatture", "CodiceFiscale", 0, "VARCHAR(30)", nullptr},
    {"Medici", "Timbro", 0, "TEXT", nullptr},
    {"Terapie", "EsenzionePerReddito", 0, BOOLEANO, nullptr},
    {"Terapie", "CodicePA", 0, "INTEGER", nullptr},
    {"Terapie", "ModalitaPrescrizione", 0, "SMALLINT",
     "UPDATE \"Terapie\" SET \"ModalitaPrescrizione\" = 0, \"CodicePA\" = 0"},
    {"RicetteLibere", "EsenzionePerReddito", 0, BOOLEANO, nullptr},
    {"Richieste ed Accertamenti", "EsenzionePerReddito", 0, BOOLEANO, nullptr},
};

// The DescrizionePiegata update holds two statements separated by ";\n"; istruzioni splits them,
// so the index is created only in the pass that adds the column.
const Modifica modificheFarmaci[] = {
    {"Farmaci", "TemperaturaConservazione", 2, nullptr, nullptr},
    {"Farmaci", "DittaProduttrice", 4, nullptr, nullptr},
    {"Ditte Produttrici", "CodiceDitta", 6, nullptr, nullptr},
    {"Farmaci", "DescrizionePiegata", 0, "VARCHAR(100)",
     "UPDATE \"Farmaci\" SET \"DescrizionePiegata\" = piega(\"Descrizione\");\n"
     "CREATE INDEX \"Farmaci_DescrizionePiegata\" ON \"Farmaci\"(\"DescrizionePiegata\")"},
};

#undef BOOLEANO

// The statements a change needs; empty when the archive already has the layout.
QStringList istruzioni(QSqlDatabase &db, const Modifica &m)
{
    const QString tabella = QString::fromLatin1(m.tabella);
    const QString colonna = QString::fromLatin1(m.colonna);
    // A missing table yields no statements, so archives without that table are left alone.
    if (!Struttura::EsisteTabella(db, tabella))
        return {};
    const std::optional<QString> tipo = Struttura::TipoColonna(db, tabella, colonna);
    const QString t = Connessione::Identificatore(tabella);
    const QString c = Connessione::Identificatore(colonna);
    if (m.larghezzaTesto > 0) {
        const QString tipoTesto = QStringLiteral("VARCHAR(%1)").arg(m.larghezzaTesto);
        if (!tipo)   // an archive without the column gets it as it should be
            return {QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(t, c, tipoTesto)};
        // Any text type counts as done, whatever its width: a VARCHAR(4) is not widened to the
        // requested width.
        if (Struttura::TipoTesto(*tipo))
            return {};
        // A non-text column is replaced in four steps: it is renamed to <name>_OLD, re-added as
        // text, filled by copying the old values over, and then the old column is dropped.
        const QString vecchia = Connessione::Identificatore(colonna + QStringLiteral("_OLD"));
        return {QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(t, c, vecchia),
                QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(t, c, tipoTesto),
                QStringLiteral("UPDATE %1 SET %2 = %3").arg(t, c, vecchia),
                QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(t, vecchia)};
    }
    // In the add branch, an existing column of any type is left as it is.
    if (tipo)
        return {};
    QStringList l{QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(t, c, QString::fromLatin1(m.tipoAggiunto))};
    if (m.aggiornamento)
        l << QString::fromLatin1(m.aggiornamento).split(QStringLiteral(";\n"));
    return l;
}

// Runs the work in one transaction; on failure rolls it back and answers the message.
bool inTransazione(QSqlDatabase &db, const std::function<bool(QString *)> &lavoro, QString *errore)
{
    SqlTransaction transazione(db);
    // Starts with the message from opening the transaction, so a failed begin is still reported
    // even though lavoro never runs.
    QString messaggio = transazione.errore();
    if (transazione.attiva() && lavoro(&messaggio) && transazione.commit())
        return true;
    // When lavoro failed without writing a message, or the commit failed, the transaction's own
    // error is reported.
    if (messaggio.isEmpty())
        messaggio = transazione.errore();
    if (errore)
        *errore = messaggio;
    return false;
}

bool esegui(QSqlDatabase &db, const QStringList &sql, QString *errore)
{
    QSqlQuery q(db);
    for (const QString &s : sql) {
        // Each statement goes through Connessione::Ddl for this connection before it runs; the
        // first failure stops the list and returns the driver's message.
        if (!q.exec(Connessione::Ddl(db, s))) {
            if (errore)
                *errore = q.lastError().text();
            return false;
        }
    }
    return true;
}

// Templated on the array length so both tables above go through one loop; a change with no
// statements opens no transaction.
template <std::size_t N>
bool applica(QSqlDatabase &db, const Modifica (&modifiche)[N], QString *errore)
{
    for (const Modifica &m : modifiche) {
        const QStringList sql = istruzioni(db, m);
        if (sql.isEmpty())
            continue;
        if (!inTransazione(db, [&](QString *e) { return esegui(db, sql, e); }, errore))
            return false;
    }
    return true;
}
}

namespace Struttura {

bool EsisteTabella(QSqlDatabase &db, const QString &tabella, const QString &schema)
{
    // Looks up "schema.table", for example "main.Fatture"; a table for which no columns come back
    // counts as missing.
    return !Connessione::ColonneTabella(db, schema + QLatin1Char('.') + tabella).isEmpty();
}

std::optional<QString> TipoColonna(QSqlDatabase &db, const QString &tabella, const QString &colonna,
                                   const QString &schema)
{
    // Returns the first column whose name matches without case.
    for (const Connessione::Colonna &c : Connessione::ColonneTabella(db, schema + QLatin1Char('.') + tabella))
        if (c.nome.compare(colonna, Qt::CaseInsensitive) == 0)
            return c.tipo;
    return std::nullopt;
}

bool TipoTesto(const QString &tipoDichiarato)
{
    // A substring test on the upper-cased declared type: "varchar(30)" and "CHARACTER VARYING"
    // count as text, while "INTEGER" and "SMALLINT" do not.
    const QString t = tipoDichiarato.toUpper();
    return t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT"))
           || t.contains(QLatin1String("CLOB"));
}

int LunghezzaColonna(QSqlDatabase &db, const QString &tabella, const QString &colonna, const QString &schema)
{
    const std::optional<QString> tipo = TipoColonna(db, tabella, colonna, schema);
    if (!tipo || !TipoTesto(*tipo))
        return 0;
    // Takes the first parenthesised integer, with spaces allowed: "VARCHAR( 12 )" gives 12, and
    // "TEXT" gives 0.
    static const QRegularExpression lunghezza(QStringLiteral("\\(\\s*([0-9]+)\\s*\\)"));
    const QRegularExpressionMatch m = lunghezza.match(*tipo);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

int Versione(QSqlDatabase &db) { return Connessione::Versione(db); }

bool ImpostaVersione(QSqlDatabase &db, int versione, QString *errore)
{
    return Connessione::ImpostaVersione(db, versione, errore);
}

namespace {
QList<Passo> &passiRegistrati()
{
    // A function-local static, so steps registered during start-up find the list already
    // constructed, whatever the order of initialisation.
    static QList<Passo> passi;
    return passi;
}
}

void RegistraPasso(const Passo &passo)
{
    // Registering again (a second start in the same process) replaces the step.
    QList<Passo> &passi = passiRegistrati();
    // The version is the key, so the list holds at most one step per version.
    for (Passo &p : passi)
        if (p.versione == passo.versione) {
            p = passo;
            return;
        }
    passi.append(passo);
}

const QList<Passo> &PassiVersione() { return passiRegistrati(); }

bool ArchivioPiuRecente(QSqlDatabase &cartellaClinica, QString *errore)
{
    // An archive at version 6 with VersioneSchema 5 answers true with the message; at 5 or below
    // it answers false and leaves errore as it was.
    const int versione = Versione(cartellaClinica);
    if (versione <= VersioneSchema)
        return false;
    if (errore)
        *errore = QStringLiteral("L'archivio è stato aggiornato da una versione più recente del programma "
                                 "(struttura %1, questo programma conosce fino alla %2): aggiornare il programma "
                                 "prima di aprirlo. L'archivio non è stato modificato.")
                      .arg(versione)
                      .arg(VersioneSchema);
    return true;
}

namespace {
// The tables (and their indexes) that later versions added to a file: the schema
// writes them "IF NOT EXISTS", so an older archive gets them as they are written there.
bool tabelleAggiunte(QSqlDatabase &db, const QString &nomeSchema, QString *errore)
{
    // The schema is read from the program's resources at ":/schema/<name>.sql".
    QFile schema(QStringLiteral(":/schema/%1.sql").arg(nomeSchema));
    if (!schema.open(QIODevice::ReadOnly)) {
        if (errore)
            *errore = QStringLiteral("Impossibile leggere lo schema di %1").arg(nomeSchema);
        return false;
    }
    // The multiline anchor takes only statements that begin a line with CREATE TABLE or CREATE
    // INDEX IF NOT EXISTS, each up to its first semicolon; plain CREATE TABLE lines are ignored.
    static const QRegularExpression aggiunta(QStringLiteral("^CREATE (TABLE|INDEX) IF NOT EXISTS [^;]*;"),
                                             QRegularExpression::MultilineOption);
    QStringList istruzioni;
    for (auto it = aggiunta.globalMatch(QString::fromUtf8(schema.readAll())); it.hasNext();)
        istruzioni << it.next().captured(0);
    // When no such statement is found, nothing runs and the answer is true.
    return istruzioni.isEmpty() || Connessione::EseguiScript(db, istruzioni.join(QLatin1Char('\n')), errore);
}
}

bool Aggiorna(QSqlDatabase &cartellaClinica, QSqlDatabase &farmaci, const QList<Passo> &passi, QString *errore)
{
    // On a server only the archive's owner changes its layout: the workstations' role
    // is told so and changes nothing.
    if (!Connessione::PuoAggiornareStruttura(cartellaClinica, VersioneSchema, errore))
        return false;
    // The starting interaction table is filled only where it was missing.
    const bool senzaInterazioniIniziali = Connessione::ColonneTabella(farmaci, QStringLiteral("Interazioni Iniziali")).isEmpty();
    // senzaInterazioniIniziali was read before tabelleAggiunte runs: if the Farmaci schema creates
    // that table, looking afterwards would find it present and the initial interactions would
    // never be loaded. The order is clinical column changes, drug column changes, each file's
    // added tables, then the interactions, and the first failure skips the rest.
    if (!applica(cartellaClinica, modificheCartellaClinica, errore) || !applica(farmaci, modificheFarmaci, errore)
        || !tabelleAggiunte(cartellaClinica, QStringLiteral("CartellaClinica"), errore)
        || !tabelleAggiunte(farmaci, QStringLiteral("Farmaci"), errore)
        || (senzaInterazioniIniziali
            && !inTransazione(farmaci, [&](QString *e) { return InterazioniIniziali::Carica(farmaci, QString(), e); }, errore)))
        return false;

    QList<Passo> ordinati = passi;
    // A stable sort, so steps of equal version keep the order they were passed in.
    std::stable_sort(ordinati.begin(), ordinati.end(),
                     [](const Passo &a, const Passo &b) { return a.versione < b.versione; });
    for (const Passo &p : ordinati) {
        // The version is read again on each pass because each successful step records its own. At
        // version 3 with steps 2, 4 and 5: step 2 is skipped, 4 runs and writes 4, then 5 runs and
        // writes 5.
        if (p.versione <= Versione(cartellaClinica))
            continue;
        const bool riuscito = inTransazione(cartellaClinica, [&](QString *e) {
            // NonNecessario counts as success, so the step's version is still recorded, in the
            // same transaction as its work.
            return p.esegui(cartellaClinica, e) != EsitoPasso::Fallito && ImpostaVersione(cartellaClinica, p.versione, e);
        }, errore);
        if (!riuscito)
            return false;
    }
    // Raises the version to VersioneSchema when no step reached it; this write runs outside any
    // transaction.
    if (Versione(cartellaClinica) < VersioneSchema)
        return ImpostaVersione(cartellaClinica, VersioneSchema, errore);
    return true;
}
}
