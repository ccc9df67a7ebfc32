#pragma once
#include "data/RecordSet.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <optional>

// Rules of the vaccination record that need no widget.
namespace Vaccinazioni {

enum Stato { svNonEffettuata = 0, svInCorso = 1, svEffettuata = 2 };
// Keys of ListaDosiVaccinazione with a meaning: 1 to 5 the n-th dose, then these.
enum Dose { doseUnica = 6, doseRichiamo = 7 };

QString TestoStato(int stato);   // "Non effettuata", "In corso", "Effettuata"

struct Somministrazione
{
    int dose = 0;
    QDate data;
};
struct EsitoStato
{
    int stato = svNonEffettuata;
    QDate data;   // DataEffettuata: invalid for none
};
// The state that the doses give: a fifth dose, a single dose or a booster completes
// the vaccination on the date of the latest of them by date (not by their order in
// the table); any other dose makes it "In corso" without a date; with no dose the
// state stays as it was. A vaccination left "Non effettuata" has no date.
EsitoStato RegolaStato(const QList<Somministrazione> &somministrazioni, int stato, const QDate &data);

// "Vaccinazione " + the vaccine's name: the description of a next dose's deadline.
QString DescrizioneScadenza(const QString &nomeVaccino);

// One vaccination row per vaccine of ListaVaccini, added (state "Non effettuata") for
// the vaccines the patient has none of, in one write; aggiunte tells how many.
bool AggiungiMancanti(const QSqlDatabase &db, int IDPaziente, int *aggiunte, QString *errore);

// Inside the write of one vaccination's administrations (administrazioni: its rows
// as written, new keys already given; eliminate: keys of the rows deleted by it): the
// next dose of each administration with InserisciInScadenze becomes the patient's
// deadline; a deleted administration, or one whose tick was cleared, loses its own.
// Deadlines are reached by kind, administration and patient together.
bool ScriviScadenze(const QSqlDatabase &db, int IDPaziente, const QString &nomeVaccino, const RecordSet &somministrazioni,
                    const QVariantList &eliminate, QString *errore);

// The patient's administrations in the clinical diary (event 6), rebuilt from the
// table: "Somm. 2º dose Vacc. Anti-tetanica".
bool AggiornaDiario(const QSqlDatabase &db, int IDPaziente, QString *errore);

// The patient's vaccinations with their vaccine's "Vaccinazione", "Obbligatorio" and
// "NumeroDosi", and the looked-up count of administrations "Somministrate".
[[nodiscard]] bool ApriElencoVaccinazioni(RecordSet *rs, int IDPaziente);
// One vaccination's administrations, with the looked-up "Dose" and "Reazione".
[[nodiscard]] bool ApriSomministrazioni(RecordSet *rs, const QVariant &IDVaccinazione);
// The vaccination of one of the patient's administrations; an invalid value when the
// administration is not the patient's, nothing when it could not be read.
std::optional<QVariant> VaccinazioneDiSomministrazione(qint64 IDSomministrazione, int IDPaziente,
                                                       QString *errore = nullptr);

// The step of layout 5: ListaVaccini gains NumeroDosi, filled for the vaccines of the
// starting list that the practice has kept as they were.
void RegistraPassiStruttura();
}
