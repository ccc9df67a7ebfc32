#pragma once
#include "ui/CampiCollegati.h"
#include "ui/FormLista.h"
#include "ui/FormModifica.h"
#include "data/RecordSetModel.h"
#include "data/UDatiStile.h"

class QTableView;

// Opens rs over the current patient's rows of tabella, ready for new rows of that
// patient; on failure the user is told why.
bool ApriRighePaziente(RecordSet *rs, const QString &tabella, const QString &chiave = QStringLiteral("ID"));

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
    // After "Elimina" took the current row away (still pending in the record set).
    virtual void DopoEliminazione() {}
    void DopoSalvataggio() override;

private:
    void modifica(bool nuovo);
    QTableView *m_griglia = nullptr;
    Testi m_testi;
    bool m_segnaDopoModifica = false;
};
