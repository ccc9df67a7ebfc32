#pragma once
#include "data/RecordSet.h"

#include <QDialog>
#include <QHash>
#include <functional>

class QAbstractButton;

// Base of the modal forms that edit and then write or keep: the editors of one row of
// a list's record set, and the forms over their own data (demographics, doctor data,
// users, preferences). On show the row is loaded into the controls (CaricaCampi, by
// default the bound controls of CampiCollegati); "Conferma" validates (Valida), writes
// the controls back (ScriviCampi) and saves (Salva), leaving an edited row pending in
// its list; "Annulla" puts back what the form changed (Scarta): the row as it was, or
// away when it was new. Closing otherwise with changes asks "Vuoi Salvare le modifiche ?",
// or keeps them without asking while ChiusuraInCorso is set.
// Validation is skipped while the user is heading for "Annulla" (pointer over it or
// pressing it) when a field is left, never on "Conferma".
class FormModifica : public QDialog
{
    Q_OBJECT
public:
    // tabella: the record set whose current row the form edits (none for a form that
    // keeps its own data). With nuovo set a row is appended first, with the defaults
    // the record set gives.
    FormModifica(RecordSet *tabella, bool nuovo, QWidget *parent = nullptr);

    RecordSet *Tabella() const { return m_tabella; }
    bool Nuovo() const { return m_nuovo; }
    bool Modificato() const { return m_modificato; }
    void SegnaModificato(bool modificato = true) { m_modificato = modificato; }
    bool Confermato() const { return m_confermato; }

    bool Conferma();
    void Annulla();

    // How a form comes to count as modified: by any edit of its controls, or only
    // when it says so itself (SegnaModificato).
    enum class Modifiche { DaOgniControllo, DalForm };
    // Call once the controls exist: loads the row, connects "btConferma"/"btAnnulla"
    // (or "SBConferma"/"SBAnnulla") and watches the controls for edits.
    void Prepara(Modifiche modifiche = Modifiche::DaOgniControllo);
    // Validation also runs when this control loses the focus, unless the focus goes
    // to "Annulla": leaving a field to cancel raises no message. controllo: the check
    // of that field alone; without it the whole Valida runs.
    void ValidaAllUscita(QWidget *campo, std::function<bool()> controllo = {});

    void setVisible(bool visibile) override;

public slots:
    void reject() override;
    // Closed without "Conferma" or "Annulla" (by whoever closes it), the form puts back
    // what it changed, as "Annulla" does.
    void done(int risultato) override;

protected:
    virtual void CaricaCampi();
    virtual bool Valida() { return true; }
    virtual void ScriviCampi();
    // Forms that write to the archive themselves do it here, after ScriviCampi;
    // false keeps the form open with its data.
    virtual bool Salva() { return true; }
    // What "Annulla" undoes: by default the row goes back as it was, or away when new.
    virtual void Scarta();
    // The one write of the forms that write to the archive themselves (called from Salva):
    // the record sets, in the order given, in one transaction with dopo. When another
    // workstation changed the rows since they were read, the user is asked whether to
    // read them again (Ricarica); any other failure is shown. False keeps everything pending.
    bool ScriviTabelle(const QList<RecordSet *> &tabelle, const RecordSet::CommitHook &dopo = {});
    // The record sets as the archive holds them now, the form's changes dropped, the row
    // the form edits found again by its key and shown. Gone from the archive, the form
    // says so (MessaggioNonTrovato) and closes. False when nothing is left to edit.
    virtual bool Ricarica(const QList<RecordSet *> &tabelle);
    virtual QString MessaggioNonTrovato() const;
    // True while Valida runs because a field was left (not for "Conferma" or the
    // save prompt): checks that must not close or move the row wait for those.
    bool InUscita() const { return m_inUscita; }

    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    bool VersoAnnulla() const;

    RecordSet *m_tabella;
    bool m_nuovo;
    RecordSet::RowSnapshot m_originale;
    bool m_modificato = false;
    bool m_confermato = false;
    bool m_chiusuraDecisa = false;
    bool m_aperto = false;
    bool m_inValidazione = false;
    bool m_inUscita = false;
    QAbstractButton *m_btAnnulla = nullptr;
    QHash<QWidget *, std::function<bool()>> m_controlliValidati;
};
