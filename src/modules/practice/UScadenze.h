#pragma once
#include "data/Scadenze.h"
#include "ui/ListaCartella.h"

namespace Ui { class TfrmScadenze; }

// "Scadenze del Paziente": the deadlines of the current patient (or of every patient),
// edited in TfrmModificaScadenza and written together by "Conferma". Every deadline
// of the archive is read once: the two check boxes only filter the rows already read,
// so that no pending change is lost by ticking them.
class TfrmScadenze : public ListaCartella
{
    Q_OBJECT
public:
    explicit TfrmScadenze(QWidget *parent = nullptr);
    ~TfrmScadenze() override;

    RecordSet *TABScadenze() const { return m_scadenze; }
    Scadenze::Filtro FiltroCorrente() const;
    // The check boxes' filter over the rows read; the "Paziente" column shows with
    // "Mostra tutti i pazienti".
    void ApplicaFiltro();
    // The alarm of ControllaScadenze: the deadline opened in the edit form with the
    // bell and the sound. False when the deadline is not among the rows shown.
    bool SegnalaScadenza(int IDScadenza);
    // The window has agreed to close: it must not be reused for an alarm.
    bool InChiusura() const { return m_inChiusura; }

signals:
    void allarmeSuonato();

protected:
    FormModifica *CreaModifica(bool nuovo) override;
    void DopoSalvataggio() override {}
    void closeEvent(QCloseEvent *e) override;

private:
    void suonaAllarme();
    Ui::TfrmScadenze *ui;
    RecordSet *m_scadenze;
    bool m_allarme = false;
    bool m_inChiusura = false;
};

// The action "Scadenze": the one deadlines window, created or brought to the front.
TfrmScadenze *ApriScadenze();
// What ControllaScadenze asks: the due deadline opened with the alarm, in the open
// window or a new one, never in a window that is closing.
void SegnalaScadenza(int IDScadenza);
