#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The drug catalogue a new archive starts with: AIFA's open data (the transparency
// list of 15/03/2021 and the 2024 list of equivalent drugs, the equivalence groups,
// the numbers of the AIFA notes) laid onto the very tables and columns the
// supplier's data fills, so that every form reads it unchanged. A
// supplier import later replaces or extends it.
//
// What is derived rather than read, so that the detail form can say where each
// product comes from (the "FO" lines of "Note Generiche", own kind of this program):
// - class "A" for every product (both lists are lists of class A drugs), and the
//   prescription kind "A" ("Ricetta medica", table kind "09");
// - a product found only in the 2021 list is marked not on the market ("N");
// - the active principle of a product only in the 2024 list comes from its
//   equivalence group, else its ATC code, in the 2021 list, else from the group's
//   description (the words before the strength); the 2024 file's own principle
//   column is not used: it is shifted against the ATC codes in most rows, as is
//   atc_principi_attivi.csv;
// - the AIFA note of a product is the note whose list of drugs names its active
//   principle (the lowest number when two do);
// - the ATC levels above the codes of the lists are named by the principles below them
//   (the WHO names are not open data).
namespace CatalogoFarmaciAperto {

// Codes of this catalogue that the supplier's never use: principles above the six
// digits of its records, makers with a letter.
constexpr int PrimoCodicePrincipio = 9000001;

// The kind of the "Note Generiche" lines that tell a product's source.
extern const char *const TipoNotaFonte;   // "FO"

// Fills the empty drug tables of the connection (a file or the server's "Farmaci"
// schema) from the reference folder. Runs in the caller's transaction, if any.
bool Carica(QSqlDatabase &db, const QString &cartellaRiferimenti, QString *errore);

// The paragraph for the archive's licence file.
QString TestoLicenza();
}
