#pragma once
#include "modules/patients/RicercaPazienti.h"

#include <QWidget>
#include <functional>

class QTableView;
namespace Ui { class PannelloPazienti; }

// What the patient list and the patient picker share: the search box and its field,
// the "Visualizza pazienti" filters, and the grid. Every change of a control filters
// the list again. "Nuovo" opens the demographics card through the patients' service;
// without it there is nothing to open (PuoCreare).
class PannelloPazienti : public QWidget
{
    Q_OBJECT
public:
    explicit PannelloPazienti(QWidget *parent = nullptr);
    ~PannelloPazienti() override;

    RicercaPazienti::Criteri Criteri() const;
    // Reads the list again from the controls; the cursor goes to the first row, or
    // to the given row (the last one when the list got shorter).
    void Filtra(int riga = 0);

    RicercaPazienti::ModelloPazienti *Modello() const { return m_modello; }
    QTableView *Griglia() const;
    bool Vuoto() const { return m_modello->rowCount() == 0; }
    int RigaCorrente() const;
    int IDSelezionato() const;           // 0 when nothing is selected
    QString NominativoSelezionato() const;
    bool Posiziona(int IDPaziente);      // false when the list does not hold the patient
    // Every row of the list as filtered now (for the printout); a failure is told to the user.
    bool LeggiElenco(std::vector<RicercaPazienti::Riga> &righe);

    // "Nuovo" of both forms: the patient forms close (but the caller's windows), the
    // demographics create a patient, the list is read again on it. Answers its ID or 0.
    int NuovoPaziente(QWidget *form);
    static bool PuoCreare();

signals:
    void scelto();                        // double click or Enter on the grid

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    void abilitaCaratteristiche();
    void erroreLettura(const QString &errore);
    void selezionaRiga(int riga);

    Ui::PannelloPazienti *ui;
    RicercaPazienti::ModelloPazienti *m_modello;
};
