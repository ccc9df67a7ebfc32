#pragma once
// The user-editable lookup tables without any window: the catalogue of the
// tables the dialog "Personalizzazione Tabelle" maintains, the checks of an entry, the
// amounts of the tariffs, the records that still use an entry, and the notice every
// form that reads one of these tables can follow to show the edited values.
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

class RecordSet;

// One editable column of a lookup table.
struct TInfoCampo
{
    enum class Tipo { Testo, CheckBox, Importo };   // an amount is kept in ten-thousandths of a euro
    QString NomeCampo;
    QString Didascalia;
    Tipo TipoCampo = Tipo::Testo;
    bool Richiesto = true;          // the minimum length is enforced, the maximum applied to the box
    int LunghezzaMinima = 3;
    int LunghezzaMassima = 50;
    int LarghezzaMinimaGriglia = 0; // pixels; 0 for none

    bool CheckBox() const { return TipoCampo == Tipo::CheckBox; }
};

// Records of the clinical database that name an entry of a lookup table: a count
// query with the entry's key as its one parameter ("?"). A bit-set column names the
// entry with key k by its bit k-1; its query is given that bit's value instead.
struct TRiferimento
{
    QString Sql;
    bool BitSet = false;
};

// One maintainable table.
struct TInfoTabella
{
    QString NomeTabella;            // as named in its database
    QString Didascalia;             // the dialog's list and the editor's caption
    bool DatabaseLookups = true;    // false: the clinical database
    QString Filtro;                 // "campo=valore" or empty
    QString CampoChiave = QStringLiteral("ID");
    QList<TInfoCampo> Campi;        // 1 to 3, in display order
    QList<TRiferimento> Riferimenti;

    int NumeroCampi() const { return int(Campi.size()); }
    // The filter as a field and its value; an empty field for no filter.
    QString CampoFiltro() const;
    QString ValoreFiltro() const;
};

namespace TabellePersonalizzate {

// The catalogue in the dialog's order: 32 tables, 30 in the occupational edition
// (no "Esenzioni", no "Grado di Istruzione").
QList<TInfoTabella> Catalogo(bool orlanda);
// The descriptor of a table by name (names compare without case and brackets); null
// when the catalogue has none.
const TInfoTabella *Cerca(const QList<TInfoTabella> &catalogo, const QString &nomeTabella);

// The width of an entry's text box: 383 pixels when its maximum length is above 10, else 80.
int LarghezzaCasella(const TInfoCampo &campo);
// The length limit of an entry's text box: the maximum for a required field, none (0) otherwise.
int LimiteCasella(const TInfoCampo &campo);

// The check of an entry typed in the editor, field by field in order (the texts of
// the used fields; check boxes are never checked). Empty when it passes, else the
// message of the first field that fails:
// Il campo "Didascalia" deve contenere almeno N caratteri
QString Controlla(const TInfoTabella &tabella, const QStringList &testi);

// Tariffs: the text typed ("25", "25,50", "1.250,5", "€ 25.50") as ten-thousandths of
// a euro; an empty text is no amount (null). ok is false for a text that is not an amount.
QVariant ImportoDaTesto(const QString &testo, bool *ok = nullptr);
// An amount as the editor and the grid show it: "25,50"; empty for none.
QString TestoImporto(const QVariant &importo);

// How many records of the clinical database still use the entry with that key (-1
// with errore when a count failed).
int Utilizzi(const QSqlDatabase &cartella, const TInfoTabella &tabella, const QVariant &chiave,
             QString *errore = nullptr);
// Opens the record set over every entry of the table (its database, its key, by key).
[[nodiscard]] bool ApriValoriTabella(RecordSet *valori, const TInfoTabella &tabella);
// The refusal shown when an entry still in use is to be deleted.
QString MessaggioVoceInUso(int utilizzi);
}

// Told whenever an entry of a lookup table is added, changed or deleted, so that the
// forms open at that moment read the table again. Forms opened later read it anyway.
class AvvisoTabelle : public QObject
{
    Q_OBJECT
public:
    static AvvisoTabelle *Istanza();
    // Tells everyone that follows: the table (as the catalogue names it) changed.
    static void Modificata(const QString &nomeTabella);
    // Whether a notice is about a given table (names compare without case and brackets).
    static bool Riguarda(const QString &notificata, const QString &nomeTabella);

signals:
    void tabellaModificata(const QString &nomeTabella);

private:
    using QObject::QObject;
};

