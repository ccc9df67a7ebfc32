#pragma once
#include "modules/users/TabellePersonalizzate.h"

#include <QDialog>

class QListWidget;
class QTableView;
class RecordSet;
class RecordSetModel;

// "Personalizzazione Tabelle": the list of the maintainable lookup tables and the
// entries of the one selected, added, changed and deleted at once (each through its
// editor). An entry that records still use is not deleted. Every change is told to
// the forms open at that moment (AvvisoTabelle).
class TfrmPersTabelle : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPersTabelle(QWidget *parent = nullptr);
    ~TfrmPersTabelle() override;

    const QList<TInfoTabella> &Catalogo() const { return m_catalogo; }
    // The descriptor of the table selected in the list (null before the first).
    const TInfoTabella *TabellaSelezionata() const;
    RecordSet *TabValori() const { return m_valori; }
    QListWidget *ListaTabelle() const { return m_lista; }

    // Applies the selection of the list's entry (as a click on it does).
    void SelezionaTabella(int indice);
    void Nuovo();
    void Modifica();
    void Elimina();

private:
    void apriEditor(bool modifica);

    QList<TInfoTabella> m_catalogo;
    int m_selezionata = -1;
    QListWidget *m_lista;
    QTableView *m_griglia;
    RecordSet *m_valori;
    RecordSetModel *m_modello = nullptr;
};

// Opens the dialog modally over the main window.
void ApriPersTabelle(QWidget *parent = nullptr);
