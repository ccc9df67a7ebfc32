#pragma once
#include <QString>
#include <QVariant>
#include <functional>

// Event codes of the clinical diary.
enum CodiceEventoDiario {
    ceVisita = 1, ceTerapia = 2, ceRichiesta = 3, ceEsito = 4, ceRicettaLibera = 5, ceSomministrazione = 6,
    ceDocumento = 7   // a certificate or letter issued to the patient
};

// Reads a field of a module's row by name.
using CampoRiga = std::function<QVariant(const QString &campo)>;

// The diary caption of a record; empty means the record has no diary entry.
QString DescrizioneVoceDiario(const CampoRiga &campo, int codiceEvento);

// The deadline panel's text: " Prossima scadenza : " + description cut at 40 + " (date)".
QString TestoProssimaScadenza(const QString &descrizione, const QString &data);

class RecordSet;
class QSqlDatabase;

// Brings the diary rows of one kind of record up to date from a module's rows
// (a visible row of the record set is one record). Meant to run inside the write
// of the module's list, so that the record and its diary row are saved together.
// With ricostruisci every row of that kind is deleted first. chiaviEliminate are
// records deleted by the same write: their diary rows go too. cambiato tells
// whether the diary changed.
bool AggiornaDiarioClinico(const QSqlDatabase &db, int IDPaziente, const RecordSet &righe, const QString &campoChiave,
                           const QString &campoData, bool ricostruisci, int codiceEvento,
                           const QVariantList &chiaviEliminate, bool *cambiato, QString *errore);

// Removes the diary row of one record; answers whether a row was removed.
bool EliminaVoceDiario(const QSqlDatabase &db, int IDPaziente, int IDRecordEvento, int codiceEvento,
                       QString *errore = nullptr);
