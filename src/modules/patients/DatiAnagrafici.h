#pragma once
#include "data/Elenchi.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

class RecordSet;

// What the demographics work out without a form: the age shown, the postcode
// check, the photo file, countries of birth and the birthplace of a tax code.

// Whole years from the typed birth date to today; empty for an empty or wrong
// date and for an age outside 0..160.
QString EtaAnagrafica(const QString &testoData, const QDate &oggi);

// The message for a wrong postcode; empty when it is acceptable (empty, or five
// characters among digits and dots).
QString ErroreCAP(const QString &cap);

// The patient's photo in cartella: IDPaziente + "." + the configured format, else
// "jpg", "tiff", "bmp", "gif", "png", else any other picture format the program
// reads. Extensions compare without case ("12.JPG" is a jpg). Empty when none.
QString FileFotoPaziente(const QString &cartella, int IDPaziente, const QString &formato);

// A country of the reference table.
struct TStato
{
    int ID = 0;                 // 0 when not found
    QString Descrizione;
    QString CodiceCF;           // cadastral Z code
};
// By name, case and accents ignored; a state that still exists comes first. ID 0 when
// there is none; nothing when the table could not be read (errore says why).
std::optional<TStato> TrovaStato(const QSqlDatabase &standards, const QString &nome, QString *errore = nullptr);
std::optional<TStato> StatoDaID(const QSqlDatabase &standards, int ID, QString *errore = nullptr);
// Appends a country typed by the user; answers its ID, 0 on failure (errore says why).
int AggiungiStato(const QSqlDatabase &standards, const QString &nome, QString *errore);

// Birthplace of a tax code: the municipality of birth or, for people born abroad
// (no municipality), the country's Z code. Answers the message that stops the
// computation, or an empty text with luogo and codice filled.
QString LuogoNascitaCodiceFiscale(const QString &comune, const QString &stato, const QSqlDatabase &standards,
                                  QString &luogo, QString &codice);

// The demographics row of a patient (no row for 0, a patient not saved yet); false
// with the record set's error when it could not be read.
[[nodiscard]] bool ApriRigaAnagrafica(RecordSet *anagrafica, int IDPaziente);
// The patient's phones, with the looked-up type "Tipo".
[[nodiscard]] bool ApriTelefoni(RecordSet *telefoni, int IDPaziente);

// What the demographics' boxes offer; nothing when it could not be read (errore says why).
std::optional<QStringList> NomiStati(QString *errore = nullptr);
std::optional<Elenco> GradiIstruzione(QString *errore = nullptr);
std::optional<Elenco> TipologieAssistenza(QString *errore = nullptr);
std::optional<Elenco> TipiTelefono(QString *errore = nullptr);

// The new municipality: the provinces of a region (key, name), whether the name is
// already there (case and accents ignored), and the row added, answering its key
// (0 on failure, errore says why).
std::optional<Elenco> ProvinceRegione(int IDRegione, QString *errore = nullptr);
std::optional<bool> ComuneEsistente(const QString &nome, QString *errore = nullptr);
int InserisciComune(const QString &nome, int IDProvincia, QString *errore = nullptr);
