#pragma once
#include "modules/record/Visite.h"

#include <QWidget>

class QChart;
class QChartView;
class QComboBox;
class QPushButton;
class QScrollBar;
class RecordSet;
struct TGraficoDaStampare;

// The common frame of the three vital-sign charts: an MDI child with the chart, the
// scroll bar that moves the window of visits in view, "Stampa" (one landscape page on
// the current printer) and "PDF" (the same page saved as a PDF file). Each works on its
// own copy of the visits, oldest first: the list's rows with their pending changes, or
// the current patient's visits read from the archive.
class TfrmGrafico : public QWidget
{
    Q_OBJECT
public:
    QChart *Grafico() const { return m_grafico; }
    QChartView *Vista() const { return m_vista; }
    QScrollBar *Barra() const { return m_barra; }
    const QList<Visite::VisitaGrafico> &VisiteGrafico() const { return m_visite; }
    // The visits read again (from the list's rows, or the archive) and drawn.
    void Ricarica(const RecordSet *lista);

    // The page as it is printed.
    virtual QString TitoloStampa() const = 0;
    virtual QString SottotitoloStampa() const { return {}; }
    TGraficoDaStampare DaStampare() const;
    void Stampa();
    bool SalvaPDF(const QString &file = {});
    // The window in view, as the scroll bar puts it (for the tests).
    Visite::Finestra FinestraCorrente() const { return m_finestra; }

protected:
    // lista: the visits list's record set (copied); none reads the current patient's visits.
    TfrmGrafico(const QString &nome, const QString &titolo, const RecordSet *lista, Qt::Orientation barra,
                QWidget *parent);
    // Draws the series from the visits; called once built and whenever a filter changes.
    virtual void Disegna() = 0;
    // The window for a scroll position (0 to 100) and the number of points.
    virtual void ScorriA(int posizione) = 0;
    void ImpostaFinestra(const Visite::Finestra &f);
    QPushButton *PulsanteStampa() const { return m_stampa; }
    void AggiungiSopra(QWidget *w);   // filters above the chart
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

    QChart *m_grafico;
    QChartView *m_vista;
    QScrollBar *m_barra;
    QList<Visite::VisitaGrafico> m_visite;
    QString m_nominativo;
    bool m_maschio = true;

private:
    QPushButton *m_stampa;
    class QHBoxLayout *m_sopra;
    Visite::Finestra m_finestra;
    bool m_aperto = false;
};

class TfrmGraficoFrequenzaCardiaca : public TfrmGrafico
{
    Q_OBJECT
public:
    explicit TfrmGraficoFrequenzaCardiaca(const RecordSet *lista = nullptr, QWidget *parent = nullptr);
    QString TitoloStampa() const override;
    const Visite::DatiFrequenza &Dati() const { return m_dati; }

protected:
    void Disegna() override;
    void ScorriA(int posizione) override;

private:
    Visite::DatiFrequenza m_dati;
};

class TfrmGraficoPeso : public TfrmGrafico
{
    Q_OBJECT
public:
    explicit TfrmGraficoPeso(const RecordSet *lista = nullptr, QWidget *parent = nullptr);
    QString TitoloStampa() const override;
    const Visite::DatiPeso &Dati() const { return m_dati; }

protected:
    void Disegna() override;
    void ScorriA(int posizione) override;

private:
    Visite::DatiPeso m_dati;
};

class TfrmGraficoPressione : public TfrmGrafico
{
    Q_OBJECT
public:
    explicit TfrmGraficoPressione(const RecordSet *lista = nullptr, QWidget *parent = nullptr);
    QString TitoloStampa() const override;
    QString SottotitoloStampa() const override;
    const Visite::DatiPressione &Dati() const { return m_dati; }
    QComboBox *Posizione() const { return m_posizione; }
    QComboBox *Braccio() const { return m_braccio; }

protected:
    void Disegna() override;
    void ScorriA(int posizione) override;

private:
    Visite::DatiPressione m_dati;
    QComboBox *m_posizione;
    QComboBox *m_braccio;
};

// Shows the chart (one of each kind), drawn again from the list's rows when it was open.
TfrmGraficoFrequenzaCardiaca *ApriGraficoFrequenzaCardiaca(const RecordSet *lista = nullptr);
TfrmGraficoPeso *ApriGraficoPeso(const RecordSet *lista = nullptr);
TfrmGraficoPressione *ApriGraficoPressione(const RecordSet *lista = nullptr);
