#pragma once
#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

// One row of the ICD-9-CM catalogue. The tree is given by ancestor keys: a chapter
// has none, a heading (category) has its chapter in Liv1, a diagnosis its heading in
// Liv2 and, below a sub-category, that one in Liv3.
struct VoceCIM
{
    int ID = 0;
    QString Cod_CIM;
    QString Descrizione;
    QString Note;
    int Liv1 = 0;
    int Liv2 = 0;
    int Liv3 = 0;
    bool HaFigli = false;

    int Livello() const { return Liv1 == 0 ? 1 : Liv2 == 0 ? 2 : Liv3 == 0 ? 3 : 4; }
    // Only levels 3 and 4 are diagnoses; chapters and headings are for browsing.
    bool Selezionabile() const { return Liv1 > 0 && Liv2 > 0; }
    // "(" + code + ") " + description, the way a problem is shown everywhere.
    QString Problema() const;
};

namespace CatalogoCIM {

// Reads of the catalogue table through the given connection (the standards file,
// or the clinical connection that attaches it). A read that failed answers nothing
// (or no rows) with errore saying why; errore stays empty when the read succeeded.
std::optional<VoceCIM> Voce(const QSqlDatabase &db, int ID, QString *errore = nullptr);
QList<VoceCIM> Capitoli(const QSqlDatabase &db, QString *errore = nullptr);
// The rows one level below, in table order.
QList<VoceCIM> Figli(const QSqlDatabase &db, const VoceCIM &padre, QString *errore = nullptr);
// The keys from the chapter down to the row itself.
QList<int> Percorso(const VoceCIM &voce);
// The diagnosis with this code, ignoring case; headings never match.
std::optional<VoceCIM> CercaCodice(const QSqlDatabase &db, const QString &codice, QString *errore = nullptr);

// Text of a node in the tree: the description, with " (" + code + ")" for a diagnosis.
QString TestoNodo(const VoceCIM &voce);
// Notes drawn on one line: tabs and line ends become blanks.
QString NotaSuUnaRiga(const QString &nota);
// The code a code box holds: the text between "(" and ")" when it shows
// "(code) description", otherwise the trimmed text.
QString CodiceDaTesto(const QString &testo);
// Whether a text is written like an ICD-9-CM code (digits with an optional decimal
// part, V or E before them: "042", "250.01", "V22.1", "E850"), rather than being a
// word to look for in the catalogue.
bool SembraCodice(const QString &testo);
}

enum class ModoRicercaCIM { Contiene, IniziaPer };

// Every diagnosis of the catalogue held in memory, ordered by description, so that
// the search list answers while the user types. Only levels 3 and 4 are loaded:
// a search can never offer a chapter or a heading.
class RicercaCIM
{
public:
    bool Carica(const QSqlDatabase &db, QString *errore = nullptr);
    // Loaded once per catalogue file and shared (the program never writes it).
    static std::shared_ptr<const RicercaCIM> Condivisa(const QSqlDatabase &db, QString *errore = nullptr);

    int Totale() const { return int(m_voci.size()); }
    const VoceCIM &Voce(int indice) const { return m_voci.at(indice); }

    // Positions of the rows whose code begins with the text, or whose description
    // (and with ancheNote the note) holds every word of it, in any order ("contiene"),
    // or begins with it ("inizia per"). Case and accents do not count; an empty text
    // gives every row.
    QVector<int> Cerca(const QString &testo, ModoRicercaCIM modo, bool ancheNote) const;

private:
    QVector<VoceCIM> m_voci;
    QVector<QString> m_codici, m_descrizioni, m_note;   // folded
};

// The search list's grid: picture, "CIM", "Problema", note on one line.
class ModelloRicercaCIM : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ModelloRicercaCIM(QObject *parent = nullptr);

    void ImpostaCatalogo(std::shared_ptr<const RicercaCIM> catalogo);
    void ImpostaRisultati(QVector<int> righe);
    void ImpostaIcone(const QIcon &cartella, const QIcon &foglia);
    const RicercaCIM *Catalogo() const { return m_catalogo.get(); }
    const VoceCIM *VoceRiga(int riga) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const RicercaCIM> m_catalogo;
    QVector<int> m_righe;
    QIcon m_cartella, m_foglia;
};
