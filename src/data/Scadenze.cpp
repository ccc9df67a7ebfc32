/*
 * Builds the deadline list's filter in two forms and opens the deadline set with each patient's
 * name looked up per row. It also writes and removes the deadline that another record generates.
 * Testo and Accetta apply the same rule, once as text and once over a row, so the two must change
 * together. ScriviCollegata tries an update first and inserts only when no row matched, so writing
 * again for the same kind, record and patient changes that deadline instead of adding a second
 * one.
 */
#include "data/Scadenze.h"

#include "data/Connessione.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Scadenze {

QString Filtro::Testo() const
{
    // Example: IDPaziente 12 with nascondiRispettate gives "IDPaziente=12 AND Rispettata=False".
    // With tuttiPazienti and nothing hidden the text is empty.
    QString f = tuttiPazienti ? QString() : QStringLiteral("IDPaziente=") + QString::number(IDPaziente);
    if (nascondiRispettate) {
        if (!f.isEmpty())
            f += QStringLiteral(" AND ");
        f += QStringLiteral("Rispettata=False");
    }
    return f;
}

bool Filtro::Accetta(const RecordSet::Row &riga) const
{
    // Mirrors Testo on a row already loaded: the patient key is compared as an int, and a met flag
    // reading 0 counts as not met.
    if (!tuttiPazienti && riga.value(QStringLiteral("IDPaziente")).toInt() != IDPaziente)
        return false;
    return !nascondiRispettate || riga.value(QStringLiteral("Rispettata")).toInt() == 0;
}

bool Apri(RecordSet *scadenze, const QSqlDatabase &db)
{
    // The && short-circuits, so the set is opened only once the Paziente lookup field has been
    // added.
    return scadenze->addLookupField(QStringLiteral("Paziente"), QStringLiteral("IDPaziente"), db,
                                    QStringLiteral("SELECT \"Cognome\" || ' ' || \"Nome\" FROM \"Anagrafica\" "
                                                   "WHERE \"IDPaziente\" = ?"))
           && scadenze->open(db, QStringLiteral("SELECT * FROM \"Scadenze\""));
}

namespace {
QVariant dataISO(const QDate &d)
{
    // An invalid date is bound as a null variant, so the column becomes NULL; a valid one is
    // stored as ISO text such as "2024-03-05".
    return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
}
}

bool ScriviCollegata(const QSqlDatabase &db, int tipo, qint64 IDRecord, int IDPaziente, const QDate &data,
                     const QString &descrizione, QString *errore)
{
    QSqlQuery aggiorna(db);
    if (!Connessione::Esegui(aggiorna,
                             QStringLiteral("UPDATE \"Scadenze\" SET \"Data\" = ?, \"Descrizione\" = ? "
                                            "WHERE \"TipoRecordCollegato\" = ? AND \"IDRecordCollegato\" = ? AND \"IDPaziente\" = ?"),
                             {dataISO(data), descrizione, tipo, IDRecord, IDPaziente}, errore))
        return false;
    // A matched row keeps its Rispettata and Segnala values, because the update sets only the date
    // and the description.
    if (aggiorna.numRowsAffected() > 0)
        return true;
    QSqlQuery inserisci(db);
    // A new deadline starts not met (0) and flagged (1), with the same three keys the update
    // matched on.
    return Connessione::Esegui(inserisci,
                               QStringLiteral("INSERT INTO \"Scadenze\" (\"IDPaziente\", \"Data\", \"Descrizione\", "
                                              "\"Rispettata\", \"IDRecordCollegato\", \"TipoRecordCollegato\", \"Segnala\") "
                                              "VALUES (?, ?, ?, 0, ?, ?, 1)"),
                               {IDPaziente, dataISO(data), descrizione, IDRecord, tipo}, errore);
}

bool EliminaCollegata(const QSqlDatabase &db, int tipo, qint64 IDRecord, int IDPaziente, QString *errore)
{
    QSqlQuery q(db);
    // Deleting no rows is still a success, so a record without a deadline needs no check first.
    return Connessione::Esegui(q,
                               QStringLiteral("DELETE FROM \"Scadenze\" WHERE \"TipoRecordCollegato\" = ? "
                                              "AND \"IDRecordCollegato\" = ? AND \"IDPaziente\" = ?"),
                               {tipo, IDRecord, IDPaziente}, errore);
}
}
