#pragma once
#include "modules/record/CampiCartella.h"

namespace Ui { class TfrmModificaAnamnesiRemota; }

// One row of the remote history: the problem, the age at onset, the state and the
// hospital stay (the stay flag follows from the items filled in).
class TfrmModificaAnamnesiRemota : public FormModifica
{
    Q_OBJECT
public:
    TfrmModificaAnamnesiRemota(RecordSet *remota, bool nuovo, QWidget *parent = nullptr);
    ~TfrmModificaAnamnesiRemota() override;

protected:
    void CaricaCampi() override;
    bool Valida() override;
    void ScriviCampi() override;

private:
    void limitaMesi();
    Ui::TfrmModificaAnamnesiRemota *ui;
    CampoCodiceCIM *m_codice;
    bool m_comuneDaControllare = false;
};
