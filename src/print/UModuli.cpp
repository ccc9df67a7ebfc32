/*
 * Holds the three built-in print layouts of the pre-printed forms, reads and writes them as INI
 * files, and prints their fields on a PageWriter. Each layout is first built in code one field at
 * a time through Costruttore. CaricaDaFile then lays a file's values over those fields by name,
 * and SalvaSuFile writes every field and its font back, so a file never adds or removes fields.
 * Modulo keeps one shared instance per kind, and the loader and saver that InstallaModuli installs
 * act on those instances. Printing adds the module's margins to each field's own margins and hands
 * that absolute place to StampaTestoCampo.
 */
#include "print/UModuli.h"

#include "core/IniFile.h"
#include "core/UCommon.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "print/RicettaSSN.h"
#include "print/Stampa.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {
// Section names shared by loading and saving. "Tipo Modulo" is used both as the section and as the
// key that holds the layout's kind.
const QString sTipo = QStringLiteral("Tipo Modulo");
const QString sMargini = QStringLiteral("Margini Modulo");
const QString sDimensioni = QStringLiteral("Dimensioni Modulo");

// The three fonts of the built-in layouts.
FontStyle carattere(char tipo)
{
    FontStyle f;
    f.family = QStringLiteral("Times new Roman");
    // 'A' gives 8 pt regular, 'B' 12 pt bold, and any other letter (the layouts use 'C') 9 pt
    // bold.
    f.size = tipo == 'A' ? 8 : tipo == 'B' ? 12 : 9;
    f.bold = tipo != 'A';
    return f;
}

// Builds a built-in layout one field at a time.
struct Costruttore
{
    // The layout being filled is held by reference, so the builder must not outlive it.
    TModulo &m;
    void operator()(const QString &nome, char font, int quadretti, double sx, double sup, double l, double a,
                    const QString &prova)
    {
        // Fields are appended in call order, and that order is the order of Campi that loading,
        // saving and printing walk.
        TCampo c;
        c.Nome = nome;
        c.Font = carattere(font);
        c.NumQuadretti = quadretti;
        c.MargineSx = sx;
        c.MargineSup = sup;
        c.Larghezza = l;
        c.Altezza = a;
        c.TestodiProva = prova;
        m.Campi.append(c);
    }
    // Fields named base + suffix, one per left or per top of the list.
    void serie(const QString &base, const QStringList &suffissi, char font, int quadretti, const QList<double> &sx,
               const QList<double> &sup, double l, double a, const QStringList &prove)
    {
        // Each of sx, sup and prove may be shorter than suffissi, and a missing entry repeats its
        // first element. For example {5.05} gives all three boxes the same top. None of the three
        // lists may be empty. With an empty base the field names are the suffixes alone.
        for (int i = 0; i < suffissi.size(); ++i)
            (*this)(base + suffissi[i], font, quadretti, sx.value(i, sx.first()), sup.value(i, sup.first()), l, a,
                    prove.value(i, prove.first()));
    }
};

// Sample texts for day, month and year, paired by index with the date sample below.
const QStringList giorno{QStringLiteral("GG"), QStringLiteral("MM"), QStringLiteral("AA")};
const QStringList data{QStringLiteral("15"), QStringLiteral("03"), QStringLiteral("24")};
const QStringList siNo{QStringLiteral("SI"), QStringLiteral("NO")};
const QString codiceFiscale = QStringLiteral("RSSMRA80A01H501U");

// numeri(1, 3) gives "1", "2", "3". It gives an empty list when da > a.
QStringList numeri(int da, int a)
{
    QStringList l;
    for (int i = da; i <= a; ++i)
        l << QString::number(i);
    return l;
}

// righe("Timbro riga ", 1, 2) gives "Timbro riga 1", "Timbro riga 2".
QStringList righe(const QString &prefisso, int da, int a)
{
    QStringList l;
    for (int i = da; i <= a; ++i)
        l << prefisso + QString::number(i);
    return l;
}

// Only the size is set here, so the prescription layout keeps both module margins at 0.
void ricettaSSN(TModulo &m)
{
    m.Larghezza = 19.7;
    m.Altezza = 15.2;
    Costruttore c{m};
    const QString x = QStringLiteral("X");
    c(QStringLiteral("Stampa PC"), 'B', 1, 18.70, 0.40, 0.60, 0.60, x);
    c(QStringLiteral("Codice Fiscale"), 'B', 16, 10.45, 3.05, 8.40, 0.60, codiceFiscale);
    c(QStringLiteral("Codice a Barre CF"), 'B', 1, 10.45, 2.00, 8.40, 0.70, codiceFiscale);
    c(QStringLiteral("Assistito"), 'C', 1, 0.50, 0.50, 8.00, 0.50, QStringLiteral("Cognome e nome dell'assistito"));
    c(QStringLiteral("Indirizzo"), 'A', 1, 0.50, 1.40, 8.00, 0.50, QStringLiteral("Indirizzo dell'assistito"));
    c(QStringLiteral("Provincia ASL"), 'B', 5, 11.00, 4.05, 2.60, 0.60, QStringLiteral("RM101"));
    c.serie({}, {QStringLiteral("Suggerita"), QStringLiteral("Ricovero"), QStringLiteral("Tipo Altro")}, 'B', 1,
            {16.10, 17.30, 18.50}, {5.05}, 0.60, 0.60, {x});
    c.serie({}, {QStringLiteral("Non Esente"), QStringLiteral("Reddito")}, 'B', 1, {0.70, 5.40}, {4.00}, 0.60, 0.60,
            {x});
    c(QStringLiteral("Codice Esenzione"), 'B', 6, 1.70, 4.00, 3.40, 0.60, QStringLiteral("048"));
    c(QStringLiteral("Confezioni o Prestazioni"), 'B', 3, 1.75, 8.70, 1.70, 0.60, QStringLiteral("001"));
    c(QStringLiteral("Tipo Ricetta"), 'B', 2, 6.20, 8.70, 1.20, 0.60, QStringLiteral("NA"));
    c(QStringLiteral("Data"), 'B', 6, 10.10, 8.70, 3.35, 0.60, QStringLiteral("150324"));
    // Three columns of two pairs of rows, numbered down each column.
    const double colonne[] = {0.60, 5.00, 9.40};
    const double file[] = {10.10, 11.10, 12.70, 13.70};
    // i picks the column by pair and the row by half. i=0 gives (0.60, 10.10) and i=1 gives (0.60,
    // 11.10). i=2 moves to column 5.00, and i=6 returns to column 0.60 at row 12.70. i=11 lands at
    // (9.40, 13.70). So numbers 1–6 fill the upper rows across the three columns, and 7–12 fill
    // the lower rows.
    for (int i = 0; i < 12; ++i) {
        const QString n = QString::number(i + 1);
        c(QStringLiteral("Prestazione ") + n, 'A', 1, colonne[(i / 2) % 3], file[(i / 6) * 2 + i % 2], 2.60, 0.60,
          QStringLiteral("Prestazione ") + n);
    }
    // One left edge (13.95) serves both notes, which differ only in their tops, 5.15 and 6.00.
    c.serie(QStringLiteral("Nota AIFA "), numeri(1, 2), 'B', 3, {13.95}, {5.15, 6.00}, 1.70, 0.60,
            {QStringLiteral("001"), QStringLiteral("002")});
    c.serie(QStringLiteral("Priorita "), {QStringLiteral("U"), QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("P")},
            'B', 1, {16.10, 16.87, 17.65, 18.45}, {6.00}, 0.60, 0.60, {x});
    c.serie(QStringLiteral("Timbro del Medico "), numeri(1, 4), 'A', 1, {14.00}, {7.00, 7.60, 8.20, 8.80}, 4.00, 0.60,
            righe(QStringLiteral("Timbro riga "), 1, 4));
    c.serie(QStringLiteral("Prescrizione Linea "), numeri(1, 5), 'A', 1, {0.80}, {5.10, 5.80, 6.50, 7.20, 7.90}, 12.70,
            0.70,
            {QStringLiteral("Prima riga della prescizione"), QStringLiteral("Seconda riga della prescizione"),
             QStringLiteral("Terza riga della prescizione"), QStringLiteral("Quarta riga della prescizione"),
             QStringLiteral("Quinta riga della prescizione")});
}

// Unlike the prescription, this layout shifts every field right by a 4.3 cm module margin.
void moduloINPS(TModulo &m)
{
    m.MargineSx = 4.3;
    m.Larghezza = 21.0;
    m.Altezza = 15.2;
    Costruttore c{m};
    const QString x = QStringLiteral("X");
    c(QStringLiteral("Cognome e Nome"), 'B', 1, 0.80, 2.60, 10.00, 0.50, QStringLiteral("ROSSI MARIO"));
    c.serie(QStringLiteral("Data Prognosi "), giorno, 'B', 2, {0.80, 2.10, 3.35}, {4.50}, 1.00, 0.60, data);
    c.serie(QStringLiteral("Data Inizio Malattia "), giorno, 'B', 2, {4.90, 6.15, 7.40}, {4.50}, 1.00, 0.60, data);
    c(QStringLiteral("Turno"), 'B', 1, 9.90, 4.60, 0.50, 0.40, x);
    c.serie(QStringLiteral("Data Rilascio "), giorno, 'B', 2, {0.80, 2.10, 3.35}, {5.80}, 1.00, 0.60, data);
    c.serie({}, {QStringLiteral("Inizio"), QStringLiteral("Continuazione"), QStringLiteral("Ricaduta")}, 'B', 1,
            {4.90, 6.40, 7.95}, {6.00}, 0.50, 0.40, {x});
    c(QStringLiteral("Codice Nosologico 12"), 'B', 2, 8.95, 5.80, 1.00, 0.60, QStringLiteral("46"));
    c(QStringLiteral("Codice Nosologico 3"), 'B', 1, 10.25, 5.80, 0.50, 0.60, QStringLiteral("0"));
    const QStringList diagnosi = righe(QStringLiteral("Diagnosi riga "), 1, 6);
    c.serie(QStringLiteral("Diagnosi Linea "), numeri(1, 3), 'A', 1, {11.30}, {2.60, 3.23, 3.86}, 9.10, 0.60,
            diagnosi.mid(0, 3));
    c.serie(QStringLiteral("Diagnosi Linea "), numeri(4, 5), 'A', 1, {11.30}, {4.49, 5.12}, 4.00, 0.60,
            diagnosi.mid(3, 2));
    c(QStringLiteral("Diagnosi Linea 6"), 'A', 1, 11.30, 5.75, 4.00, 0.70, diagnosi[5]);
    c.serie(QStringLiteral("Timbro del Medico "), numeri(1, 4), 'A', 1, {16.00}, {4.70, 5.30, 5.90, 6.50}, 4.50, 0.60,
            righe(QStringLiteral("Timbro riga "), 1, 4));
}

// A top margin of 13.45 cm places this module in the lower part of the sheet.
void moduloINAIL(TModulo &m)
{
    m.MargineSx = 1.55;
    m.MargineSup = 13.45;
    m.Larghezza = 19.8;
    m.Altezza = 13.8;
    Costruttore c{m};
    const QString x = QStringLiteral("X");
    c(QStringLiteral("Cognome e Nome"), 'B', 1, 0.20, 1.22, 10.60, 0.55, QStringLiteral("ROSSI MARIO"));
    c(QStringLiteral("Codice Fiscale"), 'B', 16, 11.30, 1.22, 8.10, 0.60, codiceFiscale);
    c.serie({}, {QStringLiteral("Primo"), QStringLiteral("Continuativo"), QStringLiteral("Definitivo")}, 'B', 1,
            {10.75, 15.35, 18.85}, {0.55}, 0.50, 0.40, {x});
    c.serie(QStringLiteral("Data Abbandono "), giorno, 'B', 2, {5.70, 7.25, 8.75}, {2.05}, 1.00, 0.60, data);
    c(QStringLiteral("Ora Abbandono"), 'B', 2, 11.80, 2.05, 1.00, 0.60, QStringLiteral("10"));
    c.serie(QStringLiteral("Postumi Linea "), numeri(1, 2), 'A', 1, {0.20}, {3.00, 3.50}, 19.00, 0.50,
            righe(QStringLiteral("Postumi riga "), 1, 2));
    c(QStringLiteral("Esame obiettivo Linea 1"), 'A', 1, 4.40, 4.05, 14.80, 0.60, QStringLiteral("Esame obiettivo riga 1"));
    c.serie(QStringLiteral("Esame obiettivo Linea "), numeri(2, 3), 'A', 1, {0.20}, {4.60, 5.10}, 19.00, 0.60,
            righe(QStringLiteral("Esame obiettivo riga "), 2, 3));
    c(QStringLiteral("Referti Linea 1"), 'A', 1, 7.00, 5.70, 12.20, 0.60, QStringLiteral("Referti riga 1"));
    c(QStringLiteral("Referti Linea 2"), 'A', 1, 0.20, 6.25, 19.00, 0.60, QStringLiteral("Referti riga 2"));
    c(QStringLiteral("Prognosi Giorni"), 'B', 2, 2.15, 7.30, 1.00, 0.60, QStringLiteral("10"));
    c.serie(QStringLiteral("Data Ripresa "), giorno, 'B', 2, {4.70, 6.20, 7.75}, {7.30}, 1.00, 0.60, data);
    c.serie(QStringLiteral("Pericolo Vita "), siNo, 'B', 1, {10.75, 12.30}, {7.45}, 0.50, 0.40, {x});
    c.serie(QStringLiteral("Presunta Invalidità "), siNo, 'B', 1, {15.80, 17.85}, {7.45}, 0.50, 0.40, {x});
    c.serie(QStringLiteral("Osservazioni Linea "), numeri(1, 2), 'A', 1, {0.20}, {8.60, 9.15}, 19.00, 0.60,
            righe(QStringLiteral("Osservazioni riga "), 1, 2));
    c.serie(QStringLiteral("Ricovero "), siNo, 'B', 1, {3.20, 4.70}, {10.40}, 0.50, 0.40, {x});
    c(QStringLiteral("Luogo Ricovero"), 'A', 1, 7.50, 10.00, 4.20, 0.60, QStringLiteral("Ospedale"));
    c.serie(QStringLiteral("Esami Specialistici Linea "), numeri(1, 2), 'A', 1, {0.20}, {11.10, 11.50}, 11.50, 0.50,
            righe(QStringLiteral("Esami specialistici riga "), 1, 2));
    c(QStringLiteral("Codice del Medico"), 'B', 6, 0.15, 12.75, 2.50, 0.60, QStringLiteral("123456"));
    c(QStringLiteral("Luogo e data rilascio"), 'A', 1, 3.20, 12.75, 8.00, 0.60, QStringLiteral("Roma, 15/03/2024"));
    c.serie(QStringLiteral("Timbro del Medico "), numeri(1, 4), 'A', 1, {13.00}, {10.00, 10.80, 11.60, 12.40}, 6.00,
            0.80, righe(QStringLiteral("Timbro riga "), 1, 4));
}

// The files keep Windows colours: red in the low byte, blue in the third.
int coloreWindows(const QColor &c) { return c.red() | c.green() << 8 | c.blue() << 16; }
// Any negative value read from a file keeps the given colour. Otherwise only the low three bytes
// count, so 0x0000FF gives pure red.
QColor daColoreWindows(int v, const QColor &predefinito)
{
    return v < 0 ? predefinito : QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// Numbers are written with a decimal comma, as the files of Italian systems have them.
void scriviNumero(IniFile &ini, const QString &sezione, const QString &chiave, double valore)
{
    // Up to 15 significant digits, with the point turned into a comma, so 0.6 is written as "0,6".
    ini.writeString(sezione, chiave, QString::number(valore, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(',')));
}

// Each field's font lives in its own section, "Font " followed by the field name.
QString sezioneFont(const TCampo &c) { return QStringLiteral("Font ") + c.Nome; }

// Places and sizes read from a file stay on the page: what is not a finite number
// ("nan", "inf") keeps the current value, the rest is brought within the longer side
// of the sheet (in centimetres; in points for a font), so that nothing negative or
// beyond reach is drawn.
constexpr double latoFoglio = 29.7;
// A centimetre value of -3 becomes 0, and 40 becomes 29.7.
double leggiMisura(const IniFile &ini, const QString &sezione, const QString &chiave, double corrente,
                   double minimo = 0, double massimo = latoFoglio)
{
    // A missing key reads as the current value, so the clamp then leaves it as it was, provided it
    // already lies within range.
    const double v = ini.readFloat(sezione, chiave, corrente);
    return std::isfinite(v) ? std::clamp(v, minimo, massimo) : corrente;
}
}

// A kind outside 0..2 is stored as 0. Kind 0 is built by the default branch, so it gets the
// prescription layout.
TModulo::TModulo(int tipo) : m_tipo(tipo >= 0 && tipo <= 2 ? tipo : 0)
{
    switch (m_tipo) {
    case tmModuloINPS: moduloINPS(*this); break;
    case tmModuloINAIL: moduloINAIL(*this); break;
    default: ricettaSSN(*this); break;
    }
}

void TModulo::CopiaDa(const TModulo &altro)
{
    // The modified flag is saved before the whole-object assignment and put back after it, so
    // copying never marks or clears a pending change.
    const bool modificato = Modificato;
    *this = altro;
    Modificato = modificato;
}

// Delegates to the const search, so the matching rule exists in one place only.
TCampo *TModulo::TrovaCampo(const QString &nome)
{
    return const_cast<TCampo *>(std::as_const(*this).TrovaCampo(nome));
}

const TCampo *TModulo::TrovaCampo(const QString &nome) const
{
    // Both sides are trimmed and compared without case, so " data " finds "Data". The first match
    // in Campi wins.
    const QString cercato = nome.trimmed();
    for (const TCampo &c : Campi)
        if (c.Nome.trimmed().compare(cercato, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

bool TModulo::CaricaDaFile(const QString &file, QString *errore)
{
    // Fills errore only when the caller passed a pointer, and always answers false.
    const auto rifiuta = [&](const char *messaggio) {
        if (errore)
            *errore = QString::fromUtf8(messaggio);
        return false;
    };
    const QFileInfo info(file);
    // These checks come before any value is touched, so a rejected file leaves the layout
    // unchanged.
    if (!info.isFile() || !info.isReadable())
        return rifiuta("Impossibile Caricare il file");
    const IniFile ini(file);
    // A missing kind key reads as 0, so a file without it is accepted only by the prescription
    // layout.
    if (ini.readInteger(sTipo, sTipo, 0) != m_tipo)
        return rifiuta("Il modello specificato non è del tipo richiesto");

    // The module's key is spelled "Marginesx", while field sections use "MargineSx". SalvaSuFile
    // writes the same spellings, and the two must be changed together.
    MargineSx = leggiMisura(ini, sMargini, QStringLiteral("Marginesx"), MargineSx);
    MargineSup = leggiMisura(ini, sMargini, QStringLiteral("MargineSup"), MargineSup);
    Larghezza = leggiMisura(ini, sDimensioni, QStringLiteral("Larghezza"), Larghezza);
    Altezza = leggiMisura(ini, sDimensioni, QStringLiteral("Altezza"), Altezza);
    // Only the built-in fields are visited, so sections for unknown names in the file are ignored.
    for (TCampo &c : Campi) {
        const QString &s = c.Nome;
        c.MargineSx = leggiMisura(ini, s, QStringLiteral("MargineSx"), c.MargineSx);
        c.MargineSup = leggiMisura(ini, s, QStringLiteral("MargineSup"), c.MargineSup);
        c.Larghezza = leggiMisura(ini, s, QStringLiteral("Larghezza"), c.Larghezza);
        c.Altezza = leggiMisura(ini, s, QStringLiteral("Altezza"), c.Altezza);
        c.Visibile = ini.readBool(s, QStringLiteral("Visibile"), c.Visibile);
        // Box counts are clamped to 1..99, so a 0 in the file still leaves one box.
        c.NumQuadretti = qBound(1, ini.readInteger(s, QStringLiteral("NumQuadretti"), c.NumQuadretti), 99);
        c.TestodiProva = ini.readString(s, QStringLiteral("TestodiProva"), c.TestodiProva);
        const QString f = sezioneFont(c);
        FontStyle &font = c.Font;
        font.family = ini.readString(f, QStringLiteral("Font Name"), font.family);
        // The current colour is offered as the default in its Windows encoding. A negative stored
        // value falls back to the current colour.
        font.color = daColoreWindows(ini.readInteger(f, QStringLiteral("Font Color"), coloreWindows(font.color)),
                                     font.color);
        // The upper limit is the sheet's long side in points, 29.7 / 2.54 × 72 ≈ 841.9.
        font.size = leggiMisura(ini, f, QStringLiteral("Font Size"), font.size, 1, latoFoglio / 2.54 * 72);
        font.bold = ini.readBool(f, QStringLiteral("Font Bold"), font.bold);
        font.italic = ini.readBool(f, QStringLiteral("Font Italic"), font.italic);
        font.underline = ini.readBool(f, QStringLiteral("Font Underline"), font.underline);
        font.strikeOut = ini.readBool(f, QStringLiteral("Font StrikeOut"), font.strikeOut);
    }
    return true;
}

bool TModulo::SalvaSuFile(const QString &file) const
{
    // The file is opened on its path and every section is erased before writing, so only this
    // layout's keys are left once it is saved.
    IniFile ini(file);
    // The file is written anew: what an older layout left in it goes.
    for (const QString &s : ini.sections())
        ini.eraseSection(s);
    ini.writeInteger(sTipo, sTipo, m_tipo);
    scriviNumero(ini, sMargini, QStringLiteral("Marginesx"), MargineSx);
    scriviNumero(ini, sMargini, QStringLiteral("MargineSup"), MargineSup);
    scriviNumero(ini, sDimensioni, QStringLiteral("Larghezza"), Larghezza);
    scriviNumero(ini, sDimensioni, QStringLiteral("Altezza"), Altezza);
    for (const TCampo &c : Campi) {
        const QString &s = c.Nome;
        scriviNumero(ini, s, QStringLiteral("MargineSx"), c.MargineSx);
        scriviNumero(ini, s, QStringLiteral("MargineSup"), c.MargineSup);
        scriviNumero(ini, s, QStringLiteral("Larghezza"), c.Larghezza);
        scriviNumero(ini, s, QStringLiteral("Altezza"), c.Altezza);
        ini.writeBool(s, QStringLiteral("Visibile"), c.Visibile);
        ini.writeInteger(s, QStringLiteral("NumQuadretti"), c.NumQuadretti);
        ini.writeString(s, QStringLiteral("TestodiProva"), c.TestodiProva);
    }
    // Font sections are written in a second pass, so the file lists every field section first and
    // then every font section.
    for (const TCampo &c : Campi) {
        const QString f = sezioneFont(c);
        ini.writeString(f, QStringLiteral("Font Name"), c.Font.family);
        ini.writeInteger(f, QStringLiteral("Font Color"), coloreWindows(c.Font.color));
        scriviNumero(ini, f, QStringLiteral("Font Size"), c.Font.size);
        ini.writeBool(f, QStringLiteral("Font Bold"), c.Font.bold);
        ini.writeBool(f, QStringLiteral("Font Italic"), c.Font.italic);
        ini.writeBool(f, QStringLiteral("Font Underline"), c.Font.underline);
        ini.writeBool(f, QStringLiteral("Font StrikeOut"), c.Font.strikeOut);
    }
    // The result is what IniFile::save answers. Nothing is on disk until this call.
    return ini.save();
}

// Only visible fields count. For INPS, 4.3 + 11.30 + 9.10 = 24.7 cm is wider than 21, so the sheet
// turns landscape. INAIL's widest reach is 1.55 + 11.30 + 8.10 = 20.95, so it stays portrait.
QSizeF TModulo::Foglio() const
{
    double destra = 0;
    for (const TCampo &c : Campi)
        if (c.Visibile)
            destra = qMax(destra, MargineSx + c.MargineSx + c.Larghezza);
    // The tiny tolerance keeps a sum that should be exactly 21.0, but comes out a hair above it in
    // floating point, on a portrait sheet.
    return destra > 21.0 + 1e-9 ? QSizeF(29.7, 21.0) : QSizeF(21.0, 29.7);
}

void TModulo::StampaCampo(PageWriter &w, const QString &nome, const QString &testo) const
{
    // Unknown names print nothing. The place is the module margin plus the field margin on each
    // axis.
    if (const TCampo *c = TrovaCampo(nome))
        StampaTestoCampo(*c, w, testo, MargineSup + c->MargineSup, MargineSx + c->MargineSx);
}

void TModulo::StampaProva(PageWriter &w)
{
    // For the prescription, the sample texts of the pack and note boxes are overwritten in the
    // layout itself, formatted by the settings. That is why this overload is not const.
    if (m_tipo == tmRicettaSSN) {
        const std::pair<const char *, QString> prove[] = {
            {"Confezioni o Prestazioni", FormattaConfezioni(QStringLiteral("1"))},
            {"Nota AIFA 1", FormattaNotaAIFA(QStringLiteral("1"))},
            {"Nota AIFA 2", FormattaNotaAIFA(QStringLiteral("2"))}};
        for (const auto &[nome, testo] : prove)
            if (TCampo *c = TrovaCampo(QLatin1String(nome)))
                c->TestodiProva = testo;
    }
    // The page size follows Foglio, so the sample is printed on the same orientation as real
    // prints.
    const QSizeF foglio = Foglio();
    w.setPageSize(foglio.width(), foglio.height());
    // Every field is passed on. Invisible ones and those with an empty sample are skipped inside
    // StampaTestoCampo.
    for (const TCampo &c : Campi)
        StampaTestoCampo(c, w, c.TestodiProva, MargineSup + c.MargineSup, MargineSx + c.MargineSx);
}

bool TModulo::StampaProva()
{
    // The print job is started first so that Scrittore has a writer to draw into. The answer is
    // whatever StampaSuStampante returns.
    IniziaStampa();
    StampaProva(*Scrittore());
    return StampaSuStampante(true);
}

void StampaTestoCampo(const TCampo &campo, PageWriter &w, const QString &testo, double top, double left, bool ritaglia)
{
    // Invisible fields and empty texts draw nothing, and the font is not even changed.
    if (!campo.Visibile || testo.isEmpty())
        return;
    w.setFont(campo.Font);
    const double h = w.lineHeight();
    // Equals top + (Altezza + h) / 2, the lower edge of a line of height h centred in the field.
    // With Altezza 0.60 and h 0.40, base is top + 0.50.
    const double base = top + campo.Altezza - (campo.Altezza - h) / 2;
    if (campo.NumQuadretti <= 1) {
        if (ritaglia)
            w.clippedText(QRectF(left, top, campo.Larghezza, campo.Altezza), left, base, testo);
        else
            w.text(left, base, testo);
        return;
    }
    const qsizetype n = qMin<qsizetype>(testo.size(), campo.NumQuadretti);
    // Each box is Larghezza / NumQuadretti wide. The 16-box tax code field of 8.40 cm gives 0.525
    // per box, so character 3 goes to left + 1.575. A blank is not drawn but still uses up its
    // box.
    for (qsizetype i = 0; i < n; ++i)
        if (!testo[i].isSpace())
            w.text(left + i * campo.Larghezza / campo.NumQuadretti, base, testo.at(i));
}

void StampaTestoACapo(const TCampo &campo, int maxRighe, PageWriter &w, const QString &testo, double larghezza,
                      double top, double left)
{
    // Only visibility is checked here. An empty text splits into no words and draws nothing.
    if (!campo.Visibile)
        return;
    w.setFont(campo.Font);
    const double h = w.lineHeight();
    // y is the lower edge of the current line, so the first line ends one line height below top.
    double x = left, y = top + h;
    int riga = 1;
    static const QRegularExpression spazi(QStringLiteral("\\s+"));
    // Runs of any whitespace act as one break, and leading or trailing blanks produce no empty
    // words.
    for (const QString &parola : testo.split(spazi, Qt::SkipEmptyParts)) {
        // A line is broken only when it already holds a word, so the first word of a line is never
        // moved on. Because of this the first line is printed even when maxRighe is 0 or less.
        if (x > left && x + w.textWidth(parola) > left + larghezza) {
            // Once the last allowed line is full, the rest of the text is dropped.
            if (riga >= maxRighe)
                return;
            ++riga;
            y += h;
            x = left;
        }
        // A word too wide for a whole line is clipped to the line's box. The box extends below it
        // by the font descent so that descenders are not cut.
        if (x + w.textWidth(parola) > left + larghezza)
            w.clippedText(QRectF(left, y - h, larghezza, h + w.descent()), x, y, parola);
        else
            w.text(x, y, parola);
        // The advance includes one blank after the word, measured in the current font.
        x += w.textWidth(parola + QLatin1Char(' '));
    }
}

bool StampaCodiceABarre(PageWriter &w, const QString &testo, double altezza, double larghezza, double top,
                        double left)
{
    // The rectangle is built as (left, top, larghezza, altezza), which differs from the parameter
    // order altezza, larghezza. The text is upper-cased before encoding.
    return w.barcode39(QRectF(left, top, larghezza, altezza), testo.toUpper());
}

TModulo &Modulo(int tipo)
{
    // Built once, on the first call. The references returned stay valid for the rest of the
    // program, and every caller shares the same three layouts.
    static TModulo moduli[] = {TModulo(tmRicettaSSN), TModulo(tmModuloINPS), TModulo(tmModuloINAIL)};
    return moduli[tipo >= 0 && tipo <= 2 ? tipo : 0];
}

void InstallaModuli()
{
    // The layout is read only when PercorsoNellaCartella accepts the path. Otherwise the answer is
    // false and nothing is read.
    TConfig::CaricatoreModulo = [](int tipo, const QString &file) {
        return PercorsoNellaCartella(CartellaModuli, file) && Modulo(tipo).CaricaDaFile(file);
    };
    TConfig::SalvatoreModulo = [](int tipo, const QString &file) {
        TModulo &m = Modulo(tipo);
        if (!PercorsoNellaCartella(CartellaModuli, file) || !m.SalvaSuFile(file))
            return false;
        // The modified flag is cleared only after the file has been written successfully.
        m.Modificato = false;
        return true;
    };
}
