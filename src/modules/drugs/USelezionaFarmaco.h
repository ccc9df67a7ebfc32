#pragma once
#include "data/CatalogoFarmaci.h"

#include <QDialog>
#include <QSqlDatabase>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

// "Seleziona Farmaco": the catalogue searched by name, ATC/GMP class,
// active principle, maker and AIFA note; a modal picker (SelezionaFarmaco) or the
// browsable formulary (ApriProntuario, "Prontuario Farmaci").
class TfrmSelezionaFarmaco : public QDialog
{
    Q_OBJECT
public:
    enum class Modo { Selezione, Consultazione };
    TfrmSelezionaFarmaco(QSqlDatabase db, Modo modo, const QString &testo = QString(), QWidget *parent = nullptr);

    bool SelezioneEffettuata() const { return m_selezionato; }
    qint64 CodiceProdotto() const { return m_codice; }
    QString Descrizione() const { return m_descrizione; }

    // "Solo Farmaci in commercio": kept for the rest of the run, ticked at start.
    static bool SoloInCommercio;

    // For the tests: the tab shown and its drug grid.
    QTabWidget *Pagine() const { return m_pagine; }
    ModelloFarmaci *ModelloVisibile() const;
    QTableView *GrigliaVisibile() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void costruisci(const QString &testo);
    QTableView *nuovaGriglia(ModelloFarmaci *modello, const QString &nome);
    void cercaDescrizione();
    void costruisciAlbero();
    void espandi(QTreeWidgetItem *nodo);
    void cercaATC();
    void apriPagina(int indice);
    void cercaPrincipio();
    void cercaDitta();
    void cercaNota();
    void rieseguiVisibile();
    void esegui(ModelloFarmaci *m, const CatalogoFarmaci::Criteri &c);
    void seleziona();
    void dettagli();
    static void filtraLista(QListWidget *lista, const QString &testo);

    QSqlDatabase m_db;
    Modo m_modo;
    TabelleFarmadati m_tabelle;
    bool m_mostrato = false;
    bool m_costruendoAlbero = false;
    bool m_alberoGMP = false;
    bool m_principiAperti = false, m_ditteAperte = false, m_noteAperte = false;

    QTabWidget *m_pagine = nullptr;
    QCheckBox *m_soloInCommercio = nullptr;
    QLineEdit *m_edRicerca = nullptr, *m_edRicercaATC = nullptr, *m_edPrincipio = nullptr, *m_edDitta = nullptr,
              *m_edFarmacoDitta = nullptr, *m_edFarmacoNota = nullptr;
    QRadioButton *m_rbFarmaci = nullptr, *m_rbParafarmaci = nullptr, *m_rbOmeopatici = nullptr, *m_rbATC = nullptr,
                 *m_rbGMP = nullptr;
    QTreeWidget *m_albero = nullptr;
    QListWidget *m_principi = nullptr, *m_ditte = nullptr, *m_note = nullptr;
    ModelloFarmaci *m_mDescrizione, *m_mATC, *m_mPrincipio, *m_mDitta, *m_mNota;
    QList<QTableView *> m_griglie;
    QPushButton *m_btSeleziona = nullptr, *m_btAnnulla = nullptr, *m_btDettagli = nullptr;

    bool m_selezionato = false;
    qint64 m_codice = 0;
    QString m_descrizione;
};

// The picker: true when a product was chosen, with its code and formatted name.
bool SelezionaFarmaco(const QString &testo, qint64 *codiceProdotto, QString *nome, QWidget *parent = nullptr);
// The formulary, browsed modally.
void ApriProntuario(QWidget *parent = nullptr);
