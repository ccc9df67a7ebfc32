/*
 * Reads the drug supplier's fixed-width text files into the catalogue database, and builds a copy
 * of that database that is swapped in with one rename. The first line of a file picks its kind.
 * Each line is converted byte for byte to text, matched to a Layout whose Campo extractors cut
 * 1-based column ranges into values, and applied by Importatore::importaTesto with prepared
 * insert, update, delete or upsert statements inside one transaction per file; refused lines go to
 * RigheFallite. A complete import empties each table once and keeps expected row counts, which
 * VerificaConteggi later compares together with the line counts declared by the check files.
 * Ricostruzione needs Inizia (lock and copy), then writes through Database(), then Verifica and
 * Sostituisci, with Abbandona (also run by the destructor) dropping a copy that was never swapped
 * in.
 */
#include "data/ImportaFarmadati.h"

#include "core/Orologio.h"
#include "data/BloccoArchivio.h"
#include "data/CatalogoFarmaciAperto.h"
#include "data/Compattazione.h"
#include "data/Connessione.h"
#include "data/SqlTransaction.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <memory>

namespace Farmadati {

namespace {

// Sets the message only when the caller passed somewhere to put it, and always returns false, so
// every failure path can end in "return fallisci(...)".
bool fallisci(QString *errore, const QString &testo)
{
    if (errore)
        *errore = testo;
    return false;
}

// Characters at the 1-based positions of the supplier's layouts. Views, so that a
// field costs one allocation at most (the import reads millions of them).
QString pos(const QString &r, int da, int a) { return r.mid(da - 1, a - da + 1); }
// Trimmed view of positions da..a, both counted from 1: for da = 4 and a = 12 it is mid(3, 9), the
// characters at indices 3 to 11.
QStringView vista(const QString &r, int da, int a) { return QStringView(r).mid(da - 1, a - da + 1).trimmed(); }
QString testo(const QString &r, int da, int a) { return vista(r, da, a).toString(); }

// A null QVariant that still carries the string type, so isValid() is true: it means "blank field,
// store NULL". An invalid QVariant means instead "unreadable field", and it refuses the whole
// line.
QVariant nullo() { return QVariant(QMetaType::fromType<QString>()); }
QVariant testoONull(const QString &s) { return s.isEmpty() ? nullo() : QVariant(s); }
// Trimmed text of the field, or the typed null when the field is blank.
QVariant tr(const QString &r, int da, int a)
{
    const QStringView v = vista(r, da, a);
    return v.isEmpty() ? nullo() : QVariant(v.toString());
}
// Like tr, but the text goes through Capitalizzato, so "  ACIDO FOLICO" is stored as "Acido
// folico".
QVariant cap(const QString &r, int da, int a)
{
    const QStringView v = vista(r, da, a);
    return v.isEmpty() ? nullo() : QVariant(Capitalizzato(v.toString()));
}
// Lowercased text or typed null; used for the web and mail addresses of the makers.
QVariant min(const QString &r, int da, int a) { return testoONull(testo(r, da, a).toLower()); }

// A number field; -1 (or null) when blank; invalid QVariant when it is not a number.
QVariant intero(const QString &r, int da, int a, QVariant seVuoto = QVariant(qint64(-1)))
{
    // Three outcomes: blank gives seVuoto, digits give a 64-bit number (" 42" gives 42), anything
    // else ("4x") gives an invalid QVariant that refuses the line. Key fields pass QVariant() as
    // seVuoto, so a blank key is refused as well.
    const QStringView t = vista(r, da, a);
    if (t.isEmpty())
        return seVuoto;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    return ok ? QVariant(v) : QVariant();
}

// The makers' codes compare as numbers in the supplier's data ("0012" is "12").
QVariant codiceDitta(const QString &r, int da, int a)
{
    // Leading zeros go only when the whole field is digits, and one digit always stays: "0012"
    // gives "12", "0000" gives "0", while "A012" stays as it is.
    QStringView t = vista(r, da, a);
    if (!t.isEmpty() && std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c.isDigit(); })) {
        while (t.size() > 1 && t.startsWith(QLatin1Char('0')))
            t = t.mid(1);
    }
    return t.isEmpty() ? nullo() : QVariant(t.toString());
}

// YYYYMMDD, read by hand: QDate::fromString with a format is slow for a million lines.
QDate dataYMD(QStringView t)
{
    // Any text that is not exactly eight characters, or has a non-digit part, gives an invalid
    // date. So does a month or day out of range, because QDate itself rejects it.
    if (t.size() != 8)
        return {};
    bool ok1 = false, ok2 = false, ok3 = false;
    const int y = t.mid(0, 4).toInt(&ok1), m = t.mid(4, 2).toInt(&ok2), g = t.mid(6, 2).toInt(&ok3);
    return ok1 && ok2 && ok3 ? QDate(y, m, g) : QDate();
}

// Reads eight characters without trimming. A blank field, or one starting with '0' such as
// "00000000", stores NULL. A field that is not a real YYYYMMDD date is invalid and refuses the
// line; a good one is stored as ISO text.
QVariant data(const QString &r, int da)
{
    const QStringView t = QStringView(r).mid(da - 1, 8);
    if (t.trimmed().isEmpty() || t.startsWith(QLatin1Char('0')))
        return nullo();
    const QDate d = dataYMD(t);
    return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
}

// The digits hold an implied number of decimals: "12345" with 4 decimals gives 1.2345. A blank
// field gives 0.0, not NULL.
QVariant decimale(const QString &r, int da, int a, int decimali)
{
    const QStringView t = vista(r, da, a);
    if (t.isEmpty())
        return QVariant(0.0);
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    return ok ? QVariant(double(v) / std::pow(10.0, decimali)) : QVariant();
}

// A price field N5.3 in ten-thousandths of a euro.
QVariant euro(const QString &r, int da, int a)
{
    // ok starts true only for a blank field, so blank gives 0 while a non-numeric field stays
    // invalid. The thousandths of a euro become ten-thousandths: "00001500" gives 15000, which is
    // 1.5 euro.
    const QStringView t = vista(r, da, a);
    bool ok = t.isEmpty();
    const qint64 v = t.isEmpty() ? 0 : t.toLongLong(&ok);
    return ok ? QVariant(v * 10) : QVariant();
}

using Estrattore = std::function<QVariant(const QString &)>;
// One column of a layout: its name in the table, and the extractor that turns a whole converted
// line into its value, a typed null, or an invalid QVariant that refuses the line.
struct Campo
{
    QString colonna;
    Estrattore valore;
};

// One record kind: its table, key columns (the first campi), the other columns,
// and where the operation code stands.
struct Layout
{
    QString tabella;
    int larghezza = 0;                            // a shorter line lacks fields: refused
    // How many of the leading campi form the key: prepara puts them in the WHERE clauses, and
    // importaTesto refuses a line whose key value is null.
    int chiavi = 1;
    QList<Campo> campi;
    // 1-based position of the operation character: 'A' deletes, 'I' inserts or replaces, any other
    // character updates.
    int posizioneOperazione = 3;
    std::function<bool(const QString &)> salta;   // lines the layout leaves out
    bool chiaveUnica = true;                      // the key columns are the table's key
};

// Built once on first use. The aggregate is positional: table, width 607, one key column, the
// fields, the operation at position 3, then the skip rule. The Prezzo field reads today's date at
// each extraction, so the price depends on the day of the import.
const Layout &layoutProdotti()
{
    static const Layout l = {
        QStringLiteral("Farmaci"), 607, 1,
        {
            {QStringLiteral("CodiceProdotto"), [](const QString &r) { return intero(r, 4, 12, QVariant()); }},
            {QStringLiteral("Descrizione"), [](const QString &r) { return cap(r, 63, 92); }},
            {QStringLiteral("DescrizionePiegata"), [](const QString &r) { return testoONull(Connessione::Piega(testo(r, 63, 92))); }},
            {QStringLiteral("Prezzo"), [](const QString &r) { return QVariant(PrezzoProdotto(r, Orologio::Oggi())); }},
            {QStringLiteral("DittaProduttrice"), [](const QString &r) { return codiceDitta(r, 242, 245); }},
            {QStringLiteral("ATCGMP"), [](const QString &r) { return tr(r, 286, 292); }},
            {QStringLiteral("PrincipioAttivo"), [](const QString &r) { return intero(r, 297, 302); }},
            {QStringLiteral("InCommercio"), [](const QString &r) { return tr(r, 319, 319); }},
            {QStringLiteral("ProdottoSostituitoDa"), [](const QString &r) { return intero(r, 320, 328); }},
            {QStringLiteral("SostituisceProdotto"), [](const QString &r) { return intero(r, 333, 341); }},
            {QStringLiteral("RegimeSSN"), [](const QString &r) { return tr(r, 405, 406); }},
            {QStringLiteral("Classe"), [](const QString &r) { return testoONull(pos(r, 407, 408).remove(QLatin1Char(' '))); }},
            {QStringLiteral("Prescrivibilita"), [](const QString &r) { return tr(r, 429, 430); }},
            {QStringLiteral("TipoRicetta"), [](const QString &r) { return tr(r, 449, 450); }},
            {QStringLiteral("NotePrescrizione"), [](const QString &r) { return tr(r, 469, 471); }},
            {QStringLiteral("TipoProdotto"), [](const QString &r) { return tr(r, 483, 484); }},
            {QStringLiteral("CaratteristicaProdotto"), [](const QString &r) { return tr(r, 485, 486); }},
            {QStringLiteral("ObbligatorietaProdotto"), [](const QString &r) { return tr(r, 487, 488); }},
            {QStringLiteral("Forma"), [](const QString &r) { return tr(r, 489, 490); }},
            {QStringLiteral("Contenitore"), [](const QString &r) { return tr(r, 491, 492); }},
            {QStringLiteral("TabellaStupefacenti"), [](const QString &r) { return tr(r, 493, 494); }},
            {QStringLiteral("TemperaturaConservazione"), [](const QString &r) { return tr(r, 497, 498); }},
            {QStringLiteral("Particolare"), [](const QString &r) { return tr(r, 505, 506); }},
            {QStringLiteral("DataRitiroProdotto"), [](const QString &r) { return data(r, 545); }},
            {QStringLiteral("MotivoRitiroProdotto"), [](const QString &r) { return tr(r, 553, 554); }},
            {QStringLiteral("PrezzodiRimborsoMax"), [](const QString &r) { return euro(r, 600, 607); }},
            {QStringLiteral("TipoFarmaco"), [](const QString &r) -> QVariant {
                 // A non-empty pos(r, 483, 483) means the line reaches position 483, and r.at(482)
                 // is that character. D to H and O give "1", I, P and R give "2", any other gives
                 // "3".
                 const QChar t = pos(r, 483, 483).isEmpty() ? QChar() : r.at(482);
                 if (t >= u'D' && t <= u'H')
                     return QStringLiteral("1");
                 if (t == u'O')
                     return QStringLiteral("1");
                 if (t == u'I' || t == u'P' || t == u'R')
                     return QStringLiteral("2");
                 return QStringLiteral("3");
             }},
        },
        3,
        [](const QString &r) {
            // Products whose type starts with M, T, V, W or Y are left out; importaTesto still
            // counts them as written.
            const QString t = pos(r, 483, 483);
            return !t.isEmpty() && QStringLiteral("MTVWY").contains(t.at(0));
        }};
    return l;
}

// The key is the six-digit code at 4-9; a blank code is refused, because intero gets QVariant() as
// its value for blanks.
const Layout &layoutPrincipi()
{
    static const Layout l = {QStringLiteral("Principi Attivi"), 209, 1,
                             {{QStringLiteral("Codice"), [](const QString &r) { return intero(r, 4, 9, QVariant()); }},
                              {QStringLiteral("Descrizione"), [](const QString &r) { return cap(r, 10, 209); }}}};
    return l;
}

const Layout &layoutDitte()
{
    // The maker's code is normalised like the Farmaci.DittaProduttrice column, so both compare
    // alike. A blank CAP gives a typed integer null, not -1, and the asterisks are removed from
    // the company name.
    static const Layout l = {
        QStringLiteral("Ditte Produttrici"), 252, 1,
        {{QStringLiteral("CodiceDitta"), [](const QString &r) { return codiceDitta(r, 4, 9); }},
         {QStringLiteral("RagioneSociale"), [](const QString &r) { return testoONull(Capitalizzato(testo(r, 10, 39).remove(QLatin1Char('*')))); }},
         {QStringLiteral("IndirizzoWeb"), [](const QString &r) { return min(r, 56, 105); }},
         {QStringLiteral("TipoIndirizzo"), [](const QString &r) { return cap(r, 106, 130); }},
         {QStringLiteral("Indirizzo"), [](const QString &r) { return cap(r, 131, 160); }},
         {QStringLiteral("CAP"), [](const QString &r) { return intero(r, 161, 165, QVariant(QMetaType::fromType<int>())); }},
         {QStringLiteral("Citta"), [](const QString &r) { return cap(r, 166, 190); }},
         {QStringLiteral("Provincia"), [](const QString &r) { return tr(r, 191, 192); }},
         {QStringLiteral("Telefono"), [](const QString &r) { return tr(r, 193, 207); }},
         {QStringLiteral("Fax"), [](const QString &r) { return tr(r, 208, 222); }},
         {QStringLiteral("Email"), [](const QString &r) { return min(r, 223, 252); }}}};
    return l;
}

const Layout &layoutATC()
{
    // The key is the code at 4-10; the Intermedio column is not filled here but by
    // ricalcolaIntermedi after the file.
    static const Layout l = {QStringLiteral("ATC GMP"), 70, 1,
                             {{QStringLiteral("Codice"), [](const QString &r) { return tr(r, 4, 10); }},
                              {QStringLiteral("Descrizione"), [](const QString &r) { return cap(r, 11, 70); }}}};
    return l;
}

const Layout &layoutTabelle()
{
    // Keyed on the table kind and the element code together; ElementoAttivo is 1 only for "S", and
    // 0 for any other character or a blank.
    static const Layout l = {QStringLiteral("Tabelle"), 462, 2,
                             {{QStringLiteral("TipoTabella"), [](const QString &r) { return tr(r, 4, 5); }},
                              {QStringLiteral("CodiceElemento"), [](const QString &r) { return tr(r, 6, 11); }},
                              {QStringLiteral("Descrizione"), [](const QString &r) { return cap(r, 12, 41); }},
                              {QStringLiteral("DescrizioneEstesa"), [](const QString &r) { return cap(r, 42, 161); }},
                              {QStringLiteral("ElementoAttivo"), [](const QString &r) { return QVariant(pos(r, 162, 162) == QLatin1String("S") ? 1 : 0); }},
                              {QStringLiteral("Dati"), [](const QString &r) { return tr(r, 163, 462); }}}};
    return l;
}

// "DR": product code (10-18), then the region field (6-9), 13 characters kept whole;
// the other kinds 6-18 without the blanks at the end. The text keeps its leading
// blanks: its layouts count positions.
const Layout &layoutNote()
{
    // Three key columns: archive kind, element code and line number. A blank line number gives -1,
    // which is not null, so such a line is still accepted.
    static const Layout l = {
        QStringLiteral("Note Generiche"), 82, 3,
        {{QStringLiteral("TipoArchivio"), [](const QString &r) { return tr(r, 4, 5); }},
         {QStringLiteral("CodiceElemento"), [](const QString &r) -> QVariant {
              // Example: the product code at 10-18 (nine characters) followed by the region field
              // at 6-9 (four characters) gives a 13-character key, blanks included.
              if (pos(r, 4, 5) == QLatin1String("DR"))
                  return pos(r, 10, 18) + pos(r, 6, 9);
              // Only blanks at the end are chopped, so a code keeps its leading blanks.
              QString e = pos(r, 6, 18);
              while (e.endsWith(QLatin1Char(' ')))
                  e.chop(1);
              return e;
          }},
         {QStringLiteral("NumeroRiga"), [](const QString &r) { return intero(r, 19, 22); }},
         {QStringLiteral("Testo"), [](const QString &r) -> QVariant {
              // Only the blanks at the end are removed; the leading ones stay because the text
              // relies on its positions.
              QString t = pos(r, 23, 82);
              while (t.endsWith(QLatin1Char(' ')))
                  t.chop(1);
              return t;
          }}}};
    return l;
}

const Layout &layoutSezioni()
{
    // One record kind of the monograph file, picked by the "SZ" prefix in layoutRiga.
    static const Layout l = {QStringLiteral("Monografie Sezioni"), 39, 1,
                             {{QStringLiteral("CodiceSezione"), [](const QString &r) { return tr(r, 4, 4); }},
                              {QStringLiteral("Descrizione"), [](const QString &r) { return cap(r, 5, 39); }}}};
    return l;
}

const Layout &layoutMonografieProdotti()
{
    // The "PR" record kind: a product code (blank refused) and its monograph number (blank gives
    // -1).
    static const Layout l = {QStringLiteral("Monografie Prodotti"), 21, 1,
                             {{QStringLiteral("CodiceProdotto"), [](const QString &r) { return intero(r, 4, 12, QVariant()); }},
                              {QStringLiteral("CodiceMonografia"), [](const QString &r) { return intero(r, 17, 21); }}}};
    return l;
}

const Layout &layoutFoglietti()
{
    // The "FG" record kind: monograph, section and line number form the key, and each row holds
    // one line of text.
    static const Layout l = {QStringLiteral("Monografie Foglietti"), 81, 3,
                             {{QStringLiteral("CodiceMonografia"), [](const QString &r) { return intero(r, 4, 8, QVariant()); }},
                              {QStringLiteral("CodiceSezione"), [](const QString &r) { return tr(r, 9, 9); }},
                              {QStringLiteral("NumeroLinea"), [](const QString &r) { return intero(r, 10, 11, QVariant()); }},
                              {QStringLiteral("Testo"), [](const QString &r) { return tr(r, 12, 81); }}}};
    return l;
}

const Layout &layoutGrammature()
{
    // Keyed on product and principle. A blank Unita is 0; the quantities have four implied
    // decimals and the percentage five: "0012345" at 69-75 gives 0.12345.
    static const Layout l = {
        QStringLiteral("UnitaCapacitaGrammatura"), 75, 2,
        {{QStringLiteral("CodiceProdotto"), [](const QString &r) { return intero(r, 4, 12, QVariant()); }},
         {QStringLiteral("PrincipioAttivo"), [](const QString &r) { return intero(r, 17, 22, QVariant()); }},
         {QStringLiteral("Unita"), [](const QString &r) { return intero(r, 23, 30, QVariant(0)); }},
         {QStringLiteral("QuantitaCapacita"), [](const QString &r) { return decimale(r, 31, 44, 4); }},
         {QStringLiteral("UMCapacita"), [](const QString &r) { return tr(r, 45, 49); }},
         {QStringLiteral("QuantitaGrammatura"), [](const QString &r) { return decimale(r, 50, 63, 4); }},
         {QStringLiteral("UMGrammatura"), [](const QString &r) { return tr(r, 64, 68); }},
         {QStringLiteral("Percentuale"), [](const QString &r) { return decimale(r, 69, 75, 5); }}}};
    return l;
}

// The interactions record has its first principle at 2-7, so the operation code
// cannot stand at 3 as in the other kinds: here it is the first character (the
// layout does not say; this is our choice).
const Layout &layoutInterazioni()
{
    // Positional tail: the operation at position 1, no skip rule, and chiaveUnica false. So no
    // upsert is prepared, and "I" runs as an update followed, when no row matched, by an insert.
    static const Layout l = {QStringLiteral("Interazioni"), 215, 2,
                             {{QStringLiteral("CodicePrincipio1"), [](const QString &r) { return intero(r, 2, 7, QVariant()); }},
                              {QStringLiteral("CodicePrincipio2"), [](const QString &r) { return intero(r, 8, 13, QVariant()); }},
                              {QStringLiteral("Descrizione"), [](const QString &r) { return cap(r, 16, 215); }}},
                             1, {}, false};
    return l;
}

// Most kinds have one layout. A monograph file mixes three record kinds, chosen line by line by
// the first two characters; any other prefix gives nullptr, which importaTesto reports as an
// unknown record kind.
const Layout *layoutRiga(Tipo tipo, const QString &riga)
{
    switch (tipo) {
    case Tipo::Prodotti: return &layoutProdotti();
    case Tipo::Principi: return &layoutPrincipi();
    case Tipo::Ditte: return &layoutDitte();
    case Tipo::ATC: return &layoutATC();
    case Tipo::Tabelle: return &layoutTabelle();
    case Tipo::Note: return &layoutNote();
    case Tipo::Grammature: return &layoutGrammature();
    case Tipo::Interazioni: return &layoutInterazioni();
    case Tipo::Monografie: {
        const QString k = riga.left(2);
        if (k == QLatin1String("SZ"))
            return &layoutSezioni();
        if (k == QLatin1String("PR"))
            return &layoutMonografieProdotti();
        if (k == QLatin1String("FG"))
            return &layoutFoglietti();
        return nullptr;
    }
    default: return nullptr;
    }
}

// What makes a line unreadable before any field is looked at: shorter than its
// layout (the missing fields would read as blanks: a product without name or price),
// or holding control characters (a NUL would end up inside a name).
QString difettoRiga(const Layout &l, QByteArrayView riga)
{
    // Works on the raw bytes. DaCp1252 turns each byte into one character, so the byte length
    // equals the character length the layouts count. Example: a 606-byte product line against
    // width 607 is refused.
    if (riga.size() < l.larghezza)
        return QStringLiteral("riga di %1 caratteri, il tracciato ne richiede %2").arg(riga.size()).arg(l.larghezza);
    // Every byte below 0x20 is refused, tab included; the carriage returns have already been
    // removed by ImportaFile.
    for (qsizetype i = 0; i < riga.size(); ++i) {
        const auto c = static_cast<unsigned char>(riga.at(i));
        if (c < 0x20 || c == 0x7F)
            return QStringLiteral("carattere di controllo (codice %1) in posizione %2").arg(c).arg(i + 1);
    }
    return QString();
}

// The kind a check file counts lines of ("BD" ...), for the kinds it counts.
QString tipoDichiarato(Tipo tipo)
{
    // Grammature, interactions and monographs give an empty string: importaTesto does not count
    // their lines, and no check file is compared with them.
    switch (tipo) {
    case Tipo::Prodotti: return QStringLiteral("BD");
    case Tipo::Note: return QStringLiteral("NT");
    case Tipo::Ditte: return QStringLiteral("CP");
    case Tipo::Principi: return QStringLiteral("PA");
    case Tipo::ATC: return QStringLiteral("AT");
    case Tipo::Tabelle: return QStringLiteral("TB");
    default: return QString();
    }
}

// The prepared statements of one layout.
struct Istruzioni
{
    // One set per layout, prepared on first use within one file; sostituisci is prepared only when
    // conSostituisci is set.
    QSqlQuery inserisci, aggiorna, elimina, sostituisci;
    bool conSostituisci = false;
};

// The order of the placeholders fixes the binding order that lega follows. INSERT takes every
// field in layout order. UPDATE takes the non-key fields, then the keys in its WHERE clause.
// DELETE takes the keys only. For Tabelle: SET Descrizione, DescrizioneEstesa, ElementoAttivo,
// Dati, then WHERE TipoTabella AND CodiceElemento.
bool prepara(QSqlDatabase &db, const Layout &l, Istruzioni &s, QString *errore)
{
    QStringList colonne, segnaposto, assegnazioni, chiavi;
    for (int i = 0; i < l.campi.size(); ++i) {
        const QString c = Connessione::Identificatore(l.campi.at(i).colonna);
        colonne << c;
        segnaposto << QStringLiteral("?");
        if (i < l.chiavi)
            chiavi << c + QStringLiteral(" = ?");
        else
            assegnazioni << c + QStringLiteral(" = ?");
    }
    const QString t = Connessione::Identificatore(l.tabella);
    s.inserisci = QSqlQuery(db);
    s.aggiorna = QSqlQuery(db);
    s.elimina = QSqlQuery(db);
    const bool ok = s.inserisci.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t, colonne.join(u", "), segnaposto.join(u", ")))
                    && s.aggiorna.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(t, assegnazioni.join(u", "), chiavi.join(u" AND ")))
                    && s.elimina.prepare(QStringLiteral("DELETE FROM %1 WHERE %2").arg(t, chiavi.join(u" AND ")));
    // It is not tracked which statement failed, so the error texts of all three are joined.
    if (!ok)
        return fallisci(errore, s.inserisci.lastError().text() + s.aggiorna.lastError().text() + s.elimina.lastError().text());
    // "I": insert, or replace the row of the same key, in one statement.
    if (l.chiaveUnica) {
        // Upsert gets the plain column names and the plain key names, not the quoted identifiers
        // used above.
        QStringList nomi, chiaviNomi;
        for (int i = 0; i < l.campi.size(); ++i) {
            nomi << l.campi.at(i).colonna;
            if (i < l.chiavi)
                chiaviNomi << l.campi.at(i).colonna;
        }
        s.sostituisci = QSqlQuery(db);
        if (!s.sostituisci.prepare(Connessione::Upsert(l.tabella, nomi, chiaviNomi)))
            return fallisci(errore, s.sostituisci.lastError().text());
        s.conSostituisci = true;
    }
    return true;
}

// After an ATC file: a code is intermediate when the next one in table order begins
// with it; the last row keeps its value.
bool ricalcolaIntermedi(QSqlDatabase &db, QString *errore)
{
    // Reads every code, sorted, before any update, so the SELECT is finished when the updates run.
    // Example: "A", "A01", "A01A", "B" gives A = 1, A01 = 1, A01A = 0, and B, the last, is not
    // touched.
    QSqlQuery q(db);
    QStringList codici;
    if (!q.exec(QStringLiteral("SELECT \"Codice\" FROM \"ATC GMP\" ORDER BY \"Codice\"")))
        return fallisci(errore, q.lastError().text());
    while (q.next())
        codici << q.value(0).toString();
    QSqlQuery u(db);
    if (!u.prepare(QStringLiteral("UPDATE \"ATC GMP\" SET \"Intermedio\" = ? WHERE \"Codice\" = ?")))
        return fallisci(errore, u.lastError().text());
    // Covers the whole table, not only the rows of this file, and runs inside the file's
    // transaction.
    for (qsizetype i = 0; i + 1 < codici.size(); ++i) {
        u.bindValue(0, codici.at(i + 1).startsWith(codici.at(i)) ? 1 : 0);
        u.bindValue(1, codici.at(i));
        if (!u.exec())
            return fallisci(errore, u.lastError().text());
    }
    return true;
}

// The table a complete import empties for a file. A monograph file holds one record kind, so the
// table comes from the first seven letters of the file name; a name that matches none gives an
// empty string, and nothing is emptied.
QString tabellaCompleta(Tipo tipo, const QString &nomeFile)
{
    switch (tipo) {
    case Tipo::Prodotti: return QStringLiteral("Farmaci");
    case Tipo::Principi: return QStringLiteral("Principi Attivi");
    case Tipo::Ditte: return QStringLiteral("Ditte Produttrici");
    case Tipo::ATC: return QStringLiteral("ATC GMP");
    case Tipo::Tabelle: return QStringLiteral("Tabelle");
    case Tipo::Note: return QStringLiteral("Note Generiche");
    case Tipo::Grammature: return QStringLiteral("UnitaCapacitaGrammatura");
    case Tipo::Interazioni: return QStringLiteral("Interazioni");
    case Tipo::Monografie: {
        const QString n = nomeFile.left(7).toUpper();
        if (n == QLatin1String("FILMOSZ"))
            return QStringLiteral("Monografie Sezioni");
        if (n == QLatin1String("FILMOFG"))
            return QStringLiteral("Monografie Foglietti");
        if (n == QLatin1String("FILMOPR"))
            return QStringLiteral("Monografie Prodotti");
        return QString();
    }
    default: return QString();
    }
}
}

// Only the first line decides the kind. An interaction line has its operation first and a
// principle code from position 2, so a digit in second place is tested before the two-letter
// prefixes. An empty first line gives Vuoto, and the import of that file does nothing and
// succeeds.
Tipo RiconosciTipo(const QByteArray &primaRiga)
{
    QByteArray r = primaRiga;
    while (r.endsWith('\r') || r.endsWith('\n'))
        r.chop(1);
    if (r.isEmpty())
        return Tipo::Vuoto;
    if (r.size() >= 2 && r.at(1) >= '0' && r.at(1) <= '9')
        return Tipo::Interazioni;
    const QByteArray k = r.left(2);
    if (k == "BD")
        return Tipo::Prodotti;
    if (k == "CP")
        return Tipo::Ditte;
    if (k == "PA")
        return Tipo::Principi;
    if (k == "AT")
        return Tipo::ATC;
    if (k == "TB")
        return Tipo::Tabelle;
    if (k == "NT")
        return Tipo::Note;
    if (k == "SZ" || k == "PR" || k == "FG")
        return Tipo::Monografie;
    if (k == "GR")
        return Tipo::Grammature;
    return Tipo::Sconosciuto;
}

// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
QString DaCp1252(const QByteArray &testo)
{
    // Indexed by the byte minus 0x80; bytes outside 0x80..0x9F are used as they are.
    static const char16_t alto[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    // One character per byte, so every field position in the layouts stays the same after
    // conversion.
    QString risultato(testo.size(), Qt::Uninitialized);
    QChar *d = risultato.data();
    for (unsigned char c : testo)
        *d++ = c >= 0x80 && c < 0xA0 ? QChar(alto[c - 0x80]) : QChar(c);
    return risultato;
}

// Trims, lowercases, then uppercases the first character only: "  ROSSI SPA " gives "Rossi spa".
// Blank input gives an empty string.
QString Capitalizzato(const QString &testo)
{
    const QString t = testo.trimmed().toLower();
    return t.isEmpty() ? t : t.at(0).toUpper() + t.mid(1);
}

// Same scaling as decimale, but unreadable digits give 0.0 here instead of refusing anything.
double NumeroDecimali(const QString &cifre, int decimali)
{
    bool ok = false;
    const qint64 v = cifre.trimmed().toLongLong(&ok);
    return ok ? double(v) / std::pow(10.0, decimali) : 0.0;
}

// Example: "1936270" (1936.270 lire) gives 1936270 * 10 / 1936.27 = 10000, which is 1 euro in
// ten-thousandths. Unreadable digits give 0.
qint64 LireInEuro(const QString &cifre)
{
    bool ok = false;
    const qint64 millesimi = cifre.trimmed().toLongLong(&ok);   // lire with three decimals
    if (!ok)
        return 0;
    // lire / 1936.27 in ten-thousandths of a euro: millesimi * 10 / 1936.27.
    return qRound64(double(millesimi) * 10.0 / 1936.27);
}

// The validity start sits at 0-based offset 103, that is positions 104-111. When it is later than
// oggi, the next price is used: lire at 140-147 and euro at 148-155. Otherwise the current price
// is used: lire at 114-121 and euro at 122-129. The euro thousandths are multiplied by 10:
// "00012500" gives 125000. An unreadable euro field reads as 0, and a 0 falls back to the lire
// conversion.
qint64 PrezzoProdotto(const QString &riga, const QDate &oggi)
{
    const QDate decorrenza = dataYMD(QStringView(riga).mid(103, 8));
    const bool futuro = decorrenza.isValid() && decorrenza > oggi;
    const int lire = futuro ? 140 : 114, euroDa = futuro ? 148 : 122;
    const qint64 e = vista(riga, euroDa, euroDa + 7).toLongLong() * 10;
    return e != 0 ? e : LireInEuro(pos(riga, lire, lire + 7));
}

// The per-line checks of the import without any database: false when no layout matches, the line
// is too short or holds control characters, the layout leaves the line out, or any field is
// invalid. Otherwise the columns and values come out in layout order.
bool ValoriRiga(Tipo tipo, const QByteArray &riga, QString *tabella, QStringList *colonne, QVariantList *valori)
{
    const QString r = DaCp1252(riga);
    const Layout *l = layoutRiga(tipo, r);
    if (!l || !difettoRiga(*l, riga).isEmpty() || (l->salta && l->salta(r)))
        return false;
    *tabella = l->tabella;
    colonne->clear();
    valori->clear();
    for (const Campo &c : l->campi) {
        const QVariant v = c.valore(r);
        if (!v.isValid())
            return false;
        *colonne << c.colonna;
        *valori << v;
    }
    return true;
}

// m_completo makes importaTesto empty each table before its first file of that table.
Importatore::Importatore(QSqlDatabase db, bool completo) : m_db(db), m_completo(completo) {}

// The whole file is read into memory and split at '\n'. The empty piece after a final newline is
// dropped and each '\r' is chopped, so "a\r\nb\r\n" gives two lines. Only the file name is passed
// on, for messages and for tabellaCompleta.
bool Importatore::ImportaFile(const QString &percorso, QString *errore)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return fallisci(errore, QStringLiteral("Impossibile leggere \"%1\": %2").arg(percorso, f.errorString()));
    const QByteArray tutto = f.readAll();
    f.close();
    QList<QByteArray> righe = tutto.split('\n');
    if (!righe.isEmpty() && righe.last().isEmpty())
        righe.removeLast();
    for (QByteArray &r : righe)
        if (r.endsWith('\r'))
            r.chop(1);
    return importaTesto(QFileInfo(percorso).fileName(), righe, errore);
}

bool Importatore::importaTesto(const QString &nome, const QList<QByteArray> &righe, QString *errore)
{
    // Every line of the file is read with this kind; only monograph lines pick among their three
    // layouts one by one.
    const Tipo tipo = RiconosciTipo(righe.isEmpty() ? QByteArray() : righe.first());
    if (tipo == Tipo::Vuoto)
        return true;
    if (tipo == Tipo::Sconosciuto)
        return fallisci(errore, QStringLiteral("Formato del file \"%1\" non riconosciuto.").arg(nome));

    // On the server each line gets its own nested SqlTransaction below; SQLite uses only the outer
    // one.
    const bool server = Connessione::SuServer(m_db);
    SqlTransaction transazione(m_db);
    if (!transazione.attiva())
        return fallisci(errore, transazione.errore());
    // A complete import empties each table once: a kind split over several files
    // (products in two) keeps the rows of all of them.
    if (m_completo) {
        // Only tables named by tabellaCompleta are emptied, and only the first time in this
        // Importatore. The expected count starts at 0 and moves by the rows each line adds or
        // removes.
        const QString tabella = tabellaCompleta(tipo, nome);
        if (!tabella.isEmpty() && !m_svuotate.contains(tabella)) {
            QSqlQuery svuota(m_db);
            if (!svuota.exec(QStringLiteral("DELETE FROM ") + Connessione::Identificatore(tabella)))
                return fallisci(errore, svuota.lastError().text());
            m_svuotate.insert(tabella);
            m_righeAttese.insert(tabella, 0);
        }
    }
    // Every line of the file counts here, blank and refused ones included, because
    // VerificaConteggi compares this with the line counts of the check files.
    if (const QString dichiarato = tipoDichiarato(tipo); !dichiarato.isEmpty())
        m_righePerTipo[dichiarato] += righe.size();
    // Products that replace those of the open-data catalogue lose its source line.
    bool fonteAperta = false;
    // Only when rows of the open catalogue's source kind exist in Note Generiche is every written
    // product followed by deleting its source row.
    if (tipo == Tipo::Prodotti) {
        QSqlQuery q(m_db);
        fonteAperta = q.exec(QStringLiteral("SELECT 1 FROM \"Note Generiche\" WHERE \"TipoArchivio\" = '%1' LIMIT 1")
                                 .arg(QLatin1String(CatalogoFarmaciAperto::TipoNotaFonte)))
                      && q.next();
    }
    QSqlQuery togliFonte(m_db);
    if (fonteAperta)
        togliFonte.prepare(QStringLiteral("DELETE FROM \"Note Generiche\" WHERE \"TipoArchivio\" = '%1' AND \"CodiceElemento\" = ?")
                               .arg(QLatin1String(CatalogoFarmaciAperto::TipoNotaFonte)));

    // Keyed on the layout's address: the layouts are function statics, so the address stays the
    // same, and a monograph file gets up to three prepared sets.
    QHash<const Layout *, std::shared_ptr<Istruzioni>> istruzioni;
    QVariantList valori;
    qint64 prodotti = 0;
    const qint64 totale = righe.size();
    for (qint64 n = 0; n < totale; ++n) {
        const QString riga = DaCp1252(righe.at(n));
        ++RigheLette;
        auto fallita = [&](const QString &motivo) { RigheFallite << QStringLiteral("%1:%2: %3").arg(nome).arg(n + 1).arg(motivo); };
        const Layout *l = layoutRiga(tipo, riga);
        QString difetto;
        // Blank lines count as written and touch nothing.
        if (riga.trimmed().isEmpty()) {
            ++RigheScritte;
        } else if (!l) {
            fallita(QStringLiteral("tipo di record sconosciuto \"%1\"").arg(riga.left(2)));
        } else if (difetto = difettoRiga(*l, righe.at(n)); !difetto.isEmpty()) {
            fallita(difetto);
        } else if (l->salta && l->salta(riga)) {
            ++RigheScritte;   // a product type the catalogue leaves out
        } else {
            // Prepared on the first line of a layout; a failed prepare stops the whole file with
            // errore set.
            auto &s = istruzioni[l];
            if (!s) {
                s = std::make_shared<Istruzioni>();
                if (!prepara(m_db, *l, *s, errore))
                    return false;
            }
            valori.clear();
            bool valido = true;
            QString campoErrato;
            for (const Campo &c : l->campi) {
                const QVariant v = c.valore(riga);
                if (!v.isValid()) {
                    valido = false;
                    campoErrato = c.colonna;
                    break;
                }
                valori << v;
            }
            // A key taken as a typed null is refused: for example a blank ATC code, which tr turns
            // into a typed null.
            for (int k = 0; valido && k < l->chiavi; ++k)
                if (valori.at(k).isNull())
                    valido = false, campoErrato = l->campi.at(k).colonna;
            if (!valido) {
                fallita(QStringLiteral("campo %1 non valido").arg(campoErrato));
            } else {
                // The character at posizioneOperazione: position 3 for most kinds, position 1 for
                // interactions.
                const QChar operazione = riga.size() >= l->posizioneOperazione ? riga.at(l->posizioneOperazione - 1) : QChar();
                // On the server a failed statement spoils the transaction: each line is a savepoint there.
                std::unique_ptr<SqlTransaction> punto;
                if (server)
                    punto = std::make_unique<SqlTransaction>(m_db);
                bool riuscito = true;
                // For a complete import: +1 for an inserted row, minus the rows deleted, 0 for an
                // update.
                qint64 righeAggiunte = 0;   // to the table, for the counts of a complete import
                QSqlError sbaglio;
                // Three binding orders that match prepara's placeholders: keys only for DELETE,
                // non-keys then keys for UPDATE, and all fields in layout order for INSERT and the
                // upsert.
                auto lega = [&](QSqlQuery &q, bool soloChiavi, bool chiaviInFondo) {
                    int i = 0;
                    if (soloChiavi) {
                        for (int k = 0; k < l->chiavi; ++k)
                            q.bindValue(i++, valori.at(k));
                        return;
                    }
                    if (chiaviInFondo) {
                        for (int k = l->chiavi; k < valori.size(); ++k)
                            q.bindValue(i++, valori.at(k));
                        for (int k = 0; k < l->chiavi; ++k)
                            q.bindValue(i++, valori.at(k));
                    } else {
                        for (const QVariant &v : std::as_const(valori))
                            q.bindValue(i++, v);
                    }
                };
                // -1 on failure with sbaglio set, otherwise the rows changed, which is 0 when no
                // row has the key.
                auto aggiorna = [&]() -> int {
                    lega(s->aggiorna, false, true);
                    if (!s->aggiorna.exec()) {
                        sbaglio = s->aggiorna.lastError();
                        return -1;
                    }
                    return s->aggiorna.numRowsAffected();
                };
                auto inserisci = [&] {
                    lega(s->inserisci, false, false);
                    if (!s->inserisci.exec()) {
                        sbaglio = s->inserisci.lastError();
                        return false;
                    }
                    return true;
                };
                // Deletes by key. Example: one removed row gives righeAggiunte -1; a negative
                // rows-affected value is taken as 0.
                if (operazione == u'A') {
                    lega(s->elimina, true, false);
                    riuscito = s->elimina.exec();
                    if (!riuscito)
                        sbaglio = s->elimina.lastError();
                    else
                        righeAggiunte = -std::max(0, s->elimina.numRowsAffected());
                } else if (operazione == u'I') {
                    // With the upsert the count is always +1. Without it the update runs first:
                    // when it changed a row nothing is added, and when it changed none the insert
                    // runs and counts 1.
                    righeAggiunte = 1;
                    if (s->conSostituisci) {
                        lega(s->sostituisci, false, false);
                        riuscito = s->sostituisci.exec();
                        if (!riuscito)
                            sbaglio = s->sostituisci.lastError();
                    } else {
                        const int n = aggiorna();
                        riuscito = n > 0 || (n == 0 && inserisci());
                        righeAggiunte = n > 0 ? 0 : 1;
                    }
                } else {
                    // Any other code updates only; a key not found changes 0 rows and still counts
                    // as written.
                    riuscito = aggiorna() >= 0;   // a missing key: the line is skipped
                }
                if (riuscito && fonteAperta) {
                    // The source note's element code is the product code padded to nine digits:
                    // 12345 gives "000012345".
                    togliFonte.bindValue(0, QStringLiteral("%1").arg(valori.at(0).toLongLong(), 9, 10, QLatin1Char('0')));
                    riuscito = togliFonte.exec();
                    if (!riuscito)
                        sbaglio = togliFonte.lastError();
                }
                // On the server the line's savepoint is released on success or undone on failure,
                // so one bad line leaves the outer transaction usable.
                if (punto) {
                    if (riuscito)
                        riuscito = punto->commit();
                    else
                        punto->rollback();
                }
                if (riuscito) {
                    ++RigheScritte;
                    // Only tables emptied by this complete import have an expected count to
                    // adjust.
                    if (const auto a = m_righeAttese.find(l->tabella); a != m_righeAttese.end())
                        *a += righeAggiunte;
                } else {
                    fallita(Connessione::TestoErrore(sbaglio));
                }
            }
            // Counts product lines that reached field reading, refused ones included, and reports
            // every hundredth.
            if (tipo == Tipo::Prodotti && ++prodotti % 100 == 0 && Stato)
                Stato(QStringLiteral("Record aggiunti : ") + QString::number(prodotti));
        }
        // Reported after every line, blank and refused ones included, as n + 1 out of the file's
        // total.
        if (Avanzamento)
            Avanzamento(n + 1, totale);
    }
    // Releases the prepared statements before the intermediate recalculation and the commit.
    istruzioni.clear();
    // The ATC intermediate flags are recomputed inside the same transaction, so they are committed
    // together with the codes.
    if (tipo == Tipo::ATC && !ricalcolaIntermedi(m_db, errore))
        return false;
    if (!transazione.commit())
        return fallisci(errore, transazione.errore());
    return true;
}

// The declared kinds are sorted so that the first mismatch reported is the same on every run; a
// declared kind never read counts 0. Then each emptied table must hold exactly its expected rows:
// for example 1000 "I" lines and 3 "A" lines that each removed a row give 997.
bool Importatore::VerificaConteggi(const QHash<QString, int> &dichiarati, QString *errore)
{
    QStringList tipi = dichiarati.keys();
    tipi.sort();
    for (const QString &tipo : std::as_const(tipi))
        if (m_righePerTipo.value(tipo) != dichiarati.value(tipo))
            return fallisci(errore, QStringLiteral("Il pacchetto dichiara %1 righe %2, ne contiene %3.")
                                        .arg(dichiarati.value(tipo)).arg(tipo).arg(m_righePerTipo.value(tipo)));
    QStringList tabelle(m_svuotate.cbegin(), m_svuotate.cend());
    tabelle.sort();
    for (const QString &tabella : std::as_const(tabelle)) {
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("SELECT count(*) FROM ") + Connessione::Identificatore(tabella)) || !q.next())
            return fallisci(errore, q.lastError().text());
        if (q.value(0).toLongLong() != m_righeAttese.value(tabella))
            return fallisci(errore, QStringLiteral("Dopo l'importazione la tabella \"%1\" contiene %2 righe invece di %3.")
                                        .arg(tabella).arg(q.value(0).toLongLong()).arg(m_righeAttese.value(tabella)));
    }
    return true;
}

// Each line of at least 10 bytes gives a kind from bytes 3-4 and a count from bytes 5-10:
// "xxBD000123" gives BD = 123. A kind repeated in the file keeps its last count, and a non-numeric
// count reads as 0. When the file cannot be opened, errore is set and the hash is empty.
QHash<QString, int> LeggiControllo(const QString &percorso, QString *errore)
{
    QHash<QString, int> conteggi;
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) {
        fallisci(errore, QStringLiteral("Impossibile leggere \"%1\".").arg(percorso));
        return conteggi;
    }
    for (QByteArray r : f.readAll().split('\n')) {
        while (r.endsWith('\r'))
            r.chop(1);
        if (r.size() < 10)
            continue;
        conteggi.insert(QString::fromLatin1(r.mid(2, 2)), r.mid(4, 6).trimmed().toInt());
    }
    return conteggi;
}

// Counts lines the way ImportaFile splits them: "a\nb" and "a\nb\n" both give 2. An empty path or
// an unreadable file gives 0.
int ContaRighe(const QString &percorso)
{
    QFile f(percorso);
    if (percorso.isEmpty() || !f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray t = f.readAll();
    int n = int(t.count('\n'));
    if (!t.isEmpty() && !t.endsWith('\n'))
        ++n;
    return n;
}

// The first match in name order, or an empty string.
QString TrovaFile(const QString &cartella, const QString &nome)
{
    const QStringList f = TrovaFiles(cartella, nome);
    return f.isEmpty() ? QString() : f.first();
}

// The pattern must match the whole name, ignoring case, so "AggNt001.seq" also finds
// "AGGNT001.SEQ"; the results are in name order with the folder prepended.
QStringList TrovaFiles(const QString &cartella, const QString &modello)
{
    QDir d(cartella);
    QStringList trovati;
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(modello),
                                QRegularExpression::CaseInsensitiveOption);
    for (const QString &n : d.entryList(QDir::Files, QDir::Name))
        if (re.match(n).hasMatch())
            trovati << d.filePath(n);
    return trovati;
}

// Adds up the counts of every AggCk file in the folder, so several packages declare one total per
// kind; the first unreadable file stops with its message.
bool ConteggiDichiarati(const QString &cartella, QHash<QString, int> *dichiarati, QString *errore)
{
    dichiarati->clear();
    for (const QString &controllo : TrovaFiles(cartella, QStringLiteral("AggCk*"))) {
        QString e;
        const QHash<QString, int> conteggi = LeggiControllo(controllo, &e);
        if (!e.isEmpty())
            return fallisci(errore, e);
        for (auto it = conteggi.cbegin(); it != conteggi.cend(); ++it)
            (*dichiarati)[it.key()] += it.value();
    }
    return true;
}

// Checks one package against its own check file. BD is compared with the products file plus the
// AggPP file: 480 + 20 lines match a declared 500. A kind the check file does not list is not
// checked.
bool ControllaConteggi(const QString &cartella, const QString &sequenza, QString *errore)
{
    const QString controllo = TrovaFile(cartella, QStringLiteral("AggCk") + sequenza);
    if (controllo.isEmpty())
        return fallisci(errore, QStringLiteral("Manca il file di controllo AggCk%1.").arg(sequenza));
    QString e;
    const QHash<QString, int> attesi = LeggiControllo(controllo, &e);
    if (!e.isEmpty())
        return fallisci(errore, e);
    auto righe = [&](const char *base) { return ContaRighe(TrovaFile(cartella, QLatin1String(base) + sequenza)); };
    const QList<QPair<QString, int>> trovati = {
        {QStringLiteral("BD"), righe("AggBD") + righe("AggPP")}, {QStringLiteral("NT"), righe("AggNT")},
        {QStringLiteral("CP"), righe("AggCP")}, {QStringLiteral("PA"), righe("AggPA")},
        {QStringLiteral("AT"), righe("AggAT")}, {QStringLiteral("TB"), righe("AggTB")}};
    for (const auto &[tipo, n] : trovati)
        if (attesi.contains(tipo) && attesi.value(tipo) != n)
            return fallisci(errore, QStringLiteral("Il controllo di %1%2 attende %3 righe %1, trovate %4.")
                                        .arg(tipo, sequenza).arg(attesi.value(tipo)).arg(n));
    return true;
}

// Keeps only the last part of a path with either slash: "dir\\sub/file.txt" gives "file.txt". A
// name ending in a slash, ".", or ".." gives an empty string.
QString NomeConfinato(const QString &nome)
{
    QString n = nome;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    n = n.section(QLatin1Char('/'), -1);
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String(".."))
        return QString();
    return n;
}

// Two passes: the names are checked first, then the entries are written flat into cartella under
// their last name part, so two entries with the same last part end up as one file, the later one.
bool Estrai(const QString &zip, const QString &cartella, QString *errore)
{
    QuaZip archivio(zip);
    if (!archivio.open(QuaZip::mdUnzip))
        return fallisci(errore, QStringLiteral("Impossibile aprire l'archivio \"%1\".").arg(QFileInfo(zip).fileName()));
    // Every entry is checked before anything is written: a name that leaves the folder
    // refuses the whole archive.
    const QStringList nomi = archivio.getFileNameList();
    for (const QString &n : nomi) {
        QString normale = n;
        normale.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Refused: an absolute path, any ".." part, and a drive prefix such as "C:".
        if (normale.startsWith(QLatin1Char('/')) || normale.split(QLatin1Char('/')).contains(QStringLiteral(".."))
            || (normale.size() > 1 && normale.at(1) == u':'))
            return fallisci(errore, QStringLiteral("L'archivio \"%1\" contiene un nome non ammesso: \"%2\".")
                                        .arg(QFileInfo(zip).fileName(), n));
    }
    for (bool c = archivio.goToFirstFile(); c; c = archivio.goToNextFile()) {
        const QString base = NomeConfinato(archivio.getCurrentFileName());
        // Directory entries, and names with no usable last part, are skipped.
        if (base.isEmpty() || archivio.getCurrentFileName().endsWith(QLatin1Char('/')))
            continue;
        QuaZipFile voce(&archivio);
        if (!voce.open(QIODevice::ReadOnly))
            return fallisci(errore, QStringLiteral("Impossibile leggere \"%1\" nell'archivio.").arg(base));
        QFile uscita(QDir(cartella).filePath(base));
        if (!uscita.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fallisci(errore, uscita.errorString());
        // Read in 64 KiB blocks. An empty block with a zip error stops at once, and a short write
        // stops with the file's own error.
        while (!voce.atEnd()) {
            const QByteArray blocco = voce.read(1 << 16);
            if (blocco.isEmpty() && voce.getZipError() != 0)
                return fallisci(errore, QStringLiteral("Archivio \"%1\" danneggiato.").arg(QFileInfo(zip).fileName()));
            if (uscita.write(blocco) != blocco.size())
                return fallisci(errore, uscita.errorString());
        }
        voce.close();
        // An error reported when the entry is closed also refuses the archive.
        if (voce.getZipError() != 0)
            return fallisci(errore, QStringLiteral("Archivio \"%1\" danneggiato.").arg(QFileInfo(zip).fileName()));
    }
    return true;
}

// key=value lines; the keys are trimmed and lowercased, so their case does not matter, and a
// repeated key keeps its last value. Lines without '=', or starting with it, are ignored. A
// missing count means no packages.
std::optional<Catalogo> LeggiCatalogo(const QString &testo, QString *errore)
{
    QHash<QString, QString> v;
    for (const QString &r : testo.split(QLatin1Char('\n'))) {
        const qsizetype p = r.indexOf(QLatin1Char('='));
        if (p > 0)
            v.insert(r.left(p).trimmed().toLower(), r.mid(p + 1).trimmed());
    }
    Catalogo c;
    // The count comes from outside: it must be a number within reach, and every
    // package it announces must be described.
    const QString quanti = v.value(QStringLiteral("quantitaaggbdf"));
    // numero starts true only for a missing count; otherwise toInt decides. "2" needs
    // nomefileaggbdf1 and nomefileaggbdf2.
    bool numero = quanti.isEmpty();
    const int n = quanti.isEmpty() ? 0 : quanti.toInt(&numero);
    if (!numero || n < 0 || n > MassimoPacchetti) {
        fallisci(errore, QStringLiteral("Il servizio di aggiornamento annuncia \"%1\" pacchetti: il numero non è valido "
                                        "(al massimo %2).").arg(quanti.left(20)).arg(MassimoPacchetti));
        return std::nullopt;
    }
    for (int i = 1; i <= n; ++i) {
        const QString nomeFile = v.value(QStringLiteral("nomefileaggbdf%1").arg(i));
        if (nomeFile.isEmpty()) {
            fallisci(errore, QStringLiteral("Il servizio di aggiornamento annuncia %1 pacchetti ma non descrive il pacchetto %2.")
                                 .arg(n).arg(i));
            return std::nullopt;
        }
        // Each package keeps its number, its date and its file name; a missing number or date
        // stays an empty string.
        c.Pacchetti.append({v.value(QStringLiteral("numeroaggbdf%1").arg(i)), v.value(QStringLiteral("dataaggbdf%1").arg(i)), nomeFile});
    }
    c.UrlBDF = v.value(QStringLiteral("urlbdf"));
    c.UrlMonografie = v.value(QStringLiteral("urlmonografie"));
    c.UrlInterazioni = v.value(QStringLiteral("urlinterazioni"));
    c.UpdateUrlFileName = v.value(QStringLiteral("updateurlfilename"));
    c.UpdateFarmaciUrlFileName = v.value(QStringLiteral("updatefarmaciurlfilename"));
    return c;
}

bool ApplicaPacchetto(Importatore &importatore, const QString &cartella, const QString &nomePacchetto, int *monografie,
                      int *interazioni, QString *errore)
{
    // The sequence is characters 6-8 of the package name plus ".seq", and it selects every file of
    // the package.
    const QString sequenza = nomePacchetto.mid(5, 3) + QStringLiteral(".seq");
    if (!ControllaConteggi(cartella, sequenza, errore))
        return false;
    // A fixed order of kinds; a kind without a file in the folder is skipped, and the first
    // failing file stops the package.
    for (const char *base : {"AggNt", "AggAt", "AggBD", "AggPP", "AggCP", "AggPa", "AggTb"}) {
        const QString f = TrovaFile(cartella, QLatin1String(base) + sequenza);
        if (!f.isEmpty() && !importatore.ImportaFile(f, errore))
            return false;
    }
    // Monograph, grammage and interaction files are taken whatever their sequence. The number at
    // characters 6-8 of their names updates the highest seen, and both monograph and grammage
    // files raise *monografie.
    for (const auto &[modello, numero] : {std::pair{"AggMO*.seq", monografie}, std::pair{"AggGR*.seq", monografie},
                                          std::pair{"AggIn*.seq", interazioni}}) {
        for (const QString &f : TrovaFiles(cartella, QLatin1String(modello))) {
            if (!importatore.ImportaFile(f, errore))
                return false;
            *numero = std::max(*numero, QFileInfo(f).fileName().mid(5, 3).toInt());
        }
    }
    return true;
}

QString FileRigheNonRegistrate(const QString &fileFarmaci)
{
    // Kept beside the drug catalogue file under a fixed name.
    return QFileInfo(fileFarmaci).path() + QStringLiteral("/Farmaci.righe non registrate.txt");
}

// Appends a UTF-8 section: the title, the lines, then a blank line. *dimensionePrima gets the size
// before the append, so the caller can undo it with TogliRigheNonRegistrate; a short write or a
// failed flush cuts the file back to that size at once.
bool AggiungiRigheNonRegistrate(const QString &fileFarmaci, const QString &titolo, const QStringList &righe,
                                qint64 *dimensionePrima, QString *errore)
{
    QFile f(FileRigheNonRegistrate(fileFarmaci));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return fallisci(errore, QStringLiteral("Impossibile scrivere l'elenco delle righe non registrate \"%1\": %2")
                                    .arg(f.fileName(), f.errorString()));
    *dimensionePrima = f.size();
    const QByteArray sezione = (titolo + QLatin1Char('\n') + righe.join(QLatin1Char('\n')) + QStringLiteral("\n\n")).toUtf8();
    if (f.write(sezione) != sezione.size() || !f.flush()) {
        const QString motivo = f.errorString();
        f.resize(*dimensionePrima);
        return fallisci(errore, QStringLiteral("Impossibile scrivere l'elenco delle righe non registrate \"%1\": %2")
                                    .arg(f.fileName(), motivo));
    }
    return true;
}

void TogliRigheNonRegistrate(const QString &fileFarmaci, qint64 dimensionePrima)
{
    QFile f(FileRigheNonRegistrate(fileFarmaci));
    // 0 means the file was new or empty before the append, so it is removed; a positive size cuts
    // it back; a negative size leaves it as it is.
    if (dimensionePrima == 0)
        f.remove();
    else if (dimensionePrima > 0)
        f.resize(dimensionePrima);
}

// Makes sure a row exists, then updates every row of Versione. The monograph and interaction
// numbers are written only when positive, so a package without them keeps the earlier ones.
bool ScriviVersione(QSqlDatabase &db, const Pacchetto &p, int monografie, int interazioni, QString *errore)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM \"Versione\"")) || !q.next())
        return fallisci(errore, q.lastError().text());
    if (q.value(0).toInt() == 0 && !q.exec(QStringLiteral("INSERT INTO \"Versione\" (\"BDF_Data\") VALUES (NULL)")))
        return fallisci(errore, q.lastError().text());
    QString sql = QStringLiteral("UPDATE \"Versione\" SET \"BDF_Data\" = ?, \"BDF_Numero\" = ?");
    QVariantList valori = {p.Data, p.Numero};
    if (monografie > 0)
        sql += QStringLiteral(", \"Monografie_Numero\" = ?"), valori << monografie;
    if (interazioni > 0)
        sql += QStringLiteral(", \"Interazioni_Numero\" = ?"), valori << interazioni;
    q.prepare(sql);
    return Connessione::Esegui(q, valori, errore);
}

// ---- Ricostruzione -------------------------------------------------------------

namespace {
void rimuoviConGiornale(const QString &file)
{
    // The database file together with the SQLite write-ahead log, shared-memory and rollback
    // journal files beside it; files that are missing are ignored.
    for (const char *s : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(s));
}

void sincronizza(const QString &percorso)
{
    // fsync of a file, or of a directory so that a rename in it reaches the disk; a failure to
    // open is ignored.
    const int fd = ::open(QFile::encodeName(percorso).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The previous file kept under its second name before the new one takes the first: a
// hard link where the file system has them, else a copy that reaches the disk.
bool conserva(const QString &file, const QString &copia)
{
    // link fails when copia already exists, so Sostituisci removes the previous copy first. With a
    // link, the old data stays reachable under copia after the rename replaces the name of file.
    if (::link(QFile::encodeName(file).constData(), QFile::encodeName(copia).constData()) == 0)
        return true;
    if (!QFile::copy(file, copia))
        return false;
    sincronizza(copia);
    return true;
}
// Numbers the connection names, so each Ricostruzione opens its own connections.
int contatore = 0;
}

// Only stores the names; nothing is opened or locked until Inizia.
Ricostruzione::Ricostruzione(const QString &fileFarmaci)
    : m_file(fileFarmaci), m_nuovo(NomeNuovo(fileFarmaci)),
      m_connessione(QStringLiteral("velmora_ricostruzione_farmaci_%1").arg(++contatore))
{
}

// A copy still open, that is never swapped in, is deleted with its side files.
Ricostruzione::~Ricostruzione() { Abbandona(); }

QString Ricostruzione::NomeNuovo(const QString &f) { return QFileInfo(f).path() + QStringLiteral("/Farmaci.nuovo.db"); }
QString Ricostruzione::NomePrecedente(const QString &f) { return QFileInfo(f).path() + QStringLiteral("/Farmaci.precedente.db"); }
void Ricostruzione::RimuoviAvanzi(const QString &f) { rimuoviConGiornale(NomeNuovo(f)); }

// Order: the file must exist, then the lock is taken, then leftovers are removed, then VACUUM INTO
// writes a compact copy through a separate read connection, and the copy is opened. Each failure
// releases the lock.
bool Ricostruzione::Inizia(bool completo, QString *errore)
{
    Q_UNUSED(completo)   // a complete import empties each table it reads; the copy keeps the rest
    if (!QFileInfo(m_file).isFile())   // opening it would make an empty one
        return fallisci(errore, QStringLiteral("L'archivio dei farmaci \"%1\" non esiste.").arg(m_file));
    // Nobody else may be building a copy or have the catalogue open when it is swapped.
    m_blocco = std::make_unique<TBloccoEsclusivo>(QFileInfo(m_file).absolutePath());
    if (!m_blocco->Preso()) {
        const QString motivo = m_blocco->Errore();
        m_blocco.reset();
        return fallisci(errore, motivo);
    }
    // What an interrupted run left behind is dropped first.
    rimuoviConGiornale(m_nuovo);
    // The read connection lives only inside the block, so its QSqlDatabase and query are gone
    // before Chiudi removes the connection.
    const QString lettura = m_connessione + QStringLiteral("_origine");
    bool copiato = false;
    QString motivo;
    {
        QSqlDatabase origine = Connessione::Apri(lettura, m_file, &motivo);
        if (origine.isOpen()) {
            QSqlQuery q(origine);
            q.prepare(QStringLiteral("VACUUM INTO ?"));
            q.addBindValue(m_nuovo);
            copiato = q.exec();
            if (!copiato)
                motivo = q.lastError().text();
        }
    }
    Connessione::Chiudi(lettura);
    if (!copiato) {
        m_blocco.reset();
        return fallisci(errore, QStringLiteral("Impossibile copiare l'archivio dei farmaci: ") + motivo);
    }
    QSqlDatabase db = Connessione::Apri(m_connessione, m_nuovo, &motivo);
    if (!db.isOpen()) {
        m_blocco.reset();
        return fallisci(errore, motivo);
    }
    // From here Database() is usable, and Abbandona or Sostituisci must close the copy.
    m_aperta = true;
    // The copy is only kept once it is whole and checked: no need to sync every transaction.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    return true;
}

// false: looks up the open connection without opening it again.
QSqlDatabase Ricostruzione::Database() const { return QSqlDatabase::database(m_connessione, false); }

// Both checks run on the copy: integrity_check must answer "ok" in its first row, and a catalogue
// with no products is refused.
bool Ricostruzione::Verifica(QString *errore)
{
    QSqlDatabase db = Database();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next())
        return fallisci(errore, q.lastError().text());
    if (q.value(0).toString() != QLatin1String("ok"))
        return fallisci(errore, QStringLiteral("Il nuovo archivio dei farmaci è danneggiato: ") + q.value(0).toString());
    q.finish();
    if (!q.exec(QStringLiteral("SELECT count(*) FROM \"Farmaci\"")) || !q.next())
        return fallisci(errore, q.lastError().text());
    if (q.value(0).toLongLong() == 0)
        return fallisci(errore, QStringLiteral("Il nuovo archivio dei farmaci non contiene farmaci."));
    return true;
}

// Steps: flush the copy and close it, sync it, drop the working file's log, keep the working file
// under the previous name, rename the copy over it, sync the folder. Any failure deletes the copy
// and releases the lock, leaving the working file where it was.
bool Ricostruzione::Sostituisci(QString *errore)
{
    if (!m_aperta)
        return fallisci(errore, QStringLiteral("Nessun archivio dei farmaci in costruzione."));
    QString motivo;
    bool pronta;
    {
        QSqlDatabase db = Database();
        // Full sync again for the final write before the copy loses its log.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=FULL"));
        pronta = Compattazione::SenzaGiornale(db, &motivo);
    }
    // Closed before any file operation, and m_aperta is cleared so Abbandona will not delete the
    // file once it is in place.
    Connessione::Chiudi(m_connessione);
    m_aperta = false;
    auto fallita = [&](const QString &testo) {
        rimuoviConGiornale(m_nuovo);
        m_blocco.reset();
        return fallisci(errore, testo);
    };
    if (!pronta)
        return fallita(QStringLiteral("Impossibile chiudere il nuovo archivio dei farmaci: ") + motivo);
    sincronizza(m_nuovo);
    BloccoArchivio::Passo(QStringLiteral("farmaci: copia pronta"));
    // The working file loses its log too: a log left beside the new file would be
    // replayed into it.
    if (!Compattazione::SenzaGiornale(m_file, &motivo))
        return fallita(QStringLiteral("Impossibile preparare la sostituzione di \"%1\" (le connessioni sono ancora aperte?): %2")
                           .arg(QFileInfo(m_file).fileName(), motivo));
    BloccoArchivio::Passo(QStringLiteral("farmaci: senza registro"));
    const QString precedente = NomePrecedente(m_file);
    // conserva needs the previous name free, and an old copy's side files must not be kept beside
    // the new one.
    rimuoviConGiornale(precedente);
    if (!conserva(m_file, precedente))
        return fallita(QStringLiteral("Impossibile conservare \"%1\" come \"%2\".")
                           .arg(QFileInfo(m_file).fileName(), QFileInfo(precedente).fileName()));
    BloccoArchivio::Passo(QStringLiteral("farmaci: precedente conservato"));
    // One step: at any moment a whole catalogue is there under its name.
    if (::rename(QFile::encodeName(m_nuovo).constData(), QFile::encodeName(m_file).constData()) != 0)
        return fallita(QStringLiteral("Impossibile mettere al suo posto il nuovo archivio dei farmaci: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(errno))));
    // Syncing the folder makes the rename itself reach the disk.
    sincronizza(QFileInfo(m_file).absolutePath());
    // Only the owner can read and write the new catalogue.
    QFile::setPermissions(m_file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    BloccoArchivio::Passo(QStringLiteral("farmaci: sostituito"));
    m_blocco.reset();
    return true;
}

// Can be called again: the copy is removed only while it is still open, so after a successful
// Sostituisci only the lock is released.
void Ricostruzione::Abbandona()
{
    if (m_aperta) {
        Connessione::Chiudi(m_connessione);
        m_aperta = false;
        rimuoviConGiornale(m_nuovo);
    }
    m_blocco.reset();
}
}
