/*
 * Checks the crash reports by running this same test binary as a child. main turns "--figlio
 * <mode>" into a program start that then fails with a real invalid memory access or an uncaught
 * exception. The parent then reads the report files and the pending-report file left in the
 * temporary environment. A third test installs the handler in-process and throws from an event
 * handler, once through sendEvent and once through the event loop. verificaRapporto checks the
 * layout every report shares: title and request first, a cause line, then a backtrace of at least
 * three lines that mentions main.
 */
#include "app/CrashHandler.h"
#include "app/Avvio.h"
#include "core/UGlobal.h"
#include "support/AmbienteTest.h"

#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {
// Every report must begin with these two lines, and the in-process test installs the handler with
// them.
const QString titoloAtteso = QStringLiteral("Bug Report Velmora Kestral 1.40");
const QString richiestaAttesa =
    QStringLiteral("La preghiamo di riportare le procedure necessarie e riprodurre l'errore. Grazie. ");

// The child: starts like the program, then fails the way it is told to.
int figlio(int argc, char **argv, const char *modo)
{
    // Every message is printed and answered No, so a question such as the offer to open the report
    // never blocks the child.
    ApplicazioneVelmora app(argc, argv);
    // Every message the child shows goes to stdout for the parent to read.
    Messaggi::ImpostaRisponditore([](const MessaggioMostrato &m) {
        std::printf("MESSAGGIO: %s\n", m.testo.toUtf8().constData());
        std::fflush(stdout);
        return int(mrNo);
    });
    ImpostaPercorsoEseguibile(QString::fromLocal8Bit(argv[0]));
    // Exit code 2 on failed initialisation, which the parent's CrashExit checks would then reject.
    if (!InizializzaProcesso())
        return 2;
    if (std::strcmp(modo, "segv") == 0) {
        // A real invalid access; the address comes from outside so nothing folds it away.
        volatile int *nulla = reinterpret_cast<int *>(quintptr(qEnvironmentVariableIntValue("VELMORA_NULLA")));
        *nulla = 1;
    } else if (std::strcmp(modo, "eccezione") == 0) {
        // Nothing in the child catches this, so it reaches the handler as an uncaught exception.
        throw std::runtime_error("prova di eccezione");
    }
    return 0;
}

// Throws from event() for User events, to test exceptions escaping an event handler.
class Lanciatore : public QObject
{
protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("errore nel gestore");
        return QObject::event(e);
    }
};

QStringList rapporti()
{
    // Only files matching the report name pattern in the reports folder count.
    return QDir(CrashHandler::CartellaRapporti()).entryList({QStringLiteral("Bug Report *.txt")}, QDir::Files);
}

QString leggi(const QString &percorso)
{
    QFile f(percorso);
    // Empty text when the file cannot be read, so checks fail on content instead of crashing.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Title and request first, then the cause and a backtrace of several frames.
void verificaRapporto(const QString &testo, const QString &causa)
{
    QVERIFY2(testo.startsWith(titoloAtteso + "\n" + richiestaAttesa + "\n"), qPrintable(testo));
    QVERIFY2(testo.contains("Causa: " + causa), qPrintable(testo));
    // "\nBacktrace:\n" is 12 characters, so mid(inizio + 12) starts just after the heading; inizio
    // > 0 requires text before it.
    const int inizio = testo.indexOf("\nBacktrace:\n");
    QVERIFY(inizio > 0);
    const QStringList righe = testo.mid(inizio + 12).split('\n', Qt::SkipEmptyParts);
    QVERIFY2(righe.size() >= 3, qPrintable(testo));
    QVERIFY2(testo.mid(inizio).contains("main"), qPrintable(testo));
}
}

class TestCrashHandler : public QObject
{
    Q_OBJECT

    QProcess *avvia(const QString &modo)
    {
        // Parented to the test object so it is freed with it; waits up to 120 seconds.
        auto *p = new QProcess(this);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--figlio"), modo});
        p->waitForFinished(120000);
        return p;
    }

private slots:
    // A SIGSEGV child must leave exactly one report and a pending file holding its path.
    // MostraRapportoPendente then shows one Yes/No message naming the cause and the path, and
    // removes the pending file. A second call returns false because nothing is pending.
    void segnaleFatale()
    {
        AmbienteTemporaneo amb;
        QProcess *p = avvia("segv");
        QCOMPARE(p->exitStatus(), QProcess::CrashExit);
        const QStringList trovati = rapporti();
        QCOMPARE(trovati.size(), 1);
        const QString percorso = CrashHandler::CartellaRapporti() + "/" + trovati.first();
        verificaRapporto(leggi(percorso), "Segnale SIGSEGV");

        // The next start finds the report and offers it.
        QCOMPARE(leggi(CrashHandler::FileRapportoPendente()), percorso);
        RispostaMessaggi risposte;
        risposte.rispondi("Vuoi aprire il rapporto?", mrNo);
        QVERIFY(CrashHandler::MostraRapportoPendente());
        QCOMPARE(risposte.mostrati().size(), 1);
        QVERIFY(risposte.mostrato("Segnale SIGSEGV"));
        QVERIFY(risposte.mostrato(percorso));
        QCOMPARE(risposte.mostrati().first().pulsanti, mbYesNo);
        QVERIFY(!QFile::exists(CrashHandler::FileRapportoPendente()));
        QVERIFY(!CrashHandler::MostraRapportoPendente());
    }

    // The exception case is shown by the child at once, through its printed messages, so no
    // pending file may remain.
    void eccezioneNonGestita()
    {
        AmbienteTemporaneo amb;
        QProcess *p = avvia("eccezione");
        QCOMPARE(p->exitStatus(), QProcess::CrashExit);
        // One report only: the abort that follows does not write a second.
        const QStringList trovati = rapporti();
        QCOMPARE(trovati.size(), 1);
        const QString causa = "Eccezione non gestita (std::runtime_error): prova di eccezione";
        verificaRapporto(leggi(CrashHandler::CartellaRapporti() + "/" + trovati.first()), causa);
        // Shown at once, so nothing is left for the next start.
        const QString uscita = QString::fromUtf8(p->readAllStandardOutput());
        QVERIFY2(uscita.contains(causa) && uscita.contains(trovati.first()), qPrintable(uscita));
        QVERIFY(!QFile::exists(CrashHandler::FileRapportoPendente()));
    }

    // sendEvent throws synchronously, is caught and returns false; the posted event throws inside
    // processEvents. Each yields one message and one report, so two of each.
    void eccezioneNelGestoreDiEventi()
    {
        AmbienteTemporaneo amb;
        CrashHandler::Installa(titoloAtteso, richiestaAttesa);
        RispostaMessaggi risposte;
        risposte.rispondi("Vuoi aprire il rapporto?", mrNo);
        Lanciatore oggetto;
        QEvent evento(QEvent::User);
        QVERIFY(!QCoreApplication::sendEvent(&oggetto, &evento));   // caught, the program goes on
        QCoreApplication::postEvent(&oggetto, new QEvent(QEvent::User));
        QCoreApplication::processEvents();

        QCOMPARE(risposte.mostrati().size(), 2);
        QVERIFY(risposte.mostrati().first().testo.contains(
            "Eccezione non gestita (std::runtime_error): errore nel gestore"));
        const QStringList trovati = rapporti();
        QCOMPARE(trovati.size(), 2);
        for (const QString &nome : trovati)
            verificaRapporto(leggi(CrashHandler::CartellaRapporti() + "/" + nome),
                             "Eccezione non gestita (std::runtime_error): errore nel gestore");
    }
};

int main(int argc, char **argv)
{
    // The child mode is checked before an application object exists here, because figlio builds
    // its own; a mode argument after --figlio is required.
    if (argc > 2 && std::strcmp(argv[1], "--figlio") == 0)
        return figlio(argc, argv, argv[2]);
    ApplicazioneVelmora app(argc, argv);
    TestCrashHandler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_CrashHandler.moc"
