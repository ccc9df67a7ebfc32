#pragma once
#include "data/CatalogoFarmaci.h"

#include <QDialog>
#include <QHash>
#include <QSqlDatabase>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTableWidget;
class QTextBrowser;

// "Dettaglio Farmaco": everything the catalogue holds about one product,
// on six pages; the pages without data are hidden.
class TfrmDettaglioFarmaco : public QDialog
{
    Q_OBJECT
public:
    TfrmDettaglioFarmaco(QSqlDatabase db, qint64 codiceProdotto, int idMedico = 0, QWidget *parent = nullptr);

    // For the tests: the text of a field by its label, and the pages.
    QString Campo(const QString &etichetta) const;
    QTabWidget *Pagine() const { return m_pagine; }
    bool PaginaVisibile(const QString &titolo) const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void carica();
    QLineEdit *campo(class QFormLayout *form, const QString &etichetta, const QString &valore);
    void mostraRegione(int indice);
    void mostraDoping(int indice);
    // Says what could not be read; the value read, or an empty one after saying so.
    void nonLetto(const QString &cosa, const QString &errore);
    template <class T>
    T letto(std::optional<T> valore, const QString &cosa, const QString &errore);

    QSqlDatabase m_db;
    qint64 m_codice;
    int m_idMedico;
    bool m_caricato = false;
    bool m_letturaFallita = false;
    TabelleFarmadati m_tabelle;
    QTabWidget *m_pagine = nullptr;
    QHash<QString, QLineEdit *> m_campi;
    QListWidget *m_regioni = nullptr;
    QList<int> m_codiciRegioni;
    bool m_regioneScelta = false;
    QList<CatalogoFarmaci::MisuraDoping> m_doping;
    QComboBox *m_cbDoping = nullptr;
    QLabel *m_fonte = nullptr;
};
