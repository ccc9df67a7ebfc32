/*
 * Describes the lookup tables the user may edit, for each one its fields and the clinical tables
 * that use its entries, and gives the rules for editing them. Catalogo builds the list that Cerca
 * searches by table name; ApriValoriTabella opens a table's rows, Controlla checks the typed
 * values, and Utilizzi adds up the references so an entry still in use is not deleted
 * (MessaggioVoceInUso words the refusal). Amounts are kept as whole ten-thousandths of a euro:
 * ImportoDaTesto parses the Italian way of writing them and TestoImporto writes them back.
 * AvvisoTabelle broadcasts which table changed, under its name without brackets.
 */
#include "modules/users/TabellePersonalizzate.h"

#include "data/Connessione.h"
#include "data/RecordSet.h"
#include "data/UDatiStile.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace {
// The default field: text box, required, 3 to 50 characters.
TInfoCampo campo(const QString &nome, const QString &didascalia, int minimo = 3, int massimo = 50,
                 int larghezza = 0)
{
    // Fields made here are text boxes with the TInfoCampo defaults for type and for being
    // required; only the limits and the grid width are set.
    TInfoCampo c;
    c.NomeCampo = nome;
    c.Didascalia = didascalia;
    c.LunghezzaMinima = minimo;
    c.LunghezzaMassima = massimo;
    c.LarghezzaMinimaGriglia = larghezza;
    return c;
}

TInfoCampo descrizione(const QString &didascalia) { return campo(QStringLiteral("Descrizione"), didascalia); }

// A count of the rows of a clinical table whose column names the entry.
TRiferimento colonna(const QString &tabella, const QString &col, const QString &condizione = {})
{
    // The query counts the rows whose column equals the entry's key, bound as the single
    // parameter.
    QString sql = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                      .arg(Connessione::Identificatore(tabella), Connessione::Identificatore(col));
    if (!condizione.isEmpty())
        sql += QStringLiteral(" AND (") + condizione + QLatin1Char(')');
    return {sql, false};
}

// A bit-set column: the entry with key k is chosen when bit k-1 is set.
TRiferimento bit(const QString &tabella, const QString &col)
{
    // The second member marks the reference as a bit set, so Utilizzi binds a mask instead of the
    // key itself.
    return {QStringLiteral("SELECT count(*) FROM %1 WHERE (%2 & ?) <> 0")
                .arg(Connessione::Identificatore(tabella), Connessione::Identificatore(col)),
            true};
}

TInfoTabella tabella(const QString &didascalia, const QString &nome, const QList<TInfoCampo> &campi,
                     const QList<TRiferimento> &riferimenti = {})
{
    TInfoTabella t;
    t.Didascalia = didascalia;
    t.NomeTabella = nome;
    t.Campi = campi;
    t.Riferimenti = riferimenti;
    return t;
}

QString senzaParentesi(QString nome)
{
    nome = nome.trimmed();
    // "[Voci Personali]" becomes "Voci Personali"; a single bracket on one side only is kept.
    if (nome.startsWith(QLatin1Char('[')) && nome.endsWith(QLatin1Char(']')))
        nome = nome.mid(1, nome.size() - 2);
    return nome.trimmed();
}

const QString abitudini = QStringLiteral("AnamnesiAbitudiniDiVita");
const QString fisiologica = QStringLiteral("AnamnesiFisiologicaGenerale");
const QString ginecologica = QStringLiteral("AnamnesiGinecologicaOstetrica");
}

QString TInfoTabella::CampoFiltro() const
{
    // For a filter "IDCategoria=4" the field is "IDCategoria" and the value "4"; a filter without
    // '=' gives empty strings for both.
    const int uguale = Filtro.indexOf(QLatin1Char('='));
    return uguale < 0 ? QString() : Filtro.left(uguale).trimmed();
}

QString TInfoTabella::ValoreFiltro() const
{
    const int uguale = Filtro.indexOf(QLatin1Char('='));
    return uguale < 0 ? QString() : Filtro.mid(uguale + 1).trimmed();
}

namespace TabellePersonalizzate {

QList<TInfoTabella> Catalogo(bool orlanda)
{
    QList<TInfoTabella> c;
    c << tabella(QStringLiteral("Alimentazione"), QStringLiteral("ListaAlimentazione"),
                 {descrizione(QStringLiteral("Alimentazione"))}, {colonna(abitudini, QStringLiteral("IDTipoAlimentazione"))});
    // The three allergen lists are one table by category.
    const QList<QPair<QString, int>> allergeni = {{QStringLiteral("Allergeni (Alimenti)"), 4},
                                                 {QStringLiteral("Allergeni (Contatto)"), 5},
                                                 {QStringLiteral("Allergeni (Inalazione)"), 6}};
    for (const auto &a : allergeni) {
        TInfoTabella t = tabella(a.first, QStringLiteral("ListaAllergeni"), {descrizione(QStringLiteral("Allergeni"))},
                                 {colonna(QStringLiteral("AnamnesiAllergologica"), QStringLiteral("IDAllergene"),
                                          QStringLiteral("\"IDCategoria\" > 3"))});
        t.Filtro = QStringLiteral("IDCategoria=%1").arg(a.second);
        c << t;
    }
    c << tabella(QStringLiteral("Alvo"), QStringLiteral("ListaStatiAlvo"), {descrizione(QStringLiteral("Alvo"))},
                 {bit(fisiologica, QStringLiteral("IDAlvo"))});
    c << tabella(QStringLiteral("Cause di Handicap"), QStringLiteral("ListaCauseHandicap"),
                 {descrizione(QStringLiteral("Causa"))}, {colonna(QStringLiteral("AnamnesiHandicap"), QStringLiteral("IDCausa"))});
    c << tabella(QStringLiteral("Ciclo Mestruale"), QStringLiteral("ListaCicloMestruale"),
                 {descrizione(QStringLiteral("Tipo Ciclo"))}, {bit(ginecologica, QStringLiteral("IDCicloMestruale"))});
    QList<TRiferimento> consumi;
    // The same list feeds five columns of the lifestyle history, and Utilizzi adds up the five
    // counts.
    for (const char *col : {"IDTipoConsumoTabacco", "IDTipoConsumoCaffe", "IDTipoConsumoVino", "IDTipoConsumoBirra",
                            "IDTipoConsumoSuperalcolici"})
        consumi << colonna(abitudini, QString::fromLatin1(col));
    c << tabella(QStringLiteral("Consumo di Sostanze Nocive"), QStringLiteral("ListaConsumoSostanzeNocive"),
                 {descrizione(QStringLiteral("Consumo"))}, consumi);
    c << tabella(QStringLiteral("Contraccettivi"), QStringLiteral("ListaContraccettivi"),
                 {descrizione(QStringLiteral("Contraccettivo"))}, {colonna(ginecologica, QStringLiteral("IDContraccettivo"))});
    {
        TInfoTabella t = tabella(QStringLiteral("Descrizioni Telefoni"), QStringLiteral("ListaDescrizioniTelefono"),
                                 {descrizione(QStringLiteral("Tipo di telefono"))},
                                 {colonna(QStringLiteral("AnagraficaTelefono"), QStringLiteral("IDTipo"))});
        t.CampoChiave = QStringLiteral("IDTipo");
        c << t;
    }
    c << tabella(QStringLiteral("Digestione"), QStringLiteral("ListaDigestione"), {descrizione(QStringLiteral("Digestione"))},
                 {bit(fisiologica, QStringLiteral("IDDigestione"))});
    c << tabella(QStringLiteral("Diuresi"), QStringLiteral("ListaDiuresi"), {descrizione(QStringLiteral("Diuresi"))},
                 {bit(fisiologica, QStringLiteral("IDDiuresi"))});
    // With orlanda true, the exemption and schooling tables are left out of the catalogue.
    if (!orlanda) {
        TInfoTabella t = tabella(QStringLiteral("Esenzioni"), QStringLiteral("ListaEsenzioni"),
                                 {campo(QStringLiteral("Codice"), QStringLiteral("Codice"), 3, 10, 60),
                                  campo(QStringLiteral("Descrizione"), QStringLiteral("Nome Esenzione"), 1, 255)},
                                 {colonna(QStringLiteral("Esenzioni"), QStringLiteral("IDEsenzione")),
                                  colonna(QStringLiteral("Terapie"), QStringLiteral("IDEsenzione")),
                                  colonna(QStringLiteral("RicetteLibere"), QStringLiteral("IDEsenzione")),
                                  colonna(QStringLiteral("Prestazioni per Richiesta"), QStringLiteral("IDEsenzione")),
                                  colonna(QStringLiteral("Associazioni Esenzioni-Prestazioni"), QStringLiteral("IDEsenzione"))});
        // Read from DBCartella instead of DBLookups by ApriValoriTabella.
        t.DatabaseLookups = false;
        t.CampoChiave = QStringLiteral("IDEsenzione");
        c << t;
        c << tabella(QStringLiteral("Grado di Istruzione"), QStringLiteral("ListaGradoIstruzione"),
                     {descrizione(QStringLiteral("Grado"))},
                     {colonna(QStringLiteral("AnamnesiFamiliare"), QStringLiteral("Id_Grado_istruzioneP")),
                      colonna(QStringLiteral("AnamnesiFamiliare"), QStringLiteral("Id_Grado_istruzioneM"))});
    }
    c << tabella(QStringLiteral("Impegno Lavorativo"), QStringLiteral("ListaImpegnoLavorativo"),
                 {descrizione(QStringLiteral("Impegno"))}, {colonna(QStringLiteral("AnamnesiLavorativa"), QStringLiteral("IDImpegno"))});
    c << tabella(QStringLiteral("Incontinenza Fecale"), QStringLiteral("ListaIncontinenzaFecale"),
                 {descrizione(QStringLiteral("Incontinenza"))}, {bit(fisiologica, QStringLiteral("IDIncontinenzaFecale"))});
    c << tabella(QStringLiteral("Incontinenza Urinaria"), QStringLiteral("ListaIncontinenzaUrinaria"),
                 {descrizione(QStringLiteral("Incontinenza"))}, {bit(fisiologica, QStringLiteral("IDIncontinenzaUrinaria"))});
    c << tabella(QStringLiteral("Livelli Sport"), QStringLiteral("ListaLivelloSport"), {descrizione(QStringLiteral("Livello"))},
                 {colonna(QStringLiteral("AnamnesiSportiva"), QStringLiteral("IDLivello"))});
    c << tabella(QStringLiteral("Menopausa"), QStringLiteral("ListaMenopausa"), {descrizione(QStringLiteral("Menopausa"))},
                 {colonna(ginecologica, QStringLiteral("IDTipoMenopausa"))});
    c << tabella(QStringLiteral("Pasti"), QStringLiteral("ListaPasti"), {descrizione(QStringLiteral("Tipo di pasto"))},
                 {colonna(abitudini, QStringLiteral("IDTipoPasto"))});
    {
        // Every patient's family history has a row per disease: only ticked rows use it.
        QStringList parenti;
        // Every relative column is tested against 0 and the tests joined with OR, so a disease row
        // counts as soon as one relative is ticked.
        for (const char *p : {"Madre", "Padre", "Nonno_paterno", "Nonna_paterna", "Nonno_materno", "Nonna_materna",
                              "Zii_paterni", "Zie_paterni", "Zii_materni", "Zie_materni", "Fratelli", "Sorelle",
                              "Coniuge", "Figli", "Figlie"})
            parenti << Connessione::Identificatore(QString::fromLatin1(p)) + QStringLiteral(" <> 0");
        c << tabella(QStringLiteral("Patologie Anamnesi Familiare"), QStringLiteral("ListaPatologieAnamnesiFamiliare"),
                     {campo(QStringLiteral("Descrizione"), QStringLiteral("Patologia"), 3, 255)},
                     {colonna(QStringLiteral("AnamnesiFamiliarePatologie"), QStringLiteral("IDPatologia"),
                              parenti.join(QStringLiteral(" OR ")))});
    }
    // No references: Utilizzi always answers 0 for this table.
    c << tabella(QStringLiteral("Posologie"), QStringLiteral("ListaPosologia"), {descrizione(QStringLiteral("Posologie"))});
    c << tabella(QStringLiteral("Quantitativi Pasti"), QStringLiteral("ListaQuantitativoPasti"),
                 {descrizione(QStringLiteral("Quantitativo"))}, {colonna(abitudini, QStringLiteral("IDQuantitativoPasto"))});
    c << tabella(QStringLiteral("Reazioni Allergiche"), QStringLiteral("ListaReazioniAllergie"),
                 {descrizione(QStringLiteral("Reazione"))},
                 {colonna(QStringLiteral("AnamnesiAllergologica"), QStringLiteral("IDReazione"))});
    c << tabella(QStringLiteral("Reparti"), QStringLiteral("ListaReparti"), {descrizione(QStringLiteral("Reparti"))},
                 {colonna(QStringLiteral("AnamnesiRemota"), QStringLiteral("ID_Reparto"))});
    c << tabella(QStringLiteral("Ritmo Cardiaco"), QStringLiteral("ListaRitmoCardiaco"), {descrizione(QStringLiteral("Ritmo"))},
                 {colonna(QStringLiteral("Visite"), QStringLiteral("IDRitmoCardiaco"))});
    c << tabella(QStringLiteral("Sonno"), QStringLiteral("ListaSonno"), {descrizione(QStringLiteral("Tipo di sonno"))},
                 {bit(fisiologica, QStringLiteral("IDSonno"))});
    c << tabella(QStringLiteral("Sport"), QStringLiteral("ListaSport"), {descrizione(QStringLiteral("Sport"))},
                 {colonna(QStringLiteral("AnamnesiSportiva"), QStringLiteral("IDSport"))});
    c << tabella(QStringLiteral("Stupefacenti"), QStringLiteral("ListaStupefacenti"),
                 {descrizione(QStringLiteral("Stupefacente"))},
                 {colonna(QStringLiteral("AnamnesiAbitudinidiVitaStupefacenti"), QStringLiteral("IDStupefacente"))});
    {
        TInfoTabella t = tabella(QStringLiteral("Unità di Misura"), QStringLiteral("ListaUDMLaboratorio"),
                                 {campo(QStringLiteral("Unita"), QStringLiteral("Unità"), 1, 50)},
                                 {colonna(QStringLiteral("Prestazioni"), QStringLiteral("IDUDM"))});
        t.CampoChiave = QStringLiteral("IDUDM");
        c << t;
    }
    {
        TInfoCampo obbligatorio;
        obbligatorio.NomeCampo = QStringLiteral("Obbligatorio");
        obbligatorio.Didascalia = QStringLiteral("Obb.");
        obbligatorio.TipoCampo = TInfoCampo::Tipo::CheckBox;
        // A check box that is not required; Controlla skips it entirely.
        obbligatorio.Richiesto = false;
        // Every patient has a vaccination row per vaccine: only one begun or given uses it.
        TInfoTabella t = tabella(QStringLiteral("Vaccini"), QStringLiteral("ListaVaccini"),
                                 {campo(QStringLiteral("Nome"), QStringLiteral("Nome"), 1, 250), obbligatorio},
                                 {colonna(QStringLiteral("Vaccinazioni"), QStringLiteral("IDVaccino"),
                                          QStringLiteral("\"Stato\" <> 0 OR \"DataEffettuata\" IS NOT NULL OR EXISTS "
                                                         "(SELECT 1 FROM \"Somministrazioni Vaccinazioni\" s WHERE "
                                                         "s.\"IDVaccinazione\" = \"Vaccinazioni\".\"IDVaccinazione\")"))});
        t.CampoChiave = QStringLiteral("IDVaccino");
        c << t;
    }
    {
        TInfoCampo tariffa;
        tariffa.NomeCampo = QStringLiteral("Tariffa");
        tariffa.Didascalia = QStringLiteral("Tariffa €");
        tariffa.TipoCampo = TInfoCampo::Tipo::Importo;
        // The tariff may be left empty; when filled it must still parse as an amount.
        tariffa.Richiesto = false;
        TInfoTabella t = tabella(QStringLiteral("Voci personali in fattura"), QStringLiteral("Voci Personali"),
                                 {campo(QStringLiteral("Descrizione"), QStringLiteral("Descrizione Voce"), 3, 10, 60), tariffa},
                                 {colonna(QStringLiteral("Voci in Fattura"), QStringLiteral("CodicePrestazione"),
                                          QStringLiteral("\"TipoVoce\" = 1"))});
        t.DatabaseLookups = false;
        t.CampoChiave = QStringLiteral("IDVocePersonale");
        c << t;
    }
    return c;
}

// The pointer refers into catalogo, so it is valid only while that list lives unchanged; the match
// ignores case and outer brackets.
const TInfoTabella *Cerca(const QList<TInfoTabella> &catalogo, const QString &nomeTabella)
{
    for (const TInfoTabella &t : catalogo)
        if (AvvisoTabelle::Riguarda(t.NomeTabella, nomeTabella))
            return &t;
    return nullptr;
}

// Fields longer than 10 characters get the wide box, 383 against 80.
int LarghezzaCasella(const TInfoCampo &campo) { return campo.LunghezzaMassima > 10 ? 383 : 80; }

// Only required fields get their maximum length; fields that are not required get 0.
int LimiteCasella(const TInfoCampo &campo) { return campo.Richiesto ? campo.LunghezzaMassima : 0; }

QString Controlla(const TInfoTabella &tabella, const QStringList &testi)
{
    for (int i = 0; i < tabella.NumeroCampi(); ++i) {
        const TInfoCampo &c = tabella.Campi.at(i);
        if (c.CheckBox())
            continue;
        // A missing text counts as empty, and spaces at the ends are not counted toward the
        // minimum length.
        const QString testo = testi.value(i).trimmed();
        if (c.Richiesto && testo.size() < c.LunghezzaMinima)
            return QStringLiteral("Il campo \"%1\" deve contenere almeno %2 caratteri").arg(c.Didascalia).arg(c.LunghezzaMinima);
        // The amount check runs whether or not the field is required; an empty amount passes,
        // because ImportoDaTesto accepts it.
        if (c.TipoCampo == TInfoCampo::Tipo::Importo) {
            bool ok = false;
            ImportoDaTesto(testo, &ok);
            if (!ok)
                return QStringLiteral("Il campo \"%1\" deve contenere un importo (ad esempio 25,50)").arg(c.Didascalia);
        }
    }
    return {};
}

// Answers the amount in ten-thousandths of a euro, a null QVariant for empty text (with ok still
// true), or a null QVariant with ok false when the text is not an amount.
QVariant ImportoDaTesto(const QString &testo, bool *ok)
{
    if (ok)
        *ok = true;
    QString t = testo.trimmed();
    // The euro sign and every space are removed before parsing, so "€ 1 234,50" is read as
    // "1234,50".
    t.remove(QChar(0x20AC)).remove(QLatin1Char(' '));
    if (t.isEmpty())
        return {};
    auto sbagliato = [ok] {
        if (ok)
            *ok = false;
        return QVariant();
    };
    const bool negativo = t.startsWith(QLatin1Char('-'));
    if (negativo)
        t.remove(0, 1);
    // As written in Italy: the comma separates the cents, points the thousands. A single
    // point followed by one or two digits is taken for the cents too ("25.50").
    QString interi = t, decimali;
    // The last comma is always the cents separator, whatever points come before it.
    const int virgola = int(t.lastIndexOf(QLatin1Char(',')));
    const int punto = int(t.lastIndexOf(QLatin1Char('.')));
    if (virgola >= 0) {
        interi = t.left(virgola);
        decimali = t.mid(virgola + 1);
    } else if (punto >= 0 && t.count(QLatin1Char('.')) == 1 && t.size() - punto - 1 <= 2) {
        interi = t.left(punto);
        decimali = t.mid(punto + 1);
    }
    // Whole euros are plain digits or groups of three after a point; cents are at most two digits.
    static const QRegularExpression migliaia(QStringLiteral(R"(^([0-9]+|[0-9]{1,3}(\.[0-9]{3})+)$)"));
    static const QRegularExpression centesimi(QStringLiteral(R"(^[0-9]{0,2}$)"));
    // Either part may be empty but not both: ",5" is 0.50 euro, "-" alone is rejected.
    if ((interi.isEmpty() && decimali.isEmpty()) || (!interi.isEmpty() && !migliaia.match(interi).hasMatch())
        || !centesimi.match(decimali).hasMatch())
        return sbagliato();
    interi.remove(QLatin1Char('.'));
    // More than 12 digits of euros are rejected, which keeps euro × 10000 well inside a qint64.
    if (interi.size() > 12)
        return sbagliato();
    const qint64 euro = interi.isEmpty() ? 0 : interi.toLongLong();
    // A single decimal digit means tens of cents: "25,5" gives 25 × 10000 + 50 × 100 = 255000.
    const qint64 cent = decimali.isEmpty() ? 0 : (decimali.size() == 1 ? decimali.toLongLong() * 10 : decimali.toLongLong());
    const qint64 valore = euro * 10000 + cent * 100;
    return QVariant(negativo ? -valore : valore);
}

QString TestoImporto(const QVariant &importo)
{
    // Null, invalid and empty values show as an empty box.
    if (importo.isNull() || !importo.isValid() || importo.toString().isEmpty())
        return {};
    // 255000 / 10000.0 is 25.5, written "25,50" with the Italian decimal comma and always two
    // decimals.
    return QLocale(QLocale::Italian, QLocale::Italy).toString(importo.toLongLong() / 10000.0, 'f', 2);
}

int Utilizzi(const QSqlDatabase &cartella, const TInfoTabella &tabella, const QVariant &chiave, QString *errore)
{
    int totale = 0;
    for (const TRiferimento &r : tabella.Riferimenti) {
        QVariant parametro = chiave;
        if (r.BitSet) {
            // For a bit-set reference, key 3 becomes the mask 1 << 2 = 4.
            const qint64 k = chiave.toLongLong();
            // Keys beyond the 63 bits of a column cannot be chosen, so nothing uses them.
            if (k < 1 || k > 63)
                continue;
            parametro = QVariant(qint64(1) << (k - 1));
        }
        QSqlQuery q(cartella);
        q.setForwardOnly(true);
        // The first failing count ends the sum with -1, so a partial total is never reported as
        // the number of uses.
        if (!Connessione::Esegui(q, r.Sql, {parametro}, errore))
            return -1;
        if (!q.next()) {
            if (errore)
                *errore = QStringLiteral("conteggio mancante");
            return -1;
        }
        // Counts of every reference are added, so an entry used by two columns of one row counts
        // twice.
        totale += q.value(0).toInt();
    }
    return totale;
}

bool ApriValoriTabella(RecordSet *valori, const TInfoTabella &tabella)
{
    valori->setTable(tabella.NomeTabella, tabella.CampoChiave);
    // Rows are ordered by the key field and opened in the lookups or the clinical database
    // according to DatabaseLookups.
    return valori->open(tabella.DatabaseLookups ? DBLookups() : DBCartella(),
                        QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                            .arg(Connessione::Identificatore(tabella.NomeTabella),
                                 Connessione::Identificatore(tabella.CampoChiave)));
}

QString MessaggioVoceInUso(int utilizzi)
{
    // Exactly one use gets the singular message; any other count, including 0, gets the count in
    // the plural message.
    return utilizzi == 1
        ? QStringLiteral("La voce selezionata è usata in una scheda dei pazienti: non può essere eliminata.")
        : QStringLiteral("La voce selezionata è usata in %1 schede dei pazienti: non può essere eliminata.").arg(utilizzi);
}
}

AvvisoTabelle *AvvisoTabelle::Istanza()
{
    // Made on the first call; every later call answers the same object, so all listeners connect
    // to one sender.
    static AvvisoTabelle *istanza = new AvvisoTabelle;
    return istanza;
}

// The name is stripped of brackets before the signal, so listeners should compare it through
// Riguarda.
void AvvisoTabelle::Modificata(const QString &nomeTabella) { emit Istanza()->tabellaModificata(senzaParentesi(nomeTabella)); }

bool AvvisoTabelle::Riguarda(const QString &notificata, const QString &nomeTabella)
{
    // Both names lose their outer brackets and are compared without case, so "[listasport]"
    // concerns "ListaSport".
    return senzaParentesi(notificata).compare(senzaParentesi(nomeTabella), Qt::CaseInsensitive) == 0;
}
