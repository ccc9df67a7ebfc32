#pragma once
// What the clinical record's forms read and write, without a window: each list's rows
// and their looked-up columns, and the entries of the record's drop-downs.
#include "data/Elenchi.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class RecordSet;

// The catalogue text " (code) description" of a problem, as a looked-up column "Problema".
void AggiungiProblemaCIM(RecordSet *rs, const QString &campoChiave);

namespace DatiCartella {

// The problem as the visits list shows it, "description (code)", as a looked-up column.
void AggiungiProblemaVisita(RecordSet *rs, const QString &campoChiave);
// The exemption's description of the list, as a looked-up column "Descrizione".
void AggiungiDescrizioneEsenzione(RecordSet *rs, const QString &campoChiave);

// An exemption's description in the list (empty when it is not there); nothing when
// the list could not be read.
std::optional<QString> DescrizioneEsenzione(int IDEsenzione, QString *errore = nullptr);

// The patient's visits with what the charts draw, oldest first.
[[nodiscard]] bool ApriVisiteGrafici(RecordSet *rs, int IDPaziente);

// No rows of the remote history, ready for the rows a resolved problem becomes.
[[nodiscard]] bool ApriAnamnesiRemotaVuota(RecordSet *rs);

// The drugs of one habits record, with the looked-up "Stupefacente".
[[nodiscard]] bool ApriStupefacenti(RecordSet *rs, const QVariant &IDAnamnesi);

// The patient's family-history diseases by disease, with the looked-up "Descrizione".
[[nodiscard]] bool ApriPatologieFamiliari(RecordSet *rs, int IDPaziente);
// The keys of the family-history diseases' list, in order.
std::optional<QList<int>> PatologieFamiliari(QString *errore = nullptr);

// The vaccinations' drop-downs: the doses and the reactions (key, text) in key order.
std::optional<Elenco> DosiVaccinazione(QString *errore = nullptr);
std::optional<Elenco> ReazioniVaccinazione(QString *errore = nullptr);
}
