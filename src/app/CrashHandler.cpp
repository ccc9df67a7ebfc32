/*
 * Writes crash reports for fatal signals, uncaught C++ exceptions and exceptions that escape an
 * event handler. Installa builds every string the signal path needs into preparato, then installs
 * the signal handlers and the terminate handler. The signal path writes with raw write calls into
 * fixed buffers, while the exception paths go through ScriviRapporto and, on the GUI thread, a
 * dialog. When no dialog can be shown, a note file holds the report's path so
 * MostraRapportoPendente can show it at the next start.
 */
#include "app/CrashHandler.h"

#include "ui/MessaggioDialogo.h"
#include "core/UCommon.h"
#include "ui/UCommonUI.h"
#include "core/UGlobal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace {
// Set by Installa; used in the header of every report and in the dialogs.
QString titolo;
QString richiesta;

// Everything the signal handler needs is built beforehand: there it may not allocate.
struct Preparato
{
    QByteArray cartella;      // reports folder
    QByteArray pendente;      // note for the next start
    QByteArray intestazione;  // title and request text
    QByteArray programma;
    // Seconds east of UTC, added to epoch seconds by dataOra, so every report uses the offset of
    // the moment prepara ran, even after a daylight-saving change.
    long scartoUtc = 0;       // local time's offset, taken at start
};
Preparato preparato;
// Set by the first fatal signal; any later one, including one raised while the report is being
// written, goes straight to the default action.
std::atomic_flag segnaleInCorso = ATOMIC_FLAG_INIT;
const int segnaliFatali[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
alignas(16) char pilaAlternativa[64 * 1024];   // a stack overflow still gets its report
// EccezioneNonGestita writes at most this many reports; the last one closes the program.
constexpr int MassimoRapporti = 10;

// ---- async-signal-safe pieces: no allocation, no locks, no stdio ----

void scrivi(int fd, const char *testo)
{
    size_t n = strlen(testo);
    // Loops because write may take only part of the text; EINTR retries, while any other error or
    // a zero-byte write gives up silently.
    while (n > 0) {
        const ssize_t s = ::write(fd, testo, n);
        if (s < 0 && errno == EINTR)
            continue;
        if (s <= 0)
            return;
        testo += s;
        n -= size_t(s);
    }
}

// Text built in a fixed buffer.
struct Testo
{
    char *dati;
    size_t dim;
    size_t usato = 0;

    // dim must be at least 1: the constructor and every append keep a terminating zero inside the
    // buffer.
    Testo(char *d, size_t n) : dati(d), dim(n) { dati[0] = 0; }
    Testo &operator<<(const char *s)
    {
        // Appends stop at dim - 1 characters and drop the rest, e.g. a 64-byte buffer holds 63
        // characters.
        while (*s && usato + 1 < dim)
            dati[usato++] = *s++;
        dati[usato] = 0;
        return *this;
    }
    Testo &numero(unsigned long long n, int cifre = 1, unsigned base = 10)
    {
        char t[32];
        int i = 0;
        // Digits come out least significant first and are emitted in reverse; cifre pads with
        // leading zeros, e.g. numero(7, 2) gives "07" and numero(255, 1, 16) gives "ff".
        do {
            t[i++] = "0123456789abcdef"[n % base];
            n /= base;
        } while ((n || i < cifre) && i < 31);
        char c[2] = {0, 0};
        while (i) {
            c[0] = t[--i];
            *this << c;
        }
        return *this;
    }
    // Local date and time from the epoch seconds (civil calendar arithmetic).
    Testo &dataOra(time_t istante, const char *sepOra)
    {
        long long s = (long long)istante + preparato.scartoUtc;
        long long giorni = s / 86400;
        long long resto = s % 86400;
        // Division truncates toward zero, so a time before the epoch has a negative remainder;
        // e.g. s = -1 becomes giorni -1 and resto 86399, i.e. 1969-12-31 23:59:59.
        if (resto < 0) {
            resto += 86400;
            --giorni;
        }
        // Worked example for s = 0: giorni 719468, era 4, gdE 135080, aE 369, gdA 306, mp 10,
        // giorno 1, mese 1, anno 369 + 1600 + 1, giving 1970-01-01.
        giorni += 719468;
        // 146097 is the number of days in 400 Gregorian years; the adjustment makes the division
        // round down for a negative day count.
        const long long era = (giorni >= 0 ? giorni : giorni - 146096) / 146097;
        const long long gdE = giorni - era * 146097;
        const long long aE = (gdE - gdE / 1460 + gdE / 36524 - gdE / 146096) / 365;
        const long long gdA = gdE - (365 * aE + aE / 4 - aE / 100);
        // mp counts months from March (0 is March, 11 is February), which is why mese maps it back
        // and anno adds one for January and February.
        const long long mp = (5 * gdA + 2) / 153;
        const long long giorno = gdA - (153 * mp + 2) / 5 + 1;
        const long long mese = mp < 10 ? mp + 3 : mp - 9;
        const long long anno = aE + era * 400 + (mese <= 2);
        numero(anno, 4) << "-";
        numero(mese, 2) << "-";
        numero(giorno, 2) << " ";
        // sepOra is "." in file names and ":" inside the report.
        numero(resto / 3600, 2) << sepOra;
        numero(resto % 3600 / 60, 2) << sepOra;
        numero(resto % 60, 2);
        return *this;
    }
};

// Writes the report file; percorso gets its path (empty when only stderr got it).
bool scriviRapportoGrezzo(const char *causa, char *percorso, size_t dim)
{
    // One time value serves both the file name and the "Data e ora" line, so the two agree.
    const time_t adesso = time(nullptr);
    int fd = -1;
    // Tries "Bug Report <date time>.txt", then " (2)" up to " (99)"; O_EXCL makes an existing name
    // fail with EEXIST and move on, any other error stops the search, and an empty cartella skips
    // the loop.
    for (int n = 1; n < 100 && fd < 0 && !preparato.cartella.isEmpty(); ++n) {
        // "Bug Report <time> (n).txt" when two reports fall in the same second.
        Testo p(percorso, dim);
        p << preparato.cartella.constData() << "/Bug Report ";
        p.dataOra(adesso, ".");
        if (n > 1) {
            p << " (";
            p.numero((unsigned)n) << ")";
        }
        p << ".txt";
        fd = ::open(percorso, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    // Without a file, percorso is emptied so the return value reports failure, and the text goes
    // to stderr.
    if (fd < 0) {
        percorso[0] = 0;
        fd = STDERR_FILENO;   // the terminal, if any, still gets it
    }
    // 64 bytes hold the longest line built here: "Data e ora: ", 19 characters of date and a
    // newline.
    char riga[64];
    scrivi(fd, preparato.intestazione.constData());
    Testo data(riga, sizeof riga);
    data << "Data e ora: ";
    data.dataOra(adesso, ":") << "\n";
    scrivi(fd, riga);
    scrivi(fd, preparato.programma.constData());
    Testo processo(riga, sizeof riga);
    processo << "Processo: ";
    processo.numero((unsigned long long)getpid()) << "\n";
    scrivi(fd, riga);
    scrivi(fd, "Causa: ");
    scrivi(fd, causa);
    // MostraRapportoPendente reads the cause back from the first line starting with "Causa: ", so
    // this layout must stay.
    scrivi(fd, "\n\nBacktrace:\n");
    void *indirizzi[64];
    // backtrace_symbols_fd writes the frames straight to fd; at most 64 frames are kept.
    backtrace_symbols_fd(indirizzi, backtrace(indirizzi, 64), fd);
    if (fd != STDERR_FILENO)
        ::close(fd);
    // True only when a file was created, even though stderr received the text otherwise.
    return percorso[0] != 0;
}

void lasciaNotaPendente(const char *percorso)
{
    // Empty until prepara has run; then no note is left.
    if (preparato.pendente.isEmpty())
        return;
    // O_TRUNC keeps only the latest crash's path.
    const int fd = ::open(preparato.pendente.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    scrivi(fd, percorso);
    ::close(fd);
}

const char *descrizioneSegnale(int segnale)
{
    switch (segnale) {
    case SIGSEGV: return "SIGSEGV (accesso non valido alla memoria)";
    case SIGABRT: return "SIGABRT (interruzione anomala)";
    case SIGFPE: return "SIGFPE (errore aritmetico)";
    case SIGILL: return "SIGILL (istruzione non valida)";
    case SIGBUS: return "SIGBUS (errore di bus)";
    default: return "sconosciuto";
    }
}

void gestoreSegnale(int segnale, siginfo_t *info, void *)
{
    if (!segnaleInCorso.test_and_set()) {
        char causa[160];
        Testo c(causa, sizeof causa);
        c << "Segnale " << descrizioneSegnale(segnale);
        // si_addr is printed in hex only for the fault signals; SIGABRT carries no faulting
        // address.
        if (info && segnale != SIGABRT) {
            c << " all'indirizzo 0x";
            c.numero((unsigned long long)(uintptr_t)info->si_addr, 1, 16);
        }
        char percorso[4096];
        // The note and the stderr line only follow a report that reached a file.
        if (scriviRapportoGrezzo(causa, percorso, sizeof percorso)) {
            lasciaNotaPendente(percorso);
            scrivi(STDERR_FILENO, "Rapporto dell'errore: ");
            scrivi(STDERR_FILENO, percorso);
            scrivi(STDERR_FILENO, "\n");
        }
    }
    // The default action ends the process as the signal would have (core dump included).
    std::signal(segnale, SIG_DFL);
    // sa_flags lacks SA_NODEFER, so the signal stays blocked while its handler runs: the raised
    // one waits and takes the default action as soon as the handler returns.
    std::raise(segnale);
}

bool guiDisponibile()
{
    // Widgets need a QApplication, not just a QCoreApplication, and its own thread; otherwise
    // callers fall back to the note or the file alone.
    return qobject_cast<QApplication *>(QCoreApplication::instance())
           && QThread::currentThread() == QCoreApplication::instance()->thread();
}

void prepara()
{
    // Both folders are created now, since the signal path can open files but cannot make
    // directories.
    const QString cartella = CrashHandler::CartellaRapporti();
    QDir().mkpath(cartella);
    QDir().mkpath(QFileInfo(CrashHandler::FileRapportoPendente()).absolutePath());
    preparato.cartella = QFile::encodeName(cartella);
    preparato.pendente = QFile::encodeName(CrashHandler::FileRapportoPendente());
    preparato.intestazione = (titolo + QLatin1Char('\n') + richiesta + QStringLiteral("\n\n")).toUtf8();
    preparato.programma = (QStringLiteral("Programma: ") + PercorsoEseguibile() + QLatin1Char('\n')).toUtf8();
    preparato.scartoUtc = QDateTime::currentDateTime().offsetFromUtc();
}

[[noreturn]] void gestoreTerminate()
{
    // Guards against terminate being reached again while the report or dialog is in progress; the
    // second time goes straight to abort.
    static bool giaQui = false;
    if (!giaQui) {
        giaQui = true;
        const QString causa = CrashHandler::DescrizioneEccezioneCorrente();
        const QString percorso = CrashHandler::ScriviRapporto(causa);
        // With a GUI the dialog replaces the note; otherwise the note lets the next start show the
        // report.
        if (!percorso.isEmpty()) {
            if (guiDisponibile())
                CrashHandler::MostraRapporto(
                    percorso, QStringLiteral("Il programma deve essere chiuso per un errore imprevisto:\n") + causa);
            else
                lasciaNotaPendente(QFile::encodeName(percorso).constData());
        }
    }
    // The report is written: abort must not write a second one.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}
}

namespace CrashHandler {

void Installa(const QString &t, const QString &r)
{
    // Each call refreshes title, request text and the prepared bytes; only the first installs the
    // handlers.
    titolo = t;
    richiesta = r;
    prepara();

    static bool installato = false;
    if (installato)
        return;
    installato = true;
    void *primo[1];
    backtrace(primo, 1);   // loads the unwinder now rather than inside a signal handler

    stack_t pila{};
    pila.ss_sp = pilaAlternativa;
    pila.ss_size = sizeof pilaAlternativa;
    // Registers pilaAlternativa; SA_ONSTACK below makes the handlers run on it, so an overflowed
    // main stack still leaves room for the report.
    sigaltstack(&pila, nullptr);
    struct sigaction azione{};
    azione.sa_sigaction = gestoreSegnale;
    sigemptyset(&azione.sa_mask);
    // SA_RESETHAND restores the default action on entry, so a fault inside the handler ends the
    // process instead of looping; SA_SIGINFO supplies si_addr.
    azione.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    for (int s : segnaliFatali)
        sigaction(s, &azione, nullptr);
    std::set_terminate(gestoreTerminate);
}

QString Titolo() { return titolo; }
QString Richiesta() { return richiesta; }

QString CartellaRapporti() { return CartellaDocumenti(); }
QString FileRapportoPendente() { return CartellaUtente() + QStringLiteral("/RapportoErroriPendente.txt"); }

QString ScriviRapporto(const QString &causa)
{
    // A report requested before Installa still gets its folder, though title and request are then
    // empty.
    if (preparato.cartella.isEmpty())
        prepara();
    char percorso[4096];
    if (!scriviRapportoGrezzo(causa.toUtf8().constData(), percorso, sizeof percorso))
        return {};
    // decodeName reverses the encodeName used for the folder, so non-ASCII paths survive the round
    // trip.
    return QFile::decodeName(percorso);
}

void MostraRapporto(const QString &percorso, const QString &premessa)
{
    const QString testo = titolo + QStringLiteral("\n\n") + premessa + QStringLiteral("\n\n");
    if (percorso.isEmpty()) {
        MessaggioDialogo(testo + QStringLiteral("Non è stato possibile salvare il rapporto dell'errore."), mtErrore, mbOK);
        return;
    }
    if (MessaggioDialogo(testo + QStringLiteral("Il rapporto dell'errore è stato salvato in \"")
                             + QDir::toNativeSeparators(percorso) + QStringLiteral("\".\n") + richiesta
                             + QStringLiteral("\n\nVuoi aprire il rapporto?"),
                         mtErrore, mbYesNo)
        == mrYes)
        ApriDocumento(percorso);
}

bool MostraRapportoPendente()
{
    QFile nota(FileRapportoPendente());
    if (!nota.open(QIODevice::ReadOnly))
        return false;
    const QString percorso = QFile::decodeName(nota.readAll());
    nota.close();
    // The note is removed before the report is opened, so a missing or unreadable report is not
    // looked for again at every start.
    nota.remove();
    QFile rapporto(percorso);
    if (percorso.isEmpty() || !rapporto.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QString causa;
    // Only the first "Causa: " line is used and 7 is that prefix's length; without one, the
    // message ends with a period.
    while (!rapporto.atEnd() && causa.isEmpty()) {
        const QString riga = QString::fromUtf8(rapporto.readLine()).trimmed();
        if (riga.startsWith(QLatin1String("Causa: ")))
            causa = riga.mid(7);
    }
    MostraRapporto(percorso, QStringLiteral("L'ultima volta il programma è stato chiuso da un errore imprevisto")
                                 + (causa.isEmpty() ? QStringLiteral(".") : QStringLiteral(":\n") + causa));
    return true;
}

void EccezioneNonGestita(const QString &causa)
{
    static int rapporti = 0;
    static bool mostrando = false;
    // Past the limit nothing more is written, as the program is already exiting.
    if (rapporti >= MassimoRapporti)
        return;   // already closing
    ++rapporti;
    // Written whether or not a dialog can follow; without a GUI the file is the only trace.
    const QString percorso = ScriviRapporto(causa);
    if (!guiDisponibile())
        return;
    // The tenth report announces the closing and asks the loop to exit with code 1 instead of
    // showing itself.
    if (rapporti == MassimoRapporti) {
        // An error that repeats at every event would never let the user work.
        MessaggioDialogo(QStringLiteral("Troppi errori imprevisti: il programma verrà chiuso."), mtErrore, mbOK);
        QCoreApplication::exit(1);
        return;
    }
    if (mostrando)
        return;   // an error while the previous one is on screen is only written
    mostrando = true;
    MostraRapporto(percorso, QStringLiteral("Si è verificato un errore imprevisto:\n") + causa);
    mostrando = false;
}

QString DescrizioneEccezioneCorrente()
{
    // No current exception means terminate was reached another way, e.g. a direct std::terminate
    // call.
    const std::exception_ptr corrente = std::current_exception();
    if (!corrente)
        return QStringLiteral("Terminazione anomala del programma");
    QString tipo = QStringLiteral("?");
    if (const std::type_info *t = abi::__cxa_current_exception_type()) {
        int stato = 0;
        // The demangled name is allocated and freed below; on failure (stato not 0) the mangled
        // name is used, and std::free of null does nothing.
        char *nome = abi::__cxa_demangle(t->name(), nullptr, nullptr, &stato);
        tipo = QString::fromUtf8(stato == 0 && nome ? nome : t->name());
        std::free(nome);
    }
    try {
        // Rethrowing is the only way to reach what(); anything not derived from std::exception is
        // described by its type alone.
        std::rethrow_exception(corrente);
    } catch (const std::exception &e) {
        return QStringLiteral("Eccezione non gestita (%1): %2").arg(tipo, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return QStringLiteral("Eccezione non gestita (%1)").arg(tipo);
    }
}
}

ApplicazioneVelmora::ApplicazioneVelmora(int &argc, char **argv) : QApplication(argc, argv) {}

bool ApplicazioneVelmora::notify(QObject *destinatario, QEvent *evento)
{
    try {
        // Catches an exception from any handler the event reaches; returning false reports the
        // event as unhandled and the loop keeps running.
        return QApplication::notify(destinatario, evento);
    } catch (...) {
        CrashHandler::EccezioneNonGestita(CrashHandler::DescrizioneEccezioneCorrente());
        return false;
    }
}
