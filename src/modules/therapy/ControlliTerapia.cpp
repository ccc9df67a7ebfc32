/*
 * Checks a drug about to be prescribed against the patient's allergies and other therapies, and
 * reads its prescription rules from the drug catalogue. A drug under examination (FarmacoInEsame)
 * is built from a product or principle code by LeggiFarmacoInEsame, or from a stored therapy by
 * FarmacoDellaTerapia. The allergy matching, the interaction search and the warning text all read
 * that one structure. A failed query returns an empty optional, false or Letto false, with the
 * error in the caller's string, so it is never mistaken for "no match". ATC classes are normalised
 * (uppercase, no blanks) before any comparison, so typed and catalogue codes compare equal.
 */
#include "modules/therapy/ControlliTerapia.h"

#include "data/CatalogoFarmaci.h"
#include "data/Connessione.h"
#include "data/InterazioniIniziali.h"
#include "modules/therapy/DatiTerapie.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {
// An unknown principle code gives an empty name, not a failure; only a query error gives nullopt.
std::optional<QString> nomePrincipio(const QSqlDatabase &db, int principio, QString *errore)
{
    QSqlQuery q = Connessione::Lettura(db);
    if (!Connessione::Esegui(q, QStringLiteral("SELECT \"Descrizione\" FROM \"Principi Attivi\" WHERE \"Codice\" = ?"),
                             {principio}, errore))
        return std::nullopt;
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

// The ATC codes of a principle's products.
std::optional<QStringList> atcDelPrincipio(const QSqlDatabase &db, int principio, QString *errore)
{
    QSqlQuery q = Connessione::Lettura(db);
    if (!Connessione::Esegui(q, QStringLiteral("SELECT DISTINCT \"ATCGMP\" FROM \"Farmaci\" WHERE \"PrincipioAttivo\" = ? "
                                               "AND \"ATCGMP\" IS NOT NULL AND \"ATCGMP\" <> '' ORDER BY \"ATCGMP\""),
                             {principio}, errore))
        return std::nullopt;
    QStringList codici;
    while (q.next()) {
        const QString c = q.value(0).toString().trimmed();
        // The query's DISTINCT works on the raw column, so codes that become equal after trimming
        // are dropped here.
        if (!c.isEmpty() && !codici.contains(c))
            codici << c;
    }
    return codici;
}
}

// The product decides first: when found, its name, principle and ATC are taken and Prodotto is
// set. The principle argument is only a fallback, used when the product is absent, unknown or has
// no principle. Example: product 0 and a principle whose products carry codes C09AA02 and C09BA02
// give Nome = the principle's name, ATC empty and CodiciATC holding both codes.
std::optional<FarmacoInEsame> LeggiFarmacoInEsame(const QSqlDatabase &db, qint64 prodotto, int principio, QString *errore)
{
    FarmacoInEsame f;
    if (prodotto > 0) {
        QSqlQuery q = Connessione::Lettura(db);
        if (!Connessione::Esegui(q, QStringLiteral("SELECT \"Descrizione\", \"PrincipioAttivo\", \"ATCGMP\" FROM \"Farmaci\" "
                                                   "WHERE \"CodiceProdotto\" = ?"),
                                 {prodotto}, errore))
            return std::nullopt;
        // NonInCatalogo is set only when a product code was given. An unknown product leaves
        // Prodotto unset, so the drug then falls back to its principle.
        f.NonInCatalogo = !q.next();
        if (!f.NonInCatalogo) {
            f.Prodotto = prodotto;
            f.Nome = FormattaNomeFarmaco(q.value(0).toString());
            f.Principio = q.value(1).toInt();
            f.ATC = q.value(2).toString().trimmed();
        }
    }
    if (f.Principio <= 0 && principio > 0) {
        f.Principio = principio;
        // All of the principle's ATC codes are gathered only when no product pinned the drug; a
        // found product keeps just its own code.
        if (f.Prodotto == 0) {
            const auto atc = atcDelPrincipio(db, principio, errore);
            if (!atc)
                return std::nullopt;
            f.CodiciATC = *atc;
            // One code becomes the drug's ATC. Several leave ATC empty, and class matching then
            // works through CodiciATC alone.
            f.ATC = atc->size() == 1 ? atc->first() : QString();
        }
    }
    // A negative principle from the catalogue becomes 0, so the later "> 0" tests treat it as no
    // principle.
    if (f.Principio < 0)
        f.Principio = 0;
    if (f.Principio > 0) {
        const auto nome = nomePrincipio(db, f.Principio, errore);
        if (!nome)
            return std::nullopt;
        f.NomePrincipio = *nome;
    }
    // Without a product, the drug is shown by its principle's name, which may be empty.
    if (f.Prodotto == 0)
        f.Nome = f.NomePrincipio;
    return f;
}

// A therapy that does not exist gives an empty drug, not a failure. Mode 1 is a prescription by
// principle, so its IDFarmaco is ignored and only the principle is read.
std::optional<FarmacoInEsame> FarmacoDellaTerapia(const QSqlDatabase &db, int IDTerapia, QString *errore)
{
    QSqlQuery q = Connessione::Lettura(db);
    if (!Connessione::Esegui(q, QStringLiteral("SELECT \"IDFarmaco\", \"CodicePA\", \"ModalitaPrescrizione\" FROM \"Terapie\" "
                                               "WHERE \"IDTerapia\" = ?"),
                             {IDTerapia}, errore))
        return std::nullopt;
    if (!q.next())
        return FarmacoInEsame();
    const int modalita = q.value(2).toInt();
    const int principio = q.value(1).toInt();
    std::optional<FarmacoInEsame> f = LeggiFarmacoInEsame(db, modalita == 1 ? 0 : q.value(0).toLongLong(), principio, errore);
    // The second lookup is needed only for mode 2, and only when its principle differs from the
    // product's own.
    if (!f || modalita != 2 || principio <= 0 || principio == f->Principio)
        return f;
    // Mode 2 names a product and a principle: a drug that may be dispensed for either
    // is checked for both.
    const std::optional<FarmacoInEsame> altro = LeggiFarmacoInEsame(db, 0, principio, errore);
    if (!altro)
        return std::nullopt;
    f->AltroPrincipio = principio;
    // The other principle's ATC codes join the list without duplicates, so class allergies and
    // interactions of either principle are found. ATC itself keeps the product's code.
    for (const QString &c : altro->CodiciATC)
        if (!f->CodiciATC.contains(c))
            f->CodiciATC << c;
    return f;
}

// A closed allergy never matches. Category 1 matches the same product first, then the allergen
// product's principle. Category 2 compares the allergen as a principle code. Category 3 matches by
// ATC prefix, case-insensitively: an allergy to class J01C matches a drug coded J01CA04.
MotivoAllergia MotivoCorrispondenza(const AllergiaPaziente &a, const FarmacoInEsame &f)
{
    if (a.Chiusa)
        return MotivoAllergia::Nessuno;
    // The "> 0" guard keeps an allergy without a principle from matching a drug whose Principio or
    // AltroPrincipio is 0.
    auto principio = [&f](qint64 p) { return p > 0 && (p == f.Principio || p == f.AltroPrincipio); };
    switch (a.Categoria) {
    case 1:
        if (f.Prodotto > 0 && a.Allergene == f.Prodotto)
            return MotivoAllergia::StessoFarmaco;
        return principio(a.PrincipioAllergene) ? MotivoAllergia::StessoPrincipio : MotivoAllergia::Nessuno;
    case 2:
        return principio(a.Allergene) ? MotivoAllergia::StessoPrincipio : MotivoAllergia::Nessuno;
    case 3: {
        const QString classe = NormalizzaClasseATC(a.ClasseATC);
        // An empty class is rejected here, because every ATC code starts with an empty prefix and
        // would match.
        if (classe.isEmpty())
            return MotivoAllergia::Nessuno;
        if (f.ATC.startsWith(classe, Qt::CaseInsensitive))
            return MotivoAllergia::ClasseATC;
        for (const QString &c : f.CodiciATC)
            if (c.startsWith(classe, Qt::CaseInsensitive))
                return MotivoAllergia::ClasseATC;
        return MotivoAllergia::Nessuno;
    }
    default:
        return MotivoAllergia::Nessuno;
    }
}

bool AllergicoAlFarmaco(const AllergiaPaziente &a, const FarmacoInEsame &f)
{
    return MotivoCorrispondenza(a, f) != MotivoAllergia::Nessuno;
}

// The LEFT JOIN brings the allergen product's principle only for category 1 rows; other rows read
// 0 there. The list is cleared only after the query succeeds, so on failure the caller's list is
// left as it was.
bool AllergiePaziente(const QSqlDatabase &db, int IDPaziente, QList<AllergiaPaziente> *allergie, QString *errore)
{
    QSqlQuery q = Connessione::Lettura(db);
    if (!Connessione::Esegui(q,
                             QStringLiteral("SELECT a.\"ID\", a.\"IDCategoria\", a.\"IDAllergene\", a.\"ClasseATC\", "
                                            "a.\"DataFine\", f.\"PrincipioAttivo\", a.\"Allergia\" FROM \"AnamnesiAllergologica\" a "
                                            "LEFT JOIN \"Farmaci\" f ON a.\"IDCategoria\" = 1 AND f.\"CodiceProdotto\" = a.\"IDAllergene\" "
                                            "WHERE a.\"IDPaziente\" = ? ORDER BY a.\"ID\""),
                             {IDPaziente}, errore))
        return false;
    allergie->clear();
    while (q.next()) {
        AllergiaPaziente a;
        a.ID = q.value(0).toInt();
        a.Categoria = q.value(1).toInt();
        a.Allergene = q.value(2).toLongLong();
        a.ClasseATC = q.value(3).toString();
        // Any non-blank end date closes the allergy, whatever its value.
        a.Chiusa = !q.value(4).toString().trimmed().isEmpty();
        a.PrincipioAllergene = q.value(5).toInt();
        // A null flag counts as an allergy; only an explicit 0 makes it an intolerance.
        a.Allergia = q.value(6).isNull() || q.value(6).toInt() != 0;
        allergie->append(a);
    }
    return true;
}

// Returns the IDs of the matching allergies, in the order of the given list.
QList<int> AllergieCorrispondenti(const QList<AllergiaPaziente> &allergie, const FarmacoInEsame &farmaco)
{
    QList<int> id;
    for (const AllergiaPaziente &a : allergie)
        if (AllergicoAlFarmaco(a, farmaco))
            id << a.ID;
    return id;
}

QString MotivoInterazioniNonDisponibili()
{
    return QStringLiteral("Controllo interazioni non disponibile: il catalogo dei farmaci installato non contiene la "
                          "tabella delle interazioni, le interazioni tra i farmaci del paziente non sono state controllate.");
}

namespace {
// The ATC codes a drug is checked under.
QStringList codiciATC(const FarmacoInEsame &f)
{
    // The drug's own ATC is put first, ahead of the codes of its principle's products, and is not
    // added twice.
    QStringList codici = f.CodiciATC;
    if (!f.ATC.isEmpty() && !codici.contains(f.ATC))
        codici.prepend(f.ATC);
    return codici;
}

// True when any of the codes lies in the class, by case-insensitive prefix.
bool nellaClasse(const QStringList &codici, const QString &classe)
{
    return std::any_of(codici.cbegin(), codici.cend(), [&classe](const QString &c) { return c.startsWith(classe, Qt::CaseInsensitive); });
}

// One interaction row. From the supplier table uno and due are principle codes, and gravita and
// fonte are empty, since the query selects '' for them.
struct Voce
{
    QVariant uno, due;   // principle codes, or ATC codes and classes
    QString testo, gravita, fonte;
};

std::optional<int> contaRighe(const QSqlDatabase &db, const QString &tabella, QString *errore)
{
    QSqlQuery c = Connessione::Lettura(db);
    if (!Connessione::Esegui(c, QStringLiteral("SELECT COUNT(*) FROM ") + Connessione::Identificatore(tabella), {}, errore))
        return std::nullopt;
    // A COUNT that returns no row is treated as a failure, reported with the query's error text.
    if (!c.next()) {
        if (errore)
            *errore = c.lastError().text();
        return std::nullopt;
    }
    return c.value(0).toInt();
}
}

// A non-empty supplier table means matching by principle; otherwise the starting table is matched
// by ATC class. If both tables are empty, Disponibile is false. The candidate interactions are
// loaded first. Then each active therapy of the patient, except escluso, is read as a drug and
// gives at most one row.
EsitoInterazioni CercaInterazioni(const QSqlDatabase &db, int IDPaziente, const FarmacoInEsame &farmaco,
                                  const QDate &oggi, int escluso)
{
    EsitoInterazioni esito;
    // Marks the result as not read and keeps the error text already written into esito.Errore.
    auto fallito = [&esito] {
        esito.Letto = false;
        return esito;
    };
    // The supplier's table, once imported, takes precedence over the starting one.
    const std::optional<int> fornitore = contaRighe(db, QStringLiteral("Interazioni"), &esito.Errore);
    if (!fornitore)
        return fallito();
    const bool perPrincipio = *fornitore > 0;
    if (!perPrincipio) {
        const std::optional<int> iniziali = contaRighe(db, QStringLiteral("Interazioni Iniziali"), &esito.Errore);
        if (!iniziali)
            return fallito();
        if (*iniziali == 0) {
            esito.Disponibile = false;
            return esito;
        }
    }
    esito.Tabella = perPrincipio ? InterazioniIniziali::NomeTabellaFornitore() : InterazioniIniziali::NomeTabella();
    const int p = farmaco.Principio;
    const QStringList codici = codiciATC(farmaco);
    // A drug with no principle (supplier table) or no ATC code (starting table) has nothing to
    // match, so it returns with no rows and no error.
    if (perPrincipio ? p <= 0 : codici.isEmpty())
        return esito;

    QList<Voce> interazioni;
    QSqlQuery i = Connessione::Lettura(db);
    const bool letto =
        perPrincipio
            ? Connessione::Esegui(i, QStringLiteral("SELECT \"CodicePrincipio1\", \"CodicePrincipio2\", \"Descrizione\", '', '' FROM "
                                                    "\"Interazioni\" WHERE \"CodicePrincipio1\" = ? OR \"CodicePrincipio2\" = ? "
                                                    "ORDER BY \"IDInterazione\""),
                                  {p, p}, &esito.Errore)
            : Connessione::Esegui(i, QStringLiteral("SELECT \"ATC1\", \"ATC2\", \"Descrizione\", \"Gravita\", \"Fonte\" FROM "
                                                    "\"Interazioni Iniziali\" ORDER BY \"IDInterazione\""),
                                  {}, &esito.Errore);
    if (!letto)
        return fallito();
    while (i.next()) {
        // The aggregate order is uno, due, testo, gravita, fonte, the same as the selected
        // columns.
        Voce v{i.value(0), i.value(1), i.value(2).toString(), i.value(3).toString(), i.value(4).toString()};
        // Only the starting table's rows that concern the drug are kept.
        if (perPrincipio || nellaClasse(codici, v.uno.toString()) || nellaClasse(codici, v.due.toString()))
            interazioni.append(v);
    }

    // The end date is built as a database expression by Connessione. A missing nGiorni counts as
    // 0, so such a therapy ends on its start day. Example: a therapy started ten days before oggi
    // with nGiorni 7 is left out, unless it is to be printed or is continuous.
    const QString fine = Connessione::DataPiuGiorni(db, QStringLiteral("\"DataInizio\""), QStringLiteral("COALESCE(\"nGiorni\", 0)"));
    QSqlQuery t = Connessione::Lettura(db);
    if (!Connessione::Esegui(t,
                             QStringLiteral("SELECT \"IDTerapia\" FROM \"Terapie\" WHERE \"IDPaziente\" = ? AND \"IDTerapia\" <> ? "
                                            "AND (\"DaStampare\" = 1 OR \"Continuativa\" = 1 OR %1 >= ?) "
                                            "ORDER BY \"DataInizio\" DESC, \"IDTerapia\" DESC")
                                 .arg(fine),
                             {IDPaziente, escluso, oggi.toString(Qt::ISODate)}, &esito.Errore))
        return fallito();
    // The IDs are all gathered before FarmacoDellaTerapia runs its own queries for each therapy.
    QList<int> terapie;
    while (t.next())
        terapie << t.value(0).toInt();
    for (int id : std::as_const(terapie)) {
        // A therapy that could not be read is no silent pass.
        const std::optional<FarmacoInEsame> letto = FarmacoDellaTerapia(db, id, &esito.Errore);
        if (!letto)
            return fallito();
        const FarmacoInEsame &q = *letto;
        // A therapy with the same principle, or with the drug's other principle, repeats the drug
        // rather than interacting with it.
        if (q.Principio > 0 && (q.Principio == p || q.Principio == farmaco.AltroPrincipio))
            continue;
        const Voce *trovata = nullptr;
        if (perPrincipio) {
            if (q.Principio <= 0)
                continue;
            // The first pass looks for the other principle as CodicePrincipio1, the second as
            // CodicePrincipio2. So a first-column match wins over an earlier second-column one,
            // and within each pass the row lowest in IDInterazione order wins.
            for (const Voce &v : interazioni)
                if (v.uno.toInt() == q.Principio && !trovata)
                    trovata = &v;
            for (const Voce &v : interazioni)
                if (v.due.toInt() == q.Principio && !trovata)
                    trovata = &v;
        } else {
            const QStringList altri = codiciATC(q);
            // Either direction counts: the drug in ATC1 and the therapy in ATC2, or the other way
            // round. The first row in IDInterazione order is kept.
            for (const Voce &v : interazioni) {
                const QString uno = v.uno.toString(), due = v.due.toString();
                if ((nellaClasse(codici, uno) && nellaClasse(altri, due)) || (nellaClasse(codici, due) && nellaClasse(altri, uno))) {
                    trovata = &v;
                    break;
                }
            }
        }
        // The row holds the therapy's drug name and principle name, then the interaction's text,
        // severity and source.
        if (trovata)
            esito.Righe.append({q.Nome, q.NomePrincipio, trovata->testo, trovata->gravita, trovata->fonte});
    }
    return esito;
}

// Reads a code such as "3M": a digit followed by 'M' gives 3. Example: "M3" or "XM" gives
// predefinito, since a non-digit has digitValue -1.
int MassimoPezzi(const QString &dati, int predefinito)
{
    if (dati.size() < 2 || dati.at(1) != QLatin1Char('M'))
        return predefinito;
    const int n = dati.at(0).digitValue();
    // A maximum of 0 would let no prescription through: the default stands.
    return n > 0 ? n : predefinito;
}

void DividiNote(const QString &testo, QString *nota1, QString *nota2)
{
    // Only the text before the colon is split, at its first slash. Example: "4 / 13" gives "4" and
    // "13"; without a slash the second note is empty.
    const QString t = TestoPrimaDeiDuePunti(testo).trimmed();
    const qsizetype barra = t.indexOf(QLatin1Char('/'));
    *nota1 = barra < 0 ? t : t.left(barra).trimmed();
    *nota2 = barra < 0 ? QString() : t.mid(barra + 1).trimmed();
}

// The note comes from table type 28, through the product's NotePrescrizione. Class and maximum
// pieces come from the product row. A region above 0 can then override them from the regional
// record. A product missing from any of these reads leaves its fields at their defaults rather
// than failing.
std::optional<InfoPrescrizione> InfoPrescrizioneFarmaco(const QSqlDatabase &db, const TabelleFarmadati &tabelle,
                                                        qint64 prodotto, int regione, QString *errore)
{
    InfoPrescrizione info;
    QSqlQuery n = Connessione::Lettura(db);
    if (!Connessione::Esegui(n, QStringLiteral("SELECT t.\"Descrizione\", t.\"CodiceElemento\" FROM \"Tabelle\" t, \"Farmaci\" f "
                                               "WHERE t.\"TipoTabella\" = '28' AND t.\"CodiceElemento\" = f.\"NotePrescrizione\" "
                                               "AND f.\"CodiceProdotto\" = ?"),
                             {prodotto}, errore))
        return std::nullopt;
    if (n.next()) {
        info.CodiceNota = n.value(1).toString().trimmed();
        DividiNote(n.value(0).toString(), &info.Nota1, &info.Nota2);
    }
    QSqlQuery f = Connessione::Lettura(db);
    if (!Connessione::Esegui(f, QStringLiteral("SELECT \"Classe\", \"Prescrivibilita\" FROM \"Farmaci\" WHERE \"CodiceProdotto\" = ?"),
                             {prodotto}, errore))
        return std::nullopt;
    if (f.next()) {
        info.Classe = f.value(0).toString().trimmed();
        const QString prescrivibilita = f.value(1).toString().trimmed();
        if (!prescrivibilita.isEmpty())
            info.MassimoPezzi = MassimoPezzi(DescrizioneDaTabella(tabelle, prescrivibilita, 15));
    }
    if (regione <= 0)
        return info;
    // The regional record sits under the catalogue's own key (product, region, two blanks).
    const std::optional<QString> letto = CatalogoFarmaci::TestoDR(db, prodotto, regione, errore);
    if (!letto)
        return std::nullopt;
    const QString dr = *letto;
    // An empty regional record keeps the national values.
    if (dr.isEmpty())
        return info;
    // Positions are 1-based. A record too short for a position yields an empty piece, so its flag
    // test fails and nothing is overridden.
    auto at = [&dr](int da, int lunghezza) { return dr.mid(da - 1, lunghezza); };
    if (at(9, 1) == QLatin1String("S"))
        info.Classe = at(12, 2).remove(QLatin1Char(' '));
    if (at(14, 1) == QLatin1String("S"))
        info.MassimoPezzi = MassimoPezzi(DescrizioneDaTabella(tabelle, at(15, 2).trimmed(), 15));
    // A regional note replaces only Nota1; Nota2 and CodiceNota keep the national values.
    if (at(20, 1) == QLatin1String("S"))
        info.Nota1 = DescrizioneDaTabella(tabelle, at(21, 3).trimmed(), 3);
    return info;
}

bool NotaRichiedeClasse(const QString &testo)
{
    // Upper-casing and removing all whitespace lets "a carico del SSN" match, however it is
    // spaced.
    QString t = testo.toUpper();
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    return t.contains(QLatin1String("CARICODELSSN"));
}

// Any index other than 2, including 0 and negatives, becomes 1.
int IndiceNotaValido(int indice) { return indice == 2 ? 2 : 1; }

QString FileNotaCUF(const QString &cartella, const QString &codice)
{
    static const QRegularExpression semplice(QStringLiteral("^[A-Za-z0-9_-]+$"));
    const QString c = codice.trimmed();
    // A code that is empty or holds a dot, slash or blank gives an empty path, so the name stays a
    // single file inside cartella. Example: "4" gives CUF4.rtf there.
    if (!semplice.match(c).hasMatch())
        return QString();
    return QDir(cartella).filePath(QStringLiteral("CUF") + c + QStringLiteral(".rtf"));
}

std::optional<NotaCatalogo> NotaDelCatalogo(const QSqlDatabase &db, const QString &codice, QString *errore)
{
    QSqlQuery q = Connessione::Lettura(db);
    if (!Connessione::Esegui(q, QStringLiteral("SELECT \"Descrizione\", \"DescrizioneEstesa\", \"Dati\" FROM \"Tabelle\" "
                                               "WHERE \"TipoTabella\" = '28' AND \"CodiceElemento\" = ?"),
                             {codice.trimmed()}, errore))
        return std::nullopt;
    NotaCatalogo nota;
    // An unknown code returns an empty note, not a failure.
    if (!q.next())
        return nota;
    QString seconda;
    DividiNote(q.value(0).toString(), &nota.Nome, &seconda);
    // The two halves are joined back as "n1 / n2", dropping whatever followed the colon.
    if (!seconda.isEmpty())
        nota.Nome += QStringLiteral(" / ") + seconda;
    if (nota.Nome.isEmpty())
        nota.Nome = QStringLiteral("Nota ") + codice.trimmed();
    // The open data keep the drugs in "Dati"; otherwise the long description, after its "Nota n:".
    nota.Descrizione = q.value(2).toString().trimmed();
    if (nota.Descrizione.isEmpty()) {
        const QString estesa = q.value(1).toString().trimmed();
        const qsizetype duePunti = estesa.indexOf(QLatin1Char(':'));
        // Example: "Nota 13: statine" gives "statine"; a text without a colon is kept whole.
        nota.Descrizione = (duePunti >= 0 ? estesa.mid(duePunti + 1) : estesa).trimmed();
    }
    return nota;
}

QString PaginaNotaSenzaTesto(const NotaCatalogo &nota)
{
    const QString indirizzo = QStringLiteral("https://www.aifa.gov.it/note-aifa");
    // The name and the description come from the catalogue and go into rich text, so both are
    // HTML-escaped.
    QString pagina = QStringLiteral("<h3>%1 (AIFA)</h3>").arg(nota.Nome.toHtmlEscaped());
    pagina += QStringLiteral("<p>Il testo della nota non è installato in questo archivio: i testi delle note arrivano con i "
                             "dati del fornitore del catalogo dei farmaci.</p>");
    if (!nota.Descrizione.isEmpty())
        pagina += QStringLiteral("<p><b>Medicinali della nota</b> (secondo i dati del catalogo installato, che possono non "
                                 "essere aggiornati):<br>%1</p>")
                      .arg(nota.Descrizione.toHtmlEscaped());
    pagina += QStringLiteral("<p>Il testo completo e in vigore della nota, con le condizioni di rimborsabilità, è pubblicato "
                             "dall'Agenzia Italiana del Farmaco nella sezione «Note AIFA» del suo sito "
                             "(<a href=\"%1\">%1</a>) e nella Gazzetta Ufficiale.</p>")
                  .arg(indirizzo);
    return pagina;
}

QString TestoFarmacoNonInCatalogo() { return QStringLiteral("controllo non eseguito: farmaco non presente nel catalogo"); }

QString NormalizzaClasseATC(const QString &classe)
{
    QString c = classe.toUpper();
    // Example: " j01 c" becomes "J01C"; all allergy, check and text paths compare ATC classes in
    // this form.
    c.remove(QRegularExpression(QStringLiteral("\\s")));
    return c;
}

std::optional<QString> ControllaClasseATC(const QSqlDatabase &db, const QString &testo, QString *messaggio)
{
    const QString classe = NormalizzaClasseATC(testo);
    if (classe.isEmpty()) {
        *messaggio = QStringLiteral("Indicare la classe ATC.");
        return std::nullopt;
    }
    QSqlQuery q = Connessione::Lettura(db);
    QString errore;
    // A failed query and a missing count row both give nullopt, with a message for the user.
    if (!Connessione::Esegui(q, QStringLiteral("SELECT COUNT(*) FROM \"ATC GMP\" WHERE \"Codice\" = ?"), {classe}, &errore)
        || !q.next()) {
        *messaggio = QStringLiteral("Impossibile leggere le classi ATC del catalogo dei farmaci: ") + errore;
        return std::nullopt;
    }
    if (q.value(0).toInt() == 0) {
        *messaggio = QStringLiteral("La classe ATC \"%1\" non esiste nel catalogo dei farmaci: indicare un codice "
                                    "della classificazione ATC (ad esempio J01C).")
                         .arg(classe);
        return std::nullopt;
    }
    // Only a code present exactly in the ATC table is accepted, and it is returned in its
    // normalised form.
    return classe;
}

// Allergies are read from cartella and named through lookups. A name that cannot be read fails the
// whole list, not just its own entry.
std::optional<QList<AllergiaCorrispondente>> AllergieCorrispondentiNominate(const QSqlDatabase &cartella,
                                                                            const QSqlDatabase &lookups, int IDPaziente,
                                                                            const FarmacoInEsame &farmaco, QString *errore)
{
    QList<AllergiaPaziente> allergie;
    if (!AllergiePaziente(cartella, IDPaziente, &allergie, errore))
        return std::nullopt;
    QList<AllergiaCorrispondente> corrispondenti;
    for (const AllergiaPaziente &a : std::as_const(allergie)) {
        const MotivoAllergia motivo = MotivoCorrispondenza(a, farmaco);
        if (motivo == MotivoAllergia::Nessuno)
            continue;
        const std::optional<QString> nome =
            DatiTerapie::NomeAllergene(cartella, lookups, a.Categoria, a.Allergene, NormalizzaClasseATC(a.ClasseATC), errore);
        if (!nome)
            return std::nullopt;
        // An allergen with an empty name is shown by its normalised ATC class.
        corrispondenti.append({a, motivo, nome->isEmpty() ? NormalizzaClasseATC(a.ClasseATC) : *nome});
    }
    return corrispondenti;
}

QString TestoVerificaAllergie(const FarmacoInEsame &f, const QString &paziente, const QList<AllergiaCorrispondente> &corrispondenti)
{
    QStringList voci;
    // The text starts out naming the principle whenever the drug has a principle name; only an
    // ATC-class match turns that off.
    bool soloPrincipio = !f.NomePrincipio.isEmpty();
    for (const AllergiaCorrispondente &c : corrispondenti) {
        QString motivo;
        switch (c.Motivo) {
        case MotivoAllergia::StessoFarmaco:
            motivo = QStringLiteral("stesso farmaco");
            break;
        case MotivoAllergia::StessoPrincipio:
            motivo = c.Allergia.Categoria == 1 ? QStringLiteral("farmaco con lo stesso principio attivo")
                                               : QStringLiteral("stesso principio attivo");
            break;
        case MotivoAllergia::ClasseATC:
            motivo = QStringLiteral("il farmaco appartiene alla classe ATC ") + NormalizzaClasseATC(c.Allergia.ClasseATC);
            soloPrincipio = false;
            break;
        case MotivoAllergia::Nessuno:
            // Entries with no reason produce no line.
            continue;
        }
        // Example entry: "Amoxicillina (allergia: stesso principio attivo)".
        voci << QStringLiteral("%1 (%2: %3)")
                    .arg(c.Nome, c.Allergia.Allergia ? QStringLiteral("allergia") : QStringLiteral("intolleranza"), motivo);
    }
    // The principle is named as the cause only when every match is through it.
    QString testo = soloPrincipio
                        ? QStringLiteral("Attenzione : il farmaco ") + f.Nome + QStringLiteral(" contiene il principio attivo ")
                              + f.NomePrincipio + QStringLiteral(" che risulta presente nelle seguenti allergie del paziente ")
                        : QStringLiteral("Attenzione : il farmaco ") + f.Nome
                              + (f.NomePrincipio.isEmpty() ? QString() : QStringLiteral(" (principio attivo ") + f.NomePrincipio
                                                                            + (f.ATC.isEmpty() ? QString() : QStringLiteral(", codice ATC ") + f.ATC)
                                                                            + QLatin1Char(')'))
                              + QStringLiteral(" corrisponde alle seguenti allergie del paziente ");
    testo += paziente;
    // With no entries the text ends at the patient's name, with no colon or final period.
    if (!voci.isEmpty())
        testo += QStringLiteral(": ") + voci.join(QStringLiteral("; ")) + QLatin1Char('.');
    return testo;
}
