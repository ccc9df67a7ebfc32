#include "data/UDatiStile.h"

#include "data/ArchivioVuoto.h"
#include "data/Connessione.h"
#include "ui/MessaggioDialogo.h"
#include "core/Orologio.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSqlDriver>
#include <QSqlError>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <filesystem>

TfrmDatiStile *frmDatiStile = nullptr;

const QString TfrmDatiStile::cnCartellaClinica = QStringLiteral("cnCartellaClinica");
const QString TfrmDatiStile::cnStandards = QStringLiteral("cnStandards");
const QString TfrmDatiStile::cnLookups = QStringLiteral("cnLookups");
const QString TfrmDatiStile::cnFarmaci = QStringLiteral("cnFarmaci");

namespace {

QSqlDatabase connessione(const QString &nome) { return QSqlDatabase::database(nome, false); }

// Runs the query and reads it to the end, so that SQLite holds no read transaction
// open behind a dataset that stays open; then back to the first row.
bool eseguiEPosiziona(QSqlQuery &q)
{
    if (!q.exec())
        return false;
    if (q.last())
        q.first();
    return true;
}

bool prepara(QSqlQuery &q, const QString &nomeConnessione, const QString &sql, const QVariantList &parametri)
{
    q = QSqlQuery(connessione(nomeConnessione));
    if (!q.prepare(sql))
        return false;
    for (const QVariant &p : parametri)
        q.addBindValue(p);
    return eseguiEPosiziona(q);
}

// The hourglass while the upgrade runs, restored however it ends.
class CursoreAttesa
{
public:
    CursoreAttesa() : m_attivo(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_attivo)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~CursoreAttesa()
    {
        if (m_attivo)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_attivo;
};

sqlite3 *gestoreSqlite(const QSqlDatabase &db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}

const char *const schemiCollegati[][2] = {
    {"Standards", "Standards.db"}, {"Lookups", "Lookups.db"}, {"Farmaci", "Farmaci.db"}};
}

std::function<int(const QString &)> TfrmDatiStile::NuovoComunePredefinito;

TfrmDatiStile::TfrmDatiStile(QObject *parent) : QObject(parent), NuovoComune(NuovoComunePredefinito)
{
    setObjectName(QStringLiteral("frmDatiStile"));
}

TfrmDatiStile::~TfrmDatiStile() { ChiudiConnessioni(); }

bool TfrmDatiStile::apri(const QString &nome, const QString &file)
{
    Connessione::Chiudi(nome);
    // SQLite would create a missing file: an archive without it is not an archive.
    if (!QFileInfo(file).isFile()) {
        m_errore = QStringLiteral("File \"%1\" non trovato.").arg(QDir::toNativeSeparators(file));
        return false;
    }
    return Connessione::Apri(nome, file, &m_errore).isOpen();
}

bool TfrmDatiStile::ApriConnessioni()
{
    ChiudiConnessioni();
    m_errore.clear();
    m_cartella = CartellaArchivi();
    // The clinical database's password setting (Config->PasswordArchivio) is not used:
    // the SQLite files are not encrypted yet. It stays a setting so that the value is
    // at hand when encryption at rest arrives.
    const QPair<QString, QString> ordine[] = {{cnLookups, QStringLiteral("Lookups.db")},
                                              {cnCartellaClinica, QStringLiteral("CartellaClinica.db")},
                                              {cnFarmaci, QStringLiteral("Farmaci.db")},
                                              {cnStandards, QStringLiteral("Standards.db")}};
    for (const auto &c : ordine) {
        if (!apri(c.first, m_cartella + QLatin1Char('/') + c.second)) {
            ChiudiConnessioni();
            return false;
        }
    }
    // The clinical connection reaches the catalogue, the vaccine list and the drug
    // tables unqualified (names the files share, such as "Regioni", need the schema).
    QSqlQuery q(connessione(cnCartellaClinica));
    for (const auto &s : schemiCollegati) {
        q.prepare(QStringLiteral("ATTACH DATABASE ? AS \"%1\"").arg(QLatin1String(s[0])));
        q.addBindValue(m_cartella + QLatin1Char('/') + QLatin1String(s[1]));
        if (!q.exec()) {
            m_errore = q.lastError().text();
            q = QSqlQuery();
            ChiudiConnessioni();
            return false;
        }
    }
    q = QSqlQuery();
    if (!caricaComuni()) {
        ChiudiConnessioni();
        return false;
    }
    AggiornaStruttura();
    return true;
}

void TfrmDatiStile::chiudiQuery()
{
    for (QSqlQuery *q : {&qAnagrafica, &qDiarioClinico, &qMedici, &qSpecMedico, &qAvvisiAppuntamenti, &QPatologieCIM,
                         &qFarmaci})
        *q = QSqlQuery();
}

void TfrmDatiStile::ChiudiConnessioni()
{
    chiudiQuery();
    TabComuni.clear();
    for (const QString &c : {cnCartellaClinica, cnLookups, cnStandards, cnFarmaci})
        Connessione::Chiudi(c);
}

bool TfrmDatiStile::caricaComuni()
{
    TabComuni.clear();
    QSqlQuery q(connessione(cnStandards));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT \"IDComune\", \"Descrizione\", \"IDProvincia\", \"CodiceCF\" FROM \"Comuni\" "
                               "ORDER BY \"IDComune\""))) {
        m_errore = q.lastError().text();
        return false;
    }
    while (q.next()) {
        const QString nome = q.value(1).toString();
        TabComuni.append({q.value(0).toInt(), nome, q.value(2).toInt(), q.value(3).toString(), Connessione::Piega(nome)});
    }
    return true;
}

bool TfrmDatiStile::AggiornaStruttura()
{
    CursoreAttesa cursore;
    QSqlDatabase cartellaClinica = connessione(cnCartellaClinica);
    QSqlDatabase farmaci = connessione(cnFarmaci);
    QString errore;
    if (Struttura::Aggiorna(cartellaClinica, farmaci, PassiVersione, &errore))
        return true;
    MessaggioDialogo(QStringLiteral("DAO Error : ") + errore, mtPersonalizzato, mbOK);
    return false;
}

bool TfrmDatiStile::FieldExists(const QString &tabella, const QString &colonna)
{
    QSqlDatabase db = connessione(cnCartellaClinica);
    for (const auto &s : {QStringLiteral("main"), QStringLiteral("Standards"), QStringLiteral("Lookups"),
                          QStringLiteral("Farmaci")}) {
        if (Struttura::EsisteTabella(db, tabella, s))
            return Struttura::TipoColonna(db, tabella, colonna, s).has_value();
    }
    return false;
}

bool TfrmDatiStile::CopiaSicurezzaAvvio()
{
    const QString destinazione =
        m_cartella + QStringLiteral("/CartellaClinica_bak_") + QString::number(IDMedicoCorrente) + QStringLiteral(".db");
    QString errore;
    sqlite3 *sorgente = gestoreSqlite(connessione(cnCartellaClinica));
    QString provvisorio;
    {
        QTemporaryFile t(m_cartella + QStringLiteral("/.CartellaClinica_bak_XXXXXX.db"));
        t.setAutoRemove(false);
        if (t.open())
            provvisorio = t.fileName();
        else
            errore = t.errorString();
    }
    if (!sorgente && errore.isEmpty())
        errore = QStringLiteral("archivio clinico non aperto");
    if (errore.isEmpty()) {
        // The online backup copies one consistent state of the database, also while
        // other installations write to it.
        sqlite3 *copia = nullptr;
        if (sqlite3_open_v2(provvisorio.toUtf8().constData(), &copia, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_backup *b = sqlite3_backup_init(copia, "main", sorgente, "main");
            const int esito = b ? sqlite3_backup_step(b, -1) : sqlite3_errcode(copia);
            if (b)
                sqlite3_backup_finish(b);
            if (esito != SQLITE_DONE)
                errore = QString::fromUtf8(sqlite3_errmsg(copia));
        } else {
            errore = QString::fromUtf8(sqlite3_errmsg(copia));
        }
        sqlite3_close(copia);
    }
    if (errore.isEmpty()) {
        std::error_code ec;
        std::filesystem::rename(provvisorio.toStdString(), destinazione.toStdString(), ec);   // replaces in one step
        if (!ec)
            return true;
        errore = QString::fromStdString(ec.message());
    }
    if (!provvisorio.isEmpty())
        QFile::remove(provvisorio);
    MessaggioDialogo(QStringLiteral("Impossibile creare la copia di sicurezza \"%1\": %2")
                         .arg(QDir::toNativeSeparators(destinazione), errore),
                     mtErrore, mbOK);
    return false;
}

bool TfrmDatiStile::ApriPaziente(int IDPaziente)
{
    return prepara(qAnagrafica, cnCartellaClinica, QStringLiteral("SELECT * FROM \"Anagrafica\" WHERE \"IDPaziente\" = ?"),
                   {IDPaziente})
           && prepara(qDiarioClinico, cnCartellaClinica,
                      QStringLiteral("SELECT * FROM \"Diario Clinico\" WHERE \"IDPaziente\" = ? ORDER BY \"Data\" DESC"),
                      {IDPaziente});
}

bool TfrmDatiStile::SelezionaMedico(int IDMedico)
{
    qSpecMedico = QSqlQuery();
    qMedici = QSqlQuery();
    return prepara(qMedici, cnCartellaClinica, QStringLiteral("SELECT * FROM \"Medici\" WHERE \"IDMedico\" = ?"), {IDMedico})
           && prepara(qSpecMedico, cnCartellaClinica,
                      QStringLiteral("SELECT * FROM \"MediciSpecializzazione\" WHERE \"IDMedico\" = ?"), {IDMedico});
}

bool TfrmDatiStile::ISMaschio() const
{
    return qAnagrafica.isActive() && qAnagrafica.isValid() && qAnagrafica.value(QStringLiteral("Maschio")).toBool();
}

bool TfrmDatiStile::ApriAvvisiAppuntamenti()
{
    // Dates are ISO text: a postponement of "nothing" (empty, 0 or the zero date of old
    // archives) sorts before 1900.
    const QString adesso = Orologio::Adesso().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return prepara(qAvvisiAppuntamenti, cnCartellaClinica,
                   QStringLiteral("SELECT * FROM \"Appuntamenti\" "
                                  "WHERE (\"Promemoria\" <> 0 AND ? >= \"AvvertiInData\") "
                                  "OR (\"AvvertiInDataPosposta\" > ? AND ? > \"AvvertiInDataPosposta\")"),
                   {adesso, QStringLiteral("1900-01-01"), adesso});
}

QString TfrmDatiStile::Scadenza(const QDateTime &inizio, const QDateTime &adesso)
{
    if (adesso > inizio)
        return QStringLiteral("Scaduto il ") + inizio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" alle ")
               + inizio.toString(QStringLiteral("HH:mm:ss"));
    // A start at midnight shows as a plain date.
    if (inizio.time() == QTime(0, 0))
        return inizio.toString(QStringLiteral("dd/MM/yyyy"));
    return inizio.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

bool TfrmDatiStile::ApriPatologiaCIM(int IDCodiceCim)
{
    return prepara(QPatologieCIM, cnStandards,
                   QStringLiteral("SELECT ' (' || \"Cod_CIM\" || ') ' || \"Descrizione\" AS \"Problema\", "
                                  "\"Cod_CIM\", \"Descrizione\", \"ID\" FROM \"PatologieCIM\" WHERE \"ID\" = ?"),
                   {IDCodiceCim});
}

bool TfrmDatiStile::ApriFarmaco(const QString &codiceProdotto)
{
    return prepara(qFarmaci, cnFarmaci,
                   QStringLiteral("SELECT \"Descrizione\" FROM \"Farmaci\" WHERE \"Farmaci\".\"CodiceProdotto\" = ?"),
                   {codiceProdotto});
}

QVariant TfrmDatiStile::valore(const QString &sql, const QVariant &parametro) const
{
    QSqlQuery q(connessione(cnStandards));
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(parametro);
    return q.exec() && q.next() ? q.value(0) : QVariant();
}

bool TfrmDatiStile::InfoComune(int IDComune, QString &nome, QString &regione, QString &sigla)
{
    // Outer joins: a municipality whose province (or region) is missing still has its name.
    QSqlQuery q(connessione(cnStandards));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT \"Comuni\".\"Descrizione\", \"Provincie\".\"SiglaProvincia\", \"Regioni\".\"Regione\" "
        "FROM (\"Comuni\" LEFT JOIN \"Provincie\" ON \"Comuni\".\"IDProvincia\" = \"Provincie\".\"IdProvincia\") "
        "LEFT JOIN \"Regioni\" ON \"Provincie\".\"IdRegione\" = \"Regioni\".\"IDRegione\" "
        "WHERE \"Comuni\".\"IDComune\" = ?"));
    q.addBindValue(IDComune);
    if (!q.exec() || !q.next())
        return false;
    nome = q.value(0).toString();
    sigla = q.value(1).toString();
    regione = q.value(2).toString();
    return true;
}

QString TfrmDatiStile::InfoRegione(int IDRegione)
{
    return valore(QStringLiteral("SELECT \"Regione\" FROM \"Regioni\" WHERE \"IDRegione\" = ?"), IDRegione).toString();
}

int TfrmDatiStile::Provincia2Regione(int IDProvincia)
{
    return valore(QStringLiteral("SELECT \"IdRegione\" FROM \"Provincie\" WHERE \"IdProvincia\" = ?"), IDProvincia).toInt();
}

QString TfrmDatiStile::IDProvincia2Sigla(int IDProvincia)
{
    return valore(QStringLiteral("SELECT \"SiglaProvincia\" FROM \"Provincie\" WHERE \"IdProvincia\" = ?"), IDProvincia)
        .toString();
}

const TComune *TfrmDatiStile::TrovaComune(const QString &nome) const
{
    const QString cercato = Connessione::Piega(nome.trimmed());
    for (const TComune &c : TabComuni)
        if (c.DescrizionePiegata == cercato)
            return &c;
    return nullptr;
}

QString TfrmDatiStile::NomeComune2SiglaProvincia(const QString &nome)
{
    const TComune *c = TrovaComune(nome);
    return c ? IDProvincia2Sigla(c->IDProvincia) : QString();
}

bool TfrmDatiStile::CheckComune(QLineEdit *edit, QWidget *target, int &IDComune)
{
    const QString testo = edit->text();
    if (const TComune *c = TrovaComune(testo)) {
        IDComune = c->IDComune;
        if (target) {
            QString nome, regione, sigla;
            InfoComune(c->IDComune, nome, regione, sigla);
            target->setProperty("text", sigla);
        }
        return true;
    }
    if (testo.trimmed().isEmpty()) {
        IDComune = 0;
        if (target)
            target->setProperty("text", QString());
        return true;
    }
    if (MessaggioDialogo(QStringLiteral("Il Comune inserito non è presente nell'archivio si vuole procedere con "
                                        "l'inserimento ?"),
                         mtConferma, mbYesNo)
        != mrYes)
        return false;
    const int nuovo = NuovoComune ? NuovoComune(testo) : 0;
    if (nuovo <= 0)
        return false;
    // The form has saved the row: the lookups and the suggestions learn it.
    QSqlQuery q(connessione(cnStandards));
    q.prepare(QStringLiteral("SELECT \"Descrizione\", \"IDProvincia\", \"CodiceCF\" FROM \"Comuni\" WHERE \"IDComune\" = ?"));
    q.addBindValue(nuovo);
    QString nome = testo;
    if (q.exec() && q.next()) {
        nome = q.value(0).toString();
        TabComuni.append({nuovo, nome, q.value(1).toInt(), q.value(2).toString(), Connessione::Piega(nome)});
    }
    if (ElencoComuni)
        ElencoComuni->append(nome);
    IDComune = nuovo;
    edit->setText(nome);
    return true;
}
