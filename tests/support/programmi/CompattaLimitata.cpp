// Started by the compaction's tests: compacts the database given as the first argument
// in a process that may not write files larger than the second argument (bytes), as
// on a full disk, and prints "esito", 1 or 0 and the message.
#include "data/Compattazione.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    // Past the limit a write fails (EFBIG) instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limite{rlim_t(QByteArray(argv[2]).toLongLong()), rlim_t(QByteArray(argv[2]).toLongLong())};
    if (::setrlimit(RLIMIT_FSIZE, &limite) != 0)
        return 3;
    QString errore;
    const bool riuscito = Compattazione::CompattaFile(QString::fromLocal8Bit(argv[1]), &errore);
    std::printf("esito\t%d\t%s\n", riuscito ? 1 : 0, qPrintable(errore));
    return 0;
}
