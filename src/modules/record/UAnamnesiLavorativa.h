/*
 * Declares the work-history list window, the accessor to its table, its edit-form factory and its
 * opener.
 */
#pragma once
#include "modules/record/CampiCartella.h"

// Work history of the current patient.
class TfrmAnamnesiLavorativa : public ListaCartella
{
    Q_OBJECT
public:
    explicit TfrmAnamnesiLavorativa(QWidget *parent = nullptr);
    RecordSet *TABAnamnesiLavorativa() const { return Tabella(); }

protected:
    FormModifica *CreaModifica(bool nuovo) override;
};

TfrmAnamnesiLavorativa *ApriAnamnesiLavorativa();
