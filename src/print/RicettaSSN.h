#pragma once
#include "data/IntestazioneRicetta.h"

#include <QDate>
#include <QString>
#include <QStringList>

class PageWriter;
class TModulo;

// How counts and notes are written in the boxes of the SSN prescription form;
// shared by the prescriptions, the test requests and the layouts' test print.

// Note format ("StampaAIFARicettarioSSN"): 0 zero-padded (005), 1 as it is (5), 2 X-padded (5XX).
// The note loses blanks, "NOTA" and "/", "BIS" becomes "B", and it keeps at most 3 characters.
QString FormattaNotaAIFA(const QString &nota, int formato);
QString FormattaNotaAIFA(const QString &nota);   // in the format of the settings

// Pieces format ("StampaConfezioniSSN"): 0 zero-padded to 3 characters (002), 1 as it is (2).
QString FormattaConfezioni(const QString &numero, int formato);
QString FormattaConfezioni(const QString &numero);   // in the format of the settings

// The print options of the SSN form, as the settings hold them.
struct OpzioniSSN
{
    bool Timbro = true;               // "StampaTimbroRicettarioSSN"
    bool CodiceABarreFarmaco = true;  // "StampaCodiceaBarreFarmaco"
    bool SempreASL = true;            // "StampaSempreASLPaziente"
    int FormatoNota = 0;              // "StampaAIFARicettarioSSN"
    int FormatoConfezioni = 0;        // "StampaConfezioniSSN"
    static OpzioniSSN DaImpostazioni();
};

// Where the fields of SSN forms go: the layout on the page writer when printing, a
// log of field and text in the tests. A field whose print flag is off takes nothing.
class TUscitaSSN
{
public:
    virtual ~TUscitaSSN() = default;
    // The text in the named field (one character per box for a boxed field).
    virtual void Campo(const QString &nome, const QString &testo) = 0;
    // Whether the named field is printed at all.
    virtual bool Stampato(const QString &nome) const = 0;
    // A Code 39 bar code filling the named field's rectangle.
    virtual void CodiceABarreCampo(const QString &nome, const QString &codice) = 0;
    // A prescription line: wrapped in the field over at most two lines, the words that do
    // not fit dropped; with a product code, its bar code (4.0 × 0.7 cm) at the field's
    // start and the text 4.1 cm further right.
    virtual void RigaPrescrizione(const QString &nome, const QString &testo, const QString &codiceABarre) = 0;
    // Whether the text fits the named field's width on one line.
    virtual bool StaNelCampo(const QString &nome, const QString &testo) const = 0;
    // One line of free text, cut at the field's right edge when longer.
    virtual void RigaLibera(const QString &nome, const QString &testo) = 0;
    virtual void NuovaPagina() = 0;
};

// The SSN layout drawn on the page writer.
class TUscitaModuloSSN : public TUscitaSSN
{
public:
    // Sets the writer's sheet to the layout's.
    TUscitaModuloSSN(const TModulo &modulo, PageWriter &w);
    void Campo(const QString &nome, const QString &testo) override;
    bool Stampato(const QString &nome) const override;
    void CodiceABarreCampo(const QString &nome, const QString &codice) override;
    void RigaPrescrizione(const QString &nome, const QString &testo, const QString &codiceABarre) override;
    bool StaNelCampo(const QString &nome, const QString &testo) const override;
    void RigaLibera(const QString &nome, const QString &testo) override;
    void NuovaPagina() override;

private:
    const TModulo &m_modulo;
    PageWriter &m_w;
};

// The header of the current SSN form: patient, tax code with its bar code, address,
// health authority, prescription type and priority, exemption or income flag, date and
// the doctor's stamp. tipologia 0-3 (1 "Suggerita", 2 "Ricovero", 3 "Altro"), priorita
// 0-4 (1 U, 2 B, 3 D, 4 P), tipoRicetta the kind code, esenzione the code printed.
void StampaIntestazioneSSN(TUscitaSSN &u, const DatiIntestazioneSSN &dati, const OpzioniSSN &opzioni, int tipologia,
                           int priorita, const QString &tipoRicetta, const QString &esenzione, bool reddito,
                           const QDate &oggi);

// The lines of a free text over the four prescription lines of the form: words in order
// with a blank after each, a word that would pass the right edge (or a line break of the
// text) starting the next line; a word wider than a whole line takes a line of its own.
// What passes the fourth line is dropped.
QStringList DisponiTestoLibero(const TUscitaSSN &u, const QString &testo);
