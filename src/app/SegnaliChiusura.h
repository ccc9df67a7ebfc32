#pragma once

// SIGTERM and SIGHUP (a shutdown, the end of the session, "kill") close the program
// as TfrmPrincipale::ChiudiSalvando does: the open forms save their changes without
// asking. The work runs in the event loop, never inside the signal handler.
void InstallaChiusuraSuSegnale();
