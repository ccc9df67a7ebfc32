#pragma once
#include "data/CatalogoFarmaci.h"
#include "ui/AnteprimaStampa.h"
#include "ui/FormLista.h"

#include <QList>
#include <QPoint>

#include <memory>
#include <optional>

class QCheckBox;
class QTableView;
class QToolButton;
struct RigaRicetta;

// The current patient's prescriptions: those waiting to be printed and the therapy
// history (running ones only, or all). Every action writes at once; a new, edited or
// repeated prescription is checked against the patient's drugs and allergies.
class TfrmTerapie : public FormLista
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

    // The pending prescriptions of a pad printed in one go (on the printer by default);
    // only once every page was produced do they move into the history.
    void btStampaSSNClick(UscitaStampa uscita = UscitaStampa::Stampante);
    void btStampaPersonaleClick(UscitaStampa uscita = UscitaStampa::Stampante);
    // The forms each pad would print, on its button.
    void ContaModuli();

    // A row dropped from one grid onto the other: a therapy onto the pending ones is
    // repeated, a pending prescription onto the therapies is archived.
    void Rilascia(QTableView *origine, QTableView *destinazione);

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // A write that failed is said; answers riuscito.
    bool scritto(bool riuscito, const QString &errore);
    bool aggiornaDiario();
    // The patient's pending prescriptions of a pad as printing reads them.
    std::optional<QList<RigaRicetta>> ricette(bool ssn, QString *errore);
    // Moves the printed prescriptions into the history and shows the lists again.
    void stampate(const QList<RigaRicetta> &righe);
    QToolButton *m_stampaSSN = nullptr, *m_stampaPersonale = nullptr;
    std::unique_ptr<TabelleFarmadati> m_tabelle;
    QTableView *m_grDaStampare, *m_grPrescritte;
    QCheckBox *m_soloInCorso;
    RecordSet *m_daStampare, *m_prescritte;
    bool m_avvisoInterazioni = false;
    QPoint m_inizioTrascinamento;
};

TfrmTerapie *ApriTerapie(int IDTerapia = 0);
