#pragma once
#include "data/AggiornaStruttura.h"
#include "data/Connessione.h"
#include "data/ControlloArchivio.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>


// One municipality of the reference table, kept in memory for the name lookups.
struct TComune
{
    int IDComune = 0;
    QString Descrizione;
    int IDProvincia = 0;
    QString CodiceCF;
    QString DescrizionePiegata;   // case and accents folded, for comparisons
};

// The data module: the four connections of the archive, the schema upgrade, the
// shared queries and the municipality lookups. One instance for the whole run.
// A current problem as the navigation bar lists it.
struct TProblemaAperto
{
    int IDProblemaCorrente = 0;
    QString CodiceCIM;
    QString Descrizione;
};

// What the safety copy at login came to.
struct EsitoCopiaSicurezza
{
    enum class Stato { Fatta, ArchivioDanneggiato, NonRiuscita };
    Stato stato = Stato::Fatta;
    QString messaggio;                     // for the user, when not done
    ControlloArchivio::Copia copiaBuona;   // damaged archive: the newest sound copy (file empty when none)
};

class TfrmDatiStile : public QObject
{
    Q_OBJECT
public:
    static const QString cnCartellaClinica;
    static const QString cnStandards;
    static const QString cnLookups;
    static const QString cnFarmaci;

    explicit TfrmDatiStile(QObject *parent = nullptr);
    ~TfrmDatiStile() override;

    // Opens Lookups, CartellaClinica, Farmaci, Standards from the archive folder of the
    // moment; the clinical connection attaches the other three files as "Standards",
    // "Lookups" and "Farmaci". With the archive on a server (ArchivioSulServer) the four
    // connections open the four schemas of its database instead. Then loads TabComuni
    // and runs AggiornaStruttura.
    // False when a file is missing or cannot be opened (UltimoErrore tells why). Every
    // file is checked first (ControlloArchivio::DifettoFile): when one is refused, none
    // is opened or changed, FileDifettoso names it and UltimoErrore says why and where
    // the copies are.
    [[nodiscard]] bool ApriConnessioni();
    void ChiudiConnessioni();
    QString UltimoErrore() const { return m_errore; }
    QString FileDifettoso() const { return m_fileDifettoso; }
    QString CartellaConnessioni() const { return m_cartella; }
    // The folder of the open archive, or of the settings when none was opened yet.
    QString CartellaArchivio() const;

    // The schema upgrade; a failure answers false and leaves the database's message in
    // ErroreAggiornamento (the caller shows "DAO Error : " + message). Opening the
    // connections runs it; an archive written by a newer program is not opened at all.
    bool AggiornaStruttura();
    QString ErroreAggiornamento() const { return m_erroreAggiornamento; }
    QList<Struttura::Passo> PassiVersione = Struttura::PassiVersione();

    // A column of a clinical table (or of an attached file's), names without case.
    bool FieldExists(const QString &tabella, const QString &colonna);
    // After login: a clinical database that passes PRAGMA quick_check is copied through
    // SQLite's online backup to ControlloArchivio::NomeCopia(now) beside it, and only the
    // newest ControlloArchivio::CopieTenute copies are kept. A damaged one is not copied,
    // so the copies stay as they are; the answer then names the newest sound copy.
    [[nodiscard]] EsitoCopiaSicurezza CopiaSicurezzaAvvio();
    // Puts a copy in place of the clinical database: the connections close, the database
    // and its journal files are kept aside as ControlloArchivio::NomeDanneggiato(now)
    // (accantonato gets the path), the copy is copied into place and the connections open
    // again. False with UltimoErrore when it could not; a failed swap puts the database back.
    [[nodiscard]] bool RipristinaCopiaSicurezza(const QString &copia, QString *accantonato = nullptr);

    // Shared datasets. Each stays positioned on its first row after opening.
    QSqlQuery qAnagrafica;          // the current patient's row
    QSqlQuery qDiarioClinico;       // the current patient's diary, newest first
    QSqlQuery qMedici;              // the logged-in user's row
    QSqlQuery qSpecMedico;          // the logged-in user's specialisations
    QSqlQuery qAvvisiAppuntamenti;  // the reminders due now
    QSqlQuery QPatologieCIM;        // one catalogue entry with its display text "Problema"
    QSqlQuery qFarmaci;             // one drug's description
    QList<TComune> TabComuni;       // every municipality, loaded at opening

    // Opens qAnagrafica on the patient's row and qDiarioClinico on the patient's diary.
    // False when the row could not be read (errore says why). A diary that could not be
    // read leaves qDiarioClinico closed and ErroreDiarioClinico saying why (empty once read).
    bool ApriPaziente(int IDPaziente, QString *errore = nullptr);
    QString ErroreDiarioClinico() const { return m_erroreDiario; }
    // The current patient's row: whether one is open, and a column of it (invalid when none).
    bool PazienteTrovato() const;
    QVariant CampoPaziente(const QString &campo) const;
    // qMedici and qSpecMedico on the user's rows; false (errore says why) when unread.
    bool SelezionaMedico(int IDMedico, QString *errore = nullptr);
    bool ISMaschio() const;
    bool ApriAvvisiAppuntamenti();
    // The reminder's due text: "Scaduto il dd/mm/yyyy alle hh:mm:ss" once the start has
    // passed, otherwise the start as date and time.
    static QString Scadenza(const QDateTime &inizio, const QDateTime &adesso);
    bool ApriPatologiaCIM(int IDCodiceCim);

    // What the main window shows of the current patient. Each reader answers nothing
    // (or false with errore filled) when it could not read.
    std::optional<QList<TProblemaAperto>> ProblemiCorrenti(int IDPaziente, QString *errore = nullptr);
    std::optional<int> NumeroEsenzioni(int IDPaziente, QString *errore = nullptr);
    std::optional<QString> RagioneSocialeAzienda(const QVariant &IDAzienda, QString *errore = nullptr);
    // The first deadline to flag (not kept, flagged, due by limite): its key, 0 when none.
    std::optional<int> ScadenzaDaSegnalare(int IDPaziente, const QDate &limite, QString *errore = nullptr);
    // The next deadline not kept from oggi on; false when there is none, or (errore not
    // empty) when the deadlines could not be read.
    bool ProssimaScadenza(int IDPaziente, const QDate &oggi, QString *descrizione, QDate *data, QString *errore = nullptr);
    bool ApriFarmaco(const QString &codiceProdotto);

    // Municipality lookups. Names compare without case and accents. A lookup that could
    // not read answers nothing, or false with errore filled (empty for "not there").
    bool InfoComune(int IDComune, QString &nome, QString &regione, QString &sigla, QString *errore = nullptr);
    std::optional<QString> InfoRegione(int IDRegione, QString *errore = nullptr);
    std::optional<int> Provincia2Regione(int IDProvincia, QString *errore = nullptr);
    std::optional<QString> IDProvincia2Sigla(int IDProvincia, QString *errore = nullptr);
    std::optional<QString> NomeComune2SiglaProvincia(const QString &nome, QString *errore = nullptr);
    const TComune *TrovaComune(const QString &nome) const;
    // A municipality just saved in the reference table joins the lookups and the
    // suggestions; answers its name (empty when the row is not there or, with errore
    // filled, could not be read).
    QString AggiungiComune(int IDComune, QString *errore = nullptr);

private:
    bool apriServer();
    bool controlla(const QString &file);
    bool caricaComuni();
    void chiudiQuery();
    // The first column of the first row (invalid when there is none); nothing when the
    // statement failed.
    std::optional<QVariant> valore(const QString &sql, const QVariant &parametro, const QString &nomeConnessione,
                                   QString *errore) const;

    QString m_cartella;
    QString m_errore;
    QString m_fileDifettoso;
    QString m_erroreAggiornamento;
    QString m_erroreDiario;
};

extern TfrmDatiStile *frmDatiStile;

// The settings put the archive on a PostgreSQL server ("Server PostgreSQL").
bool ArchivioSulServer();
// The server the settings name.
Connessione::Server ServerArchivio();

// The connections the forms read and write through, by name (not opened here).
QSqlDatabase DBCartella();    // cnCartellaClinica
QSqlDatabase DBStandards();   // cnStandards (reference data, the ICD-9-CM catalogue)
QSqlDatabase DBLookups();     // cnLookups (fixed lists)
