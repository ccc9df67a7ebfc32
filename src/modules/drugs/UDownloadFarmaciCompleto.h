#pragma once
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class Scaricatore;

// "Aggiornamento  Farmaci Totale": the complete drug data downloaded into
// the "Update" folder with progress, remaining time and the inactivity timeout, then
// applied as a complete import. Mended: the package is a zip of the supplier's record
// files and is never run; the working catalogue is replaced only by a sound copy.
class TfrmDownloadFarmaciCompleto : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDownloadFarmaciCompleto(QWidget *parent = nullptr);
    static void Esegui(QWidget *parent = nullptr);

    // Downloads and applies the package at the location; the outcome is shown.
    void Scarica(const QString &indirizzo);

private:
    QLabel *m_stato, *m_tempo;
    QProgressBar *m_barra;
    QPushButton *m_annulla;
    Scaricatore *m_rete = nullptr;
};

// "Aggiornamento Software": asks the service for the newest program package and tells
// the user whether a newer version exists. Nothing is downloaded or run: the
// user updates the program through the system's packages.
void ControllaAggiornamentoSoftware(QWidget *parent = nullptr, bool silenzioso = false);
