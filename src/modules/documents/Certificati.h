#pragma once
// Certificates and letters made from the templates of the archive: the compilation
// for the current patient, the categories (folders) of the template tree and the
// starting set of templates. No widget here: the window and the dialogs sit above.
#include "print/ModelliTesto.h"

#include <QList>

class QPagedPaintDevice;
#include <QString>
#include <functional>

namespace Certificati {
// The archive's letterhead, the one the certificates read.
QString FileIntestazione();

// Asks the user the values of the fields with no standard value; false for "Annulla".
using ChiediCampi = std::function<bool(const QString &nomeModello, QList<TCampoNonStandard> &campi)>;

enum class Esito { Compilato, Annullato, Errore };
// Fills the template for the current patient and doctor (letterhead first when the
// template asks for it), asks what is unknown, keeps the result as a new document of
// the patient (its own file in the patient's folder, listed with the patient's
// documents and in the diary; documento receives its path) and opens it in the word
// processor. Annullato writes and opens nothing. Errore carries the message for the
// user in errore.
Esito Compila(const QString &modello, const ChiediCampi &chiedi, QString *errore = nullptr, QString *documento = nullptr);

// A category is one plain folder name: not empty, no folder separator, not starting
// with a dot (so neither "." nor ".."), no control character.
bool NomeValido(const QString &nome);
// Creates the category nome inside cartella, which must be the templates' folder or
// one below it. False when the name is not valid or the folder cannot be made.
bool CreaCategoria(const QString &cartella, const QString &nome);
// Removes an empty category (never the templates' folder itself).
bool EliminaCategoria(const QString &cartella);
// Renames a category or a template inside its folder (a template keeps ".rvf");
// nuovo receives the new path.
bool Rinomina(const QString &percorso, const QString &nuovoNome, QString *nuovo = nullptr);
// Whether percorso is the templates' folder or lies below it.
bool NellaCartellaModelli(const QString &percorso);

// The consent form of the current patient ("Privacy.rvf" among the templates), filled
// and printed on dispositivo; false with the message for the user.
bool StampaConsenso(QPagedPaintDevice *dispositivo, QString *errore = nullptr);
// The same form written to a PDF file (A4); false with the message when it could not be.
bool SalvaConsensoPDF(const QString &file, QString *errore = nullptr);

// Copies the shipped templates into the archive: the letterhead when missing, the
// certificates and letters when the templates' folder does not exist yet (a template
// the doctor deleted stays deleted).
bool InstallaModelli(QString *errore = nullptr);
}
