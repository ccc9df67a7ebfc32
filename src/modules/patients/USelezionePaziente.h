#pragma once
#include "modules/patients/PannelloPazienti.h"

#include <QDialog>

// The patient picker: the patient list's search and filters in a modal form that
// only answers the chosen patient to its caller (it never changes the current one).
// The caller sets the patient to preselect, shows it with exec() and reads Risultato().
class TfrmSelezionePaziente : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelezionePaziente(QWidget *parent = nullptr);
    ~TfrmSelezionePaziente() override;

    void ImpostaIDPaziente(int IDPaziente) { m_preselezionato = IDPaziente; }
    int Risultato() const { return m_risultato; }          // -1 when nothing was chosen
    QString Nominativo() const { return m_nominativo; }

    PannelloPazienti *Pannello() const { return m_pannello; }
    void Nuovo();
    void Seleziona();

protected:
    void showEvent(QShowEvent *e) override;

private:
    PannelloPazienti *m_pannello;
    int m_preselezionato = 0;
    int m_risultato = -1;
    bool m_aperto = false;
    QString m_nominativo;
};
