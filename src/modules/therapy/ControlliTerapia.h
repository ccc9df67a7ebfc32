#pragma once
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

class TabelleFarmadati;

// The two safety checks of a prescription (allergies, interactions) and the
// prescribing information of a product, without widgets: data in, results out.
// A read answers nothing (std::nullopt, false) when it failed, with the reason in
// errore.

// The drug under test: a product, or an active principle alone (Prodotto 0).
struct FarmacoInEsame
{
    qint64 Prodotto = 0;
    int Principio = 0;   // 0: the product names none
    QString ATC, Nome, NomePrincipio;
    // By principle: the ATC codes of all its products (they may differ).
    QStringList CodiciATC;
    // Mode 2: the prescription's own principle when it differs from the product's.
    int AltroPrincipio = 0;
    // The product prescribed is no longer in the catalogue: its own checks cannot run.
    bool NonInCatalogo = false;
};
// A product with its principle and ATC code; with no product, the principle alone,
// with the ATC code its products share (none when they differ).
std::optional<FarmacoInEsame> LeggiFarmacoInEsame(const QSqlDatabase &db, qint64 prodotto, int principio,
                                                  QString *errore = nullptr);
// The drug of a prescription, found by its key: the product for modes 0 and 2, the
// principle for mode 1 (and whenever the product names no principle); mode 2 also
// carries the prescription's own principle. No drug for a key that is not there.
std::optional<FarmacoInEsame> FarmacoDellaTerapia(const QSqlDatabase &db, int IDTerapia, QString *errore = nullptr);

// One allergy of the patient as the check needs it.
struct AllergiaPaziente
{
    int ID = 0;
    int Categoria = 0;          // 1 drug, 2 principle, 3 ATC class, above: other allergens
    qint64 Allergene = 0;
    int PrincipioAllergene = 0; // category 1: the allergen drug's principle
    QString ClasseATC;
    bool Chiusa = false;        // it has an end date
    bool Allergia = true;       // false: an intolerance
};
// Why an allergy matches a drug.
enum class MotivoAllergia { Nessuno, StessoFarmaco, StessoPrincipio, ClasseATC };
// True when an open allergy matches the drug: the same product, the same principle
// (the product's or the prescription's own; never a missing one) or an ATC class that
// begins the drug's ATC code or any of its principle's product codes (never an empty
// class). Other categories never match a drug.
bool AllergicoAlFarmaco(const AllergiaPaziente &allergia, const FarmacoInEsame &farmaco);
// The same test, saying why it matches (the product itself first, then the principle,
// then the class).
MotivoAllergia MotivoCorrispondenza(const AllergiaPaziente &allergia, const FarmacoInEsame &farmaco);
// An ATC class as stored and compared: capitals, no blanks.
QString NormalizzaClasseATC(const QString &classe);
// The class typed for an allergy, normalised, when it is a code of the catalogue's
// ATC tree; otherwise nothing, with the Italian message that refuses it (or says the
// tree could not be read).
std::optional<QString> ControllaClasseATC(const QSqlDatabase &db, const QString &testo, QString *messaggio);
// The patient's allergies; false with the reason when they could not be read.
bool AllergiePaziente(const QSqlDatabase &db, int IDPaziente, QList<AllergiaPaziente> *allergie, QString *errore);
// The keys of the patient's allergies that match the drug.
QList<int> AllergieCorrispondenti(const QList<AllergiaPaziente> &allergie, const FarmacoInEsame &farmaco);

struct RigaInterazione
{
    QString Farmaco, PrincipioAttivo, Interazione;
    QString Gravita, Fonte;   // the starting table's; empty for the supplier's
};
struct EsitoInterazioni
{
    bool Disponibile = true;   // false: neither the supplier's nor the starting table holds a row
    bool Letto = true;         // false: a query failed (Errore says why)
    QString Errore;
    QString Tabella;           // the table checked, named for the doctor
    QList<RigaInterazione> Righe;
};
// The drug against the patient's running therapies (continuous, or not yet over on
// oggi) and pending prescriptions; escluso is the prescription under test. The
// supplier's table, when it holds any row, pairs principles (the product's, or the
// one prescribed); otherwise the archive's starting table pairs ATC codes or classes
// (every code of the drug: its product's, its principle's products'). A therapy of
// the drug's own principle is no interaction.
EsitoInterazioni CercaInterazioni(const QSqlDatabase &db, int IDPaziente, const FarmacoInEsame &farmaco,
                                  const QDate &oggi, int escluso);
// The text of the warning when the catalogue cannot check interactions.
QString MotivoInterazioniNonDisponibili();

// --- Prescribing information ---

// Pieces per prescription when nothing else says.
constexpr int MassimoPezziPredefinito = 2;
// "6M" -> 6; a text without "M" second, or a first character that is no number
// above 0, keeps predefinito.
int MassimoPezzi(const QString &dati, int predefinito = MassimoPezziPredefinito);
// The note text before its first ":", split at its first "/".
void DividiNote(const QString &testo, QString *nota1, QString *nota2);

struct InfoPrescrizione
{
    QString Nota1, Nota2, Classe, CodiceNota;
    int MassimoPezzi = MassimoPezziPredefinito;
};
// The product's notes, class and pieces, overridden by the regional record of the
// region (0: none).
std::optional<InfoPrescrizione> InfoPrescrizioneFarmaco(const QSqlDatabase &db, const TabelleFarmadati &tabelle,
                                                        qint64 prodotto, int regione, QString *errore = nullptr);

// A note file requires the class choice when its text, without spaces and in
// capitals, says the drug is charged to the health service.
bool NotaRichiedeClasse(const QString &testo);
// The note index the note viewer starts on: 1 or 2 (0 and others give 1).
int IndiceNotaValido(int indice);
// The file of a note code in the notes folder; empty for a code that is no plain
// name (it must stay inside the folder).
QString FileNotaCUF(const QString &cartella, const QString &codice);

// A prescribing note as the catalogue's code table describes it, for when its text
// file is not installed: its name ("Nota 01") and what the table says of it (in the
// open-data catalogue, the drugs the note covers). An empty name: no such note.
struct NotaCatalogo
{
    QString Nome, Descrizione;
};
std::optional<NotaCatalogo> NotaDelCatalogo(const QSqlDatabase &db, const QString &codice, QString *errore = nullptr);
// The page shown in place of the note's missing text: the note, the drugs it covers,
// and where its full text is published.
QString PaginaNotaSenzaTesto(const NotaCatalogo &nota);

// The warning when the prescribed product is no longer in the catalogue.
QString TestoFarmacoNonInCatalogo();

// An allergy that matches the drug, with its allergen's name as the list shows it.
struct AllergiaCorrispondente
{
    AllergiaPaziente Allergia;
    MotivoAllergia Motivo = MotivoAllergia::Nessuno;
    QString Nome;
};
// The patient's open allergies that match the drug, named; nothing when a read failed.
std::optional<QList<AllergiaCorrispondente>> AllergieCorrispondentiNominate(const QSqlDatabase &cartella,
                                                                            const QSqlDatabase &lookups, int IDPaziente,
                                                                            const FarmacoInEsame &farmaco,
                                                                            QString *errore = nullptr);
// The warning over the allergies that match a drug about to be prescribed: the drug,
// then each matching allergy with the reason it matches (the same product, the same
// principle, or the ATC class the drug belongs to, named).
QString TestoVerificaAllergie(const FarmacoInEsame &farmaco, const QString &paziente,
                              const QList<AllergiaCorrispondente> &corrispondenti);
