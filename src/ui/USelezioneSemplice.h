#pragma once
#include <QDialog>
#include <QSqlDatabase>

class QLineEdit;
class QTableView;
class RecordSet;
class RecordSetModel;

// What a caller sets before showing the simple selection form.
struct TImpostazioniSelezione
{
    QSqlDatabase Connessione;        // DBLookups(), DBCartella() ...
    QString Tabella;                 // as after FROM: "ListaVaccini", "[Voci Personali]"
    QString Didascalia = QStringLiteral("Seleziona");
    QString DidascaliaDescrizione, CampoDescrizione;   // the main column
    QString DidascaliaSecondo, CampoSecondo;           // optional second column; empty hides it
    QString Filtro;                  // "IDCategoria=4", "Tariffa > 0"; empty for none
    QString CampoChiave;             // the column whose value is returned
    QString ValoreIniziale;          // key of the row to start on; empty for none
    int Larghezza = 0;               // pixels; 0 keeps the form's own
    bool Contiene = false;           // the description holds the text anywhere (else: begins with it)
    QString CampoOrdine;             // the rows' order; empty: the description
    QString NessunaSelezione = QStringLiteral("Nessune esenzione selezionata");   // "Seleziona" on an empty list
};

// "Seleziona": a modal picker over one table, searched by the start of its
// description ("Cerca"). "Seleziona" or a double click returns the row's key and
// description; "Annulla" nothing.
class TfrmSelezioneSemplice : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelezioneSemplice(const TImpostazioniSelezione &impostazioni, QWidget *parent = nullptr);

    bool Selezionato() const { return m_selezionato; }
    QString Chiave() const { return m_chiave; }
    QString Descrizione() const { return m_descrizione; }

    RecordSet *Valori() const { return m_valori; }
    QLineEdit *Cerca() const { return m_cerca; }
    void Seleziona();
    void Aggiorna();   // the query again, with the text of "Cerca"

protected:
    void showEvent(QShowEvent *e) override;

private:
    TImpostazioniSelezione m_imp;
    QString m_condizione;
    QVariantList m_valoriFiltro;
    bool m_filtroValido = true;
    QLineEdit *m_cerca;
    QTableView *m_griglia;
    RecordSet *m_valori;
    RecordSetModel *m_modello;
    bool m_grigliaPronta = false;
    bool m_selezionato = false;
    QString m_chiave, m_descrizione;
};

// Shows the picker; on a choice answers true with the key and the description as text.
bool SelezionaDaTabella(const TImpostazioniSelezione &impostazioni, QString *chiave, QString *descrizione = nullptr,
                       QWidget *parent = nullptr);
