#pragma once
#include "modules/patients/PannelloPazienti.h"
#include "ui/FormLista.h"

class QPushButton;

// The patient list (MDI child, one instance): searches and filters the register and
// makes the chosen patient current; creates, deletes and prints patients. It cannot
// be closed while no patient is current.
class TfrmGestionePazienti : public FormLista
{
    Q_OBJECT
public:
    explicit TfrmGestionePazienti(QWidget *parent = nullptr);
    ~TfrmGestionePazienti() override;

    // The open list, or nullptr.
    static TfrmGestionePazienti *Aperta();

    PannelloPazienti *Pannello() const { return m_pannello; }

    void Nuovo();
    void Seleziona();
    void Elimina();
    void Stampa();

protected:
    bool PuoChiudere() override;

private:
    void rendiCorrente(int IDPaziente);
    PannelloPazienti *m_pannello;
};
