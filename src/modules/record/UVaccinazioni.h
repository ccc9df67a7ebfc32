#pragma once
#include "ui/FormLista.h"

#include <QDate>

namespace Ui { class TfrmVaccinazioni; }

// "Vaccinazioni": one row for each vaccine of the practice's list (rows missing for
// the patient are added when the list opens), by vaccine name, opened in
// TfrmModificaVaccinazione, which writes what it changes itself.
class TfrmVaccinazioni : public FormLista
{
    Q_OBJECT
public:
    explicit TfrmVaccinazioni(QWidget *parent = nullptr);
    ~TfrmVaccinazioni() override;

    RecordSet *TABVaccinazioni() const { return m_vaccinazioni; }
    // "Apri": the edit form on the current vaccination.
    void Apri();
    // From the diary: the vaccination of that administration of the current patient,
    // opened on its "Somministrazioni" page. False when it is not the patient's.
    bool ApriSomministrazione(qint64 IDSomministrazione);

private:
    void modifica(qint64 IDSomministrazione);
    Ui::TfrmVaccinazioni *ui;
    RecordSet *m_vaccinazioni;
    QDate m_nascita;
};

// The list (one per run) and, for an administration's key above 0, its vaccination.
TfrmVaccinazioni *ApriVaccinazioni(qint64 IDSomministrazione = 0);
