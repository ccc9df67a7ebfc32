#pragma once
#include "modules/record/Visite.h"
#include "ui/FormModifica.h"

class CampoCodiceCIM;
class CampoData;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

// "Dati Visita": one visit of the list. Weight and height may be typed with a decimal
// comma; BMI, Lorentz's ideal weight and the difference from it follow them as typed.
class TfrmModificaVisita : public FormModifica
{
    Q_OBJECT
public:
    TfrmModificaVisita(RecordSet *visite, bool nuovo, QWidget *parent = nullptr);

    // The derived values as shown.
    QString TestoBMI() const;
    QString TestoPesoIdeale() const;
    QString TestoScostamento() const;
    void ScegliProblema();

protected:
    void CaricaCampi() override;
    bool Valida() override;
    void ScriviCampi() override;

private:
    void aggiornaDerivati();

    QTabWidget *m_pagine;
    CampoData *m_data;
    QComboBox *m_tipo, *m_braccio, *m_posizione, *m_ritmo;
    CampoCodiceCIM *m_codice = nullptr;
    QLineEdit *m_problema, *m_peso, *m_altezza, *m_pesoIdeale, *m_scostamento, *m_bmi;
};
