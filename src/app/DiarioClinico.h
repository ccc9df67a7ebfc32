#pragma once
#include <QString>
#include <QVariant>
#include <functional>

// Event codes of the clinical diary.
enum CodiceEventoDiario {
    ceVisita = 1, ceTerapia = 2, ceRichiesta = 3, ceEsito = 4, ceRicettaLibera = 5, ceSomministrazione = 6
};

// Reads a field of a module's row by name.
using CampoRiga = std::function<QVariant(const QString &campo)>;

// The diary caption of a record; empty means the record has no diary entry.
QString DescrizioneVoceDiario(const CampoRiga &campo, int codiceEvento);

// The deadline panel's text: " Prossima scadenza : " + description cut at 40 + " (date)".
QString TestoProssimaScadenza(const QString &descrizione, const QString &data);
