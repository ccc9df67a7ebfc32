/*
 * Turns SIGTERM and SIGHUP into an orderly close: the handler only writes a byte into a socket
 * pair, and a QSocketNotifier on the other end calls frmPrincipale->ChiudiSalvando from the event
 * loop.
 */
#include "app/SegnaliChiusura.h"

#include "app/UPrincipale.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int coppia[2] = {-1, -1};   // the handler writes into [0], the event loop reads [1]

void gestore(int)
{
    // Only async-signal-safe calls here.
    const int salvato = errno;
    // errno is restored so the interrupted code never sees a value changed by write.
    const char c = 1;
    // Non-blocking: when the pair is full the byte is dropped, since one already waiting is enough
    // to wake the loop.
    [[maybe_unused]] const ssize_t scritti = ::write(coppia[0], &c, 1);
    errno = salvato;
}
}

void InstallaChiusuraSuSegnale()
{
    // A second call does nothing.
    if (coppia[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, coppia) != 0) {
        qWarning("Chiusura su segnale non disponibile: %s", std::strerror(errno));
        return;
    }
    auto *notifica = new QSocketNotifier(coppia[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifica, &QSocketNotifier::activated, notifica, [] {
        char c[16];
        // Drains every pending byte, so signals arriving together lead to one close; the
        // non-blocking read ends the loop when nothing is left.
        while (::read(coppia[1], c, sizeof c) > 0) {
        }
        if (frmPrincipale)
            frmPrincipale->ChiudiSalvando();
    });
    struct sigaction azione{};
    azione.sa_handler = gestore;
    sigemptyset(&azione.sa_mask);
    // SA_RESTART lets system calls interrupted by these signals resume instead of failing with
    // EINTR.
    azione.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGHUP})
        sigaction(s, &azione, nullptr);
}
