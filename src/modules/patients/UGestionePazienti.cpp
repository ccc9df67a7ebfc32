/*
 * Runs the patient list window, whose panel searches the register. The buttons and the panel's
 * `scelto` signal lead to making a patient current, creating, deleting or printing. A file-scope
 * `QPointer` records the open instance for `Aperta()`. A change of patient always closes the
 * patient forms first through `ChiudiFormPazienti`, and stops if they refuse. Only then is the new
 * ID made current and the main window's deadline check armed. `PuoChiudere` keeps the window open
 * while the current patient ID is 0.
 */
#include "modules/patients/UGestionePazienti.h"
#include "ui_UGestionePazienti.h"

#include "ui/Aiuto.h"
#include "ui/MessaggioDialogo.h"
#include "core/Orologio.h"
#include "core/UCommon.h"
#include "ui/UCommonUI.h"
#include "core/UGlobal.h"
#include "ui/FinestraPrincipale.h"
#include "ui/PazienteCorrente.h"
#include "data/UDatiStile.h"
#include "print/Stampa.h"
#include "ui/AnteprimaStampa.h"

#include <QPointer>

namespace {
// `QPointer` resets itself to null when the window is destroyed, so `Aperta()` yields nullptr
// instead of a dangling pointer.
QPointer<TfrmGestionePazienti> aperta;
}

TfrmGestionePazienti::TfrmGestionePazienti(QWidget *parent) : FormLista(parent)
{
    // The Ui struct is local: `setupUi` parents its widgets to this form, so the kept `pnPazienti`
    // pointer stays valid after the struct goes.
    Ui::TfrmGestionePazienti ui;
    ui.setupUi(this);
    setObjectName(QStringLiteral("frmGestionePazienti"));
    m_pannello = ui.pnPazienti;
    aperta = this;
    Aiuto::ImpostaArgomento(this, 30);
    if (EdizioneOrlanda())
        m_pannello->findChild<QWidget *>(QStringLiteral("gbVisualizza"))->hide();

    // `PuoCreare` is read once here; the button's state is not refreshed while the window stays
    // open.
    ui.btNuovo->setEnabled(PannelloPazienti::PuoCreare());
    connect(ui.btNuovo, &QPushButton::clicked, this, &TfrmGestionePazienti::Nuovo);
    connect(ui.btSeleziona, &QPushButton::clicked, this, &TfrmGestionePazienti::Seleziona);
    connect(ui.btElimina, &QPushButton::clicked, this, &TfrmGestionePazienti::Elimina);
    connect(ui.btStampa, &QPushButton::clicked, this, &TfrmGestionePazienti::Stampa);
    connect(m_pannello, &PannelloPazienti::scelto, this, &TfrmGestionePazienti::Seleziona);
    m_pannello->Filtra();
}

TfrmGestionePazienti::~TfrmGestionePazienti() = default;

TfrmGestionePazienti *TfrmGestionePazienti::Aperta() { return aperta; }

void TfrmGestionePazienti::Nuovo() { m_pannello->NuovoPaziente(this); }

void TfrmGestionePazienti::Seleziona()
{
    // With an empty list there is nothing to choose, and the window stays open.
    if (m_pannello->Vuoto())
        return;
    const int id = m_pannello->IDSelezionato();
    // Choosing the patient already current skips the form closing and just closes the list.
    if (id != TPazienteCorrente::Istanza()->IDPaziente()) {
        // If a patient form refuses to close, the current patient and the list both stay as they
        // are.
        if (!ChiudiFormPazienti())
            return;
        rendiCorrente(id);
    }
    // `close()` still passes through `PuoChiudere`.
    close();
}

// The check is armed only when `ImpostaPazienteCorrente` succeeds and a main window exists.
void TfrmGestionePazienti::rendiCorrente(int IDPaziente)
{
    // Another patient is current: its deadlines are checked as soon as the list settles.
    if (ImpostaPazienteCorrente(IDPaziente) && FinestraPrincipale())
        FinestraPrincipale()->ArmaControlloScadenze();
}

void TfrmGestionePazienti::Elimina()
{
    // The `||` short-circuits, so the confirmation is asked only when the list has rows.
    if (m_pannello->Vuoto()
        || MessaggioDialogo(QStringLiteral("Vuoi eliminare il paziente selezionato?"), mtConferma, mbYesNo) != mrYes)
        return;
    if (!ChiudiFormPazienti())
        return;
    // The row is taken before the delete so the refilter can put the cursor back at the same
    // position.
    const int riga = m_pannello->RigaCorrente();
    const RicercaPazienti::EsitoEliminazione esito = RicercaPazienti::EliminaPaziente(
        QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica, false), m_pannello->IDSelezionato());
    // On failure the error is shown and the list is not refiltered.
    if (!esito.riuscito) {
        MessaggioDialogo(QStringLiteral("Impossibile eliminare il paziente: ") + esito.errore, mtErrore, mbOK);
        return;
    }
    // A partial success: the patient is deleted but the listed files remain, one per line, and the
    // method carries on.
    if (!esito.fileRimasti.isEmpty())
        MessaggioDialogo(QStringLiteral("Non è stato possibile eliminare i seguenti file del paziente:\n")
                             + esito.fileRimasti.join(QLatin1Char('\n')),
                         mtAttenzione, mbOK);
    // The patient now under the cursor (the next one, or the new last) becomes current.
    m_pannello->Filtra(qMax(riga, 0));
    rendiCorrente(m_pannello->IDSelezionato());
}

void TfrmGestionePazienti::Stampa()
{
    std::vector<RicercaPazienti::Riga> righe;
    // When `LeggiElenco` fails, printing never starts.
    if (!m_pannello->LeggiElenco(righe))
        return;
    // `IniziaStampa` must come before `Scrittore()` is drawn on, and the preview only after the
    // list is drawn with today's date.
    IniziaStampa();
    RicercaPazienti::DisegnaElenco(*Scrittore(), righe, Orologio::Oggi());
    AnteprimaStampa();
}

bool TfrmGestionePazienti::PuoChiudere()
{
    // ID 0 means no patient is current.
    if (TPazienteCorrente::Istanza()->IDPaziente() != 0)
        return true;
    MessaggioDialogo(QStringLiteral("E' necessario selezionare un paziente !"), mtPersonalizzato, mbOK);
    return false;
}
