#pragma once
#include "data/RecordSet.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QVariant>

// Rules of the clinical-record lists that need no widget.

// Problem states with a fixed meaning (keys of ListaStatoPatologia).
enum StatoPatologia { spRisolto = 1, spAttivo = 2, spCronico = 3 };

// Rows are drawn by their state's text: "Attivo" red, "Cronico" blue, others black.
QColor ColoreStato(const QString &descrizioneStato);

// Age at onset: whole years (one less before the birthday), and the difference of the
// month numbers, plus 12 when negative (the day of the month does not count).
void EtaInsorgenza(const QDate &nascita, const QDate &insorgenza, int &anni, int &mesi);
// "3 Anni e 2 Mesi", "5 Mesi", "4 Anni"; empty when both are 0.
QString TestoEtaInsorgenza(int anni, int mesi);

// The state filter of the remote history: the ticked states are shown; with none
// ticked nothing is.
RecordSet::Predicate FiltroStati(bool risolto, bool attivo, bool cronico);

// The hospital-stay items of a remote-history row; any one filled means a stay.
struct DatiRicovero
{
    bool dataIngresso = false;
    bool dataDimissioni = false;
    QString comune, diagnosi, nomeMedico, cognomeMedico, telefono, letteraDimissioni;
    QVariant reparto;
};
bool FlagRicovero(const DatiRicovero &d);

// A problem marked resolved leaves the current problems for the remote history: the
// current row of problemi becomes a new row of remota (state resolved, notes, code and,
// when the onset date is known, the age at onset), and is removed. Both stay pending,
// so that one write does both or neither.
bool SpostaInAnamnesiRemota(RecordSet &problemi, RecordSet &remota, int IDPaziente, const QDate &nascita,
                            QString *errore = nullptr);
