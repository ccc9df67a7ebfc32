#pragma once
#include <QList>
#include <QString>
#include <QUrl>

class QWidget;

// The program's help: topic numbers map to HTML pages shipped with the program
// (":/help/..."), shown in a help window of its own that stays open beside the forms.
namespace Aiuto {

struct Argomento
{
    int numero;
    const char *pagina;    // file below the help folder
    const char *titolo;    // shown in the contents list
    const char *sezione;   // group of the contents list
};

constexpr int ArgomentoSommario = 38;
constexpr int ArgomentoFinestraPrincipale = 28;

// The one table of topics, in the order of the contents list.
const QList<Argomento> &Argomenti();
const Argomento *CercaArgomento(int numero);   // nullptr for an unknown topic

// The help file of the run ("VelmoraKestral.chm" or "VelmoraOrlanda.chm", with or
// without a folder). Both name the pages shipped with the program; another name
// leaves the program without help. Also routes the "Aiuto" button of message boxes here.
void ImpostaFile(const QString &file);
QString NomeFileEdizione();         // "VelmoraKestral.chm" / "VelmoraOrlanda.chm"
QString File();                     // as set; the edition's file until set
QString CartellaPagine();           // ":/help", or empty when the help file is unknown
QString TitoloFinestra();           // "Guida di Velmora Kestral" / "... Orlanda"

// The page of a topic; an unknown topic gives the contents page.
QUrl PaginaArgomento(int numero);

// Opens the help window (or brings it forward) on the topic's page. Answers
// false, after telling the user, when there is no help for this run.
bool MostraArgomento(int numero);
QWidget *FinestraAiuto();           // the open help window, or nullptr

// The help topic of a form: F1 in a separate window (a dialog) opens it.
void ImpostaArgomento(QWidget *finestra, int numero);
// The topic of a widget or of the nearest parent that has one; 0 when none.
int ArgomentoDi(const QWidget *w);
}
