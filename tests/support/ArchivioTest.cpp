/*
 * Builds and tears down whole-program test environments around the program's globals.
 * ArchivioTemporaneo first sets up private folders. It then obtains an archive: a new server
 * database, a copy of the built empty archive, or one created from scratch. It starts that archive
 * as the program does, inserts a user and makes that user current; its helpers then run SQL on the
 * cnCartellaClinica connection or on a separate one. AvvioTemporaneo stops after process
 * initialisation, installing the empty archive when asked. Both destructors reset IDMedicoCorrente
 * and TipoUtente, so one environment must be destroyed before the next is built.
 */
#include "ArchivioTest.h"

#include "app/Avvio.h"
#include "core/UConfig.h"
#include "data/MedicoCorrente.h"
#include "ui/Archivio.h"
#include "core/UGlobal.h"
#include "data/ArchivioVuoto.h"
#include "data/Connessione.h"
#include "DatiProva.h"
#include "ServerProva.h"
#include "data/UDatiStile.h"
#include "modules/patients/RicercaPazienti.h"
#include "modules/users/Password.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

ArchivioTemporaneo::ArchivioTemporaneo(int tipoUtente, bool orlanda)
    : m_risposte(std::make_unique<RispostaMessaggi>())
{
    // The executable path is set before the process is initialised; orlanda chooses which of the
    // two installation paths is used.
    ImpostaPercorsoEseguibile(orlanda ? QStringLiteral("/opt/velmora/velmora-orlanda")
                                      : QStringLiteral("/opt/velmora/velmora-kestral"));
    // On any failure m_pronto stays false and m_errore names what went wrong, so callers check
    // pronto() before using anything else.
    if (!InizializzaProcesso()) {
        m_errore = QStringLiteral("inizializzazione");
        return;
    }
    const QString archivio = m_ambiente.percorso() + QStringLiteral("/archivio");
    // The empty archive produced by the build, found through VELMORA_BUILD_DIR; it is copied only
    // when it holds CartellaClinica.db, otherwise a new archive is created.
    const QString costruito = qEnvironmentVariable("VELMORA_BUILD_DIR") + QStringLiteral("/Archivio Vuoto");
    bool creato = false;
    if (ServerProva::SuServer()) {
        // The archive on the test server; pictures and documents stay in the folder.
        ServerProva &server = ServerProva::Istanza();
        // An inactive server leaves ServerDatabase empty, which makes creato false below and
        // reports the server's reason.
        Config->ServerDatabase = server.attivo() ? server.NuovoArchivio() : QString();
        creato = !Config->ServerDatabase.isEmpty() && QDir().mkpath(archivio);
        if (!creato) {
            m_errore = server.motivo();
            return;
        }
        // Only the server branch changes the connection settings; the file branches leave them as
        // they are.
        Config->TipoArchivio = TConfig::ServerPostgreSQL;
        Config->ServerHost = server.host();
        Config->ServerPorta = server.porta();
        Config->ServerUtente = server.utente();
    } else if (QFileInfo::exists(costruito + QStringLiteral("/CartellaClinica.db")))
        creato = CopiaArchivioVuoto(costruito, archivio, &m_errore);
    else
        creato = CreaArchivioVuoto(archivio, CartellaRiferimentiPredefinita(), &m_errore);
    // The copy and creation calls were given &m_errore to report into, so nothing more is set
    // here.
    if (!creato)
        return;
    // cartella() answers this value afterwards, and eseguiDaAltraPostazione opens
    // CartellaClinica.db under it.
    Config->Archivi = archivio;
    // The archive starts as the program starts it.
    if (!AvviaArchivio(nullptr)) {
        // The error comes from the data module's last error when the module exists. When that text
        // is empty, the messages the start showed are used instead, joined one per line.
        m_errore = frmDatiStile ? frmDatiStile->UltimoErrore() : QStringLiteral("avvio dell'archivio");
        if (m_errore.isEmpty())
            m_errore = m_risposte->testi().join(QLatin1Char('\n'));
        return;
    }
    QSqlQuery q(clinica());
    // The key clause from RestituisciChiave is appended so that ChiaveInserita(q) can read the new
    // IDMedico after exec().
    q.prepare(QStringLiteral("INSERT INTO \"Medici\" (\"UserName\", \"Password\", \"TipoUtente\", \"Cognome\", \"Nome\") "
                             "VALUES (?, ?, ?, ?, ?)")
              + Connessione::RestituisciChiave(clinica(), QStringLiteral("IDMedico")));
    // The user name follows the role: 0 gives Amministratore, 2 gives Utente2.
    q.addBindValue(tipoUtente == 0 ? QStringLiteral("Amministratore") : QStringLiteral("Utente%1").arg(tipoUtente));
    q.addBindValue(Password::Hash(QStringLiteral("segreto1")));
    q.addBindValue(tipoUtente);
    q.addBindValue(QStringLiteral("Bianchi"));
    q.addBindValue(QStringLiteral("Luca"));
    if (!q.exec()) {
        m_errore = q.lastError().text();
        return;
    }
    // The inserted user becomes the logged-in one: the global ID and role are set, then that
    // doctor's record is selected.
    IDMedicoCorrente = Connessione::ChiaveInserita(q).toInt();
    TipoUtente = tipoUtente;
    DatiMedico().SelezionaMedico(IDMedicoCorrente);
    PreparaElencoComuni();
    // What the start said (no printer on a test machine) is not the test's business.
    m_risposte->azzera();
    // Reached only when every earlier step succeeded.
    m_pronto = true;
}

ArchivioTemporaneo::~ArchivioTemporaneo()
{
    // Connections are closed before the data module is deleted, and the global is cleared so later
    // code finds no module.
    if (frmDatiStile) {
        frmDatiStile->ChiudiConnessioni();
        delete frmDatiStile;
        frmDatiStile = nullptr;
    }
    TerminaProcesso();
    // Globals go back to their defaults (doctor 1, role 0) for the next test.
    IDMedicoCorrente = 1;
    TipoUtente = 0;
}

// Empty when Config no longer exists.
QString ArchivioTemporaneo::cartella() const { return Config ? Config->Archivi : QString(); }

QSqlDatabase ArchivioTemporaneo::clinica() const
{
    // false: only looks up the connection the started program already opened, never opens it.
    return QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica, false);
}

bool ArchivioTemporaneo::esegui(const QString &sql, const QVariantList &valori)
{
    return DatiProva::Esegui(clinica(), sql, valori);
}

QVariant ArchivioTemporaneo::valore(const QString &sql, const QVariantList &valori)
{
    // Answers the first column of the first row, or an invalid QVariant when preparing or running
    // fails or no row comes back.
    QSqlQuery q(clinica());
    // The server prepares no definitions, nor needs to prepare what has no values.
    if (valori.isEmpty())
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    if (!q.prepare(sql))
        return {};
    for (const QVariant &v : valori)
        q.addBindValue(v);
    return q.exec() && q.next() ? q.value(0) : QVariant();
}

bool ArchivioTemporaneo::eseguiDaAltraPostazione(const QStringList &istruzioni, const QVariantList &valori)
{
    // The handle lives in the inner block so it is released before Chiudi removes the connection
    // by this fixed name.
    const QString nome = QStringLiteral("altraPostazione");
    bool ok = false;
    {
        QString errore;
        const QSqlDatabase db =
            ServerProva::SuServer()
                ? Connessione::ApriServer(nome, ServerArchivio(), QString::fromLatin1(Connessione::SchemaClinico), &errore)
                : Connessione::Apri(nome, cartella() + QStringLiteral("/CartellaClinica.db"), &errore);
        ok = db.isOpen();
        if (!ok)
            qWarning("Altra postazione non aperta: %s", qPrintable(errore));
        // Once ok is false the short-circuit skips the remaining statements.
        for (const QString &sql : istruzioni)
            ok = ok && DatiProva::Esegui(db, sql, valori);
    }
    Connessione::Chiudi(nome);
    return ok;
}

int ArchivioTemporaneo::nuovoPaziente(const QString &cognome, const QString &nome, const QVariantMap &altri)
{
    // Cognome and Nome override the same keys in altri; TDP is set to 1 only when altri lacks it.
    QVariantMap campi = altri;
    campi.insert(QStringLiteral("Cognome"), cognome);
    campi.insert(QStringLiteral("Nome"), nome);
    if (!campi.contains(QStringLiteral("TDP")))
        campi.insert(QStringLiteral("TDP"), 1);
    // The search keys go with the row, as the demographics write them.
    campi.insert(RicercaPazienti::ColonnaNominativo, RicercaPazienti::NominativoPiegato(cognome, nome));
    // With no ASL_codice_fiscale in altri, the folding gets an invalid QVariant.
    campi.insert(RicercaPazienti::ColonnaCodiceFiscale,
                 RicercaPazienti::CodiceFiscalePiegato(campi.value(QStringLiteral("ASL_codice_fiscale"))));
    QStringList colonne, segnaposto;
    QVariantList valori;
    // Columns, placeholders and values are built in one pass in the map's key order so they line
    // up; Cognome, Nome, TDP plus the two search columns give five ? marks.
    for (auto it = campi.cbegin(); it != campi.cend(); ++it) {
        colonne << QLatin1Char('"') + it.key() + QLatin1Char('"');
        segnaposto << QStringLiteral("?");
        valori << it.value();
    }
    QSqlQuery q(clinica());
    q.prepare(QStringLiteral("INSERT INTO \"Anagrafica\" (") + colonne.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
              + segnaposto.join(QLatin1Char(',')) + QLatin1Char(')')
              + Connessione::RestituisciChiave(clinica(), QStringLiteral("IDPaziente")));
    for (const QVariant &v : valori)
        q.addBindValue(v);
    // 0 on failure, which callers tell apart by testing id > 0.
    return q.exec() ? Connessione::ChiaveInserita(q).toInt() : 0;
}

AvvioTemporaneo::AvvioTemporaneo(bool archivioVuoto)
{
    ImpostaPercorsoEseguibile(QStringLiteral("/opt/velmora/velmora-kestral"));
    // Points the program at the built empty archive; the destructor unsets it again.
    qputenv("VELMORA_ARCHIVIO_VUOTO", qgetenv("VELMORA_BUILD_DIR") + "/Archivio Vuoto");
    // The empty archive is installed only when asked, and only after initialisation succeeded.
    m_pronto = InizializzaProcesso() && (!archivioVuoto || InstallaArchivioVuotoSeManca());
    m_risposte.azzera();   // no printer on a test machine
}

AvvioTemporaneo::~AvvioTemporaneo()
{
    qunsetenv("VELMORA_ARCHIVIO_VUOTO");
    TerminaProcesso();
    IDMedicoCorrente = 1;
    TipoUtente = 0;
}
