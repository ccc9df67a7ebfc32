#pragma once
#include <QSqlDatabase>
#include <QString>

#include <optional>

// What the header of an SSN form prints about the patient and the prescribing doctor,
// read in one go for the prescriptions, the free prescriptions and the test requests.
struct DatiIntestazioneSSN
{
    QString CodiceFiscale;
    QString Cognome, Nome;
    QString Indirizzo, Numero, Comune;   // residence: street, number, municipality's name
    QString ASLNumero;                   // the patient's health authority
    int ASLIDProvincia = 0;
    QString ASLSiglaProvincia;
    int ASLIDRegione = 0;
    QString MedicoCodiceASL;             // the doctor's own health authority
    int MedicoIDProvinciaASL = 0;
    int MedicoIDRegione = 0;             // region of the doctor's contract
    QString Timbro;                      // the doctor's stamp, several lines
};

namespace IntestazioneRicetta {
// The patient's and the doctor's data; a key that names no row leaves its part empty.
std::optional<DatiIntestazioneSSN> Leggi(const QSqlDatabase &db, int IDPaziente, int IDMedico, QString *errore = nullptr);
// The code the patient was assigned for an exemption of the catalogue (empty when the
// key is not above 0 or the patient has no such exemption).
std::optional<QString> CodiceEsenzione(const QSqlDatabase &db, int IDPaziente, int IDEsenzione, QString *errore = nullptr);
}
