#pragma once
#include "data/IntestazioneRicetta.h"
#include "print/RicettaSSN.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The pending prescriptions split over SSN forms and personal-pad pages, and the
// forms filled, without widgets: rows in, fields out.

// One pending prescription as printing needs it.
struct RigaRicetta
{
    int IDTerapia = 0;
    int Modalita = 0;                 // 0 product, 1 principle only, 2 principle and product
    qint64 CodiceProdotto = 0;
    QString NomeProdotto;             // formatted as the lists show it
    QString NomePrincipio;
    int NConfezioni = 1;
    QString ClasseSelezionata;
    int IndiceNota = 1;
    QString Nota1, Nota2;             // the product's notes as the catalogue writes them
    int MassimoPezzi = 2;             // packs of this product on one form
    QString Posologia;
    bool Continuativa = false;
    int nGiorni = 0;
    QString TestoAggiuntivo, Diagnosi;
    int Tipologia = 0;                // 0 normal, 1 "Suggerita" / "Ripetibile", 3 "Altro"
    QString TipoRicetta;
    QString CodiceEsenzione;          // the patient's assigned code
    bool Reddito = false;
    bool RicettarioSSN = true;
};

// One slot of an SSN form: a prescription or a share of its packs.
struct TRicDaStampare
{
    int IDTerapia = 0;
    int Pezzi = 0;
    int IndiceNota = 1;
    QString NoteAIFA[2];              // printed form; empty for a prescription by principle
    QString ClasseSelezionata;
};

struct ListeRicette
{
    QList<TRicDaStampare> ListaRicette1Pezzo;    // slots of one pack
    QList<TRicDaStampare> ListaRicettePiuPezzi;  // slots of two packs or more
};

// The slots of the SSN prescriptions: each split into shares of at most its maximum.
ListeRicette CostruisciListe(const QList<RigaRicetta> &righe, int formatoNota);

// The SSN forms in print order, each its slots: first the one-pack slots, two on a form
// when they print the same header (kind, type, exemption, income flag) and come from two
// different prescriptions; then each slot of several packs on a form of its own.
QList<QList<TRicDaStampare>> ModuliSSN(const ListeRicette &liste, const QList<RigaRicetta> &righe);
int ContaModuliSSN(const QList<RigaRicetta> &righe, int formatoNota);

// Fills every SSN form of the prescriptions on u (a new page between two forms).
// Answers the number of forms.
int StampaRicetteSSN(TUscitaSSN &u, const QList<RigaRicetta> &righe, const DatiIntestazioneSSN &dati,
                     const OpzioniSSN &opzioni, const QDate &oggi);

// Personal pad: eight prescriptions a page, the normal ones first, then the repeatable
// ones (whose pages end with "RICETTA RIPETIBILE").
constexpr int RicettePerPagina = 8;
QStringList PaginePersonali(const QList<RigaRicetta> &righe);
int ContaPaginePersonali(const QList<RigaRicetta> &righe);

// The drug as the prescription names it: product, principle, or principle and product.
QString NomeRicetta(const RigaRicetta &r, const QString &separatore);

// A free prescription as the SSN form prints it.
struct RicettaLibera
{
    QString Testo;
    QString Confezioni;               // as typed; empty when not given
    int Tipologia = 0;                // 0 normal, 1 "Suggerita", 2 "Ricovero", 3 "Altro"
    int Priorita = 0;                 // 0 normal, 1 U, 2 B, 3 D, 4 P
    QString TipoRicetta;
    QString CodiceEsenzione;          // the patient's assigned code
    bool Reddito = false;
};
// The free text on the form's first four prescription lines, under the header.
void StampaRicettaLiberaSSN(TUscitaSSN &u, const RicettaLibera &r, const DatiIntestazioneSSN &dati,
                            const OpzioniSSN &opzioni, const QDate &oggi);
