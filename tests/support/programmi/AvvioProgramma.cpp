// Started by the tests of what a killed operation leaves: the program's own start
// (the sequence of main, headless) on the archive folder given as the first argument,
// in a private home whose settings name that folder. Message boxes are answered with
// their default button and printed ("messaggio" and the text on one line); once the
// login window is up it prints "login" and leaves it with "Annulla", which ends the run.
#include "app/Avvio.h"
#include "app/CrashHandler.h"
#include "app/UPrincipale.h"
#include "core/IniFile.h"
#include "core/UGlobal.h"
#include "data/ArchivioVuoto.h"
#include "support/AmbienteTest.h"

#include <QDialog>
#include <QDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    const QString costruzione = qEnvironmentVariable("VELMORA_BUILD_DIR");
    ImpostaPercorsoEseguibile(costruzione + QStringLiteral("/velmora-kestral"));
    qputenv("VELMORA_ARCHIVIO_VUOTO", (costruzione + QStringLiteral("/Archivio Vuoto")).toLocal8Bit());
    ApplicazioneVelmora app(argc, argv);
    AmbienteTemporaneo ambiente;
    QDir().mkpath(CartellaUtente());
    IniFile ini(CartellaUtente() + QLatin1Char('/') + NomeFileImpostazioni());
    ini.writeString(QStringLiteral("Impostazioni"), QStringLiteral("Archivi"), QString::fromLocal8Bit(argv[1]));
    ini.writeInteger(QStringLiteral("Impostazioni"), QStringLiteral("IDUltimoUtente"), 1);
    if (!ini.save())
        return 3;
    Messaggi::ImpostaRisponditore([](const MessaggioMostrato &m) {
        std::printf("messaggio\t%s\n", qPrintable(QString(m.testo).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        std::fflush(stdout);
        return Messaggi::RisultatoPredefinito(m.pulsanti);
    });
    if (!InizializzaProcesso())
        return 4;
    if (QString errore; !InstallaArchivioVuotoSeManca(&errore) && !errore.isEmpty())
        std::printf("messaggio\t%s\n", qPrintable(errore));
    QTimer guarda;
    QObject::connect(&guarda, &QTimer::timeout, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmLogin") && w->isVisible()) {
                std::printf("login\n");
                std::fflush(stdout);
                static_cast<QDialog *>(w)->reject();
                return;
            }
    });
    guarda.start(50);
    int esito;
    {
        TfrmPrincipale::AvvioAlPrimoShow = true;
        TfrmPrincipale principale;
        principale.showMaximized();
        esito = app.exec();
    }
    TerminaProcesso();
    return esito;
}
