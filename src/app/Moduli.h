#pragma once

class TfrmPrincipale;

// Binds every built module to the main window: its actions, its record-tree
// entries, the diary events it owns, the services it offers the others. One line
// (or a few) per module.
void RegistraModuli(TfrmPrincipale *principale);
// The archive upgrade steps of every module, each for the tables it owns.
void RegistraPassiStruttura();
