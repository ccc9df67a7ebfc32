#pragma once
#include <QAbstractTableModel>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>
#include <vector>

class PageWriter;
class RecordSet;

// The patient list without its widgets: the search and filter choices turned into
// one statement built from fixed fragments with bound values, the grid's model that
// reads the rows a page at a time, the deletion of a patient with its files, and the
// printed list.
namespace RicercaPazienti {

enum class Campo { Nominativo, CodiceFiscale };

// What the user chose in the list's search and "Visualizza pazienti" controls.
struct Criteri
{
    QString testo;                      // "Cerca", as typed
    Campo campo = Campo::Nominativo;    // "nel campo"
    bool selezionaCaratteristiche = false;   // false: "Tutti"
    bool liberaProfessione = false;
    bool assistitiSSN = true;
    bool cessataAssistenza = false;
    bool propriaCompetenza = true;
    bool deceduti = false;
    bool eta = false;                   // "Età da"
    QString etaDa, etaA;                // the two age boxes
    int idMedico = 0;                   // the logged-in user, for "Propria Competenza"
    QDate oggi;                         // ages count calendar years up to this day
};

// The WHERE part (empty: every patient) with its values in order.
struct Filtro
{
    QString condizione;
    QVariantList valori;
    // A search by tax code: its matches are found on the tax-code key, then sorted.
    bool perCodiceFiscale = false;
};

// The sort and search keys of a patient: surname, blank, first name, and the tax code,
// folded so that case and accents never matter. They are ordinary columns of the
// register that the program writes with the row (any SQLite tool can then check and
// rebuild the archive); their indexes make the search a range scan.
extern const QString ColonnaNominativo;      // "NominativoPiegato"
extern const QString ColonnaCodiceFiscale;   // "CodiceFiscalePiegato"
QString NominativoPiegato(const QVariant &cognome, const QVariant &nome);
QVariant CodiceFiscalePiegato(const QVariant &codiceFiscale);   // null for no code
// Brings both keys of the current row in line with its names and tax code.
void ScriviChiavi(RecordSet &anagrafica);

// The indexes of the two keys (older archives get them from the upgrade).
bool CreaIndici(QSqlDatabase &db, QString *errore = nullptr);
// The archive upgrade steps of the patients' tables.
void RegistraPassiStruttura();

// An age box: a whole number of years after removing blanks; anything else
// (empty, ".", letters, decimals) sets no bound.
std::optional<int> LimiteEta(const QString &testo);

// Every text that begins with the folded prefix lies in [prefisso, LimiteSuperiore(prefisso)).
QString LimiteSuperiore(const QString &prefisso);

// The filter for the archive of the connection (its dialect's way of steering the
// plan; a connection not given is the local archive).
Filtro CostruisciFiltro(const Criteri &criteri, const QSqlDatabase &db = QSqlDatabase());

// The whole list in its order (folded name, then key), with the address for the
// printout; the grid's page form takes LIMIT and OFFSET as two more values.
QString Sql(const Filtro &filtro);
QString SqlPagina(const Filtro &filtro);
QVariantList ValoriPagina(const Filtro &filtro, int quante, int salta);

// One row of the list.
struct Riga
{
    int IDPaziente = 0;
    QString Nominativo;
    QString DataNascita;     // ISO, as stored
    QString CodiceFiscale;
    QString Indirizzo;       // read for the printout only
};

// "eta": the calendar years between birth and today, not the exact age; empty when
// there is no birth date.
QString Eta(const QString &dataNascitaISO, const QDate &oggi);

// Runs the statement and reads its rows; false with the database's message on failure.
bool Leggi(const QSqlDatabase &db, const QString &sql, const QVariantList &valori, std::vector<Riga> &righe,
           QString *errore = nullptr);

// The grid's rows: "Nominativo", "Età", "Codice fiscale". Only the first page is read
// when the filter changes; the view asks for more (fetchMore) as the user scrolls.
class ModelloPazienti : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int RighePerPagina = 200;

    explicit ModelloPazienti(QObject *parent = nullptr);

    // Reads the first page of the filtered list; on failure the list is empty and
    // the message is in errore.
    bool Imposta(const QSqlDatabase &db, const Filtro &filtro, const QDate &oggi, QString *errore = nullptr);
    const Filtro &FiltroCorrente() const { return m_filtro; }

    // Reads on until the list holds the given row (or ends).
    void CaricaFinoA(int riga);
    // The row of a patient, reading on as needed; -1 when the list does not hold it.
    int RigaDi(int IDPaziente);

    const Riga *RigaA(int riga) const;
    int IDPaziente(int riga) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

signals:
    // A page asked for by the view could not be read.
    void erroreLettura(const QString &errore);

private:
    bool leggiPagina(int quante, QString *errore);

    QSqlDatabase m_db;
    Filtro m_filtro;
    QDate m_oggi;
    std::vector<Riga> m_righe;
    bool m_finito = true;
};

// Deletes a patient: the register row and the appointments in one transaction; once
// it is committed, the patient's files (names beginning with the ID and "_" in the
// text-report, picture, sound and video folders) are removed, so a refused deletion
// keeps every file. The other patient tables follow the register row by cascade.
struct EsitoEliminazione
{
    bool riuscito = false;
    QString errore;             // the database's message when it failed
    QStringList fileRimasti;    // files that could not be removed after the deletion
};
QStringList CartellePaziente();
EsitoEliminazione EliminaPaziente(QSqlDatabase db, int IDPaziente);

// Draws the list on the page writer: title, columns "Nominativo", "Età",
// "Codice fiscale", "Indirizzo", page numbers.
void DisegnaElenco(PageWriter &scrittore, const std::vector<Riga> &righe, const QDate &oggi);
}
