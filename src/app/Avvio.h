#pragma once

// Process start and end. InizializzaProcesso answers false when the start must stop
// (it has told the user why): folders, settings, the modules' upgrade steps, the
// crash reporter.
bool InizializzaProcesso();
void TerminaProcesso();

class QObject;

// How long the start may spend checking the reference databases page by page
// (milliseconds); a file whose check is not done by then opens unchecked, and the
// log says so.
constexpr int TempoControlliAvvio = 3000;

// The archive's part of the start, as the program and the test fixtures run it: the
// data module (owned by proprietario when it has to be made), its connections and
// upgrade, the archive's folders. False (the user told why) when the program cannot go on.
bool AvviaArchivio(QObject *proprietario);
