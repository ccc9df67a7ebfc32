#include "modules/therapy/DatiTerapie.h"

#include "data/CatalogoFarmaci.h"
#include "data/Connessione.h"
#include "data/DiarioClinico.h"
#include "data/RecordSet.h"
#include "data/SqlTransaction.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

namespace {
// The select of both lists: the product's and the principle's names.
QString selezione()
{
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
    const QString giorno = inCorsoIl.isValid() ? inCorsoIl.toString(Qt::ISODate) : QStringLiteral("0000-00-00");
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
    if (!q.next())
        return true;
    const QSqlRecord riga = q.record();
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
        if (classe.isEmpty())
            return QString();
        nome = primo(cartella, QStringLiteral("SELECT \"Descrizione\" FROM \"ATC GMP\" WHERE \"Codice\" = ?"), classe);
        if (nome)
            nome = classe + QStringLiteral(" - ") + nome->trimmed();
        return nome;
    }
    default:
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
    while (q.next())
        allergeni.append({q.value(0), q.value(1).toString()});
    return allergeni;
}

bool AggiornaDiario(const QSqlDatabase &db, int IDPaziente, QString *errore)
{
    return inTransazione(db, errore, [&](QString *e) {
        // The history as shown (all of it) gives the diary entries of the therapies.
        RecordSet tutte;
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
        return Connessione::Esegui(q, QStringLiteral("UPDATE \"Terapie\" SET \"Continuativa\" = 0, \"nGiorni\" = ? "
                                                     "WHERE \"IDTerapia\" = ? AND \"IDPaziente\" = ?"),
                                   {giorni, IDTerapia, IDPaziente}, e);
    });
}
}
