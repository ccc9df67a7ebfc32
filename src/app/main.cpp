#include "app/ColoreFuoco.h"
#include "app/CrashHandler.h"
#include "app/UGlobal.h"
#include "app/UPrincipale.h"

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
    }

    ApplicazioneVelmora app(argc, argv);
    QApplication::setApplicationDisplayName(NomeEdizione());
    if (!InizializzaProcesso())
        return 1;
    ColoreFuoco::Installa(&app);
    CrashHandler::MostraRapportoPendente();
    int esito;
    {
        TfrmPrincipale principale;
        principale.showMaximized();
        esito = app.exec();
    }
    TerminaProcesso();
    return esito;
}
