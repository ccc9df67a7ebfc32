/*
 * Tests the page writer and the print calls built on it. Each test builds pages in centimetres
 * through a PageWriter. It then either paints them into an image with DrawPage and samples pixels,
 * or writes a PDF through WritePdf or PrintDocument and reads word boxes, in points, back with the
 * poppler tools. The later tests drive the shared print document (IniziaStampa, Scrittore,
 * SalvaPDF, StampaSuStampante, AnteprimaStampa) with scripted message answers and a replaced file
 * chooser. cleanup resets both after every test, so no document or chooser carries over. All files
 * go into one temporary directory owned by the test object.
 */
#include "print/PageRenderer.h"
#include "print/PageWriter.h"
#include "print/Stampa.h"
#include "ui/AnteprimaStampa.h"
#include "support/AmbienteTest.h"
#include "support/FileProva.h"

#include <QDialog>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
// Every expected PDF coordinate is a centimetre value times this, e.g. a word drawn at 2 cm must
// start near 2 * Pt points.
constexpr double Pt = PuntiPerCm;   // 1 cm in points

// Runs pdfinfo on the file and returns the text after "campo:" on the first line that starts with
// it, trimmed. When no line matches, the result is an empty string, so a comparison fails instead
// of crashing.
QString campoPdfinfo(const QString &file, const QString &campo)
{
    const QStringList righe = esegui(QStringLiteral("pdfinfo"), {file}).split(QLatin1Char('\n'));
    for (const QString &r : righe)
        if (r.startsWith(campo + QLatin1Char(':')))
            return r.mid(campo.size() + 1).trimmed();
    return {};
}



// A page drawn into an image at the given resolution, white background.
QImage disegna(const Page &pagina, double dpi)
{
    // Pixels per centimetre: at 100 dpi about 39.37, so a 10 cm page becomes qCeil(393.7) = 394
    // pixels wide.
    const double perCm = dpi / 2.54;
    QImage img(qCeil(pagina.size.width() * perCm), qCeil(pagina.size.height() * perCm), QImage::Format_RGB32);
    // The physical resolution is set to the same dpi so that font sizes in points, which QPainter
    // scales by the device's resolution, come out at their real size on this image.
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    // Unpainted pixels must read as white, because the tests compare sampled colours against
    // Qt::white.
    img.fill(Qt::white);
    QPainter p(&img);
    // The same scale on both axes, so centimetres map to square pixels.
    DrawPage(p, pagina, perCm, perCm);
    return img;
}

// Share of dark pixels inside an area given in centimetres.
double scuri(const QImage &img, const QRectF &cm, double dpi)
{
    const double perCm = dpi / 2.54;
    // The centimetre area becomes a pixel rectangle clipped to the image, so an area reaching past
    // the page only counts the pixels that exist.
    const QRect r = QRectF(cm.x() * perCm, cm.y() * perCm, cm.width() * perCm, cm.height() * perCm).toRect()
                        .intersected(img.rect());
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
    // inclusive bounds.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(img.pixel(x, y)) < 128;
    // An area wholly outside the image gives 0 instead of dividing by zero.
    return r.isEmpty() ? 0 : double(n) / (r.width() * r.height());
}

// Chooses which output path scriviPdf takes for the same pages.
enum Dispositivo { PdfWriter, Stampante };
}

// Qt Test runs each private slot as a test, and each slot ending in _data supplies the rows for
// the slot of the same name.
class TestPageWriter : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of a file inside the temporary directory, so no test writes outside it.
    QString file(const QString &nome) const { return m_dir.filePath(nome); }

    // The PdfWriter route calls WritePdf directly. The other route sends the pages through
    // PrintDocument to a high-resolution QPrinter set to PDF output, so both produce a file that
    // the same checks can read.
    bool scriviPdf(const PageWriter &w, const QString &nome, Dispositivo d = PdfWriter)
    {
        if (d == PdfWriter)
            return WritePdf(w, nome);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(nome);
        return PrintDocument(w, printer);
    }

private slots:
    void initTestCase()
    {
        // Without the temporary directory no test could write its files, so the whole run stops
        // here.
        QVERIFY(m_dir.isValid());
        // The PDF checks read text back with the poppler tools, so a missing pdftotext stops the
        // run up front instead of failing each test.
        QVERIFY2(QProcess::execute(QStringLiteral("pdftotext"), {QStringLiteral("-v")}) == 0,
                 "pdftotext is needed (poppler-utils)");
    }

    // Runs after every test. It puts back the default file chooser and calls
    // StampaSuStampante(false), which frees any document a test left open without printing it.
    void cleanup()
    {
        Stampa::ImpostaSceltaFile(nullptr);
        (void)StampaSuStampante(false);
    }

    void famiglieCaratteri_data()
    {
        // Rows map a requested family to the one expected here. Case and surrounding blanks must
        // not matter, and an unknown family comes back unchanged.
        QTest::addColumn<QString>("windows");
        QTest::addColumn<QString>("qui");
        QTest::newRow("times") << "Times New Roman" << "Liberation Serif";
        QTest::newRow("times come nei moduli") << "Times new Roman" << "Liberation Serif";
        QTest::newRow("arial") << " Arial " << "Liberation Sans";
        QTest::newRow("courier") << "Courier New" << "Liberation Mono";
        QTest::newRow("altro") << "DejaVu Sans" << "DejaVu Sans";
    }
    void famiglieCaratteri()
    {
        QFETCH(QString, windows);
        QFETCH(QString, qui);
        QCOMPARE(MapFontFamily(windows), qui);
    }

    // The same page through the PDF writer and through a printer in full-page mode:
    // texts sit where they were drawn, whatever margins the device would keep.
    void testiAllePosizioni_data()
    {
        QTest::addColumn<int>("dispositivo");
        QTest::newRow("pdf") << int(PdfWriter);
        QTest::newRow("stampante") << int(Stampante);
    }
    // The left-aligned word's left edge must be at 2 cm, the right-aligned word's right edge at 19
    // cm and the centred word's midpoint at 10.5 cm, all within 0.3 pt. Since y is the baseline, a
    // word's box bottom is the baseline plus the font's descent.
    void testiAllePosizioni()
    {
        QFETCH(int, dispositivo);
        PageWriter w;
        w.setFont(QStringLiteral("Arial"), 12);
        w.text(2.0, 3.0, QStringLiteral("Cognome"));
        w.text(19.0, 3.0, QStringLiteral("ROSSI MARIO"), Qt::AlignRight);
        w.text(10.5, 6.0, QStringLiteral("Centrato"), Qt::AlignHCenter);
        // Width in centimetres as the writer measures it, later compared with the width of the
        // word box in the PDF.
        const double larghezza = w.textWidth(QStringLiteral("Cognome"));
        const QString pdf = file(QStringLiteral("posizioni.pdf"));
        QVERIFY(scriviPdf(w, pdf, Dispositivo(dispositivo)));

        const auto pagine = leggiPdf(pdf);
        QCOMPARE(pagine.size(), 1);
        const PaginaPdf &p = pagine.first();
        // Liberation Sans reaches 0.212 of its size below the baseline.
        const double discesa = 0.212 * 12;
        const Parola *cognome = p.cerca(QStringLiteral("Cognome"));
        QVERIFY(cognome);
        QVERIFY2(qAbs(cognome->xMin - 2.0 * Pt) < 0.3, qPrintable(QString::number(cognome->xMin)));
        QVERIFY2(qAbs(cognome->yMax - (3.0 * Pt + discesa)) < 0.3, qPrintable(QString::number(cognome->yMax)));
        QVERIFY(qAbs((cognome->xMax - cognome->xMin) - larghezza * Pt) < 0.3);
        const Parola *rossi = p.cerca(QStringLiteral("ROSSI"));
        const Parola *mario = p.cerca(QStringLiteral("MARIO"));
        QVERIFY(rossi && mario);
        QVERIFY2(qAbs(mario->xMax - 19.0 * Pt) < 0.3, qPrintable(QString::number(mario->xMax)));
        // Both texts were drawn at 3 cm, so their box bottoms must agree within 0.1 pt.
        QVERIFY(qAbs(rossi->yMax - cognome->yMax) < 0.1);
        const Parola *centrato = p.cerca(QStringLiteral("Centrato"));
        QVERIFY(centrato);
        QVERIFY(qAbs((centrato->xMin + centrato->xMax) / 2 - 10.5 * Pt) < 0.3);
    }

    void formatoPagina_data()
    {
        QTest::addColumn<double>("larghezza");
        QTest::addColumn<double>("altezza");
        QTest::addColumn<bool>("orizzontale");
        QTest::addColumn<double>("attesaL");
        QTest::addColumn<double>("attesaA");
        // A zero size keeps the default page, A4 portrait: 595.28 x 841.89 pt. The landscape row
        // swaps the two values.
        QTest::newRow("A4") << 0.0 << 0.0 << false << 595.28 << 841.89;
        QTest::newRow("A4 orizzontale") << 0.0 << 0.0 << true << 841.89 << 595.28;
        QTest::newRow("20,3 x 10,2") << 20.3 << 10.2 << false << 20.3 * Pt << 10.2 * Pt;
        QTest::newRow("ricetta 19,7 x 15,2") << 19.7 << 15.2 << false << 19.7 * Pt << 15.2 * Pt;
    }
    void formatoPagina()
    {
        QFETCH(double, larghezza);
        QFETCH(double, altezza);
        QFETCH(bool, orizzontale);
        QFETCH(double, attesaL);
        QFETCH(double, attesaA);
        PageWriter w;
        // Only rows with a width set a custom size; the others keep the default.
        if (larghezza > 0)
            w.setPageSize(larghezza, altezza);
        if (orizzontale)
            w.setOrientation(QPageLayout::Landscape);
        w.setFont(QStringLiteral("Arial"), 12);
        // Near the bottom, where a wrong page height would show most.
        const double y = w.pageHeight() - 1.0;
        w.text(1.0, y, QStringLiteral("Fondo"));
        const QString pdf = file(QStringLiteral("formato.pdf"));
        QVERIFY(WritePdf(w, pdf));

        const auto pagine = leggiPdf(pdf);
        QCOMPARE(pagine.size(), 1);
        // Page sizes are stored in whole points.
        QVERIFY2(qAbs(pagine[0].larghezza - attesaL) < 1.0, qPrintable(QString::number(pagine[0].larghezza)));
        QVERIFY2(qAbs(pagine[0].altezza - attesaA) < 1.0, qPrintable(QString::number(pagine[0].altezza)));
        const Parola *fondo = pagine[0].cerca(QStringLiteral("Fondo"));
        QVERIFY(fondo);
        // Same check as for positions: baseline in points plus the 12 pt descent.
        QVERIFY2(qAbs(fondo->yMax - (y * Pt + 0.212 * 12)) < 0.3, qPrintable(QString::number(fondo->yMax)));
    }

    void piuPagine()
    {
        PageWriter w;
        // Third argument true sets bold. The later pages set no font of their own.
        w.setFont(QStringLiteral("Times New Roman"), 14, true);
        w.text(2, 2, QStringLiteral("Primo"));
        // The size in force when newPage is called becomes the size of the page it opens: the
        // second page must be 10.2 cm tall and the third 29.7 cm.
        w.setPageSize(20.3, 10.2);
        w.newPage();
        w.text(2, 2, QStringLiteral("Secondo"));
        w.setPageSize(21.0, 29.7);
        w.newPage();
        w.text(2, 2, QStringLiteral("Terzo"));
        // Three pages exist in the writer before anything is written out.
        QCOMPARE(w.pages().size(), size_t(3));
        const QString pdf = file(QStringLiteral("pagine.pdf"));
        QVERIFY(WritePdf(w, pdf));

        const auto pagine = leggiPdf(pdf);
        QCOMPARE(pagine.size(), 3);
        const QStringList parole{QStringLiteral("Primo"), QStringLiteral("Secondo"), QStringLiteral("Terzo")};
        for (int i = 0; i < 3; ++i) {
            // Each page carries exactly its one word, starting at 2 cm.
            QCOMPARE(pagine[i].parole.size(), 1);
            QCOMPARE(pagine[i].parole[0].testo, parole[i]);
            QVERIFY(qAbs(pagine[i].parole[0].xMin - 2 * Pt) < 0.3);
        }
        QVERIFY(qAbs(pagine[1].altezza - 10.2 * Pt) < 1.0);
        QVERIFY(qAbs(pagine[2].altezza - 29.7 * Pt) < 1.0);
    }

    void metadatiEFontIncorporati()
    {
        PageWriter w;
        w.setFont(QStringLiteral("Times New Roman"), 10);
        w.text(2, 2, QStringLiteral("Prova"));
        const QString pdf = file(QStringLiteral("metadati.pdf"));
        QVERIFY(WritePdf(w, pdf));
        // pdfinfo must report the same expected name as both Creator and Producer, and a single
        // page.
        QCOMPARE(campoPdfinfo(pdf, QStringLiteral("Creator")), QStringLiteral("Velmora Kestral"));
        QCOMPARE(campoPdfinfo(pdf, QStringLiteral("Producer")), QStringLiteral("Velmora Kestral"));
        QCOMPARE(campoPdfinfo(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
        // Times New Roman is mapped to Liberation Serif, and exactly one pdffonts line must name
        // it. The " yes " with blanks around it matches the embedded column of that line.
        const QStringList font = esegui(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n')).filter(
            QStringLiteral("LiberationSerif"));
        QCOMPARE(font.size(), 1);
        QVERIFY2(font[0].contains(QLatin1String(" yes ")), qPrintable(font[0]));
        // The rewritten document information must leave the file readable.
        QCOMPARE(leggiPdf(pdf).value(0).parole.value(0).testo, QStringLiteral("Prova"));
    }

    void testoACapoNelRiquadro()
    {
        PageWriter w;
        w.setFont(QStringLiteral("Arial"), 10);
        // A 4 cm wide, 3 cm tall box at (3, 4) cm, too narrow for the eleven words on one line.
        const QRectF box(3.0, 4.0, 4.0, 3.0);
        w.textBox(box, QStringLiteral("uno due tre quattro cinque sei sette otto nove dieci undici"));
        const QString pdf = file(QStringLiteral("riquadro.pdf"));
        QVERIFY(WritePdf(w, pdf));
        const auto parole = leggiPdf(pdf).value(0).parole;
        QCOMPARE(parole.size(), 11);
        QSet<int> righe;
        // Every word must stay within the box's left and right edges and start below its top.
        // Distinct rounded box bottoms count the printed lines.
        for (const Parola &p : parole) {
            QVERIFY(p.xMin >= box.left() * Pt - 0.3);
            QVERIFY2(p.xMax <= box.right() * Pt + 0.3, qPrintable(p.testo));
            QVERIFY(p.yMin >= box.top() * Pt - 0.3);
            righe.insert(qRound(p.yMax));
        }
        // At least two distinct lines shows that the text wrapped.
        QVERIFY(righe.size() >= 2);
    }

    // Shapes land on the pixels their centimetres give.
    void disegnoInImmagine()
    {
        PageWriter w;
        // A 10 x 10 cm page, painted at 100 dpi into a 394 x 394 pixel image.
        w.setPageSize(10, 10);
        // A 0.1 cm pen is about 3.9 pixels at 100 dpi, so a point 0.5 cm below the line is clear
        // of it.
        w.setPen(Qt::black, 0.1);
        w.line(1, 1, 9, 1);
        w.rectangle(QRectF(1, 3, 3, 2), QColor(Qt::blue));
        QImage rosso(10, 10, QImage::Format_RGB32);
        rosso.fill(Qt::red);
        w.picture(QRectF(6, 3, 3, 2), rosso);
        // A null image adds no item, so the page holds only the line, the rectangle and the red
        // picture.
        w.picture(QRectF(6, 6, 3, 2), QImage());   // nothing to draw
        QCOMPARE(w.currentPage().items.size(), size_t(3));

        const QImage img = disegna(w.currentPage(), 100);
        // Centimetres to pixel indexes at 100 dpi, e.g. (5, 1) cm becomes pixel (197, 39), on the
        // line drawn at y = 1 cm.
        const auto punto = [&](double x, double y) { return img.pixelColor(qRound(x * 100 / 2.54), qRound(y * 100 / 2.54)); };
        QCOMPARE(punto(5, 1), QColor(Qt::black));
        QCOMPARE(punto(5, 1.5), QColor(Qt::white));
        QCOMPARE(punto(2.5, 4), QColor(Qt::blue));
        // The rectangle's left edge at x = 1 cm is drawn with the current black pen.
        QCOMPARE(punto(1.0, 4), QColor(Qt::black));   // the outline
        QCOMPARE(punto(7.5, 4), QColor(Qt::red));
        // Where the null picture would have gone, the page stays white.
        QCOMPARE(punto(7.5, 7), QColor(Qt::white));
    }

    void codiceABarre()
    {
        PageWriter w;
        const QRectF box(2.0, 2.0, 4.0, 0.7);
        // Lower-case input is accepted, and the item stores the text in upper case.
        QVERIFY(w.barcode39(box, QStringLiteral("ab12")));
        QCOMPARE(w.currentPage().items.size(), size_t(1));
        const PageItem &it = w.currentPage().items.front();
        QCOMPARE(it.kind, ItemKind::Barcode);
        QCOMPARE(it.text, QStringLiteral("AB12"));
        QCOMPARE(it.box, box);
        // No caption is added unless it is asked for.
        QVERIFY(it.caption.isEmpty());
        // Start and stop characters around the text, five bars each.
        QCOMPARE(it.bars.size(), size_t(5 * 6));
        double stretta = 1, larga = 0;
        for (const BarSpan &b : it.bars) {
            // Bar positions and widths are fractions of the box width, so every bar must lie
            // within 0 to 1.
            QVERIFY(b.x >= 0 && b.x + b.width <= 1 + 1e-9);
            stretta = qMin(stretta, b.width);
            larga = qMax(larga, b.width);
        }
        // Exactly two bar widths occur, the wide one twice the narrow one.
        QVERIFY(qAbs(larga / stretta - 2.0) < 1e-6);
        // The first bar starts at the box's left edge and the last one ends at its right edge, so
        // the bars fill the whole width.
        QVERIFY(qAbs(it.bars.front().x) < 1e-9);
        QVERIFY(qAbs(it.bars.back().x + it.bars.back().width - 1) < 1e-9);

        const QImage img = disegna(w.currentPage(), 300);
        // At 300 dpi the bars must darken between 30 % and 70 % of the box.
        const double dentro = scuri(img, box, 300);
        QVERIFY2(dentro > 0.3 && dentro < 0.7, qPrintable(QString::number(dentro)));
        // Nothing dark may appear above 1.9 cm, below 2.8 cm or right of 6.1 cm: the bars stay
        // inside the 2..6 x 2..2.7 cm box, with a 0.1 cm margin.
        QCOMPARE(scuri(img, QRectF(0, 0, 21, 1.9), 300), 0.0);
        QCOMPARE(scuri(img, QRectF(0, 2.8, 21, 5), 300), 0.0);
        QCOMPARE(scuri(img, QRectF(6.1, 0, 10, 10), 300), 0.0);
    }

    void codiceABarreLeggibile()
    {
        PageWriter w;
        w.setFont(QStringLiteral("Arial"), 8);
        const QRectF box(2.0, 2.0, 5.0, 1.5);
        // Third argument true asks for a readable caption under the bars.
        QVERIFY(w.barcode39(box, QStringLiteral("RSSMRA"), true));
        // The caption shows the text between asterisks.
        QCOMPARE(w.currentPage().items.front().caption, QStringLiteral("*RSSMRA*"));
        const QString pdf = file(QStringLiteral("codice.pdf"));
        QVERIFY(WritePdf(w, pdf));
        const Parola *testo = leggiPdf(pdf).value(0).cerca(QStringLiteral("*RSSMRA*"));
        QVERIFY(testo);
        // The caption must sit inside the box, below its upper 0.5 cm where the bars are, and
        // between its left and right edges.
        QVERIFY(testo->yMax <= box.bottom() * Pt + 0.3);
        QVERIFY(testo->yMin > box.top() * Pt + 0.5 * Pt);
        QVERIFY(testo->xMin > box.left() * Pt && testo->xMax < box.right() * Pt);
    }

    void codiceABarreDimensioni_data()
    {
        QTest::addColumn<QRectF>("chiesto");
        QTest::addColumn<QSizeF>("atteso");
        // "AB12" is 77 narrow bars wide with its start and stop characters.
        const double naturale = 77 * 0.0254;
        QTest::newRow("tutto dato") << QRectF(1, 1, 4, 0.7) << QSizeF(4, 0.7);
        // A zero width with a height of 1.27 cm, twice the natural 0.635 cm, gives twice the
        // natural width: 3.9116 cm.
        QTest::newRow("larghezza dall'altezza") << QRectF(1, 1, 0, 1.27) << QSizeF(2 * naturale, 1.27);
        // A zero height with half the natural width gives half the natural height: 0.3175 cm.
        QTest::newRow("altezza dalla larghezza") << QRectF(1, 1, naturale / 2, 0) << QSizeF(naturale / 2, 0.3175);
        // Both sides zero give the natural size: 1.9558 x 0.635 cm.
        QTest::newRow("naturale") << QRectF(1, 1, 0, 0) << QSizeF(naturale, 0.635);
    }
    void codiceABarreDimensioni()
    {
        QFETCH(QRectF, chiesto);
        QFETCH(QSizeF, atteso);
        PageWriter w;
        QVERIFY(w.barcode39(chiesto, QStringLiteral("AB12")));
        const QRectF box = w.currentPage().items.front().box;
        // Only the size is derived; the top-left corner always stays where it was asked.
        QCOMPARE(box.topLeft(), chiesto.topLeft());
        QVERIFY2(qAbs(box.width() - atteso.width()) < 1e-6 && qAbs(box.height() - atteso.height()) < 1e-6,
                 qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));
    }

    void codiceABarreNonStampabile_data()
    {
        QTest::addColumn<QString>("testo");
        // Empty, blank, accented and symbol texts are all refused: the call returns false and adds
        // no item.
        QTest::newRow("vuoto") << "";
        QTest::newRow("solo spazi") << "   ";
        QTest::newRow("accentato") << "PERCHÉ";
        QTest::newRow("simbolo") << "A#B";
    }
    void codiceABarreNonStampabile()
    {
        QFETCH(QString, testo);
        PageWriter w;
        QVERIFY(!w.barcode39(QRectF(1, 1, 4, 0.7), testo));
        QVERIFY(w.currentPage().items.empty());
    }

    void salvaPDFSovrascrittura_data()
    {
        QTest::addColumn<int>("risposta");
        QTest::newRow("no") << int(mrNo);
        QTest::newRow("si") << int(mrYes);
    }
    void salvaPDFSovrascrittura()
    {
        QFETCH(int, risposta);
        // Answers the overwrite question with the row's choice and records every message shown.
        RispostaMessaggi risposte;
        risposte.rispondi(QStringLiteral("Il file esiste già"), risposta);
        const QString pdf = file(QStringLiteral("esistente.pdf"));
        QVERIFY(scrivi(pdf, "vecchio contenuto"));
        // Opens the shared document that Scrittore then returns.
        IniziaStampa();
        Scrittore()->text(2, 2, QStringLiteral("Nuovo"));

        // Saving over an existing file asks exactly once, with a Yes/No confirmation, and succeeds
        // only on Yes.
        QCOMPARE(SalvaPDF(pdf), risposta == mrYes);
        QCOMPARE(risposte.mostrati().size(), 1);
        const MessaggioMostrato m = risposte.mostrati().first();
        QCOMPARE(m.testo, QStringLiteral("Il file esiste già. Vuoi sovrascriverlo ? "));
        QCOMPARE(m.tipo, int(mtConferma));
        QCOMPARE(m.pulsanti, mbYesNo);
        if (risposta == mrNo) {
            // On No the old file stays byte for byte.
            QCOMPARE(leggi(pdf), QByteArray("vecchio contenuto"));
            QVERIFY(Scrittore());   // nothing rendered, the document is still there
        } else {
            QVERIFY(leggi(pdf).startsWith("%PDF"));
            QCOMPARE(leggiPdf(pdf).value(0).parole.value(0).testo, QStringLiteral("Nuovo"));
            // On Yes the file becomes a PDF with the new text, and the shared document is
            // released.
            QVERIFY(!Scrittore());
        }
    }

    void salvaPDFSceltaDelFile_data()
    {
        QTest::addColumn<bool>("scelto");
        QTest::newRow("scelto") << true;
        QTest::newRow("annullato") << false;
    }
    void salvaPDFSceltaDelFile()
    {
        QFETCH(bool, scelto);
        RispostaMessaggi risposte;
        const QString pdf = file(QStringLiteral("scelto.pdf"));
        // With no file there, the overwrite question can never come up, so no message may be shown
        // in either row.
        QFile::remove(pdf);
        QStringList chiesto;
        // Captures chiesto and scelto by reference. An empty return stands for a cancelled choice;
        // cleanup removes this chooser again.
        Stampa::ImpostaSceltaFile([&](const QString &titolo, const QString &suffisso, const QString &filtro) {
            chiesto << titolo << suffisso << filtro;
            return scelto ? pdf : QString();
        });
        IniziaStampa();
        Scrittore()->text(2, 2, QStringLiteral("Scelto"));
        // Without a path SalvaPDF asks the chooser for one, with this title, suffix and filter. A
        // cancelled choice returns false, writes nothing and keeps the document.
        QCOMPARE(SalvaPDF(), scelto);
        QCOMPARE(chiesto, QStringList({"Salva in PDF", "pdf", "Pdf file (*.pdf *.Pdf)"}));
        QCOMPARE(QFile::exists(pdf), scelto);
        QCOMPARE(Scrittore() == nullptr, scelto);
        QVERIFY(risposte.mostrati().isEmpty());
    }

    void salvaPDFNonScrivibile()
    {
        RispostaMessaggi risposte;
        const QString nonCartella = file(QStringLiteral("un file"));
        QVERIFY(scrivi(nonCartella, "x"));
        // A path under an existing regular file, so the save cannot create its folder.
        const QString pdf = nonCartella + QStringLiteral("/report.pdf");
        IniziaStampa();
        Scrittore()->text(2, 2, QStringLiteral("Perso"));
        // The failure returns false with one error message, creates nothing and leaves the
        // blocking file's content as it was.
        QVERIFY(!SalvaPDF(pdf));
        QCOMPARE(risposte.mostrati().size(), 1);
        QVERIFY(risposte.mostrati().first().testo.startsWith(QLatin1String("Impossibile salvare il report in PDF")));
        QCOMPARE(risposte.mostrati().first().tipo, int(mtErrore));
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(leggi(nonCartella), QByteArray("x"));
    }

    void stampaSenzaDocumentoOSenzaStampa()
    {
        IniziaStampa();
        QVERIFY(Scrittore());
        QVERIFY(StampaSuStampante(false));   // not asked to print: only freed
        QVERIFY(!Scrittore());
        // The first call already freed the document, so there is nothing left to print.
        QVERIFY(!StampaSuStampante(true));   // nothing to print is not a success
    }

    void selezioneStampanteSconosciuta()
    {
        const QString prima = StampanteCorrente();
        // An unknown printer name is refused, and the current printer stays the one selected
        // before.
        QVERIFY(!SelezionaStampanteCorrente(QStringLiteral("Stampante che non esiste 4711")));
        QCOMPARE(StampanteCorrente(), prima);
    }

    void anteprima()
    {
        IniziaStampa();
        Scrittore()->text(2, 2, QStringLiteral("Uno"));
        Scrittore()->newPage();
        Scrittore()->text(2, 2, QStringLiteral("Due"));
        // AnteprimaStampa blocks in a modal dialog. A timer every 20 ms looks for that dialog,
        // records its object name and the preview's page count, then rejects it so that the call
        // returns.
        int pagine = -1;
        QString nome;
        QTimer controllo;
        int tentativi = 0;
        QObject::connect(&controllo, &QTimer::timeout, [&] {
            auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // Gives up after 100 ticks without a dialog. The same counter also bounds the wait for
            // the page count below.
            if (!dlg && ++tentativi < 100)
                return;
            if (dlg) {
                nome = dlg->objectName();
                if (auto *w = dlg->findChild<QPrintPreviewWidget *>())
                    pagine = w->pageCount();
                // Waits, within the same budget, until the preview reports its pages before
                // closing the dialog.
                if (pagine <= 0 && ++tentativi < 100)
                    return;
                dlg->reject();
            }
            controllo.stop();
        });
        controllo.start(20);
        AnteprimaStampa();
        QCOMPARE(nome, QStringLiteral("frmPreview"));
        QCOMPARE(pagine, 2);
        // Closing the preview releases the shared document.
        QVERIFY(!Scrittore());
    }
};

// Creates the application object and runs every private slot of the test class.
QTEST_MAIN(TestPageWriter)
#include "tst_PageWriter.moc"
