#pragma once
#include "ui/FormModifica.h"

namespace Ui { class TfrmModificaScadenza; }

// "Scadenza": one deadline of the list's record set. Opened by the alarm it shows the
// bell instead of the calendar.
class TfrmModificaScadenza : public FormModifica
{
    Q_OBJECT
public:
    TfrmModificaScadenza(RecordSet *scadenze, bool nuovo, bool allarme, QWidget *parent = nullptr);
    ~TfrmModificaScadenza() override;
    bool Allarme() const { return m_allarme; }

protected:
    bool Valida() override;

private:
    Ui::TfrmModificaScadenza *ui;
    bool m_allarme;
};
