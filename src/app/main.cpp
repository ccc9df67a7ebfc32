#include "app/Avvio.h"
#include "app/SegnaliChiusura.h"
#include "ui/ColoreFuoco.h"
#include "ui/MessaggioDialogo.h"
#include "app/CrashHandler.h"
#include "ui/IconaProgramma.h"
#include "core/UGlobal.h"
#include "app/Traduzioni.h"
#include "app/UPrincipale.h"
#include "data/ArchivioVuoto.h"

#include <QFileInfo>
#include <QTextStream>

#include <cstring>

int main(int argc, char *argv[])
{
    ImpostaPercorsoEseguibile(QString::fromLocal8Bit(argv[0]));

    // Answers that need no window.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            VersioneProgramma = EdizioneOrlanda() ? 109 : 140;
            QTextStream(stdout) << NomeEdizione() << ' ' << StringaVersione() << '\n';
            return 0;
        }
        if (std::strcmp(argv[i], "--nuovo-archivio") == 0) {
            QCoreApplication app(argc, argv);
            QTextStream errori(stderr);
            if (i + 1 >= argc) {
                errori << "Indicare la cartella del nuovo archivio: --nuovo-archivio CARTELLA\n";
                return 1;
            }
            QString messaggio;
            const int esito = CreaNuovoArchivio(QString::fromLocal8Bit(argv[i + 1]), &messaggio);
            if (!messaggio.isEmpty())
                errori << messaggio << '\n';
            return esito;
        }
    }

    ImpostaLocaleItaliano();
    ApplicazioneVelmora app(argc, argv);
    QApplication::setWindowIcon(IconaProgramma());
    // The menu entry is named as the program it starts: windows are matched to their edition's entry.
    QGuiApplication::setDesktopFileName(QFileInfo(PercorsoEseguibile()).fileName());
    // No application display name: the window system would append it to every
    // caption ("Lo sapevi che... — Velmora Kestral"), and the captions are the forms' own.
    if (!InizializzaProcesso())
        return 1;
    InstallaTraduzioni(app);
    ColoreFuoco::Installa(&app);
    CrashHandler::MostraRapportoPendente();
    if (QString errore; !InstallaArchivioVuotoSeManca(&errore) && !errore.isEmpty())
        MessaggioDialogo(errore, mtErrore, mbOK);
    int esito;
    {
        TfrmPrincipale::AvvioAlPrimoShow = true;
        TfrmPrincipale principale;
        InstallaChiusuraSuSegnale();
        principale.showMaximized();
        esito = app.exec();
    }
    TerminaProcesso();
    return esito;
}
