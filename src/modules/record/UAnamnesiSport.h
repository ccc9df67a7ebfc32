/*
 * Declares the sports-history list window, the accessor to its table, its edit-form factory and
 * its opener.
 */
#pragma once
#include "modules/record/CampiCartella.h"

// Sports history of the current patient.
class TfrmAnamnesiSport : public ListaCartella
{
    Q_OBJECT
public:
    explicit TfrmAnamnesiSport(QWidget *parent = nullptr);
    RecordSet *TABAnamnesiSportiva() const { return Tabella(); }

protected:
    FormModifica *CreaModifica(bool nuovo) override;
};

TfrmAnamnesiSport *ApriAnamnesiSport();
