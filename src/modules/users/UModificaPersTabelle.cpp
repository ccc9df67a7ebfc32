/*
 * Builds, at run time, the editor for one entry of a lookup table and implements the FormModifica
 * hooks for it. Three triplets of label, text box and check box are always created, and those
 * beyond the descriptor's field count are hidden. CaricaCampi copies the current row of the shared
 * record set into the widgets, Valida checks the texts through TabellePersonalizzate::Controlla,
 * ScriviCampi copies the widgets back into the row, and Salva writes the record set. m_etichette,
 * m_caselle and m_spunte are indexed by field position, as tabella.Campi is.
 */
#include "modules/users/UModificaPersTabelle.h"

#include "ui/Aiuto.h"
#include "ui/MessaggioDialogo.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmModificaPersTabelle::TfrmModificaPersTabelle(const TInfoTabella &tabella, RecordSet *valori, bool modifica,
                                                 QWidget *parent)
    : FormModifica(valori, !modifica, parent), m_tabella(tabella)
{
    setObjectName(QStringLiteral("frmModificaPersTabelle"));
    setWindowTitle(tabella.Didascalia);
    Aiuto::ImpostaArgomento(this, 48);

    auto *pagina = new QGridLayout;
    pagina->setVerticalSpacing(4);
    // Three triplets whatever the table, so the accessors answer for indexes 0 to 2 even on a
    // shorter table; for example, a two-field table hides its third triplet.
    for (int n = 0; n < 3; ++n) {
        auto *etichetta = new QLabel(this);
        auto *casella = new QLineEdit(this);
        auto *spunta = new QCheckBox(this);
        etichetta->setObjectName(QStringLiteral("lbCampo%1").arg(n + 1));
        casella->setObjectName(QStringLiteral("edCampo%1").arg(n + 1));
        spunta->setObjectName(QStringLiteral("cbCampo%1").arg(n + 1));
        m_etichette << etichetta;
        m_caselle << casella;
        m_spunte << spunta;
        pagina->addWidget(etichetta, 2 * n, 0);
        // The text box and the check box share the same cell; for each shown field the one not
        // matching its kind is hidden.
        pagina->addWidget(casella, 2 * n + 1, 0, Qt::AlignLeft);
        pagina->addWidget(spunta, 2 * n + 1, 0, Qt::AlignLeft);
        if (n >= tabella.NumeroCampi()) {
            etichetta->hide();
            casella->hide();
            spunta->hide();
            continue;
        }
        const TInfoCampo &c = tabella.Campi.at(n);
        etichetta->setText(c.Didascalia);
        if (c.CheckBox()) {
            casella->hide();
            // The label's buddy is the visible control, so the label's mnemonic gives focus to it.
            etichetta->setBuddy(spunta);
        } else {
            spunta->hide();
            etichetta->setBuddy(casella);
            // A limit of zero or less keeps QLineEdit's default maximum length.
            if (const int limite = TabellePersonalizzate::LimiteCasella(c); limite > 0)
                casella->setMaxLength(limite);
            casella->setFixedWidth(TabellePersonalizzate::LarghezzaCasella(c));
        }
    }
    auto *conferma = new QPushButton(QStringLiteral("Conferma"), this);
    conferma->setObjectName(QStringLiteral("btConferma"));
    auto *annulla = new QPushButton(QStringLiteral("Annulla"), this);
    annulla->setObjectName(QStringLiteral("btAnnulla"));
    conferma->setAutoDefault(false);
    annulla->setAutoDefault(false);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(conferma);
    pulsanti->addWidget(annulla);
    auto *principale = new QVBoxLayout(this);
    principale->addLayout(pagina);
    principale->addStretch();
    principale->addLayout(pulsanti);
    // The dialog takes its layout's size and cannot be resized, so a table with fewer fields gives
    // a shorter dialog.
    principale->setSizeConstraint(QLayout::SetFixedSize);

    // A new entry counts as changed from the start; an existing one only when confirmed.
    Prepara(Modifiche::DalForm);
    // Focus goes to the first text field; a table made only of check boxes leaves focus where it
    // is.
    for (int n = 0; n < tabella.NumeroCampi(); ++n)
        if (!tabella.Campi.at(n).CheckBox()) {
            m_caselle.at(n)->setFocus();
            break;
        }
}

void TfrmModificaPersTabelle::CaricaCampi()
{
    // Without a current row nothing is loaded and the widgets keep their empty state.
    if (!Tabella() || !Tabella()->hasCurrent())
        return;
    for (int n = 0; n < m_tabella.NumeroCampi(); ++n) {
        const TInfoCampo &c = m_tabella.Campi.at(n);
        const QVariant v = Tabella()->value(c.NomeCampo);
        // A check box is ticked for any non-zero stored value; a null value reads as 0 and leaves
        // it unticked.
        if (c.CheckBox())
            m_spunte.at(n)->setChecked(v.toInt() != 0);
        else if (c.TipoCampo == TInfoCampo::Tipo::Importo)
            m_caselle.at(n)->setText(TabellePersonalizzate::TestoImporto(v));
        else
            m_caselle.at(n)->setText(v.toString());
    }
}

bool TfrmModificaPersTabelle::Valida()
{
    // The text of every field is collected, check-box fields included (their hidden box), so that
    // position n in testi matches tabella.Campi at n.
    QStringList testi;
    for (int n = 0; n < m_tabella.NumeroCampi(); ++n)
        testi << m_caselle.at(n)->text();
    const QString errore = TabellePersonalizzate::Controlla(m_tabella, testi);
    if (errore.isEmpty())
        return true;
    MessaggioDialogo(errore, mtPersonalizzato, mbOK);
    // The box to focus is found by looking for the field's caption between double quotes in the
    // message; for example, a message naming "Descrizione" in quotes focuses the box of the field
    // with that caption. With no match, focus stays put.
    for (int n = 0; n < m_tabella.NumeroCampi(); ++n)
        if (errore.contains(QLatin1Char('"') + m_tabella.Campi.at(n).Didascalia + QLatin1Char('"'))) {
            m_caselle.at(n)->setFocus();
            break;
        }
    return false;
}

void TfrmModificaPersTabelle::ScriviCampi()
{
    if (!Tabella() || !Tabella()->hasCurrent())
        return;
    for (int n = 0; n < m_tabella.NumeroCampi(); ++n) {
        const TInfoCampo &c = m_tabella.Campi.at(n);
        if (c.CheckBox()) {
            Tabella()->setBool(c.NomeCampo, m_spunte.at(n)->isChecked());
        } else if (c.TipoCampo == TInfoCampo::Tipo::Importo) {
            // Amount fields go through ImportoDaTesto, the counterpart of the TestoImporto used
            // when loading.
            Tabella()->setValue(c.NomeCampo, TabellePersonalizzate::ImportoDaTesto(m_caselle.at(n)->text()));
        } else {
            // Text is trimmed, and a blank box stores a null value rather than an empty string.
            const QString testo = m_caselle.at(n)->text().trimmed();
            Tabella()->setValue(c.NomeCampo, testo.isEmpty() ? QVariant() : QVariant(testo));
        }
    }
}

// The only record set written is the one shared with the list dialog.
bool TfrmModificaPersTabelle::Salva()
{
    // The entry is written at once, as the dialog shows it.
    return ScriviTabelle({Tabella()});
}
