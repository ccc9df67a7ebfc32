#pragma once

class TfrmPrincipale;

// Binds every built module to the main window: its actions, its record-tree
// entries, the diary events it owns. One line (or a few) per module.
void RegistraModuli(TfrmPrincipale *principale);
