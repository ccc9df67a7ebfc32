#include "modules/record/Vaccinazioni.h"

#include "data/AggiornaStruttura.h"
#include "data/Connessione.h"
#include "data/DiarioClinico.h"
#include "data/Scadenze.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Vaccinazioni {

QString TestoStato(int stato)
{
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
    EsitoStato esito{stato, data};
    bool completa = false;
    QDate ultima;
    for (const Somministrazione &s : somministrazioni) {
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
    if (esito.stato == svNonEffettuata)
        esito.data = QDate();
    return esito;
}

QString DescrizioneScadenza(const QString &nomeVaccino) { return QStringLiteral("Vaccinazione ") + nomeVaccino; }

namespace {
bool fallito(const QSqlQuery &q, QString *errore)
{
    if (errore)
        *errore = RecordSet::errorText(q.lastError());
    return false;
}
}

bool AggiungiMancanti(const QSqlDatabase &db, int IDPaziente, int *aggiunte, QString *errore)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO \"Vaccinazioni\" (\"IDPaziente\", \"IDVaccino\", \"Stato\") "
                             "SELECT CAST(? AS INTEGER), l.\"IDVaccino\", 0 FROM \"ListaVaccini\" l WHERE NOT EXISTS "
                             "(SELECT 1 FROM \"Vaccinazioni\" v WHERE v.\"IDPaziente\" = ? AND v.\"IDVaccino\" = l.\"IDVaccino\")"));
    q.addBindValue(IDPaziente);
    q.addBindValue(IDPaziente);
    if (!q.exec())
        return fallito(q, errore);
    if (aggiunte)
        *aggiunte = qMax(0, q.numRowsAffected());
    return true;
}

bool ScriviScadenze(const QSqlDatabase &db, int IDPaziente, const QString &nomeVaccino, const RecordSet &somministrazioni,
                    const QVariantList &eliminate, QString *errore)
{
    for (const QVariant &chiave : eliminate)
        if (!Scadenze::EliminaCollegata(db, Scadenze::trSomministrazione, chiave.toLongLong(), IDPaziente, errore))
            return false;
    for (int p = 0; p < somministrazioni.count(); ++p) {
        const RecordSet::Row r = somministrazioni.rowAt(p);
        const qint64 chiave = r.value(QStringLiteral("IDSomministrazione")).toLongLong();
        const QDate prossima = r.date(QStringLiteral("DataSuccessivaSomministrazione"));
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
    if (Struttura::TipoColonna(db, QStringLiteral("ListaVaccini"), QStringLiteral("NumeroDosi"), QStringLiteral("Lookups")))
        return Struttura::EsitoPasso::NonNecessario;
    QSqlQuery q(db);
    if (!q.exec(Connessione::Ddl(db, QStringLiteral("ALTER TABLE \"Lookups\".\"ListaVaccini\" ADD COLUMN \"NumeroDosi\" INTEGER")))) {
        fallito(q, errore);
        return Struttura::EsitoPasso::Fallito;
    }
    q.prepare(QStringLiteral("UPDATE \"Lookups\".\"ListaVaccini\" SET \"NumeroDosi\" = ? WHERE \"IDVaccino\" = ? AND \"Nome\" = ?"));
    for (const auto &v : dosiIniziali) {
        q.addBindValue(v.dosi);
        q.addBindValue(v.id);
        q.addBindValue(QString::fromUtf8(v.nome));
        if (!q.exec()) {
            fallito(q, errore);
            return Struttura::EsitoPasso::Fallito;
        }
    }
    return Struttura::EsitoPasso::Eseguito;
}
}

void RegistraPassiStruttura() { Struttura::RegistraPasso({5, dosiVaccini}); }
}
