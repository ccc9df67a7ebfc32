#pragma once
#include "ui/FormModifica.h"

namespace Ui { class TfrmModificaAnamnesiSport; }

// One sport of the sports history; a sport must be chosen.
class TfrmModificaAnamnesiSport : public FormModifica
{
    Q_OBJECT
public:
    TfrmModificaAnamnesiSport(RecordSet *tabella, bool nuovo, QWidget *parent = nullptr);
    ~TfrmModificaAnamnesiSport() override;

protected:
    bool Valida() override;

private:
    Ui::TfrmModificaAnamnesiSport *ui;
};
