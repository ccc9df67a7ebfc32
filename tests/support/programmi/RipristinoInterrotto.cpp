// Started by the restore's tests: restores the backup given as the first argument over
// the archive folder given as the second, and stops for good once the zip has been
// extracted beside the archive, just before the folders are swapped, printing
// "scambio"; the test kills it there.
#include "data/CopiaArchivio.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const CopiaArchivio::Esito esito = CopiaArchivio::Ripristina(
        QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), true, [] {}, [] { return true; },
        [](int, const QString &stato) {
            if (stato.startsWith(QLatin1String("Sostituzione"))) {
                std::printf("scambio\n");
                std::fflush(stdout);
                for (;;)
                    ::pause();
            }
            return true;
        });
    std::fprintf(stderr, "%s\n", qPrintable(esito.messaggio));
    return 1;
}
