#pragma once
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class CampoData;
class QComboBox;
class QPrinter;
class QSqlDatabase;
class QSqlQuery;
class QWidget;

// ---- Ages and dates ----

// Whole years between the birth date and the reference date.
int EtaInAnni(const QDate &nascita, const QDate &riferimento);
// Month numbers' difference, plus 12 when negative; days do not count.
int MesiDifferenza(const QDate &nascita, const QDate &riferimento);
void AnniEMesi(const QDate &nascita, const QDate &riferimento, int &anni, int &mesi);
QString TestoEta(const QDate &nascita, const QDate &riferimento);   // "33 anni e 0 mesi"
int DifferenzaAnni(const QDate &da, const QDate &a);               // year numbers only

// Date literal of the old archives ("#m/d/yyyy#"); queries bind their dates instead.
QString DataSQL(const QDate &data);

// Shown and typed dates: "dd/mm/yyyy".
QString FormattaData(const QDate &data);      // empty for an invalid date
QDate LeggiData(const QString &testo);        // invalid for an empty mask or a wrong date
// True for an empty "  /  /    " mask or a real date.
bool DataValida(const QString &testo);
bool MascheraDataVuota(const QString &testo);

// Stored dates and times: "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss".
QString DataISO(const QDate &data);           // empty for an invalid date
QDate DaISO(const QString &testo);
QString DataOraISO(const QDateTime &istante); // empty for an invalid date-time
QDateTime DaDataOraISO(const QString &testo);

// ---- Money: integer ten-thousandths of a euro ----
QString FormattaEuro(qint64 decimillesimi);   // "1.234,50"
qint64 LeggiEuro(const QString &testo, bool *ok = nullptr);

// ---- Texts ----
QString ZeriIniziali(int numero, int larghezza);   // padded, never cut
QString RimuoviSpazi(const QString &testo);
bool TestoNumerico(const QString &testo);          // digits and "." only
// Replaces every occurrence ignoring case; with paroleIntere an occurrence
// touching a letter, digit or "_" is left alone.
void SostituisciParola(const QString &vecchio, const QString &nuovo, QString &testo, bool paroleIntere);
void Dividi(const QString &testo, const QString &separatore, QStringList &lista);
// 1..9 as an Italian word ("Uno" ... "Nove"); other numbers leave risultato alone.
void NumeroInLettere(int numero, QString &risultato);

// ---- Files ----
qint64 DimensioneFile(const QString &percorso);    // 0 when missing or unreadable
bool EliminaFile(const QString &maschera);         // false when a matching file stayed
void ElencoFile(const QString &maschera, QStringList &lista);   // names, no folder
QString NomeFileSenzaEstensione(const QString &percorso);
QString NomeFileParte(const QString &percorso);    // after the last "/" or "\"
int NumeroRighe(const QString &percorso);          // -1 when unreadable

// Report scrambling: byte i gets key byte i mod key length added (or subtracted).
QByteArray Codifica(const QByteArray &dati, const QByteArray &chiave);
QByteArray Decodifica(const QByteArray &dati, const QByteArray &chiave);
bool CopiaFileCodificato(const QString &origine, const QString &destinazione, const QByteArray &chiave);
bool CopiaFileDecodificato(const QString &origine, const QString &destinazione, const QByteArray &chiave);
// The same with the installation's key (Config->ChiaveCodifica()).
bool CopiaFileCodificato(const QString &origine, const QString &destinazione);
bool CopiaFileDecodificato(const QString &origine, const QString &destinazione);

// ---- Desktop ----
// Opens a document with its application (an executable file without suffix is
// started with the parameters); a relative file is taken in cartella. On failure
// the user is told why and the answer is false.
bool ApriDocumento(const QString &file, const QString &parametri = {}, const QString &cartella = {});
QString TestoErroreApertura(int codice, const QString &file);
bool ApriIndirizzoWeb(const QString &indirizzo);
// Asks where to save an Excel file; percorso is the start and the answer.
bool ScegliFileExcel(QString &percorso);

// ---- Printers: names compared trimmed and without case ----
int IndiceStampante(const QStringList &nomi, const QString &nome);   // -1 when missing
bool SelezionaStampante(QPrinter &stampante, const QString &nome);
void ElencoStampanti(QComboBox *combo, const QString &nome);

// ---- Data and forms ----
// Adds the field's text of every row, from the first.
void ColonnaInLista(QSqlQuery &query, QStringList &lista, const QString &campo);
// Adds one item per row of the query (values bound in order): its text from the second
// column, its key (the item's data) from the first. False when the query fails.
bool RiempiElenco(QComboBox *combo, const QSqlDatabase &db, const QString &sql, const QVariantList &valori = {});
bool FormAperto(const QWidget *form);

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
