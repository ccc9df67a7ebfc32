#pragma once
// The controls of a form bound to the columns of a record set's current row, and the
// drop-downs over the fixed lists.
#include "data/Elenchi.h"

#include <QString>
#include <QVariant>

#include <optional>

class CampoData;
class QComboBox;
class QLineEdit;
class QWidget;
class RecordSet;

// A control is bound to a column when it is named "DB" + the column (line, memo, spin
// box, check box) or carries the property "campo" with the column's name (any of
// those, a drop-down or a date box); columns the record set lacks are left out.
QString CampoControllo(const QWidget *controllo);
// The row's values into the bound controls.
void CaricaControlli(QWidget *form, const RecordSet *rs);
// The bound controls into the row, but the date boxes, which go through ScriviData. A
// line with a number validator holds a number, left empty it stores no value; a
// drop-down showing no entry leaves its column as it is.
void ScriviControlli(QWidget *form, RecordSet *rs);
// The date box's column through ImpostaCampoData: false (with the message) for a wrong date.
bool ScriviData(CampoData *data, RecordSet *rs);
// Sets the column only when the value really changes: an empty box leaves a column
// without a value (NULL) as it is.
bool ImpostaCampo(RecordSet *rs, const QString &campo, const QVariant &valore);

// A record set that could not be read tells the user why; answers letto.
bool LetturaRiuscita(bool letto, const RecordSet *rs);
// Any other read: when it failed the user is told what could not be read and why
// ("Impossibile leggere <cosa>: <errore>"); answers letto.
bool LetturaRiuscita(bool letto, const QString &cosa, const QString &errore);

// Adds one item per entry (its key as the item's data). A list that could not be read
// tells the user what could not be read and why (LetturaRiuscita) and answers false.
bool RiempiElenco(QComboBox *combo, const std::optional<Elenco> &voci, const QString &cosa, const QString &errore);

// Drop-downs over a fixed list of the lookups database (ID, Descrizione); the key is
// each entry's data; voceVuota puts an empty entry first.
void RiempiLista(QComboBox *combo, const QString &tabella, bool voceVuota);
// Shows the entry of a key; a key that is not in the list (or none) shows the empty
// entry, or nothing when the list has none.
void ImpostaLista(QComboBox *combo, const QVariant &id);
QVariant ValoreLista(const QComboBox *combo);   // null for no entry or an entry without key

// The province's initials of a municipality typed by name (empty for an unknown name);
// a failed read tells the user.
QString SiglaProvinciaComune(const QString &nome);
// A stored municipality shown: its name in edit, its province's initials in provincia
// (a label or a box, may be null). A municipality that could not be read tells the
// user; false when nothing was shown.
bool MostraComune(int IDComune, QLineEdit *edit, QWidget *provincia);
// Completion of municipality names from the run's list.
void ImpostaCompletamentoComuni(QLineEdit *edit);
// The municipality typed in edit resolved through CheckComune (provincia shows its
// province); one added on the way joins the completion of every box.
bool ControllaComune(QLineEdit *edit, QWidget *provincia, int &IDComune);
