#pragma once
#include "modules/record/CampiCartella.h"

namespace Ui { class TfrmModificaProblemaCorrente; }

// One problem of the current patient. Set to "Risolto" and confirmed, the problem is
// moved to the remote history rows the caller gives (remota); without them the state
// is not offered.
class TfrmModificaProblemaCorrente : public FormModifica
{
    Q_OBJECT
public:
    TfrmModificaProblemaCorrente(RecordSet *problemi, RecordSet *remota, bool nuovo, bool nascondiStato,
                                 QWidget *parent = nullptr);
    ~TfrmModificaProblemaCorrente() override;

protected:
    void CaricaCampi() override;
    bool Valida() override;
    bool Salva() override;

private:
    Ui::TfrmModificaProblemaCorrente *ui;
    CampoCodiceCIM *m_codice;
    RecordSet *m_remota;
    bool m_nascondiStato;
    bool m_sposta = false;
};
