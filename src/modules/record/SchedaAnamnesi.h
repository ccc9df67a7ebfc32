#pragma once
#include "modules/record/Anamnesi.h"
#include "ui/FormLista.h"

#include <QList>
#include <QPair>

class CampoData;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;

// The frame of the anamnesis sections kept as one record per patient: an MDI
// child over the current patient's row of its table, started (not yet written) when the
// patient has none, so that the record is created by its first save. The controls are
// bound by column name; what they hold goes into the row when it is written ("Conferma",
// the Yes of the save prompt, a change of patient). Choice lists kept as bit sets are
// check lists whose ticks change the row at once. Drop-downs and check lists over the
// user-editable lookup tables follow their edits while the form is open.
class SchedaAnamnesi : public FormLista
{
    Q_OBJECT
public:
    RecordSet *Scheda() const { return m_scheda; }
    // The patient had no record of this section when the form opened.
    bool Nuova() const { return m_nuova; }
    QTabWidget *Pagine() const { return m_pagine; }

protected:
    SchedaAnamnesi(const QString &nomeForm, const QString &titolo, int argomentoAiuto, QWidget *parent);
    // Reads the patient's row of tabella, or starts one with IDPaziente and valori.
    RecordSet *ApriScheda(const QString &tabella, const QVariantMap &valori = {});
    // Once the controls are in place: the row into them, edits watched, buttons wired.
    void Prepara(const QList<RecordSet *> &altre = {});

    // Bound controls (named "DB" + column, or carrying the column in "campo").
    QComboBox *Lista(const QString &campo, const QString &tabellaLookup);
    QLineEdit *Numero(const QString &campo, int cifre = 3);
    QLineEdit *Testo(const QString &campo);
    CampoData *Data(const QString &campo);
    QPlainTextEdit *Memo(const QString &campo);
    QCheckBox *Spunta(const QString &campo, const QString &testo);
    // A check list over a lookup table whose choices are the bit set of campo.
    QListWidget *ListaScelte(const QString &campo, const QString &tabellaLookup);

    // Checks (dates...) before the row is written; false keeps the form open.
    virtual bool Valida() { return true; }
    bool PrimaDiScrivere() override;
    // A lookup table was edited in "Personalizzazione Tabelle" while the form is open.
    virtual void LookupModificata(const QString &tabella);
    void DopoRicarica() override;

    QTabWidget *m_pagine;

private:
    struct Scelte
    {
        QListWidget *lista;
        QString campo, tabella;
    };
    void riempiScelte(const Scelte &s);

    RecordSet *m_scheda = nullptr;
    bool m_nuova = false;
    bool m_caricamento = false;
    QList<QPair<QComboBox *, QString>> m_liste;
    QList<Scelte> m_scelte;
};

// A row of a form's grid: its label, then its control.
class QGridLayout;
void AggiungiRiga(QGridLayout *griglia, int riga, const QString &etichetta, QWidget *controllo, int colonna = 0);
