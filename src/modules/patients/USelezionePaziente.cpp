/*
 * Modal patient picker built on the list panel. The constructor fills the panel. The first show
 * positions it on the preselected patient and resets the answer. `Seleziona` stores the chosen ID
 * and name and accepts.
 */
#include "modules/patients/USelezionePaziente.h"
#include "ui_USelezionePaziente.h"

#include "core/UCommon.h"
#include "ui/AperturaForm.h"

TfrmSelezionePaziente::TfrmSelezionePaziente(QWidget *parent) : QDialog(parent)
{
    Ui::TfrmSelezionePaziente ui;
    ui.setupUi(this);
    setObjectName(QStringLiteral("frmSelezionePaziente"));
    m_pannello = ui.pnPazienti;
    ui.btNuovo->setEnabled(PannelloPazienti::PuoCreare());
    connect(ui.btNuovo, &QPushButton::clicked, this, &TfrmSelezionePaziente::Nuovo);
    connect(ui.btSeleziona, &QPushButton::clicked, this, &TfrmSelezionePaziente::Seleziona);
    connect(m_pannello, &PannelloPazienti::scelto, this, &TfrmSelezionePaziente::Seleziona);
    m_pannello->Filtra();
}

TfrmSelezionePaziente::~TfrmSelezionePaziente() = default;

void TfrmSelezionePaziente::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // `m_aperto` limits this setup to the first show, so showing the dialog again does not wipe an
    // answer or move the cursor.
    if (m_aperto)
        return;
    m_aperto = true;
    if (m_preselezionato > 0)
        m_pannello->Posiziona(m_preselezionato);
    // The answer stays at -1 unless `Seleziona` runs.
    m_risultato = -1;
    m_nominativo.clear();
    ApriForm(this);
}

void TfrmSelezionePaziente::Nuovo() { m_pannello->NuovoPaziente(this); }

void TfrmSelezionePaziente::Seleziona()
{
    if (m_pannello->Vuoto())
        return;
    m_risultato = m_pannello->IDSelezionato();
    m_nominativo = m_pannello->NominativoSelezionato();
    accept();
}
