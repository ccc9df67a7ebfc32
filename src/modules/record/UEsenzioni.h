#pragma once
#include "ui/ListaCartella.h"

// The current patient's exemptions; the record tree's count follows every close.
class TfrmEsenzioni : public ListaCartella
{
    Q_OBJECT
public:
    explicit TfrmEsenzioni(QWidget *parent = nullptr);

protected:
    FormModifica *CreaModifica(bool nuovo) override;
    void closeEvent(QCloseEvent *e) override;
};

TfrmEsenzioni *ApriEsenzioni();
