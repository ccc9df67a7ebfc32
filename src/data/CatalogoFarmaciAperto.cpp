/*
 * Builds an initial drug catalogue from AIFA open-data CSV files in a folder and writes it into
 * the catalogue database through Carica. The equivalence groups, the 2021 transparency list, the
 * 2024 equivalents list and the AIFA notes are read whole first. Products are merged by AIC code,
 * with 2021 rows first and 2024 rows over them. From the merged set come the principle codes, the
 * maker codes, the AIFA note of each principle and the ATC levels. Only then are the tables
 * written: principles, makers, ATC, Tabelle, Farmaci with their Note Generiche, regions and
 * Versione, stopping at the first failed statement with the reason in errore.
 */
#include "data/CatalogoFarmaciAperto.h"

#include "data/Connessione.h"
#include "data/LettoreCSV.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <map>

namespace CatalogoFarmaciAperto {

// The kind under which each product's source line is stored in "Note Generiche", beside "BD" for
// its pack, group and note text.
const char *const TipoNotaFonte = "FO";

namespace {

// The date of the transparency list. It is written into the source texts and as BDF_Data of
// "Versione", so the catalogue reports this date as its last update.
const QString DataLista2021 = QStringLiteral("15/03/2021");

// Stores the reason when the caller asked for it and returns false, so a failure can end a
// function in one return statement.
bool fallisci(QString *errore, const QString &testo)
{
    if (errore)
        *errore = testo;
    return false;
}

// Reads a whole CSV file, calling perRiga once per data row. It returns false when the file can't
// be opened or lacks a required column. It also returns false when the reader reports an error
// after the last row, which is reported as unclosed quotes.
bool leggi(const QString &percorso, const QStringList &colonne, const std::function<void(const LettoreCSV &)> &perRiga,
           QString *errore)
{
    LettoreCSV csv;
    if (!csv.Apri(percorso, errore) || !csv.Richiedi(colonne, errore))
        return false;
    while (csv.Prossima())
        perRiga(csv);
    if (csv.Errore())
        return fallisci(errore, QStringLiteral("Virgolette non chiuse nel file \"%1\"").arg(percorso));
    return true;
}

// A null value typed as text, so the bound parameter is an SQL NULL rather than an empty string;
// testoONull uses it for every empty text.
QVariant nullo() { return QVariant(QMetaType::fromType<QString>()); }
QVariant testoONull(const QString &s) { return s.isEmpty() ? nullo() : QVariant(s); }

// Euro with a decimal point ("5.63") in ten-thousandths; null when blank.
QVariant prezzo(const QString &testo)
{
    bool ok = false;
    const double v = testo.trimmed().toDouble(&ok);
    return ok ? QVariant(qRound64(v * 10000.0)) : QVariant(QMetaType::fromType<qint64>());
}

// The text cut into the 60-character lines of "Note Generiche", read back by
// joining them in order.
QStringList righe60(const QString &testo)
{
    QStringList righe;
    // A 130-character text gives three lines of 60, 60 and 10 characters; an empty text gives
    // none, so no row is written for it.
    for (qsizetype i = 0; i < testo.size(); i += 60)
        righe << testo.mid(i, 60);
    return righe;
}

QString capitalizzato(const QString &s)
{
    // Lower-cases all but the first letter, so "ACIDO VALPROICO" gives "Acido valproico".
    const QString t = s.trimmed().toLower();
    return t.isEmpty() ? t : t.left(1).toUpper() + t.mid(1);
}

// "ACIDO VALPROICO (SALE DI SODIO) 20% 40ML USO ORALE": the words before the first
// one with a digit name the substance, the rest is the pack.
void dividiGruppo(const QString &descrizione, QString *sostanza, QString *confezione)
{
    const QStringList parole = descrizione.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    qsizetype i = 0;
    // Stops at the first word holding any digit, so the example's substance is "ACIDO VALPROICO
    // (SALE DI SODIO)" and its pack "20% 40ML USO ORALE". With no such word the whole text is the
    // substance and the pack is empty.
    while (i < parole.size() && !std::any_of(parole.at(i).cbegin(), parole.at(i).cend(), [](QChar c) { return c.isDigit(); }))
        ++i;
    *sostanza = parole.mid(0, i).join(QLatin1Char(' '));
    *confezione = parole.mid(i).join(QLatin1Char(' '));
}

// A list of names cut to fit a column, closed by "…" when something was left out.
QString elenco(const QStringList &nomi, int massimo)
{
    QString testo;
    for (const QString &n : nomi) {
        const QString prossimo = testo.isEmpty() ? n : testo + QStringLiteral(", ") + n;
        // Keeps room for the three characters of ", …" so the result stays within massimo; the
        // names already taken are kept whole.
        if (prossimo.size() > massimo - 3)
            return testo + QStringLiteral(", …");
        testo = prossimo;
    }
    return testo;
}

// One row of the 2021 list with its fields trimmed, except the two prices, which prezzo trims when
// reading them.
struct Riga2021
{
    QString aic, principio, confezioneRiferimento, atc, farmaco, confezione, ditta, prezzoRif, prezzoPub, nota, gruppo;
};
// One row of the 2024 list; it carries no price, maker or note.
struct Riga2024
{
    QString aic, denominazione, gruppo, atc;
};

// A product as merged from both lists, keyed by its AIC code as a number.
struct Prodotto
{
    int codice = 0;
    QString descrizione;
    QString atc;
    QString principio;      // name; its code is given once all are known
    QString ditta;
    QVariant prezzo, rimborso;
    bool in2021 = false, in2024 = false;
    QString nota;           // the AIFA note number
    // Texts joined with ". " into the product's "BD" note.
    QStringList noteGeneriche;
};

// A write that failed, with its statement.
bool nonScritto(QString *errore, const QSqlQuery &q, const QString &motivo)
{
    // Appends the failing statement's text to the reason, so the error names the write that
    // failed.
    return fallisci(errore, motivo + QStringLiteral("\n") + q.lastQuery());
}
}

bool Carica(QSqlDatabase &db, const QString &rif, QString *errore)
{
    // Every file name is resolved inside the folder rif.
    auto percorso = [&](const char *nome) { return rif + QLatin1Char('/') + QLatin1String(nome); };

    // Maps group code to description. It is used both for the notes and to split out the substance
    // of products found only in the 2024 list.
    QHash<QString, QString> gruppi;
    if (!leggi(percorso("gruppi_equivalenza.csv"), {"codice_gruppo_equivalenza", "descrizione"},
               [&](const LettoreCSV &r) { gruppi.insert(r.Valore("codice_gruppo_equivalenza"), r.Valore("descrizione").trimmed()); },
               errore))
        return false;

    QList<Riga2021> lista2021;
    if (!leggi(percorso("farmaci_lista_trasparenza_2021-03-15.csv"),
               {"principio_attivo", "confezione_riferimento", "atc", "aic", "farmaco", "confezione", "ditta",
                "prezzo_riferimento_ssn", "prezzo_pubblico", "nota", "codice_gruppo_equivalenza"},
               [&](const LettoreCSV &r) {
                   lista2021.append({r.Valore("aic").trimmed(), r.Valore("principio_attivo").trimmed(),
                                     r.Valore("confezione_riferimento").trimmed(), r.Valore("atc").trimmed(),
                                     r.Valore("farmaco").trimmed(), r.Valore("confezione").trimmed(),
                                     r.Valore("ditta").trimmed(), r.Valore("prezzo_riferimento_ssn"),
                                     r.Valore("prezzo_pubblico"), r.Valore("nota").trimmed(),
                                     r.Valore("codice_gruppo_equivalenza").trimmed()});
               },
               errore))
        return false;

    QList<Riga2024> lista2024;
    if (!leggi(percorso("farmaci_equivalenti_2024.csv"), {"aic", "denominazione", "codice_gruppo_equivalenza", "atc"},
               [&](const LettoreCSV &r) {
                   lista2024.append({r.Valore("aic").trimmed(), r.Valore("denominazione").trimmed(),
                                     r.Valore("codice_gruppo_equivalenza").trimmed(), r.Valore("atc").trimmed()});
               },
               errore))
        return false;

    // Kept as a list, not a hash, so the file's order decides which note a principle gets.
    QList<QPair<QString, QString>> noteAifa;   // number, the drugs it covers
    if (!leggi(percorso("note_aifa.csv"), {"numero_nota", "farmaci_in_nota"},
               [&](const LettoreCSV &r) { noteAifa.append({r.Valore("numero_nota").trimmed(), r.Valore("farmaci_in_nota").trimmed()}); },
               errore))
        return false;

    // The 2021 list names the principle of each group and ATC code.
    QHash<QString, QSet<QString>> principiGruppo, principiATC;
    // A group or ATC code whose set holds a single principle can name the principle of a product
    // found only in the 2024 list.
    for (const Riga2021 &r : std::as_const(lista2021)) {
        principiGruppo[r.gruppo].insert(r.principio);
        principiATC[r.atc].insert(r.principio);
    }

    std::map<int, Prodotto> prodotti;   // by AIC, in order
    for (const Riga2021 &r : std::as_const(lista2021)) {
        // A blank or non-numeric AIC converts to 0 and the row is skipped; a repeated AIC
        // overwrites the earlier row's fields.
        const int codice = r.aic.toInt();
        if (codice <= 0)
            continue;
        Prodotto &p = prodotti[codice];
        p.codice = codice;
        p.in2021 = true;
        // Name and pack are joined by '*', the layout FormattaNomeFarmaco splits for display.
        p.descrizione = r.farmaco + QLatin1Char('*') + r.confezioneRiferimento;
        p.atc = r.atc;
        p.principio = r.principio;
        p.ditta = r.ditta;
        p.prezzo = prezzo(r.prezzoPub);
        p.rimborso = prezzo(r.prezzoRif);
        QStringList note;
        if (!r.confezione.isEmpty())
            note << QStringLiteral("Confezione: ") + r.confezione;
        if (!r.gruppo.isEmpty())
            note << QStringLiteral("Gruppo di equivalenza %1: %2").arg(r.gruppo, gruppi.value(r.gruppo, r.confezioneRiferimento));
        if (!r.nota.isEmpty())
            note << r.nota;
        p.noteGeneriche = note;
    }
    for (const Riga2024 &r : std::as_const(lista2024)) {
        const int codice = r.aic.toInt();
        if (codice <= 0)
            continue;
        Prodotto &p = prodotti[codice];
        QString sostanza, confezione;
        dividiGruppo(gruppi.value(r.gruppo), &sostanza, &confezione);
        // A product not in the 2021 list takes its principle from its group when the 2021 list
        // gives that group exactly one principle. Otherwise it uses its ATC code when that gives
        // exactly one, and failing that the capitalized substance words of the group description.
        if (!p.in2021) {
            p.codice = codice;
            p.descrizione = r.denominazione + QLatin1Char('*') + confezione;
            const QSet<QString> perGruppo = principiGruppo.value(r.gruppo), perATC = principiATC.value(r.atc);
            p.principio = perGruppo.size() == 1 ? *perGruppo.cbegin()
                        : perATC.size() == 1    ? *perATC.cbegin()
                                                : capitalizzato(sostanza);
            if (!r.gruppo.isEmpty())
                p.noteGeneriche << QStringLiteral("Gruppo di equivalenza %1: %2").arg(r.gruppo, gruppi.value(r.gruppo));
        } else {
            // The later list has the current name and ATC code (gabapentin moved to N02BF in 2023).
            p.descrizione = r.denominazione + p.descrizione.mid(p.descrizione.indexOf(QLatin1Char('*')));
        }
        // A blank 2024 ATC leaves the 2021 code in place.
        if (!r.atc.isEmpty())
            p.atc = r.atc;
        // in2024 becomes InCommercio "S"; products only in 2021 are written as "N".
        p.in2024 = true;
    }

    // Principles: one code per name, without regard to case ("Losartan + idroclorotiazide").
    QMap<QString, QString> principi;   // folded name -> name as first met
    QList<QString> ordinePrincipi;
    // Products are visited in AIC order, so the spelling kept for a principle is the one of the
    // lowest AIC carrying it.
    for (const auto &[codice, p] : prodotti) {
        if (p.principio.isEmpty())
            continue;
        const QString chiave = Connessione::Piega(p.principio);
        if (!principi.contains(chiave))
            principi.insert(chiave, p.principio);
    }
    QHash<QString, int> codicePrincipio;
    {
        // Codes run upward from PrimoCodicePrincipio in the order of the folded names, since QMap
        // iterates its keys sorted.
        int n = PrimoCodicePrincipio;
        for (auto it = principi.cbegin(); it != principi.cend(); ++it)
            codicePrincipio.insert(it.key(), n++);
    }

    // Makers: "A001" ... by name.
    QStringList ditte;
    for (const auto &[codice, p] : prodotti)
        if (!p.ditta.isEmpty() && !ditte.contains(p.ditta))
            ditte << p.ditta;
    std::sort(ditte.begin(), ditte.end());
    QHash<QString, QString> codiceDitta;
    // The first maker by sorted name gets "A001", the second "A002", and so on.
    for (qsizetype i = 0; i < ditte.size(); ++i)
        codiceDitta.insert(ditte.at(i), QStringLiteral("A%1").arg(i + 1, 3, 10, QLatin1Char('0')));

    // AIFA notes: the note whose drugs name the principle as a whole word.
    QHash<QString, QString> notaPrincipio;
    for (auto it = principi.cbegin(); it != principi.cend(); ++it) {
        // The folded name is matched against the folded note text. Requiring a non-letter or the
        // text's edge on each side keeps a principle from matching inside a longer word.
        const QRegularExpression parola(QStringLiteral("(^|[^\\p{L}])") + QRegularExpression::escape(it.key())
                                        + QStringLiteral("($|[^\\p{L}])"));
        for (const auto &[numero, testo] : std::as_const(noteAifa)) {
            if (Connessione::Piega(testo).contains(parola)) {
                notaPrincipio.insert(it.key(), numero);   // the list is in note order: the lowest wins
                break;
            }
        }
    }

    // ATC: every level above each code, named by the principles below it.
    QMap<QString, QStringList> principiSotto;
    for (const auto &[codice, p] : prodotti) {
        if (p.atc.isEmpty())
            continue;
        // Walks the levels of 1, 3, 4, 5 and 7 characters, so "N02BF" gives N, N02, N02B and
        // N02BF. A level longer than the code ends the walk.
        for (int l : {1, 3, 4, 5, 7}) {
            if (l > p.atc.size())
                break;
            QStringList &nomi = principiSotto[p.atc.left(l)];
            // The name stored is the spelling kept in principi, added once per level.
            if (!p.principio.isEmpty() && !nomi.contains(principi.value(Connessione::Piega(p.principio))))
                nomi << principi.value(Connessione::Piega(p.principio));
        }
    }

    QString motivo;
    QSqlQuery q(db);
    // One query is prepared again for each table, and each prepare replaces the statement before
    // it.
    if (!q.prepare(QStringLiteral("INSERT INTO \"Principi Attivi\" (\"Codice\", \"Descrizione\") VALUES (?, ?)")))
        return fallisci(errore, q.lastError().text());
    for (auto it = principi.cbegin(); it != principi.cend(); ++it)
        if (!Connessione::Esegui(q, {codicePrincipio.value(it.key()), it.value()}, &motivo))
            return nonScritto(errore, q, motivo);

    if (!q.prepare(QStringLiteral("INSERT INTO \"Ditte Produttrici\" (\"CodiceDitta\", \"RagioneSociale\") VALUES (?, ?)")))
        return fallisci(errore, q.lastError().text());
    for (const QString &d : std::as_const(ditte))
        if (!Connessione::Esegui(q, {codiceDitta.value(d), d}, &motivo))
            return nonScritto(errore, q, motivo);

    if (!q.prepare(QStringLiteral("INSERT INTO \"ATC GMP\" (\"Codice\", \"Descrizione\", \"Intermedio\") VALUES (?, ?, ?)")))
        return fallisci(errore, q.lastError().text());
    for (auto it = principiSotto.cbegin(); it != principiSotto.cend(); ++it) {
        QStringList nomi = it.value();
        // Names are sorted without regard to case before elenco cuts them to fit 255 characters.
        std::sort(nomi.begin(), nomi.end(), [](const QString &a, const QString &b) {
            return Connessione::Piega(a) < Connessione::Piega(b);
        });
        const auto seguente = std::next(it);
        // principiSotto is sorted by code, so any code starting with a key comes right after it.
        // For example, "N02" is intermediate when "N02B" follows.
        const bool intermedio = seguente != principiSotto.cend() && seguente.key().startsWith(it.key());
        if (!Connessione::Esegui(q, {it.key(), elenco(nomi, 255), intermedio ? 1 : 0}, &motivo))
            return nonScritto(errore, q, motivo);
    }

    if (!q.prepare(QStringLiteral("INSERT INTO \"Tabelle\" (\"TipoTabella\", \"CodiceElemento\", \"Descrizione\", "
                                  "\"DescrizioneEstesa\", \"Dati\", \"ElementoAttivo\") VALUES (?, ?, ?, ?, ?, 1)")))
        return fallisci(errore, q.lastError().text());
    // Kind "28" rows are the AIFA notes. Each has the short description "Nota N: AIFA", the text
    // "Nota N: ..." cut to 120 characters, and the note text cut to 300 characters in Dati.
    for (const auto &[numero, testo] : std::as_const(noteAifa))
        if (!Connessione::Esegui(q, {QStringLiteral("28"), numero, QStringLiteral("Nota %1: AIFA").arg(numero),
                        QString(QStringLiteral("Nota %1: ").arg(numero) + testo).left(120), testo.left(300)}, &motivo))
            return nonScritto(errore, q, motivo);
    // The single kind "09" element, code "A", decodes the prescription kind 'A' written for every
    // product. Its description says neither "non richiesta" nor "libera vendita", so
    // TabelleFarmadati::Ricetta counts it as needing a prescription.
    if (!Connessione::Esegui(q, {QStringLiteral("09"), QStringLiteral("A"), QStringLiteral("Ricetta medica"),
                    QStringLiteral("Medicinale di classe A: richiede la ricetta medica (il tipo non è nella fonte AIFA)"),
                    nullo()}, &motivo))
        return nonScritto(errore, q, motivo);

    QSqlQuery nota(db);
    // Fixed values are TipoFarmaco '1', TipoRicetta and Classe 'A', and -1 for the replaced and
    // replacing product. DescrizionePiegata holds the folded name for searches.
    if (!q.prepare(QStringLiteral(
            "INSERT INTO \"Farmaci\" (\"CodiceProdotto\", \"Descrizione\", \"TipoFarmaco\", \"InCommercio\", \"TipoRicetta\", "
            "\"Prezzo\", \"PrezzodiRimborsoMax\", \"Classe\", \"ATCGMP\", \"PrincipioAttivo\", \"DittaProduttrice\", "
            "\"NotePrescrizione\", \"ProdottoSostituitoDa\", \"SostituisceProdotto\", \"DescrizionePiegata\") "
            "VALUES (?, ?, '1', ?, 'A', ?, ?, 'A', ?, ?, ?, ?, -1, -1, ?)"))
        || !nota.prepare(QStringLiteral("INSERT INTO \"Note Generiche\" (\"TipoArchivio\", \"CodiceElemento\", "
                                        "\"NumeroRiga\", \"Testo\") VALUES (?, ?, ?, ?)")))
        return fallisci(errore, q.lastError().text() + nota.lastError().text());
    for (const auto &[codice, p] : prodotti) {
        const QString chiave = Connessione::Piega(p.principio);
        // A product with no principle gets a NULL of type int; otherwise the code assigned to its
        // folded name.
        const QVariant principio = p.principio.isEmpty() ? QVariant(QMetaType::fromType<int>()) : QVariant(codicePrincipio.value(chiave));
        if (!Connessione::Esegui(q, {codice, p.descrizione, p.in2024 ? QStringLiteral("S") : QStringLiteral("N"), p.prezzo, p.rimborso,
                        testoONull(p.atc), principio, testoONull(codiceDitta.value(p.ditta)),
                        testoONull(notaPrincipio.value(chiave)), Connessione::Piega(p.descrizione)}, &motivo))
            return nonScritto(errore, q, motivo);
        // The element code of the notes is the AIC with nine digits and leading zeros, as
        // CodiceAIC gives it.
        const QString aic = QStringLiteral("%1").arg(codice, 9, 10, QLatin1Char('0'));
        // The source line says which lists the product came from, and so which of its fields each
        // list supplied.
        const QString fonte = p.in2021 && p.in2024
                                  ? QStringLiteral("AIFA, lista di trasparenza del %1 (prezzi, ditta); lista dei farmaci "
                                                   "equivalenti 2024 (nome, ATC)").arg(DataLista2021)
                              : p.in2021 ? QStringLiteral("AIFA, lista di trasparenza del %1 (assente dalla lista dei "
                                                          "farmaci equivalenti 2024)").arg(DataLista2021)
                                         : QStringLiteral("AIFA, lista dei farmaci equivalenti 2024 (senza prezzo né ditta)");
        const QList<QPair<QString, QString>> testi = {{QStringLiteral("BD"), p.noteGeneriche.join(QStringLiteral(". "))},
                                                      {QString::fromLatin1(TipoNotaFonte), fonte}};
        // Each text is stored as numbered 60-character lines starting at 1, read back by joining
        // them in order.
        for (const auto &[tipo, testo] : testi) {
            const QStringList righe = righe60(testo);
            for (qsizetype i = 0; i < righe.size(); ++i)
                if (!Connessione::Esegui(nota, {tipo, aic, int(i + 1), righe.at(i)}, &motivo))
                    return nonScritto(errore, nota, motivo);
        }
    }

    // The regions as the doctors' contract region codes them.
    if (!q.prepare(QStringLiteral("INSERT INTO \"Regioni\" (\"IDRegione\", \"Regione\") VALUES (?, ?)")))
        return fallisci(errore, q.lastError().text());
    // Becomes false at the first failed insert. The && then skips the remaining rows, and
    // nonScritto has already stored the reason.
    bool regioniScritte = true;
    if (!leggi(percorso("regioni.csv"), {"codice_istat", "denominazione"},
               [&](const LettoreCSV &r) {
                   regioniScritte = regioniScritte
                                    && (Connessione::Esegui(q, {r.Valore("codice_istat").toInt(), r.Valore("denominazione")}, &motivo)
                                        || nonScritto(errore, q, motivo));
               },
               errore)
        || !regioniScritte)
        return false;

    // No supplier package applied yet: the next supplier update starts from this list's date.
    QSqlQuery versione(db);
    // Any previous row is removed, so "Versione" holds exactly one, with BDF_Numero "AIFA" and
    // both counts at zero.
    if (!versione.exec(QStringLiteral("DELETE FROM \"Versione\""))
        || !versione.prepare(QStringLiteral("INSERT INTO \"Versione\" (\"BDF_Data\", \"BDF_Numero\", \"Monografie_Numero\", "
                                            "\"Interazioni_Numero\") VALUES (?, ?, 0, 0)")))
        return fallisci(errore, versione.lastError().text());
    return Connessione::Esegui(versione, {DataLista2021, QStringLiteral("AIFA")}, &motivo) || nonScritto(errore, versione, motivo);
}

QString TestoLicenza()
{
    // The attribution and the list of adaptations of the open data, to be shown with the
    // catalogue.
    return QStringLiteral(
        "Catalogo dei farmaci dell'archivio vuoto (Farmaci.db)\n"
        "-----------------------------------------------------\n\n"
        "I farmaci, i principi attivi, le ditte titolari, i codici ATC, i prezzi e le note AIFA\n"
        "del catalogo iniziale vengono dai dati aperti dell'Agenzia Italiana del Farmaco (AIFA):\n"
        "la \"Lista di trasparenza / farmaci equivalenti\" del 15/03/2021 e la lista dei farmaci\n"
        "equivalenti del 2024 con i gruppi di equivalenza e i numeri delle Note AIFA (fonti S8 e\n"
        "S2 qui sotto). Licenza: Creative Commons Attribuzione 4.0 Internazionale (CC BY 4.0),\n"
        "https://creativecommons.org/licenses/by/4.0/ - Fonte: AIFA. I dati sono stati adattati:\n"
        "classe A e ricetta medica per ogni prodotto, fuori commercio i prodotti assenti dalla\n"
        "lista 2024, principio attivo dei prodotti della sola lista 2024 dedotto dal gruppo di\n"
        "equivalenza, nota AIFA dedotta dal principio attivo, livelli ATC superiori descritti con\n"
        "i principi attivi che contengono. Non sono i dati ufficiali correnti: l'aggiornamento dal\n"
        "fornitore dei dati li sostituisce.\n\n");
}
}
