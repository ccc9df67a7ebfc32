#pragma once
#include "modules/record/SchedaAnamnesi.h"

class QTableView;

// "Anamnesi Familiare": the diseases of the list "Patologie Anamnesi Familiare" ticked by
// relative (every disease of the list has its row for the patient, added when the form
// opens and written with the section), the parents' data and a note.
class TfrmAnamnesiFamiliare : public SchedaAnamnesi
{
    Q_OBJECT
public:
    explicit TfrmAnamnesiFamiliare(QWidget *parent = nullptr);
    RecordSet *TABPatologie() const { return m_patologie; }
    QTableView *GrigliaPatologie() const { return m_griglia; }

protected:
    void LookupModificata(const QString &tabella) override;

private:
    // A row for every disease of the list that the patient lacks (pending).
    void aggiungiPatologieMancanti();

    RecordSet *m_patologie;
    QTableView *m_griglia;
};

TfrmAnamnesiFamiliare *ApriAnamnesiFamiliare();
