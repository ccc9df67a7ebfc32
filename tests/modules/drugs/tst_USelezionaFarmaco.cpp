/*
 * Drives the drug search window and the product detail sheet against the drug connection of one
 * temporary archive built for the whole run. Tests either open the form through SelezionaFarmaco,
 * answering its modal window from a callback registered before the call, or construct it directly
 * in selection or browse mode and act on child widgets found by object name. Messages the forms
 * show are captured by the archive's answer recorder, so a test checks them by their text instead
 * of clicking them away. One data-driven test renames catalogue tables for a moment so that reads
 * of the detail sheet fail.
 */
#include "data/Connessione.h"
#include "data/UDatiStile.h"
#include "modules/drugs/UDettaglioFarmaco.h"
#include "modules/drugs/USelezionaFarmaco.h"
#include "support/ArchivioTest.h"
#include "support/Modale.h"

#include <QCheckBox>
#include <QLabel>
#include <QTableWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

// The search form in both modes and the detail form, over the open-data catalogue
// of a fresh archive.
class TestUSelezionaFarmaco : public QObject
{
    Q_OBJECT
    std::unique_ptr<ArchivioTemporaneo> m_archivio;

    // Looks the connection up by name without opening it (second argument false), so it only works
    // after initTestCase has built the archive.
    static QSqlDatabase farmaci() { return QSqlDatabase::database(TfrmDatiStile::cnFarmaci, false); }

private slots:
    void initTestCase()
    {
        // One archive serves every test of the class; if it is not ready the run stops here with
        // the archive's own error text.
        m_archivio = std::make_unique<ArchivioTemporaneo>(1);
        QVERIFY2(m_archivio->pronto(), qPrintable(m_archivio->errore()));
    }
    void cleanupTestCase() { m_archivio.reset(); }

    void selezioneDalNome()
    {
        // The callback runs while the modal window of SelezionaFarmaco is open; it picks the first
        // row and confirms, which is what lets the call below return true.
        QuandoAperto<TfrmSelezionaFarmaco>([](TfrmSelezionaFarmaco *f) {
            QCOMPARE(f->windowTitle(), QStringLiteral("Seleziona Farmaco"));
            QVERIFY(f->findChild<QPushButton *>("btSeleziona")->isVisible());
            // The text handed to SelezionaFarmaco is preset in the search box and already applied
            // to the grid when the window opens.
            QCOMPARE(f->findChild<QLineEdit *>("edRicerca")->text(), QStringLiteral("amoxicillina"));
            ModelloFarmaci *m = f->ModelloVisibile();
            QVERIFY(m->rowCount() > 5);
            QVERIFY(m->data(m->index(0, 0)).toString().startsWith("AMOXICILLINA"));
            f->GrigliaVisibile()->setCurrentIndex(m->index(0, 0));
            f->findChild<QPushButton *>("btSeleziona")->click();
        });
        qint64 codice = 0;
        QString nome;
        QVERIFY(SelezionaFarmaco("amoxicillina", &codice, &nome));
        QVERIFY(codice > 0);
        QVERIFY(nome.startsWith("AMOXICILLINA"));
        QVERIFY(!nome.contains('*'));
    }

    void nessunFarmaco()
    {
        // A search text with no match gives an empty grid; confirming then shows a message and
        // leaves the window open with no selection made.
        TfrmSelezionaFarmaco f(farmaci(), TfrmSelezionaFarmaco::Modo::Selezione, "zzzz");
        f.show();
        QCOMPARE(f.ModelloVisibile()->rowCount(), 0);
        f.findChild<QPushButton *>("btSeleziona")->click();
        QVERIFY(m_archivio->risposte().mostrato("Nessun Farmaco Selezionato!"));
        QVERIFY(!f.SelezioneEffettuata());
        QVERIFY(f.isVisible());
    }

    void prontuarioPrincipioEAlbero()
    {
        // Browse mode hides both the confirm and the cancel button; the tab indices used below (0
        // name search, 1 ATC tree, 2 principles, 4 notes) depend on the order of the pages.
        TfrmSelezionaFarmaco f(farmaci(), TfrmSelezionaFarmaco::Modo::Consultazione);
        f.show();
        QCOMPARE(f.windowTitle(), QStringLiteral("Prontuario Farmaci"));
        QVERIFY(!f.findChild<QPushButton *>("btSeleziona")->isVisible());
        QVERIFY(!f.findChild<QPushButton *>("btAnnulla")->isVisible());
        // Principles: the search box filters the list only.
        f.Pagine()->setCurrentIndex(2);
        auto *principi = f.findChild<QListWidget *>("lbPrincipi");
        QVERIFY(principi->count() > 300);
        // Filtering hides items instead of removing them, so the loop counts only the items not
        // hidden.
        f.findChild<QLineEdit *>("edCercaPrincipio")->setText("amoxic");
        QListWidgetItem *amoxicillina = nullptr;
        int visibili = 0;
        for (int i = 0; i < principi->count(); ++i) {
            if (!principi->item(i)->isHidden()) {
                ++visibili;
                if (principi->item(i)->text() == "Amoxicillina")
                    amoxicillina = principi->item(i);
            }
        }
        QVERIFY(amoxicillina);
        QVERIFY(visibili < 5);
        principi->setCurrentItem(amoxicillina);
        // Choosing a principle refills the visible grid with the products that contain it.
        QVERIFY(f.ModelloVisibile()->rowCount() > 10);
        // ATC tree: lazy children of the lengths of the levels.
        f.Pagine()->setCurrentIndex(1);
        auto *albero = f.findChild<QTreeWidget *>("tvATC");
        QCOMPARE(albero->topLevelItemCount(), 14);
        QTreeWidgetItem *j = nullptr;
        for (int i = 0; i < albero->topLevelItemCount(); ++i)
            if (albero->topLevelItem(i)->text(0).startsWith("J - "))
                j = albero->topLevelItem(i);
        QVERIFY(j);
        // An unexpanded node holds a single placeholder child "@"; expanding it replaces the
        // placeholder with the codes of the next level, such as J01.
        QCOMPARE(j->child(0)->text(0), QStringLiteral("@"));
        j->setExpanded(true);
        QVERIFY(j->child(0)->text(0).startsWith("J01 - "));
        albero->setCurrentItem(j->child(0));
        QVERIFY(f.ModelloVisibile()->rowCount() > 0);
        QCOMPARE(f.ModelloVisibile()->columnCount(), 5);
        // GMP: no such codes in the open data.
        f.findChild<QRadioButton *>("rbGMP")->setChecked(true);
        // Switching the tree to GMP codes rebuilds it from scratch; the open data has none, so it
        // ends up empty.
        QCOMPARE(albero->topLevelItemCount(), 0);
        // "Solo Farmaci in commercio" cleared lists the products off the market too.
        f.Pagine()->setCurrentIndex(0);
        f.findChild<QLineEdit *>("edRicerca")->setText("NEVIRAN");
        QCOMPARE(f.ModelloVisibile()->rowCount(), 0);
        // Unchecking also clears the static SoloInCommercio, shared by every instance of the form;
        // the last line sets it back so later tests start from the default.
        f.findChild<QCheckBox *>("cbSoloInCommercio")->setChecked(false);
        QVERIFY(f.ModelloVisibile()->rowCount() > 0);
        QVERIFY(!TfrmSelezionaFarmaco::SoloInCommercio);
        f.findChild<QCheckBox *>("cbSoloInCommercio")->setChecked(true);
    }

    void note()
    {
        TfrmSelezionaFarmaco f(farmaci(), TfrmSelezionaFarmaco::Modo::Consultazione);
        f.show();
        f.Pagine()->setCurrentIndex(4);
        auto *note = f.findChild<QListWidget *>("lbNote");
        QCOMPARE(note->count(), 40);
        QCOMPARE(note->item(0)->text(), QStringLiteral("Nota 01"));
        // Selecting a note fills the visible grid with the products it covers.
        note->setCurrentRow(0);
        QVERIFY(f.ModelloVisibile()->rowCount() > 0);
    }

    void dettaglio()
    {
        // The product is read by its numeric code; the sheet shows it zero-padded to nine digits
        // (44155024 becomes "044155024") and the price with a decimal comma.
        TfrmDettaglioFarmaco d(farmaci(), 44155024, 1);
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("Dettaglio Farmaco"));
        QCOMPARE(d.Campo("Codice AIC"), QStringLiteral("044155024"));
        QCOMPARE(d.Campo("Principio Attivo"), QStringLiteral("Acarbosio"));
        QCOMPARE(d.Campo("Prezzo"), QStringLiteral("5,63"));
        QCOMPARE(d.Campo("In commercio"), QStringLiteral("SI"));
        QVERIFY(d.findChild<QLabel *>("lbFonte")->text().startsWith("Fonte: AIFA, lista di trasparenza del 15/03/2021"));
        QVERIFY(d.PaginaVisibile("Caratterstiche Principali"));
        QVERIFY(!d.PaginaVisibile("Dati regionali"));
        QVERIFY(!d.PaginaVisibile("Interazioni"));
        QVERIFY(!d.PaginaVisibile("Monografia"));
        QVERIFY(!d.PaginaVisibile("Doping"));
        // The ATC grid of this product holds five rows.
        QCOMPARE(d.findChild<QTableWidget *>("gridATC")->rowCount(), 5);
        // A product with an AIFA note shows it.
        TfrmDettaglioFarmaco n(farmaci(), 28740013, 1);
        QVERIFY(n.Campo("Nota AIFA").startsWith("04"));
    }

    // A page whose read failed is said and stays in sight: a hidden page would tell the
    // doctor the product has no such data (no interactions).
    void dettaglioNonLetto_data()
    {
        // Each row names the table to break, the message expected and the detail page that must
        // stay visible; a failed read of the generic notes is shown on the regional page.
        QTest::addColumn<QString>("tabella");
        QTest::addColumn<QString>("messaggio");
        QTest::addColumn<QString>("pagina");
        QTest::newRow("interazioni") << "Interazioni" << "Impossibile leggere le interazioni del farmaco: " << "Interazioni";
        QTest::newRow("monografia") << "Monografie Foglietti" << "Impossibile leggere la monografia del farmaco: "
                                    << "Monografia";
        QTest::newRow("note") << "Note Generiche" << "Impossibile leggere la nota generica del farmaco: " << "Dati regionali";
    }
    void dettaglioNonLetto()
    {
        QFETCH(QString, tabella);
        QFETCH(QString, messaggio);
        QFETCH(QString, pagina);
        // Quotes both names as identifiers because the table names contain spaces; returns false
        // if the statement fails.
        auto rinomina = [](const QString &da, const QString &a) {
            QSqlQuery q(farmaci());
            return q.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                              .arg(Connessione::Identificatore(da), Connessione::Identificatore(a)));
        };
        // Clears the recorded messages so the single-message count below covers only this
        // construction.
        m_archivio->risposte().azzera();
        QVERIFY(rinomina(tabella, "Fuori uso"));
        // The sheet reads the catalogue while it is constructed, so the table is renamed back
        // right after; since this happens before any check, a failing check cannot leave the
        // catalogue broken for the next data row.
        auto d = std::make_unique<TfrmDettaglioFarmaco>(farmaci(), 44155024, 1);
        QVERIFY(rinomina("Fuori uso", tabella));
        QVERIFY(m_archivio->risposte().mostrato(messaggio));
        QVERIFY(d->PaginaVisibile(pagina));
        // The rest of the sheet is read as usual, and one message says it all.
        QCOMPARE(d->Campo("Principio Attivo"), QStringLiteral("Acarbosio"));
        QCOMPARE(m_archivio->risposte().mostrati().size(), 1);
        // For interactions the error text also fills the page's text browser, so the page does not
        // look empty.
        if (tabella == "Interazioni")
            QVERIFY(d->findChild<QTextBrowser *>("mmInterazione")->toPlainText().startsWith(messaggio));
    }
};

QTEST_MAIN(TestUSelezionaFarmaco)
#include "tst_USelezionaFarmaco.moc"
