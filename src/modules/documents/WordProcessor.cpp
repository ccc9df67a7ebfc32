#include "modules/documents/WordProcessor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <signal.h>

namespace {
WordProcessor::Avvio &avvioProva()
{
    static WordProcessor::Avvio avvio;
    return avvio;
}
}

namespace WordProcessor {

QString Programma() { return QCoreApplication::applicationDirPath() + QStringLiteral("/VelmoraWordProcessor"); }

bool Avvia(const QString &file, qint64 *pid, QString *errore)
{
    if (avvioProva())
        return avvioProva()(file, pid, errore);
    const QString programma = Programma();
    const QFileInfo info(programma);
    if (!info.isFile() || !info.isExecutable()) {
        if (errore)
            *errore = QStringLiteral("Impossibile aprire il documento: l'editor dei documenti "
                                     "\"VelmoraWordProcessor\" non è installato nella cartella \"%1\".")
                          .arg(QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }
    qint64 avviato = 0;
    // One argument, however many blanks the path holds: no command line is ever built.
    // Without a document it opens an empty one.
    const QStringList argomenti = file.isEmpty() ? QStringList() : QStringList{file};
    const QString cartella = file.isEmpty() ? QDir::homePath() : QFileInfo(file).absolutePath();
    if (!QProcess::startDetached(programma, argomenti, cartella, &avviato)) {
        if (errore)
            *errore = QStringLiteral("Impossibile avviare l'editor dei documenti \"VelmoraWordProcessor\" (%1).")
                          .arg(QDir::toNativeSeparators(programma));
        return false;
    }
    if (pid)
        *pid = avviato;
    return true;
}

bool ProcessoAttivo(qint64 pid)
{
    // A detached process belongs to the system once started: it is asked by its id.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

void ImpostaAvvio(Avvio avvio) { avvioProva() = std::move(avvio); }
}
