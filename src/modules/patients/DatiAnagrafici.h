#pragma once
#include <QDate>
#include <QSqlDatabase>
#include <QString>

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
// By name, case and accents ignored; a state that still exists comes first.
TStato TrovaStato(const QSqlDatabase &standards, const QString &nome);
TStato StatoDaID(const QSqlDatabase &standards, int ID);
// Appends a country typed by the user; answers its ID, 0 on failure (errore says why).
int AggiungiStato(const QSqlDatabase &standards, const QString &nome, QString *errore);

// Birthplace of a tax code: the municipality of birth or, for people born abroad
// (no municipality), the country's Z code. Answers the message that stops the
// computation, or an empty text with luogo and codice filled.
QString LuogoNascitaCodiceFiscale(const QString &comune, const QString &stato, const QSqlDatabase &standards,
                                  QString &luogo, QString &codice);
