#pragma once
#include "modules/record/CatalogoCIM.h"
#include "core/UCommon.h"
#include "ui/AperturaForm.h"
#include "ui/UCommonUI.h"

#include <QDialog>
#include <QMetaType>

class QTreeWidgetItem;
namespace Ui { class TfrmPatologieCIM; }

// What each node of the catalogue tree carries.
struct TInfoNodo
{
    int IDPatologia = 0;
    bool Selezionabile = false;
    QString Nota;
};
Q_DECLARE_METATYPE(TInfoNodo)

// The ICD-9-CM picker: the catalogue as a tree of chapters, loaded as nodes are
// opened, and a search list of the diagnoses. Only a diagnosis (level 3 or 4) can be
// chosen.
class TfrmPatologieCIM : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPatologieCIM(QWidget *parent = nullptr);
    ~TfrmPatologieCIM() override;

    // The entry the tree opens on (0: only the chapters); set before showing.
    void ImpostaIDIniziale(int ID) { m_idIniziale = ID; }
    // A word to look for: the picker opens on the search list with it.
    void ImpostaRicerca(const QString &testo) { m_ricercaIniziale = testo; }

    bool Scelto() const { return m_scelto; }
    int IDScelto() const { return m_scelta.ID; }
    QString CodiceScelto() const { return m_scelta.Cod_CIM; }
    QString DescrizioneScelta() const { return m_scelta.Descrizione; }

    void Seleziona();
    // The search list's rows (loads the catalogue on the first use).
    ModelloRicercaCIM *ModelloLista() const { return m_modello; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    QTreeWidgetItem *aggiungiNodo(QTreeWidgetItem *padre, const VoceCIM &voce);
    void caricaFigli(QTreeWidgetItem *nodo);
    void posiziona(int ID);
    void selezioneAlbero();
    void paginaCambiata(int pagina);
    bool preparaLista();
    void applicaFiltro();

    Ui::TfrmPatologieCIM *ui;
    ModelloRicercaCIM *m_modello;
    int m_idIniziale = 0;
    QString m_ricercaIniziale;
    bool m_costruito = false;
    bool m_listaPronta = false;
    bool m_scelto = false;
    VoceCIM m_scelta;
};

// Shows a picker of diagnoses (the catalogue's or the patient's) modally and, on a
// choice, hands back its key, code and description.
template <class Selettore>
bool EseguiSelettore(Selettore &f, int &ID, QString &codice, QString &descrizione)
{
    ApriForm(&f);
    f.exec();
    if (!f.Scelto())
        return false;
    ID = f.IDScelto();
    codice = f.CodiceScelto();
    descrizione = f.DescrizioneScelta();
    return true;
}

// Opens the picker on ID, or on its search list with the word cerca; on a choice
// answers true with the entry's key, code and description.
bool SelezionaCodiceCIM(int &ID, QString &codice, QString &descrizione, QWidget *parent = nullptr,
                        const QString &cerca = QString());
// The display text " (code) description", the code and the description of a catalogue
// key; false, with all three emptied, when there is no such entry.
bool DescrizioneCodiceCIM(int ID, QString &testo, QString &codice, QString &descrizione);
