/*
 * Builds a modal form with one labelled line edit per non-standard template field, each prefilled
 * with the field's current value. The constructor lays the rows out in a form inside a scroll area
 * of capped height. Valori reads the boxes back in order. Esegui shows the form and, on Conferma,
 * writes each text into the matching entry of campi. Rows, boxes and campi share one index, which
 * is what lets Esegui pair values with fields by position.
 */
#include "modules/documents/URichiestaCampiNonStandard.h"

#include "ui/AperturaForm.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Rows shown before the list starts to scroll.
constexpr int righeVisibili = 15;
}

TfrmRichiestaCampiNonStandard::TfrmRichiestaCampiNonStandard(const QString &nomeModello,
                                                             const QList<TCampoNonStandard> &campi, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRichiestaCampiNonStandard"));
    setWindowTitle(QStringLiteral("Compilazione dei campi di \"%1\"").arg(nomeModello));
    auto *gruppo = new QGroupBox(QStringLiteral("Voci da compilare"), this);
    gruppo->setObjectName(QStringLiteral("gbVoci"));
    auto *righe = new QWidget;
    auto *modulo = new QFormLayout(righe);
    for (int i = 0; i < campi.size(); ++i) {
        // The label is the name without the guillemets around it.
        const QString nome = campi.at(i).Nome;
        auto *casella = new QLineEdit(campi.at(i).Valore, righe);
        casella->setObjectName(QStringLiteral("edCampo%1").arg(i));
        // Names shorter than 2 characters are shown as they are; longer ones lose their first and
        // last character, e.g. «Dose» shows as Dose.
        auto *etichetta = new QLabel(nome.size() >= 2 ? nome.mid(1, nome.size() - 2) : nome, righe);
        etichetta->setObjectName(QStringLiteral("lbCampo%1").arg(i));
        // The buddy lets the label's mnemonic move focus to its box.
        etichetta->setBuddy(casella);
        modulo->addRow(etichetta, casella);
        m_caselle.append(casella);
    }
    auto *scorrimento = new QScrollArea(gruppo);
    scorrimento->setObjectName(QStringLiteral("sbVoci"));
    // Resizable, so the rows take the scroll area's width, with horizontal scrolling off.
    scorrimento->setWidgetResizable(true);
    scorrimento->setFrameShape(QFrame::NoFrame);
    scorrimento->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scorrimento->setWidget(righe);
    // Up to 15 lines show whole; beyond that the list scrolls.
    const int tutte = righe->sizeHint().height();
    // Beyond 15 rows the height is the natural height times 15 over the count, e.g. 30 rows at 900
    // pixels give 900·15/30 = 450; the fixed height keeps the dialog from growing with the list.
    scorrimento->setFixedHeight(campi.size() > righeVisibili ? int(tutte * righeVisibili / campi.size()) : tutte);
    (new QVBoxLayout(gruppo))->addWidget(scorrimento);

    auto *pulsanti = new QDialogButtonBox(this);
    auto *conferma = pulsanti->addButton(QStringLiteral("Conferma"), QDialogButtonBox::AcceptRole);
    conferma->setObjectName(QStringLiteral("btConferma"));
    // Default button, so Enter in a box confirms.
    conferma->setDefault(true);
    pulsanti->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btAnnulla"));
    connect(pulsanti, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gruppo);
    layout->addWidget(pulsanti);
    // Focus starts in the first box when there is one.
    if (!m_caselle.isEmpty())
        m_caselle.first()->setFocus();
}

QStringList TfrmRichiestaCampiNonStandard::Valori() const
{
    QStringList valori;
    for (const QLineEdit *c : m_caselle)
        valori << c->text();
    return valori;
}

bool TfrmRichiestaCampiNonStandard::Esegui(const QString &nomeModello, QList<TCampoNonStandard> &campi, QWidget *parent)
{
    TfrmRichiestaCampiNonStandard form(nomeModello, campi, parent);
    // ApriForm is applied to the form before it is shown modally.
    ApriForm(&form);
    // Cancelling leaves campi untouched and returns false.
    if (form.exec() != QDialog::Accepted)
        return false;
    const QStringList valori = form.Valori();
    // Valori has one entry per box, built from these same campi, so the indices match.
    for (int i = 0; i < campi.size(); ++i)
        campi[i].Valore = valori.at(i);
    return true;
}
