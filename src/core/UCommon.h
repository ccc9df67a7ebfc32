#pragma once
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>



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
// True when percorso, its links followed, lies inside cartella: a name that comes
// from outside (a file, a dialog, a link someone left) must not lead elsewhere.
bool PercorsoNellaCartella(const QString &cartella, const QString &percorso);

// Report scrambling: byte i gets key byte i mod key length added (or subtracted).
QByteArray Codifica(const QByteArray &dati, const QByteArray &chiave);
QByteArray Decodifica(const QByteArray &dati, const QByteArray &chiave);
bool CopiaFileCodificato(const QString &origine, const QString &destinazione, const QByteArray &chiave);
bool CopiaFileDecodificato(const QString &origine, const QString &destinazione, const QByteArray &chiave);
// The same with the installation's key (Config->ChiaveCodifica()).
bool CopiaFileCodificato(const QString &origine, const QString &destinazione);
bool CopiaFileDecodificato(const QString &origine, const QString &destinazione);

// ---- Desktop ----
QString TestoErroreApertura(int codice, const QString &file);
// ---- Printers: names compared trimmed and without case ----
int IndiceStampante(const QStringList &nomi, const QString &nome);   // -1 when missing
