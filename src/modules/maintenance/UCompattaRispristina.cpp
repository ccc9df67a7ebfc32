/*
 * Provides the progress window and the two archive maintenance steps that run while the
 * connections are closed. CompattaArchivi refuses a server archive, closes the connections,
 * compacts phase by phase while updating the window, and reopens the connections whether or not
 * the work succeeded. RipristinaArchivio identifies the zip, asks twice, and closes every patient
 * form and the patient management. It then lets CopiaArchivio::Ripristina close and reopen the
 * connections around the replacement, repeats the start-up preparations on the restored archive
 * and shows the patient management again. Both run on the calling thread, so Stato is the only
 * place the window repaints.
 */
#include "modules/maintenance/UCompattaRispristina.h"

#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "data/Compattazione.h"
#include "data/CopiaArchivio.h"
#include "data/MedicoCorrente.h"
#include "data/UDatiStile.h"
#include "ui/FinestraPrincipale.h"
#include "ui/MessaggioDialogo.h"
#include "ui/Archivio.h"
#include "ui/PazienteCorrente.h"
#include "ui/Servizi.h"
#include "ui/UCommonUI.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TfrmCompattaRispristina::TfrmCompattaRispristina(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCompattaRispristina"));
    setWindowTitle(QStringLiteral("Compattazione Archivi"));
    // Keeps the progress window above the others while the connections are closed.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);
    lbStato = new QLabel(QStringLiteral(" "));
    lbStato->setObjectName(QStringLiteral("lbStato"));
    // A long file name must not widen the window.
    lbStato->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    pbProgress = new QProgressBar;
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    layout->addWidget(lbStato);
    layout->addWidget(pbProgress);
    resize(380, 90);
}

// A null text keeps the current label and a negative progress keeps the bar, so Stato(QString())
// only repaints. An empty but non-null "" would clear the label.
void TfrmCompattaRispristina::Stato(const QString &testo, int progresso)
{
    if (!testo.isNull())
        lbStato->setText(testo);
    if (progresso >= 0)
        pbProgress->setValue(progresso);
    // The window repaints only here: the work runs on this thread.
    repaint();
    // Processes paint and other pending events but not clicks or keys, so other windows cannot be
    // used mid-work.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool CompattaArchivi(QWidget *parent)
{
    // Without frmDatiStile there is no archive folder to work on.
    if (!frmDatiStile)
        return false;
    if (ArchivioSulServer()) {
        MessaggioDialogo(QStringLiteral("L'archivio è sul server: lo compatta il server stesso."), mtInformazione, mbOK);
        return false;
    }
    TSospensioneTimer pausa;
    TfrmCompattaRispristina finestra(parent);
    finestra.show();
    CentraForm(&finestra);
    // Paints the window once, label blank and bar at zero, before the connections close.
    finestra.Stato(QString());
    ChiudiPerSostituzione();
    QString errore;
    // The bar shows the share of phases finished before the current one: with 4 phases, phase 3
    // shows (3-1)*100/4 = 50.
    const bool compattato = Compattazione::CompattaArchivio(frmDatiStile->CartellaArchivio(), [&](int fase, int fasi) {
        finestra.Stato(QStringLiteral("Fase %1/%2 in corso....").arg(fase).arg(fasi), (fase - 1) * 100 / fasi);
    }, &errore);
    // After a failure the work goes on: the user and the patient are there again.
    const bool aperte = RiapriDopoSostituzione();
    // The compaction error comes first, with the reopening failure appended when that failed too.
    if (!compattato) {
        finestra.close();
        MessaggioDialogo(errore + (aperte ? QString() : QStringLiteral("\nErrore durante l'apertura delle connessioni. Contattare l'assistenza.")),
                         mtErrore, mbOK);
        return false;
    }
    // The compaction succeeded, but without connections the program cannot go on, so the caller
    // must not treat this as success.
    if (!aperte) {
        finestra.close();
        MessaggioDialogo(QStringLiteral("Errore durante l'apertura delle connessioni. Contattare l'assistenza."), mtPersonalizzato, mbOK);
        return false;
    }
    finestra.Stato(QStringLiteral("Compattazione completata."), 100);
    MessaggioDialogo(QStringLiteral("Compattazione effettuata con successo. Sarà necessario riavviare il programma"), mtPersonalizzato,
                     mbOK);
    return true;
}

bool RipristinaArchivio(QWidget *parent, const QString &file)
{
    if (!frmDatiStile)
        return false;
    // A given file skips the dialog; cancelling the dialog gives an empty name and nothing is
    // touched.
    const QString zip = !file.isEmpty() ? file
                                        : QFileDialog::getOpenFileName(parent, QStringLiteral("Seleziona il file contenente il backup"),
                                                                       CartellaDocumenti(), QStringLiteral("Zip file (*.Zip *.zip *.ZIP)"));
    if (zip.isEmpty())
        return false;
    QString data;
    // RiconosciBackup also gives the backup's date, shown in both questions.
    if (!CopiaArchivio::RiconosciBackup(zip, &data)) {
        MessaggioDialogo(QStringLiteral("Il file selezionato non è un file di backup"), mtPersonalizzato, mbOK);
        return false;
    }
    // Either "No" returns before any form is closed.
    if (MessaggioDialogo(QStringLiteral("Ripristinare l'archivio del ") + data + QStringLiteral(" ? "), mtConferma, mbYesNo) != mrYes
        || MessaggioDialogo(QStringLiteral("Attenzione ! Tutti i dati dell'archivio attuale verranno rimpiazzati da quelli del ")
                                + data + QStringLiteral(". Continuare ?"),
                            mtConferma, mbYesNo) != mrYes)
        return false;
    // Every form reading the archive goes, the patient list too: its rows belong to the old one.
    {
        TChiusuraInCorso chiusura;
        // If any form refuses to close, the restore stops with the archive untouched.
        if (!ChiudiFormPazienti())
            return false;
        if (TServiziPazienti *pazienti = Servizi::Pazienti(); pazienti && !pazienti->ChiudiGestionePazienti())
            return false;
    }
    // No patient is current from here on, so nothing refers to a row of the old archive during the
    // replacement.
    ImpostaPazienteCorrente(0);
    TSospensioneTimer pausa;
    const bool locale = !ArchivioSulServer();
    CopiaArchivio::Esito esito;
    {
        TfrmCompattaRispristina finestra(parent);
        finestra.setWindowTitle(QStringLiteral("Ripristino Archivio"));
        finestra.show();
        CentraForm(&finestra);
        // The callbacks let Ripristina close the connections before replacing files and reopen
        // them afterwards. The progress callback always returns true, so the restore cannot be
        // cancelled from here.
        esito = CopiaArchivio::Ripristina(
            zip, frmDatiStile->CartellaArchivio(), locale, [] { frmDatiStile->ChiudiConnessioni(); },
            [] { return frmDatiStile->ApriConnessioni(); },
            [&finestra](int percento, const QString &stato) {
                finestra.Stato(stato, percento);
                return true;
            });
        if (esito.riuscito)
            finestra.Stato(QStringLiteral("Ripristino completato."), 100);
        // What the start-up does once the connections are open, again for the restored archive.
        if (QString errore; !CreaCartelleArchivio(&errore))
            esito.messaggio += (esito.messaggio.isEmpty() ? QString() : QStringLiteral("\n")) + errore;
        // These run whatever the outcome: the connections are open on whichever archive is now in
        // place, and the start-up data must match it.
        DatiMedico().SelezionaMedico(IDMedicoCorrente);
        PreparaElencoComuni();
        if (GlobalConfig)
            GlobalConfig->Leggi();
        ImpostaPazienteCorrente(0);
    }
    // Patient management comes back on success and on failure; the progress window has already
    // gone with its block.
    if (TServiziPazienti *pazienti = Servizi::Pazienti())
        pazienti->MostraGestionePazienti();
    if (!esito.riuscito) {
        MessaggioDialogo(esito.messaggio, mtErrore, mbOK);
        return false;
    }
    // When the previous archive was kept, the message names its folder and points to the backup
    // window, where it can be deleted.
    const QString conservata = esito.conservata.isEmpty()
                                   ? QString()
                                   : QStringLiteral("\nL'archivio di prima del ripristino è conservato nella cartella \"%1\": "
                                                    "lo si può eliminare dalla finestra del backup.")
                                         .arg(QDir::toNativeSeparators(esito.conservata));
    MessaggioDialogo((locale ? QStringLiteral("Ripristino effettuato con successo.")
                             : QStringLiteral("Ripristino effettuato con successo.\nSono stati ripristinati i file della cartella "
                                              "dell'archivio; i dati clinici sono sul server e si ripristinano con gli strumenti "
                                              "del server."))
                         + conservata,
                     mtPersonalizzato, mbOK);
    // After a success esito.messaggio can still hold a later error, such as the folder creation's,
    // so it is shown after the success message.
    if (!esito.messaggio.isEmpty())
        MessaggioDialogo(esito.messaggio, mtErrore, mbOK);
    return true;
}
