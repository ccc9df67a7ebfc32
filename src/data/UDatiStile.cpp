/*
 * Owns the archive's named connections, which are either local SQLite files or schemas of a
 * PostgreSQL server, as Config says. ApriConnessioni always closes everything first and clears the
 * previous errors. It checks before it opens, runs the structure upgrade, and on any failure
 * closes all connections again, so none stays half-open; m_errore holds the message.
 * ChiudiConnessioni closes the datasets and empties Comuni before closing the connections. The
 * startup backup copies the clinical file through a temporary file and a rename. Restoring a
 * backup closes the connections, replaces the file and reopens them.
 */
#include "data/UDatiStile.h"

#include "data/ArchivioVuoto.h"
#include "data/AvvisiAppuntamenti.h"
#include "data/Comuni.h"
#include "data/Connessione.h"
#include "data/ConnessioneServer.h"
#include "data/ControlloArchivio.h"
#include "data/MedicoCorrente.h"
#include "data/PazienteAperto.h"
#include "core/Orologio.h"
#include "core/UCommon.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QTemporaryFile>


#include <filesystem>

// The shared instance; null until one is assigned.
TfrmDatiStile *frmDatiStile = nullptr;

const QString TfrmDatiStile::cnCartellaClinica = QStringLiteral("cnCartellaClinica");
const QString TfrmDatiStile::cnStandards = QStringLiteral("cnStandards");
const QString TfrmDatiStile::cnLookups = QStringLiteral("cnLookups");
const QString TfrmDatiStile::cnFarmaci = QStringLiteral("cnFarmaci");

// false: the registered connection is returned as it is, never opened here.
QSqlDatabase DBCartella() { return QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica, false); }
QSqlDatabase DBStandards() { return QSqlDatabase::database(TfrmDatiStile::cnStandards, false); }
QSqlDatabase DBLookups() { return QSqlDatabase::database(TfrmDatiStile::cnLookups, false); }

namespace {

QSqlDatabase connessione(const QString &nome) { return QSqlDatabase::database(nome, false); }

// Each linked schema's ATTACH name paired with its file in the archive folder.
const char *const schemiCollegati[][2] = {
    {"Standards", "Standards.db"}, {"Lookups", "Lookups.db"}, {"Farmaci", "Farmaci.db"}};
}

TfrmDatiStile::TfrmDatiStile(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("frmDatiStile"));
}

TfrmDatiStile::~TfrmDatiStile() { ChiudiConnessioni(); }

bool TfrmDatiStile::controlla(const QString &file)
{
    // SQLite would create a missing file: an archive without it is not an archive.
    if (!QFileInfo(file).isFile()) {
        m_errore = QStringLiteral("File \"%1\" non trovato.").arg(QDir::toNativeSeparators(file));
        return false;
    }
    const QString difetto = ControlloArchivio::DifettoFile(file);
    if (difetto.isEmpty())
        return true;
    // The file is remembered for the caller. Only CartellaClinica.db gets advice about the
    // backups, since those are copies of the clinical archive.
    m_fileDifettoso = QFileInfo(file).fileName();
    m_errore = QStringLiteral("Il file \"%1\" %2: l'archivio non è stato aperto e il file non è stato modificato.")
                   .arg(QDir::toNativeSeparators(file), difetto);
    if (m_fileDifettoso != QLatin1String("CartellaClinica.db")) {
        m_errore += QStringLiteral("\nRipristinare il file da una copia di sicurezza (backup) dell'archivio.");
        return false;
    }
    const QList<ControlloArchivio::Copia> copie = ControlloArchivio::Copie(m_cartella);
    if (copie.isEmpty())
        m_errore += QStringLiteral("\nNella cartella dell'archivio non ci sono copie di sicurezza dell'archivio clinico: "
                                   "ripristinare il file dall'ultima copia di sicurezza (backup) dell'archivio.");
    else
        m_errore += QStringLiteral("\nLe copie di sicurezza dell'archivio clinico sono nella cartella \"%1\"; la più recente "
                                   "è \"%2\" del %3.")
                        .arg(QDir::toNativeSeparators(m_cartella), QFileInfo(copie.first().file).fileName(),
                             ControlloArchivio::DataCopia(copie.first().data));
    return false;
}

// A null Config counts as a local archive.
bool ArchivioSulServer() { return Config && Config->TipoArchivio == TConfig::ServerPostgreSQL; }

Connessione::Server ServerArchivio()
{
    // Without Config the server fields keep their defaults.
    Connessione::Server s;
    if (Config) {
        s.host = Config->ServerHost;
        s.porta = Config->ServerPorta;
        s.database = Config->ServerDatabase;
        s.utente = Config->ServerUtente;
    }
    return s;
}

bool TfrmDatiStile::apriServer()
{
    // The four files are four schemas of the server's database; the clinical
    // connection's search path reaches the other three as ATTACH does.
    const Connessione::Server server = ServerArchivio();
    // Opened in this order; the first failure closes all of them.
    const QPair<QString, QString> connessioni[] = {{cnLookups, QStringLiteral("Lookups")},
                                                   {cnCartellaClinica, QString::fromLatin1(Connessione::SchemaClinico)},
                                                   {cnFarmaci, QStringLiteral("Farmaci")},
                                                   {cnStandards, QStringLiteral("Standards")}};
    for (const auto &c : connessioni) {
        // Config is not null here, because ArchivioSulServer already tested it.
        if (!Connessione::ApriServer(c.first, server, c.second, Config->ServerTLS, &m_errore).isOpen()) {
            ChiudiConnessioni();
            return false;
        }
    }
    QSqlDatabase cartellaClinica = connessione(cnCartellaClinica);
    const int versione = Struttura::Versione(cartellaClinica);
    // A version of 0 or a missing Anagrafica table means the database holds no archive.
    if (versione == 0 || !Struttura::EsisteTabella(cartellaClinica, QStringLiteral("Anagrafica"))) {
        m_errore = QStringLiteral("Il database \"%1\" del server non contiene un archivio: crearlo dalle preferenze "
                                  "(\"Crea archivio sul server\") o trasferirvi l'archivio locale.")
                       .arg(server.Nome());
        ChiudiConnessioni();
        return false;
    }
    // A newer archive is refused, with the server's name put before the reason.
    if (Struttura::ArchivioPiuRecente(cartellaClinica, &m_errore)) {
        m_errore = QStringLiteral("Server %1: ").arg(server.Nome()) + m_errore;
        ChiudiConnessioni();
        return false;
    }
    // An archive that needs an upgrade which this login may not run is not opened
    // half-way: the message says who must run it.
    if (!Connessione::PuoAggiornareStruttura(cartellaClinica, VersioneSchema, &m_errore)) {
        m_errore = QStringLiteral("Server %1: ").arg(server.Nome()) + m_errore;
        ChiudiConnessioni();
        return false;
    }
    // The municipalities are loaded only once the structure checks have passed; failing to load
    // them also closes everything.
    if (!Comuni().Carica(&m_errore)) {
        ChiudiConnessioni();
        return false;
    }
    (void)AggiornaStruttura();
    return true;
}

bool TfrmDatiStile::ApriConnessioni()
{
    ChiudiConnessioni();
    m_errore.clear();
    m_fileDifettoso.clear();
    // The folder is read again on each open, so a change in the settings takes effect here.
    m_cartella = CartellaArchivi();
    if (ArchivioSulServer())
        return apriServer();
    // The clinical database's password setting (Config->PasswordArchivio) is not used:
    // the SQLite files are not encrypted yet. It stays a setting so that the value is
    // at hand when encryption at rest arrives.
    const QPair<QString, QString> ordine[] = {{cnLookups, QStringLiteral("Lookups.db")},
                                              {cnCartellaClinica, QStringLiteral("CartellaClinica.db")},
                                              {cnFarmaci, QStringLiteral("Farmaci.db")},
                                              {cnStandards, QStringLiteral("Standards.db")}};
    // All four are checked before any is opened: opening writes (the journal mode, then
    // the upgrade), and a damaged or foreign file must be left as it was.
    for (const auto &c : ordine)
        if (!controlla(m_cartella + QLatin1Char('/') + c.second))
            return false;
    // Opened in the same order as checked.
    for (const auto &c : ordine) {
        if (!Connessione::Apri(c.first, m_cartella + QLatin1Char('/') + c.second, &m_errore).isOpen()) {
            ChiudiConnessioni();
            return false;
        }
    }
    // The clinical connection reaches the catalogue, the vaccine list and the drug
    // tables unqualified (names the files share, such as "Regioni", need the schema).
    QSqlQuery q(connessione(cnCartellaClinica));
    // The file path is bound as a value; the schema name is quoted as an identifier.
    for (const auto &s : schemiCollegati) {
        if (!Connessione::Esegui(q, QStringLiteral("ATTACH DATABASE ? AS ") + Connessione::Identificatore(QLatin1String(s[0])),
                                 {m_cartella + QLatin1Char('/') + QLatin1String(s[1])}, &m_errore)) {
            // The query is released before the connections close, since it still uses the clinical
            // connection.
            q = QSqlQuery();
            ChiudiConnessioni();
            return false;
        }
    }
    q = QSqlQuery();
    QSqlDatabase cartellaClinica = connessione(cnCartellaClinica);
    // The || short-circuits: Comuni is not loaded for an archive that is newer than the program.
    if (Struttura::ArchivioPiuRecente(cartellaClinica, &m_errore) || !Comuni().Carica(&m_errore)) {
        ChiudiConnessioni();
        return false;
    }
    (void)AggiornaStruttura();   // a failed upgrade leaves the archive usable; the caller tells the user
    return true;
}

// The datasets the areas keep open on these connections close before them.
void TfrmDatiStile::chiudiQuery()
{
    // The datasets release their queries before the connections they run on close.
    DatiPaziente().Chiudi();
    DatiMedico().Chiudi();
    AvvisiAppuntamenti().Chiudi();
}

void TfrmDatiStile::ChiudiConnessioni()
{
    chiudiQuery();
    // Emptied together with the connections, so no data from a closed archive stays loaded.
    Comuni().Svuota();
    for (const QString &c : {cnCartellaClinica, cnLookups, cnStandards, cnFarmaci})
        Connessione::Chiudi(c);
}

bool TfrmDatiStile::AggiornaStruttura()
{
    QSqlDatabase cartellaClinica = connessione(cnCartellaClinica);
    QSqlDatabase farmaci = connessione(cnFarmaci);
    QString errore;
    // Cleared before each attempt, so an earlier failure is not reported after a success.
    m_erroreAggiornamento.clear();
    if (Struttura::Aggiorna(cartellaClinica, farmaci, PassiVersione, &errore))
        return true;
    m_erroreAggiornamento = errore;
    return false;
}

bool TfrmDatiStile::FieldExists(const QString &tabella, const QString &colonna)
{
    QSqlDatabase db = connessione(cnCartellaClinica);
    // The main schema is searched first, then the attached ones. The first schema holding the
    // table decides; a table found nowhere gives false.
    for (const auto &s : {QStringLiteral("main"), QStringLiteral("Standards"), QStringLiteral("Lookups"),
                          QStringLiteral("Farmaci")}) {
        if (Struttura::EsisteTabella(db, tabella, s))
            return Struttura::TipoColonna(db, tabella, colonna, s).has_value();
    }
    return false;
}

EsitoCopiaSicurezza TfrmDatiStile::CopiaSicurezzaAvvio()
{
    EsitoCopiaSicurezza esito;
    QSqlDatabase db = connessione(cnCartellaClinica);
    // The server's archive is copied by the server's own backups, not by each workstation.
    if (Connessione::SuServer(db))
        return esito;
    const bool aperto = db.isOpen();
    if (aperto) {
        // A damaged database must not push a sound copy out.
        const QString difetto = ControlloArchivio::DifettoIntegrita(db);
        if (!difetto.isEmpty()) {
            esito.stato = EsitoCopiaSicurezza::Stato::ArchivioDanneggiato;
            esito.copiaBuona = ControlloArchivio::UltimaCopiaBuona(m_cartella);
            esito.messaggio = QStringLiteral("L'archivio clinico \"%1\" è danneggiato (%2).\nLa copia di sicurezza non "
                                             "è stata fatta: le copie precedenti restano come sono.")
                                  .arg(QDir::toNativeSeparators(m_cartella + QStringLiteral("/CartellaClinica.db")), difetto);
            return esito;
        }
    }
    const QString destinazione = m_cartella + QLatin1Char('/') + ControlloArchivio::NomeCopia(Orologio::Adesso());
    QString errore;
    QString provvisorio;
    {
        // The temporary file is made in the archive folder, so the later rename stays on one file
        // system. With auto-removal off, the file survives the end of this block, which closes it
        // before the copy writes.
        QTemporaryFile t(m_cartella + QStringLiteral("/.CartellaClinica_bak_XXXXXX.db"));
        t.setAutoRemove(false);
        if (t.open())
            provvisorio = t.fileName();
        else
            errore = t.errorString();
    }
    // A closed archive is an error too; the temporary file already exists and is removed below.
    if (!aperto && errore.isEmpty())
        errore = QStringLiteral("archivio clinico non aperto");
    if (errore.isEmpty())
        (void)ControlloArchivio::CopiaConsistente(db, provvisorio, &errore);
    if (errore.isEmpty()) {
        std::error_code ec;
        std::filesystem::rename(provvisorio.toStdString(), destinazione.toStdString(), ec);   // in place in one step
        if (!ec) {
            // Old copies are pruned only once the new one is in place.
            ControlloArchivio::EliminaCopieVecchie(m_cartella, destinazione);
            return esito;
        }
        errore = QString::fromStdString(ec.message());
    }
    // A temporary file left by a failed step is removed.
    if (!provvisorio.isEmpty())
        QFile::remove(provvisorio);
    esito.stato = EsitoCopiaSicurezza::Stato::NonRiuscita;
    // The same message is also kept in m_errore.
    esito.messaggio = m_errore = QStringLiteral("Impossibile creare la copia di sicurezza \"%1\": %2")
                                     .arg(QDir::toNativeSeparators(destinazione), errore);
    return esito;
}

// Before the first open, the folder comes from the settings.
QString TfrmDatiStile::CartellaArchivio() const { return m_cartella.isEmpty() ? CartellaArchivi() : m_cartella; }

bool TfrmDatiStile::RipristinaCopiaSicurezza(const QString &copia, QString *accantonato)
{
    // Taken before closing; ApriConnessioni reads the folder again afterwards.
    const QString cartella = CartellaArchivio();
    // The connections close first, so the clinical file is not in use while it is replaced.
    ChiudiConnessioni();
    QString errore;
    if (!ControlloArchivio::RipristinaCopia(cartella, copia, Orologio::Adesso(), accantonato, &errore)) {
        (void)ApriConnessioni();   // as it was before
        m_errore = QStringLiteral("Impossibile ripristinare la copia di sicurezza \"%1\": %2")
                       .arg(QDir::toNativeSeparators(copia), errore);
        return false;
    }
    // The restore counts as succeeded only if the archive then opens.
    return ApriConnessioni();
}
