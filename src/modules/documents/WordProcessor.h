#pragma once
// The companion word processor, a program of its own beside the main one. It is
// started detached (it outlives the window that opened it, even the program) on one
// document, passed as an argument of its own.
#include <QString>
#include <functional>

namespace WordProcessor {
// "VelmoraWordProcessor" in the folder of the running program.
QString Programma();
// Starts the word processor on file (on an empty document when file is empty); pid
// receives its process id. False with the
// message for the user when the program is missing or does not start.
bool Avvia(const QString &file, qint64 *pid = nullptr, QString *errore = nullptr);
// Whether the process started as pid still runs.
bool ProcessoAttivo(qint64 pid);

// Tests start nothing: the function answers instead of the real start; nullptr
// restores it.
using Avvio = std::function<bool(const QString &file, qint64 *pid, QString *errore)>;
void ImpostaAvvio(Avvio avvio);
}
