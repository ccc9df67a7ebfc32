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


// What the safety copy at login came to.
struct EsitoCopiaSicurezza
{
    enum class Stato { Fatta, ArchivioDanneggiato, NonRiuscita };
    Stato stato = Stato::Fatta;
    QString messaggio;                     // for the user, when not done
    ControlloArchivio::Copia copiaBuona;   // damaged archive: the newest sound copy (file empty when none)
};

// The archive's four connections, their layout upgrade and the safety copies of the
// clinical database. One instance for the whole run. What is read through them lives
// with its area (the municipalities in data/Comuni, the open patient in
// data/PazienteAperto, the user in data/MedicoCorrente).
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
    // connections open the four schemas of its database instead. Then loads the
    // municipalities (Comuni()) and runs AggiornaStruttura.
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

private:
    bool apriServer();
    bool controlla(const QString &file);
    void chiudiQuery();

    QString m_cartella;
    QString m_errore;
    QString m_fileDifettoso;
    QString m_erroreAggiornamento;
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
