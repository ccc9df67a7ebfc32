#pragma once
#include <QWidget>

class QCheckBox;
class QTableView;
class RecordSet;

// The current patient's prescriptions: those waiting to be printed and the therapy
// history (running ones only, or all). Every action writes at once; a new, edited or
// repeated prescription is checked against the patient's drugs and allergies.
class TfrmTerapie : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmTerapie(QWidget *parent = nullptr);

    RecordSet *qDaStampare() const { return m_daStampare; }
    RecordSet *qPrescritte() const { return m_prescritte; }

    void Nuovo();
    void ModificaDaStampare();
    void EliminaDaStampare();
    void Archivia();
    void Replica();
    void Termina();
    void EliminaPrescritta();
    void ModificaPrescritta();
    void Aggiorna();
    // The checks of one prescription, found by its key.
    void CercaInterazioni_Allergie(int IDTerapia);
    void ApriTerapia(int IDTerapia);

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    bool esegui(const QString &sql, const QVariantList &valori);
    bool aggiornaDiario();
    QTableView *m_grDaStampare, *m_grPrescritte;
    QCheckBox *m_soloInCorso;
    RecordSet *m_daStampare, *m_prescritte;
    bool m_avvisoInterazioni = false;
};

TfrmTerapie *ApriTerapie(int IDTerapia = 0);
