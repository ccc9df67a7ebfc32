/*
 * Lets the user pick one of the current patient's problems from a grid, or add a new problem
 * first. The constructor opens the patient's problem rows, attaches the catalogue lookup that
 * fills "Problema", moves to the requested code and connects the buttons. Nuovo runs the edit form
 * over the same record set and writes the result before returning, so the new row is already in
 * the grid. Seleziona turns the current row into a catalogue entry kept in m_scelta.
 * SelezionaProblemaPaziente builds the dialog and hands it, with the caller's out-parameters, to
 * EseguiSelettore.
 */
#include "modules/record/USelezionaProblemi.h"
#include "ui_USelezionaProblemi.h"

#include "modules/record/CampiCartella.h"
#include "modules/record/UPatologieCIM.h"
#include "modules/record/UModificaProblemaCorrente.h"
#include "ui/MessaggioDialogo.h"
#include "core/UCommon.h"
#include "ui/UCommonUI.h"
#include "core/UGlobal.h"
#include "ui/FinestraPrincipale.h"
#include "ui/Griglia.h"
#include "ui/PazienteCorrente.h"
#include "ui/SalvataggioForm.h"

#include <QApplication>

TfrmSelezionaProblemi::TfrmSelezionaProblemi(int IDCodiceCIM, QWidget *parent)
    : QDialog(parent), m_problemi(new RecordSet(this))
{
    // The generated form object is local; only the grid pointer and the button connections made
    // below outlive it.
    Ui::TfrmSelezionaProblemi ui;
    ui.setupUi(this);
    m_griglia = ui.grProblemi;
    setWindowTitle(QStringLiteral("Seleziona un problema del paziente ") + TPazienteCorrente::Istanza()->Nominativo());

    m_problemi->setObjectName(QStringLiteral("TABProblemiCorrenti"));
    ApriRighePaziente(m_problemi, QStringLiteral("Problemi Correnti"), QStringLiteral("IDProblemaCorrente"));
    // Rows added through Nuovo start with IDStato 2 unless the edit form sets another value.
    m_problemi->setDefaultValue(QStringLiteral("IDStato"), int(2));
    AggiungiProblemaCIM(m_problemi, QStringLiteral("IDCodiceCIM"));
    auto *modello = new ModelloCartella(m_problemi, QString(), this);
    modello->addColumn(QStringLiteral("Problema"), QStringLiteral("Problema"));
    PreparaGriglia(m_griglia, modello, [this] { Seleziona(); });
    // The code is passed as text. When the patient has no problem with this code, nothing is
    // located.
    m_problemi->locate(QStringLiteral("IDCodiceCIM"), QString::number(IDCodiceCIM));

    connect(ui.btSeleziona, &QPushButton::clicked, this, &TfrmSelezionaProblemi::Seleziona);
    connect(ui.SBNuovo, &QPushButton::clicked, this, &TfrmSelezionaProblemi::Nuovo);
    connect(ui.btAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSelezionaProblemi::Nuovo()
{
    {
        // The braces destroy the edit form before the record set is checked and written.
        TfrmModificaProblemaCorrente f(m_problemi, nullptr, true, true, this);
        CentraForm(&f);
        f.exec();
    }
    // Nothing was changed, for example because the form was cancelled, so there is nothing to
    // write.
    if (!m_problemi->isModified())
        return;
    // When the write fails, the diary is not reloaded.
    if (!SalvaTabelle({m_problemi}, {}, {}))
        return;
    RicaricaDiarioClinico();
}

void TfrmSelezionaProblemi::Seleziona()
{
    if (!m_problemi->hasCurrent())
        return;
    // The key is looked up in the standards catalogue. A missing entry, or one that cannot be
    // selected, keeps the dialog open with no choice made.
    const auto voce = CatalogoCIM::Voce(DBStandards(), m_problemi->value(QStringLiteral("IDCodiceCIM")).toInt());
    if (!voce || !voce->Selezionabile())
        return;
    m_scelta = *voce;
    m_scelto = true;
    accept();
}

bool SelezionaProblemaPaziente(int &ID, QString &codice, QString &descrizione, QWidget *parent)
{
    // With no parent given, the active window becomes the parent.
    TfrmSelezionaProblemi f(ID, parent ? parent : QApplication::activeWindow());
    return EseguiSelettore(f, ID, codice, descrizione);
}
