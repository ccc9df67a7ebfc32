#pragma once
// The clinical record's pieces on the list pattern: the grid coloured by a problem's
// state, the problem's catalogue text, the ICD-9-CM code box.
#include "modules/record/DatiCartella.h"
#include "ui/ListaCartella.h"

class QAbstractButton;
class QLineEdit;

// A grid over a list's record set whose rows take the colour of their state's text
// (field campoStato); with no such field the rows stay black.
class ModelloCartella : public RecordSetModel
{
    Q_OBJECT
public:
    ModelloCartella(RecordSet *recordSet, const QString &campoStato, QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QString m_campoStato;
};

// The ICD-9-CM code box of an edit form with its ellipsis button: it shows
// "(code) description", a typed code is checked against the diagnoses of the
// catalogue, a typed word opens the catalogue picker's search list on it, a pick
// from the picker is stored at once. The key goes to the edit form's row, in campo.
class CampoCodiceCIM : public QObject
{
    Q_OBJECT
public:
    // ellissi may be none (the form picks in a way of its own). facoltativo: an empty
    // box means no diagnosis, rather than a code missing.
    CampoCodiceCIM(FormModifica *form, QLineEdit *casella, QAbstractButton *ellissi, const QString &campo,
                   bool facoltativo = false);

    // Shows the row's entry; a new row must get a code before it can be confirmed.
    void Carica();
    // "Il codice CIM inserito non è valido!" when a code to check is not a diagnosis;
    // a word is looked for in the picker instead, and passes once a diagnosis is chosen.
    bool Controlla();
    void ScegliDalCatalogo();
    bool DaControllare() const { return m_daControllare; }

private:
    bool scegli(const QString &cerca);

    FormModifica *m_form;
    QLineEdit *m_casella;
    QString m_campo;
    bool m_daControllare = false;
    bool m_facoltativo = false;
};
