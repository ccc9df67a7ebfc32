#pragma once
#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <memory>

class TBloccoEsclusivo;

// The supplier's record files applied to the drug database, without
// widgets: the importer TfrmAcquisisceFarmadati, the check counts and the
// application of an update package. The forms of modules/drugs only show what
// happens here; tests and the command line run it headless.
namespace Farmadati {

enum class Tipo { Vuoto, Sconosciuto, Interazioni, Prodotti, Ditte, Principi, ATC, Tabelle, Note, Monografie, Grammature };
// The reader chosen by the first two characters of the first line.
Tipo RiconosciTipo(const QByteArray &primaRiga);

// CP1252 text of the supplier's files.
QString DaCp1252(const QByteArray &testo);
// "acido ACETILSALICILICO" -> "Acido acetilsalicilico".
QString Capitalizzato(const QString &testo);
// Implied decimals: "00012500" with 3 decimals is 12.5; in ten-thousandths of a
// euro for prices. Blank or not a number: 0.
double NumeroDecimali(const QString &cifre, int decimali);
// The price of a product line in ten-thousandths of a euro: the current price, or
// the previous one while the date at 104 is still after oggi; lire (/ 1936.27)
// where the euro price is 0.
qint64 PrezzoProdotto(const QString &riga, const QDate &oggi);
// Lire with three implied decimals ("19362700") in ten-thousandths of a euro.
qint64 LireInEuro(const QString &cifre);

// The table, columns and values a line of a file of that kind stores (for the
// measurements); false for a line that stores nothing, is shorter than its layout,
// holds control characters or has a field in error.
bool ValoriRiga(Tipo tipo, const QByteArray &riga, QString *tabella, QStringList *colonne, QVariantList *valori);

// The importer. Works on the connection it is given (the drug database or a copy
// of it being rebuilt); every file is imported in one transaction.
class Importatore
{
public:
    explicit Importatore(QSqlDatabase db, bool completo = false);

    // Imports one file: true when it was recognised and read (lines that could not
    // be stored, a line shorter than its layout or holding control characters among
    // them, are listed in RigheFallite and do not stop it). False with the reason
    // when the file could not be read, was not recognised, or the transaction failed;
    // the import is then over. A complete import empties each table the first time a
    // file of it comes, so a kind split over several files keeps all their rows.
    bool ImportaFile(const QString &percorso, QString *errore = nullptr);

    // After the files of a package: every kind the package declares ("BD" -> lines,
    // see ConteggiDichiarati) came with that many lines, and every table this import
    // emptied holds as many rows as its lines stored. False with the reason otherwise.
    bool VerificaConteggi(const QHash<QString, int> &dichiarati, QString *errore = nullptr);

    QStringList RigheFallite;           // "file:line: reason"
    qint64 RigheLette = 0;              // lines of every file so far
    qint64 RigheScritte = 0;            // stored, deleted or skipped as the layout says
    // Called after every line with the lines done in this file and its total.
    std::function<void(qint64 fatte, qint64 totale)> Avanzamento;
    // "Record aggiunti : " + count, every 100 product lines.
    std::function<void(const QString &)> Stato;

private:
    bool importaTesto(const QString &nome, const QList<QByteArray> &righe, QString *errore);

    QSqlDatabase m_db;
    bool m_completo;
    QSet<QString> m_svuotate;                // the tables this complete import emptied
    QHash<QString, qint64> m_righeAttese;    // the rows each of them should hold now
    QHash<QString, qint64> m_righePerTipo;   // lines read of each declared kind
};

// The lines of each kind a check file "AggCk..." announces ("BD" -> 120 ...).
QHash<QString, int> LeggiControllo(const QString &percorso, QString *errore = nullptr);
// The lines of a file (0 for a missing one).
int ContaRighe(const QString &percorso);
// A file of the folder whose name matches ignoring case; empty when none.
QString TrovaFile(const QString &cartella, const QString &nome);
// The files of the folder matching a wildcard ("AggMO*.seq"), ignoring case, sorted.
QStringList TrovaFiles(const QString &cartella, const QString &modello);

// Checks the counts of package sequence s (".seq" included) in the folder:
// "BD" = lines of AggBD + AggPP, the other kinds their own file.
bool ControllaConteggi(const QString &cartella, const QString &sequenza, QString *errore = nullptr);
// The lines of each kind the check files ("AggCk*") of the folder declare, summed;
// none when the package has no check file. False when one cannot be read.
bool ConteggiDichiarati(const QString &cartella, QHash<QString, int> *dichiarati, QString *errore = nullptr);

// Unzips every entry as a base name into the folder. An entry that names a folder
// outside it ("../", an absolute path) refuses the whole archive before anything is
// written.
bool Estrai(const QString &zip, const QString &cartella, QString *errore = nullptr);

// One package of the update catalogue.
struct Pacchetto
{
    QString Numero, Data, NomeFile;
};

// The key=value lines of the update service.
struct Catalogo
{
    QList<Pacchetto> Pacchetti;
    QString UrlBDF, UrlMonografie, UrlInterazioni, UpdateUrlFileName, UpdateFarmaciUrlFileName;
};
// Nothing, with the reason, when the count of packages is not a number from 0 to
// MassimoPacchetti or a package it announces has no file name.
constexpr int MassimoPacchetti = 1000;
std::optional<Catalogo> LeggiCatalogo(const QString &testo, QString *errore = nullptr);
// A name from the catalogue or a zip, reduced to a base name that stays in the
// work folder: "" for one that is empty, "." or "..".
QString NomeConfinato(const QString &nome);

// Applies one unzipped package of the work folder (everything but the
// unzip): checks the counts, imports its files in order, and those of the leaflets,
// compositions and interactions. monografie/interazioni get the highest numbers met.
// Lines that could not be stored are left in the importer's RigheFallite for the
// caller to judge.
bool ApplicaPacchetto(Importatore &importatore, const QString &cartella, const QString &nomePacchetto,
                      int *monografie, int *interazioni, QString *errore);

// The lines an update was applied without ("Applica comunque"), kept beside the
// catalogue: each such update adds a section (its title, then the lines) to
// "Farmaci.righe non registrate.txt". dimensionePrima gets the file's size before the
// section, for TogliRigheNonRegistrate when the update is not put in place after all.
QString FileRigheNonRegistrate(const QString &fileFarmaci);
bool AggiungiRigheNonRegistrate(const QString &fileFarmaci, const QString &titolo, const QStringList &righe,
                                qint64 *dimensionePrima, QString *errore = nullptr);
void TogliRigheNonRegistrate(const QString &fileFarmaci, qint64 dimensionePrima);

// Writes the applied package into "Versione" (BDF_Data, BDF_Numero and, when above
// 0, the leaflet and interactions numbers).
bool ScriviVersione(QSqlDatabase &db, const Pacchetto &p, int monografie, int interazioni, QString *errore);

// The drug database rebuilt beside the working one: a copy
// "Farmaci.nuovo.db" takes the import, is checked (integrity_check, the expected
// rows) and only then is renamed over the working file in one step, the previous
// file kept as "Farmaci.precedente.db" (a hard link, or a copy, made before). The
// archive's exclusive lock is held from Inizia to the end. A failure or an
// interruption at any point leaves a whole "Farmaci.db", old or new.
class Ricostruzione
{
public:
    explicit Ricostruzione(const QString &fileFarmaci);
    ~Ricostruzione();
    // Copies the working file into the new one (complete: an empty copy of its tables).
    // Refused while another program or window holds the archive.
    bool Inizia(bool completo, QString *errore);
    QSqlDatabase Database() const;
    // integrity_check, and a catalogue that still holds products.
    bool Verifica(QString *errore);
    // Closes the copy and renames it into place; the caller has closed every
    // connection to the working file first.
    bool Sostituisci(QString *errore);
    // Drops the copy (also the destructor's doing when not replaced).
    void Abbandona();

    static QString NomeNuovo(const QString &fileFarmaci);
    static QString NomePrecedente(const QString &fileFarmaci);
    // What a swap killed half-way leaves: the copy and its logs. Only under the
    // archive's exclusive lock (a copy may be in the making elsewhere).
    static void RimuoviAvanzi(const QString &fileFarmaci);

private:
    QString m_file, m_nuovo, m_connessione;
    bool m_aperta = false;
    std::unique_ptr<TBloccoEsclusivo> m_blocco;
};
}
