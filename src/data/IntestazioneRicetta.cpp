/*
 * Reads what an SSN form header needs in two queries: the patient's row, then the doctor's row.
 * The patient query joins in the residence municipality's name and the health authority's province
 * and region. If either query fails, Leggi answers nothing with errore set. A key that finds no
 * row just leaves that half of DatiIntestazioneSSN at its defaults. CodiceEsenzione is a separate
 * single-value lookup.
 */
#include "data/IntestazioneRicetta.h"

#include "data/Connessione.h"

namespace IntestazioneRicetta {

std::optional<DatiIntestazioneSSN> Leggi(const QSqlDatabase &db, int IDPaziente, int IDMedico, QString *errore)
{
    DatiIntestazioneSSN d;
    QSqlQuery p = Connessione::Lettura(db);
    // The LEFT JOINs keep the patient even when the municipality or province row is missing. Those
    // NULL columns become empty strings or 0 below.
    if (!Connessione::Esegui(p,
                             QStringLiteral("SELECT a.\"ASL_codice_fiscale\", a.\"Cognome\", a.\"Nome\", a.\"Residenza_indirizzo\", "
                                            "a.\"Residenza_numero\", c.\"Descrizione\", a.\"ASL_numero\", a.\"ASL_IDProv\", "
                                            "pr.\"SiglaProvincia\", pr.\"IdRegione\" FROM \"Anagrafica\" a "
                                            "LEFT JOIN \"Comuni\" c ON c.\"IDComune\" = a.\"Residenza_ID_Citta\" "
                                            "LEFT JOIN \"Provincie\" pr ON pr.\"IdProvincia\" = a.\"ASL_IDProv\" "
                                            "WHERE a.\"IDPaziente\" = ?"),
                             {IDPaziente}, errore))
        return std::nullopt;
    // No row for the patient key: every patient field keeps its default, and the doctor is still
    // read.
    if (p.next()) {
        const auto t = [&p](int i) { return p.value(i).toString().trimmed(); };
        d.CodiceFiscale = t(0);
        d.Cognome = t(1);
        d.Nome = t(2);
        d.Indirizzo = t(3);
        d.Numero = t(4);
        d.Comune = t(5);
        d.ASLNumero = t(6);
        d.ASLIDProvincia = p.value(7).toInt();
        d.ASLSiglaProvincia = t(8);
        d.ASLIDRegione = p.value(9).toInt();
    }
    QSqlQuery m = Connessione::Lettura(db);
    if (!Connessione::Esegui(m,
                             QStringLiteral("SELECT \"CodiceASL\", \"IDProvinciaASL\", \"IDRegioneConvenzionato\", \"Timbro\" "
                                            "FROM \"Medici\" WHERE \"IDMedico\" = ?"),
                             {IDMedico}, errore))
        return std::nullopt;
    if (m.next()) {
        d.MedicoCodiceASL = m.value(0).toString().trimmed();
        d.MedicoIDProvinciaASL = m.value(1).toInt();
        d.MedicoIDRegione = m.value(2).toInt();
        // Not trimmed: the stamp spans several lines and keeps the layout it was stored with.
        d.Timbro = m.value(3).toString();
    }
    return d;
}

std::optional<QString> CodiceEsenzione(const QSqlDatabase &db, int IDPaziente, int IDEsenzione, QString *errore)
{
    // No query for a key of 0 or below; an empty code means no exemption to print.
    if (IDEsenzione <= 0)
        return QString();
    QSqlQuery q = Connessione::Lettura(db);
    if (!Connessione::Esegui(q,
                             QStringLiteral("SELECT \"CodiceAssegnato\" FROM \"Esenzioni\" WHERE \"IDPaziente\" = ? "
                                            "AND \"IDEsenzione\" = ? ORDER BY \"IDRecord\""),
                             {IDPaziente, IDEsenzione}, errore))
        return std::nullopt;
    // When the patient has several records of the same exemption, ORDER BY makes the one with the
    // lowest IDRecord win.
    return q.next() ? q.value(0).toString().trimmed() : QString();
}
}
