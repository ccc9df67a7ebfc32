#pragma once
// The window-side shared routines: documents and addresses opened for the user,
// printer drop-downs, drop-downs from queries, date boxes and form centring.
#include <QPoint>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class CampoData;
class QComboBox;
class QHBoxLayout;
class QPushButton;
class QWidget;

// ---- Desktop ----
// Opens a document with its application (an executable file without suffix is
// started with the parameters); a relative file is taken in cartella. On failure
// the user is told why and the answer is false.
bool ApriDocumento(const QString &file, const QString &parametri = {}, const QString &cartella = {});
bool ApriIndirizzoWeb(const QString &indirizzo);
// Asks where to save an Excel file; percorso is the start and the answer.
bool ScegliFileExcel(QString &percorso);

// ---- Printers ----
void ElencoStampanti(QComboBox *combo, const QString &nome);

// ---- Data and forms ----
bool FormAperto(const QWidget *form);
// A control of a form laid out in code, under the name the tests and the bound
// columns know it by.
template <class T>
T *Controllo(QWidget *padre, const char *nome)
{
    auto *w = new T(padre);
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}
// A named button that never takes Enter from the fields.
QPushButton *Pulsante(QWidget *padre, const char *nome, const QString &testo);
// The editor's closing row laid out in code: "Conferma" and "Annulla" on the right.
QHBoxLayout *PulsantiConfermaAnnulla(QWidget *padre);

// Checks a date box and hands its value to assegna: null for an empty mask,
// else the ISO date text. A wrong date is refused (with a message unless silent).
bool ImpostaCampoData(CampoData *edit, const std::function<bool(const QVariant &)> &assegna, bool silenzioso = false);

// ---- Form centring ----
struct MisureCentratura
{
    bool figlioMDI = false;
    int larghezzaClient = 0, altezzaClient = 0;   // main window without frame
    int altezzaPrincipale = 0;                    // main window with frame
    int altezzaBarraStato = 0;
    int larghezzaBarraNavigazione = 0;
    int sinistraSplitter = 0;
    int larghezzaForm = 0, altezzaForm = 0;       // with frame for a window
    int origineX = 0, origineY = 0;               // main window's frame on screen
    int schermoX = 0, schermoY = 0, larghezzaSchermo = 0, altezzaSchermo = 0;
};
// Top-left of the form: inside the MDI area for a child, on screen otherwise.
QPoint PosizioneCentrata(const MisureCentratura &m);
void CentraForm(QWidget *form);
