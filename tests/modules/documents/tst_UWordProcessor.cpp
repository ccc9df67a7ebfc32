#include "modules/documents/UWordProcessor.h"
#include "print/ModelliTesto.h"
#include "support/AmbienteTest.h"
#include "ui/MessaggioDialogo.h"

#include <QAction>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

// The word processor keeps every field's tag through loading, typing and saving, so
// that a template edited there still fills.
class TestWordProcessor : public QObject
{
    Q_OBJECT

    static QStringList tag(const QTextDocument &d)
    {
        QStringList t;
        for (const CampoTesto &c : ModelliTesto::Campi(d))
            t << c.Nome;
        return t;
    }
    static void scrivi(TfrmWordProcessor &w, int posizione, const QString &testo)
    {
        QTextCursor c = w.Testo()->textCursor();
        c.setPosition(posizione);
        w.Testo()->setTextCursor(c);
        QTest::keyClicks(w.Testo(), testo);
    }

private slots:
    // A page's height where the screen has it, else the work area: the window and its
    // title bar never go below the bottom of a low screen.
    void dentroLoSchermo()
    {
        TfrmWordProcessor f;
        const QRect area = f.screen()->availableGeometry();
        QVERIFY2(f.height() + TfrmWordProcessor::MargineTitolo <= area.height(),
                 qPrintable(QStringLiteral("%1 su %2").arg(f.height()).arg(area.height())));
        QVERIFY(area.contains(f.geometry()));
        QCOMPARE(f.height(), qMin(900, area.height() - TfrmWordProcessor::MargineTitolo));
    }

    void campiAttraversoLeModifiche()
    {
        QTemporaryDir cartella;
        const QString file = cartella.filePath("Certificato di buona salute.rvf");
        {
            QTextDocument d;
            d.setHtml("<p>Si certifica che <a href=\"campo:«nome paziente»\">[nome]</a> "
                      "<a href=\"campo:«cognome paziente»\">[cognome]</a> gode di buona salute.</p>");
            QVERIFY(ModelliTesto::Salva(d, file));
        }
        TfrmWordProcessor w;
        w.show();
        QVERIFY(w.Apri(file));
        QVERIFY(w.windowTitle().startsWith("VelmoraWordProcessor"));
        QCOMPARE(tag(*w.Testo()->document()), (QStringList{"«nome paziente»", "«cognome paziente»"}));
        QVERIFY(!w.Modificato());

        // Typed before the text, inside a field's placeholder, and a field added at the end.
        scrivi(w, 0, "Io sottoscritto medico. ");
        const int dentro = w.Testo()->toPlainText().indexOf("[nome]") + 3;
        scrivi(w, dentro, "XX");
        QTextCursor fine = w.Testo()->textCursor();
        fine.movePosition(QTextCursor::End);
        w.Testo()->setTextCursor(fine);
        w.InserisciCampo("«data»");
        QTest::keyClicks(w.Testo(), " fine");
        QVERIFY(w.Modificato());
        QVERIFY(w.Salva());
        QVERIFY(!w.Modificato());

        QTextDocument letto;
        QVERIFY(ModelliTesto::Carica(letto, file));
        QCOMPARE(tag(letto), (QStringList{"«nome paziente»", "«cognome paziente»", "«data»"}));
        const QList<CampoTesto> campi = ModelliTesto::Campi(letto);
        QCOMPARE(letto.toPlainText().mid(campi[0].Inizio, campi[0].Lunghezza), QStringLiteral("[noXXme]"));
        QCOMPARE(letto.toPlainText().mid(campi[2].Inizio, campi[2].Lunghezza), QStringLiteral("[data]"));
        QVERIFY(letto.toPlainText().startsWith("Io sottoscritto medico. Si certifica che"));
        QVERIFY(letto.toPlainText().endsWith("[data] fine"));
        // Fields look as the text around them: no link look in the file's rendering.
        QTextCursor c(&letto);
        c.setPosition(campi[1].Inizio + 1);
        QVERIFY(!c.charFormat().fontUnderline());
    }

    // A file that does not exist yet is a new document, written on saving; printing
    // to PDF gives the text.
    void nuovoEPdf()
    {
        QTemporaryDir cartella;
        const QString file = cartella.filePath("Nuovo certificato.rvf");
        TfrmWordProcessor w;
        QVERIFY(w.Apri(file));
        QVERIFY(!QFile::exists(file));
        QTest::keyClicks(w.Testo(), "Certificato per lo sport non agonistico");
        QVERIFY(w.Salva());
        QVERIFY(QFile::exists(file));
        const QString pdf = cartella.filePath("nuovo.pdf");
        QVERIFY(w.EsportaPDF(pdf));
        QProcess p;
        p.start("pdftotext", {pdf, "-"});
        QVERIFY(p.waitForFinished());
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains("agonistico"));
    }

    // Leaving with changes asks; "Annulla" keeps the window and the text, "No" drops them.
    void uscitaConModifiche()
    {
        QTemporaryDir cartella;
        TfrmWordProcessor w;
        w.show();
        QVERIFY(w.Apri(cartella.filePath("Lettera.rvf")));
        QTest::keyClicks(w.Testo(), "Caro collega");
        {
            RispostaMessaggi risposte;
            risposte.rispondi("Vuoi Salvare le modifiche", mrCancel);
            QVERIFY(!w.close());
            QVERIFY(risposte.mostrato("Vuoi Salvare le modifiche"));
        }
        QVERIFY(w.isVisible());
        QCOMPARE(w.Testo()->toPlainText(), QStringLiteral("Caro collega"));
        RispostaMessaggi risposte;
        risposte.rispondi("Vuoi Salvare le modifiche", mrNo);
        QVERIFY(w.close());
        QVERIFY(!QFile::exists(cartella.filePath("Lettera.rvf")));
    }
};

QTEST_MAIN(TestWordProcessor)
#include "tst_UWordProcessor.moc"
