/*
 * Reads and writes the Terapie table for the therapy list, its editor and printing. selezione()
 * builds the shared select, whose WHERE ends on the patient filter so callers can append "AND ..."
 * clauses. DaStampare separates prescriptions waiting to print (1) from the archived history (0).
 * Archivia and SegnaStampate set it to 0 and then rebuild the diary from the archived rows. Every
 * write goes through inTransazione. RicetteDaStampare joins each pending row with its exemption
 * code and the catalogue's prescribing information to feed the printed form.
 */
#include "modules/therapy/DatiTerapie.h"

#include "data/CatalogoFarmaci.h"
#include "data/Connessione.h"
#include "data/DiarioClinico.h"
#include "data/RecordSet.h"
#include "data/IntestazioneRicetta.h"
#include "data/SqlTransaction.h"
#include "modules/therapy/ControlliTerapia.h"
#include "modules/therapy/StampaRicette.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

namespace {
// The select of both lists: the product's and the principle's names.
QString selezione()
{
    // The COALESCE falls back to the principle's name when the therapy names no product or the
    // product is not in Farmaci, so "Farmaco" is not empty while a principle is known. The
    // trailing space after "?" lets appended clauses start with "AND".
    return QStringLiteral("SELECT t.*, COALESCE(f.\"Descrizione\", p.\"Descrizione\") AS \"Farmaco\", "
                          "p.\"Descrizione\" AS \"PrincipioAttivo\" FROM \"Terapie\" t "
                          "LEFT JOIN \"Farmaci\" f ON t.\"IDFarmaco\" = f.\"CodiceProdotto\" "
                          "LEFT JOIN \"Principi Attivi\" p ON t.\"CodicePA\" = p.\"Codice\" WHERE t.\"IDPaziente\" = ? ");
}

// Runs the statements of one action in one transaction: all of them or none.
bool inTransazione(const QSqlDatabase &db, QString *errore, const std::function<bool(QString *)> &azione)
{
    SqlTransaction transazione(db);
    if (!transazione.attiva()) {
        if (errore)
            *errore = transazione.errore();
        return false;
    }
    // When the action fails, the function returns before commit; errore is left as the action set
    // it.
    if (!azione(errore))
        return false;
    if (transazione.commit())
        return true;
    if (errore)
        *errore = transazione.errore();
    return false;
}
}

namespace DatiTerapie {

bool ApriDaStampare(RecordSet *terapie, const QSqlDatabase &db, int IDPaziente)
{
    return terapie->open(db,
                         selezione() + QStringLiteral("AND t.\"DaStampare\" = 1 ORDER BY t.\"DataInizio\" DESC, t.\"IDTerapia\" DESC"),
                         QVariantList{IDPaziente});
}

bool ApriPrescritte(RecordSet *terapie, const QSqlDatabase &db, int IDPaziente, const QDate &inCorsoIl)
{
    // For an invalid date the compared value stands for a day before any real date, so the
    // end-date test keeps every archived therapy.
    const QString giorno = inCorsoIl.isValid() ? inCorsoIl.toString(Qt::ISODate) : QStringLiteral("0000-00-00");
    // %1 is the start date plus nGiorni, built for this connection. With nGiorni 30 a therapy is
    // listed on every day up to its start plus 30 days. A null nGiorni counts as 0, so a
    // non-continuous therapy with no length is listed only up to its start day. Continuous
    // therapies and those without a start date are always listed.
    return terapie->open(db,
                         selezione()
                             + QStringLiteral("AND t.\"DaStampare\" = 0 AND (t.\"Continuativa\" = 1 OR t.\"DataInizio\" IS NULL "
                                              "OR %1 >= ?) "
                                              "ORDER BY t.\"DataInizio\" DESC, t.\"IDTerapia\" DESC")
                                   .arg(Connessione::DataPiuGiorni(db, QStringLiteral("t.\"DataInizio\""),
                                                                   QStringLiteral("COALESCE(t.\"nGiorni\", 0)"))),
                         QVariantList{IDPaziente, giorno});
}

QString ControllaDataInizio(const QDate &data)
{
    return data.isValid() ? QString() : QStringLiteral("Indicare la data di inizio della terapia.");
}

bool ApriTerapia(RecordSet *terapia, const QSqlDatabase &db, int IDTerapia)
{
    return terapia->open(db, QStringLiteral("SELECT * FROM \"Terapie\" WHERE \"IDTerapia\" = ?"), {IDTerapia});
}

bool CopiaPerReplica(RecordSet *terapia, const QSqlDatabase &db, int origine, QString *errore)
{
    QSqlQuery q = Connessione::Lettura(db);
    if (!Connessione::Esegui(q, QStringLiteral("SELECT * FROM \"Terapie\" WHERE \"IDTerapia\" = ?"), {origine}, errore))
        return false;
    // A missing origine returns true and leaves terapia unchanged.
    if (!q.next())
        return true;
    const QSqlRecord riga = q.record();
    // DataInizio, DaStampare, EsenzionePerReddito and the keys are not in the list, so the new row
    // keeps its own values for them.
    for (const char *campo : {"NConfezioni", "nGiorni", "Posologia", "IDEsenzione", "RicettarioSSN", "TipoRicetta",
                              "TipologiaPrescrizione", "Continuativa", "Diagnosi", "TestoAggiuntivo", "ClasseSelezionata",
                              "IndiceNota", "CodicePA", "ModalitaPrescrizione", "IDFarmaco", "IDCodiceCIM"}) {
        const QString c = QString::fromLatin1(campo);
        terapia->setValue(c, riga.value(c));
    }
    return true;
}

std::optional<QList<QPair<int, QString>>> Esenzioni(const QSqlDatabase &db, int IDPaziente, QString *errore)
{
    QSqlQuery q = Connessione::Lettura(db);
    // A null assigned code becomes an empty string, which gives " - description". The rows are
    // ordered by the assigned code.
    if (!Connessione::Esegui(q,
                             QStringLiteral("SELECT e.\"IDEsenzione\", COALESCE(e.\"CodiceAssegnato\", '') || ' - ' || l.\"Descrizione\" "
                                            "FROM \"Esenzioni\" e JOIN \"ListaEsenzioni\" l ON l.\"IDEsenzione\" = e.\"IDEsenzione\" "
                                            "WHERE e.\"IDPaziente\" = ? ORDER BY e.\"CodiceAssegnato\""),
                             {IDPaziente}, errore))
        return std::nullopt;
    QList<QPair<int, QString>> esenzioni;
    while (q.next())
        esenzioni.append({q.value(0).toInt(), q.value(1).toString()});
    return esenzioni;
}

std::optional<QString> NomeAllergene(const QSqlDatabase &cartella, const QSqlDatabase &lookups, int categoria,
                                     const QVariant &allergene, const QString &classeATC, QString *errore)
{
    // primo returns nothing only when the query fails, and an empty string when no row matches.
    // The caller can therefore tell a read failure from an unknown key.
    auto primo = [errore](const QSqlDatabase &db, const QString &sql, const QVariant &valore) -> std::optional<QString> {
        QSqlQuery q = Connessione::Lettura(db);
        if (!Connessione::Esegui(q, sql, {valore}, errore))
            return std::nullopt;
        return q.next() ? q.value(0).toString() : QString();
    };
    std::optional<QString> nome;
    switch (categoria) {
    case 1:
        nome = primo(cartella, QStringLiteral("SELECT \"Descrizione\" FROM \"Farmaci\" WHERE \"CodiceProdotto\" = ?"), allergene);
        if (nome)
            nome = FormattaNomeFarmaco(nome->trimmed());
        return nome;
    case 2:
        nome = primo(cartella, QStringLiteral("SELECT \"Descrizione\" FROM \"Principi Attivi\" WHERE \"Codice\" = ?"), allergene);
        if (nome)
            nome = nome->trimmed();
        return nome;
    case 3: {
        const QString classe = classeATC.trimmed();
        // An empty class is answered without a query.
        if (classe.isEmpty())
            return QString();
        nome = primo(cartella, QStringLiteral("SELECT \"Descrizione\" FROM \"ATC GMP\" WHERE \"Codice\" = ?"), classe);
        // The class comes first. When the table has no row for it, the result is the class
        // followed by " - " and nothing after it.
        if (nome)
            nome = classe + QStringLiteral(" - ") + nome->trimmed();
        return nome;
    }
    default:
        // Other categories look in the lookups' list, and their name is returned untrimmed.
        return primo(lookups, QStringLiteral("SELECT \"Descrizione\" FROM \"ListaAllergeni\" WHERE \"ID\" = ?"), allergene);
    }
}

std::optional<QList<QPair<QVariant, QString>>> Allergeni(const QSqlDatabase &lookups, int categoria, QString *errore)
{
    QSqlQuery q = Connessione::Lettura(lookups);
    if (!Connessione::Esegui(q, QStringLiteral("SELECT \"ID\", \"Descrizione\" FROM \"ListaAllergeni\" WHERE \"IDCategoria\" = ? "
                                               "ORDER BY \"Descrizione\""),
                             {categoria}, errore))
        return std::nullopt;
    QList<QPair<QVariant, QString>> allergeni;
    // Keys stay QVariant as the query returns them, so the caller can match them against stored
    // allergen values.
    while (q.next())
        allergeni.append({q.value(0), q.value(1).toString()});
    return allergeni;
}

bool AggiornaDiario(const QSqlDatabase &db, int IDPaziente, QString *errore)
{
    return inTransazione(db, errore, [&](QString *e) {
        // The history as shown (all of it) gives the diary entries of the therapies.
        RecordSet tutte;
        // Only archived rows (DaStampare 0) are read, running or not. Pending prescriptions get no
        // diary entry until Archivia or SegnaStampate moves them.
        if (!tutte.open(db, selezione() + QStringLiteral("AND t.\"DaStampare\" = 0"), QVariantList{IDPaziente})) {
            if (e)
                *e = tutte.lastError();
            return false;
        }
        return AggiornaDiarioClinico(db, IDPaziente, tutte, QStringLiteral("IDTerapia"), QStringLiteral("DataInizio"), false,
                                     ceTerapia, {}, nullptr, e);
    });
}

bool Elimina(const QSqlDatabase &db, int IDPaziente, int IDTerapia, QString *errore)
{
    return inTransazione(db, errore, [&](QString *e) {
        QString motivo;
        // No diary row (a prescription never archived) is no failure.
        if (!EliminaVoceDiario(db, IDPaziente, IDTerapia, ceTerapia, &motivo) && !motivo.isEmpty()) {
            if (e)
                *e = motivo;
            return false;
        }
        QSqlQuery q(db);
        return Connessione::Esegui(q, QStringLiteral("DELETE FROM \"Terapie\" WHERE \"IDTerapia\" = ? AND \"IDPaziente\" = ?"),
                                   {IDTerapia, IDPaziente}, e);
    });
}

bool Archivia(const QSqlDatabase &db, int IDPaziente, int IDTerapia, QString *errore)
{
    return inTransazione(db, errore, [&](QString *e) {
        QSqlQuery q(db);
        // The && runs the diary rebuild only after the update succeeds. Both run in one
        // transaction, so a failed rebuild leaves the prescription pending. A key of another
        // patient updates nothing, yet the diary is still rebuilt.
        return Connessione::Esegui(q, QStringLiteral("UPDATE \"Terapie\" SET \"DaStampare\" = 0 WHERE \"IDTerapia\" = ? "
                                                     "AND \"IDPaziente\" = ?"),
                                   {IDTerapia, IDPaziente}, e)
               && AggiornaDiario(db, IDPaziente, e);
    });
}

bool Termina(const QSqlDatabase &db, int IDPaziente, int IDTerapia, qint64 giorni, QString *errore)
{
    return inTransazione(db, errore, [&](QString *e) {
        QSqlQuery q(db);
        // Continuativa 0 with nGiorni set to giorni makes ApriPrescritte list the therapy only
        // until its start plus giorni days.
        return Connessione::Esegui(q, QStringLiteral("UPDATE \"Terapie\" SET \"Continuativa\" = 0, \"nGiorni\" = ? "
                                                     "WHERE \"IDTerapia\" = ? AND \"IDPaziente\" = ?"),
                                   {giorni, IDTerapia, IDPaziente}, e);
    });
}

std::optional<QList<RigaRicetta>> RicetteDaStampare(const QSqlDatabase &db, const TabelleFarmadati &tabelle, int IDPaziente,
                                                    bool ricettarioSSN, int regione, QString *errore)
{
    QSqlQuery q = Connessione::Lettura(db);
    if (!Connessione::Esegui(q,
                             QStringLiteral("SELECT t.\"IDTerapia\", t.\"ModalitaPrescrizione\", t.\"IDFarmaco\", f.\"Descrizione\", "
                                            "p.\"Descrizione\", t.\"NConfezioni\", t.\"ClasseSelezionata\", t.\"IndiceNota\", "
                                            "t.\"Posologia\", t.\"Continuativa\", t.\"nGiorni\", t.\"TestoAggiuntivo\", "
                                            "t.\"Diagnosi\", t.\"TipologiaPrescrizione\", t.\"TipoRicetta\", t.\"IDEsenzione\", "
                                            "t.\"EsenzionePerReddito\" FROM \"Terapie\" t "
                                            "LEFT JOIN \"Farmaci\" f ON t.\"IDFarmaco\" = f.\"CodiceProdotto\" "
                                            "LEFT JOIN \"Principi Attivi\" p ON t.\"CodicePA\" = p.\"Codice\" "
                                            "WHERE t.\"IDPaziente\" = ? AND t.\"RicettarioSSN\" = ? AND t.\"DaStampare\" = 1 "
                                            "ORDER BY t.\"DataInizio\" DESC, t.\"IDTerapia\" DESC"),
                             {IDPaziente, ricettarioSSN ? 1 : 0}, errore))
        return std::nullopt;
    QList<RigaRicetta> righe;
    while (q.next()) {
        RigaRicetta r;
        r.IDTerapia = q.value(0).toInt();
        r.Modalita = q.value(1).toInt();
        r.CodiceProdotto = q.value(2).toLongLong();
        r.NomeProdotto = FormattaNomeFarmaco(q.value(3).toString().trimmed());
        r.NomePrincipio = q.value(4).toString().trimmed();
        // A null NConfezioni counts as one pack.
        r.NConfezioni = q.value(5).isNull() ? 1 : q.value(5).toInt();
        r.ClasseSelezionata = q.value(6).toString().trimmed();
        // Out-of-range note indices fall back to 1.
        r.IndiceNota = IndiceNotaValido(q.value(7).toInt());
        r.Posologia = q.value(8).toString();
        r.Continuativa = q.value(9).toBool();
        r.nGiorni = q.value(10).toInt();
        r.TestoAggiuntivo = q.value(11).toString();
        r.Diagnosi = q.value(12).toString();
        r.Tipologia = q.value(13).toInt();
        // TipoRicetta is compared later in trimmed capitals.
        r.TipoRicetta = q.value(14).toString().trimmed().toUpper();
        r.Reddito = q.value(16).toBool();
        r.RicettarioSSN = ricettarioSSN;
        // A failed exemption lookup drops the whole list, not just this row.
        const std::optional<QString> esenzione = IntestazioneRicetta::CodiceEsenzione(db, IDPaziente, q.value(15).toInt(), errore);
        if (!esenzione)
            return std::nullopt;
        r.CodiceEsenzione = *esenzione;
        righe.append(r);
    }
    for (RigaRicetta &r : righe) {
        // Prescriptions by principle (mode 1) and rows without a product keep the default notes
        // and MassimoPezziPredefinito.
        if (r.Modalita == 1 || r.CodiceProdotto <= 0)
            continue;
        // Any failed catalogue read returns nothing, even when earlier rows were already filled.
        const std::optional<InfoPrescrizione> info = InfoPrescrizioneFarmaco(db, tabelle, r.CodiceProdotto, regione, errore);
        if (!info)
            return std::nullopt;
        r.Nota1 = info->Nota1;
        r.Nota2 = info->Nota2;
        r.MassimoPezzi = info->MassimoPezzi;
        // A class chosen on the prescription takes precedence; the catalogue's class fills it only
        // when it is empty.
        if (r.ClasseSelezionata.isEmpty())
            r.ClasseSelezionata = info->Classe;
    }
    return righe;
}

bool SegnaStampate(const QSqlDatabase &db, int IDPaziente, const QList<int> &IDTerapie, QString *errore)
{
    return inTransazione(db, errore, [&](QString *e) {
        // Any failing update returns before the diary rebuild, and nothing is committed. An empty
        // list still rebuilds the diary.
        for (int id : IDTerapie) {
            QSqlQuery q(db);
            if (!Connessione::Esegui(q, QStringLiteral("UPDATE \"Terapie\" SET \"DaStampare\" = 0 WHERE \"IDTerapia\" = ? "
                                                       "AND \"IDPaziente\" = ?"),
                                     {id, IDPaziente}, e))
                return false;
        }
        return AggiornaDiario(db, IDPaziente, e);
    });
}
}
