/*
 * Tests the form layouts: the built-in fields of the three form kinds, field lookup, copying, and
 * saving and loading .Scm layout files. The tests also cover how the shared configuration loads
 * and saves those files in the layout folder, the formatting of AIFA notes and pack counts, and
 * printing of single, boxed and wrapped fields and barcodes. The test print is checked through a
 * PDF read back word by word, along with the millimetre printer and chart printing. ModuliAttesi
 * holds the layouts as text; moduloAtteso parses one into plain structs for comparison. Tests that
 * swap the globals CartellaModuli, Config or Modulo(n) put them back before returning.
 */
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "print/PageRenderer.h"
#include "print/RicettaSSN.h"
#include "print/StampaMillimetri.h"
#include "print/UModuli.h"
#include "support/FileProva.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Centimetres to PDF points, as in the writer tests.
constexpr double Pt = PuntiPerCm;

// The forms as they are printed on paper: kind, margins and size of each module,
// then every field: name | font | boxes | left top width height.
const char *const ModuliAttesi[] = {
    R"(0 | 0 0 19.7 15.2
Stampa PC | B | 1 | 18.70 0.40 0.60 0.60
Codice Fiscale | B | 16 | 10.45 3.05 8.40 0.60
Codice a Barre CF | B | 1 | 10.45 2.00 8.40 0.70
Assistito | C | 1 | 0.50 0.50 8.00 0.50
Indirizzo | A | 1 | 0.50 1.40 8.00 0.50
Provincia ASL | B | 5 | 11.00 4.05 2.60 0.60
Suggerita | B | 1 | 16.10 5.05 0.60 0.60
Ricovero | B | 1 | 17.30 5.05 0.60 0.60
Tipo Altro | B | 1 | 18.50 5.05 0.60 0.60
Non Esente | B | 1 | 0.70 4.00 0.60 0.60
Reddito | B | 1 | 5.40 4.00 0.60 0.60
Codice Esenzione | B | 6 | 1.70 4.00 3.40 0.60
Confezioni o Prestazioni | B | 3 | 1.75 8.70 1.70 0.60
Tipo Ricetta | B | 2 | 6.20 8.70 1.20 0.60
Data | B | 6 | 10.10 8.70 3.35 0.60
Prestazione 1 | A | 1 | 0.60 10.10 2.60 0.60
Prestazione 2 | A | 1 | 0.60 11.10 2.60 0.60
Prestazione 3 | A | 1 | 5.00 10.10 2.60 0.60
Prestazione 4 | A | 1 | 5.00 11.10 2.60 0.60
Prestazione 5 | A | 1 | 9.40 10.10 2.60 0.60
Prestazione 6 | A | 1 | 9.40 11.10 2.60 0.60
Prestazione 7 | A | 1 | 0.60 12.70 2.60 0.60
Prestazione 8 | A | 1 | 0.60 13.70 2.60 0.60
Prestazione 9 | A | 1 | 5.00 12.70 2.60 0.60
Prestazione 10 | A | 1 | 5.00 13.70 2.60 0.60
Prestazione 11 | A | 1 | 9.40 12.70 2.60 0.60
Prestazione 12 | A | 1 | 9.40 13.70 2.60 0.60
Nota AIFA 1 | B | 3 | 13.95 5.15 1.70 0.60
Nota AIFA 2 | B | 3 | 13.95 6.00 1.70 0.60
Priorita U | B | 1 | 16.10 6.00 0.60 0.60
Priorita B | B | 1 | 16.87 6.00 0.60 0.60
Priorita D | B | 1 | 17.65 6.00 0.60 0.60
Priorita P | B | 1 | 18.45 6.00 0.60 0.60
Timbro del Medico 1 | A | 1 | 14.00 7.00 4.00 0.60
Timbro del Medico 2 | A | 1 | 14.00 7.60 4.00 0.60
Timbro del Medico 3 | A | 1 | 14.00 8.20 4.00 0.60
Timbro del Medico 4 | A | 1 | 14.00 8.80 4.00 0.60
Prescrizione Linea 1 | A | 1 | 0.80 5.10 12.70 0.70
Prescrizione Linea 2 | A | 1 | 0.80 5.80 12.70 0.70
Prescrizione Linea 3 | A | 1 | 0.80 6.50 12.70 0.70
Prescrizione Linea 4 | A | 1 | 0.80 7.20 12.70 0.70
Prescrizione Linea 5 | A | 1 | 0.80 7.90 12.70 0.70)",
    R"(1 | 4.3 0 21.0 15.2
Cognome e Nome | B | 1 | 0.80 2.60 10.00 0.50
Data Prognosi GG | B | 2 | 0.80 4.50 1.00 0.60
Data Prognosi MM | B | 2 | 2.10 4.50 1.00 0.60
Data Prognosi AA | B | 2 | 3.35 4.50 1.00 0.60
Data Inizio Malattia GG | B | 2 | 4.90 4.50 1.00 0.60
Data Inizio Malattia MM | B | 2 | 6.15 4.50 1.00 0.60
Data Inizio Malattia AA | B | 2 | 7.40 4.50 1.00 0.60
Turno | B | 1 | 9.90 4.60 0.50 0.40
Data Rilascio GG | B | 2 | 0.80 5.80 1.00 0.60
Data Rilascio MM | B | 2 | 2.10 5.80 1.00 0.60
Data Rilascio AA | B | 2 | 3.35 5.80 1.00 0.60
Inizio | B | 1 | 4.90 6.00 0.50 0.40
Continuazione | B | 1 | 6.40 6.00 0.50 0.40
Ricaduta | B | 1 | 7.95 6.00 0.50 0.40
Codice Nosologico 12 | B | 2 | 8.95 5.80 1.00 0.60
Codice Nosologico 3 | B | 1 | 10.25 5.80 0.50 0.60
Diagnosi Linea 1 | A | 1 | 11.30 2.60 9.10 0.60
Diagnosi Linea 2 | A | 1 | 11.30 3.23 9.10 0.60
Diagnosi Linea 3 | A | 1 | 11.30 3.86 9.10 0.60
Diagnosi Linea 4 | A | 1 | 11.30 4.49 4.00 0.60
Diagnosi Linea 5 | A | 1 | 11.30 5.12 4.00 0.60
Diagnosi Linea 6 | A | 1 | 11.30 5.75 4.00 0.70
Timbro del Medico 1 | A | 1 | 16.00 4.70 4.50 0.60
Timbro del Medico 2 | A | 1 | 16.00 5.30 4.50 0.60
Timbro del Medico 3 | A | 1 | 16.00 5.90 4.50 0.60
Timbro del Medico 4 | A | 1 | 16.00 6.50 4.50 0.60)",
    R"(2 | 1.55 13.45 19.8 13.8
Cognome e Nome | B | 1 | 0.20 1.22 10.60 0.55
Codice Fiscale | B | 16 | 11.30 1.22 8.10 0.60
Primo | B | 1 | 10.75 0.55 0.50 0.40
Continuativo | B | 1 | 15.35 0.55 0.50 0.40
Definitivo | B | 1 | 18.85 0.55 0.50 0.40
Data Abbandono GG | B | 2 | 5.70 2.05 1.00 0.60
Data Abbandono MM | B | 2 | 7.25 2.05 1.00 0.60
Data Abbandono AA | B | 2 | 8.75 2.05 1.00 0.60
Ora Abbandono | B | 2 | 11.80 2.05 1.00 0.60
Postumi Linea 1 | A | 1 | 0.20 3.00 19.00 0.50
Postumi Linea 2 | A | 1 | 0.20 3.50 19.00 0.50
Esame obiettivo Linea 1 | A | 1 | 4.40 4.05 14.80 0.60
Esame obiettivo Linea 2 | A | 1 | 0.20 4.60 19.00 0.60
Esame obiettivo Linea 3 | A | 1 | 0.20 5.10 19.00 0.60
Referti Linea 1 | A | 1 | 7.00 5.70 12.20 0.60
Referti Linea 2 | A | 1 | 0.20 6.25 19.00 0.60
Prognosi Giorni | B | 2 | 2.15 7.30 1.00 0.60
Data Ripresa GG | B | 2 | 4.70 7.30 1.00 0.60
Data Ripresa MM | B | 2 | 6.20 7.30 1.00 0.60
Data Ripresa AA | B | 2 | 7.75 7.30 1.00 0.60
Pericolo Vita SI | B | 1 | 10.75 7.45 0.50 0.40
Pericolo Vita NO | B | 1 | 12.30 7.45 0.50 0.40
Presunta Invalidità SI | B | 1 | 15.80 7.45 0.50 0.40
Presunta Invalidità NO | B | 1 | 17.85 7.45 0.50 0.40
Osservazioni Linea 1 | A | 1 | 0.20 8.60 19.00 0.60
Osservazioni Linea 2 | A | 1 | 0.20 9.15 19.00 0.60
Ricovero SI | B | 1 | 3.20 10.40 0.50 0.40
Ricovero NO | B | 1 | 4.70 10.40 0.50 0.40
Luogo Ricovero | A | 1 | 7.50 10.00 4.20 0.60
Esami Specialistici Linea 1 | A | 1 | 0.20 11.10 11.50 0.50
Esami Specialistici Linea 2 | A | 1 | 0.20 11.50 11.50 0.50
Codice del Medico | B | 6 | 0.15 12.75 2.50 0.60
Luogo e data rilascio | A | 1 | 3.20 12.75 8.00 0.60
Timbro del Medico 1 | A | 1 | 13.00 10.00 6.00 0.80
Timbro del Medico 2 | A | 1 | 13.00 10.80 6.00 0.80
Timbro del Medico 3 | A | 1 | 13.00 11.60 6.00 0.80
Timbro del Medico 4 | A | 1 | 13.00 12.40 6.00 0.80)"};

// One parsed field line of the expected table: name, font, number of boxes and place.
struct CampoAtteso
{
    QString nome;
    FontStyle font;
    int quadretti;
    QRectF rett;   // cm, from the module's margins
};

struct ModuloAtteso
{
    // The kind number read from the table's header line.
    int tipo;
    QRectF margini;   // left, top, width, height
    QList<CampoAtteso> campi;
};

QList<double> numeri(const QString &testo)
{
    QList<double> n;
    for (const QString &t : testo.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        n << t.toDouble();
    return n;
}

// tipo indexes ModuliAttesi, so only 0, 1 and 2 are valid. The first line gives the kind and
// margins; each further line gives one field, in the layout's field order.
ModuloAtteso moduloAtteso(int tipo)
{
    const QStringList righe = QString::fromUtf8(ModuliAttesi[tipo]).split(QLatin1Char('\n'));
    ModuloAtteso m;
    const QStringList testa = righe.first().split(QLatin1Char('|'));
    m.tipo = testa[0].trimmed().toInt();
    const QList<double> mm = numeri(testa[1]);
    // Header numbers in order: left margin, top margin, width, height.
    m.margini = QRectF(mm[0], mm[1], mm[2], mm[3]);
    for (const QString &riga : righe.mid(1)) {
        const QStringList p = riga.split(QLatin1Char('|'));
        // The fourth part holds left, top, width and height in centimetres.
        const QList<double> r = numeri(p[3]);
        const QString f = p[1].trimmed();
        FontStyle font;
        // Spelled as in the built-in layouts, which compare equal only with the same family
        // string.
        font.family = QStringLiteral("Times new Roman");
        // A is 8 pt regular, B is 12 pt bold, any other letter (C here) is 9 pt bold. For example,
        // "Assistito | C" gives 9 pt bold.
        font.size = f == QLatin1String("A") ? 8 : f == QLatin1String("B") ? 12 : 9;
        font.bold = f != QLatin1String("A");
        m.campi.append({p[0].trimmed(), font, p[2].trimmed().toInt(), QRectF(r[0], r[1], r[2], r[3])});
    }
    return m;
}



// Equal within an absolute tolerance, by default 1e-9 cm.
bool vicino(double a, double b, double tolleranza = 1e-9) { return qAbs(a - b) <= tolleranza; }

// The baseline the Part's vertical centring gives to a text of that font in a field.
double lineaDiBase(const FontStyle &font, double top, double altezza)
{
    // A fresh writer used only to measure the font's line height.
    PageWriter w;
    w.setFont(font);
    // Centres the line in the field: with a line height of 0.4 cm, a field at 3.0 cm that is 0.6
    // cm tall gives the baseline 3.0 + (0.6 + 0.4) / 2 = 3.5 cm.
    return top + (altezza + w.lineHeight()) / 2;
}

// Texts of all items on the writer's current page, in drawing order.
QStringList testiDiRiga(const PageWriter &w)
{
    QStringList l;
    for (const PageItem &it : w.currentPage().items)
        l << it.text;
    return l;
}
}

class TestUModuli : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString file(const QString &nome) const { return m_dir.filePath(nome); }

private slots:
    // Without the temporary directory no file test could run.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void moduliIncorporati_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::newRow("ricetta SSN") << 0;
        QTest::newRow("INPS") << 1;
        QTest::newRow("INAIL") << 2;
    }
    // Each built-in layout must match its table text exactly: kind, margins, field count and
    // order, and for each field its place, boxes and font. Every field must also be visible and
    // have a sample text.
    void moduliIncorporati()
    {
        QFETCH(int, tipo);
        const ModuloAtteso atteso = moduloAtteso(tipo);
        const TModulo m(tipo);
        QCOMPARE(m.Tipo(), atteso.tipo);
        QCOMPARE(QRectF(m.MargineSx, m.MargineSup, m.Larghezza, m.Altezza), atteso.margini);
        QCOMPARE(m.Campi.size(), atteso.campi.size());
        for (int i = 0; i < atteso.campi.size(); ++i) {
            const TCampo &c = m.Campi[i];
            const CampoAtteso &a = atteso.campi[i];
            QCOMPARE(c.Nome, a.nome);
            QCOMPARE(QRectF(c.MargineSx, c.MargineSup, c.Larghezza, c.Altezza), a.rett);
            QCOMPARE(c.NumQuadretti, a.quadretti);
            QVERIFY2(c.Font == a.font, qPrintable(a.nome));
            QVERIFY(c.Visibile);
            QVERIFY2(!c.TestodiProva.isEmpty(), qPrintable(a.nome));
            // No field name is longer than 30 characters.
            QVERIFY(c.Nome.size() <= 30);
        }
        // One sample text is pinned word for word.
        QCOMPARE(TModulo(0).TrovaCampo(QStringLiteral("Prescrizione Linea 1"))->TestodiProva,
                 QStringLiteral("Prima riga della prescizione"));
    }

    void trovaCampo_data()
    {
        QTest::addColumn<QString>("cercato");
        QTest::addColumn<QString>("trovato");
        QTest::newRow("esatto") << "Codice Fiscale" << "Codice Fiscale";
        QTest::newRow("senza maiuscole, con spazi") << "  codice FISCALE " << "Codice Fiscale";
        QTest::newRow("di un altro modulo") << "presunta invalidità si" << "";
        QTest::newRow("sconosciuto") << "Codice" << "";
    }
    // Lookup ignores case and surrounding blanks, searches only the layout it is called on, and
    // matches whole names only.
    void trovaCampo()
    {
        QFETCH(QString, cercato);
        QFETCH(QString, trovato);
        TModulo m(0);
        TCampo *c = m.TrovaCampo(cercato);
        QCOMPARE(c ? c->Nome : QString(), trovato);
        // The result points into the layout's own field list, so changes made through it change
        // the layout. Later tests rely on this.
        if (c)
            QVERIFY(c >= &m.Campi.first() && c <= &m.Campi.last());   // the layout's own field
        // Case folding also covers accented letters.
        QVERIFY(TModulo(2).TrovaCampo(QStringLiteral("PRESUNTA INVALIDITÀ SI")));
    }

    void copiaDa()
    {
        TModulo origine(2);
        origine.MargineSx = 2.5;
        origine.Campi[3].Font.italic = true;
        origine.Campi[5].TestodiProva = QStringLiteral("Altro");
        origine.Modificato = true;
        TModulo copia(2);
        // Fields and margins are taken from the source, but the copy's Modificato flag ends up
        // cleared even though the source's was set.
        copia.CopiaDa(origine);
        QCOMPARE(copia.Campi, origine.Campi);
        QCOMPARE(copia.MargineSx, 2.5);
        QVERIFY(!copia.Modificato);
        // A copy, not a share: changing it leaves the original alone.
        copia.Campi[0].MargineSx = 9;
        QVERIFY(origine.Campi[0].MargineSx != 9);
    }

    // Saved and read back, every value comes back; numbers are written with a comma.
    void andataERitorno()
    {
        // Altezza is left at the built-in 15.2 cm, so it must come back unchanged.
        TModulo m(1);
        m.MargineSx = 4.35;
        m.MargineSup = 0.25;
        m.Larghezza = 20.5;
        // Every property varies with the field index, so two fields never carry the same set of
        // values and a field read into the wrong slot would show.
        for (int i = 0; i < m.Campi.size(); ++i) {
            TCampo &c = m.Campi[i];
            // Two decimals, as the editor rounds them.
            c.MargineSx = (80 + i) / 100.0;
            c.MargineSup = (1 + 3 * i) / 100.0;
            c.Larghezza = 1.5 + i;
            c.Altezza = 0.45;
            c.Visibile = i % 3 != 0;
            c.NumQuadretti = 1 + i % 4;
            c.TestodiProva = QStringLiteral("Città %1").arg(i);
            c.Font.family = QStringLiteral("Courier New");
            c.Font.size = 10 + i % 3;
            c.Font.bold = i % 2;
            c.Font.italic = i % 3 == 1;
            c.Font.underline = i % 4 == 1;
            c.Font.strikeOut = i % 5 == 1;
            c.Font.color = QColor(10 + i, 20, 200);
        }
        const QString scm = file(QStringLiteral("andata.Scm"));
        QVERIFY(m.SalvaSuFile(scm));
        const QByteArray testo = leggi(scm);
        // Sections use CRLF line endings, and the kind has a section of its own.
        QVERIFY(testo.contains("[Tipo Modulo]\r\nTipo Modulo=1\r\n"));
        // The module's own margin key is written "Marginesx", with a comma as the decimal sign.
        QVERIFY2(testo.contains("Marginesx=4,35\r\n"), testo.constData());
        // Each field's font sits in its own "Font <name>" section.
        QVERIFY(testo.contains("[Font Cognome e Nome]\r\n"));
        // No number may be written with a dot.
        QVERIFY(!testo.contains("4.35"));

        TModulo letto(1);
        QString errore;
        QVERIFY(letto.CaricaDaFile(scm, &errore));
        QVERIFY(errore.isEmpty());
        QCOMPARE(QRectF(letto.MargineSx, letto.MargineSup, letto.Larghezza, letto.Altezza),
                 QRectF(4.35, 0.25, 20.5, 15.2));
        for (int i = 0; i < m.Campi.size(); ++i)
            QVERIFY2(letto.Campi[i] == m.Campi[i], qPrintable(m.Campi[i].Nome));

        // Written over an older file, nothing of that file stays.
        QVERIFY(scrivi(scm, "[Vecchia]\r\nChiave=1\r\n"));
        // Saving again over a file with other content must leave only the layout's own sections.
        QVERIFY(m.SalvaSuFile(scm));
        QVERIFY(!leggi(scm).contains("Vecchia"));
    }

    // Each file is read over the built-in layout of the kind; "cambia" says which field
    // value the file changed (nothing when it was refused or changed nothing).
    void caricaDaFile_data()
    {
        // Columns: the layout kind, the file content, the expected error message (empty means
        // accepted), and the one field property the load should change, with its new value.
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QByteArray>("contenuto");
        QTest::addColumn<QString>("errore");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("proprieta");
        QTest::addColumn<QVariant>("valore");

        // Decimal comma and decimal point are both read.
        QTest::newRow("virgola") << 0 << QByteArray("[Tipo Modulo]\r\nTipo Modulo=0\r\n[Stampa PC]\r\nMargineSx=17,25\r\n")
                                 << "" << "Stampa PC" << "MargineSx" << QVariant(17.25);
        QTest::newRow("punto") << 0 << QByteArray("[Tipo Modulo]\nTipo Modulo=0\n[Stampa PC]\nMargineSx=17.25\n") << ""
                               << "Stampa PC" << "MargineSx" << QVariant(17.25);
        // A file without a kind section is taken as kind 0, so the SSN layout accepts it.
        QTest::newRow("tipo mancante vale 0") << 0 << QByteArray("[Data]\r\nAltezza=0,75\r\n") << "" << "Data"
                                              << "Altezza" << QVariant(0.75);
        // Section and key names are matched without regard to case or surrounding blanks.
        QTest::newRow("nomi senza maiuscole") << 0
                                              << QByteArray("[TIPO MODULO]\r\ntipo modulo=0\r\n[ codice fiscale ]\r\n"
                                                            "numquadretti=10\r\n")
                                              << "" << "Codice Fiscale" << "NumQuadretti" << QVariant(10);
        // A section name in CP1252 must find the field with the accented name.
        QTest::newRow("CP1252") << 2
                                << QByteArray("[Tipo Modulo]\r\nTipo Modulo=2\r\n[Presunta Invalidit\xE0 SI]\r\n"
                                              "MargineSx=15,9\r\n")
                                << "" << "Presunta Invalidità SI" << "MargineSx" << QVariant(15.9);
        QTest::newRow("testo di prova CP1252") << 2
                                               << QByteArray("[Tipo Modulo]\r\nTipo Modulo=2\r\n[Luogo Ricovero]\r\n"
                                                             "TestodiProva=Forl\xEC\r\n")
                                               << "" << "Luogo Ricovero" << "TestodiProva" << QVariant("Forlì");
        // Without its font section a field keeps the built-in font.
        QTest::newRow("senza sezione del font") << 0
                                                << QByteArray("[Tipo Modulo]\r\nTipo Modulo=0\r\n[Assistito]\r\n"
                                                              "Visibile=0\r\n")
                                                << "" << "Assistito" << "Visibile" << QVariant(false);
        // Only the font keys present change. Font Color=255 reads as pure red, and italic and the
        // other flags keep their built-in values.
        QTest::newRow("font") << 1
                              << QByteArray("[Tipo Modulo]\r\nTipo Modulo=1\r\n[Font Turno]\r\nFont Name=Arial\r\n"
                                            "Font Color=255\r\nFont Size=10\r\nFont Bold=0\r\n")
                              << "" << "Turno" << "Font" << QVariant();
        // A box count of 500 is capped at 99.
        QTest::newRow("quadretti fuori misura") << 0
                                                << QByteArray("[Tipo Modulo]\r\nTipo Modulo=0\r\n[Data]\r\n"
                                                              "NumQuadretti=500\r\n")
                                                << "" << "Data" << "NumQuadretti" << QVariant(99);
        // Unknown sections are skipped: the load succeeds and nothing changes.
        QTest::newRow("sezione sconosciuta") << 0
                                             << QByteArray("[Tipo Modulo]\r\nTipo Modulo=0\r\n[Campo Nuovo]\r\n"
                                                           "MargineSx=3\r\n[Font Campo Nuovo]\r\nFont Size=30\r\n")
                                             << "" << "" << "" << QVariant();
        // A value that is not a number keeps the current one, and the load still succeeds.
        QTest::newRow("numero illeggibile") << 0
                                            << QByteArray("[Tipo Modulo]\r\nTipo Modulo=0\r\n[Data]\r\nMargineSx=dieci\r\n")
                                            << "" << "" << "" << QVariant();
        // Places and sizes stay on the page: what is not a finite number keeps the current
        // value, a negative one becomes 0, one past the sheet its longer side.
        QTest::newRow("nan") << 0 << QByteArray("[Tipo Modulo]\r\nTipo Modulo=0\r\n[Data]\r\nMargineSx=nan\r\n") << ""
                             << "" << "" << QVariant();
        // Infinite values, positive or negative, keep the current value instead of being capped.
        QTest::newRow("inf") << 0 << QByteArray("[Tipo Modulo]\r\nTipo Modulo=0\r\n[Data]\r\nAltezza=inf\r\n"
                                                "[Margini Modulo]\r\nMarginesx=-inf\r\n")
                             << "" << "" << "" << QVariant();
        QTest::newRow("negativo") << 0 << QByteArray("[Tipo Modulo]\r\nTipo Modulo=0\r\n[Data]\r\nMargineSx=-3,5\r\n") << ""
                                  << "Data" << "MargineSx" << QVariant(0.0);
        // 1e300 is capped at 29.7 cm.
        QTest::newRow("oltre il foglio") << 0 << QByteArray("[Tipo Modulo]\r\nTipo Modulo=0\r\n[Data]\r\nAltezza=1e300\r\n")
                                         << "" << "Data" << "Altezza" << QVariant(29.7);
        QTest::newRow("font nan") << 0 << QByteArray("[Tipo Modulo]\r\nTipo Modulo=0\r\n[Font Data]\r\nFont Size=NaN\r\n") << ""
                                  << "" << "" << QVariant();
        // A negative font size becomes 1.
        QTest::newRow("font negativo") << 0 << QByteArray("[Tipo Modulo]\r\nTipo Modulo=0\r\n[Font Data]\r\nFont Size=-12\r\n")
                                       << "" << "Data" << "Font Size" << QVariant(1.0);
        // A file of another kind is refused with this message and changes nothing.
        QTest::newRow("tipo diverso") << 0
                                      << QByteArray("[Tipo Modulo]\r\nTipo Modulo=1\r\n[Stampa PC]\r\nMargineSx=3\r\n")
                                      << "Il modello specificato non è del tipo richiesto" << "" << "" << QVariant();
        // The INPS layout does not take the default kind 0, so a file without a kind section is
        // refused.
        QTest::newRow("tipo mancante per l'INPS") << 1 << QByteArray("[Turno]\r\nMargineSx=3\r\n")
                                                  << "Il modello specificato non è del tipo richiesto" << "" << ""
                                                  << QVariant();
        // The empty content is never written, so the file does not exist.
        QTest::newRow("file mancante") << 2 << QByteArray() << "Impossibile Caricare il file" << "" << "" << QVariant();
    }
    void caricaDaFile()
    {
        QFETCH(int, tipo);
        QFETCH(QByteArray, contenuto);
        QFETCH(QString, errore);
        QFETCH(QString, campo);
        QFETCH(QString, proprieta);
        QFETCH(QVariant, valore);
        const QString scm = file(QStringLiteral("caso.Scm"));
        // Removes the file of the previous row, so a row without content really has no file.
        QFile::remove(scm);
        if (!contenuto.isEmpty())
            QVERIFY(scrivi(scm, contenuto));

        TModulo atteso(tipo);
        // A row with an empty property changes nothing whatever the lookup returns, since no
        // branch below matches it.
        if (TCampo *c = atteso.TrovaCampo(campo)) {
            if (proprieta == QLatin1String("MargineSx"))
                c->MargineSx = valore.toDouble();
            else if (proprieta == QLatin1String("Altezza"))
                c->Altezza = valore.toDouble();
            else if (proprieta == QLatin1String("NumQuadretti"))
                c->NumQuadretti = valore.toInt();
            else if (proprieta == QLatin1String("Visibile"))
                c->Visibile = valore.toBool();
            else if (proprieta == QLatin1String("TestodiProva"))
                c->TestodiProva = valore.toString();
            else if (proprieta == QLatin1String("Font Size"))
                c->Font.size = valore.toDouble();
            else if (proprieta == QLatin1String("Font")) {
                c->Font.family = QStringLiteral("Arial");
                c->Font.color = Qt::red;
                c->Font.size = 10;
                c->Font.bold = false;
            }
        }

        // The same edit on both sides: an accepted file must change only the keys it names, and a
        // refused one must leave even this edit in place.
        TModulo m(tipo);
        // A layout already changed by the user: a refused file must leave it so.
        m.Campi[0].MargineSup = 7.77;
        atteso.Campi[0].MargineSup = 7.77;
        QString messaggio;
        // Success must match an empty expected message, and the message must be exactly the
        // expected one.
        QCOMPARE(m.CaricaDaFile(scm, &messaggio), errore.isEmpty());
        QCOMPARE(messaggio, errore);
        QCOMPARE(QRectF(m.MargineSx, m.MargineSup, m.Larghezza, m.Altezza),
                 QRectF(atteso.MargineSx, atteso.MargineSup, atteso.Larghezza, atteso.Altezza));
        QCOMPARE(m.Campi.size(), atteso.Campi.size());
        for (int i = 0; i < m.Campi.size(); ++i)
            QVERIFY2(m.Campi[i] == atteso.Campi[i], qPrintable(m.Campi[i].Nome));
    }

    void caricaESalvaModuli()
    {
        // The layout folder is a global; it is pointed at the temporary directory and put back at
        // the end.
        const QString vecchiaCartella = CartellaModuli;
        CartellaModuli = file(QStringLiteral("Moduli"));
        QVERIFY(QDir().mkpath(CartellaModuli));
        InstallaModuli();
        TConfig config;
        // A built-in INAIL layout, kept to restore the shared one afterwards.
        const TModulo inail(2);

        Modulo(2).Campi[1].MargineSx = 11.45;
        Modulo(2).Modificato = true;
        // Saving writes the INAIL layout to ModuloINAIL.Scm with a comma decimal and clears the
        // Modificato flag.
        QVERIFY(config.SalvaModulo(2));
        QVERIFY(!Modulo(2).Modificato);
        QVERIFY(leggi(CartellaModuli + QStringLiteral("/ModuloINAIL.Scm")).contains("MargineSx=11,45"));
        // There is no kind 3, so saving it fails.
        QVERIFY(!config.SalvaModulo(3));

        // Read at start over the built-in layouts: the saved file, and nothing for the missing ones.
        Modulo(2).CopiaDa(inail);
        config.CaricaModuli();
        QCOMPARE(Modulo(2).Campi[1].MargineSx, 11.45);
        // No SSN file exists yet, so that layout stays as built in.
        QCOMPARE(Modulo(0).Campi, TModulo(0).Campi);

        // A layout file that is a link to elsewhere is neither read nor written through.
        const QString fuori = file(QStringLiteral("fuori.Scm"));
        QVERIFY(scrivi(fuori, "[Tipo Modulo]\r\nTipo Modulo=0\r\n[Stampa PC]\r\nMargineSx=1\r\n"));
        // Replaces the SSN layout file with a symbolic link to a file outside the folder.
        QVERIFY(QFile::link(fuori, CartellaModuli + QStringLiteral("/RicettarioSSN.Scm")));
        config.CaricaModuli();
        // The linked file is not read: the SSN layout keeps its built-in margin instead of 1 cm.
        QCOMPARE(Modulo(0).Campi, TModulo(0).Campi);
        QVERIFY(!config.SalvaModulo(0));
        // Saving through the link is refused, and the outside file keeps its content.
        QVERIFY(leggi(fuori).contains("MargineSx=1\r\n"));

        // The shared INAIL layout goes back to its built-in values for the tests that follow.
        Modulo(2).CopiaDa(inail);
        CartellaModuli = vecchiaCartella;
    }

    void formattaNotaAIFA_data()
    {
        // Format 0 pads with leading zeros to three characters, 1 gives the bare note, 2 pads on
        // the right with X. "Nota", "bis", slashes and blanks are handled as the rows show; for
        // example, "Nota 4 bis" gives "04B", "4B" or "4BX".
        QTest::addColumn<QString>("nota");
        QTest::addColumn<int>("formato");
        QTest::addColumn<QString>("attesa");
        QTest::newRow("1 con zeri") << "1" << 0 << "001";
        QTest::newRow("13 con zeri") << "13" << 0 << "013";
        QTest::newRow("4 bis con zeri") << "Nota 4 bis" << 0 << "04B";
        QTest::newRow("4 bis solo numero") << "Nota 4 bis" << 1 << "4B";
        QTest::newRow("4 bis con biffe") << "Nota 4 bis" << 2 << "4BX";
        QTest::newRow("5 con biffe") << "5" << 2 << "5XX";
        QTest::newRow("13 con biffe") << "13" << 2 << "13X";
        QTest::newRow("barra e spazi") << " nota 85/ " << 0 << "085";
        // A note that already starts with zero is not padded further.
        QTest::newRow("zero iniziale") << "05" << 0 << "05";
        // The result never exceeds three characters.
        QTest::newRow("tre caratteri al più") << "Nota 1234" << 0 << "123";
    }
    void formattaNotaAIFA()
    {
        QFETCH(QString, nota);
        QFETCH(int, formato);
        QFETCH(QString, attesa);
        QCOMPARE(FormattaNotaAIFA(nota, formato), attesa);
    }

    void formattaConfezioni_data()
    {
        // Format 0 trims, upper-cases and pads with leading zeros to three characters, e.g. "6m"
        // becomes "06M". Format 1 gives the number as written.
        QTest::addColumn<QString>("numero");
        QTest::addColumn<int>("formato");
        QTest::addColumn<QString>("attesa");
        QTest::newRow("2 con zeri") << "2" << 0 << "002";
        QTest::newRow("12 con zeri") << " 12 " << 0 << "012";
        QTest::newRow("6m") << "6m" << 0 << "06M";
        QTest::newRow("tre cifre") << "123" << 0 << "123";
        QTest::newRow("solo numero") << "2" << 1 << "2";
    }
    void formattaConfezioni()
    {
        QFETCH(QString, numero);
        QFETCH(int, formato);
        QFETCH(QString, attesa);
        QCOMPARE(FormattaConfezioni(numero, formato), attesa);
    }

    // A 16-box field: one character per box, the last boxes empty for a shorter text,
    // the characters beyond the boxes dropped.
    void campoAQuadretti_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("stampato");
        QTest::newRow("16 caratteri") << "RSSMRA80A01H501U" << "RSSMRA80A01H501U";
        QTest::newRow("più corto") << "RSSMRA80" << "RSSMRA80";
        QTest::newRow("più lungo") << "RSSMRA80A01H501UXYZ" << "RSSMRA80A01H501U";
    }
    void campoAQuadretti()
    {
        QFETCH(QString, testo);
        QFETCH(QString, stampato);
        // In the SSN layout the Codice Fiscale field has 16 boxes across 8.40 cm, so the boxes are
        // 0.525 cm apart.
        const TModulo m(0);
        const TCampo &cf = *m.TrovaCampo(QStringLiteral("Codice Fiscale"));
        PageWriter w;
        // The last two arguments are the field's top (3.0) and left (10.0) in centimetres.
        StampaTestoCampo(cf, w, testo, 3.0, 10.0);
        const auto &items = w.currentPage().items;
        // One item per printed character.
        QCOMPARE(qsizetype(items.size()), stampato.size());
        const double base = lineaDiBase(cf.Font, 3.0, cf.Altezza);
        for (qsizetype i = 0; i < stampato.size(); ++i) {
            QCOMPARE(items[i].text, QString(stampato[i]));
            // Character i starts at the left edge of its box, e.g. the fourth (i = 3) at 10 + 3 *
            // 0.525 = 11.575 cm.
            QVERIFY(vicino(items[i].at.x(), 10.0 + i * 8.40 / 16));
            // All characters share the baseline centred in the field.
            QVERIFY(vicino(items[i].at.y(), base));
            QVERIFY(items[i].font == cf.Font);
        }
    }

    void campoInvisibile()
    {
        // In the SSN layout, field 3 is "Assistito".
        TCampo c = TModulo(0).Campi[3];
        c.Visibile = false;
        PageWriter w;
        StampaTestoCampo(c, w, QStringLiteral("Rossi"), 1, 1);
        StampaTestoACapo(c, 2, w, QStringLiteral("Rossi Mario"), 5, 1, 1);
        // Neither the single-line call nor the wrapping call draws anything for an invisible
        // field.
        QVERIFY(w.currentPage().items.empty());
    }

    void testoACapo_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<int>("maxRighe");
        QTest::addColumn<QStringList>("righe");   // the words of each printed line, "|" between lines
        QTest::newRow("una riga") << "uno due" << 2 << QStringList{"uno due"};
        QTest::newRow("due righe") << "aaaa bbbb cccc dddd" << 2 << QStringList{"aaaa bbbb", "cccc dddd"};
        QTest::newRow("oltre le righe si perde") << "aaaa bbbb cccc dddd eeee ffff" << 2
                                                 << QStringList{"aaaa bbbb", "cccc dddd"};
        // A word longer than the field starts on the next line.
        QTest::newRow("parola troppo lunga") << "aa bbbbbbbbbbbbbbbbbbbbbbbb" << 3
                                             << QStringList{"aa", "bbbbbbbbbbbbbbbbbbbbbbbb"};
        QTest::newRow("parola troppo lunga all'ultima riga") << "aa bbbbbbbbbbbbbbbbbbbbbbbb" << 1
                                                             << QStringList{"aa"};
    }
    void testoACapo()
    {
        QFETCH(QString, testo);
        QFETCH(int, maxRighe);
        QFETCH(QStringList, righe);
        // In the SSN layout, field 4 is "Indirizzo".
        TCampo c = TModulo(0).Campi[4];   // Times 8
        PageWriter w;
        w.setFont(c.Font);
        // Room for two four-letter words and their blank, not for three.
        const double larghezza = w.textWidth(QStringLiteral("aaaa bbbb c"));
        const double h = w.lineHeight();
        // Arguments after the text: line width, then top (2.0) and left (3.0) in centimetres.
        StampaTestoACapo(c, maxRighe, w, testo, larghezza, 2.0, 3.0);
        QMap<double, QStringList> perRiga;
        for (const PageItem &it : w.currentPage().items) {
            QVERIFY(it.at.x() >= 3.0 - 1e-9);
            // Every piece fits the line width, except a word longer than 20 characters, which is
            // printed whole and overflows.
            QVERIFY2(it.at.x() + w.textWidth(it.text) <= 3.0 + larghezza + 1e-9 || it.text.size() > 20,
                     qPrintable(it.text));
            // Items are grouped by baseline; QMap keeps the baselines in ascending order, so the
            // lines come out top to bottom.
            perRiga[it.at.y()] << it.text;
        }
        QStringList stampate;
        for (const QStringList &r : perRiga)
            stampate << r.join(QLatin1Char(' '));
        QCOMPARE(stampate, righe);
        // The nth line's baseline lies n line heights below the top: the first at 2.0 + h, the
        // last at 2.0 + h * count.
        QVERIFY(vicino(perRiga.firstKey(), 2.0 + h));
        QVERIFY(vicino(perRiga.lastKey(), 2.0 + h * righe.size()));
    }

    void codiceABarre()
    {
        PageWriter w;
        // Arguments after the text: height 0.7, width 4.0, top 5.1 and left 0.8 in centimetres.
        // The item's box shows this order.
        QVERIFY(StampaCodiceABarre(w, QStringLiteral("rssmra80"), 0.7, 4.0, 5.1, 0.8));
        QCOMPARE(w.currentPage().items.size(), size_t(1));
        const PageItem &it = w.currentPage().items.front();
        QCOMPARE(it.kind, ItemKind::Barcode);
        // The text is printed in upper case.
        QCOMPARE(it.text, QStringLiteral("RSSMRA80"));
        QCOMPARE(it.box, QRectF(0.8, 5.1, 4.0, 0.7));
        // An empty text is refused.
        QVERIFY(!StampaCodiceABarre(w, QString(), 0.7, 4.0, 5.1, 0.8));
    }

    // The test print to PDF puts every field's sample text at the place of the Part:
    // each character of a box field in its box, vertically centred in the field.
    void stampaProvaNelPdf_data() { moduliIncorporati_data(); }
    void stampaProvaNelPdf()
    {
        QFETCH(int, tipo);
        const ModuloAtteso atteso = moduloAtteso(tipo);
        TModulo m(tipo);
        PageWriter w;
        // Puts every field's sample text on a single page at the module's margins plus the field's
        // place.
        m.StampaProva(w);
        const QString pdf = file(QStringLiteral("prova%1.pdf").arg(tipo));
        QVERIFY(WritePdf(w, pdf));
        const QList<PaginaPdf> pagine = leggiPdf(pdf);
        QCOMPARE(pagine.size(), 1);
        const PaginaPdf &p = pagine.first();
        // The INPS module at 4.3 cm plus 20.5 cm needs 24.8 cm, more than A4 portrait's 21 cm, so
        // its page must be wider.
        QVERIFY2(p.larghezza >= (atteso.margini.x() + 20.5) * Pt || tipo != 1, "the INPS form needs a turned sheet");

        int trovate = 0;
        for (const CampoAtteso &a : atteso.campi) {
            const QString prova = m.TrovaCampo(a.nome)->TestodiProva;
            const double left = atteso.margini.x() + a.rett.x();
            // The field's top is the module's top margin plus the field's own offset, e.g. 13.45
            // cm more for INAIL fields.
            const double base = lineaDiBase(a.font, atteso.margini.y() + a.rett.y(), a.rett.height());
            PageWriter misura;
            misura.setFont(a.font);
            const auto sullaRiga = [&](const Parola &parola) {
                // A word is on the field's line when its box bottom is within 0.6 pt of the
                // baseline plus the font's descent.
                return qAbs(parola.yMax - (base + misura.descent()) * Pt) < 0.6;
            };
            if (a.quadretti == 1) {
                // A one-box field is checked by the first word of its sample text, starting at the
                // field's left edge.
                const QString inizio = prova.section(QLatin1Char(' '), 0, 0);
                bool trovata = false;
                for (const Parola &parola : p.parole)
                    trovata |= sullaRiga(parola) && qAbs(parola.xMin - left * Pt) < 0.6 && parola.testo == inizio;
                QVERIFY2(trovata, qPrintable(QStringLiteral("%1: \"%2\" at %3 cm").arg(a.nome, inizio).arg(left)));
                ++trovate;
                continue;
            }
            // Box by box: the reader joins neighbouring characters into one word, so each
            // word must start in the box of its first character and carry the next ones.
            QList<Parola> parole;
            // Words on the field's line that start between its left edge (less 0.6 pt) and its
            // right edge.
            for (const Parola &parola : p.parole)
                if (sullaRiga(parola) && parola.xMin > left * Pt - 0.6 && parola.xMin < (left + a.rett.width()) * Pt)
                    parole << parola;
            std::sort(parole.begin(), parole.end(), [](const Parola &x, const Parola &y) { return x.xMin < y.xMin; });
            qsizetype i = 0;
            for (const Parola &parola : parole) {
                // i counts the characters matched so far, so the next word must start at box i:
                // left + i times the box width.
                const double x = left + i * a.rett.width() / a.quadretti;
                QVERIFY2(qAbs(parola.xMin - x * Pt) < 0.6 && prova.mid(i, parola.testo.size()) == parola.testo,
                         qPrintable(QStringLiteral("%1: \"%2\" at %3 cm, not in box %4")
                                        .arg(a.nome, parola.testo).arg(parola.xMin / Pt).arg(i + 1)));
                i += parola.testo.size();
                ++trovate;
            }
            // All characters are matched, up to the number of boxes; the extra characters of a
            // longer sample are not printed.
            QCOMPARE(i, qMin<qsizetype>(prova.size(), a.quadretti));
        }
        // At least one match per field.
        QVERIFY(trovate >= atteso.campi.size());
    }

    // The SSN test print shows the pack and note boxes as the settings format them.
    void stampaProvaFormatiSSN()
    {
        TConfig config;
        config.StampaAIFARicettarioSSN = 2;
        config.StampaConfezioniSSN = 1;
        TConfig *vecchia = Config;
        // StampaProva reads the formats from the global configuration, so a local one is swapped
        // in and put back right after the call, before any check can stop the test.
        Config = &config;
        TModulo m(0);
        m.TrovaCampo(QStringLiteral("Assistito"))->Visibile = false;
        PageWriter w;
        m.StampaProva(w);
        Config = vecchia;
        // The test print rewrites the pack and note sample texts in the configured formats: packs
        // in format 1, notes padded with X.
        QCOMPARE(m.TrovaCampo(QStringLiteral("Confezioni o Prestazioni"))->TestodiProva, QStringLiteral("1"));
        QCOMPARE(m.TrovaCampo(QStringLiteral("Nota AIFA 1"))->TestodiProva, QStringLiteral("1XX"));
        QCOMPARE(m.TrovaCampo(QStringLiteral("Nota AIFA 2"))->TestodiProva, QStringLiteral("2XX"));
        const QStringList testi = testiDiRiga(w);
        // The invisible field's sample is not printed, while a visible neighbour's is.
        QVERIFY(!testi.contains(m.TrovaCampo(QStringLiteral("Assistito"))->TestodiProva));
        QVERIFY(testi.contains(m.TrovaCampo(QStringLiteral("Indirizzo"))->TestodiProva));
        // The SSN test print uses an A4 portrait page.
        QCOMPARE(w.currentPage().size, QSizeF(21.0, 29.7));
    }

    void mmPrinter()
    {
        PageWriter w;
        TmmPrinter p(w);
        p.IniziaDocumento();
        // TmmPrinter works in millimetres on an A4 page: 210 x 297.
        QCOMPARE(p.LarghezzaPagina(), 210.0);
        QCOMPARE(p.AltezzaPagina(), 297.0);
        FontStyle f;
        f.family = QStringLiteral("Arial");
        f.size = 12;
        p.ImpostaFont(f);
        p.Testo(20, 30, QStringLiteral("Prima"));
        p.NuovaPagina();
        p.TestoCentrato(50, QStringLiteral("Seconda"));
        p.FineDocumento();
        // Two pages were started, so the page counter is 2.
        QCOMPARE(p.Pagina(), 2);
        const QString pdf = file(QStringLiteral("mm.pdf"));
        QVERIFY(WritePdf(w, pdf));
        const QList<PaginaPdf> pagine = leggiPdf(pdf);
        QCOMPARE(pagine.size(), 2);
        const Parola *prima = pagine[0].cerca(QStringLiteral("Prima"));
        QVERIFY(prima);
        // 20 mm becomes 2 cm, about 56.69 pt.
        QVERIFY2(qAbs(prima->xMin - 2.0 * Pt) < 0.3, qPrintable(QString::number(prima->xMin)));
        // (x, y) is the top of the line: the glyph box starts there.
        QVERIFY2(qAbs(prima->yMin - 3.0 * Pt) < 0.6, qPrintable(QString::number(prima->yMin)));
        const Parola *seconda = pagine[1].cerca(QStringLiteral("Seconda"));
        QVERIFY(seconda);
        // TestoCentrato centres the text on the page, at 105 mm.
        QVERIFY(qAbs((seconda->xMin + seconda->xMax) / 2 - 10.5 * Pt) < 0.3);
        // The footer of each page, centred, its bottom 10 mm above the sheet's edge.
        for (int i = 0; i < 2; ++i) {
            const Parola *numero = pagine[i].cerca(QString::number(i + 1));
            const Parola *pagina = pagine[i].cerca(QStringLiteral("Pagina"));
            QVERIFY(numero && pagina);
            // The footer "Pagina N" is centred as a whole, from the start of "Pagina" to the end
            // of the number.
            QVERIFY(qAbs((pagina->xMin + numero->xMax) / 2 - 10.5 * Pt) < 0.5);
            QVERIFY2(qAbs(pagina->yMax - 28.7 * Pt) < 0.6, qPrintable(QString::number(pagina->yMax)));
        }
    }

    void stampaGrafico()
    {
        PageWriter w;
        TGraficoDaStampare grafico;
        // A window of 600 x 400 screen pixels at 96 dpi.
        grafico.pixelSchermo = QSizeF(600, 400);
        grafico.dpiSchermo = 96;
        QRectF disegnato;
        // Records the rectangle the chart is asked to paint into and fills it blue.
        grafico.disegna = [&](QPainter &painter, const QRectF &r) {
            disegnato = r;
            painter.fillRect(r, Qt::blue);
        };
        StampaGrafico(w, grafico, QStringLiteral("Pressione"), QStringLiteral("Rossi"));
        const Page &pagina = w.currentPage();
        // Charts go on landscape A4.
        QCOMPARE(pagina.size, QSizeF(29.7, 21.0));
        // Screen size in inches, times 2.54, times 1.3: 600 px gives 20.6375 cm and 400 px gives
        // about 13.758 cm.
        const double larghezza = 600 / 96.0 * 2.54 * 1.3, altezza = 400 / 96.0 * 2.54 * 1.3;
        const PageItem *immagine = nullptr;
        for (const PageItem &it : pagina.items)
            if (it.kind == ItemKind::Picture)
                immagine = &it;
        QVERIFY(immagine);
        QVERIFY(vicino(immagine->box.width(), larghezza, 1e-6) && vicino(immagine->box.height(), altezza, 1e-6));
        // The picture is centred on the page at (14.85, 10.5) cm, so its top lies near 3.62 cm.
        QVERIFY(vicino(immagine->box.center().x(), 29.7 / 2, 1e-6) && vicino(immagine->box.center().y(), 10.5, 1e-6));
        QVERIFY(!disegnato.isEmpty());
        // The callback's painting ends up in the picture item.
        QCOMPARE(immagine->picture.pixelColor(immagine->picture.width() / 2, immagine->picture.height() / 2),
                 QColor(Qt::blue));

        const QString pdf = file(QStringLiteral("grafico.pdf"));
        QVERIFY(WritePdf(w, pdf));
        const PaginaPdf p = leggiPdf(pdf).value(0);
        const Parola *titolo = p.cerca(QStringLiteral("Pressione"));
        const Parola *sottotitolo = p.cerca(QStringLiteral("Rossi"));
        QVERIFY(titolo && sottotitolo);
        // The title's top is at 1 cm, centred across the page.
        QVERIFY2(qAbs(titolo->yMin - 1.0 * Pt) < 0.8, qPrintable(QString::number(titolo->yMin)));
        QVERIFY(qAbs((titolo->xMin + titolo->xMax) / 2 - 29.7 / 2 * Pt) < 0.5);
        // The subtitle's top is 0.2 cm below the picture's top edge.
        QVERIFY(qAbs(sottotitolo->yMin - (immagine->box.top() + 0.2) * Pt) < 0.8);
        QVERIFY(!p.cerca(QStringLiteral("Pagina")));   // no footer on a chart
    }

    // The chart of a window larger than the page is shrunk to fit it, below the title,
    // with its shape kept.
    void graficoGrande()
    {
        PageWriter w;
        TGraficoDaStampare grafico;
        // At the same 1.3 scale this window would be 66.04 cm wide, far wider than the page.
        grafico.pixelSchermo = QSizeF(1920, 1000);
        grafico.dpiSchermo = 96;
        grafico.disegna = [](QPainter &painter, const QRectF &r) { painter.fillRect(r, Qt::blue); };
        StampaGrafico(w, grafico, QStringLiteral("Peso"), QString());
        const PageItem *immagine = nullptr;
        for (const PageItem &it : w.currentPage().items)
            if (it.kind == ItemKind::Picture)
                immagine = &it;
        QVERIFY(immagine);
        const QRectF r = immagine->box;
        // The picture must fit between 2 cm from the top and 2 cm from the bottom, across the full
        // page width, allowing rounding.
        QVERIFY2(QRectF(0, 2.0 - 1e-6, 29.7, 21.0 - 4.0 + 2e-6).contains(r),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
        // The shrunk picture keeps the window's 1920 : 1000 ratio.
        QVERIFY(vicino(r.width() / r.height(), 1920.0 / 1000.0, 1e-6));
        // It stays centred across the page.
        QVERIFY(vicino(r.center().x(), 29.7 / 2, 1e-6));
    }
};

// Creates the application object and runs every private slot of the test class.
QTEST_MAIN(TestUModuli)
#include "tst_UModuli.moc"
