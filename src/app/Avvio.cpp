#include "app/Avvio.h"

#include "app/CrashHandler.h"
#include "app/Moduli.h"
#include "app/UServerNonRaggiungibile.h"
#include "core/Riservatezza.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "data/BloccoArchivio.h"
#include "data/ControlloArchivio.h"
#include "data/UDatiStile.h"
#include "modules/documents/Certificati.h"
#include "print/Stampa.h"
#include "print/UModuli.h"
#include "ui/PazienteCorrente.h"
#include "ui/Archivio.h"
#include "ui/MessaggioDialogo.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocale>
#include <QStandardPaths>

namespace {
void rendiRiservato(const QString &percorso)
{
    // Not a reason to stop: a file of another user on a share stays as it is.
    if (QString errore; !RendiRiservato(percorso, &errore))
        qWarning("%s", qPrintable(errore));
}
}

bool InizializzaProcesso()
{
    ImpostaCreazioneRiservata();
    CartellaCondivisa = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).trimmed();
    if (CartellaCondivisa.isEmpty())
        CartellaCondivisa = QDir::homePath() + QStringLiteral("/.local/share");
    CartellaCondivisa += QStringLiteral("/Velmora/Shared");

    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));

    IDMedicoCorrente = 1;
    ChiusuraInCorso = false;
    CartellaWordProcessor = CartellaProgramma() + QStringLiteral("/Word Processor");
    CartellaModuli = CartellaDocumenti() + QStringLiteral("/Moduli");

    for (const QString &c : {CartellaUtente(), CartellaDocumenti(), CartellaModuli}) {
        if (QString errore; !CreaCartella(c, &errore)) {
            MessaggioDialogo(errore, mtErrore, mbOK);
            return false;
        }
    }
    // Settings and crash reports left readable by older versions.
    for (const QString &c : {CartellaUtente(), CartellaDocumenti()})
        rendiRiservato(c);

    const QString stampante = StampantePredefinitaSistema();
    if (stampante.isEmpty())
        MessaggioDialogo(QStringLiteral("Attenzione ! Nessuna stampante installata"), mtPersonalizzato, mbOK);
    Config = new TConfig;
    Config->Leggi(stampante);
    InstallaModuli();
    Config->CaricaModuli();
    GlobalConfig = new TGlobalConfig;
    GlobalConfig->Leggi();

    TPazienteCorrente::Istanza()->Imposta(0);
    ElencoComuni = nullptr;
    VersioneProgramma = EdizioneOrlanda() ? 109 : 140;

    RegistraPassiStruttura();
    CrashHandler::Installa(TitoloRapportoErrori(), QString::fromUtf8(TestoRichiestaRapporto));
    return true;
}

void TerminaProcesso()
{
    delete ElencoComuni;
    ElencoComuni = nullptr;
    delete Config;
    Config = nullptr;
    delete GlobalConfig;
    GlobalConfig = nullptr;
    TPazienteCorrente::Istanza()->Imposta(0);
}

bool AvviaArchivio(QObject *proprietario)
{
    // Before the databases open: their -wal and -shm files take the database's permissions.
    rendiRiservato(CartellaArchivi());
    // Before anything is written to them: a file the program cannot write, or a reference
    // file with damaged pages, is named now rather than met half-way through the work.
    if (!ArchivioSulServer()) {
        QStringList nonVerificati;
        const QString difetto = ControlloArchivio::ControlloAvvio(CartellaArchivi(), QDeadlineTimer(TempoControlliAvvio),
                                                                  &nonVerificati);
        if (!difetto.isEmpty()) {
            MessaggioDialogo(QStringLiteral("Impossibile stabilire la connessione !\n") + difetto, mtErrore, mbOK);
            return false;
        }
        if (!nonVerificati.isEmpty())
            qWarning("Verifica all'avvio non completata in tempo: %s", qPrintable(nonVerificati.join(QStringLiteral(", "))));
    }
    if (!frmDatiStile)
        frmDatiStile = new TfrmDatiStile(proprietario);
    // Held shared for the whole run: nobody replaces the archive's files under this program.
    if (QString errore; !BloccoArchivio::Condividi(CartellaArchivi(), &errore)) {
        MessaggioDialogo(errore, mtErrore, mbOK);
        return false;
    }
    // A server that cannot be reached is the user's to retry or correct, not the end.
    if (!ApriArchivio(frmDatiStile, [](const QString &testo, const std::function<QString()> &riprova) {
            return TfrmServerNonRaggiungibile::Risolvi(testo, riprova);
        }))
        return false;
    if (QString errore; !CreaCartelleArchivio(&errore)) {
        MessaggioDialogo(errore, mtErrore, mbOK);
        return false;
    }
    // Only into an archive that opened: the starting templates it lacks. Without them
    // the certificates still work from what is there.
    if (QString errore; !Certificati::InstallaModelli(&errore))
        qWarning("%s", qPrintable(errore));
    return true;
}
