#pragma once
// Rich-text templates: letters and certificates kept as HTML in ".rvf" files. A field
// is a run of text marked as an anchor whose name is the field's tag, e.g.
// "«nome paziente»"; filling replaces the run's text and keeps its format and its
// anchor, so a filled document can be filled again or edited in the word processor.
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

class QPagedPaintDevice;
class QTextDocument;

// A field with no standard value: asked from the user.
struct TCampoNonStandard
{
    QString Nome;         // the tag as found, guillemets included
    QString Valore;
    int Posizione = -1;   // where a value of several lines was put (-1: nowhere yet)
};

// The body text for the «Testo 1» field of the next printed template.
struct TCampiTesti
{
    static QString Testo;
};

// One field of a document: its tag and where its text runs.
struct CampoTesto
{
    QString Nome;
    int Inizio = 0;
    int Lunghezza = 0;
};

namespace ModelliTesto {
// The name a tag is matched by: lower case, without the guillemets around it.
QString NomeCampo(const QString &tag);
// The tags of the standard fields, as the word processor offers them.
QStringList CampiNoti();
// Every field of the document, tables included, in document order.
QList<CampoTesto> Campi(const QTextDocument &documento);
// Marks [inizio, inizio + lunghezza) as the field tag (the word processor's "insert field").
void SegnaCampo(QTextDocument &documento, int inizio, int lunghezza, const QString &tag);
// Reads or writes a template; false with the reason in errore. A template read takes
// its pictures only from inside the archive, the layouts' folder or its own folder.
bool Carica(QTextDocument &documento, const QString &file, QString *errore = nullptr);
bool Salva(const QTextDocument &documento, const QString &file, QString *errore = nullptr);
// Puts the letterhead (a template itself, fields included) at the start of the document.
bool InserisciIntestazione(QTextDocument &documento, const QString &fileIntestazione, QString *errore = nullptr);
}

// Fills and prints templates. Created for one print or one fill.
class TfrmStampaTesti
{
public:
    // The value of a standard field for the current patient and doctor (and company in
    // the occupational edition). An empty value counts as not found, but for
    // "intestazione", always found and empty.
    static QString GetFieldValueFromDatabase(const QString &nome, bool *trovato);
    static bool ContieneIntestazione(const QTextDocument &documento);

    // Fills the fields of the whole document, tables included. Collecting, the fields
    // with no standard value are added to campi (each name once) and left as they are;
    // otherwise they take their entry's value from campi, when it has one. The «Testo 1»
    // field is emptied and its place kept for PosizioneTesto.
    void FillFields(QTextDocument &documento, QList<TCampoNonStandard> *campi, bool raccogli);
    // Where the body text goes, or a null cursor when the document has no such field.
    QTextCursor PosizioneTesto() const { return m_testo; }
    // Inserts TCampiTesti::Testo at the body-text place, when there is one.
    void InserisciTesto();

    // Loads the template, fills its standard fields when riempi, puts the body text in
    // and prints it on dispositivo. False with the message for the user otherwise.
    bool StampaDocumento(const QString &file, bool riempi, QPagedPaintDevice *dispositivo, QString *errore = nullptr);

private:
    QTextCursor m_testo;
    QTextCharFormat m_formatoTesto;   // the body text takes the look of its field
};
