#pragma once
#include "ui/FormModifica.h"

namespace Ui { class TfrmModificaSomministrazione; }

// "Dati sulla Somministrazione": one administration of a vaccination, pending in the
// vaccination form's administrations until that form is confirmed.
class TfrmModificaSomministrazione : public FormModifica
{
    Q_OBJECT
public:
    // nomeVaccino: the commercial name a new administration starts with (the one of
    // the administration that was current).
    TfrmModificaSomministrazione(RecordSet *somministrazioni, bool nuovo, const QString &nomeVaccino,
                                 QWidget *parent = nullptr);
    ~TfrmModificaSomministrazione() override;

protected:
    void CaricaCampi() override;
    bool Valida() override;
    void ScriviCampi() override;

private:
    Ui::TfrmModificaSomministrazione *ui;
};
