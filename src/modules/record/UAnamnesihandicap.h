/*
 * Declares the handicap list window, the accessor to its table, its edit-form factory and its
 * opener.
 */
#pragma once
#include "modules/record/CampiCartella.h"

// Handicaps of the current patient.
class TfrmAnamnesihandicap : public ListaCartella
{
    Q_OBJECT
public:
    explicit TfrmAnamnesihandicap(QWidget *parent = nullptr);
    RecordSet *TABAnamnesiHandicap() const { return Tabella(); }

protected:
    FormModifica *CreaModifica(bool nuovo) override;
};

TfrmAnamnesihandicap *ApriAnamnesiHandicap();
