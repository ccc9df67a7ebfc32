/*
 * Wraps Connessione::Esegui in small readers: a list of (key, text) pairs, a list of texts, one
 * value, and a query left open as a dataset. It also provides the fixed lists from the lookups,
 * standards and patient-record databases, and the setup of a RecordSet on one patient's table.
 * std::nullopt means the query failed, with the reason in errore; an empty result is a valid
 * answer.
 */
#include "data/Elenchi.h"

#include "data/Connessione.h"
#include "data/RecordSet.h"
#include "data/UDatiStile.h"

#include <QSqlQuery>

std::optional<Elenco> LeggiElenco(const QSqlDatabase &db, const QString &sql, const QVariantList &valori, QString *errore)
{
    QSqlQuery q(db);
    // Each row is read once in order, so the query is forward-only.
    q.setForwardOnly(true);
    if (!Connessione::Esegui(q, sql, valori, errore))
        return std::nullopt;
    Elenco voci;
    // Column 0 is kept as a QVariant, so the key keeps its type; column 1 is turned into text.
    while (q.next())
        voci.append({q.value(0), q.value(1).toString()});
    return voci;
}

std::optional<QStringList> LeggiTesti(const QSqlDatabase &db, const QString &sql, const QVariantList &valori,
                                      QString *errore)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Connessione::Esegui(q, sql, valori, errore))
        return std::nullopt;
    QStringList testi;
    while (q.next())
        testi << q.value(0).toString();
    return testi;
}

std::optional<QVariant> LeggiValore(const QSqlDatabase &db, const QString &sql, const QVariantList &valori,
                                    QString *errore)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Connessione::Esegui(q, sql, valori, errore))
        return std::nullopt;
    // When no row comes back the optional holds a null QVariant, which keeps "no value" apart from
    // a failed query.
    return q.next() ? q.value(0) : QVariant();
}

bool ApriDataset(QSqlQuery &q, const QSqlDatabase &db, const QString &sql, const QVariantList &valori, QString *errore)
{
    // The query is not forward-only, so last() and first() can move it; it is left on its first
    // row, ready to read without next(). With no rows last() fails and the query is not moved.
    q = QSqlQuery(db);
    if (!Connessione::Esegui(q, sql, valori, errore))
        return false;
    if (q.last())
        q.first();
    return true;
}

std::optional<Elenco> ListaFissa(const QString &tabella, QString *errore)
{
    // The table name goes through Connessione::Identificatore before it enters the SQL; the rows
    // are ordered by ID.
    return LeggiElenco(DBLookups(),
                       QStringLiteral("SELECT \"ID\", \"Descrizione\" FROM %1 ORDER BY \"ID\"")
                           .arg(Connessione::Identificatore(tabella)),
                       {}, errore);
}

std::optional<Elenco> ElencoProvince(QString *errore)
{
    return LeggiElenco(DBStandards(),
                       QStringLiteral("SELECT \"IdProvincia\", \"SiglaProvincia\" FROM \"Provincie\" ORDER BY \"SiglaProvincia\""),
                       {}, errore);
}

std::optional<Elenco> ElencoRegioni(QString *errore)
{
    return LeggiElenco(DBStandards(), QStringLiteral("SELECT \"IDRegione\", \"Regione\" FROM \"Regioni\" ORDER BY \"Regione\""),
                       {}, errore);
}

std::optional<Elenco> ElencoMedici(QString *errore)
{
    // COALESCE keeps a doctor with no surname or first name in the list, with a blank in its
    // place, where a NULL part would make the whole text NULL.
    return LeggiElenco(DBCartella(),
                       QStringLiteral("SELECT \"IDMedico\", COALESCE(\"Cognome\", '') || ' ' || COALESCE(\"Nome\", '') AS \"Medico\" "
                                      "FROM \"Medici\" ORDER BY \"Medico\""),
                       {}, errore);
}

void AggiungiDescrizioneLista(RecordSet *rs, const QString &nome, const QString &campoChiave, const QString &tabella)
{
    // The added field shows the Descrizione that the table's ID = key query returns from the
    // lookups database.
    rs->addLookupField(nome, campoChiave, DBLookups(),
                       QStringLiteral("SELECT \"Descrizione\" FROM %1 WHERE \"ID\" = ?").arg(Connessione::Identificatore(tabella)));
}

bool ApriTabellaPaziente(RecordSet *rs, const QString &tabella, int IDPaziente, const QString &chiave)
{
    // The default IDPaziente gives new rows this patient, and the parameter binding limits the
    // opened rows to the same patient.
    rs->setTable(tabella, chiave);
    rs->setDefaultValue(QStringLiteral("IDPaziente"), IDPaziente);
    return rs->open(DBCartella(),
                    QStringLiteral("SELECT * FROM %1 WHERE \"IDPaziente\" = ?").arg(Connessione::Identificatore(tabella)),
                    {IDPaziente});
}
