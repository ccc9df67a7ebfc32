#pragma once
#include <QString>

// How counts and notes are written in the boxes of the SSN prescription form;
// shared by the prescriptions, the test requests and the layouts' test print.

// Note format ("StampaAIFARicettarioSSN"): 0 zero-padded (005), 1 as it is (5), 2 X-padded (5XX).
// The note loses blanks, "NOTA" and "/", "BIS" becomes "B", and it keeps at most 3 characters.
QString FormattaNotaAIFA(const QString &nota, int formato);
QString FormattaNotaAIFA(const QString &nota);   // in the format of the settings

// Pieces format ("StampaConfezioniSSN"): 0 zero-padded to 3 characters (002), 1 as it is (2).
QString FormattaConfezioni(const QString &numero, int formato);
QString FormattaConfezioni(const QString &numero);   // in the format of the settings
