#include "modules/patients/RicercaPazienti.h"

#include "data/AggiornaStruttura.h"
#include "data/SqlTransaction.h"

#include "core/UCommon.h"
#include "core/UGlobal.h"
#include "data/Connessione.h"
#include "data/RecordSet.h"
#include "data/RecordSetModel.h"
#include "print/PageWriter.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace RicercaPazienti {

const QString ColonnaNominativo = QStringLiteral("NominativoPiegato");
const QString ColonnaCodiceFiscale = QStringLiteral("CodiceFiscalePiegato");

namespace {
const QString ChiaveNominativo = Connessione::Identificatore(ColonnaNominativo);
const QString ChiaveCodiceFiscale = Connessione::Identificatore(ColonnaCodiceFiscale);

// The grid's columns; the printout adds the address.
const QString parteSelect = QStringLiteral(
    "SELECT \"IDPaziente\", COALESCE(\"Cognome\", '') || ' ' || COALESCE(\"Nome\", '') AS \"Nominativo\", "
    "\"Data_nascita\", \"ASL_codice_fiscale\"");
const QString parteIndirizzo = QStringLiteral(
    ", COALESCE(\"Residenza_indirizzo\", '') || ' ' || COALESCE(\"Residenza_numero\", '') AS \"Indirizzo\"");
const QString parteFrom = QStringLiteral(" FROM \"Anagrafica\"");

QString parteOrdine() { return QStringLiteral(" ORDER BY ") + ChiaveNominativo + QStringLiteral(", \"IDPaziente\""); }

// Ages are calendar years: "eta >= n" holds for whoever was born in year Y - n or
// before, "eta <= n" for whoever was born in year Y - n or after. Comparing the
// stored ISO text with a year's first day keeps the birth-date column bare.
QString inizioAnno(int anno) { return DataISO(QDate(anno, 1, 1)); }
}

QString NominativoPiegato(const QVariant &cognome, const QVariant &nome)
{
    return Connessione::Piega(cognome.toString() + QLatin1Char(' ') + nome.toString());
}

QVariant CodiceFiscalePiegato(const QVariant &codiceFiscale)
{
    return codiceFiscale.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(Connessione::Piega(codiceFiscale.toString()));
}

void ScriviChiavi(RecordSet &anagrafica)
{
    const QVariant nominativo = NominativoPiegato(anagrafica.value(QStringLiteral("Cognome")), anagrafica.value(QStringLiteral("Nome")));
    const QVariant codice = CodiceFiscalePiegato(anagrafica.value(QStringLiteral("ASL_codice_fiscale")));
    // Only real changes, so that an untouched row stays unchanged.
    for (const auto &[colonna, valore] : {std::pair{ColonnaNominativo, nominativo}, std::pair{ColonnaCodiceFiscale, codice}}) {
        const QVariant ora = anagrafica.value(colonna);
        if (ora.isNull() != valore.isNull() || ora.toString() != valore.toString())
            anagrafica.setValue(colonna, valore);
    }
}

std::optional<int> LimiteEta(const QString &testo)
{
    const QString cifre = RimuoviSpazi(testo);
    if (cifre.isEmpty() || cifre.size() > 3)
        return std::nullopt;
    for (const QChar c : cifre)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return cifre.toInt();
}

QString LimiteSuperiore(const QString &prefisso)
{
    // The last code point sorts after every character a name can hold.
    const char32_t ultimo = 0x10FFFF;
    return prefisso + QString::fromUcs4(&ultimo, 1);
}

Filtro CostruisciFiltro(const Criteri &c, const QSqlDatabase &db)
{
    QStringList condizioni;
    Filtro f;
    auto aggiungi = [&](const QString &condizione, const QVariantList &valori) {
        condizioni << condizione;
        f.valori << valori;
    };
    if (c.selezionaCaratteristiche) {
        // Both kinds of care ticked list both: a patient has only one kind.
        if (c.liberaProfessione && c.assistitiSSN)
            aggiungi(QStringLiteral("\"IDTipoAssistenza\" IN (?, ?)"), {2, 1});
        else if (c.liberaProfessione)
            aggiungi(QStringLiteral("\"IDTipoAssistenza\" = ?"), {2});
        else if (c.assistitiSSN)
            aggiungi(QStringLiteral("\"IDTipoAssistenza\" = ?"), {1});
        if (c.cessataAssistenza)
            aggiungi(QStringLiteral("\"ASL_revoca\" = ?"), {1});
        if (c.deceduti)
            aggiungi(QStringLiteral("\"Deceduto\" = ?"), {1});
        // The doctor's index stays out of the plan: most patients of a practice share
        // one doctor, so the name order is the better way in.
        if (c.propriaCompetenza)
            aggiungi(Connessione::SenzaIndice(db, QStringLiteral("\"IDMedico\"")) + QStringLiteral(" = ?"), {c.idMedico});
        if (c.eta) {
            const int anno = c.oggi.year();
            if (const auto da = LimiteEta(c.etaDa))
                aggiungi(QStringLiteral("\"Data_nascita\" < ?"), {inizioAnno(anno - *da + 1)});
            if (const auto a = LimiteEta(c.etaA))
                aggiungi(QStringLiteral("\"Data_nascita\" >= ?"), {inizioAnno(anno - *a)});
        }
    }
    // A blank typed before the text is a slip; a blank after it is not: "rossi " is
    // the surname Rossi, not Rossini.
    qsizetype inizio = 0;
    while (inizio < c.testo.size() && c.testo.at(inizio).isSpace())
        ++inizio;
    // A tax code holds no blanks: a tab or blank after it (pasted) is dropped too.
    const QString testo = c.campo == Campo::Nominativo ? c.testo.mid(inizio) : c.testo.trimmed();
    if (!testo.isEmpty()) {
        const QString chiave = c.campo == Campo::Nominativo ? ChiaveNominativo : ChiaveCodiceFiscale;
        f.perCodiceFiscale = c.campo != Campo::Nominativo;
        const QString prefisso = Connessione::Piega(testo);
        aggiungi(chiave + QStringLiteral(" >= ? AND ") + chiave + QStringLiteral(" < ?"),
                 {prefisso, LimiteSuperiore(prefisso)});
    }
    // Characteristics chosen with nothing ticked and nothing searched: nobody.
    if (c.selezionaCaratteristiche && condizioni.isEmpty())
        condizioni << QStringLiteral("\"IDPaziente\" = -1");
    f.condizione = condizioni.join(QStringLiteral(" AND "));
    return f;
}

QString Sql(const Filtro &filtro)
{
    return parteSelect + parteIndirizzo + parteFrom
           + (filtro.condizione.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filtro.condizione) + parteOrdine();
}

QString SqlPagina(const Filtro &filtro)
{
    // The page's keys are chosen on the indexes alone (the filter columns ride with the
    // keys); only the page's own rows are then read from the table.
    return parteSelect + parteFrom + QStringLiteral(" WHERE \"IDPaziente\" IN (SELECT \"IDPaziente\"") + parteFrom
           + (filtro.condizione.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filtro.condizione)
           // Matches of a tax-code prefix are spread over the whole name order: walking the
           // name index to find them reads most of the register, so they are sorted instead.
           + (filtro.perCodiceFiscale ? QStringLiteral(" ORDER BY %1 || '', \"IDPaziente\"").arg(ChiaveNominativo) : parteOrdine())
           + QStringLiteral(" LIMIT ? OFFSET ?)") + parteOrdine();
}

QVariantList ValoriPagina(const Filtro &filtro, int quante, int salta)
{
    return filtro.valori + QVariantList{quante, salta};
}

QString Eta(const QString &dataNascitaISO, const QDate &oggi)
{
    const QDate nascita = DaISO(dataNascitaISO);
    return nascita.isValid() ? QString::number(DifferenzaAnni(nascita, oggi)) : QString();
}

bool Leggi(const QSqlDatabase &db, const QString &sql, const QVariantList &valori, std::vector<Riga> &righe,
           QString *errore)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Connessione::Esegui(q, sql, valori, errore))
        return false;
    const bool indirizzo = q.record().count() > 4;
    while (q.next())
        righe.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                         indirizzo ? q.value(4).toString().trimmed() : QString()});
    // Reading to the end closes the statement, so the list never keeps a read open.
    q.finish();
    return true;
}

ModelloPazienti::ModelloPazienti(QObject *parent) : QAbstractTableModel(parent) {}

bool ModelloPazienti::Imposta(const QSqlDatabase &db, const Filtro &filtro, const QDate &oggi, QString *errore)
{
    beginResetModel();
    m_db = db;
    m_filtro = filtro;
    m_oggi = oggi;
    m_righe.clear();
    m_finito = false;
    const bool ok = leggiPagina(RighePerPagina, errore);
    endResetModel();
    return ok;
}

bool ModelloPazienti::leggiPagina(int quante, QString *errore)
{
    std::vector<Riga> nuove;
    if (!Leggi(m_db, SqlPagina(m_filtro), ValoriPagina(m_filtro, quante, int(m_righe.size())), nuove, errore)) {
        m_finito = true;
        return false;
    }
    m_finito = int(nuove.size()) < quante;
    if (nuove.empty())
        return true;
    const bool avvisa = !m_righe.empty();   // within a reset the view learns everything at its end
    if (avvisa)
        beginInsertRows({}, int(m_righe.size()), int(m_righe.size() + nuove.size()) - 1);
    m_righe.insert(m_righe.end(), std::make_move_iterator(nuove.begin()), std::make_move_iterator(nuove.end()));
    if (avvisa)
        endInsertRows();
    return true;
}

void ModelloPazienti::CaricaFinoA(int riga)
{
    QString errore;
    if (!m_finito && riga >= int(m_righe.size())
        && !leggiPagina(qMax(riga + 1 - int(m_righe.size()), RighePerPagina), &errore))
        emit erroreLettura(errore);
}

int ModelloPazienti::RigaDi(int IDPaziente)
{
    auto cerca = [&]() -> int {
        for (int i = 0; i < int(m_righe.size()); ++i)
            if (m_righe[size_t(i)].IDPaziente == IDPaziente)
                return i;
        return -1;
    };
    int riga = cerca();
    if (riga >= 0 || m_finito)
        return riga;
    // Not read yet: its place is the number of listed patients sorting before it.
    const QString condizione = m_filtro.condizione.isEmpty() ? QString() : QStringLiteral(" AND (") + m_filtro.condizione + QLatin1Char(')');
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!Connessione::Esegui(q, QStringLiteral("SELECT ") + ChiaveNominativo + QStringLiteral(" FROM \"Anagrafica\" WHERE \"IDPaziente\" = ?") + condizione,
                             QVariantList{IDPaziente} + m_filtro.valori)
        || !q.next())
        return -1;
    const QVariant chiave = q.value(0);
    q.finish();
    const QString prima = ChiaveNominativo + QStringLiteral(" <= ? AND (") + ChiaveNominativo
                          + QStringLiteral(" < ? OR \"IDPaziente\" < ?)");
    if (!Connessione::Esegui(q, QStringLiteral("SELECT COUNT(*) FROM \"Anagrafica\" WHERE ") + prima + condizione,
                             QVariantList{chiave, chiave, IDPaziente} + m_filtro.valori)
        || !q.next())
        return -1;
    const int posizione = q.value(0).toInt();
    q.finish();
    CaricaFinoA(posizione);
    return cerca();
}

const Riga *ModelloPazienti::RigaA(int riga) const
{
    return riga >= 0 && riga < int(m_righe.size()) ? &m_righe[size_t(riga)] : nullptr;
}

int ModelloPazienti::IDPaziente(int riga) const
{
    const Riga *r = RigaA(riga);
    return r ? r->IDPaziente : 0;
}

int ModelloPazienti::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_righe.size()); }

int ModelloPazienti::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 3; }

QVariant ModelloPazienti::data(const QModelIndex &index, int role) const
{
    const Riga *r = RigaA(index.row());
    if (!r)
        return {};
    if (role == Qt::TextAlignmentRole && index.column() == 1)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0: return r->Nominativo;
    case 1: return Eta(r->DataNascita, m_oggi);
    case 2: return r->CodiceFiscale;
    default: return {};
    }
}

QVariant ModelloPazienti::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The age and the tax code have widths of their own (RuoloCampione): the list
    // reads on while it scrolls, and they must not be cut then.
    static const char *const titoli[] = {"Nominativo", "Età", "Codice fiscale"};
    static const char *const campioni[] = {"", "000", "WWWWWW00W00W000W"};
    if (orientation != Qt::Horizontal || section < 0 || section >= 3
        || (role != Qt::DisplayRole && role != RuoloCampione))
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(role == RuoloCampione ? campioni[section] : titoli[section]);
}

bool ModelloPazienti::canFetchMore(const QModelIndex &parent) const { return !parent.isValid() && !m_finito; }

void ModelloPazienti::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        CaricaFinoA(int(m_righe.size()));
}

QStringList CartellePaziente()
{
    return {CartellaRefertiTestuali(), CartellaMMImmagini(), CartellaMMAudio(), CartellaMMVideo()};
}

bool CreaIndici(QSqlDatabase &db, QString *errore)
{
    QSqlQuery q(db);
    // The filter columns ride along with each key so that a filter is judged on the
    // index alone, without reading each patient's row; the tax-code index also holds
    // the name its matches are sorted by.
    const QString filtri = QStringLiteral(", \"IDPaziente\", \"IDTipoAssistenza\", \"IDMedico\", \"ASL_revoca\", "
                                          "\"Deceduto\", \"Data_nascita\"");
    for (const auto &[nome, colonne] :
         {std::pair{QStringLiteral("Anagrafica_Nominativo_Piegato"), ChiaveNominativo + filtri},
          std::pair{QStringLiteral("Anagrafica_CodiceFiscale_Piegato"),
                    ChiaveCodiceFiscale + QStringLiteral(", ") + ChiaveNominativo + filtri}}) {
        // Definitions are not statements the server prepares: they run as they are.
        if (!q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON \"Anagrafica\"(%2)")
                        .arg(Connessione::Identificatore(nome), colonne))) {
            if (errore)
                *errore = q.lastError().text();
            return false;
        }
    }
    return true;
}

namespace {
// Archives of layout 3 kept the keys in indexes over piega(), a function only this
// program knows, so that the sqlite3 tool could not check, vacuum or reindex them.
// The keys become columns filled from each row; the indexes of the same names are
// built again over them.
Struttura::EsitoPasso chiaviInColonne(QSqlDatabase &db, QString *errore)
{
    QSqlQuery q(db);
    // Definitions are not statements the server prepares: they run as they are.
    auto esegui = [&](const QString &sql) {
        if (q.exec(sql))
            return true;
        *errore = q.lastError().text();
        return false;
    };
    for (const char *indice : {"Anagrafica_Nominativo_Piegato", "Anagrafica_CodiceFiscale_Piegato"})
        if (!esegui(QStringLiteral("DROP INDEX IF EXISTS ") + Connessione::Identificatore(QLatin1String(indice))))
            return Struttura::EsitoPasso::Fallito;
    for (const auto &[colonna, tipo] : {std::pair{ColonnaNominativo, "VARCHAR(255) COLLATE BINARY"},
                                         std::pair{ColonnaCodiceFiscale, "VARCHAR(50) COLLATE BINARY"}})
        if (!Struttura::TipoColonna(db, QStringLiteral("Anagrafica"), colonna)
            && !esegui(QStringLiteral("ALTER TABLE \"Anagrafica\" ADD COLUMN %1 %2")
                           .arg(Connessione::Identificatore(colonna), QLatin1String(tipo))))
            return Struttura::EsitoPasso::Fallito;
    if (!Connessione::Esegui(q, QStringLiteral("SELECT \"IDPaziente\", \"Cognome\", \"Nome\", \"ASL_codice_fiscale\" FROM \"Anagrafica\""),
                             {}, errore))
        return Struttura::EsitoPasso::Fallito;
    QList<QVariantList> righe;
    while (q.next())
        righe.append({NominativoPiegato(q.value(1), q.value(2)), CodiceFiscalePiegato(q.value(3)), q.value(0)});
    q.finish();
    const QString aggiorna = QStringLiteral("UPDATE \"Anagrafica\" SET %1 = ?, %2 = ? WHERE \"IDPaziente\" = ?")
                                 .arg(ChiaveNominativo, ChiaveCodiceFiscale);
    if (!q.prepare(aggiorna)) {
        *errore = Connessione::TestoErrore(q.lastError());
        return Struttura::EsitoPasso::Fallito;
    }
    for (const QVariantList &r : std::as_const(righe))
        if (!Connessione::Esegui(q, r, errore))
            return Struttura::EsitoPasso::Fallito;
    return CreaIndici(db, errore) ? Struttura::EsitoPasso::Eseguito : Struttura::EsitoPasso::Fallito;
}
}

EsitoEliminazione EliminaPaziente(QSqlDatabase db, int IDPaziente)
{
    EsitoEliminazione esito;
    SqlTransaction transazione(db);
    if (!transazione.attiva()) {
        esito.errore = transazione.errore();
        return esito;
    }
    QSqlQuery q(db);
    for (const char *sql : {"DELETE FROM \"Appuntamenti\" WHERE \"IDPaziente\" = ?",
                            "DELETE FROM \"Anagrafica\" WHERE \"IDPaziente\" = ?"})
        if (!Connessione::Esegui(q, QString::fromLatin1(sql), {IDPaziente}, &esito.errore))
            return esito;
    if (!transazione.commit()) {
        esito.errore = transazione.errore();
        return esito;
    }
    esito.riuscito = true;
    // The files go only once the patient is gone from the archive: a deletion that
    // fails leaves a whole patient, never one without pictures and reports. Only
    // "12_..." belongs to patient 12: the "_" keeps patient 1 away from 12's files.
    const QString prefisso = QString::number(IDPaziente) + QLatin1Char('_');
    for (const QString &cartella : CartellePaziente()) {
        QStringList nomi;
        ElencoFile(cartella + QLatin1Char('/') + prefisso + QLatin1Char('*'), nomi);
        for (const QString &nome : nomi) {
            const QString file = cartella + QLatin1Char('/') + nome;
            if (!QFile::remove(file))
                esito.fileRimasti << file;
        }
    }
    return esito;
}

namespace {
// Cuts a text to the width of its column.
QString taglia(const PageWriter &w, const QString &testo, double larghezza)
{
    QString t = testo;
    while (!t.isEmpty() && w.textWidth(t) > larghezza)
        t.chop(1);
    return t;
}
}

void DisegnaElenco(PageWriter &w, const std::vector<Riga> &righe, const QDate &oggi)
{
    const double sinistra = 1.5, destra = w.pageWidth() - 1.5, fondo = w.pageHeight() - 2.0;
    struct Colonna
    {
        const char *titolo;
        double x, larghezza;
    };
    const Colonna colonne[] = {
        {"Nominativo", sinistra, 7.4}, {"Età", 9.1, 1.2}, {"Codice fiscale", 10.6, 4.0}, {"Indirizzo", 14.8, destra - 14.8}};
    int pagina = 0;
    double y = 0;
    auto intestazione = [&] {
        if (pagina > 0)
            w.newPage();
        ++pagina;
        w.setFont(QStringLiteral("Arial"), 14, true);
        w.text(sinistra, 2.0, QStringLiteral("Elenco Pazienti"));
        w.setFont(QStringLiteral("Arial"), 9);
        w.text(destra, 2.0, FormattaData(oggi), Qt::AlignRight);
        w.text((sinistra + destra) / 2, w.pageHeight() - 1.2, QStringLiteral("Pagina %1").arg(pagina), Qt::AlignHCenter);
        w.setFont(QStringLiteral("Arial"), 10, true);
        for (const Colonna &c : colonne)
            w.text(c.x, 3.0, QString::fromUtf8(c.titolo));
        w.line(sinistra, 3.2, destra, 3.2);
        w.setFont(QStringLiteral("Arial"), 10);
        y = 3.8;
    };
    intestazione();
    for (const Riga &r : righe) {
        if (y > fondo)
            intestazione();
        const QString valori[] = {r.Nominativo, Eta(r.DataNascita, oggi), r.CodiceFiscale, r.Indirizzo};
        for (int i = 0; i < 4; ++i)
            w.text(colonne[i].x, y, taglia(w, valori[i], colonne[i].larghezza));
        y += 0.5;
    }
}

void RegistraPassiStruttura()
{
    // 3 (indexes over piega()) is taken over by 4, which an archive of layout 2 runs too.
    Struttura::RegistraPasso({4, chiaviInColonne});
}
}
