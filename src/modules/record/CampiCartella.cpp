/*
 * Holds the record's list pieces. `ModelloCartella` colours each grid row by its state text.
 * `CampoCodiceCIM` ties a line edit to one field of the edit form's row. Typing marks the box to
 * check. `Controlla` resolves a typed code through the catalogue, or sends a word to the picker. A
 * successful check or pick stores the catalogue ID and clears the mark.
 */
#include "modules/record/CampiCartella.h"

#include "modules/record/Cartella.h"
#include "modules/record/CatalogoCIM.h"
#include "modules/record/UPatologieCIM.h"
#include "ui/MessaggioDialogo.h"

#include <QAbstractButton>
#include <QLineEdit>

// --- Grid ------------------------------------------------------------------------------

ModelloCartella::ModelloCartella(RecordSet *recordSet, const QString &campoStato, QObject *parent)
    : RecordSetModel(recordSet, parent), m_campoStato(campoStato)
{
    // The grid only shows the rows; editing goes through the edit form.
    setReadOnly(true);
}

QVariant ModelloCartella::data(const QModelIndex &index, int role) const
{
    // Only the text colour is overridden, and only when a state field was named; every other role
    // comes from the base model.
    if (role == Qt::ForegroundRole && index.isValid() && !m_campoStato.isEmpty())
        return ColoreStato(recordSet()->rowAt(index.row()).value(m_campoStato).toString());
    return RecordSetModel::data(index, role);
}

// --- Drop-downs ----------------------------------------------------------------------------

// --- ICD-9-CM code box ------------------------------------------------------------------------

CampoCodiceCIM::CampoCodiceCIM(FormModifica *form, QLineEdit *casella, QAbstractButton *ellissi, const QString &campo,
                               bool facoltativo)
    : QObject(form), m_form(form), m_casella(casella), m_campo(campo), m_facoltativo(facoltativo)
{
    // `textEdited` fires for typing only, not for `setText`, so the text set by `Carica` and
    // `scegli` does not mark the box.
    connect(casella, &QLineEdit::textEdited, this, [this] { m_daControllare = true; });
    if (ellissi)
        connect(ellissi, &QAbstractButton::clicked, this, &CampoCodiceCIM::ScegliDalCatalogo);
}

void CampoCodiceCIM::Carica()
{
    QString errore;
    const auto voce = CatalogoCIM::Voce(DBStandards(), m_form->Tabella()->value(m_campo).toInt(), &errore);
    LetturaRiuscita(errore.isEmpty(), QStringLiteral("il catalogo ICD-9-CM"), errore);
    // A field with no catalogue entry leaves the box empty.
    m_casella->setText(voce ? voce->Problema() : QString());
    // A new row with a mandatory code is checked even when the user never types in the box.
    m_daControllare = m_form->Nuovo() && !m_facoltativo;
}

bool CampoCodiceCIM::Controlla()
{
    // An unmarked box keeps the key already in the row.
    if (!m_daControllare)
        return true;
    // A word is not a wrong code: the user is looking for a diagnosis by its name.
    const QString codice = CatalogoCIM::CodiceDaTesto(m_casella->text());
    // An optional box left empty stores 0, meaning no diagnosis.
    if (codice.isEmpty() && m_facoltativo) {
        m_form->Tabella()->setValue(m_campo, 0);
        m_daControllare = false;
        return true;
    }
    // Text that does not look like a code goes to the picker's search; cancelling the picker keeps
    // focus on the box and fails.
    if (!codice.isEmpty() && !CatalogoCIM::SembraCodice(codice)) {
        if (scegli(m_casella->text().trimmed()))
            return true;
        m_casella->setFocus();
        return false;
    }
    QString errore;
    const auto voce = CatalogoCIM::CercaCodice(DBStandards(), codice, &errore);
    // A catalogue that could not be read says so and keeps what was typed.
    if (!LetturaRiuscita(errore.isEmpty(), QStringLiteral("il catalogo ICD-9-CM"), errore)) {
        m_casella->setFocus();
        return false;
    }
    // An unknown code is cleared from the box before the warning.
    if (!voce) {
        m_casella->clear();
        m_casella->setFocus();
        MessaggioDialogo(QStringLiteral("Il codice CIM inserito non è valido!"), mtAttenzione, mbOK);
        return false;
    }
    m_casella->setText(voce->Problema());
    // The row stores the catalogue entry's ID, not the typed code.
    m_form->Tabella()->setValue(m_campo, voce->ID);
    m_daControllare = false;
    return true;
}

void CampoCodiceCIM::ScegliDalCatalogo() { scegli(QString()); }

bool CampoCodiceCIM::scegli(const QString &cerca)
{
    // The current ID goes in so the picker can start on it, and comes back as the new choice.
    int id = m_form->Tabella()->value(m_campo).toInt();
    QString codice, descrizione;
    if (!SelezionaCodiceCIM(id, codice, descrizione, m_form, cerca))
        return false;
    m_form->Tabella()->setValue(m_campo, id);
    // A temporary entry gives the box the same text that `Problema()` gives everywhere else.
    VoceCIM scelta;
    scelta.Cod_CIM = codice;
    scelta.Descrizione = descrizione;
    m_casella->setText(scelta.Problema());
    m_daControllare = false;
    // A pick changes the row without any typing, so the form is marked modified explicitly.
    m_form->SegnaModificato();
    return true;
}
