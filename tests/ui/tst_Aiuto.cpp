/*
 * Tests the help system: the table that maps topic numbers to pages in the :/help resource folder,
 * the fall back to the contents page, the links between pages, the choice of help file by its
 * name, and the help window with its history, its contents tree and the F1 shortcut of each form.
 * init sets a recognized help file before every test and cleanup deletes the help window after it,
 * so no test inherits the window or the file another one left. The two helpers at the top read a
 * page's text and the name of the page the window shows, and need a window to exist.
 */
#include "ui/Aiuto.h"
#include "ui/MessaggioDialogo.h"
#include "core/UGlobal.h"
#include "support/AmbienteTest.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QShortcut>
#include <QSet>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {
QString leggi(const QString &percorso)
{
    // An empty string stands for a page that cannot be opened, so the callers test emptiness to
    // find a missing page.
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The page view is found by its object name in the current help window; call this only after a
// topic has been shown.
QTextBrowser *paginaAiuto() { return Aiuto::FinestraAiuto()->findChild<QTextBrowser *>("tbPagina"); }
// Only the file name of the shown URL, so "qrc:/help/vaccinazioni.html" compares as
// "vaccinazioni.html".
QString paginaMostrata() { return paginaAiuto()->source().fileName(); }
}

class TestAiuto : public QObject
{
    Q_OBJECT

private slots:
    void init() { Aiuto::ImpostaFile(QStringLiteral("/opt/velmora/VelmoraKestral.chm")); }
    // Without this a window left by an earlier test would make the checks on a missing window in
    // fileDellaGuida meaningless.
    void cleanup() { delete Aiuto::FinestraAiuto(); }

    // Every topic number the forms of the program ask for has a page of its own.
    void argomentiDelProgramma_data()
    {
        QTest::addColumn<int>("numero");
        // Number 3 is left out on purpose: argomentoSconosciutoVaAlSommario uses it as a number
        // with no page.
        for (int n : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 20, 21, 24, 26, 28, 29, 30, 32, 38,
                      46, 48, 49, 55, 60, 61, 66})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void argomentiDelProgramma()
    {
        QFETCH(int, numero);
        const Aiuto::Argomento *a = Aiuto::CercaArgomento(numero);
        QVERIFY(a);
        const QString risorsa = QStringLiteral(":/help/") + QLatin1String(a->pagina);
        const QString testo = leggi(risorsa);
        QVERIFY2(!testo.isEmpty(), qPrintable(risorsa));
        // The page's h1 must be the topic's title, escaped so that a title with &, < or a quote
        // matches its HTML form.
        QVERIFY(testo.contains(QStringLiteral("<h1>") + QString::fromUtf8(a->titolo).toHtmlEscaped() + "</h1>"));
        // The page is given as a qrc URL: ":/help/x.html" becomes "qrc:/help/x.html".
        QCOMPARE(Aiuto::PaginaArgomento(numero), QUrl("qrc" + risorsa));
    }

    void argomentoSconosciutoVaAlSommario_data()
    {
        QTest::addColumn<int>("numero");
        QTest::newRow("zero") << 0;
        QTest::newRow("negativo") << -5;
        QTest::newRow("senza pagina") << 3;
        QTest::newRow("oltre") << 9999;
    }
    void argomentoSconosciutoVaAlSommario()
    {
        QFETCH(int, numero);
        // Zero, negative, unlisted and out-of-range numbers all lead to the contents page rather
        // than to nothing.
        QCOMPARE(Aiuto::PaginaArgomento(numero), QUrl("qrc:/help/sommario.html"));
    }

    void tabellaSenzaDoppioni()
    {
        QSet<int> numeri;
        QSet<QString> pagine;
        for (const Aiuto::Argomento &a : Aiuto::Argomenti()) {
            // A repeated number or page fails at its second occurrence, with the repeated value as
            // the message.
            QVERIFY2(!numeri.contains(a.numero), qPrintable(QString::number(a.numero)));
            QVERIFY2(!pagine.contains(a.pagina), a.pagina);
            numeri.insert(a.numero);
            pagine.insert(a.pagina);
        }
        // The contents topic must be the first entry of the table.
        QCOMPARE(Aiuto::Argomenti().first().numero, Aiuto::ArgomentoSommario);
    }

    // Links between pages must not lead nowhere, and the contents page reaches every topic.
    void collegamentiFraLePagine()
    {
        // The capture stops at a quote, a "#" or a colon: "a.html#x" is checked as "a.html", and a
        // link only to an anchor of the same page ("#x") gives no match at all.
        const QRegularExpression href(QStringLiteral("href=\"([^\"#:]+)"));
        const QStringList pagine = QDir(":/help").entryList({"*.html"});
        // Each topic has a page of its own, so there are at least as many HTML files as topics.
        QVERIFY(pagine.size() >= Aiuto::Argomenti().size());
        for (const QString &p : pagine) {
            const QString testo = leggi(":/help/" + p);
            for (auto it = href.globalMatch(testo); it.hasNext();) {
                const QString destinazione = it.next().captured(1);
                QVERIFY2(QFile::exists(":/help/" + destinazione), qPrintable(p + " -> " + destinazione));
            }
        }
        const QString sommario = leggi(":/help/sommario.html");
        for (const Aiuto::Argomento &a : Aiuto::Argomenti())
            if (a.numero != Aiuto::ArgomentoSommario)
                QVERIFY2(sommario.contains(QStringLiteral("href=\"%1\"").arg(a.pagina)), a.pagina);
    }

    void fileDellaGuida_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("conosciuto");
        QTest::addColumn<QString>("titolo");
        // The file is recognized whatever its case and with or without a folder; an unknown name
        // keeps the title of the edition the executable's path names, set at the start of the
        // test.
        QTest::newRow("kestral") << "/opt/velmora/VelmoraKestral.chm" << true << "Guida di Velmora Kestral";
        QTest::newRow("orlanda maiuscole") << "/opt/velmora/VELMORAORLANDA.CHM" << true << "Guida di Velmora Orlanda";
        QTest::newRow("senza cartella") << "VelmoraOrlanda.chm" << true << "Guida di Velmora Orlanda";
        QTest::newRow("altro file") << "/opt/velmora/Altro.chm" << false << "Guida di Velmora Kestral";
    }
    void fileDellaGuida()
    {
        QFETCH(QString, file);
        QFETCH(bool, conosciuto);
        QFETCH(QString, titolo);
        ImpostaPercorsoEseguibile(QStringLiteral("/opt/velmora/velmora-kestral"));
        // Records the messages shown during the test, so the error for an unknown file can be
        // counted and read.
        RispostaMessaggi risposte;
        Aiuto::ImpostaFile(file);
        // An unknown file gives no pages folder, MostraArgomento returns false, exactly one error
        // message naming the file is shown and no help window is built.
        QCOMPARE(Aiuto::CartellaPagine(), conosciuto ? QStringLiteral(":/help") : QString());
        QCOMPARE(Aiuto::TitoloFinestra(), titolo);
        QCOMPARE(Aiuto::MostraArgomento(28), conosciuto);
        QCOMPARE(risposte.mostrati().size(), conosciuto ? 0 : 1);
        if (!conosciuto) {
            QCOMPARE(risposte.mostrati().first().tipo, int(mtErrore));
            QVERIFY(risposte.mostrato("Altro.chm"));
            QVERIFY(!Aiuto::FinestraAiuto());
        }
    }

    void fileNonImpostatoSegueLEdizione()
    {
        // With no file set, File() follows the executable path set after this call: changing the
        // path changes the file.
        Aiuto::ImpostaFile(QString());
        ImpostaPercorsoEseguibile(QStringLiteral("/opt/velmora/velmora-orlanda"));
        QCOMPARE(Aiuto::File(), QStringLiteral("VelmoraOrlanda.chm"));
        ImpostaPercorsoEseguibile(QStringLiteral("/opt/velmora/velmora-kestral"));
        QCOMPARE(Aiuto::File(), QStringLiteral("VelmoraKestral.chm"));
        QCOMPARE(Aiuto::CartellaPagine(), QStringLiteral(":/help"));
    }

    void finestraConCronologiaESommario()
    {
        QVERIFY(Aiuto::MostraArgomento(Aiuto::ArgomentoFinestraPrincipale));
        QWidget *f = Aiuto::FinestraAiuto();
        QVERIFY(f && f->isVisible());
        QCOMPARE(paginaMostrata(), QStringLiteral("finestra_principale.html"));
        // The main window's page is checked by its text, not only by its name.
        QVERIFY(paginaAiuto()->toPlainText().contains("Ctrl+P"));
        auto *sommario = f->findChild<QTreeWidget *>("tvSommario");
        // The contents tree selects the entry of the page being shown.
        QCOMPARE(sommario->currentItem()->text(0), QStringLiteral("La finestra principale"));

        // A second topic reuses the same window and can be left with "Indietro".
        QVERIFY(Aiuto::MostraArgomento(30));
        // The same window object is reused for the second topic.
        QCOMPARE(Aiuto::FinestraAiuto(), f);
        QCOMPARE(paginaMostrata(), QStringLiteral("gestione_pazienti.html"));
        auto *indietro = f->findChild<QToolButton *>("btIndietro");
        QVERIFY(indietro->isEnabled());
        indietro->click();
        QCOMPARE(paginaMostrata(), QStringLiteral("finestra_principale.html"));
        // After going back, "Avanti" becomes available to return to the later page.
        QVERIFY(f->findChild<QToolButton *>("btAvanti")->isEnabled());

        f->findChild<QToolButton *>("btSommario")->click();
        QCOMPARE(paginaMostrata(), QStringLiteral("sommario.html"));

        // A click in the contents list opens that topic.
        const QList<QTreeWidgetItem *> voci = sommario->findItems("Vaccinazioni", Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(voci.size(), 1);
        // Emitting the signal stands for a click on the entry, with no mouse position needed.
        emit sommario->itemClicked(voci.first(), 0);
        QCOMPARE(paginaMostrata(), QStringLiteral("vaccinazioni.html"));
    }

    void pulsanteAiutoDeiMessaggi()
    {
        // The messages' help button needs this to be set before it can be called; topic 26 opens
        // the exemptions page.
        QVERIFY(Messaggi::ApriAiuto);
        Messaggi::ApriAiuto(26);
        QVERIFY(Aiuto::FinestraAiuto());
        QCOMPARE(paginaMostrata(), QStringLiteral("esenzioni.html"));
    }

    // Opened from a modal dialog the help window must be usable, and it must
    // outlive the dialog.
    void aiutoDaUnDialogoModale()
    {
        QDialog dialogo;
        QWidget *padreDurante = nullptr;
        // Posted with a zero delay, the lambda runs inside the modal dialog's event loop, while
        // exec is still running.
        QTimer::singleShot(0, &dialogo, [&] {
            Aiuto::MostraArgomento(49);
            padreDurante = Aiuto::FinestraAiuto()->parentWidget();
            dialogo.accept();
        });
        dialogo.exec();
        // While the dialog is open the help window is its child; once exec returns it has no
        // parent and is still shown, so it is not destroyed with the dialog at the end of this
        // function.
        QCOMPARE(padreDurante, &dialogo);
        QWidget *f = Aiuto::FinestraAiuto();
        QVERIFY(f);
        QVERIFY(!f->parentWidget());
        QVERIFY(f->isVisible());
        QCOMPARE(paginaMostrata(), QStringLiteral("preferenze.html"));
    }

    void argomentoDiUnaForm()
    {
        QDialog dialogo;
        auto *campo = new QLineEdit(&dialogo);
        Aiuto::ImpostaArgomento(&dialogo, 49);
        // Setting the same topic twice must not add a second shortcut: exactly one is counted
        // below.
        Aiuto::ImpostaArgomento(&dialogo, 49);
        // A widget inside the form gets the topic of the form that holds it.
        QCOMPARE(Aiuto::ArgomentoDi(campo), 49);
        QCOMPARE(dialogo.findChildren<QShortcut *>().size(), 1);

        // A form inside the main window only carries its topic: F1 there is the main window's.
        QWidget figlio(&dialogo);
        Aiuto::ImpostaArgomento(&figlio, 55);
        QCOMPARE(Aiuto::ArgomentoDi(&figlio), 55);
        // A widget that is not a window gets no shortcut of its own, and a null widget has topic
        // 0.
        QCOMPARE(figlio.findChildren<QShortcut *>().size(), 0);
        QCOMPARE(Aiuto::ArgomentoDi(nullptr), 0);

        // Emitting the shortcut's signal stands for pressing the key on the dialog.
        emit dialogo.findChild<QShortcut *>()->activated();
        QVERIFY(Aiuto::FinestraAiuto());
        QCOMPARE(paginaMostrata(), QStringLiteral("preferenze.html"));
    }
};

QTEST_MAIN(TestAiuto)
#include "tst_Aiuto.moc"
