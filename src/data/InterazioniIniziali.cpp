/*
 * Fills the "Interazioni Iniziali" table from a CSV compiled into the program's resources. Carica
 * reads the file with LettoreCSV and checks for the five columns it needs. It then validates each
 * record's two groups of ATC codes and its three text fields, and inserts one row per pair of
 * codes through one prepared statement. Any invalid record or failed insert stops the load at
 * once; rows already inserted are left to the caller's transaction.
 */
#include "data/InterazioniIniziali.h"

#include "data/Connessione.h"
#include "data/LettoreCSV.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace InterazioniIniziali {

namespace {
const QString fileDati = QStringLiteral(":/riferimenti/InterazioniIniziali.csv");

// Lets every failure path set the optional error text and return false in one statement.
bool fallisci(QString *errore, const QString &testo)
{
    if (errore)
        *errore = testo;
    return false;
}

// "C10AA01 C10BA02": the codes of a group, in capitals; false for anything that is
// not the beginning of an ATC code.
bool codici(const QString &testo, QStringList *lista)
{
    // The pattern is one letter and two digits, optionally followed by a letter, a second letter
    // and two digits. So "C10" and "C10AA01" pass, while "C1" and "C10A0" do not.
    static const QRegularExpression atc(QStringLiteral("^[A-Z][0-9]{2}([A-Z]([A-Z]([0-9]{2})?)?)?$"));
    *lista = testo.toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &c : std::as_const(*lista))
        if (!atc.match(c).hasMatch())
            return false;
    // An empty or all-blank group is refused: split drops empty parts and leaves an empty list.
    return !lista->isEmpty();
}
}

QString NomeTabella()
{
    return QStringLiteral("tabella iniziale di Velmora (elenco ad alta priorità di Phansalkar et al., JAMIA 2012, "
                          "e controindicazioni delle schede tecniche)");
}

QString TestoLicenza()
{
    return QStringLiteral(
        "Tabella iniziale delle interazioni (Farmaci.db, \"Interazioni Iniziali\")\n"
        "----------------------------------------------------------------------\n\n"
        "Coppie di farmaci per codice o classe ATC, ciascuna con gravità e fonte, scritte dagli\n"
        "sviluppatori del programma: le 15 interazioni ad alta priorità per le cartelle cliniche\n"
        "elettroniche (Phansalkar S. et al., J Am Med Inform Assoc 2012;19(5):735-743) e alcune\n"
        "controindicazioni delle schede tecniche di farmaci comuni in medicina generale. Non è un\n"
        "elenco completo: serve finché non si importa la tabella delle interazioni del fornitore\n"
        "dei dati, che da quel momento viene usata al suo posto.\n\n");
}

QString NomeTabellaFornitore() { return QStringLiteral("tabella delle interazioni del fornitore dei dati"); }

bool Carica(QSqlDatabase &db, const QString &cartellaRiferimenti, QString *errore)
{
    // The rows come from the resource path in fileDati, so the folder argument plays no part.
    Q_UNUSED(cartellaRiferimenti)
    LettoreCSV csv;
    if (!csv.Apri(fileDati, errore) || !csv.Richiedi({"atc1", "atc2", "gravita", "descrizione", "fonte"}, errore))
        return false;
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO \"Interazioni Iniziali\" (\"ATC1\", \"ATC2\", \"Gravita\", \"Descrizione\", "
                                  "\"Fonte\") VALUES (?, ?, ?, ?, ?)")))
        return fallisci(errore, q.lastError().text());
    // The header counts as 1, so the first record is reported as 2. Records that Prossima skips as
    // blank are not counted.
    int riga = 1;
    while (csv.Prossima()) {
        ++riga;
        QStringList uno, due;
        const QString gravita = csv.Valore(QStringLiteral("gravita")).trimmed();
        const QString descrizione = csv.Valore(QStringLiteral("descrizione")).trimmed();
        const QString fonte = csv.Valore(QStringLiteral("fonte")).trimmed();
        if (!codici(csv.Valore(QStringLiteral("atc1")), &uno) || !codici(csv.Valore(QStringLiteral("atc2")), &due)
            || gravita.isEmpty() || descrizione.isEmpty() || fonte.isEmpty())
            return fallisci(errore, QStringLiteral("Riga %1 della tabella iniziale delle interazioni non valida").arg(riga));
        // A group paired with itself (drugs that must not go together) gives each pair once.
        QSet<QPair<QString, QString>> fatte;
        for (const QString &a : std::as_const(uno))
            for (const QString &b : std::as_const(due)) {
                // The comma expression always yields true, so only the reversed-pair test can
                // skip. The pair is recorded, then written unless its mirror already was. Example:
                // the group "A B" against itself writes (A,A), (A,B) and (B,B), and skips (B,A).
                if (fatte.contains({b, a}) || !(fatte.insert({a, b}), true))
                    continue;
                QString motivo;
                if (!Connessione::Esegui(q, {a, b, gravita, descrizione, fonte}, &motivo))
                    return fallisci(errore, motivo);
            }
    }
    // An unclosed quote swallows the rest of the text into one record, so it can only be seen once
    // the loop has ended.
    if (csv.Errore())
        return fallisci(errore, QStringLiteral("Virgolette non chiuse nella tabella iniziale delle interazioni"));
    return true;
}
}
