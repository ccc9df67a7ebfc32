#pragma once
#include "data/ImportaFarmadati.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

// "Aggiornamento Farmaci": the packages newer than the installed data,
// downloaded and applied with progress; the lines that could not be stored are
// listed, as the importer's window "Acquisizione" lists them.
class TfrmdownloadFarmaci : public QDialog
{
    Q_OBJECT
public:
    TfrmdownloadFarmaci(const Farmadati::Catalogo &catalogo, const QString &servizio, QWidget *parent = nullptr);

    // Asks the service (setting "ServizioAggiornamentoFarmaci" of the settings file)
    // and shows the window; an error answer is shown instead.
    static void Esegui(QWidget *parent = nullptr);
    // The service's address; empty when not set.
    static QString IndirizzoServizio();

    void Aggiorna();
    QString Esito() const { return m_esito; }

private:
    Farmadati::Catalogo m_catalogo;
    QString m_servizio, m_esito;
    QStackedWidget *m_pagine;
    QListWidget *m_lista;
    QLabel *m_fase, *m_parziale, *m_stato, *m_tempo;
    QProgressBar *m_generale, *m_barraParziale;
    QPlainTextEdit *m_fallite;
    QPushButton *m_aggiorna;
};
