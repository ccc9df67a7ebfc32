#pragma once
#include "data/RecordSet.h"

#include <QWidget>

class QAbstractButton;
class QCloseEvent;

// Base of the lists shown as MDI children (the patient list, the lists over the
// current patient's rows): changes stay pending in the record sets until "Conferma"
// writes them all in one transaction (with the diary rows they cause) or "Annulla"
// drops them all. Closing otherwise asks "Vuoi Salvare le modifiche ?"; while the main
// window is closing every patient form (ChiusuraInCorso) the changes are saved without
// asking. The MDI frame goes with the list.
class FormLista : public QWidget
{
    Q_OBJECT
public:
    explicit FormLista(QWidget *parent = nullptr);
    ~FormLista() override;

    // The record sets written by "Conferma", in order; the first is the list's own.
    void ImpostaTabelle(const QList<RecordSet *> &tabelle);
    RecordSet *Tabella() const { return m_tabelle.value(0); }

    // Pending changes of any record set, or a change the form marked itself.
    virtual bool Modificato() const;
    void SegnaModificato(bool modificato = true) { m_modificatoExtra = modificato; }

    // Writes everything; on failure tells the user and keeps it all. When another
    // workstation changed the rows since they were read, the user may reload them.
    bool Salva();
    void Scarta();       // drops every pending change
    bool RicaricaDati(); // drops every pending change and reads the rows again
    bool Conferma();     // Salva, then close
    void Annulla();      // Scarta, then close

    // Wires the standard buttons found by name: "btConferma"/"SBConferma" and
    // "btAnnulla"/"SBAnnulla".
    void CollegaPulsantiStandard();

signals:
    void salvato();      // after a successful write

protected:
    // Before every write ("Conferma", Yes of the save prompt, the save without asking at
    // a change of patient): checks what the form holds and puts it into the record sets.
    // False keeps everything pending and the form open (it said why).
    virtual bool PrimaDiScrivere() { return true; }
    // Runs inside the write's transaction after the rows are written (diary rows,
    // related tables). Answering false undoes the whole write.
    virtual bool DopoScrittura(const RecordSet::CommitInfo &info, QString *errore);
    // After a successful write (e.g. reload the main window's diary).
    virtual void DopoSalvataggio() {}
    // The close did not happen (Cancel, or the save failed): the list stays open
    // (e.g. to re-apply a filter).
    virtual void ChiusuraAnnullata() {}
    // The rows were read again (controls that show a record set outside a grid).
    virtual void DopoRicarica() {}
    // A list that must stay open for now says so (and tells the user why) here.
    virtual bool PuoChiudere() { return true; }

    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    QList<RecordSet *> m_tabelle;
    bool m_modificatoExtra = false;
    bool m_chiusuraDecisa = false;
    bool m_aperto = false;
};
