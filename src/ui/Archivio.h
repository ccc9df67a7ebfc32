#pragma once
// Opening the archive and the municipality check as the user meets them: the data
// module does the work, these say what went wrong.
#include <QString>
#include <functional>

class QLineEdit;
class QWidget;
class TfrmDatiStile;

// Opens the data module's connections. A failure says "Impossibile stabilire la
// connessione !" with the reason; a failed upgrade says "DAO Error : " + message and
// the archive stays open. A damaged clinical database with a sound safety copy beside
// it may be replaced by that copy, when the user agrees.
// With the archive on a server that could not be opened, serverNonAperto (when given)
// decides instead of the message: it gets the message and a way to try again (which
// answers the new message, empty once open), and answers whether the archive is open.
using ServerNonAperto = std::function<bool(const QString &testo, const std::function<QString()> &riprova)>;
bool ApriArchivio(TfrmDatiStile *dati, const ServerNonAperto &serverNonAperto = {});
// The safety copy after login: a failure is told; a damaged clinical database is not
// copied, and the user may put the newest sound copy in its place.
void CopiaSicurezzaAllAccesso(TfrmDatiStile *dati);
// The upgrade run again by hand (after a restore, say), with the same message.
bool AggiornaStrutturaArchivio(TfrmDatiStile *dati);
// The data module's connections closed for a file of the archive to be replaced
// (drug catalogue, compaction), and opened again afterwards with the logged-in user
// and the current patient selected again: their rows went with the connections.
void ChiudiPerSostituzione();
bool RiapriDopoSostituzione();
// The sorted municipality names for the completions, built after login.
void PreparaElencoComuni();

// Resolves the municipality typed in the edit; target (a label or an edit) gets
// its province abbreviation. An unknown name may be added through the patients'
// new-municipality form, after a question.
bool CheckComune(QLineEdit *edit, QWidget *target, int &IDComune);
