/*
 * Opens the clinical archive with messages for the user. When the clinical database file is
 * damaged, it offers to put the last good backup in its place. It also runs the backup at login
 * and the structure upgrade, closes and reopens the connections around a replacement of the files,
 * builds the sorted list of municipality names, and checks a municipality typed into an edit. All
 * of it works on the data module, either the one passed in or the global frmDatiStile, and on the
 * globals ElencoComuni and IDMedicoCorrente. ChiudiPerSostituzione must be followed by
 * RiapriDopoSostituzione, which selects the current doctor and the open patient again.
 */
#include "ui/Archivio.h"

#include "data/Comuni.h"
#include "data/MedicoCorrente.h"
#include "data/PazienteAperto.h"
#include "ui/CampiCollegati.h"

#include "core/UGlobal.h"
#include "data/UDatiStile.h"
#include "ui/MessaggioDialogo.h"
#include "ui/PazienteCorrente.h"
#include "ui/Servizi.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStringList>
#include <QVariant>

namespace {
void avvisaAggiornamento(const TfrmDatiStile *dati)
{
    // An upgrade error does not stop the archive from opening; it is only reported.
    if (!dati->ErroreAggiornamento().isEmpty())
        MessaggioDialogo(QStringLiteral("DAO Error : ") + dati->ErroreAggiornamento(), mtPersonalizzato, mbOK);
}

// Asks whether the copy should take the damaged clinical database's place, and puts it
// there; true when it is there and the archive is open again.
bool offriRipristino(TfrmDatiStile *dati, const QString &motivo, const ControlloArchivio::Copia &copia)
{
    // An empty file name means no intact backup was found.
    if (copia.file.isEmpty()) {
        MessaggioDialogo(motivo + QStringLiteral("\nNon c'è una copia di sicurezza integra da ripristinare: contattare "
                                                 "l'assistenza."),
                         mtErrore, mbOK);
        return false;
    }
    const QString data = ControlloArchivio::DataCopia(copia.data);
    if (MessaggioDialogo(motivo + QStringLiteral("\n\nRipristinare la copia di sicurezza del %1 (\"%2\")? L'archivio "
                                                 "danneggiato viene conservato nella stessa cartella; i dati inseriti "
                                                 "dopo la copia non sono nella copia.")
                                      .arg(data, QFileInfo(copia.file).fileName()),
                         mtConferma, mbYesNo)
        != mrYes)
        return false;
    // Receives the path where the damaged archive was set aside, so the user can be told where it
    // is.
    QString accantonato;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ripristinata = dati->RipristinaCopiaSicurezza(copia.file, &accantonato);
    QGuiApplication::restoreOverrideCursor();
    if (!ripristinata) {
        MessaggioDialogo(dati->UltimoErrore(), mtErrore, mbOK);
        return false;
    }
    MessaggioDialogo(QStringLiteral("È stata ripristinata la copia di sicurezza del %1. L'archivio danneggiato è "
                                    "conservato come \"%2\".")
                         .arg(data, QDir::toNativeSeparators(accantonato)),
                     mtInformazione, mbOK);
    avvisaAggiornamento(dati);
    return true;
}
}

bool ApriArchivio(TfrmDatiStile *dati, const ServerNonAperto &serverNonAperto)
{
    if (!dati)
        return false;
    // Gives an empty string on success and the message to show on failure. The server handler gets
    // it as well, so it can try the opening again.
    const auto apri = [dati] {
        // The hourglass while the files open and the upgrade runs.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const bool aperte = dati->ApriConnessioni();
        QGuiApplication::restoreOverrideCursor();
        if (aperte)
            return QString();
        QString testo = QStringLiteral("Impossibile stabilire la connessione !");
        if (!dati->UltimoErrore().isEmpty())
            testo += QLatin1Char('\n') + dati->UltimoErrore();
        return testo;
    };
    if (const QString testo = apri(); !testo.isEmpty()) {
        // For an archive on the server, the caller's handler decides what happens: false gives up,
        // and anything else goes on as if the archive had opened.
        if (serverNonAperto && ArchivioSulServer()) {
            if (!serverNonAperto(testo, apri))
                return false;
        } else {
            // A restore is offered only when the failing file is the clinical database and a good
            // copy exists; any other failure gets the plain error.
            if (dati->FileDifettoso() == QLatin1String("CartellaClinica.db")) {
                const ControlloArchivio::Copia copia = ControlloArchivio::UltimaCopiaBuona(dati->CartellaConnessioni());
                if (!copia.file.isEmpty())
                    return offriRipristino(dati, testo, copia);
            }
            MessaggioDialogo(testo, mtErrore, mbOK);
            return false;
        }
    }
    avvisaAggiornamento(dati);
    return true;
}

void CopiaSicurezzaAllAccesso(TfrmDatiStile *dati)
{
    // Only a failed backup and a damaged archive reach the user; any other state passes silently.
    const EsitoCopiaSicurezza esito = dati->CopiaSicurezzaAvvio();
    if (esito.stato == EsitoCopiaSicurezza::Stato::NonRiuscita)
        MessaggioDialogo(esito.messaggio, mtErrore, mbOK);
    else if (esito.stato == EsitoCopiaSicurezza::Stato::ArchivioDanneggiato
             && offriRipristino(dati, esito.messaggio, esito.copiaBuona))
        DatiMedico().SelezionaMedico(IDMedicoCorrente);   // the logged-in user's row, now from the copy
}

bool AggiornaStrutturaArchivio(TfrmDatiStile *dati)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The hourglass stays up only while the upgrade runs; on failure its error is shown through
    // avvisaAggiornamento.
    const bool aggiornata = dati->AggiornaStruttura();
    QGuiApplication::restoreOverrideCursor();
    if (aggiornata)
        return true;
    avvisaAggiornamento(dati);
    return false;
}

void ChiudiPerSostituzione()
{
    if (frmDatiStile)
        frmDatiStile->ChiudiConnessioni();
}

bool RiapriDopoSostituzione()
{
    // Without a data module there is nothing to reopen, and that counts as success.
    if (!frmDatiStile)
        return true;
    if (!frmDatiStile->ApriConnessioni())
        return false;
    // The doctor and the open patient (an ID above 0) are read again, because their data came from
    // the connections that were closed.
    DatiMedico().SelezionaMedico(IDMedicoCorrente);
    if (TPazienteCorrente::Istanza()->IDPaziente() > 0)
        DatiPaziente().ApriPaziente(TPazienteCorrente::Istanza()->IDPaziente());
    return true;
}

void PreparaElencoComuni()
{
    // The old list is always replaced. Without a data module it stays empty, but it is never null.
    delete ElencoComuni;
    ElencoComuni = new QStringList;
    if (frmDatiStile)
        for (const TComune &c : Comuni().TabComuni)
            ElencoComuni->append(c.Descrizione);
    ElencoComuni->sort(Qt::CaseInsensitive);
}

bool CheckComune(QLineEdit *edit, QWidget *target, int &IDComune)
{
    if (!frmDatiStile)
        return false;
    const QString testo = edit->text();
    // A known municipality sets the ID and writes its province code into the target's "text"
    // property.
    if (const TComune *c = Comuni().TrovaComune(testo)) {
        IDComune = c->IDComune;
        if (target) {
            QString nome, regione, sigla, errore;
            // A lookup that failed without an error message still counts as read; only a failure
            // that comes with a message is reported.
            const bool letto = Comuni().InfoComune(c->IDComune, nome, regione, sigla, &errore) || errore.isEmpty();
            LetturaRiuscita(letto, QStringLiteral("la provincia del comune"), errore);
            target->setProperty("text", sigla);
        }
        return true;
    }
    // A blank box clears the municipality: ID 0 and an empty province.
    if (testo.trimmed().isEmpty()) {
        IDComune = 0;
        if (target)
            target->setProperty("text", QString());
        return true;
    }
    // For an unknown name, declining, or a save that gives no positive ID, returns false and
    // leaves IDComune unchanged.
    if (MessaggioDialogo(QStringLiteral("Il Comune inserito non è presente nell'archivio si vuole procedere con "
                                        "l'inserimento ?"),
                         mtConferma, mbYesNo)
        != mrYes)
        return false;
    TServiziPazienti *pazienti = Servizi::Pazienti();
    const int nuovo = pazienti ? pazienti->NuovoComune(testo) : 0;
    if (nuovo <= 0)
        return false;
    // The form has saved the row: the lookups and the suggestions learn it.
    QString errore;
    const QString nome = Comuni().AggiungiComune(nuovo, &errore);
    LetturaRiuscita(errore.isEmpty(), QStringLiteral("il nuovo comune"), errore);
    IDComune = nuovo;
    // The box shows the name as stored, or the typed text when no name came back.
    edit->setText(nome.isEmpty() ? testo : nome);
    return true;
}
