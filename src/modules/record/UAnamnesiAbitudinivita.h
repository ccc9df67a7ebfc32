#pragma once
#include "modules/record/SchedaAnamnesi.h"
#include "ui/FormModifica.h"

class QComboBox;
class QTableView;

// "Anamnesi abitudini di vita": tobacco and coffee, alcohol, diet, and the list of drugs
// of abuse (each edited in its own form), written together.
class TfrmAnamnesiAbitudinivita : public SchedaAnamnesi
{
    Q_OBJECT
public:
    explicit TfrmAnamnesiAbitudinivita(QWidget *parent = nullptr);
    RecordSet *TABStupefacenti() const { return m_stupefacenti; }

protected:
    // The ten dates, wine first and coffee last; the first wrong one is shown on its page.
    bool Valida() override;
    // Tab in the last control of a page goes on to the next page.
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool modificaStupefacente(bool nuovo);
    struct Passaggio
    {
        QWidget *ultimo;
        int pagina;
        QWidget *primo;
    };
    QList<Passaggio> m_passaggi;
    RecordSet *m_stupefacenti;
    QTableView *m_griglia;
};

// "Dati Stupefacente": one drug of abuse with its dates and the attempts to quit.
class TfrmModificaAnamnesiAbitudiniDiVita : public FormModifica
{
    Q_OBJECT
public:
    TfrmModificaAnamnesiAbitudiniDiVita(RecordSet *stupefacenti, bool nuovo, QWidget *parent = nullptr);

protected:
    bool Valida() override;

private:
    QComboBox *m_stupefacente;
    class CampoData *m_inizio, *m_fine;
};

TfrmAnamnesiAbitudinivita *ApriAnamnesiAbitudinivita();
