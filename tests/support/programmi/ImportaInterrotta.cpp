// Started by the importer's tests: rebuilds the drug database given as the first
// argument from the products file given as the second, printing "importazione"
// when the import into the copy has begun; the test kills it half-way.
#include "data/ImportaFarmadati.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    Farmadati::Ricostruzione copia(QString::fromLocal8Bit(argv[1]));
    QString errore;
    if (!copia.Inizia(false, &errore)) {
        std::fprintf(stderr, "%s\n", qPrintable(errore));
        return 1;
    }
    Farmadati::Importatore importatore(copia.Database());
    bool detto = false;
    importatore.Avanzamento = [&](qint64, qint64) {
        if (!detto) {
            detto = true;
            std::printf("importazione\n");
            std::fflush(stdout);
        }
        ::usleep(200);   // slow enough for the test to stop it half-way
    };
    if (!importatore.ImportaFile(QString::fromLocal8Bit(argv[2]), &errore))
        return 1;
    return copia.Verifica(&errore) && copia.Sostituisci(&errore) ? 0 : 1;
}
