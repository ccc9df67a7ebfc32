// Started by the tests of the operations that replace archive files: runs one of them
// on the archive folder and stops for good at the named step, printing "fermo"; the
// test kills it there. Arguments: the operation ("farmaci", "compattazione",
// "ripristino"), the archive folder, the step, and the products file (farmaci) or the
// backup zip (ripristino). A run that never meets the step prints "finito" and its outcome.
#include "data/BloccoArchivio.h"
#include "data/Compattazione.h"
#include "data/CopiaArchivio.h"
#include "data/ImportaFarmadati.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString operazione = QString::fromLocal8Bit(argv[1]);
    const QString cartella = QString::fromLocal8Bit(argv[2]);
    const QString fermata = QString::fromLocal8Bit(argv[3]);
    const QString dato = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    BloccoArchivio::OsservaPassi([&](const QString &passo) {
        if (passo != fermata)
            return;
        std::printf("fermo\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    bool riuscito = false;
    QString errore;
    if (operazione == QLatin1String("farmaci")) {
        Farmadati::Ricostruzione copia(QDir(cartella).filePath(QStringLiteral("Farmaci.db")));
        riuscito = copia.Inizia(false, &errore);
        if (riuscito) {
            Farmadati::Importatore importa(copia.Database());
            riuscito = importa.ImportaFile(dato, &errore) && copia.Verifica(&errore) && copia.Sostituisci(&errore);
        }
    } else if (operazione == QLatin1String("compattazione")) {
        riuscito = Compattazione::CompattaArchivio(cartella, {}, &errore);
    } else if (operazione == QLatin1String("ripristino")) {
        const CopiaArchivio::Esito esito = CopiaArchivio::Ripristina(dato, cartella, true, [] {}, [] { return true; });
        riuscito = esito.riuscito;
        errore = esito.messaggio;
    }
    std::printf("finito\t%d\t%s\n", riuscito ? 1 : 0, qPrintable(errore));
    return riuscito ? 0 : 1;
}
