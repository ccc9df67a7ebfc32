/*
 * Attaches looked-up text columns to RecordSet lists, opens the clinical record's lists, and reads
 * the entries of its drop-downs. Problem texts come from the catalogue table through
 * DBStandards(). Exemptions and history rows use DBCartella(), and the vaccination lists use
 * DBLookups(). Each opener sets its table and defaults so that rows appended later are written to
 * the right table with the right owner.
 */
#include "modules/record/DatiCartella.h"

#include "data/Connessione.h"
#include "data/RecordSet.h"
#include "data/UDatiStile.h"

#include <QSqlQuery>

void AggiungiProblemaCIM(RecordSet *rs, const QString &campoChiave)
{
    // The SQL concatenation yields " (code) description" with a leading blank, looked up by the
    // catalogue ID held in campoChiave.
    rs->addLookupField(QStringLiteral("Problema"), campoChiave, DBStandards(),
                       QStringLiteral("SELECT ' (' || \"Cod_CIM\" || ') ' || \"Descrizione\" FROM \"PatologieCIM\" "
                                      "WHERE \"ID\" = ?"));
}

namespace DatiCartella {

void AggiungiProblemaVisita(RecordSet *rs, const QString &campoChiave)
{
    // The visits list reverses the order: a row with code "250.01" shows "description (250.01)".
    rs->addLookupField(QStringLiteral("Problema"), campoChiave, DBStandards(),
                       QStringLiteral("SELECT \"Descrizione\" || ' (' || \"Cod_CIM\" || ')' FROM \"PatologieCIM\" "
                                      "WHERE \"ID\" = ?"));
}

void AggiungiDescrizioneEsenzione(RecordSet *rs, const QString &campoChiave)
{
    rs->addLookupField(QStringLiteral("Descrizione"), campoChiave, DBCartella(),
                       QStringLiteral("SELECT \"Descrizione\" FROM \"ListaEsenzioni\" WHERE \"IDEsenzione\" = ?"));
}

// There are three outcomes: nothing when the query fails, an empty text when no row has this key,
// otherwise the first row's description.
std::optional<QString> DescrizioneEsenzione(int IDEsenzione, QString *errore)
{
    QSqlQuery q(DBCartella());
    q.setForwardOnly(true);
    if (!Connessione::Esegui(q, QStringLiteral("SELECT \"Descrizione\" FROM \"ListaEsenzioni\" WHERE \"IDEsenzione\" = ?"),
                             {IDEsenzione}, errore))
        return std::nullopt;
    return q.next() ? q.value(0).toString() : QString();
}

bool ApriVisiteGrafici(RecordSet *rs, int IDPaziente)
{
    // Rows are sorted by DataVisita, so the charts receive them oldest first.
    return rs->open(DBCartella(),
                    QStringLiteral("SELECT \"DataVisita\", \"FrequenzaCardiaca\", \"PressioneArteriosaMax\", "
                                   "\"PressioneArteriosaMin\", \"Peso\", \"Altezza\", \"IDPosizionePressione\", "
                                   "\"IDBraccio\" FROM \"Visite\" WHERE \"IDPaziente\" = ? ORDER BY \"DataVisita\""),
                    {IDPaziente});
}

bool ApriAnamnesiRemotaVuota(RecordSet *rs)
{
    rs->setTable(QStringLiteral("AnamnesiRemota"), QStringLiteral("ID"));
    // "1 = 0" gives the table's columns with no rows. Resolved problems are then appended and
    // written to AnamnesiRemota by key ID.
    return rs->open(DBCartella(), QStringLiteral("SELECT * FROM \"AnamnesiRemota\" WHERE 1 = 0"));
}

bool ApriStupefacenti(RecordSet *rs, const QVariant &IDAnamnesi)
{
    rs->setTable(QStringLiteral("AnamnesiAbitudinidiVitaStupefacenti"), QStringLiteral("ID"));
    const bool letto = rs->open(
        DBCartella(), QStringLiteral("SELECT * FROM \"AnamnesiAbitudinidiVitaStupefacenti\" WHERE \"IDAnamnesi\" = ?"),
        {IDAnamnesi});
    // The default is set whether or not the read succeeded, so new rows always belong to this
    // habits record. The read's result is returned only after the lookup column is attached.
    rs->setDefaultValue(QStringLiteral("IDAnamnesi"), IDAnamnesi);
    AggiungiDescrizioneLista(rs, QStringLiteral("Stupefacente"), QStringLiteral("IDStupefacente"),
                             QStringLiteral("ListaStupefacenti"));
    return letto;
}

bool ApriPatologieFamiliari(RecordSet *rs, int IDPaziente)
{
    rs->setTable(QStringLiteral("AnamnesiFamiliarePatologie"), QStringLiteral("ID"));
    // Rows the user adds take this patient's key without the form setting it.
    rs->setDefaultValue(QStringLiteral("IDPaziente"), IDPaziente);
    const bool letto = rs->open(DBCartella(),
                                QStringLiteral("SELECT * FROM \"AnamnesiFamiliarePatologie\" WHERE \"IDPaziente\" = ? "
                                               "ORDER BY \"IDPatologia\""),
                                {IDPaziente});
    AggiungiDescrizioneLista(rs, QStringLiteral("Descrizione"), QStringLiteral("IDPatologia"),
                             QStringLiteral("ListaPatologieAnamnesiFamiliare"));
    return letto;
}

std::optional<QList<int>> PatologieFamiliari(QString *errore)
{
    // A failed read of the list gives nothing. Keys are converted with toInt, so a non-numeric key
    // becomes 0.
    const std::optional<Elenco> voci = ListaFissa(QStringLiteral("ListaPatologieAnamnesiFamiliare"), errore);
    if (!voci)
        return std::nullopt;
    QList<int> chiavi;
    for (const VoceElenco &v : *voci)
        chiavi << v.chiave.toInt();
    return chiavi;
}

std::optional<Elenco> DosiVaccinazione(QString *errore)
{
    return LeggiElenco(DBLookups(),
                       QStringLiteral("SELECT \"IDNumeroDoseVaccinazione\", \"Descrizione\" FROM \"ListaDosiVaccinazione\" "
                                      "ORDER BY \"IDNumeroDoseVaccinazione\""),
                       {}, errore);
}

std::optional<Elenco> ReazioniVaccinazione(QString *errore)
{
    return LeggiElenco(DBLookups(),
                       QStringLiteral("SELECT \"IDReazioneVaccinazione\", \"Descrizione\" FROM \"ListaReazioniVaccinazione\" "
                                      "ORDER BY \"IDReazioneVaccinazione\""),
                       {}, errore);
}
}
