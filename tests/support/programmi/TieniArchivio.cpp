// Started by the tests of the archive's lock: another program holding the archive
// folder given as the first argument, shared as a running program does, or
// exclusively ("esclusivo" as the second argument) as an operation replacing its
// files does. It prints "pronto" once it holds it and waits to be killed.
#include "data/BloccoArchivio.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString cartella = QString::fromLocal8Bit(argv[1]);
    std::unique_ptr<TBloccoEsclusivo> esclusivo;
    QString errore;
    if (argc > 2 && qstrcmp(argv[2], "esclusivo") == 0) {
        esclusivo = std::make_unique<TBloccoEsclusivo>(cartella);
        if (!esclusivo->Preso())
            errore = esclusivo->Errore();
    } else if (!BloccoArchivio::Condividi(cartella, &errore) && errore.isEmpty()) {
        errore = QStringLiteral("non preso");
    }
    if (!errore.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(errore));
        return 1;
    }
    std::printf("pronto\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}
