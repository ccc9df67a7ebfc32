// The current patient and what follows it.
#include "ui/PazienteCorrente.h"

#include "core/Orologio.h"
#include "core/UCommon.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "data/DiarioClinico.h"
#include "data/PazienteAperto.h"
#include "data/UDatiStile.h"
#include "ui/AnteprimaStampa.h"
#include "ui/FinestraPrincipale.h"
#include "ui/CampiCollegati.h"
#include "ui/MessaggioDialogo.h"
#include "ui/Servizi.h"
#include "print/Stampa.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSet>

// The instance is created on the first call and parented to the application object, so Qt deletes
// it when the application goes; it is never recreated afterwards.
TPazienteCorrente *TPazienteCorrente::Istanza()
{
    static TPazienteCorrente *istanza = new TPazienteCorrente(QCoreApplication::instance());
    return istanza;
}

// Only the three values are stored and no signal is emitted, so followers learn of the change only
// when the caller emits pazienteCambiato, as ImpostaPazienteCorrente does.
void TPazienteCorrente::Imposta(int IDPaziente, const QString &nominativo, bool maschio)
{
    m_id = IDPaziente;
    m_nominativo = nominativo;
    m_maschio = maschio;
}

bool ImpostaPazienteCorrente(int IDPaziente)
{
    // Without the main window nothing changes and false is returned, even for a valid ID.
    if (!FinestraPrincipale())
        return false;
    TPazienteCorrente *corrente = TPazienteCorrente::Istanza();
    // With ID 0 or no data module, nobody is current: the followers are told, the exemption count
    // drops to 0 and the deadline panel is emptied.
    if (IDPaziente == 0 || !frmDatiStile) {
        corrente->Imposta(0);
        emit corrente->pazienteCambiato();
        emit corrente->esenzioniContate(0);
        AggiornaPannelloScadenze();
        return false;
    }
    QString errore;
    // A failed open is reported but does not stop the change: the ID still becomes current, with
    // an empty name when the patient row was not found.
    LetturaRiuscita(DatiPaziente().ApriPaziente(IDPaziente, &errore), QStringLiteral("i dati del paziente"), errore);
    const bool trovato = DatiPaziente().PazienteTrovato();
    // The name is "Nome Cognome", joined by one space; Maschio is read even when the row was not
    // found.
    corrente->Imposta(IDPaziente,
                      trovato ? DatiPaziente().CampoPaziente(QStringLiteral("Nome")).toString() + QLatin1Char(' ')
                                    + DatiPaziente().CampoPaziente(QStringLiteral("Cognome")).toString()
                              : QString(),
                      DatiPaziente().CampoPaziente(QStringLiteral("Maschio")).toBool());
    // Emitted before the consent question, so the trees and status bar already show the new
    // patient while the modal dialog waits.
    emit corrente->pazienteCambiato();
    // The panel follows the patient at once; the alarm waits for the deadline check.
    AggiornaPannelloScadenze();

    // Asked only for a found patient whose TDP field is 0; on Yes the form is printed and the
    // demographics open on page 1.
    if (trovato && DatiPaziente().CampoPaziente(QStringLiteral("TDP")).toInt() == 0
        && MessaggioDialogo(QStringLiteral("Il consenso al trattamento dei dati personali non risulta registrato. "
                                           "Stampare il modulo per il consenso ? "),
                            mtConferma, mbYesNo)
               == mrYes) {
        StampaModuloConsenso();
        if (TServiziPazienti *pazienti = Servizi::Pazienti())
            pazienti->ApriAnagraficaPagina(1);
    }
    // The exemption count comes last, after any consent dialog; true is returned even when the
    // patient row was not found.
    AggiornaNumeroEsenzioni();
    return true;
}

void StampaModuloConsenso()
{
    // A "Sì" that prints nothing must say why.
    TServiziDocumenti *documenti = Servizi::Documenti();
    // Without the documents service the user is told why instead of nothing happening after
    // answering Yes.
    if (!documenti) {
        MessaggioDialogo(QStringLiteral("Il modulo per il consenso non può ancora essere stampato: "
                                        "la stampa dei documenti non è ancora disponibile."),
                         mtAttenzione, mbOK);
        return;
    }
    if (Stampa::StampantiInstallate().isEmpty()) {
        // Without a printer the form can still be kept as a file, to print elsewhere.
        if (MessaggioDialogo(QStringLiteral("Nessuna stampante installata. Vuoi salvare il modulo per il consenso in un file PDF?"),
                             mtConferma, mbYesNo)
            != mrYes)
            return;
        // An empty name means the file chooser was cancelled; nothing more is said.
        const QString file = ChiediFilePDF();
        if (file.isEmpty())
            return;
        // When the service gives no reason, a generic message naming the file is shown instead.
        if (QString errore; !documenti->SalvaConsensoPDF(file, &errore))
            MessaggioDialogo(errore.isEmpty() ? QStringLiteral("Impossibile salvare il modulo per il consenso in PDF\n") + file : errore,
                             mtErrore, mbOK);
        return;
    }
    // A print failure without a reason shows nothing here.
    if (QString errore; !documenti->StampaConsenso(&errore) && !errore.isEmpty())
        MessaggioDialogo(errore, mtErrore, mbOK);
}

bool ControllaSelezionePaziente()
{
    // True only when a patient is current; every other path returns false, even after opening the
    // patient list, so the caller must try again once the user has chosen.
    if (TPazienteCorrente::Istanza()->IDPaziente() != 0)
        return true;
    TServiziPazienti *pazienti = Servizi::Pazienti();
    // With the list already open the user is only told; otherwise the question is asked, and a Yes
    // opens the list only when the patients service exists.
    if (pazienti && pazienti->GestionePazientiAperta()) {
        MessaggioDialogo(QStringLiteral("Nessun Paziente Selezionato!"), mtInformazione, mbOK);
    } else if (MessaggioDialogo(QStringLiteral("Nessun Paziente Selezionato!\nvuoi selezionarne uno?"), mtConferma, mbYesNo)
                   == mrYes
               && pazienti) {
        pazienti->MostraGestionePazienti();
    }
    return false;
}

namespace {
// Windows of their own (a modal editor over a list) close before the lists, so that
// what they hold reaches the list before the list is written.
bool chiudiForm(const QStringList &restano, QWidget *resta, bool fermaAlPrimoRifiuto)
{
    // resta and all its ancestors are kept, so the window a modal picker belongs to stays open
    // under it.
    QSet<const QWidget *> catena;
    for (const QWidget *w = resta; w; w = w->parentWidget())
        catena.insert(w);
    QWidget *principale = WidgetPrincipale();
    // A window is kept when it is the main one, when its objectName is in restano, or when it is
    // in the chain of resta.
    auto chiudibile = [&](const QWidget *w) {
        return w != principale && !restano.contains(w->objectName()) && !catena.contains(w);
    };
    // Guarded pointers, because closing one window can delete another still in the list; deleted
    // ones are skipped below.
    QList<QPointer<QWidget>> daChiudere;
    // Top-level windows are collected before the MDI children, so modal editors close before the
    // lists under them; menus are left alone.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && chiudibile(w) && !w->inherits("QMenu"))
            daChiudere.append(w);
    if (TFinestraPrincipale *finestra = FinestraPrincipale())
        for (QMdiSubWindow *f : finestra->AreaMDI()->subWindowList())
            if (f->widget() && chiudibile(f->widget()))
                daChiudere.append(f->widget());
    bool chiuse = true;
    for (const QPointer<QWidget> &w : std::as_const(daChiudere)) {
        if (!w)
            continue;   // gone with a window closed before it
        // close() is evaluated before chiuse, so without fermaAlPrimoRifiuto every form still gets
        // its close even after one refused, and the result stays false.
        chiuse = w->close() && chiuse;
        if (!chiuse && fermaAlPrimoRifiuto)
            break;
    }
    return chiuse;
}
}

bool ChiudiFormPazienti(QWidget *resta)
{
    // The flag holds for the whole closing and is restored on return; all forms are tried, and
    // frmDatiStile stays open.
    TChiusuraInCorso chiusura;
    return chiudiForm({QStringLiteral("frmPrincipale"), QStringLiteral("frmGestionePazienti"),
                       QStringLiteral("frmDatiStile")},
                      resta, false);
}

bool ChiudiTutteLeForm()
{
    // The patient list holds nothing to save, and refuses to close without a patient.
    return chiudiForm({QStringLiteral("frmPrincipale"), QStringLiteral("frmGestionePazienti")}, nullptr, true);
}

void AggiornaNumeroEsenzioni()
{
    // In this edition nothing is counted and no signal is emitted.
    if (EdizioneOrlanda())
        return;
    const int id = TPazienteCorrente::Istanza()->IDPaziente();
    QString errore;
    // No patient or no data module gives 0 without a read; a failed read is reported and emitted
    // as 0.
    const std::optional<int> numero = id != 0 && frmDatiStile ? DatiPaziente().NumeroEsenzioni(id, &errore) : 0;
    LetturaRiuscita(numero.has_value(), QStringLiteral("le esenzioni del paziente"), errore);
    emit TPazienteCorrente::Istanza()->esenzioniContate(numero.value_or(0));
}

void ControllaScadenze()
{
    const int id = TPazienteCorrente::Istanza()->IDPaziente();
    // Nothing is done without a current patient, the configuration or the data module, not even
    // the panel.
    if (id == 0 || !Config || !frmDatiStile)
        return;
    // The panel first: the alarm below waits in a modal form.
    AggiornaPannelloScadenze();
    const QDate oggi = Orologio::Oggi();
    QString errore;
    // Looks up to today plus the configured days: with 3 days and today the 10th, deadlines up to
    // the 13th count; 0 means none to report.
    const std::optional<int> daSegnalare =
        DatiPaziente().ScadenzaDaSegnalare(id, oggi.addDays(Config->SegnalaScadenzeGiorniPrima), &errore);
    // The alarm opens only when the read succeeded, a deadline was found and the deadlines service
    // is registered.
    if (LetturaRiuscita(daSegnalare.has_value(), QStringLiteral("le scadenze del paziente"), errore) && *daSegnalare != 0)
        if (TServiziScadenze *scadenze = Servizi::Scadenze())
            scadenze->ApriScadenza(*daSegnalare);
}

void AggiornaPannelloScadenze()
{
    const int id = TPazienteCorrente::Istanza()->IDPaziente();
    if (id == 0 || !frmDatiStile) {
        // Nobody is current: no deadline of the patient before may stay in view.
        emit TPazienteCorrente::Istanza()->scadenzeControllate(QString(), false);
        return;
    }
    QString descrizione, errore;
    QDate data;
    // True gives the text with the date; false with an empty errore means no deadline, false with
    // an error is reported and leaves the panel blank when LetturaRiuscita answers false.
    if (DatiPaziente().ProssimaScadenza(id, Orologio::Oggi(), &descrizione, &data, &errore))
        emit TPazienteCorrente::Istanza()->scadenzeControllate(TestoProssimaScadenza(descrizione, FormattaData(data)), true);
    else if (!LetturaRiuscita(errore.isEmpty(), QStringLiteral("le scadenze del paziente"), errore))
        emit TPazienteCorrente::Istanza()->scadenzeControllate(QString(), false);
    else
        emit TPazienteCorrente::Istanza()->scadenzeControllate(QStringLiteral(" Nessuna scadenza"), false);
}

void RicaricaDiarioClinico()
{
    const int id = TPazienteCorrente::Istanza()->IDPaziente();
    if (!frmDatiStile || id == 0)
        return;
    QString errore;
    // diarioCambiato is emitted even when reopening failed, after the failure was reported.
    LetturaRiuscita(DatiPaziente().ApriPaziente(id, &errore), QStringLiteral("i dati del paziente"), errore);
    emit TPazienteCorrente::Istanza()->diarioCambiato();
}
