#pragma once
#include "data/RecordSet.h"

#include <QDialog>

class QAbstractButton;

// Base of the modal editors of one row of a list's record set. On show the row is
// loaded into the controls (CaricaCampi); "Conferma" validates (Valida) and writes
// the controls back (ScriviCampi), leaving the row pending in the list; "Annulla"
// puts the row back as it was, or removes it when it was new. Closing it otherwise
// with changes asks "Vuoi Salvare le modifiche ?", or keeps them without asking while
// ChiusuraInCorso is set. Validation is skipped while the user is heading for
// "Annulla" (pointer over it or pressing it).
class FormModifica : public QDialog
{
    Q_OBJECT
public:
    // With nuovo set a row is appended first (with the defaults the caller gives).
    FormModifica(RecordSet *tabella, bool nuovo, QWidget *parent = nullptr);

    RecordSet *Tabella() const { return m_tabella; }
    bool Nuovo() const { return m_nuovo; }
    bool Modificato() const { return m_modificato; }
    void SegnaModificato(bool modificato = true) { m_modificato = modificato; }
    bool Confermato() const { return m_confermato; }

    bool Conferma();
    void Annulla();

    // Call once the controls exist: loads the row, connects "btConferma"/"btAnnulla"
    // and marks the form modified on any later edit of its controls.
    void Prepara();
    // Validation also runs when this control loses the focus, unless the focus goes
    // to "Annulla": leaving a field to cancel raises no message.
    void ValidaAllUscita(QWidget *controllo);

public slots:
    void reject() override;

protected:
    virtual void CaricaCampi() {}
    virtual bool Valida() { return true; }
    virtual void ScriviCampi() {}
    // Forms that write to the archive themselves do it here, after ScriviCampi;
    // false keeps the form open with its data.
    virtual bool Salva() { return true; }
    // What "Annulla" undoes: by default the row goes back as it was, or away when new.
    virtual void Scarta();
    // True while Valida runs because a field was left (not for "Conferma" or the
    // save prompt): checks that must not close or move the row wait for those.
    bool InUscita() const { return m_inUscita; }

    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool VersoAnnulla() const;

    RecordSet *m_tabella;
    bool m_nuovo;
    RecordSet::RowSnapshot m_originale;
    bool m_modificato = false;
    bool m_confermato = false;
    bool m_chiusuraDecisa = false;
    bool m_inValidazione = false;
    bool m_inUscita = false;
    QAbstractButton *m_btAnnulla = nullptr;
    QList<QWidget *> m_controlliValidati;
};
