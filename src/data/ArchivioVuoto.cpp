/*
 * Creates a new archive, either as four SQLite files in a folder or as schemas on a database
 * server, and sets up the server role the workstations use. Each file gets its tables from an
 * embedded schema resource, then its fixed rows, then reference data read from CSV files, and
 * finally the layout version. A local archive is either built from the reference folder or copied
 * from an installed empty archive, always into a hidden temporary folder beside the target. Its
 * files are moved into place only once all of them are ready, and a folder that already holds any
 * archive file is refused. On a server, the whole build runs in one transaction after checking
 * that the database is empty.
 */
#include "data/ArchivioVuoto.h"

#include "data/AggiornaStruttura.h"
#include "data/CatalogoFarmaciAperto.h"
#include "data/InterazioniIniziali.h"
#include "data/Connessione.h"
#include "data/ConnessioneServer.h"
#include "data/SqlTransaction.h"
#include "data/LettoreCSV.h"
#include "core/Riservatezza.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <functional>

// The name of the licence text written beside the database files; a build always writes it, while
// a copy carries it only when the source has one.
const char *const NomeFileLicenze = "Licenze dati di riferimento.txt";

namespace {

using Righe = QList<QVariantList>;

// A plain join with "/" and no cleaning: ("/a", "B.db") gives "/a/B.db".
QString file(const QString &cartella, const QString &nome) { return cartella + QLatin1Char('/') + nome; }

// Always answers false, so callers can stop with the message in one line: "return fallisci(...)".
bool fallisci(QString *errore, const QString &testo)
{
    if (errore)
        *errore = testo;
    return false;
}

QString testoRifiuto(const QString &cartella)
{
    return QStringLiteral("La cartella \"%1\" contiene già un archivio.").arg(QDir::toNativeSeparators(cartella));
}

// One prepared insert per row, all in one transaction.
bool inserisci(QSqlDatabase &db, const QString &sql, const Righe &righe, QString *errore)
{
    // One transaction for all rows, so a failed row leaves none of the table's new rows behind.
    SqlTransaction transazione(db);
    if (!transazione.attiva())
        return fallisci(errore, transazione.errore());
    QSqlQuery q(db);
    // Each row must give as many values as the statement has placeholders, in column order, and
    // the first failing exec stops the loop. An empty list commits an empty transaction and
    // answers true.
    bool riuscito = q.prepare(sql);
    for (qsizetype i = 0; riuscito && i < righe.size(); ++i) {
        for (const QVariant &v : righe.at(i))
            q.addBindValue(v);
        riuscito = q.exec();
    }
    if (riuscito && transazione.commit())
        return true;
    // The query's message is preferred; the statement is appended so the user can see which insert
    // failed.
    const QString messaggio = q.lastError().text().isEmpty() ? transazione.errore() : q.lastError().text();
    return fallisci(errore, messaggio + QStringLiteral("\n") + sql);
}

// Reads every record of a reference file; perRiga answers false (with a message) to stop.
bool leggiCSV(const QString &percorso, const QStringList &colonne,
              const std::function<bool(const LettoreCSV &, QString *)> &perRiga, QString *errore)
{
    LettoreCSV csv;
    // Fails before reading any row when the file cannot be opened or lacks one of the required
    // columns.
    if (!csv.Apri(percorso, errore) || !csv.Richiedi(colonne, errore))
        return false;
    while (csv.Prossima())
        if (!perRiga(csv, errore))
            return false;
    // The reader's error is checked after the last row: an unclosed quote ends the file early and
    // would otherwise look like success.
    if (csv.Errore())
        return fallisci(errore, QStringLiteral("Virgolette non chiuse nel file \"%1\"").arg(percorso));
    return true;
}

// A null QVariant typed as a string binds as SQL NULL.
QVariant nullo() { return QVariant(QMetaType::fromType<QString>()); }
// An empty field becomes NULL rather than empty text: an empty data_cessazione is stored as NULL.
QVariant testoONull(const QString &s) { return s.isEmpty() ? nullo() : QVariant(s); }

// --- Geography -----------------------------------------------------------------

bool caricaGeografia(QSqlDatabase &db, const QString &rif, QString *errore)
{
    // The ISTAT code serves both as the numeric ID and, as written, as the CodiceISTAT text: "01"
    // gives IDRegione 1 and CodiceISTAT "01".
    Righe regioni;
    QSet<int> idRegioni;
    const bool regioniLette = leggiCSV(file(rif, QStringLiteral("regioni.csv")), {"codice_istat", "denominazione"},
        [&](const LettoreCSV &r, QString *) {
            const int id = r.Valore("codice_istat").toInt();
            idRegioni.insert(id);
            regioni.append({id, r.Valore("denominazione"), r.Valore("codice_istat")});
            return true;
        }, errore);
    // Regions are inserted before provinces are read, and provinces before communes, so each level
    // is checked against the complete set of the level above.
    if (!regioniLette
        || !inserisci(db, QStringLiteral("INSERT INTO \"Regioni\" (\"IDRegione\", \"Regione\", \"CodiceISTAT\") VALUES (?, ?, ?)"),
                      regioni, errore))
        return false;

    Righe provincie;
    // Communes name their province only by abbreviation; this map turns the abbreviation into the
    // province's ID.
    QHash<QString, int> idProvincia;   // by abbreviation
    const bool provincieLette = leggiCSV(file(rif, QStringLiteral("province.csv")),
        {"sigla", "codice_istat", "denominazione", "codice_regione_istat"},
        [&](const LettoreCSV &r, QString *e) {
            const int regione = r.Valore("codice_regione_istat").toInt();
            // A province whose region is not in regioni.csv stops the whole load, and the message
            // names its abbreviation and region code.
            if (!idRegioni.contains(regione))
                return fallisci(e, QStringLiteral("Provincia %1: regione %2 sconosciuta").arg(r.Valore("sigla"), r.Valore("codice_regione_istat")));
            const int id = r.Valore("codice_istat").toInt();
            idProvincia.insert(r.Valore("sigla"), id);
            provincie.append({id, r.Valore("denominazione"), r.Valore("sigla"), regione, r.Valore("codice_istat")});
            return true;
        }, errore);
    if (!provincieLette
        || !inserisci(db, QStringLiteral("INSERT INTO \"Provincie\" (\"IdProvincia\", \"Provincia\", \"SiglaProvincia\", "
                                         "\"IdRegione\", \"CodiceISTAT\") VALUES (?, ?, ?, ?, ?)"),
                      provincie, errore))
        return false;

    // Communes are given no explicit ID; the database numbers them.
    Righe comuni;
    const bool comuniLetti = leggiCSV(file(rif, QStringLiteral("comuni.csv")),
        {"codice_istat", "codice_catastale", "denominazione", "denominazione_istat", "sigla_provincia"},
        [&](const LettoreCSV &r, QString *e) {
            const QString sigla = r.Valore("sigla_provincia");
            // An unknown province abbreviation stops the load, and the message names the commune.
            if (!idProvincia.contains(sigla))
                return fallisci(e, QStringLiteral("Comune %1: provincia %2 sconosciuta").arg(r.Valore("denominazione"), sigla));
            QString nome = r.Valore("denominazione_istat");
            // The ISTAT name is preferred; a blank one, even if it holds only spaces, falls back
            // to the ordinary denominazione.
            if (nome.trimmed().isEmpty())
                nome = r.Valore("denominazione");
            comuni.append({nome, idProvincia.value(sigla), r.Valore("codice_catastale"), r.Valore("codice_istat")});
            return true;
        }, errore);
    if (!comuniLetti
        || !inserisci(db, QStringLiteral("INSERT INTO \"Comuni\" (\"Descrizione\", \"IDProvincia\", \"CodiceCF\", "
                                         "\"CodiceISTAT\") VALUES (?, ?, ?, ?)"),
                      comuni, errore))
        return false;

    // Suppressed communes keep their province abbreviation as text and are not checked against the
    // provinces, so an abbreviation absent from province.csv is accepted.
    Righe cessati;
    const bool cessatiLetti = leggiCSV(file(rif, QStringLiteral("comuni_soppressi.csv")),
        {"codice_catastale", "denominazione", "sigla_provincia", "data_istituzione", "data_cessazione"},
        [&](const LettoreCSV &r, QString *) {
            cessati.append({r.Valore("codice_catastale"), r.Valore("denominazione"), r.Valore("sigla_provincia"),
                            testoONull(r.Valore("data_istituzione")), testoONull(r.Valore("data_cessazione"))});
            return true;
        }, errore);
    return cessatiLetti
           && inserisci(db, QStringLiteral("INSERT INTO \"ComuniCessati\" (\"CodiceCF\", \"Descrizione\", \"SiglaProvincia\", "
                                           "\"DataIstituzione\", \"DataCessazione\") VALUES (?, ?, ?, ?, ?)"),
                        cessati, errore);
}

// --- Foreign states ------------------------------------------------------------

bool caricaStati(QSqlDatabase &db, const QString &rif, QString *errore)
{
    Righe stati;
    QSet<QString> codici;
    const bool letti = leggiCSV(file(rif, QStringLiteral("stati_esteri.csv")),
        {"codice_catastale", "denominazione", "denominazione_anpr", "codice_istat", "iso3166_alpha2",
         "iso3166_alpha3", "cessato", "data_cessazione"},
        [&](const LettoreCSV &r, QString *) {
            // A blank denominazione falls back to the ANPR name.
            QString nome = r.Valore("denominazione");
            if (nome.trimmed().isEmpty())
                nome = r.Valore("denominazione_anpr");
            // Current codes are collected so that the historical list below adds only the codes
            // missing here.
            codici.insert(r.Valore("codice_catastale"));
            stati.append({nome, r.Valore("codice_catastale"), testoONull(r.Valore("codice_istat")),
                          testoONull(r.Valore("iso3166_alpha2")), testoONull(r.Valore("iso3166_alpha3")),
                          r.Valore("cessato") == QLatin1String("S") ? 1 : 0,
                          testoONull(r.Valore("data_cessazione"))});
            return true;
        }, errore);
    if (!letti)
        return false;

    // The historical list adds the Z codes that the current one lacks (Sikkim,
    // Vietnam del Sud ...), so that old tax codes can still be read. A code may have
    // several names there; a plain one is preferred to "A=B" cross-references.
    QList<QString> ordine;
    // QHash keeps no order, so ordine records codes in first-seen order for the insert.
    QHash<QString, QPair<QString, bool>> storici;   // code -> name, active
    const bool storiciLetti = leggiCSV(file(rif, QStringLiteral("stati_esteri_codici_storici.csv")),
        {"codice_catastale", "denominazione", "attivo"},
        [&](const LettoreCSV &r, QString *) {
            const QString codice = r.Valore("codice_catastale");
            const QString nome = r.Valore("denominazione");
            // A code the current list already has is skipped, whatever its historical names.
            if (codici.contains(codice))
                return true;
            // On its first sighting a code joins ordine and its name is stored. A later sighting
            // replaces the entry only when the stored name is an "A=B" reference and the new one
            // is not, so "A=B" then "Plain" keeps "Plain", and "Plain" then "A=B" also keeps
            // "Plain".
            const auto trovato = storici.constFind(codice);
            if (trovato == storici.cend())
                ordine.append(codice);
            else if (!trovato->first.contains(QLatin1Char('=')) || nome.contains(QLatin1Char('=')))
                return true;
            // The active flag is replaced together with the name, so it belongs to the kept row.
            storici.insert(codice, {nome, r.Valore("attivo") == QLatin1String("1")});
            return true;
        }, errore);
    if (!storiciLetti)
        return false;
    for (const QString &codice : std::as_const(ordine)) {
        const auto &s = storici.value(codice);
        // Historical rows carry only a name and a code. An active one gets Cessato 0 and an
        // inactive one 1, and the ISTAT, ISO and date columns are NULL.
        stati.append({s.first, codice, nullo(), nullo(), nullo(), s.second ? 0 : 1, nullo()});
    }
    return inserisci(db, QStringLiteral("INSERT INTO \"Stati\" (\"Descrizione\", \"CodiceCF\", \"CodiceISTAT\", \"ISO2\", "
                                        "\"ISO3\", \"Cessato\", \"DataCessazione\") VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     stati, errore);
}

// --- ICD-9-CM ------------------------------------------------------------------

struct VoceCIM
{
    QString codice;
    QString descrizione;
    QString categoria;
    int livello;   // 2 category, 3 sub-category, 4 sub-classification
};

// The sort group is 0 for numeric codes, 1 for V codes and 2 for E codes, so V sorts before E
// although plain text order puts E first: "001", then "V01", then "E800".
int gruppo(const QString &codice)
{
    return codice.startsWith(QLatin1Char('V')) ? 1 : codice.startsWith(QLatin1Char('E')) ? 2 : 0;
}

// The chapter rows come with the schema's fixed rows: Cod_CIM holds their range
// ("001-139", "V01-V86", "E800-E999").
struct Capitolo
{
    // The ID of the chapter row, used as Liv1 of every row under that chapter.
    int id;
    QChar lettera;   // null for the numeric chapters
    // A numeric chapter covers da to a inclusive; a lettered chapter matches any code starting
    // with its letter and leaves da and a at 0.
    int da, a;
};

bool leggiCapitoli(QSqlDatabase &db, QList<Capitolo> &capitoli, int &ultimoID, QString *errore)
{
    QSqlQuery q(db);
    // Chapter rows are those with Liv1 0; riempi runs the _dati script before the loaders, so
    // these rows are present when caricaCIM reads them.
    if (!q.exec(QStringLiteral("SELECT \"ID\", \"Cod_CIM\" FROM \"PatologieCIM\" WHERE \"Liv1\" = 0 ORDER BY \"ID\"")))
        return fallisci(errore, q.lastError().text());
    ultimoID = 0;
    while (q.next()) {
        const int id = q.value(0).toInt();
        // "001-139" splits into "001" and "139", giving da 1 and a 139; "V01-V86" gives the letter
        // V.
        const QStringList estremi = q.value(1).toString().split(QLatin1Char('-'));
        if (estremi.size() != 2 || estremi.at(0).isEmpty())
            return fallisci(errore, QStringLiteral("Capitolo ICD-9-CM %1 senza intervallo di codici").arg(id));
        const QChar c = estremi.at(0).at(0);
        if (c.isDigit())
            capitoli.append({id, QChar(), estremi.at(0).toInt(), estremi.at(1).toInt()});
        else
            capitoli.append({id, c, 0, 0});
        // The highest chapter ID; new rows are numbered from the next one, so they follow the
        // chapter rows.
        ultimoID = std::max(ultimoID, id);
    }
    if (capitoli.isEmpty())
        return fallisci(errore, QStringLiteral("Mancano i capitoli del catalogo ICD-9-CM"));
    return true;
}

int capitoloDi(const QList<Capitolo> &capitoli, const QString &codice)
{
    // codice must be non-empty. Its first three characters give the number: "250.01" gives 250,
    // which belongs to the chapter whose range covers 250.
    const QChar c = codice.at(0);
    const int numero = codice.left(3).toInt();
    for (const Capitolo &k : capitoli) {
        if (c.isDigit() ? (k.lettera.isNull() && numero >= k.da && numero <= k.a) : k.lettera == c)
            return k.id;
    }
    // 0 means no chapter covers the code, and the caller treats that as an error.
    return 0;
}

// A category the source lacks (E800 ...) takes the words that all its
// sub-categories' descriptions begin with.
QString titoloComune(const QStringList &descrizioni)
{
    if (descrizioni.isEmpty())
        return QString();
    // Keeps the longest run of leading words that every description shares, compared word by word:
    // "A B C" and "A B D" leave "A B".
    QStringList comuni = descrizioni.first().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &d : descrizioni) {
        const QStringList parole = d.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        qsizetype n = 0;
        while (n < comuni.size() && n < parole.size() && comuni.at(n) == parole.at(n))
            ++n;
        comuni = comuni.mid(0, n);
    }
    QString titolo = comuni.join(QLatin1Char(' '));
    // Trailing ",;:-" characters are dropped from the shared words: "A, B" and "A, C" give "A,",
    // which becomes "A".
    while (!titolo.isEmpty() && QStringLiteral(",;:-").contains(titolo.back()))
        titolo.chop(1);
    // When the descriptions share no leading word, the first description becomes the title.
    return titolo.isEmpty() ? descrizioni.first() : titolo;
}

bool caricaCIM(QSqlDatabase &db, const QString &rif, QString *errore)
{
    QList<Capitolo> capitoli;
    int ultimoID = 0;
    if (!leggiCapitoli(db, capitoli, ultimoID, errore))
        return false;

    QList<VoceCIM> voci;
    const bool lette = leggiCSV(file(rif, QStringLiteral("icd9cm_diagnosi.csv")), {"codice", "descrizione", "categoria", "livello"},
        [&](const LettoreCSV &r, QString *e) {
            const QString livello = r.Valore("livello");
            if (livello.isEmpty())   // the heading row of the E classification: its chapter is a fixed row
                return true;
            // Maps the level words to 2, 3 and 4; any other word, or an empty code, stops the
            // load.
            const int n = livello == QLatin1String("categoria") ? 2 : livello == QLatin1String("sottocategoria") ? 3
                        : livello == QLatin1String("sottoclassificazione") ? 4 : 0;
            const QString codice = r.Valore("codice");
            if (n == 0 || codice.isEmpty())
                return fallisci(e, QStringLiteral("Codice ICD-9-CM \"%1\" di livello sconosciuto \"%2\"").arg(codice, livello));
            QString categoria = r.Valore("categoria");
            // A missing category is taken from the part of the code before the dot: "250.01" gives
            // "250".
            if (categoria.isEmpty())
                categoria = codice.section(QLatin1Char('.'), 0, 0);
            // The source writes "PIÙ" as "PIY" (141 descriptions), a left-over of a
            // lost encoding; no description holds the word PIY otherwise.
            static const QRegularExpression piu(QStringLiteral("\\bPIY\\b"));
            voci.append({codice, r.Valore("descrizione").replace(piu, QStringLiteral("PIÙ")), categoria, n});
            return true;
        }, errore);
    if (!lette)
        return false;
    // Within a group, plain text order puts a category before its subdivisions ("250", then
    // "250.0", then "250.01"), so the loop below meets each parent before its children.
    std::sort(voci.begin(), voci.end(), [](const VoceCIM &a, const VoceCIM &b) {
        const int ga = gruppo(a.codice), gb = gruppo(b.codice);
        return ga != gb ? ga < gb : a.codice < b.codice;
    });

    // A first pass records which categories and sub-categories have children, because the HaFigli
    // flag is written together with the row itself.
    QSet<QString> categorieConFigli, sottocategorieConFigli;
    QHash<QString, QStringList> descrizioniSottocategorie;
    for (const VoceCIM &v : std::as_const(voci)) {
        if (v.livello == 3) {
            categorieConFigli.insert(v.categoria);
            descrizioniSottocategorie[v.categoria].append(v.descrizione);
        } else if (v.livello == 4) {
            // A sub-classification's parent is its code without the last character: "250.01"
            // belongs to "250.0".
            sottocategorieConFigli.insert(v.codice.chopped(1));
        }
    }

    Righe righe;
    // IDs are assigned here, starting after the last chapter ID, because children store their
    // parents' IDs in Liv2 and Liv3 before anything is inserted.
    int prossimo = ultimoID + 1;
    QHash<QString, int> idCategoria, idSottocategoria, capitoloCategoria;
    // Appends one row with the next ID and returns that ID; Liv1 is the chapter, Liv2 the category
    // and Liv3 the sub-category.
    auto riga = [&](const QString &codice, const QString &descrizione, int liv1, int liv2, int liv3, bool figli) {
        righe.append({prossimo, codice, descrizione, QString(QLatin1String("")), liv1, liv2, liv3, figli ? 1 : 0});
        return prossimo++;
    };
    // Adds a category row under its chapter and records its ID and chapter for the children; it
    // fails when no chapter covers the code.
    auto categoria = [&](const QString &codice, const QString &descrizione, QString *e) {
        const int capitolo = capitoloDi(capitoli, codice);
        if (capitolo == 0)
            return fallisci(e, QStringLiteral("Codice ICD-9-CM \"%1\" fuori da ogni capitolo").arg(codice));
        const int id = riga(codice, descrizione, capitolo, 0, 0, true);
        idCategoria.insert(codice, id);
        capitoloCategoria.insert(codice, capitolo);
        // A category without subdivisions is itself a diagnosis: the tree and the search
        // list offer only the levels below, so it gets one leaf with its own code.
        if (!categorieConFigli.contains(codice))
            riga(codice, descrizione, capitolo, id, 0, false);
        return true;
    };

    for (const VoceCIM &v : std::as_const(voci)) {
        if (v.livello == 2) {
            // A category already added, whether from the source or derived from its children, is
            // not added again.
            if (idCategoria.contains(v.codice))
                continue;
            if (!categoria(v.codice, v.descrizione, errore))
                return false;
            continue;
        }
        // A sub-category whose category has no row yet gets one now, titled from the words its
        // sub-categories' descriptions share.
        if (!idCategoria.contains(v.categoria)
            && !categoria(v.categoria, titoloComune(descrizioniSottocategorie.value(v.categoria)), errore))
            return false;
        const int capitolo = capitoloCategoria.value(v.categoria);
        const int cat = idCategoria.value(v.categoria);
        if (v.livello == 3) {
            idSottocategoria.insert(v.codice, riga(v.codice, v.descrizione, capitolo, cat, 0,
                                                   sottocategorieConFigli.contains(v.codice)));
            continue;
        }
        // A sub-classification needs its sub-category's row; 0 means none was added, and the load
        // stops.
        const int sotto = idSottocategoria.value(v.codice.chopped(1));
        if (sotto == 0)
            return fallisci(errore, QStringLiteral("Codice ICD-9-CM \"%1\" senza sottocategoria").arg(v.codice));
        riga(v.codice, v.descrizione, capitolo, cat, sotto, false);
    }
    // All diagnosis rows go in at the end through a single insert transaction.
    return inserisci(db, QStringLiteral("INSERT INTO \"PatologieCIM\" (\"ID\", \"Cod_CIM\", \"Descrizione\", \"Note\", "
                                        "\"Liv1\", \"Liv2\", \"Liv3\", \"HaFigli\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     righe, errore);
}

// --- Exemptions (clinical database) ---------------------------------------------

bool caricaEsenzioni(QSqlDatabase &db, const QString &rif, QString *errore)
{
    // The national income and status list first; the wider catalogue adds the
    // codes it lacks. The catalogue's code column holds at most 10 characters.
    Righe righe;
    QSet<QString> codici;
    // The same lambda reads both files, so the set lets the first file's row win for any code that
    // both files list.
    auto perRiga = [&](const LettoreCSV &r, QString *) {
        // Codes are trimmed, and blank ones are skipped.
        const QString codice = r.Valore("codice").trimmed();
        if (codice.isEmpty() || codici.contains(codice))
            return true;
        // A code longer than 10 characters is skipped with a warning instead of stopping the
        // archive.
        if (codice.size() > 10) {
            qWarning("Esenzione %s saltata: codice più lungo di 10 caratteri", qPrintable(codice));
            return true;
        }
        codici.insert(codice);
        righe.append({codice, r.Valore("descrizione")});
        return true;
    };
    // The ticket list is read first, then the extended catalogue, and then both go in with one
    // insert.
    return leggiCSV(file(rif, QStringLiteral("esenzioni_ticket.csv")), {"codice", "descrizione"}, perRiga, errore)
           && leggiCSV(file(rif, QStringLiteral("esenzioni_catalogo_esteso.csv")), {"codice", "descrizione"}, perRiga, errore)
           && inserisci(db, QStringLiteral("INSERT INTO \"ListaEsenzioni\" (\"Codice\", \"Descrizione\") VALUES (?, ?)"),
                        righe, errore);
}

// --- Files -----------------------------------------------------------------------

bool eseguiRisorsa(QSqlDatabase &db, const QString &risorsa, QString *errore)
{
    QFile f(risorsa);
    if (!f.exists())   // a database without fixed rows (or not yet laid out) stays as it is
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return fallisci(errore, QStringLiteral("Impossibile leggere %1").arg(risorsa));
    QString messaggio;
    // The whole resource runs as one script; on failure, the message is prefixed with the resource
    // path.
    if (Connessione::EseguiScript(db, QString::fromUtf8(f.readAll()), &messaggio))
        return true;
    return fallisci(errore, risorsa + QStringLiteral(": ") + messaggio);
}

using Riempimento = std::function<bool(QSqlDatabase &, const QString &, QString *)>;

// The tables, fixed rows and reference data of one file (or server schema), and its
// version; without a reference folder the tables alone.
bool riempi(QSqlDatabase &db, const QString &nomeDb, const QString &rif, const QList<Riempimento> &riempimenti,
            QString *errore)
{
    // Tables come first. The _dati fixed rows and the loaders run only when a reference folder is
    // given, and once a step fails the && chain skips the remaining ones.
    bool riuscito = eseguiRisorsa(db, QStringLiteral(":/schema/%1.sql").arg(nomeDb), errore)
                    && (rif.isEmpty() || eseguiRisorsa(db, QStringLiteral(":/schema/%1_dati.sql").arg(nomeDb), errore));
    for (const Riempimento &r : riempimenti)
        riuscito = riuscito && (rif.isEmpty() || r(db, rif, errore));
    // The layout version is written only after everything else has succeeded.
    return riuscito && Struttura::ImpostaVersione(db, VersioneSchema, errore);
}

// What each file (and server schema) of the archive is filled with.
const QList<QPair<QString, QList<Riempimento>>> &contenuti()
{
    // Built in this order, one file after another. Within Standards, caricaCIM relies on the
    // chapter rows from Standards_dati.sql, which riempi loads before the loaders; Lookups gets
    // only its schema and fixed rows.
    static const QList<QPair<QString, QList<Riempimento>>> c = {
        {QStringLiteral("CartellaClinica"), {caricaEsenzioni}},
        {QStringLiteral("Standards"), {caricaGeografia, caricaStati, caricaCIM}},
        {QStringLiteral("Lookups"), {}},
        {QStringLiteral("Farmaci"), {CatalogoFarmaciAperto::Carica, InterazioniIniziali::Carica}},
    };
    return c;
}

bool costruisciFile(const QString &cartella, const QString &nomeDb, const QString &rif,
                    const QList<Riempimento> &riempimenti, QString *errore)
{
    // A name per file, so each of the four builds has its own connection.
    const QString connessione = QStringLiteral("velmora_archivio_vuoto_") + nomeDb;
    bool riuscito = false;
    {
        // The inner block ends the QSqlDatabase and QSqlQuery handles before Connessione::Chiudi
        // is called.
        QSqlDatabase db = Connessione::Apri(connessione, file(cartella, nomeDb + QStringLiteral(".db")), errore);
        if (!db.isOpen())
            return false;
        // A self-contained file (no WAL beside it); nothing to keep safe while building.
        QSqlQuery q(db);
        // The file is set to delete its journal and to skip syncing, as the existing comment above
        // describes.
        riuscito = q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) && q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        // This call only stores the message; riuscito is already false, so the fill is skipped.
        if (!riuscito)
            fallisci(errore, q.lastError().text());
        q.finish();
        riuscito = riuscito && riempi(db, nomeDb, rif, riempimenti, errore);
    }
    Connessione::Chiudi(connessione);
    return riuscito;
}

bool scriviLicenze(const QString &cartella, const QString &rif, QString *errore)
{
    // SOURCES.md must exist in the reference folder; without it the build fails.
    QFile fonti(file(rif, QStringLiteral("SOURCES.md")));
    if (!fonti.open(QIODevice::ReadOnly))
        return fallisci(errore, QStringLiteral("Impossibile leggere %1: %2").arg(fonti.fileName(), fonti.errorString()));
    QFile licenze(file(cartella, QString::fromLatin1(NomeFileLicenze)));
    // Truncated, so a rewritten file never keeps the tail of an older one.
    if (!licenze.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fallisci(errore, licenze.errorString());
    // The file holds this header, then the licence texts of the drug catalogue and of the initial
    // interactions, then SOURCES.md as it is.
    const QByteArray intestazione =
        QStringLiteral("Dati di riferimento dell'archivio: fonti e licenze\n"
                       "==================================================\n\n"
                       "Comuni, province, regioni, stati esteri, catalogo ICD-9-CM ed esenzioni\n"
                       "dell'archivio vuoto vengono dai file descritti qui sotto, ciascuno con la\n"
                       "licenza dichiarata dalla sua fonte (testo originale, in inglese).\n\n")
            .toUtf8()
        + CatalogoFarmaciAperto::TestoLicenza().toUtf8() + InterazioniIniziali::TestoLicenza().toUtf8();
    // The header must be written in full; the sources need only a write without error, and the
    // flush must succeed.
    return licenze.write(intestazione) == intestazione.size() && licenze.write(fonti.readAll()) >= 0
           && licenze.flush();
}

QStringList fileDaCollocare()
{
    // The four database files plus the licence text, in the order they are moved.
    return FileArchivio() << QString::fromLatin1(NomeFileLicenze);
}

// Builds the archive into a temporary folder beside the target and moves it into
// place when complete: a failure leaves neither half-built files nor a changed folder.
bool costruisciEColloca(const QString &cartella, const std::function<bool(const QString &, QString *)> &costruisci,
                        QString *errore)
{
    const QFileInfo destinazione(cartella);
    // Made absolute, so the check, the parent and the temporary folder all refer to the same place
    // whatever the current directory is.
    const QString assoluta = destinazione.absoluteFilePath();
    // Refuses before building anything when any archive file is already there.
    if (ContieneArchivio(assoluta))
        return fallisci(errore, testoRifiuto(assoluta));
    const QString genitore = destinazione.absolutePath();
    if (!QDir().mkpath(genitore))
        return fallisci(errore, QStringLiteral("Impossibile creare la cartella \"%1\".").arg(genitore));
    // A hidden folder ".<name>-XXXXXX" in the same parent keeps the final moves on one file
    // system. QTemporaryDir deletes it, with whatever is left inside, when it goes out of scope,
    // on failure and on success alike.
    QTemporaryDir provvisoria(file(genitore, QStringLiteral(".") + destinazione.fileName() + QStringLiteral("-XXXXXX")));
    if (!provvisoria.isValid())
        return fallisci(errore, provvisoria.errorString());
    // A failed build returns here, and the temporary folder and its partial files go with it.
    if (!costruisci(provvisoria.path(), errore))
        return false;

    // The files move one by one into the folder (a renamed temporary folder would
    // keep its private permissions); a failure takes back what was moved.
    const bool creata = !QFileInfo::exists(assoluta);
    // creata records whether this call makes the target folder, so a failed move removes only a
    // folder that this call created.
    if (creata && !QDir().mkpath(assoluta))
        return fallisci(errore, QStringLiteral("Impossibile creare la cartella \"%1\".").arg(assoluta));
    // Checked again, because an archive may have appeared in the target while the temporary one
    // was being built.
    if (ContieneArchivio(assoluta))
        return fallisci(errore, testoRifiuto(assoluta));
    QStringList spostati;
    for (const QString &nome : fileDaCollocare()) {
        const QString origine = file(provvisoria.path(), nome);
        // A file the builder did not produce is skipped; only the licence text can be missing,
        // when the copied archive had none.
        if (!QFileInfo::exists(origine))
            continue;
        const QString arrivo = file(assoluta, nome);
        // The licence text may replace an older one, and QFile::rename does not overwrite an
        // existing file, so the old one is removed first. Database files are not replaced, since
        // the folder was just checked to hold none.
        if (nome == QLatin1String(NomeFileLicenze))
            QFile::remove(arrivo);
        if (!QFile::rename(origine, arrivo)) {
            // The rollback removes the files already moved; rmdir succeeds only on an empty
            // folder.
            for (const QString &s : std::as_const(spostati))
                QFile::remove(file(assoluta, s));
            if (creata)
                QDir().rmdir(assoluta);
            return fallisci(errore, QStringLiteral("Impossibile spostare \"%1\" in \"%2\".").arg(nome, assoluta));
        }
        spostati << nome;
    }
    // The archive is the user's alone, whatever the files were copied from.
    return RendiRiservato(assoluta, errore);
}
}

QStringList FileArchivio()
{
    // The four files that make up a local archive, one per entry of contenuti.
    return {QStringLiteral("CartellaClinica.db"), QStringLiteral("Standards.db"), QStringLiteral("Lookups.db"),
            QStringLiteral("Farmaci.db")};
}

bool ContieneArchivio(const QString &cartella)
{
    const QStringList nomi = FileArchivio();
    // Any one of the four files is enough: a folder holding only Lookups.db counts as an archive,
    // and the creators here refuse it.
    return std::any_of(nomi.cbegin(), nomi.cend(), [&](const QString &n) { return QFileInfo::exists(file(cartella, n)); });
}

QString CartellaRiferimentiPredefinita()
{
    // A non-empty VELMORA_REFDATA_DIR overrides the folder fixed at build time.
    const QByteArray env = qgetenv("VELMORA_REFDATA_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStringLiteral(VELMORA_REFDATA_DIR);
}

bool CreaArchivioVuoto(const QString &cartella, const QString &cartellaRiferimenti, QString *errore)
{
    // Made absolute here and checked to be a folder before any building begins.
    const QString rif = QFileInfo(cartellaRiferimenti).absoluteFilePath();
    if (!QFileInfo(rif).isDir())
        return fallisci(errore, QStringLiteral("Cartella dei dati di riferimento \"%1\" inesistente.").arg(rif));
    return costruisciEColloca(cartella, [&](const QString &provvisoria, QString *e) {
        // Each file is built into the temporary folder in contenuti's order, then the licence text
        // is written; the first failure ends the build.
        for (const auto &[nomeDb, riempimenti] : contenuti())
            if (!costruisciFile(provvisoria, nomeDb, rif, riempimenti, e))
                return false;
        return scriviLicenze(provvisoria, rif, e);
    }, errore);
}

bool CopiaArchivioVuoto(const QString &origine, const QString &cartella, QString *errore)
{
    // All four files must be present in the source before anything is copied; the licence text is
    // optional.
    for (const QString &nome : FileArchivio())
        if (!QFileInfo::exists(file(origine, nome)))
            return fallisci(errore, QStringLiteral("Nell'archivio vuoto \"%1\" manca \"%2\".").arg(origine, nome));
    return costruisciEColloca(cartella, [&](const QString &provvisoria, QString *e) {
        for (const QString &nome : fileDaCollocare()) {
            const QString da = file(origine, nome);
            if (nome == QLatin1String(NomeFileLicenze) && !QFileInfo::exists(da))
                continue;
            // Copies into the fresh temporary folder, so QFile::copy finds no existing target to
            // refuse.
            if (!QFile::copy(da, file(provvisoria, nome)))
                return fallisci(e, QStringLiteral("Impossibile copiare \"%1\".").arg(da));
        }
        return true;
    }, errore);
}

// Answers 0 when the archive is created, 1 on failure, and 2 when the folder already holds an
// archive, which is left untouched; messaggio is set only for 1 and 2.
int CreaNuovoArchivio(const QString &cartella, QString *messaggio)
{
    // Absolute before anything asks for the program folder (which changes the current directory).
    const QString assoluta = QFileInfo(cartella).absoluteFilePath();
    if (ContieneArchivio(assoluta)) {
        if (messaggio)
            *messaggio = testoRifiuto(assoluta) + QStringLiteral(" L'archivio esistente non viene modificato.");
        return 2;
    }
    const QString vuoto = CartellaArchivioVuoto();
    QString errore;
    // A prebuilt empty archive is copied when its CartellaClinica.db exists; otherwise one is
    // built from the reference data.
    const bool riuscito = QFileInfo::exists(file(vuoto, QStringLiteral("CartellaClinica.db")))
                              ? CopiaArchivioVuoto(vuoto, assoluta, &errore)
                              : CreaArchivioVuoto(assoluta, CartellaRiferimentiPredefinita(), &errore);
    if (riuscito)
        return 0;
    if (messaggio)
        *messaggio = QStringLiteral("Impossibile creare l'archivio: ") + errore;
    return 1;
}

bool InstallaArchivioVuotoSeManca(QString *errore)
{
    const QString predefinita = CartellaArchiviPredefinita();
    // Acts only when all of these hold: Config is set, Config->FileTrovato is false, the archive
    // folder is the default one, and the default folder has no CartellaClinica.db. In every other
    // case it answers false without touching errore.
    if (!Config || Config->FileTrovato || QDir::cleanPath(CartellaArchivi()) != QDir::cleanPath(predefinita)
        || QFileInfo::exists(file(predefinita, QStringLiteral("CartellaClinica.db"))))
        return false;
    const QString vuoto = CartellaArchivioVuoto();
    if (!QFileInfo::exists(file(vuoto, QStringLiteral("CartellaClinica.db")))) {
        // A missing prebuilt archive only logs a warning and leaves errore untouched, so false
        // here is not a reported failure.
        qWarning("Archivio vuoto non trovato in %s", qPrintable(vuoto));
        return false;
    }
    QString motivo;
    if (CopiaArchivioVuoto(vuoto, predefinita, &motivo))
        return true;
    if (errore)
        *errore = QStringLiteral("Impossibile installare l'archivio vuoto: ") + motivo;
    return false;
}

namespace {
// The server schema of each file of the archive.
QString schemaDi(const QString &nomeDb)
{
    // The clinical file lives in the clinical schema; every other file lives in a schema with its
    // own name.
    return nomeDb == QLatin1String("CartellaClinica") ? QString::fromLatin1(Connessione::SchemaClinico) : nomeDb;
}
}

bool CreaStrutturaSulServer(QSqlDatabase &db, const QString &cartellaRiferimenti, QString *errore)
{
    // Runs the archive preamble, then creates each linked schema; a failure at any point leaves
    // riuscito false for every later step.
    bool riuscito = Connessione::EseguiScript(db, Connessione::PreambolloArchivio(db), errore);
    for (const QString &s : Connessione::SchemiCollegati()) {
        QSqlQuery q(db);
        riuscito = riuscito && q.exec(QStringLiteral("CREATE SCHEMA \"%1\"").arg(s));   // the program's own names
        // Keeps only the first message, so steps skipped afterwards do not replace it.
        if (!riuscito && errore && errore->isEmpty())
            *errore = q.lastError().text();
    }
    // Each file is filled into its own schema: UsaSchema switches the target, then riempi runs
    // just as for a local file.
    for (const auto &[nomeDb, riempimenti] : contenuti())
        riuscito = riuscito && Connessione::UsaSchema(db, schemaDi(nomeDb), errore)
                   && riempi(db, nomeDb, cartellaRiferimenti, riempimenti, errore);
    // Leaves the connection on the clinical schema and runs AllineaNumerazione last, after all
    // rows are in.
    return riuscito && Connessione::UsaSchema(db, QString::fromLatin1(Connessione::SchemaClinico), errore)
           && Connessione::AllineaNumerazione(db, errore);
}

QString DifettoDatabaseServer(QSqlDatabase &db)
{
    QSqlQuery q(db);
    // Counts tables, views and partitioned tables in the clinical schema, plus any object at all
    // in the linked schemas. The statement has exactly three placeholders for linked schemas, so
    // SchemiCollegati must yield three names.
    q.prepare(QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                             "WHERE (n.nspname = ? AND c.relkind IN ('r', 'v', 'p')) OR n.nspname IN (?, ?, ?)"));
    q.addBindValue(QString::fromLatin1(Connessione::SchemaClinico));
    for (const QString &s : Connessione::SchemiCollegati())
        q.addBindValue(s);
    if (!q.exec() || !q.next())
        return q.lastError().text();
    QSqlQuery schemi(db);
    // Counts the linked schemas themselves, because an empty schema holds no object for the first
    // query to find.
    schemi.prepare(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname IN (?, ?, ?)"));
    for (const QString &s : Connessione::SchemiCollegati())
        schemi.addBindValue(s);
    if (!schemi.exec() || !schemi.next())
        return schemi.lastError().text();
    // An empty answer means the database can take the archive. A failed query answers the driver's
    // message instead, which CreaArchivioSulServer also treats as a refusal.
    return q.value(0).toInt() > 0 || schemi.value(0).toInt() > 0 ? QStringLiteral("non è vuoto") : QString();
}

bool CreaArchivioSulServer(const Connessione::Server &server, const QString &cartellaRiferimenti, QString *errore)
{
    const QString rif = QFileInfo(cartellaRiferimenti).absoluteFilePath();
    if (!QFileInfo(rif).isDir())
        return fallisci(errore, QStringLiteral("Cartella dei dati di riferimento \"%1\" inesistente.").arg(rif));
    const QString connessione = QStringLiteral("velmora_archivio_server");
    bool riuscito = false;
    QString messaggio, rifiuto;
    {
        // This first pass only checks the database; the block ends the handle before the
        // connection is closed on refusal.
        QSqlDatabase db = Connessione::ApriServer(connessione, server, QString::fromLatin1(Connessione::SchemaClinico), errore);
        if (!db.isOpen())
            return false;
        const QString difetto = DifettoDatabaseServer(db);
        if (!difetto.isEmpty())
            rifiuto = QStringLiteral("Il database del server %1 %2: l'archivio non è stato creato e nulla è stato "
                                     "scritto.")
                          .arg(server.Nome(), difetto);
    }
    if (!rifiuto.isEmpty()) {
        Connessione::Chiudi(connessione);
        return fallisci(errore, rifiuto);
    }
    {
        // Picks up the still-open connection by name without opening it again.
        QSqlDatabase db = QSqlDatabase::database(connessione, false);
        // One transaction for the whole archive: on the server the definitions are
        // transactional too, so a failure leaves the database as empty as it was.
        SqlTransaction transazione(db);
        messaggio = transazione.errore();
        // CreaStrutturaSulServer writes into messaggio, so its message survives the failed commit.
        riuscito = transazione.attiva() && CreaStrutturaSulServer(db, rif, &messaggio) && transazione.commit();
        if (!riuscito && messaggio.isEmpty())
            messaggio = transazione.errore();
    }
    Connessione::Chiudi(connessione);
    if (riuscito)
        return true;
    return fallisci(errore, QStringLiteral("Impossibile creare l'archivio sul server %1: ").arg(server.Nome()) + messaggio);
}

// For example, database "velmora" gives the role "velmora_postazioni".
QString NomeRuoloPostazioni(const QString &database) { return database + QStringLiteral("_postazioni"); }

QStringList IstruzioniRuoloPostazioni(const QString &database, const QString &ruolo, bool crea)
{
    // Names quoted as identifiers: nothing typed reaches the statements otherwise.
    const QString r = Connessione::Identificatore(ruolo);
    // Every name goes through Connessione::Identificatore; the clinical schema comes first,
    // followed by each linked schema.
    QStringList schemi{Connessione::Identificatore(QString::fromLatin1(Connessione::SchemaClinico))};
    for (const QString &s : Connessione::SchemiCollegati())
        schemi << Connessione::Identificatore(s);
    const QString elenco = schemi.join(QStringLiteral(", "));
    QStringList l;
    // CREATE ROLE is added only for a new role; the GRANT and ALTER DEFAULT PRIVILEGES lines come
    // in both cases, so an existing role has its rights confirmed.
    if (crea)
        l << QStringLiteral("CREATE ROLE %1 LOGIN").arg(r);
    // Data rights only, with no CREATE on the schemas and no ownership, so the role cannot change
    // or drop tables.
    l << QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(Connessione::Identificatore(database), r)
      << QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(elenco, r)
      << QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2").arg(elenco, r)
      << QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %1 TO %2").arg(elenco, r)
      // Tables a later upgrade adds reach the workstations too.
      << QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA %1 GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO %2")
             .arg(elenco, r)
      << QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA %1 GRANT USAGE, SELECT, UPDATE ON SEQUENCES TO %2").arg(elenco, r);
    return l;
}

bool CreaRuoloPostazioni(const Connessione::Server &server, const QString &tls, QString *messaggio)
{
    const QString ruolo = NomeRuoloPostazioni(server.database);
    const QString connessione = QStringLiteral("velmora_ruolo_postazioni");
    bool esiste = false, puoCreare = false, riuscito = false;
    QString errore;
    {
        QSqlDatabase db = Connessione::ApriServer(connessione, server, QString::fromLatin1(Connessione::SchemaClinico), tls,
                                                  &errore);
        if (db.isOpen()) {
            QSqlQuery q(db);
            // True when a role with this name already exists.
            esiste = Connessione::Esegui(q, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {ruolo}, &errore)
                     && q.next();
            // True when the connected user may create roles, either as a role creator or as a
            // superuser.
            puoCreare = Connessione::Esegui(q, QStringLiteral("SELECT rolcreaterole OR rolsuper FROM pg_roles "
                                                              "WHERE rolname = current_user"),
                                            {}, &errore)
                        && q.next() && q.value(0).toBool();
            // Nothing is attempted when the role is missing and cannot be created; the message
            // then asks the administrator to do it.
            if (esiste || puoCreare) {
                SqlTransaction transazione(db);
                riuscito = transazione.attiva();
                // Definitions do not prepare: run as they are (names quoted, no values).
                for (const QString &sql : IstruzioniRuoloPostazioni(server.database, ruolo, !esiste)) {
                    // After the first failure the remaining statements are not run, and the
                    // transaction is not committed.
                    if (riuscito && !q.exec(sql)) {
                        errore = q.lastError().text();
                        riuscito = false;
                    }
                }
                // The rights are granted all together or not at all.
                riuscito = riuscito && transazione.commit();
                if (!riuscito && errore.isEmpty())
                    errore = transazione.errore();
            }
        }
    }
    Connessione::Chiudi(connessione);
    QString testo;
    if (riuscito) {
        // The success message says whether the role was created or confirmed, followed by what
        // still has to be done on each workstation.
        testo = QStringLiteral("%1 il ruolo \"%2\" per il lavoro quotidiano delle postazioni: legge e scrive i dati "
                               "dell'archivio, ma non può modificarne la struttura né cancellarne le tabelle.\n\n"
                               "Da fare: assegnare al ruolo una password (ALTER ROLE \"%2\" PASSWORD '...'), scriverla nel "
                               "file ~/.pgpass di ogni postazione e indicare \"%2\" come Utente nelle Preferenze di ogni "
                               "postazione. L'utente \"%3\" serve solo per creare, trasferire e aggiornare l'archivio.")
                    .arg(esiste ? QStringLiteral("Sono stati confermati i permessi del") : QStringLiteral("È stato creato"),
                         ruolo, server.utente);
    } else {
        // The failure message gives the error, or that the user cannot create roles, followed by
        // the exact statements joined with ";\n" and a final ";", ready to run in that database.
        testo = QStringLiteral("Il ruolo \"%1\" per il lavoro quotidiano delle postazioni non è stato creato%2. Chiedere "
                               "all'amministratore del server di eseguire nel database \"%3\":\n\n%4;")
                    .arg(ruolo,
                         puoCreare || esiste ? QStringLiteral(": ") + errore
                                             : QStringLiteral(" (l'utente \"%1\" non può creare ruoli)").arg(server.utente),
                         server.database, IstruzioniRuoloPostazioni(server.database, ruolo, !esiste).join(QStringLiteral(";\n")));
    }
    if (messaggio)
        *messaggio = testo;
    return riuscito;
}
