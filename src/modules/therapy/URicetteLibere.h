#pragma once
#include "ui/FormLista.h"

class QTableView;

// "Ricette Libere": the current patient's printed free prescriptions. Every action
// writes at once: a new, changed or repeated prescription is saved and printed by its
// editor; a deleted one goes with its diary entry.
class TfrmRicetteLibere : public FormLista
{
    Q_OBJECT
public:
    explicit TfrmRicetteLibere(QWidget *parent = nullptr);
    RecordSet *qRicette() const { return m_ricette; }

    void Nuovo();
    void Modifica();
    void Elimina();
    void Replica();
    void Aggiorna();
    // Goes to the prescription and opens it, as "Modifica" does.
    void ApriRicetta(int IDRicetta);

private:
    QTableView *m_griglia;
    RecordSet *m_ricette;
};

TfrmRicetteLibere *ApriRicetteLibere(int IDRicetta = 0);
