#pragma once
#include <QSqlDatabase>
#include <QString>

class RecordSet;

// The statements of the free prescriptions, without widgets. The diary holds one
// entry per prescription ("Ricetta libera : " + its first words).
namespace DatiRicetteLibere {
// The patient's free prescriptions, newest first.
bool ApriElenco(RecordSet *ricette, const QSqlDatabase &db, int IDPaziente);
// One prescription for its editor (no row for IDRicetta 0).
bool ApriRicetta(RecordSet *ricetta, const QSqlDatabase &db, int IDRicetta);
// A repeat: the new row takes text, pieces, exemption, pad, kind and type of origine;
// not its priority nor its income exemption.
bool CopiaPerReplica(RecordSet *ricetta, const QSqlDatabase &db, int origine, QString *errore);
// The diary rows of the patient's free prescriptions brought up to date.
bool AggiornaDiario(const QSqlDatabase &db, int IDPaziente, QString *errore);
// A prescription of the patient deleted with its diary row, all or nothing.
bool Elimina(const QSqlDatabase &db, int IDPaziente, int IDRicetta, QString *errore);
}
