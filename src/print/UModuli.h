#pragma once
#include "print/PageWriter.h"

#include <QList>
#include <QSizeF>
#include <QString>

// Print layouts of the pre-printed forms (".Scm" files): named fields placed in
// centimetres from the module's margins, each with its font and, optionally, a
// division of its width into equal character boxes.

enum TipoModulo { tmRicettaSSN = 0, tmModuloINPS = 1, tmModuloINAIL = 2 };

struct TCampo
{
    QString Nome;                 // at most 30 characters, unique in its layout
    double MargineSx = 0;         // cm, from the module's left margin
    double MargineSup = 0;        // cm, from the module's top margin
    double Larghezza = 0;
    double Altezza = 0;
    bool Visibile = true;         // an invisible field is never printed
    int NumQuadretti = 1;         // 1..99: more than 1 prints one character per box
    QString TestodiProva;         // what the test print and the editor show
    FontStyle Font;

    bool operator==(const TCampo &) const = default;
};

class TModulo
{
public:
    explicit TModulo(int tipo);   // the built-in layout of that kind (0 SSN, 1 INPS, 2 INAIL)

    int Tipo() const { return m_tipo; }
    double MargineSx = 0;         // offset of the printable area on the sheet, cm
    double MargineSup = 0;
    double Larghezza = 0;         // size of the module, used by the editor's preview
    double Altezza = 0;
    QList<TCampo> Campi;          // in the built-in order, which never changes
    bool Modificato = false;      // changed since the last save

    // Kind, margins, size and every field of altro; the modified flag stays.
    void CopiaDa(const TModulo &altro);
    // The field of that name, compared without case and surrounding blanks; nullptr if none.
    TCampo *TrovaCampo(const QString &nome);
    const TCampo *TrovaCampo(const QString &nome) const;

    // Reads a layout over this one: every missing key keeps the current value and only
    // the built-in fields are read. A file of another kind, or one that cannot be read,
    // changes nothing and answers false with the user's message in errore.
    bool CaricaDaFile(const QString &file, QString *errore = nullptr);
    bool SalvaSuFile(const QString &file) const;

    // The sheet the module is printed on: A4, turned when the fields reach past its width.
    QSizeF Foglio() const;
    // Prints testo into the named field at its place on the sheet; unknown names print nothing.
    void StampaCampo(PageWriter &w, const QString &nome, const QString &testo) const;
    // The test print: every visible field's sample text on one page. For the prescription
    // form the pack and note boxes first take "1", "1" and "2" as the settings format them.
    void StampaProva(PageWriter &w);
    [[nodiscard]] bool StampaProva();   // on the current printer

private:
    int m_tipo;
};

// Field printing on the page writer; top and left are absolute (module margin + field margin).
// The text is centred vertically in the field; with n boxes character i goes to left + i × width / n
// and characters beyond the last box are dropped. Invisible fields print nothing. With ritaglia,
// a text of one box is cut at the field's right edge.
void StampaTestoCampo(const TCampo &campo, PageWriter &w, const QString &testo, double top, double left,
                      bool ritaglia = false);
// The text wrapped at blanks within larghezza, over at most maxRighe lines; what does not fit is
// dropped. A word wider than a whole line stays on its line, cut at the right edge.
void StampaTestoACapo(const TCampo &campo, int maxRighe, PageWriter &w, const QString &testo, double larghezza,
                      double top, double left);
// The text in capitals as Code 39 stretched into the rectangle (a side of 0 follows from the other).
bool StampaCodiceABarre(PageWriter &w, const QString &testo, double altezza, double larghezza, double top,
                        double left);

// The three layouts of the program, built in and then read from CartellaModuli.
TModulo &Modulo(int tipo);   // tipo outside 0..2 is taken as 0
// Gives the settings their loader and saver of the layouts (CaricaModuli, SalvaModulo):
// each reads or writes its fixed file in CartellaModuli, never a file a link leads elsewhere.
void InstallaModuli();
