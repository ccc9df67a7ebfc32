#pragma once
#include <QDate>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

class RecordSet;
class TabelleFarmadati;
struct RigaRicetta;

// The statements of the therapy list and its editor, without widgets. Every
// action on a prescription is one write: it ends whole or leaves the archive as
// it was, its diary row included.
namespace DatiTerapie {

// The patient's prescriptions waiting to be printed, newest first. Each row has
// the product's ("Farmaco") and the principle's ("PrincipioAttivo") names.
bool ApriDaStampare(RecordSet *terapie, const QSqlDatabase &db, int IDPaziente);
// The patient's archived therapies, newest first: those still running on inCorsoIl
// (continuous, not yet over, or with no start date to tell), every one for an
// invalid date.
bool ApriPrescritte(RecordSet *terapie, const QSqlDatabase &db, int IDPaziente, const QDate &inCorsoIl);
// Empty when a prescription may start on data, else the message that refuses it:
// a therapy without a start date could not be placed in the history.
QString ControllaDataInizio(const QDate &data);
// One prescription for its editor (no row for IDTerapia 0).
bool ApriTerapia(RecordSet *terapia, const QSqlDatabase &db, int IDTerapia);
// A repeat: the new row (the current one of terapia) takes the contents of the
// prescription origine; the income exemption is not carried over. The new row is
// written by the editor's save.
bool CopiaPerReplica(RecordSet *terapia, const QSqlDatabase &db, int origine, QString *errore);
// The patient's exemptions as the prescription offers them: key and "code - description".
std::optional<QList<QPair<int, QString>>> Esenzioni(const QSqlDatabase &db, int IDPaziente, QString *errore);

// The name of an allergen as the allergy list shows it, by its category: a product,
// a principle, an ATC class with its name (from the clinical connection, which
// reaches the catalogue), or an allergen of the lookups' list. Empty when the key
// names nothing.
std::optional<QString> NomeAllergene(const QSqlDatabase &cartella, const QSqlDatabase &lookups, int categoria,
                                     const QVariant &allergene, const QString &classeATC, QString *errore);
// The allergens of the lookups' list of a category, by name: key and name.
std::optional<QList<QPair<QVariant, QString>>> Allergeni(const QSqlDatabase &lookups, int categoria, QString *errore);

// The diary rows of the patient's archived therapies brought up to date, all or none.
bool AggiornaDiario(const QSqlDatabase &db, int IDPaziente, QString *errore);
// A prescription or therapy of the patient deleted with its diary row.
bool Elimina(const QSqlDatabase &db, int IDPaziente, int IDTerapia, QString *errore);
// A pending prescription archived as a therapy, with its diary row.
bool Archivia(const QSqlDatabase &db, int IDPaziente, int IDTerapia, QString *errore);
// A continuous therapy ended: it lasts giorni days from its start.
bool Termina(const QSqlDatabase &db, int IDPaziente, int IDTerapia, qint64 giorni, QString *errore);

// The patient's prescriptions pending on a pad (SSN or personal), newest first, with
// the product's notes, class and packs a form (regional record of regione included) and
// the code the patient was assigned for the exemption.
std::optional<QList<RigaRicetta>> RicetteDaStampare(const QSqlDatabase &db, const TabelleFarmadati &tabelle, int IDPaziente,
                                                    bool ricettarioSSN, int regione, QString *errore);
// The printed prescriptions move into the therapy history, with their diary rows: all or none.
bool SegnaStampate(const QSqlDatabase &db, int IDPaziente, const QList<int> &IDTerapie, QString *errore);
}
