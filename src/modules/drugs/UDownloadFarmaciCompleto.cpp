/*
 * Talks to the drug update service and runs a complete drug update. chiediServizio sends one
 * request carrying the product and program version and parses the key=value reply into a
 * catalogue. Esegui uses it to get the package location, then shows an application-modal dialog
 * and runs Scarica, which downloads the package into the Update folder with progress, asks whether
 * to apply it, and applies it to Farmaci.db through AggiornamentoFarmaci. m_rete points to the
 * running download only during the transfer, so the cancel button can stop it.
 * ControllaAggiornamentoSoftware uses the same request only to compare versions.
 */
#include "modules/drugs/UDownloadFarmaciCompleto.h"

#include "core/UGlobal.h"
#include "data/UDatiStile.h"
#include "modules/drugs/AggiornamentoFarmaci.h"
#include "modules/drugs/URigheNonRegistrate.h"
#include "modules/drugs/UdownloadFarmaci.h"
#include "ui/Archivio.h"
#include "ui/MessaggioDialogo.h"
#include "ui/UCommonUI.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {
QString cartellaArchivio()
{
    // The connections folder set in frmDatiStile takes priority; without that window, or with an
    // empty folder, the archive folder is used.
    return frmDatiStile && !frmDatiStile->CartellaConnessioni().isEmpty() ? frmDatiStile->CartellaConnessioni() : CartellaArchivi();
}

// The service asked for one thing ("completo", "programma"): its key=value answer.
bool chiediServizio(const QString &richiesta, Farmadati::Catalogo *catalogo, QString *errore)
{
    const QString servizio = TfrmdownloadFarmaci::IndirizzoServizio();
    // With no address set, the request fails before any network access.
    if (servizio.isEmpty()) {
        *errore = QStringLiteral("Il servizio di aggiornamento non è impostato (chiave ServizioAggiornamentoFarmaci delle impostazioni).");
        return false;
    }
    QUrl url(servizio);
    QUrlQuery domanda(url);
    domanda.addQueryItem(QStringLiteral("richiesta"), richiesta);
    domanda.addQueryItem(QStringLiteral("prodotto"), EdizioneOrlanda() ? QStringLiteral("VelmoraOrlanda") : QStringLiteral("VelmoraKestral"));
    domanda.addQueryItem(QStringLiteral("versione"), QString::number(VersioneProgramma));
    url.setQuery(domanda);
    Scaricatore rete;
    QByteArray risposta;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool letto = rete.Leggi(url, &risposta, errore) == Scaricatore::Esito::Riuscito;
    // The wait cursor is restored whatever the outcome, before the reply is examined.
    QApplication::restoreOverrideCursor();
    if (!letto)
        return false;
    const QString testo = QString::fromUtf8(risposta).trimmed();
    // A reply starting with "ERRORE", in any case, becomes the error text as it stands; *catalogo
    // is written only on full success.
    if (testo.startsWith(QLatin1String("ERRORE"), Qt::CaseInsensitive)) {
        *errore = testo;
        return false;
    }
    const std::optional<Farmadati::Catalogo> voci = Farmadati::LeggiCatalogo(testo, errore);
    if (!voci)
        return false;
    *catalogo = *voci;
    return true;
}
}

TfrmDownloadFarmaciCompleto::TfrmDownloadFarmaciCompleto(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDownloadFarmaciCompleto"));
    setWindowTitle(QStringLiteral("Aggiornamento  Farmaci Totale"));
    auto *v = new QVBoxLayout(this);
    m_stato = new QLabel;
    m_stato->setObjectName(QStringLiteral("lbStato"));
    m_barra = new QProgressBar;
    m_barra->setObjectName(QStringLiteral("pbDownload"));
    m_tempo = new QLabel;
    m_tempo->setObjectName(QStringLiteral("lbTempo"));
    m_annulla = new QPushButton(QStringLiteral("Annulla"));
    m_annulla->setObjectName(QStringLiteral("btAnnulla"));
    v->addWidget(m_stato);
    v->addWidget(m_barra);
    v->addWidget(m_tempo);
    auto *h = new QHBoxLayout;
    h->addStretch(1);
    h->addWidget(m_annulla);
    v->addLayout(h);
    // While a transfer runs the button cancels it, and Scarica reports the cancellation; otherwise
    // the button closes the dialog.
    connect(m_annulla, &QPushButton::clicked, this, [this] {
        if (m_rete)
            m_rete->Annulla();
        else
            reject();
    });
    resize(460, 150);
}

void TfrmDownloadFarmaciCompleto::Esegui(QWidget *parent)
{
    // An archive on the server is never updated here, and the check comes before any question or
    // network access.
    if (ArchivioSulServer()) {
        MessaggioDialogo(QStringLiteral("L'archivio è sul server: l'aggiornamento dei farmaci si esegue con l'archivio locale "
                                        "e si trasferisce sul server."),
                         mtInformazione, mbOK);
        return;
    }
    if (MessaggioDialogo(QStringLiteral("Attenzione !!! Questa funzione richiede un collegamento ADSL. Continuare ? "), mtConferma,
                         mbYes | mbNo) != mrYes)
        return;
    QDir().mkpath(QDir(CartellaDocumenti()).filePath(QStringLiteral("Update")));
    Farmadati::Catalogo c;
    QString errore;
    if (!chiediServizio(QStringLiteral("completo"), &c, &errore)) {
        MessaggioDialogo(errore, mtErrore, mbOK);
        return;
    }
    // The dialog lives on this stack frame, so it is destroyed when Esegui returns; Scarica does
    // all the work before then, and its accept or reject only hides the dialog.
    TfrmDownloadFarmaciCompleto f(parent);
    // Nothing else of the program runs while the download's loop does and the catalogue is swapped.
    f.setWindowModality(Qt::ApplicationModal);
    f.show();
    f.Scarica(c.UpdateFarmaciUrlFileName);
}

void TfrmDownloadFarmaciCompleto::Scarica(const QString &indirizzo)
{
    // Only the part after the last backslash of the address is used, after NomeConfinato, and it
    // is joined to the Update folder; an empty result stops before any download.
    const QString nome = Farmadati::NomeConfinato(indirizzo.section(QLatin1Char('\\'), -1));
    const QString file = QDir(QDir(CartellaDocumenti()).filePath(QStringLiteral("Update"))).filePath(nome);
    if (nome.isEmpty()) {
        MessaggioDialogo(QStringLiteral("Il servizio non ha indicato il pacchetto dei farmaci."), mtErrore, mbOK);
        return;
    }
    m_stato->setText(QStringLiteral("Aggiornamento Farmaci in Corso..."));
    Scaricatore rete;
    // m_rete points at this local object only while the transfer runs and is cleared right after
    // it, so the cancel button never reaches a destroyed downloader.
    m_rete = &rete;
    QElapsedTimer tempo;
    tempo.start();
    connect(&rete, &Scaricatore::Progresso, this, [&](qint64 ricevuti, qint64 totale) {
        // With a known total, the bar counts in thousandths: 250000 of 1000000 bytes gives 250. An
        // unknown total (0 or less) leaves the bar as it is but still updates the time label.
        if (totale > 0) {
            m_barra->setRange(0, 1000);
            m_barra->setValue(int(ricevuti * 1000 / totale));
        }
        m_tempo->setText(TempoRimanente(ricevuti, totale, tempo.elapsed()));
    });
    QString errore;
    const Scaricatore::Esito esito = rete.Scarica(QUrl(indirizzo), file, &errore);
    m_rete = nullptr;
    // Cancel and timeout are warnings and other failures are errors; both close with reject and
    // apply nothing.
    if (esito == Scaricatore::Esito::Annullato || esito == Scaricatore::Esito::Scaduto) {
        MessaggioDialogo(errore, mtAttenzione, mbOK);
        reject();
        return;
    }
    if (esito != Scaricatore::Esito::Riuscito) {
        MessaggioDialogo(QStringLiteral("Errore durante il tranferimento del file\n") + errore, mtErrore, mbOK);
        reject();
        return;
    }
    if (MessaggioDialogo(QStringLiteral("Download completato. Il pacchetto di aggiornamento è stato inserito nella cartella Update. "
                                        "Si desidera applicarlo adesso ? "),
                         mtConferma, mbYes | mbNo) != mrYes) {
        // Declining keeps the downloaded package in Update and closes with accept.
        accept();
        return;
    }
    m_stato->setText(QStringLiteral("Applicazione dell'aggiornamento in Corso..."));
    // Cancel cannot stop the apply step; events are processed without user input so the new status
    // shows before the long work starts.
    m_annulla->setEnabled(false);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    AggiornamentoFarmaci aggiornamento(QDir(cartellaArchivio()).filePath(QStringLiteral("Farmaci.db")), CartellaLavoroFarmaci());
    // When lines fail, the user decides through TfrmRigheNonRegistrate whether to apply anyway,
    // and that answer is returned to the update.
    aggiornamento.ApplicaComunque = [this](const QStringList &righe, const QString &elenco) {
        return TfrmRigheNonRegistrate::Chiedi(righe, elenco, this);
    };
    aggiornamento.Avanzamento = [this](qint64 fatte, qint64 totale) {
        // Redraws only every 500 steps and at the last one, so step 1000 redraws and step 1001
        // does not; the range is clamped to INT_MAX to fit the bar.
        if (fatte % 500 != 0 && fatte != totale)
            return;
        m_barra->setRange(0, int(std::min<qint64>(totale, INT_MAX)));
        m_barra->setValue(int(fatte));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const bool applicato = aggiornamento.ApplicaCompleto(
        file, ChiudiPerSostituzione, RiapriDopoSostituzione, &errore);
    if (applicato)
        MessaggioDialogo(QStringLiteral("Aggiornamento completato con successo"), mtInformazione, mbOK);
    else
        MessaggioDialogo(QStringLiteral("Errore nella lettura del formato degli aggiornamenti.\n") + errore
                             + (aggiornamento.RigheFallite.isEmpty() ? QString()
                                                                     : QLatin1Char('\n') + aggiornamento.RigheFallite.mid(0, 20).join(QLatin1Char('\n'))),
                         mtErrore, mbOK);
    accept();
}

void ControllaAggiornamentoSoftware(QWidget *parent, bool silenzioso)
{
    // silenzioso hides errors and the "no updates" message, but a newer version is announced
    // either way; nothing is downloaded.
    Q_UNUSED(parent)
    Farmadati::Catalogo c;
    QString errore;
    if (!chiediServizio(QStringLiteral("programma"), &c, &errore)) {
        if (!silenzioso)
            MessaggioDialogo(errore, mtErrore, mbOK);
        return;
    }
    const QString pacchetto = VersionePacchetto(c.UpdateUrlFileName);
    const QString installata = VersioneInstallata(VersioneProgramma);
    // The message appears when VersionePiuRecente(installata, pacchetto) holds, naming both the
    // package version and the installed version.
    if (VersionePiuRecente(installata, pacchetto))
        MessaggioDialogo(QStringLiteral("E' disponibile la versione %1 del programma. Per installarla aggiornare il pacchetto "
                                        "del programma dal sistema (la versione installata è la %2).")
                             .arg(pacchetto, installata),
                         mtInformazione, mbOK);
    else if (!silenzioso)
        MessaggioDialogo(QStringLiteral("Non sono disponibili update su internet."), mtInformazione, mbOK);
}
