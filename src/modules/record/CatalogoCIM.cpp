/*
 * Reads the ICD-9-CM catalogue table and serves it in two ways: direct queries that walk the tree
 * by ancestor keys, and an in-memory copy of the diagnoses for search while the user types. Every
 * query uses the same column list and the same row reader, so leggi's positions must follow
 * colonne's order. Condivisa loads one RicercaCIM per catalogue file and shares it. Cerca answers
 * with positions into that copy, and ModelloRicercaCIM holds the shared copy plus a list of those
 * positions, mapping each grid row back to its catalogue row. ImpostaCatalogo clears the
 * positions, so results must be set after it.
 */
#include "modules/record/CatalogoCIM.h"

#include "data/Connessione.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

QString VoceCIM::Problema() const { return QLatin1Char('(') + Cod_CIM + QStringLiteral(") ") + Descrizione; }

namespace {

// leggi reads these columns by position, so changing this order or adding a column means changing
// leggi too.
const char *const colonne = "\"ID\", \"Cod_CIM\", \"Descrizione\", \"Note\", \"Liv1\", \"Liv2\", \"Liv3\", \"HaFigli\"";

// The caller's clause is appended after the trailing blank of FROM, so resto must be a complete
// WHERE and/or ORDER BY clause.
QString select(const char *resto)
{
    return QStringLiteral("SELECT ") + QLatin1String(colonne) + QStringLiteral(" FROM \"PatologieCIM\" ")
           + QLatin1String(resto);
}

// HaFigli is stored as a number, and any non-zero value counts as true.
VoceCIM leggi(const QSqlQuery &q)
{
    VoceCIM v;
    v.ID = q.value(0).toInt();
    v.Cod_CIM = q.value(1).toString();
    v.Descrizione = q.value(2).toString();
    v.Note = q.value(3).toString();
    v.Liv1 = q.value(4).toInt();
    v.Liv2 = q.value(5).toInt();
    v.Liv3 = q.value(6).toInt();
    v.HaFigli = q.value(7).toInt() != 0;
    return v;
}

// errore is cleared first so that an empty errore means success. A failed query gives an empty
// list, which only errore tells apart from a query that found no rows.
QList<VoceCIM> elenco(const QSqlDatabase &db, const QString &sql, const QVariantList &valori, QString *errore)
{
    if (errore)
        errore->clear();
    QList<VoceCIM> voci;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Connessione::Esegui(q, sql, valori, errore))
        return voci;
    while (q.next())
        voci.append(leggi(q));
    return voci;
}

// Only the first row is kept, so callers that order by ID get the lowest ID when several rows
// match.
std::optional<VoceCIM> prima(const QList<VoceCIM> &voci)
{
    if (voci.isEmpty())
        return std::nullopt;
    return voci.first();
}
}

namespace CatalogoCIM {

std::optional<VoceCIM> Voce(const QSqlDatabase &db, int ID, QString *errore)
{
    return prima(elenco(db, select("WHERE \"ID\" = ?"), {ID}, errore));
}

QList<VoceCIM> Capitoli(const QSqlDatabase &db, QString *errore)
{
    // Chapters are the rows with no ancestor (Liv1 = 0), in key order.
    return elenco(db, select("WHERE \"Liv1\" = 0 ORDER BY \"ID\""), {}, errore);
}

QList<VoceCIM> Figli(const QSqlDatabase &db, const VoceCIM &padre, QString *errore)
{
    // errore is cleared here because the default branch returns before any query runs.
    if (errore)
        errore->clear();
    // The children carry the parent's ancestors and the parent itself at its level.
    QVariantList livelli;
    // For example, a heading with ID 12 in chapter 3 (Liv1 = 3, Liv2 = 0) is level 2, so its
    // children are the rows with Liv1 = 3, Liv2 = 12, Liv3 = 0. A level-4 row takes the default
    // branch and gets an empty list with errore empty.
    switch (padre.Livello()) {
    case 1:
        livelli = {padre.ID, 0, 0};
        break;
    case 2:
        livelli = {padre.Liv1, padre.ID, 0};
        break;
    case 3:
        livelli = {padre.Liv1, padre.Liv2, padre.ID};
        break;
    default:
        return {};
    }
    return elenco(db, select("WHERE \"Liv1\" = ? AND \"Liv2\" = ? AND \"Liv3\" = ? ORDER BY \"ID\""), livelli, errore);
}

QList<int> Percorso(const VoceCIM &voce)
{
    QList<int> percorso;
    // Zero keys are skipped. A heading with Liv1 = 3 and ID 12 gives [3, 12]; a row with Liv1 = 3,
    // Liv2 = 12, Liv3 = 40 and ID 41 gives [3, 12, 40, 41].
    for (int id : {voce.Liv1, voce.Liv2, voce.Liv3})
        if (id > 0)
            percorso.append(id);
    percorso.append(voce.ID);
    return percorso;
}

std::optional<VoceCIM> CercaCodice(const QSqlDatabase &db, const QString &codice, QString *errore)
{
    if (errore)
        errore->clear();
    // A blank code returns nothing without querying, and errore stays empty.
    if (codice.trimmed().isEmpty())
        return std::nullopt;
    // Liv1 > 0 and Liv2 > 0 keep only the selectable levels 3 and 4. upper() on both sides makes
    // "v22.1" find "V22.1".
    return prima(elenco(db, select("WHERE \"Liv1\" > 0 AND \"Liv2\" > 0 AND upper(\"Cod_CIM\") = upper(?) ORDER BY \"ID\""),
                        {codice.trimmed()}, errore));
}

QString TestoNodo(const VoceCIM &voce)
{
    return voce.Selezionabile() ? voce.Descrizione + QStringLiteral(" (") + voce.Cod_CIM + QLatin1Char(')') : voce.Descrizione;
}

QString NotaSuUnaRiga(const QString &nota)
{
    QString riga = nota;
    // Each character is replaced in place, so the length does not change: "a\r\nb" becomes "a  b"
    // with two blanks.
    for (QChar &c : riga)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return riga;
}

bool SembraCodice(const QString &testo)
{
    // The pattern allows an optional V or E in either case, then digits, then an optional dot with
    // any number of digits. So "250." matches, but "V" alone and ".5" do not. The pattern is
    // static, so it is compiled once.
    static const QRegularExpression codice(QStringLiteral("^[VE]?[0-9]+(\\.[0-9]*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return codice.match(testo.trimmed()).hasMatch();
}

QString CodiceDaTesto(const QString &testo)
{
    const QString t = testo.trimmed();
    // "(250.01) Diabete" gives "250.01". "()" gives an empty code. A text that opens with "(" but
    // has no ")" is returned whole, trimmed.
    if (t.startsWith(QLatin1Char('('))) {
        const qsizetype fine = t.indexOf(QLatin1Char(')'));
        if (fine > 0)
            return t.mid(1, fine - 1).trimmed();
    }
    return t;
}
}

// --- Search ---------------------------------------------------------------------------

bool RicercaCIM::Carica(const QSqlDatabase &db, QString *errore)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The query runs before anything is cleared, so a failed read leaves the previous contents in
    // place. Liv2 <> 0 keeps only diagnoses.
    if (!Connessione::Esegui(q, select("WHERE \"Liv2\" <> 0 ORDER BY \"Descrizione\", \"ID\""), {}, errore))
        return false;
    m_voci.clear();
    m_codici.clear();
    m_descrizioni.clear();
    m_note.clear();
    // The four vectors grow in step, so position i refers to the same row in each. Folding happens
    // once here rather than on every keystroke.
    while (q.next()) {
        VoceCIM v = leggi(q);
        m_codici.append(Connessione::Piega(v.Cod_CIM));
        m_descrizioni.append(Connessione::Piega(v.Descrizione));
        m_note.append(Connessione::Piega(v.Note));
        m_voci.append(std::move(v));
    }
    return true;
}

std::shared_ptr<const RicercaCIM> RicercaCIM::Condivisa(const QSqlDatabase &db, QString *errore)
{
    // One copy per catalogue file as it is on disk.
    static QMutex guardia;
    static QHash<QString, std::shared_ptr<const RicercaCIM>> copie;
    const QFileInfo file(db.databaseName());
    // The key holds the path, size and modification time, so a catalogue file replaced on disk is
    // loaded again. Holders of the old shared pointer keep the old copy. Entries are never removed
    // from the cache.
    const QString chiave = file.absoluteFilePath() + QLatin1Char('|') + QString::number(file.size()) + QLatin1Char('|')
                           + QString::number(file.lastModified().toMSecsSinceEpoch());
    // The lock is held through the load, so concurrent first callers load the file only once. A
    // failed load caches nothing and returns null, so the next call tries again.
    QMutexLocker blocco(&guardia);
    if (auto trovata = copie.value(chiave))
        return trovata;
    auto nuova = std::make_shared<RicercaCIM>();
    if (!nuova->Carica(db, errore))
        return nullptr;
    copie.insert(chiave, nuova);
    return nuova;
}

QVector<int> RicercaCIM::Cerca(const QString &testo, ModoRicercaCIM modo, bool ancheNote) const
{
    const QString cercato = Connessione::Piega(testo.trimmed());
    QVector<int> righe;
    righe.reserve(m_voci.size());
    const int n = int(m_voci.size());
    // An empty or blank text returns every position, in catalogue order.
    if (cercato.isEmpty()) {
        for (int i = 0; i < n; ++i)
            righe.append(i);
        return righe;
    }
    // "Contiene": every word typed, in any order, in the description (or in the note).
    // "Inizia per": the description begins with the text as typed.
    static const QRegularExpression separatori(QStringLiteral("[\\s,;]+"));
    const QStringList parole = cercato.split(separatori, Qt::SkipEmptyParts);
    const bool contiene = modo == ModoRicercaCIM::Contiene;
    // "Inizia per" compares the whole folded text, blanks included, with the start of the
    // description or note. In "contiene" each word may be found in the description or the note
    // independently. A text made only of separators has no words, so it matches by code alone.
    auto corrisponde = [&](int i) {
        if (!contiene)
            return m_descrizioni.at(i).startsWith(cercato) || (ancheNote && m_note.at(i).startsWith(cercato));
        for (const QString &parola : parole)
            if (!m_descrizioni.at(i).contains(parola) && !(ancheNote && m_note.at(i).contains(parola)))
                return false;
        return !parole.isEmpty();
    };
    for (int i = 0; i < n; ++i)
        if (m_codici.at(i).startsWith(cercato) || corrisponde(i))
            righe.append(i);
    return righe;
}

// --- Grid model -----------------------------------------------------------------------

ModelloRicercaCIM::ModelloRicercaCIM(QObject *parent) : QAbstractTableModel(parent) {}

// The old result positions point into the previous catalogue, so they are dropped in the same
// reset.
void ModelloRicercaCIM::ImpostaCatalogo(std::shared_ptr<const RicercaCIM> catalogo)
{
    beginResetModel();
    m_catalogo = std::move(catalogo);
    m_righe.clear();
    endResetModel();
}

// The positions are used as indexes into the current catalogue, so they must come from that
// catalogue's Cerca.
void ModelloRicercaCIM::ImpostaRisultati(QVector<int> righe)
{
    beginResetModel();
    m_righe = std::move(righe);
    endResetModel();
}

void ModelloRicercaCIM::ImpostaIcone(const QIcon &cartella, const QIcon &foglia)
{
    m_cartella = cartella;
    m_foglia = foglia;
}

// Maps a grid row through m_righe to its catalogue position. The result is null when there is no
// catalogue or the row is out of range.
const VoceCIM *ModelloRicercaCIM::VoceRiga(int riga) const
{
    if (!m_catalogo || riga < 0 || riga >= m_righe.size())
        return nullptr;
    return &m_catalogo->Voce(m_righe.at(riga));
}

// A flat table: no index has children.
int ModelloRicercaCIM::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_righe.size()); }

int ModelloRicercaCIM::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 4; }

QVariant ModelloRicercaCIM::data(const QModelIndex &index, int role) const
{
    const VoceCIM *v = index.isValid() ? VoceRiga(index.row()) : nullptr;
    if (!v)
        return {};
    // Column 0 carries only the icon: the folder for rows with children, the leaf otherwise.
    if (role == Qt::DecorationRole && index.column() == 0)
        return v->HaFigli ? m_cartella : m_foglia;
    // The tooltip repeats the displayed text, so cut-off notes can be read in full.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case 1:
        return v->Cod_CIM;
    case 2:
        return v->Descrizione;
    case 3:
        return CatalogoCIM::NotaSuUnaRiga(v->Note);
    default:
        return {};
    }
}

QVariant ModelloRicercaCIM::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Other orientations and roles go to the base class; column 0, the picture column, gets an
    // empty title.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case 1:
        return QStringLiteral("CIM");
    case 2:
        return QStringLiteral("Problema");
    case 3:
        return QStringLiteral("Note");
    default:
        return QString();
    }
}
