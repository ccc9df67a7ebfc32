#pragma once
#include <QObject>
#include <QString>

class QWidget;

// The current patient: InfoPaziente holds who it is, this object tells who follows it
// (the navigation trees, the status bar, the open lists) that something changed.
class TPazienteCorrente : public QObject
{
    Q_OBJECT
public:
    static TPazienteCorrente *Istanza();
    int IDPaziente() const;

signals:
    // Another patient is current (InfoPaziente->IDPaziente 0: none); the data module's
    // qAnagrafica and qDiarioClinico are open on it.
    void pazienteCambiato();
    // The current patient's diary or problems were written: rebuild their trees.
    void diarioCambiato();
    void esenzioniContate(int numero);
    // The deadline panel: the text, and whether a deadline is coming.
    void scadenzeControllate(const QString &testo, bool prossima);

private:
    using QObject::QObject;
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
void AggiornaNumeroEsenzioni();
void ControllaScadenze();
// Reopens the current patient's diary and has the diary and problem trees rebuilt
// (after a list wrote diary rows).
void RicaricaDiarioClinico();
