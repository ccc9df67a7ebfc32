/*
 * Keeps the open patient's row and diary as two queries in one function-local static. It also
 * offers one-off readers on the folder connection for what the main window shows: current
 * problems, exemption count, company name and deadlines. ApriPaziente treats the two datasets
 * separately, so a patient whose diary fails still opens. Each reader runs its own query and
 * signals failure through an empty optional or, for ProssimaScadenza, false with errore filled.
 */
#include "data/PazienteAperto.h"

#include "core/UCommon.h"
#include "data/Connessione.h"
#include "data/Elenchi.h"
#include "data/UDatiStile.h"

TDatiPaziente &DatiPaziente()
{
    static TDatiPaziente dati;
    return dati;
}

bool TDatiPaziente::ApriPaziente(int IDPaziente, QString *errore)
{
    // The diary is read even when the row could not be: the two fail for reasons of their own.
    const bool letto = ApriDataset(qAnagrafica, DBCartella(),
                                   QStringLiteral("SELECT * FROM \"Anagrafica\" WHERE \"IDPaziente\" = ?"), {IDPaziente},
                                   errore);
    // Cleared before the read so that it is empty exactly when the diary opened.
    m_erroreDiario.clear();
    if (!ApriDataset(qDiarioClinico, DBCartella(),
                     QStringLiteral("SELECT * FROM \"Diario Clinico\" WHERE \"IDPaziente\" = ? ORDER BY \"Data\" DESC"),
                     {IDPaziente}, &m_erroreDiario)) {
        qDiarioClinico = QSqlQuery();
        if (m_erroreDiario.isEmpty())
            m_erroreDiario = QStringLiteral("errore sconosciuto");
    }
    if (!letto)
        qAnagrafica = QSqlQuery();
    return letto;
}

void TDatiPaziente::Chiudi()
{
    qAnagrafica = QSqlQuery();
    qDiarioClinico = QSqlQuery();
}

// isValid is true only while the query sits on a row, so an active query that found no patient
// counts as not found.
bool TDatiPaziente::PazienteTrovato() const { return qAnagrafica.isActive() && qAnagrafica.isValid(); }

QVariant TDatiPaziente::CampoPaziente(const QString &campo) const
{
    return PazienteTrovato() ? qAnagrafica.value(campo) : QVariant();
}

bool TDatiPaziente::ISMaschio() const { return CampoPaziente(QStringLiteral("Maschio")).toBool(); }

std::optional<QList<TProblemaAperto>> TDatiPaziente::ProblemiCorrenti(int IDPaziente, QString *errore)
{
    QSqlQuery q(DBCartella());
    q.setForwardOnly(true);
    // The inner join leaves out problems whose code is missing from PatologieCIM; rows come in the
    // order of their key.
    if (!Connessione::Esegui(q,
                             QStringLiteral("SELECT p.\"IDProblemaCorrente\", c.\"Cod_CIM\", c.\"Descrizione\" "
                                            "FROM \"Problemi Correnti\" p JOIN \"PatologieCIM\" c ON c.\"ID\" = p.\"IDCodiceCIM\" "
                                            "WHERE p.\"IDPaziente\" = ? ORDER BY p.\"IDProblemaCorrente\""),
                             {IDPaziente}, errore))
        return std::nullopt;
    QList<TProblemaAperto> problemi;
    while (q.next())
        problemi.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return problemi;
}

std::optional<int> TDatiPaziente::NumeroEsenzioni(int IDPaziente, QString *errore)
{
    const auto v = LeggiValore(DBCartella(), QStringLiteral("SELECT count(*) FROM \"Esenzioni\" WHERE \"IDPaziente\" = ?"),
                               {IDPaziente}, errore);
    return v ? std::optional<int>(v->toInt()) : std::nullopt;
}

std::optional<QString> TDatiPaziente::RagioneSocialeAzienda(const QVariant &IDAzienda, QString *errore)
{
    const auto v = LeggiValore(DBCartella(),
                               QStringLiteral("SELECT \"RagioneSociale\" FROM \"Aziende\" WHERE \"IDAzienda\" = ?"),
                               {IDAzienda}, errore);
    return v ? std::optional<QString>(v->toString()) : std::nullopt;
}

std::optional<int> TDatiPaziente::ScadenzaDaSegnalare(int IDPaziente, const QDate &limite, QString *errore)
{
    // Dates are stored as ISO text, so the text comparison orders them as dates. A deadline due on
    // the limit day matches; one due the day after does not. The earliest comes first, with ties
    // broken by key.
    const auto v = LeggiValore(DBCartella(),
                               QStringLiteral("SELECT \"IDScadenza\" FROM \"Scadenze\" WHERE \"IDPaziente\" = ? "
                                              "AND \"Rispettata\" = 0 AND ? >= \"Data\" AND \"Segnala\" <> 0 "
                                              "ORDER BY \"Data\" ASC, \"IDScadenza\" ASC"),
                               {IDPaziente, DataISO(limite)}, errore);
    // An invalid value means no deadline matched and becomes 0; a failed read gives nothing.
    return v ? std::optional<int>(v->isValid() ? v->toInt() : 0) : std::nullopt;
}

bool TDatiPaziente::ProssimaScadenza(int IDPaziente, const QDate &oggi, QString *descrizione, QDate *data, QString *errore)
{
    // Cleared first, so the caller can tell none (false, empty text) from a failed read (false,
    // text).
    if (errore)
        errore->clear();
    QSqlQuery q(DBCartella());
    q.setForwardOnly(true);
    // Deadlines from oggi on, earliest first; ones already past and not kept are not considered
    // here.
    if (!Connessione::Esegui(q,
                             QStringLiteral("SELECT \"Descrizione\", \"Data\" FROM \"Scadenze\" WHERE \"IDPaziente\" = ? "
                                            "AND \"Rispettata\" = 0 AND \"Data\" >= ? ORDER BY \"Data\" ASC, \"IDScadenza\" ASC"),
                             {IDPaziente, DataISO(oggi)}, errore)
        || !q.next())
        return false;
    *descrizione = q.value(0).toString();
    *data = DaISO(q.value(1).toString());
    return true;
}
