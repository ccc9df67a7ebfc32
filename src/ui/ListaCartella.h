#pragma once
#include "ui/FormLista.h"
#include "ui/UCommonUI.h"
#include "ui/FormModifica.h"
#include "data/RecordSetModel.h"

#include <QSqlDatabase>

class CampoData;
class QAbstractButton;
class QComboBox;
class QLineEdit;
class QTableView;

// The connections the clinical-record forms read and write through.
QSqlDatabase DBCartella();    // cnCartellaClinica
QSqlDatabase DBStandards();   // cnStandards (the ICD-9-CM catalogue)
QSqlDatabase DBLookups();     // cnLookups (fixed lists)

// Opens rs over the current patient's rows of tabella, ready for new rows of that
// patient; on failure the user is told why.
bool ApriRighePaziente(RecordSet *rs, const QString &tabella, const QString &chiave = QStringLiteral("ID"));

// Looked-up column of the lists: the description of a fixed list's key.
void AggiungiDescrizioneLista(RecordSet *rs, const QString &nome, const QString &campoChiave, const QString &tabella);

// Drop-downs over a fixed list (ID, Descrizione); the key is each entry's data.
void RiempiLista(QComboBox *combo, const QString &tabella, bool voceVuota);
void ImpostaLista(QComboBox *combo, const QVariant &id);
QVariant ValoreLista(const QComboBox *combo);   // null for the empty entry
// Completion of municipality names from the run's list.
void ImpostaCompletamentoComuni(QLineEdit *edit);

// Edit-form controls bound to the row's columns: a control named "DB" + column (line,
// memo, spin box) or carrying the property "campo" (drop-down, date box). A line
// with a number validator holds a number; left empty it stores no value. A text line
// takes at most its column's declared length.
QString CampoControllo(const QWidget *controllo);
void CaricaControlli(QWidget *form, const RecordSet *rs);
// Writes every bound control but the date boxes, which go through ScriviData.
void ScriviControlli(QWidget *form, RecordSet *rs);
// The date box's column through ImpostaCampoData: false (with the message) for a wrong date.
bool ScriviData(CampoData *data, RecordSet *rs);

// An edit form whose controls are bound to the row (see CaricaControlli).
class ModificaCartella : public FormModifica
{
    Q_OBJECT
public:
    using FormModifica::FormModifica;

protected:
    void CaricaCampi() override { CaricaControlli(this, Tabella()); }
    void ScriviCampi() override { ScriviControlli(this, Tabella()); }
};

// A list of the current patient's rows in the clinical record: the grid, "Nuovo",
// "Apri" (and double-click) and "Elimina" over the list's record set, the edit form
// per row, and the main window's diary and problem trees reloaded after a write.
class ListaCartella : public FormLista
{
    Q_OBJECT
public:
    explicit ListaCartella(QWidget *parent = nullptr);

    void Nuovo();
    void Apri();
    void Elimina();
    QTableView *Griglia() const { return m_griglia; }

protected:
    struct Testi
    {
        QString nessunoSelezionato;   // "Apri" on an empty list
        QString eliminare;            // the deletion question
    };
    // The plain layout (buttons over the grid) with the list's record set over the
    // current patient's rows of tabella; answers the record set.
    RecordSet *CreaStandard(const QString &nomeForm, const QString &titolo, int argomentoAiuto, const QString &tabella,
                            const QString &nomeTabella, const QString &chiave = QStringLiteral("ID"));
    // After the controls exist: binds the grid (the plain layout's without one) and the
    // buttons "SBNuovo", "SBApri" or "SBEdit", "SBElimina", "SBConferma", "SBAnnulla".
    void Prepara(RecordSetModel *modello, const Testi &testi, QTableView *griglia = nullptr);
    // Lists that count as changed after any confirmed edit or deletion, even when
    // it changed no value.
    void ModificatoDopoOgniModifica() { m_segnaDopoModifica = true; }

    virtual FormModifica *CreaModifica(bool nuovo) = 0;
    virtual void DopoModifica(bool confermato) { Q_UNUSED(confermato); }
    void DopoSalvataggio() override;

private:
    void modifica(bool nuovo);
    QTableView *m_griglia = nullptr;
    Testi m_testi;
    bool m_segnaDopoModifica = false;
};
