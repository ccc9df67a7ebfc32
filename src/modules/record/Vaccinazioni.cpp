/*
 * Holds the vaccination rules and queries that need no widget: the state text and the state
 * derived from the doses, adding missing vaccination rows, keeping deadlines and diary entries in
 * step with administrations, opening the record sets, and a layout step that adds NumeroDosi to
 * the vaccine list. The writing functions use the database handle they are given, so a caller can
 * run them inside its own write. They stop at the first failing statement, fill errore when it is
 * given, and return false. The openers read from DBCartella and DBLookups.
 */
#include "modules/record/Vaccinazioni.h"

#include "data/AggiornaStruttura.h"
#include "data/Connessione.h"
#include "data/DiarioClinico.h"
#include "data/Scadenze.h"
#include "data/UDatiStile.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Vaccinazioni {

QString TestoStato(int stato)
{
    // Any value other than In corso or Effettuata, including unknown ones, reads "Non effettuata".
    switch (stato) {
    case svInCorso:
        return QStringLiteral("In corso");
    case svEffettuata:
        return QStringLiteral("Effettuata");
    default:
        return QStringLiteral("Non effettuata");
    }
}

EsitoStato RegolaStato(const QList<Somministrazione> &somministrazioni, int stato, const QDate &data)
{
    // The given state and date are the answer when the list is empty.
    EsitoStato esito{stato, data};
    bool completa = false;
    QDate ultima;
    for (const Somministrazione &s : somministrazioni) {
        // Only doses 5, doseUnica (6) and doseRichiamo (7) complete a vaccination. Any other dose
        // is skipped here but still makes the list non-empty, which leads to "In corso".
        if (s.dose < 5 || s.dose > doseRichiamo)
            continue;
        // The latest by date; a dose without a date gives way to any dated one.
        if (!completa)
            ultima = s.data;
        else if (s.data.isValid() && (!ultima.isValid() || s.data > ultima))
            ultima = s.data;
        completa = true;
    }
    if (completa)
        esito = {svEffettuata, ultima};
    else if (!somministrazioni.isEmpty())
        esito = {svInCorso, QDate()};
    // This also clears the date the caller passed with Non effettuata when there are no doses.
    if (esito.stato == svNonEffettuata)
        esito.data = QDate();
    return esito;
}

QString DescrizioneScadenza(const QString &nomeVaccino) { return QStringLiteral("Vaccinazione ") + nomeVaccino; }


bool AggiungiMancanti(const QSqlDatabase &db, int IDPaziente, int *aggiunte, QString *errore)
{
    QSqlQuery q(db);
    // One INSERT…SELECT adds all missing rows together; the patient's key is bound twice. The CAST
    // gives the selected parameter an integer type. The 0 is svNonEffettuata.
    if (!Connessione::Esegui(
            q,
            QStringLiteral("INSERT INTO \"Vaccinazioni\" (\"IDPaziente\", \"IDVaccino\", \"Stato\") "
                           "SELECT CAST(? AS INTEGER), l.\"IDVaccino\", 0 FROM \"ListaVaccini\" l WHERE NOT EXISTS "
                           "(SELECT 1 FROM \"Vaccinazioni\" v WHERE v.\"IDPaziente\" = ? AND v.\"IDVaccino\" = l.\"IDVaccino\")"),
            {IDPaziente, IDPaziente}, errore))
        return false;
    if (aggiunte)
        *aggiunte = qMax(0, q.numRowsAffected());
    return true;
}

bool ScriviScadenze(const QSqlDatabase &db, int IDPaziente, const QString &nomeVaccino, const RecordSet &somministrazioni,
                    const QVariantList &eliminate, QString *errore)
{
    // Deadlines of deleted administrations are removed first, found by kind, key and patient.
    for (const QVariant &chiave : eliminate)
        if (!Scadenze::EliminaCollegata(db, Scadenze::trSomministrazione, chiave.toLongLong(), IDPaziente, errore))
            return false;
    for (int p = 0; p < somministrazioni.count(); ++p) {
        const RecordSet::Row r = somministrazioni.rowAt(p);
        const qint64 chiave = r.value(QStringLiteral("IDSomministrazione")).toLongLong();
        const QDate prossima = r.date(QStringLiteral("DataSuccessivaSomministrazione"));
        // A deadline is written only when the row is ticked and has a valid next date. Otherwise
        // any deadline for that row is removed, so clearing either the tick or the date removes
        // it.
        const bool ok = r.value(QStringLiteral("InserisciInScadenze")).toInt() != 0 && prossima.isValid()
                            ? Scadenze::ScriviCollegata(db, Scadenze::trSomministrazione, chiave, IDPaziente, prossima,
                                                        DescrizioneScadenza(nomeVaccino), errore)
                            : Scadenze::EliminaCollegata(db, Scadenze::trSomministrazione, chiave, IDPaziente, errore);
        if (!ok)
            return false;
    }
    return true;
}

bool AggiornaDiario(const QSqlDatabase &db, int IDPaziente, QString *errore)
{
    // Every administration of the patient, with its vaccine's name, from a three-table join
    // written in the WHERE clause.
    RecordSet righe;
    const bool letto = righe.open(db, QStringLiteral(
        "SELECT Somm.\"IDNumeroDose\", Somm.\"DataSomministrazione\", \"ListaVaccini\".\"Nome\" AS \"VaccinazioneStr\", "
        "Somm.\"IDSomministrazione\" FROM \"Vaccinazioni\", \"Somministrazioni Vaccinazioni\" AS Somm, \"ListaVaccini\" "
        "WHERE (\"Vaccinazioni\".\"IDPaziente\" = ?) AND (\"Vaccinazioni\".\"IDVaccinazione\" = Somm.\"IDVaccinazione\") "
        "AND (\"Vaccinazioni\".\"IDVaccino\" = \"ListaVaccini\".\"IDVaccino\")"), {IDPaziente});
    if (!letto) {
        if (errore)
            *errore = righe.lastError();
        return false;
    }
    // The rows are matched by IDSomministrazione and dated by DataSomministrazione, under the kind
    // ceSomministrazione, with no list of deleted keys.
    return AggiornaDiarioClinico(db, IDPaziente, righe, QStringLiteral("IDSomministrazione"),
                                 QStringLiteral("DataSomministrazione"), true, ceSomministrazione, {}, nullptr, errore);
}

namespace {
// The starting list as it shipped before it had the doses (same keys and names).
const struct { int id; const char *nome; int dosi; } dosiIniziali[] = {
    {1, "Anti-poliomielite", 5}, {2, "Anti-difterica", 5}, {3, "Anti-tetanica", 5}, {4, "Anti-epatite B", 3},
    {5, "Anti-pertosse", 5}, {6, "Anti-Haemophilus influenzae tipo b", 3}, {7, "Anti-morbillo", 2},
    {8, "Anti-rosolia", 2}, {9, "Anti-parotite", 2}, {10, "Anti-varicella", 2}, {11, "Anti-pneumococcica", 3},
    {12, "Anti-meningococcica B", 3}, {13, "Anti-meningococcica C", 1}, {14, "Anti-meningococcica ACWY", 1},
    {15, "Anti-rotavirus", 2}, {16, "Anti-papillomavirus (HPV)", 2}, {17, "Anti-epatite A", 2},
    {18, "Anti-influenzale", 1}, {19, "Anti-herpes zoster", 2},
};

Struttura::EsitoPasso dosiVaccini(QSqlDatabase &db, QString *errore)
{
    // When the column is already there, the step reports NonNecessario, so running it again
    // changes nothing.
    if (Struttura::TipoColonna(db, QStringLiteral("ListaVaccini"), QStringLiteral("NumeroDosi"), QStringLiteral("Lookups")))
        return Struttura::EsitoPasso::NonNecessario;
    QSqlQuery q(db);
    // A definition is not a statement the server prepares: it runs as it is.
    if (!q.exec(Connessione::Ddl(db, QStringLiteral("ALTER TABLE \"Lookups\".\"ListaVaccini\" ADD COLUMN \"NumeroDosi\" INTEGER")))) {
        if (errore)
            *errore = Connessione::TestoErrore(q.lastError());
        return Struttura::EsitoPasso::Fallito;
    }
    // Each UPDATE needs both the key and the name to match. A vaccine the practice renamed, or one
    // added later, keeps NumeroDosi null, which the list's "Dosi" column shows as the bare count.
    for (const auto &v : dosiIniziali)
        if (!Connessione::Esegui(
                q, QStringLiteral("UPDATE \"Lookups\".\"ListaVaccini\" SET \"NumeroDosi\" = ? WHERE \"IDVaccino\" = ? AND \"Nome\" = ?"),
                {v.dosi, v.id, QString::fromUtf8(v.nome)}, errore))
            return Struttura::EsitoPasso::Fallito;
    return Struttura::EsitoPasso::Eseguito;
}
}

bool ApriElencoVaccinazioni(RecordSet *rs, int IDPaziente)
{
    // The writable table and its key are set apart from the display query, whose joined columns
    // come from ListaVaccini.
    rs->setTable(QStringLiteral("Vaccinazioni"), QStringLiteral("IDVaccinazione"));
    const bool letto = rs->open(DBCartella(),
                                QStringLiteral("SELECT v.*, l.\"Nome\" AS \"Vaccinazione\", l.\"Obbligatorio\" AS "
                                               "\"Obbligatorio\", l.\"NumeroDosi\" AS \"NumeroDosi\" "
                                               "FROM \"Vaccinazioni\" v JOIN \"ListaVaccini\" l "
                                               "ON l.\"IDVaccino\" = v.\"IDVaccino\" WHERE v.\"IDPaziente\" = ?"),
                                {IDPaziente});
    // The count is looked up per row by IDVaccinazione. The lookup is added even when the open
    // failed.
    rs->addLookupField(QStringLiteral("Somministrate"), QStringLiteral("IDVaccinazione"), DBCartella(),
                       QStringLiteral("SELECT count(*) FROM \"Somministrazioni Vaccinazioni\" WHERE \"IDVaccinazione\" = ?"));
    return letto;
}

bool ApriSomministrazioni(RecordSet *rs, const QVariant &IDVaccinazione)
{
    rs->setTable(QStringLiteral("Somministrazioni Vaccinazioni"), QStringLiteral("IDSomministrazione"));
    // Rows added to this set take the vaccination's key.
    rs->setDefaultValue(QStringLiteral("IDVaccinazione"), IDVaccinazione);
    const bool letto = rs->open(DBCartella(),
                                QStringLiteral("SELECT * FROM \"Somministrazioni Vaccinazioni\" WHERE \"IDVaccinazione\" = ?"),
                                {IDVaccinazione});
    // The dose and reaction texts come from the lookups database, keyed by the row's ids.
    rs->addLookupField(QStringLiteral("Dose"), QStringLiteral("IDNumeroDose"), DBLookups(),
                       QStringLiteral("SELECT \"Descrizione\" FROM \"ListaDosiVaccinazione\" WHERE \"IDNumeroDoseVaccinazione\" = ?"));
    rs->addLookupField(QStringLiteral("Reazione"), QStringLiteral("IDReazioneVaccinazione"), DBLookups(),
                       QStringLiteral("SELECT \"Descrizione\" FROM \"ListaReazioniVaccinazione\" "
                                      "WHERE \"IDReazioneVaccinazione\" = ?"));
    return letto;
}

std::optional<QVariant> VaccinazioneDiSomministrazione(qint64 IDSomministrazione, int IDPaziente, QString *errore)
{
    QSqlQuery q(DBCartella());
    // Only one value is read, so the query does not need to move backwards.
    q.setForwardOnly(true);
    if (!Connessione::Esegui(q,
                             QStringLiteral("SELECT s.\"IDVaccinazione\" FROM \"Somministrazioni Vaccinazioni\" s "
                                            "JOIN \"Vaccinazioni\" v ON v.\"IDVaccinazione\" = s.\"IDVaccinazione\" "
                                            "WHERE s.\"IDSomministrazione\" = ? AND v.\"IDPaziente\" = ?"),
                             {IDSomministrazione, IDPaziente}, errore))
        return std::nullopt;
    // No row gives an invalid QVariant, which the caller reads as "not this patient's"; an error
    // gives nullopt.
    return q.next() ? q.value(0) : QVariant();
}

// Registers dosiVaccini as layout step 5.
void RegistraPassiStruttura() { Struttura::RegistraPasso({5, dosiVaccini}); }
}
