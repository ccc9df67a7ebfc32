/*
 * Declares the handicap edit form, a FormModifica that overrides only Valida so that a non-blank
 * name is required.
 */
#pragma once
#include "ui/FormModifica.h"

namespace Ui { class TfrmModificaAnamnesiHandicap; }

// One handicap; it needs a name.
class TfrmModificaAnamnesiHandicap : public FormModifica
{
    Q_OBJECT
public:
    TfrmModificaAnamnesiHandicap(RecordSet *tabella, bool nuovo, QWidget *parent = nullptr);
    ~TfrmModificaAnamnesiHandicap() override;

protected:
    bool Valida() override;

private:
    Ui::TfrmModificaAnamnesiHandicap *ui;
};
