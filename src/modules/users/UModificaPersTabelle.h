#pragma once
#include "modules/users/TabellePersonalizzate.h"
#include "ui/FormModifica.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// One entry of a lookup table: up to three fields, text boxes or check boxes as its
// descriptor says. "Conferma" checks the required lengths and writes the entry at once;
// "Annulla" gives it up. Closing a new entry otherwise asks whether to save it; an
// existing entry closed so is given up.
class TfrmModificaPersTabelle : public FormModifica
{
    Q_OBJECT
public:
    // modifica: the current row of valori is changed; otherwise a row is appended.
    TfrmModificaPersTabelle(const TInfoTabella &tabella, RecordSet *valori, bool modifica, QWidget *parent = nullptr);

    QLineEdit *Casella(int n) const { return m_caselle.value(n); }      // 0 to 2
    QCheckBox *Spunta(int n) const { return m_spunte.value(n); }
    QLabel *Etichetta(int n) const { return m_etichette.value(n); }

protected:
    void CaricaCampi() override;
    bool Valida() override;
    void ScriviCampi() override;
    bool Salva() override;

private:
    TInfoTabella m_tabella;
    QList<QLabel *> m_etichette;
    QList<QLineEdit *> m_caselle;
    QList<QCheckBox *> m_spunte;
};
