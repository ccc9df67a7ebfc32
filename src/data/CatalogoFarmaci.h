#pragma once
#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// Reads of the drug catalogue, without widgets: the display name of a
// drug, the decoding of the supplier's code tables, the search queries, the ATC
// tree and everything the detail form shows. The catalogue is read-only here.
// Every read answers nothing (std::nullopt, or false) when it failed, with the
// reason in errore: an empty answer always means the catalogue holds nothing.

// "NAME*20CPR 500MG" -> "NAME 20 CPR 500 MG".
QString FormattaNomeFarmaco(const QString &descrizione);

// The table "Tabelle" held in memory (the catalogue's open table): kind + code -> row.
class TabelleFarmadati
{
public:
    struct Voce
    {
        QString Descrizione, DescrizioneEstesa, Dati;
        bool ElementoAttivo = false;
    };
    bool Carica(const QSqlDatabase &db, QString *errore = nullptr);
    const Voce *Trova(const QString &tipoTabella, const QString &codice) const;
    // The kind "09" rule: true when the prescription kind is known and its description
    // says neither "non richiesta" nor "libera vendita".
    bool Ricetta(const QString &tipoRicetta) const;
    // Table kind "28": code and description of each active note, once.
    QList<QPair<QString, QString>> NoteAttive() const;

private:
    QHash<QString, Voce> m_voci;   // key: kind + "|" + trimmed code
};

// Kind index (0..19) -> "TipoTabella"; empty for an unknown index.
QString TipoTabellaDaIndice(int indice);
// Decodes a code: DescrizioneEstesa, Dati for index 15, the note number for index 3;
// an empty text when nothing matches.
QString DescrizioneDaTabella(const TabelleFarmadati &tabelle, const QString &codice, int indice);
// The note list's text: the description before its first ":".
QString TestoPrimaDeiDuePunti(const QString &testo);

// The 9 digits of a product code, with leading zeros.
QString CodiceAIC(qint64 codiceProdotto);

namespace CatalogoFarmaci {

// The search tabs of the search form.
enum class Ricerca { Descrizione, ATC, Principio, Ditta, Nota };

struct Criteri
{
    Ricerca ricerca = Ricerca::Descrizione;
    bool soloInCommercio = true;   // "@InCommercio": "S" or "%"
    QString tipoFarmaco = QStringLiteral("1");   // Descrizione: "1", "2", "3"
    QString testo;                 // the name's beginning ("" = every name)
    QString atc;                   // ATC: the node's code
    int principio = 0;             // Principio
    QString ditta;                 // Ditta
    QString nota;                  // Nota
};

// The statement and its values for a search (columns CodiceProdotto, Descrizione,
// TipoRicetta, Prezzo, Classe, ATCGMP), in the order of the names.
QString Sql(const QSqlDatabase &db, const Criteri &c, QVariantList *valori);

struct NodoATC
{
    QString Codice, Descrizione;
    bool Intermedio = false;
    QString Testo() const { return Codice + QStringLiteral(" - ") + Descrizione; }
};
// Roots of the tree (codes of one character), ATC (a letter) or GMP (a digit).
std::optional<QList<NodoATC>> RadiciATC(const QSqlDatabase &db, bool gmp, QString *errore = nullptr);
// The length of the codes one level below: +2 after 1 and 5, else +1.
int LunghezzaFigli(int lunghezzaPadre);
std::optional<QList<NodoATC>> FigliATC(const QSqlDatabase &db, const QString &codicePadre, QString *errore = nullptr);
// The code of a node's text: the part before " - ".
QString CodiceDaTestoNodo(const QString &testo);

// Lists of the principle, maker and note tabs.
std::optional<QList<QPair<int, QString>>> Principi(const QSqlDatabase &db, QString *errore = nullptr);
std::optional<QList<QPair<QString, QString>>> Ditte(const QSqlDatabase &db, QString *errore = nullptr);

// --- The detail form ---

// qInfoFarmaco: the row of the product with its principle, maker and the names of
// the replaced and replacing products; empty when there is no such product.
std::optional<QVariantMap> InfoFarmaco(const QSqlDatabase &db, qint64 codiceProdotto, QString *errore = nullptr);
// The ATC prefixes of length 1, 3, 4, 5 (and 7) found in "ATC GMP", down to the
// first one missing.
std::optional<QList<NodoATC>> GerarchiaATC(const QSqlDatabase &db, const QString &atc, QString *errore = nullptr);
// The lines of one "Note Generiche" element joined in order ("BD", "FO", "DA" ...).
std::optional<QStringList> RigheNota(const QSqlDatabase &db, const QString &tipo, const QString &codiceElemento,
                                     QString *errore = nullptr);
std::optional<QString> NotaGenerica(const QSqlDatabase &db, const QString &tipo, const QString &codiceElemento,
                                    QString *errore = nullptr);
// "Fonte: ..." of the open-data catalogue; empty for the supplier's products.
std::optional<QString> Fonte(const QSqlDatabase &db, qint64 codiceProdotto, QString *errore = nullptr);

struct DoseGiornaliera
{
    QString UM, Dose, Via, Note;
};
std::optional<QList<DoseGiornaliera>> DosiGiornaliere(const QSqlDatabase &db, const TabelleFarmadati &t, const QString &atc,
                                                      QString *errore = nullptr);
// "PAO": line 3 of the "DA" record, kind "03".
std::optional<QString> PeriodoDopoApertura(const QSqlDatabase &db, const TabelleFarmadati &t, qint64 codiceProdotto,
                                           QString *errore = nullptr);

struct DatiRegionali
{
    QString EntrataInVigore, Classe, RegimeSSN, Prescrivibilita, Ricetta, NotaAIFA, Prezzo, Particolarita;
};
// The "DR" layout of one line; codes decoded through the tables.
DatiRegionali DecodificaDR(const QString &testo, const TabelleFarmadati &t);
// Positions 25-32: "00012" + "500" -> "12,500".
QString PrezzoRegionale(const QString &testo);
// Regions with a "DR" record for the product: code and name, sorted by name.
std::optional<QList<QPair<int, QString>>> RegioniConDati(const QSqlDatabase &db, qint64 codiceProdotto,
                                                          QString *errore = nullptr);
// The product's "DR" line for the region; empty when it has none.
std::optional<QString> TestoDR(const QSqlDatabase &db, qint64 codiceProdotto, int regione, QString *errore = nullptr);

struct MisuraDoping
{
    QString Etichetta;   // label + " " + dd/mm/yyyy
    QString Fonte, Riferimento;
    QStringList Classi, Note;   // three each
};
std::optional<QList<MisuraDoping>> Doping(const QSqlDatabase &db, const TabelleFarmadati &t, qint64 codiceProdotto,
                                          QString *errore = nullptr);
MisuraDoping DecodificaDP(const QString &testo, const TabelleFarmadati &t);

struct Interazione
{
    int Principio = 0;
    QString Nome, Testo;
};
std::optional<QList<Interazione>> Interazioni(const QSqlDatabase &db, int principio, QString *errore = nullptr);

struct Composizione
{
    QString Principio, Capacita, Grammatura, Percentuale, Forma;
};
// The leaflet as HTML (bold section names, one paragraph per section; empty when
// there is none) and the composition rows.
std::optional<QString> Monografia(const QSqlDatabase &db, qint64 codiceProdotto, QString *errore = nullptr);
std::optional<QList<Composizione>> Composizioni(const QSqlDatabase &db, const TabelleFarmadati &t, qint64 codiceProdotto,
                                                const QString &forma, QString *errore = nullptr);

// The region of a doctor's contract (0 when none): the one whose regional records apply
// to the doctor's prescriptions. Read from the clinical connection.
std::optional<int> RegioneMedico(const QSqlDatabase &db, int IDMedico, QString *errore = nullptr);

// The date of the supplier's package the catalogue was last brought to ("BDF_Data"
// of "Versione"); empty when it names none.
std::optional<QString> DataAggiornamento(const QSqlDatabase &db, QString *errore = nullptr);
}

// The drug grid of every search tab: the rows of a search fetched as the view
// scrolls (the first screenful at once), with the calculated columns
// "Farmaco" (FarmacoFormattato), "Ricetta", "Prezzo", "Cl." and, when asked, "ATC/GMP".
class ModelloFarmaci : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Colonna { colFarmaco, colRicetta, colPrezzo, colClasse, colATC };
    explicit ModelloFarmaci(QObject *parent = nullptr);

    void ImpostaTabelle(const TabelleFarmadati *tabelle) { m_tabelle = tabelle; }
    void MostraATC(bool mostra);
    // Runs the search; false with the error when the query failed (the grid empties).
    bool Esegui(const QSqlDatabase &db, const CatalogoFarmaci::Criteri &criteri, QString *errore = nullptr);
    void Svuota();
    bool Aperto() const { return m_aperto; }

    qint64 CodiceProdotto(int riga) const;
    QString Descrizione(int riga) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    struct Riga
    {
        qint64 codice;
        QString descrizione, formattato, tipoRicetta, classe, atc;
        QVariant prezzo;
    };
    QList<Riga> leggi(int quante);

    const TabelleFarmadati *m_tabelle = nullptr;
    QSqlQuery m_query;
    QList<Riga> m_righe;
    bool m_altre = false;
    bool m_aperto = false;
    bool m_mostraATC = false;
};
