#pragma once
#include "core/UGlobal.h"

#include <QObject>
#include <QString>

class QWidget;

// The current patient: who it is, and the signals that tell who follows it (the
// navigation trees, the status bar, the open lists) that something changed. Forms read
// the patient here; ImpostaPazienteCorrente alone changes it.
class TPazienteCorrente : public QObject
{
    Q_OBJECT
public:
    static TPazienteCorrente *Istanza();
    int IDPaziente() const { return m_id; }   // 0: none
    QString Nominativo() const { return m_nominativo; }   // "Nome Cognome"
    bool Maschio() const { return m_maschio; }
    // Records who is current without telling anyone: ImpostaPazienteCorrente after
    // opening the patient, the start and the end of the run, and the tests.
    void Imposta(int IDPaziente, const QString &nominativo = QString(), bool maschio = false);

signals:
    // Another patient is current (IDPaziente() 0: none); the data module's
    // qAnagrafica and qDiarioClinico are open on it.
    void pazienteCambiato();
    // The current patient's diary or problems were written: rebuild their trees.
    void diarioCambiato();
    void esenzioniContate(int numero);
    // The deadline panel: the text, and whether a deadline is coming.
    void scadenzeControllate(const QString &testo, bool prossima);

private:
    using QObject::QObject;
    int m_id = 0;
    QString m_nominativo;
    bool m_maschio = false;
};

// Makes a patient current (0: none) and tells the followers; false when none is current
// afterwards.
bool ImpostaPazienteCorrente(int IDPaziente);
bool ControllaSelezionePaziente();
// Prints the consent form of the current patient, or says why it cannot.
void StampaModuloConsenso();
// A modal form working for another (a picker over the appointment editor) names
// itself in resta: it and the windows it belongs to stay open. False when a form
// stayed open (its changes could not be saved, and it said why): the patient must
// not change under it.
bool ChiudiFormPazienti(QWidget *resta = nullptr);
// Before the program ends: every open form but the main window and the patient list
// closes through its own closing. The lists ask about unsaved changes, or save them
// without asking while ChiusuraInCorso is set. False at the first form that stays
// open ("Annulla", or a save that failed and said why): the program must not end.
bool ChiudiTutteLeForm();
// While it lives (and attiva) the forms save their changes without asking
// (ChiusuraInCorso); then the flag is as it was.
class TChiusuraInCorso
{
public:
    explicit TChiusuraInCorso(bool attiva = true) : m_prima(ChiusuraInCorso) { ChiusuraInCorso = m_prima || attiva; }
    ~TChiusuraInCorso() { ChiusuraInCorso = m_prima; }
    TChiusuraInCorso(const TChiusuraInCorso &) = delete;
    TChiusuraInCorso &operator=(const TChiusuraInCorso &) = delete;

private:
    bool m_prima;
};
void AggiornaNumeroEsenzioni();
// At a change of patient (from the deadline timer): the status-bar panel, then the
// earliest due deadline opened with the alarm.
void ControllaScadenze();
// The status-bar panel alone: the current patient's next deadline from today on.
void AggiornaPannelloScadenze();
// Reopens the current patient's diary and has the diary and problem trees rebuilt
// (after a list wrote diary rows).
void RicaricaDiarioClinico();
