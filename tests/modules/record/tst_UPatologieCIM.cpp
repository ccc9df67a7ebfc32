/*
 * Exercises the ICD-9-CM picker dialog and the free functions around it, against a temporary
 * archive opened once for the whole class in initTestCase. Each test builds its own picker, shows
 * it, finds its widgets by object name, and checks the tree, the search list, or the chosen id,
 * code and description. The expected ids come from idDi, which maps a code to the catalogue id of
 * either its diagnosis row or its heading row.
 */
#include "data/UDatiStile.h"
#include "modules/record/CatalogoCIM.h"
#include "modules/record/UPatologieCIM.h"
#include "support/ArchivioTest.h"
#include "support/Modale.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

// The ICD-9-CM picker: lazy tree, pre-positioning, selection rules, search list.
class TestUPatologieCIM : public QObject
{
    Q_OBJECT

    std::unique_ptr<ArchivioTemporaneo> m_archivio;

    // diagnosi true picks the row with Liv2 <> 0 and false the one with Liv2 = 0, since a code can
    // have both. Returns 0 when nothing matches.
    static int idDi(const QString &codice, bool diagnosi)
    {
        QSqlQuery q(QSqlDatabase::database(TfrmDatiStile::cnStandards, false));
        q.prepare(QStringLiteral("SELECT \"ID\" FROM \"PatologieCIM\" WHERE \"Cod_CIM\" = ? AND ")
                  + (diagnosi ? QStringLiteral("\"Liv2\" <> 0") : QStringLiteral("\"Liv2\" = 0")));
        q.addBindValue(codice);
        return q.exec() && q.next() ? q.value(0).toInt() : 0;
    }
    // Catalogue id stored as TInfoNodo in the item's UserRole; 0 for a null item, such as when
    // there is no current item.
    static int idNodo(QTreeWidgetItem *n) { return n ? n->data(0, Qt::UserRole).value<TInfoNodo>().IDPatologia : 0; }
    // Text of every expanded item, walking the whole tree including nested levels.
    static QStringList aperti(QTreeWidget *albero)
    {
        QStringList l;
        for (QTreeWidgetItemIterator it(albero); *it; ++it)
            if ((*it)->isExpanded())
                l << (*it)->text(0);
        return l;
    }

private slots:
    void initTestCase()
    {
        m_archivio = std::make_unique<ArchivioTemporaneo>();
        QVERIFY2(m_archivio->pronto(), qPrintable(m_archivio->errore()));
    }
    void cleanupTestCase() { m_archivio.reset(); }

    void alberoPigro()
    {
        TfrmPatologieCIM f;
        f.show();
        auto *albero = f.findChild<QTreeWidget *>("tvPatologie");
        auto *seleziona = f.findChild<QPushButton *>("btSeleziona");
        QCOMPARE(f.windowTitle(), QStringLiteral("Patologie ICD IX-CM"));
        // 19 chapters, each holding only the "@" placeholder until it is expanded.
        QCOMPARE(albero->topLevelItemCount(), 19);
        for (int i = 0; i < albero->topLevelItemCount(); ++i) {
            QCOMPARE(albero->topLevelItem(i)->childCount(), 1);
            QCOMPARE(albero->topLevelItem(i)->child(0)->text(0), QStringLiteral("@"));
        }
        QVERIFY(!seleziona->isEnabled());

        QTreeWidgetItem *capitolo = albero->topLevelItem(2);   // 240-279
        // Expanding replaces the placeholder with the chapter's headings.
        capitolo->setExpanded(true);
        QVERIFY(capitolo->childCount() > 1);
        QTreeWidgetItem *diabete = nullptr;
        for (int i = 0; i < capitolo->childCount(); ++i)
            if (capitolo->child(i)->text(0) == QLatin1String("DIABETE MELLITO"))
                diabete = capitolo->child(i);
        QVERIFY(diabete);
        // Chapters and headings are browsed, never chosen.
        albero->setCurrentItem(capitolo);
        QVERIFY(!seleziona->isEnabled());
        albero->setCurrentItem(diabete);
        QVERIFY(!seleziona->isEnabled());
        // Seleziona with a heading as the current item makes no choice.
        f.Seleziona();
        QVERIFY(!f.Scelto());

        diabete->setExpanded(true);
        QTreeWidgetItem *sotto = diabete->child(0);
        // The level-3 entry carries its code in brackets after the description, and again has only
        // a placeholder below it.
        QCOMPARE(sotto->text(0), QStringLiteral("DIABETE MELLITO SENZA MENZIONE DI COMPLICANZE (250.0)"));
        QCOMPARE(sotto->child(0)->text(0), QStringLiteral("@"));
        albero->setCurrentItem(sotto);
        QVERIFY(seleziona->isEnabled());
        seleziona->click();
        QVERIFY(f.Scelto());
        // The choice splits the entry into the code 250.0 and the description without the
        // bracketed code.
        QCOMPARE(f.CodiceScelto(), QStringLiteral("250.0"));
        QCOMPARE(f.DescrizioneScelta(), QStringLiteral("DIABETE MELLITO SENZA MENZIONE DI COMPLICANZE"));
        QCOMPARE(f.IDScelto(), idDi("250.0", true));
    }

    void preposizionamento_data()
    {
        QTest::addColumn<QString>("codice");
        QTest::addColumn<bool>("diagnosi");
        QTest::addColumn<int>("livelliAperti");
        // livelliAperti counts expanded items: a level-4 code opens its chapter, its heading and
        // its level-3 parent.
        QTest::newRow("livello 4") << "250.00" << true << 3;
        QTest::newRow("livello 3") << "250.0" << true << 2;
        QTest::newRow("foglia di categoria") << "042" << true << 2;
        QTest::newRow("inesistente") << "" << false << 0;
    }
    void preposizionamento()
    {
        QFETCH(QString, codice);
        QFETCH(bool, diagnosi);
        QFETCH(int, livelliAperti);
        // The "inesistente" row uses 999999, an id the picker does not find, so nothing expands
        // and no item is current.
        const int id = codice.isEmpty() ? 999999 : idDi(codice, diagnosi);
        TfrmPatologieCIM f;
        f.ImpostaIDIniziale(id);
        f.show();
        auto *albero = f.findChild<QTreeWidget *>("tvPatologie");
        QCOMPARE(aperti(albero).size(), livelliAperti);
        if (livelliAperti == 0) {
            QVERIFY(!albero->currentItem());
            return;
        }
        // The current item is the entry with the given id, and it can be chosen at once.
        QCOMPARE(idNodo(albero->currentItem()), id);
        QVERIFY(f.findChild<QPushButton *>("btSeleziona")->isEnabled());
    }

    void listaDiRicerca()
    {
        TfrmPatologieCIM f;
        f.show();
        auto *pagine = f.findChild<QTabWidget *>("pcPatologie");
        auto *ricerca = f.findChild<QLineEdit *>("edRicerca");
        auto *risultati = f.findChild<QLabel *>("lbRisultati");
        auto *seleziona = f.findChild<QPushButton *>("btSeleziona");
        auto *modo = f.findChild<QComboBox *>("cbModoRicerca");
        auto *griglia = f.findChild<QTableView *>("grLista");
        pagine->setCurrentWidget(f.findChild<QWidget *>("tsLista"));
        // The list opens in "contiene" mode showing every catalogue entry, so the count equals
        // Totale().
        QCOMPARE(modo->currentText(), QStringLiteral("contiene"));
        const int tutte = f.ModelloLista()->Catalogo()->Totale();
        QCOMPARE(risultati->text(), QStringLiteral("Risultati %1").arg(tutte));

        // Typed one key at a time, as the user does.
        QTest::keyClicks(ricerca, "chetoacid");
        // Filtering follows each key; the count label and the select button track the rows found.
        const int trovate = f.ModelloLista()->rowCount();
        QVERIFY(trovate > 0 && trovate < 100);
        QCOMPARE(risultati->text(), QStringLiteral("Risultati %1").arg(trovate));
        QVERIFY(seleziona->isEnabled());
        modo->setCurrentIndex(1);   // "inizia per": no description starts with it
        QCOMPARE(risultati->text(), QStringLiteral("Risultati 0"));
        QVERIFY(!seleziona->isEnabled());
        // Switching back to "contiene" restores the earlier rows for the double-click below.
        modo->setCurrentIndex(0);

        // Last found row, column 2; the double-click chooses the row of the current index.
        griglia->setCurrentIndex(f.ModelloLista()->index(trovate - 1, 2));
        const VoceCIM attesa = *f.ModelloLista()->VoceRiga(trovate - 1);
        emit griglia->doubleClicked(griglia->currentIndex());
        QVERIFY(f.Scelto());
        QCOMPARE(f.IDScelto(), attesa.ID);
        QCOMPARE(f.CodiceScelto(), attesa.Cod_CIM);
        QVERIFY(attesa.Selezionabile());
    }

    void selezionaCodiceCIM()
    {
        int id = idDi("250.00", true);
        QString codice, descrizione;
        // Cancelled: nothing changes.
        QuandoAperto<TfrmPatologieCIM>([](TfrmPatologieCIM *f) { f->findChild<QPushButton *>("btAnnulla")->click(); });
        // Cancelling returns false and leaves id as it was.
        QVERIFY(!SelezionaCodiceCIM(id, codice, descrizione));
        QCOMPARE(id, idDi("250.00", true));
        // Opened on the given entry, which is chosen as it is.
        QuandoAperto<TfrmPatologieCIM>([](TfrmPatologieCIM *f) { f->findChild<QPushButton *>("btSeleziona")->click(); });
        QVERIFY(SelezionaCodiceCIM(id, codice, descrizione));
        QCOMPARE(codice, QStringLiteral("250.00"));
        QVERIFY(descrizione.startsWith("DIABETE MELLITO,TIPO II"));
    }

    void descrizioneCodiceCIM()
    {
        // The outputs start as "x", so the failing call below can be seen to clear all three.
        QString testo = "x", codice = "x", descrizione = "x";
        QVERIFY(DescrizioneCodiceCIM(idDi("042", true), testo, codice, descrizione));
        // The text form starts with a space and puts the code in brackets before the description.
        QCOMPARE(testo, QStringLiteral(" (042) INFEZIONE DA VIRUS DELLA IMMUNODEFICIENZA UMANA (HIV)"));
        QCOMPARE(codice, QStringLiteral("042"));
        QVERIFY(!DescrizioneCodiceCIM(999999, testo, codice, descrizione));
        QVERIFY(testo.isEmpty() && codice.isEmpty() && descrizione.isEmpty());
    }
};

QTEST_MAIN(TestUPatologieCIM)
#include "tst_UPatologieCIM.moc"
