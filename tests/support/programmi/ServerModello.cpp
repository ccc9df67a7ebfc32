// Run once before the tests on the server: starts a PostgreSQL server, builds the empty
// archive in it and keeps the stopped cluster in the folder given as the first argument.
// Every test program on the server then starts from a copy of it.
#include "support/ServerProva.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    ServerProva &server = ServerProva::Istanza();
    if (server.binariMancanti()) {
        // The tests on the server skip themselves for the same reason.
        std::printf("%s\n", qPrintable(server.motivo()));
        return 0;
    }
    if (!server.attivo() || !server.SalvaModello(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "%s\n", qPrintable(server.motivo()));
        return 1;
    }
    return 0;
}
