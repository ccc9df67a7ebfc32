/*
 * Edit form for one current problem. The constructor hides the state controls when asked to, or
 * when no remote-history rows are given. Valida checks the CIM code and the onset date. When
 * confirming with the state set to Risolto, it asks whether to move the problem and keeps the
 * answer in m_sposta. Salva then either saves normally or moves the row into the remote history
 * through SpostaInAnamnesiRemota.
 */
#include "modules/record/UModificaProblemaCorrente.h"
#include "data/PazienteAperto.h"
#include "ui/PazienteCorrente.h"
#include "ui_UModificaProblemaCorrente.h"

#include "modules/record/Cartella.h"
#include "modules/record/CampiCartella.h"
#include "ui/MessaggioDialogo.h"
#include "core/UCommon.h"
#include "core/UGlobal.h"
#include "data/UDatiStile.h"

TfrmModificaProblemaCorrente::TfrmModificaProblemaCorrente(RecordSet *problemi, RecordSet *remota, bool nuovo,
                                                           bool nascondiStato, QWidget *parent)
    : FormModifica(problemi, nuovo, parent), ui(new Ui::TfrmModificaProblemaCorrente), m_remota(remota),
      m_nascondiStato(nascondiStato || !remota)
{
    ui->setupUi(this);
    m_codice = new CampoCodiceCIM(this, ui->edCodiceCIM, ui->btCodiceCIM, QStringLiteral("IDCodiceCIM"));
    RiempiLista(ui->cbStato, QStringLiteral("ListaStatoPatologia"), false);
    ui->cbStato->setVisible(!m_nascondiStato);
    ui->lbStato->setVisible(!m_nascondiStato);
    Prepara();
    ValidaAllUscita(ui->edCodiceCIM);
    ui->edCodiceCIM->setFocus();
}

TfrmModificaProblemaCorrente::~TfrmModificaProblemaCorrente() { delete ui; }

void TfrmModificaProblemaCorrente::CaricaCampi()
{
    m_codice->Carica();
    FormModifica::CaricaCampi();
}

bool TfrmModificaProblemaCorrente::Valida()
{
    if (!m_codice->Controlla())
        return false;
    if (!ScriviData(ui->edDataInsorgenza, Tabella()))
        return false;
    // The move closes the problem: it is asked only on confirming, never on leaving a field.
    m_sposta = false;
    // Any state other than Risolto confirms with no question.
    if (InUscita() || m_nascondiStato || ValoreLista(ui->cbStato).toInt() != spRisolto)
        return true;
    if (MessaggioDialogo(QStringLiteral("L'impostazione dello stato a \"Risolto\" implicherà lo spostamento del problema "
                                        "nell'anamnesi remota. Continuare ?"),
                         mtConferma, mbYesNo)
        != mrYes)
        return false;
    m_sposta = true;
    return true;
}

// After the fields are written, a resolved problem leaves the list for the remote
// history (both written with the list); if that fails the form stays open.
bool TfrmModificaProblemaCorrente::Salva()
{
    // Without a confirmed move, this is the base class's ordinary save.
    if (!m_sposta)
        return FormModifica::Salva();
    // The birth date is read only when frmDatiStile exists and a patient is found; otherwise an
    // invalid QDate is passed.
    const bool paziente = frmDatiStile && DatiPaziente().PazienteTrovato();
    const QDate nascita = paziente ? DaISO(DatiPaziente().CampoPaziente(QStringLiteral("Data_nascita")).toString()) : QDate();
    QString errore;
    if (!SpostaInAnamnesiRemota(*Tabella(), *m_remota, TPazienteCorrente::Istanza()->IDPaziente(), nascita, &errore)) {
        MessaggioDialogo(QStringLiteral("Impossibile spostare il problema nell'anamnesi remota: ") + errore, mtErrore, mbOK);
        return false;
    }
    return true;
}
