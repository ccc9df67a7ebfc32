#pragma once
#include "modules/therapy/ControlliTerapia.h"
#include "ui/ListaCartella.h"

class QLabel;

// The allergies and intolerances of the current patient. In verification mode it
// shows, under a warning, only the open allergies that match a drug about to be
// prescribed.
class TfrmAnamnesiAllergologica : public ListaCartella
{
    Q_OBJECT
public:
    explicit TfrmAnamnesiAllergologica(QWidget *parent = nullptr);
    void ImpostaModalitaVerifica(qint64 prodotto);
    void ImpostaModalitaVerifica(const FarmacoInEsame &farmaco);
    bool InVerifica() const { return m_verifica; }

protected:
    FormModifica *CreaModifica(bool nuovo) override;
    void DopoModifica(bool confermato) override;
    void DopoEliminazione() override;

private:
    void chiudiSeVuota();
    QLabel *m_avviso;
    bool m_verifica = false;
    FarmacoInEsame m_farmaco;
};

TfrmAnamnesiAllergologica *ApriAnamnesiAllergologica();
