/*
 * Reads, repeats and deletes the patient's free prescriptions in the RicetteLibere table and keeps
 * their diary entries in step. ApriElenco serves both the list and AggiornaDiario, which rebuilds
 * the diary from the whole list. Elimina removes the diary entry before the row inside one
 * transaction, and commits only when both steps succeed.
 */
#include "modules/therapy/DatiRicetteLibere.h"

#include "data/Connessione.h"
#include "data/DiarioClinico.h"
#include "data/RecordSet.h"
#include "data/SqlTransaction.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace DatiRicetteLibere {

bool ApriElenco(RecordSet *ricette, const QSqlDatabase &db, int IDPaziente)
{
    ricette->setTable(QStringLiteral("RicetteLibere"), QStringLiteral("IDRicetta"));
    // Prescriptions of the same Data are ordered by IDRicetta, the higher key first.
    return ricette->open(db,
                         QStringLiteral("SELECT * FROM \"RicetteLibere\" WHERE \"IDPaziente\" = ? "
                                        "ORDER BY \"Data\" DESC, \"IDRicetta\" DESC"),
                         {IDPaziente});
}

bool ApriRicetta(RecordSet *ricetta, const QSqlDatabase &db, int IDRicetta)
{
    ricetta->setTable(QStringLiteral("RicetteLibere"), QStringLiteral("IDRicetta"));
    return ricetta->open(db, QStringLiteral("SELECT * FROM \"RicetteLibere\" WHERE \"IDRicetta\" = ?"), {IDRicetta});
}

bool CopiaPerReplica(RecordSet *ricetta, const QSqlDatabase &db, int origine, QString *errore)
{
    QSqlQuery q = Connessione::Lettura(db);
    if (!Connessione::Esegui(q, QStringLiteral("SELECT * FROM \"RicetteLibere\" WHERE \"IDRicetta\" = ?"), {origine}, errore))
        return false;
    // An origine with no row is not an error: the call returns true and ricetta keeps the values
    // it already had.
    if (!q.next())
        return true;
    const QSqlRecord riga = q.record();
    // Only these six columns are copied. Data, IDPaziente, the key and every other column of the
    // new row keep their own values.
    for (const char *campo : {"NConfezioni", "IDEsenzione", "RicettarioSSN", "TipoRicetta", "TipologiaPrescrizione", "TestoLibero"}) {
        const QString c = QString::fromLatin1(campo);
        ricetta->setValue(c, riga.value(c));
    }
    return true;
}

bool AggiornaDiario(const QSqlDatabase &db, int IDPaziente, QString *errore)
{
    RecordSet tutte;
    // ApriElenco returns only a bool, so the reason for a failed open is taken from the
    // RecordSet's lastError.
    if (!ApriElenco(&tutte, db, IDPaziente)) {
        if (errore)
            *errore = tutte.lastError();
        return false;
    }
    return AggiornaDiarioClinico(db, IDPaziente, tutte, QStringLiteral("IDRicetta"), QStringLiteral("Data"), false,
                                 ceRicettaLibera, {}, nullptr, errore);
}

bool Elimina(const QSqlDatabase &db, int IDPaziente, int IDRicetta, QString *errore)
{
    SqlTransaction transazione(db);
    if (!transazione.attiva()) {
        if (errore)
            *errore = transazione.errore();
        return false;
    }
    QString motivo;
    // A failure with an empty motivo is taken as "no diary entry" and the delete goes ahead. Only
    // a failure that gives a reason stops it before commit.
    if (!EliminaVoceDiario(db, IDPaziente, IDRicetta, ceRicettaLibera, &motivo) && !motivo.isEmpty()) {
        if (errore)
            *errore = motivo;
        return false;
    }
    QSqlQuery q(db);
    // The IDPaziente condition makes a key that belongs to another patient delete nothing, and the
    // call still succeeds.
    if (!Connessione::Esegui(q, QStringLiteral("DELETE FROM \"RicetteLibere\" WHERE \"IDRicetta\" = ? AND \"IDPaziente\" = ?"),
                             {IDRicetta, IDPaziente}, errore))
        return false;
    if (transazione.commit())
        return true;
    // A failed commit reports the transaction's own error, not a statement's.
    if (errore)
        *errore = transazione.errore();
    return false;
}
}
