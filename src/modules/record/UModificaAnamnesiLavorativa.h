#pragma once
#include "ui/FormModifica.h"

namespace Ui { class TfrmModificaAnamnesiLavorativa; }

// One job of the work history; a job needs its profession.
class TfrmModificaAnamnesiLavorativa : public FormModifica
{
    Q_OBJECT
public:
    TfrmModificaAnamnesiLavorativa(RecordSet *tabella, bool nuovo, QWidget *parent = nullptr);
    ~TfrmModificaAnamnesiLavorativa() override;

protected:
    bool Valida() override;

private:
    Ui::TfrmModificaAnamnesiLavorativa *ui;
};
