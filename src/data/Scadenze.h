#pragma once
#include "data/RecordSet.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// The patient deadlines as the program reads and writes them, without
// widgets: the list's filter, and the deadlines that other records generate (the
// next dose of a vaccine). A generated deadline is always found by the kind of its
// record, the record's key and the patient together, never by the key alone: keys of
// different kinds of record may coincide, and a write must never reach the deadline
// of another patient.
namespace Scadenze {

// TipoRecordCollegato: the kind of record that generated a deadline.
enum TipoRecordCollegato { trSomministrazione = 1 };

// What the list shows: the current patient's deadlines, or every patient's, with or
// without the met ones.
struct Filtro
{
    int IDPaziente = 0;
    bool tuttiPazienti = false;
    bool nascondiRispettate = false;
    // The filter in words: "IDPaziente=12 AND Rispettata=False", "" for none.
    QString Testo() const;
    // The same test over a row of the list.
    bool Accetta(const RecordSet::Row &riga) const;
};

// Every deadline of every patient (the list filters them on the client, so that its
// check boxes never read them again), each with the patient's name as "Paziente".
bool Apri(RecordSet *scadenze, const QSqlDatabase &db);

// The deadline of a generated record: written with that date and description, or
// added (flagged) when missing. The met mark and the alarm flag of an existing one
// stay as they are: an alarm the doctor silenced stays silent.
// Runs inside the caller's transaction.
bool ScriviCollegata(const QSqlDatabase &db, int tipo, qint64 IDRecord, int IDPaziente, const QDate &data,
                     const QString &descrizione, QString *errore);
// Removes the deadline of a generated record, if there is one.
bool EliminaCollegata(const QSqlDatabase &db, int tipo, qint64 IDRecord, int IDPaziente, QString *errore);
}
