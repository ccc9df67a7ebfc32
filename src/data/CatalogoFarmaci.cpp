/*
 * Reads the drug catalogue's database and turns its fixed-layout texts into displayable values.
 * Each reading function returns std::nullopt, with the reason in errore, only when a query fails;
 * a read with no matching rows gives an empty list, map or text instead. TabelleFarmadati must be
 * loaded by Carica before the decoders and ModelloFarmaci's prescription column use it.
 * ModelloFarmaci runs the search built by Sql, keeps its query open, and hands rows to the view in
 * batches as it scrolls.
 */
#include "data/CatalogoFarmaci.h"

#include "core/UCommon.h"
#include "data/CatalogoFarmaciAperto.h"
#include "data/Connessione.h"
#include "data/SelezioneSemplice.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>

namespace {
// Only the ASCII letters count, so an accented letter next to a digit gets no space.
bool lettera(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool cifra(QChar c) { return c >= u'0' && c <= u'9'; }

// Characters at 1-based positions, as the supplier's layouts count them.
QString pos(const QString &testo, int da, int lunghezza) { return testo.mid(da - 1, lunghezza); }

// An eight-digit date such as "20240131" becomes "31/01/2024"; an invalid or blank field gives an
// empty text.
QString dataDaYMD(const QString &ymd)
{
    const QDate d = QDate::fromString(ymd, QStringLiteral("yyyyMMdd"));
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}
}

// For example "ABC*500MG" turns into "ABC 500MG" when the asterisk is replaced, then into "ABC 500
// MG" in the loop. A digit and letter at positions 0 and 1 stay joined, because the loop starts at
// the second character.
QString FormattaNomeFarmaco(const QString &descrizione)
{
    QString s = descrizione;
    s.replace(QLatin1Char('*'), QLatin1Char(' '));
    // A space between a letter and a digit that follows it, and the other way round,
    // from the second character to the second-last.
    for (qsizetype i = 1; i + 1 < s.size(); ++i) {
        const QChar a = s.at(i), b = s.at(i + 1);
        if ((lettera(a) && cifra(b)) || (cifra(a) && lettera(b))) {
            s.insert(i + 1, QLatin1Char(' '));
            // Skips the space just inserted, so the next pair examined is the second character of
            // the original pair and the one after it.
            ++i;
        }
    }
    // p is not advanced after a replacement, so a run of three or four spaces is shrunk one space
    // at a time until a single one remains.
    qsizetype p = 0;
    while ((p = s.indexOf(QStringLiteral("  "), p)) >= 0)
        s.replace(p, 2, QStringLiteral(" "));
    return s;
}

bool TabelleFarmadati::Carica(const QSqlDatabase &db, QString *errore)
{
    // A failed load leaves the tables empty, so every later lookup finds nothing.
    m_voci.clear();
    QSqlQuery q = Connessione::Lettura(db);
    if (!Connessione::Esegui(q, QStringLiteral("SELECT \"TipoTabella\", \"CodiceElemento\", \"Descrizione\", "
                                               "\"DescrizioneEstesa\", \"Dati\", \"ElementoAttivo\" FROM \"Tabelle\""),
                             {}, errore))
        return false;
    // The key is "type|code", both parts trimmed, which is the form Trova rebuilds; only the code
    // is trimmed there, so tipoTabella must already be free of spaces.
    while (q.next())
        m_voci.insert(q.value(0).toString().trimmed() + QLatin1Char('|') + q.value(1).toString().trimmed(),
                      {q.value(2).toString(), q.value(3).toString(), q.value(4).toString(), q.value(5).toInt() != 0});
    return true;
}

const TabelleFarmadati::Voce *TabelleFarmadati::Trova(const QString &tipoTabella, const QString &codice) const
{
    const auto it = m_voci.constFind(tipoTabella + QLatin1Char('|') + codice.trimmed());
    // The pointer refers into m_voci and stays valid only until the next Carica, which clears it.
    return it == m_voci.cend() ? nullptr : &*it;
}

bool TabelleFarmadati::Ricetta(const QString &tipoRicetta) const
{
    // "09" is also the type that TipoTabellaDaIndice gives for index 2.
    const Voce *v = Trova(QStringLiteral("09"), tipoRicetta);
    if (!v)
        return false;
    const QString d = v->Descrizione.toLower();
    // A code missing from the table, or whose lowercased description names "non richiesta" or
    // "libera vendita", counts as no prescription.
    return !d.contains(QLatin1String("non richiesta")) && !d.contains(QLatin1String("libera vendita"));
}

QList<QPair<QString, QString>> TabelleFarmadati::NoteAttive() const
{
    QList<QPair<QString, QString>> note;
    // Entries of type "28" (index 3 in TipoTabellaDaIndice); mid(3) drops the "28|" part of the
    // key and leaves the code alone.
    for (auto it = m_voci.cbegin(); it != m_voci.cend(); ++it)
        if (it.key().startsWith(QLatin1String("28|")) && it->ElementoAttivo)
            note.append({it.key().mid(3), it->Descrizione});
    // Pairs sort by code first, as text, so "10" comes before "9"; equal codes then sort by
    // description.
    std::sort(note.begin(), note.end());
    return note;
}

QString TipoTabellaDaIndice(int indice)
{
    // Indices 1 and 15 both give "17": DescrizioneDaTabella tells them apart by index, reading
    // Dati for 15 and DescrizioneEstesa for 1.
    static const char *const tipi[] = {"14", "17", "09", "28", "08", "25", "05", "06", "07", "10",
                                       "18", "29", "24", "32", "33", "17", "27", "34", "35", "03"};
    // Any index outside 0..19 gives an empty type, which no key built by Carica starts with, so
    // the lookup finds nothing.
    return indice >= 0 && indice < int(std::size(tipi)) ? QString::fromLatin1(tipi[indice]) : QString();
}

QString DescrizioneDaTabella(const TabelleFarmadati &tabelle, const QString &codice, int indice)
{
    const TabelleFarmadati::Voce *v = tabelle.Trova(TipoTabellaDaIndice(indice), codice);
    if (!v)
        return QString();
    // Index 3 alone returns the short description, lowercased and possibly cut; every other index
    // returns a longer field.
    if (indice == 15)
        return v->Dati;
    if (indice != 3)
        return v->DescrizioneEstesa;
    QString d = v->Descrizione.toLower();
    if (d.contains(QLatin1String("nota"))) {
        // From the sixth character to the second-last; a short text gives "".
        d = d.size() >= 7 ? d.mid(5, d.size() - 6) : QString();
        d = d.section(QLatin1Char(':'), 0, 0);
    }
    return d;
}

QString TestoPrimaDeiDuePunti(const QString &testo)
{
    const qsizetype p = testo.indexOf(QLatin1Char(':'));
    // A text with no colon comes back whole.
    return p < 0 ? testo : testo.left(p);
}

// Nine digits padded with zeros: 12345 gives "000012345", the form the "Note Generiche" element
// codes start with.
QString CodiceAIC(qint64 codiceProdotto) { return QStringLiteral("%1").arg(codiceProdotto, 9, 10, QLatin1Char('0')); }

namespace CatalogoFarmaci {

namespace {
// "text LIKE prefix%" with the typed text taken literally ("%", "_" and "\" are part
// of names and codes, not wildcards), and, on the local files, the same prefix as a
// range that the column's plain index answers.
void prefisso(const QSqlDatabase &db, const QString &colonna, const QString &testo, QStringList *condizioni,
              QVariantList *valori)
{
    *condizioni << colonna + QLatin1Char(' ') + Connessione::SimileA(db) + QStringLiteral(" ? ESCAPE '\\'");
    *valori << SelezioneSemplice::Modello(testo);
    // On the local files, "ASP" also adds >= "ASP" and < "ASP" followed by U+FFFF, a range that
    // holds every text beginning with "ASP"; an empty text adds no range.
    if (Connessione::SuServer(db) || testo.isEmpty())
        return;
    *condizioni << colonna + QStringLiteral(" >= ?") << colonna + QStringLiteral(" < ?");
    *valori << testo << testo + QChar(0xFFFF);
}
}

// The placeholders are positional, so each condition and its value must be appended in the same
// order: the tab's condition first, then the name prefix, then the in-commerce flag. The selected
// columns are in the order ModelloFarmaci::leggi reads them by index.
QString Sql(const QSqlDatabase &db, const Criteri &c, QVariantList *valori)
{
    QString sql = QStringLiteral("SELECT \"CodiceProdotto\", \"Descrizione\", \"TipoRicetta\", \"Prezzo\", \"Classe\", \"ATCGMP\" "
                                 "FROM \"Farmaci\" WHERE ");
    QStringList condizioni;
    valori->clear();
    // Each case adds its condition, so the WHERE clause never starts with AND.
    switch (c.ricerca) {
    case Ricerca::Descrizione:
        condizioni << QStringLiteral("\"TipoFarmaco\" = ?");
        *valori << c.tipoFarmaco;
        break;
    case Ricerca::ATC:
        // ATC and GMP codes are capital letters and digits.
        prefisso(db, QStringLiteral("\"ATCGMP\""), c.atc.trimmed().toUpper(), &condizioni, valori);
        break;
    case Ricerca::Principio:
        condizioni << QStringLiteral("\"PrincipioAttivo\" = ?");
        *valori << c.principio;
        break;
    case Ricerca::Ditta:
        condizioni << QStringLiteral("\"DittaProduttrice\" = ?");
        *valori << c.ditta;
        break;
    case Ricerca::Nota:
        condizioni << QStringLiteral("\"NotePrescrizione\" = ?");
        *valori << c.nota;
        break;
    }
    // The principle tab has no name box; every other tab narrows by the name's
    // beginning, without regard to case and accents.
    if (c.ricerca != Ricerca::Principio && !c.testo.trimmed().isEmpty())
        prefisso(db, QStringLiteral("\"DescrizionePiegata\""), Connessione::Piega(c.testo.trimmed()), &condizioni, valori);
    if (c.soloInCommercio) {
        condizioni << QStringLiteral("\"InCommercio\" = ?");
        *valori << QStringLiteral("S");
    }
    // In name order: the name index gives the first screenful without sorting every
    // match. Under an ATC class by code first: its index does the same there.
    return sql + condizioni.join(QStringLiteral(" AND "))
           + (c.ricerca == Ricerca::ATC ? QStringLiteral(" ORDER BY \"ATCGMP\", \"DescrizionePiegata\"")
                                        : QStringLiteral(" ORDER BY \"DescrizionePiegata\""));
}

namespace {
// The rows of a read, each made by leggi, or nothing when the read failed.
template <class T, class F>
std::optional<QList<T>> righe(const QSqlDatabase &db, const QString &sql, const QVariantList &valori, QString *errore,
                              F leggi)
{
    // Rows are read one by one with leggi; a failure while stepping through them is not reported,
    // and the rows read so far are kept.
    QSqlQuery q = Connessione::Lettura(db);
    if (!Connessione::Esegui(q, sql, valori, errore))
        return std::nullopt;
    QList<T> l;
    while (q.next())
        l.append(leggi(q));
    // An empty list here means the query ran and matched nothing, which callers tell apart from
    // std::nullopt.
    return l;
}

std::optional<QList<NodoATC>> nodi(const QSqlDatabase &db, const QString &sql, const QVariantList &valori, QString *errore)
{
    return righe<NodoATC>(db, sql, valori, errore, [](const QSqlQuery &q) {
        // The third column is read as a flag: any non-zero value is true.
        return NodoATC{q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() != 0};
    });
}

// The first column of the first row, or an empty text when there is none.
std::optional<QString> primo(const QSqlDatabase &db, const QString &sql, const QVariantList &valori, QString *errore)
{
    QSqlQuery q = Connessione::Lettura(db);
    if (!Connessione::Esegui(q, sql, valori, errore))
        return std::nullopt;
    // A row whose value is NULL also gives an empty text, the same as no row.
    return q.next() ? q.value(0).toString() : QString();
}
}

std::optional<QList<NodoATC>> RadiciATC(const QSqlDatabase &db, bool gmp, QString *errore)
{
    // The comparison of the first character with the digits yields true or false, matched against
    // gmp: true lists the one-character codes that are digits, false all the others.
    return nodi(db, QStringLiteral("SELECT \"Codice\", \"Descrizione\", \"Intermedio\" FROM \"ATC GMP\" "
                                   "WHERE LENGTH(\"Codice\") = 1 AND (substr(\"Codice\", 1, 1) BETWEEN '0' AND '9') = ? "
                                   "ORDER BY \"Codice\""),
                {gmp}, errore);
}

// Children are two characters longer below a code of 1 or 5 characters and one longer otherwise: 1
// gives 3, 3 gives 4, 4 gives 5, 5 gives 7. These are the same levels that GerarchiaATC walks.
int LunghezzaFigli(int lunghezzaPadre) { return lunghezzaPadre + (lunghezzaPadre == 1 || lunghezzaPadre == 5 ? 2 : 1); }

std::optional<QList<NodoATC>> FigliATC(const QSqlDatabase &db, const QString &codicePadre, QString *errore)
{
    // For parent "A10" the children are the codes beginning with "A10" that have exactly 4
    // characters.
    return nodi(db, QStringLiteral("SELECT \"Codice\", \"Descrizione\", \"Intermedio\" FROM \"ATC GMP\" WHERE \"Codice\" ")
                        + Connessione::SimileA(db) + QStringLiteral(" ? AND LENGTH(\"Codice\") = ? ORDER BY \"Codice\""),
                {codicePadre + QLatin1Char('%'), LunghezzaFigli(int(codicePadre.size()))}, errore);
}

QString CodiceDaTestoNodo(const QString &testo)
{
    // "A10 - text" gives "A10"; a text without " - " comes back whole.
    const qsizetype p = testo.indexOf(QStringLiteral(" - "));
    return p < 0 ? testo : testo.left(p);
}

std::optional<QList<QPair<int, QString>>> Principi(const QSqlDatabase &db, QString *errore)
{
    return righe<QPair<int, QString>>(
        db, QStringLiteral("SELECT \"Codice\", \"Descrizione\" FROM \"Principi Attivi\" ORDER BY \"Descrizione\" ASC"), {},
        errore, [](const QSqlQuery &q) { return QPair<int, QString>(q.value(0).toInt(), q.value(1).toString()); });
}

std::optional<QList<QPair<QString, QString>>> Ditte(const QSqlDatabase &db, QString *errore)
{
    return righe<QPair<QString, QString>>(
        db, QStringLiteral("SELECT \"CodiceDitta\", \"RagioneSociale\" FROM \"Ditte Produttrici\" ORDER BY \"RagioneSociale\""),
        {}, errore, [](const QSqlQuery &q) { return QPair<QString, QString>(q.value(0).toString(), q.value(1).toString()); });
}

std::optional<QVariantMap> InfoFarmaco(const QSqlDatabase &db, qint64 codiceProdotto, QString *errore)
{
    QSqlQuery q = Connessione::Lettura(db);
    // Farmaci is joined twice more under the aliases Farmaci_1 and Farmaci_2, to fetch the names
    // of the replacing and the replaced product. Every join is LEFT, so a product whose related
    // rows are missing still comes back, with those fields null.
    if (!Connessione::Esegui(q, QStringLiteral(
        "SELECT \"Farmaci\".\"CodiceProdotto\", \"Farmaci\".\"Descrizione\", \"Farmaci\".\"ATCGMP\", \"Farmaci\".\"PrincipioAttivo\", "
        "\"Principi Attivi\".\"Descrizione\" AS \"PA\", \"Farmaci\".\"Classe\", \"Farmaci\".\"RegimeSSN\", \"Farmaci\".\"Prescrivibilita\", "
        "\"Farmaci\".\"ObbligatorietaProdotto\", \"Farmaci\".\"TipoRicetta\", \"Farmaci\".\"Prezzo\", \"Farmaci\".\"PrezzodiRimborsoMax\", "
        "\"Farmaci\".\"NotePrescrizione\", \"Farmaci\".\"TipoProdotto\", \"Farmaci\".\"Forma\", \"Ditte Produttrici\".\"RagioneSociale\", "
        "\"Farmaci\".\"TemperaturaConservazione\", \"Farmaci\".\"CaratteristicaProdotto\", \"Farmaci\".\"InCommercio\", "
        "\"Farmaci\".\"TabellaStupefacenti\", \"Farmaci\".\"Particolare\", \"Farmaci\".\"DataRitiroProdotto\", "
        "\"Farmaci\".\"MotivoRitiroProdotto\", \"Farmaci\".\"Contenitore\", \"Farmaci\".\"ProdottoSostituitoDa\", "
        "\"Farmaci\".\"SostituisceProdotto\", \"Farmaci_1\".\"Descrizione\" AS \"SostituitoDa\", "
        "\"Farmaci_2\".\"Descrizione\" AS \"Sostituisce\" "
        "FROM (((\"Farmaci\" LEFT JOIN \"Principi Attivi\" ON \"Farmaci\".\"PrincipioAttivo\" = \"Principi Attivi\".\"Codice\") "
        "LEFT JOIN \"Ditte Produttrici\" ON \"Farmaci\".\"DittaProduttrice\" = \"Ditte Produttrici\".\"CodiceDitta\") "
        "LEFT JOIN \"Farmaci\" AS \"Farmaci_1\" ON \"Farmaci\".\"ProdottoSostituitoDa\" = \"Farmaci_1\".\"CodiceProdotto\") "
        "LEFT JOIN \"Farmaci\" AS \"Farmaci_2\" ON \"Farmaci\".\"SostituisceProdotto\" = \"Farmaci_2\".\"CodiceProdotto\" "
        "WHERE \"Farmaci\".\"CodiceProdotto\" = ?"),
        {codiceProdotto}, errore))
        return std::nullopt;
    // The keys are the field names the driver reports for the select list, so the aliased columns
    // appear as PA, SostituitoDa and Sostituisce.
    QVariantMap riga;
    if (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            riga.insert(r.fieldName(i), q.value(i));
    }
    // An unknown product gives an empty map, not std::nullopt.
    return riga;
}

std::optional<QList<NodoATC>> GerarchiaATC(const QSqlDatabase &db, const QString &atc, QString *errore)
{
    QList<NodoATC> livelli;
    const QString codice = atc.trimmed();
    // For "A10BA02" the levels are "A", "A10", "A10B", "A10BA" and "A10BA02".
    for (int l : {1, 3, 4, 5, 7}) {
        // The seventh level is only read for a code of exactly seven characters; an
        // eight-character code stops after "A10BA", and a six-character one after its fifth
        // character as well.
        if (l > codice.size() || (l == 7 && codice.size() != 7))
            break;
        const auto livello = nodi(db, QStringLiteral("SELECT \"Codice\", \"Descrizione\", \"Intermedio\" FROM \"ATC GMP\" "
                                                     "WHERE \"Codice\" = ?"),
                                  {codice.left(l)}, errore);
        if (!livello)
            return std::nullopt;
        // The walk ends at the first level missing from the table, so the list holds only an
        // unbroken run of levels from the root.
        if (livello->isEmpty())
            break;
        livelli.append(livello->first());
    }
    return livelli;
}

std::optional<QStringList> RigheNota(const QSqlDatabase &db, const QString &tipo, const QString &codiceElemento, QString *errore)
{
    return righe<QString>(db, QStringLiteral("SELECT \"Testo\" FROM \"Note Generiche\" WHERE \"TipoArchivio\" = ? "
                                             "AND \"CodiceElemento\" = ? ORDER BY \"NumeroRiga\""),
                          {tipo, codiceElemento}, errore, [](const QSqlQuery &q) { return q.value(0).toString(); });
}

std::optional<QString> NotaGenerica(const QSqlDatabase &db, const QString &tipo, const QString &codiceElemento, QString *errore)
{
    const auto righe = RigheNota(db, tipo, codiceElemento, errore);
    if (!righe)
        return std::nullopt;
    // Lines are joined with no separator, so a word split across two stored lines comes back
    // whole; no lines give an empty text.
    return righe->join(QString());
}

std::optional<QString> Fonte(const QSqlDatabase &db, qint64 codiceProdotto, QString *errore)
{
    const auto testo =
        NotaGenerica(db, QString::fromLatin1(CatalogoFarmaciAperto::TipoNotaFonte), CodiceAIC(codiceProdotto), errore);
    if (!testo)
        return std::nullopt;
    // The prefix is added only when some text exists, so an empty result means no source is
    // recorded.
    return testo->isEmpty() ? QString() : QStringLiteral("Fonte: ") + *testo;
}

std::optional<QList<DoseGiornaliera>> DosiGiornaliere(const QSqlDatabase &db, const TabelleFarmadati &t, const QString &atc,
                                                      QString *errore)
{
    QList<DoseGiornaliera> dosi;
    if (atc.trimmed().isEmpty())
        return dosi;
    // The element codes start with the ATC code padded to seven characters; the two characters
    // after it, at positions 8 and 9, name the route read below.
    const QString prefisso = atc.left(7).leftJustified(7, QLatin1Char(' '));
    QSqlQuery q = Connessione::Lettura(db);
    if (!Connessione::Esegui(q, QStringLiteral("SELECT \"CodiceElemento\", \"NumeroRiga\", \"Testo\" FROM \"Note Generiche\" "
                                               "WHERE \"TipoArchivio\" = 'DD' AND \"CodiceElemento\" LIKE ? "
                                               "ORDER BY \"TipoArchivio\", \"CodiceElemento\", \"NumeroRiga\""),
                             {prefisso + QLatin1Char('%')}, errore))
        return std::nullopt;
    QString elemento;
    while (q.next()) {
        const QString e = q.value(0).toString();
        const QString testo = q.value(2).toString();
        // A new dose starts at the first row, at each change of element and at each row numbered
        // 1; any other row belongs to the dose before it.
        if (dosi.isEmpty() || e != elemento || q.value(1).toInt() == 1) {
            elemento = e;
            DoseGiornaliera d;
            bool ok = false;
            // The text is parsed with the "." decimal point; "0.5" turns into "0,500", while text
            // that is not a number is kept trimmed, as it stands.
            const double valore = pos(testo, 1, 14).trimmed().toDouble(&ok);
            d.Dose = ok ? QLocale(QLocale::Italian).toString(valore, 'f', 3) : pos(testo, 1, 14).trimmed();
            d.UM = DescrizioneDaTabella(t, pos(testo, 15, 5), 14);
            const QString via = pos(e, 8, 2);
            // A blank route leaves Via empty instead of showing a lookup of spaces.
            if (!via.trimmed().isEmpty())
                d.Via = DescrizioneDaTabella(t, via, 13);
            dosi.append(d);
        } else {
            // Only the continuation rows make up the notes; the text of a dose's first row is read
            // just for its dose and unit.
            dosi.last().Note += testo;
        }
    }
    return dosi;
}

std::optional<QString> PeriodoDopoApertura(const QSqlDatabase &db, const TabelleFarmadati &t, qint64 codiceProdotto,
                                           QString *errore)
{
    // With no ORDER BY, when several elements match, the text comes from whichever row the
    // database returns first.
    const auto testo = primo(db, QStringLiteral("SELECT \"Testo\" FROM \"Note Generiche\" WHERE \"TipoArchivio\" = 'DA' "
                                                "AND \"CodiceElemento\" LIKE ? AND \"NumeroRiga\" = 3"),
                             {CodiceAIC(codiceProdotto) + QLatin1Char('%')}, errore);
    if (!testo)
        return std::nullopt;
    // The first two characters are looked up under index 19, table type "03".
    return testo->isEmpty() ? QString() : DescrizioneDaTabella(t, pos(*testo, 1, 2), 19);
}

QString PrezzoRegionale(const QString &testo)
{
    // Positions 25 to 29 hold the integer part and 30 to 32 the decimals: "00012" and "500" give
    // "12,500".
    const QString intero = pos(testo, 25, 5);
    QString senzaZeri = intero;
    // At least one digit is kept, so "00000" gives "0".
    while (senzaZeri.size() > 1 && senzaZeri.startsWith(QLatin1Char('0')))
        senzaZeri.remove(0, 1);
    return senzaZeri + QLatin1Char(',') + pos(testo, 30, 3);
}

DatiRegionali DecodificaDR(const QString &testo, const TabelleFarmadati &t)
{
    // Each field follows a one-character flag; only "S" enables it, and a disabled field stays
    // empty.
    auto attivo = [&](int p) { return pos(testo, p, 1) == QLatin1String("S"); };
    DatiRegionali d;
    d.EntrataInVigore = dataDaYMD(pos(testo, 1, 8));
    if (attivo(9)) {
        d.RegimeSSN = DescrizioneDaTabella(t, pos(testo, 10, 2), 0);
        d.Classe = pos(testo, 12, 2).trimmed();
    }
    if (attivo(14))
        d.Prescrivibilita = DescrizioneDaTabella(t, pos(testo, 15, 2), 1);
    if (attivo(17))
        d.Ricetta = DescrizioneDaTabella(t, pos(testo, 18, 2), 2);
    if (attivo(20))
        d.NotaAIFA = DescrizioneDaTabella(t, pos(testo, 21, 3), 3);
    // The flag at 24 is followed by the price at positions 25 to 32, read by PrezzoRegionale.
    if (attivo(24))
        d.Prezzo = PrezzoRegionale(testo);
    if (attivo(41))
        d.Particolarita = DescrizioneDaTabella(t, pos(testo, 42, 2), 11);
    return d;
}

std::optional<QList<QPair<int, QString>>> RegioniConDati(const QSqlDatabase &db, qint64 codiceProdotto, QString *errore)
{
    const auto elementi = righe<QString>(db, QStringLiteral("SELECT \"CodiceElemento\" FROM \"Note Generiche\" "
                                                            "WHERE \"TipoArchivio\" = 'DR' AND \"CodiceElemento\" LIKE ? "
                                                            "ORDER BY \"CodiceElemento\""),
                                         {CodiceAIC(codiceProdotto) + QLatin1Char('%')}, errore,
                                         [](const QSqlQuery &q) { return q.value(0).toString(); });
    if (!elementi)
        return std::nullopt;
    QList<int> codici;
    for (const QString &e : *elementi) {
        // After the nine-digit product code, positions 10 to 13 hold the region, as TestoDR writes
        // it: "05  " gives 5.
        const int r = pos(e, 10, 4).trimmed().toInt();
        // Codes are kept once each, in their first-seen order, so every region costs exactly one
        // name lookup.
        if (!codici.contains(r))
            codici << r;
    }
    QList<QPair<int, QString>> regioni;
    for (int r : std::as_const(codici)) {
        const auto nome = primo(db, QStringLiteral("SELECT \"Regione\" FROM \"Regioni\" WHERE \"IDRegione\" = ?"), {r}, errore);
        // A single failed lookup fails the whole list.
        if (!nome)
            return std::nullopt;
        // A region missing from "Regioni" is listed under its number.
        regioni.append({r, nome->isEmpty() ? QString::number(r) : *nome});
    }
    std::sort(regioni.begin(), regioni.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    return regioni;
}

std::optional<QString> TestoDR(const QSqlDatabase &db, qint64 codiceProdotto, int regione, QString *errore)
{
    // For product 12345 and region 5 the element is "00001234505  ": nine digits, two region
    // digits and two spaces.
    const QString elemento = CodiceAIC(codiceProdotto) + QStringLiteral("%1  ").arg(regione, 2, 10, QLatin1Char('0'));
    const auto righe = RigheNota(db, QStringLiteral("DR"), elemento, errore);
    if (!righe)
        return std::nullopt;
    // Only the region's first line is returned; DecodificaDR reads it.
    return righe->isEmpty() ? QString() : righe->first();
}

MisuraDoping DecodificaDP(const QString &testo, const TabelleFarmadati &t)
{
    MisuraDoping m;
    // The label is positions 9 and 10 followed by the date at 1 to 8; an invalid date leaves the
    // label ending in a space.
    m.Etichetta = pos(testo, 9, 2).trimmed() + QLatin1Char(' ') + dataDaYMD(pos(testo, 1, 8));
    m.Fonte = DescrizioneDaTabella(t, pos(testo, 11, 2), 16) + QStringLiteral(" n. ") + pos(testo, 13, 3).trimmed()
              + QStringLiteral(" del ") + pos(testo, 16, 4).trimmed();
    m.Riferimento = pos(testo, 20, 10).trimmed();
    // Three class and note pairs at 30, 36 and 42, each a three-character class with its
    // three-character note after it; the lists always get three entries, empty where a code is not
    // in the tables.
    for (int p : {30, 36, 42}) {
        m.Classi << DescrizioneDaTabella(t, pos(testo, p, 3), 17);
        m.Note << DescrizioneDaTabella(t, pos(testo, p + 3, 3), 18);
    }
    return m;
}

std::optional<QList<MisuraDoping>> Doping(const QSqlDatabase &db, const TabelleFarmadati &t, qint64 codiceProdotto,
                                          QString *errore)
{
    return righe<MisuraDoping>(db, QStringLiteral("SELECT \"Testo\" FROM \"Note Generiche\" WHERE \"TipoArchivio\" = 'DP' "
                                                  "AND \"CodiceElemento\" LIKE ? ORDER BY \"NumeroRiga\""),
                               {CodiceAIC(codiceProdotto) + QLatin1Char('%')}, errore,
                               [&t](const QSqlQuery &q) { return DecodificaDP(q.value(0).toString(), t); });
}

std::optional<QList<Interazione>> Interazioni(const QSqlDatabase &db, int principio, QString *errore)
{
    // Each interaction is stored once with its two principles in either column; the two halves of
    // the UNION return the other principle whichever side the given one is on. ORDER BY 2 sorts by
    // that principle's name, and UNION drops identical rows.
    return righe<Interazione>(db, QStringLiteral(
        "SELECT \"Interazioni\".\"CodicePrincipio1\" AS \"Altro\", \"Principi Attivi\".\"Descrizione\" AS \"Nome\", "
        "\"Interazioni\".\"Descrizione\" AS \"Testo\" FROM \"Interazioni\" LEFT JOIN \"Principi Attivi\" "
        "ON \"Interazioni\".\"CodicePrincipio1\" = \"Principi Attivi\".\"Codice\" WHERE \"Interazioni\".\"CodicePrincipio2\" = ? "
        "UNION SELECT \"Interazioni\".\"CodicePrincipio2\", \"Principi Attivi\".\"Descrizione\", \"Interazioni\".\"Descrizione\" "
        "FROM \"Interazioni\" LEFT JOIN \"Principi Attivi\" ON \"Interazioni\".\"CodicePrincipio2\" = \"Principi Attivi\".\"Codice\" "
        "WHERE \"Interazioni\".\"CodicePrincipio1\" = ? ORDER BY 2"),
        {principio, principio}, errore, [](const QSqlQuery &q) {
            return Interazione{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
        });
}

std::optional<QString> Monografia(const QSqlDatabase &db, qint64 codiceProdotto, QString *errore)
{
    QSqlQuery q = Connessione::Lettura(db);
    if (!Connessione::Esegui(q, QStringLiteral(
        "SELECT \"Monografie Foglietti\".\"CodiceSezione\", \"Monografie Sezioni\".\"Descrizione\", \"Monografie Foglietti\".\"Testo\" "
        "FROM (\"Monografie Prodotti\" JOIN \"Monografie Foglietti\" "
        "ON \"Monografie Prodotti\".\"CodiceMonografia\" = \"Monografie Foglietti\".\"CodiceMonografia\") "
        "LEFT JOIN \"Monografie Sezioni\" ON \"Monografie Foglietti\".\"CodiceSezione\" = \"Monografie Sezioni\".\"CodiceSezione\" "
        "WHERE \"Monografie Prodotti\".\"CodiceProdotto\" = ? "
        "ORDER BY \"Monografie Foglietti\".\"CodiceSezione\", \"Monografie Foglietti\".\"NumeroLinea\""),
        {codiceProdotto}, errore))
        return std::nullopt;
    // prima holds off the closing of a paragraph until a section has begun, so the HTML never
    // opens with an empty paragraph; with no rows the result is an empty text.
    QString html, paragrafo, sezione;
    bool prima = true, aCapo = false;
    // Writes the gathered lines as one escaped paragraph, followed by an empty paragraph as a
    // spacer.
    auto chiudi = [&] {
        if (!prima)
            html += QStringLiteral("<p>") + paragrafo.toHtmlEscaped() + QStringLiteral("</p><p></p>");
        paragrafo.clear();
    };
    while (q.next()) {
        const QString s = q.value(0).toString();
        if (prima || s != sezione) {
            chiudi();
            sezione = s;
            prima = false;
            html += QStringLiteral("<p><b>") + q.value(1).toString().toHtmlEscaped() + QStringLiteral("</b></p>");
            // A hyphen at the end of the previous section must not glue its last word to this
            // section's first line.
            aCapo = false;
        }
        QString riga = q.value(2).toString().trimmed();
        // The stored lines are trimmed: a word goes on across a line only after a hyphen.
        if (!paragrafo.isEmpty() && !aCapo)
            paragrafo += QLatin1Char(' ');
        // The hyphen is dropped and the next line joins with no space: "infor-" followed by
        // "mazione" becomes "informazione".
        aCapo = riga.endsWith(QLatin1Char('-'));
        if (aCapo)
            riga.chop(1);
        paragrafo += riga;
    }
    chiudi();
    return html;
}

std::optional<QList<Composizione>> Composizioni(const QSqlDatabase &db, const TabelleFarmadati &t, qint64 codiceProdotto,
                                                const QString &forma, QString *errore)
{
    QList<Composizione> l;
    QSqlQuery q = Connessione::Lettura(db);
    if (!Connessione::Esegui(q, QStringLiteral(
        "SELECT \"Principi Attivi\".\"Descrizione\", \"Unita\", \"QuantitaCapacita\", \"UMCapacita\", \"QuantitaGrammatura\", "
        "\"UMGrammatura\", \"Percentuale\" FROM \"UnitaCapacitaGrammatura\" LEFT JOIN \"Principi Attivi\" "
        "ON \"UnitaCapacitaGrammatura\".\"PrincipioAttivo\" = \"Principi Attivi\".\"Codice\" "
        "WHERE \"UnitaCapacitaGrammatura\".\"CodiceProdotto\" = ?"),
        {codiceProdotto}, errore))
        return std::nullopt;
    // Quantities are written with the Italian decimal comma.
    const QLocale it(QLocale::Italian);
    auto quantita = [&](const QVariant &v, const QString &um) {
        // A zero, negative or missing quantity shows as an empty text, with its unit left out.
        return v.toDouble() > 0 ? it.toString(v.toDouble()) + QLatin1Char(' ') + um.trimmed() : QString();
    };
    // The form is looked up once, under index 7, and reused for every row.
    const QString testoForma = DescrizioneDaTabella(t, forma, 7);
    while (q.next()) {
        Composizione c;
        c.Principio = q.value(0).toString();
        c.Capacita = quantita(q.value(2), q.value(3).toString());
        c.Grammatura = quantita(q.value(4), q.value(5).toString());
        c.Percentuale = q.value(6).toDouble() > 0 ? it.toString(q.value(6).toDouble()) : QString();
        // The count comes first and the form's description after it, as in "20 " followed by that
        // description; a count of zero or less leaves it empty.
        c.Forma = q.value(1).toInt() > 0 ? QString::number(q.value(1).toInt()) + QLatin1Char(' ') + testoForma : QString();
        l.append(c);
    }
    return l;
}

std::optional<int> RegioneMedico(const QSqlDatabase &db, int IDMedico, QString *errore)
{
    QSqlQuery q = Connessione::Lettura(db);
    if (!Connessione::Esegui(q, QStringLiteral("SELECT \"IDRegioneConvenzionato\" FROM \"Medici\" WHERE \"IDMedico\" = ?"),
                             {IDMedico}, errore))
        return std::nullopt;
    // An unknown doctor, or a NULL region, gives 0, where a failed query gives std::nullopt.
    return q.next() ? q.value(0).toInt() : 0;
}

std::optional<QString> DataAggiornamento(const QSqlDatabase &db, QString *errore)
{
    return primo(db, QStringLiteral("SELECT \"BDF_Data\" FROM \"Versione\""), {}, errore);
}
}

// ---- ModelloFarmaci ---------------------------------------------------------------

ModelloFarmaci::ModelloFarmaci(QObject *parent) : QAbstractTableModel(parent) {}

// The column count depends on m_mostraATC, so the view has to be reset.
void ModelloFarmaci::MostraATC(bool mostra)
{
    beginResetModel();
    m_mostraATC = mostra;
    endResetModel();
}

void ModelloFarmaci::Svuota()
{
    beginResetModel();
    // Replacing the query releases the previous search's result set.
    m_query = QSqlQuery();
    m_righe.clear();
    m_altre = false;
    m_aperto = false;
    endResetModel();
}

bool ModelloFarmaci::Esegui(const QSqlDatabase &db, const CatalogoFarmaci::Criteri &criteri, QString *errore)
{
    beginResetModel();
    m_righe.clear();
    m_query = Connessione::Lettura(db);
    QVariantList valori;
    const QString sql = CatalogoFarmaci::Sql(db, criteri, &valori);
    const bool riuscito = Connessione::Esegui(m_query, sql, valori, errore);
    m_aperto = riuscito;
    // m_altre is raised before the first read; leggi lowers it as soon as the rows run out, even
    // within the first 60.
    m_altre = riuscito;
    if (riuscito)
        m_righe = leggi(60);   // a screenful at once, the rest as the view scrolls
    endResetModel();
    return riuscito;
}

QList<ModelloFarmaci::Riga> ModelloFarmaci::leggi(int quante)
{
    QList<Riga> righe;
    for (int n = 0; n < quante; ++n) {
        // At the end of the results the query is finished, releasing its result, and canFetchMore
        // turns false.
        if (!m_query.next()) {
            m_altre = false;
            m_query.finish();
            break;
        }
        const QString descrizione = m_query.value(1).toString();
        // The value indices follow the column order of CatalogoFarmaci::Sql: price is column 3,
        // class 4 and ATC 5.
        righe.append({m_query.value(0).toLongLong(), descrizione, FormattaNomeFarmaco(descrizione),
                      m_query.value(2).toString(), m_query.value(4).toString(), m_query.value(5).toString(),
                      m_query.value(3)});
    }
    return righe;
}

// Out-of-range rows give 0 and an empty text instead of failing.
qint64 ModelloFarmaci::CodiceProdotto(int riga) const { return riga >= 0 && riga < m_righe.size() ? m_righe.at(riga).codice : 0; }
QString ModelloFarmaci::Descrizione(int riga) const { return riga >= 0 && riga < m_righe.size() ? m_righe.at(riga).descrizione : QString(); }

int ModelloFarmaci::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_righe.size()); }
// The ATC column is the last one, so hiding it shifts no other column.
int ModelloFarmaci::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : (m_mostraATC ? 5 : 4); }

QVariant ModelloFarmaci::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_righe.size())
        return {};
    const Riga &r = m_righe.at(index.row());
    if (role == Qt::CheckStateRole && index.column() == colRicetta)
        return m_tabelle && m_tabelle->Ricetta(r.tipoRicetta) ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole && index.column() == colPrezzo)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case colFarmaco: return r.formattato;
    // A NULL price shows as empty, not as zero.
    case colPrezzo: return r.prezzo.isNull() ? QString() : FormattaEuro(r.prezzo.toLongLong());
    case colClasse: return r.classe;
    case colATC: return r.atc;
    default: return {};
    }
}

QVariant ModelloFarmaci::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const titoli[] = {"Farmaco", "Ricetta", "Prezzo", "Cl.", "ATC/GMP"};
    // The titles are in column order; the fifth exists even while the ATC column is hidden, when
    // the view asks for only four.
    return section >= 0 && section < 5 ? QString::fromLatin1(titoli[section]) : QVariant();
}

bool ModelloFarmaci::canFetchMore(const QModelIndex &parent) const { return !parent.isValid() && m_altre; }

void ModelloFarmaci::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_altre)
        return;
    // A batch of 200 rows; an empty batch inserts nothing, since leggi has already lowered
    // m_altre.
    const QList<Riga> nuove = leggi(200);
    if (nuove.isEmpty())
        return;
    // With 60 rows shown and 200 read, rows 60 to 259 are announced.
    beginInsertRows(QModelIndex(), int(m_righe.size()), int(m_righe.size() + nuove.size()) - 1);
    m_righe += nuove;
    endInsertRows();
}
