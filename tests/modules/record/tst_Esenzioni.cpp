/*
 * GUI tests for a patient's exemptions, run inside an open record built by `CartellaAperta` over
 * the empty archive, plus the pure check on the length of an assigned code. Each GUI slot first
 * calls `prepara`, and `cleanup` drops the record after every slot, so no state carries over
 * between them. The list form `TfrmEsenzioni` opens the edit form, which in turn opens the
 * catalogue picker. Each modal form is driven by a callback passed to `QuandoAperto` before the
 * button press that opens it, and that callback presses buttons and fills fields by object name.
 * Results are read back with SQL on the archive, and the exemption count comes from a signal spy.
 */
#include "app/UPrincipale.h"
#include "modules/record/Esenzioni.h"
#include "modules/record/UEsenzioni.h"
#include "modules/record/UModificaEsenzione.h"
#include "modules/record/USelezionaEsenzione.h"
#include "support/CartellaTest.h"
#include "support/Modale.h"
#include "ui/CampoData.h"
#include "ui/PazienteCorrente.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

// The exemptions of a patient over the catalogue of the empty archive: the assigned
// code that does not fit is refused, the expiry of a limited one, the problem that
// can be taken away, the count of the record tree.
using namespace AzioniForm;

class TestEsenzioni : public QObject
{
    Q_OBJECT

    std::unique_ptr<CartellaAperta> m_cartella;
    // Valid only after `prepara`, since `m_cartella` is empty until then.
    ArchivioTemporaneo &a() { return m_cartella->archivio(); }
    void prepara()
    {
        m_cartella = std::make_unique<CartellaAperta>(1, "Gialli", "Rita", "1950-01-01");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
    }

private slots:
    void cleanup() { m_cartella.reset(); }

    void codiceAssegnato_data()
    {
        QTest::addColumn<QString>("codice");
        QTest::addColumn<bool>("rifiutato");
        QTest::newRow("E01") << "E01" << false;
        // The limit is 6 here: "048.01" has 6 characters and passes, while "048.012" has 7 and is
        // refused.
        QTest::newRow("sei caratteri") << "048.01" << false;
        QTest::newRow("sette caratteri") << "048.012" << true;
        // Surrounding spaces are not counted, and an empty code is not refused by this check.
        QTest::newRow("spazi intorno") << "  E01  " << false;
        QTest::newRow("vuoto") << "" << false;
    }
    void codiceAssegnato()
    {
        QFETCH(QString, codice);
        QFETCH(bool, rifiutato);
        // A non-empty result is the refusal message.
        QCOMPARE(!Esenzioni::ControllaCodiceAssegnato(codice, 6).isEmpty(), rifiutato);
    }

    void nuovaEsenzioneDalCatalogo()
    {
        prepara();
        // A second patient is given an E02 exemption so the test can check that the current
        // patient's list leaves it out.
        const int altro = a().nuovoPaziente("Blu", "Enzo");
        const int e02 = a().valore("SELECT \"IDEsenzione\" FROM \"ListaEsenzioni\" WHERE \"Codice\" = 'E02'").toInt();
        QVERIFY(e02 > 0);
        QCOMPARE(Esenzioni::LunghezzaCodiceAssegnato(a().clinica()), 6);
        QVERIFY(a().esegui("INSERT INTO \"Esenzioni\" (\"IDPaziente\", \"IDEsenzione\", \"CodiceAssegnato\") VALUES (?, ?, 'E02')",
                           {altro, e02}));
        // The spy records every count the current-patient singleton sends while the list is open
        // and saved.
        QSignalSpy conteggi(TPazienteCorrente::Istanza(), &TPazienteCorrente::esenzioniContate);
        m_cartella->principale().ApriVoce(VoceCartella::Esenzioni);
        auto *lista = m_cartella->figlio<TfrmEsenzioni>();
        QVERIFY(lista);
        QCOMPARE(lista->Tabella()->count(), 0);   // the other patient's is not here

        QuandoAperto<TfrmModificaEsenzione>([](TfrmModificaEsenzione *f) {
            QCOMPARE(f->windowTitle(), QStringLiteral("Nuova Esenzione"));
            QuandoAperto<TfrmSelezionaEsenzione>([](TfrmSelezionaEsenzione *s) {
                // Anywhere in the description, in any case.
                Scrivi(s, "edCerca", "DISOCCUPATI E LORO");
                QCOMPARE(s->Valori()->count(), 1);
                // The grid shows the description and the code of the rows found.
                auto *griglia = Figlio<QTableView>(s, "grValori");
                QVERIFY(griglia->model());
                QCOMPARE(griglia->model()->columnCount(), 2);
                QCOMPARE(griglia->model()->rowCount(), 1);
                QCOMPARE(griglia->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Codice"));
                Premi(s, "btSeleziona");
            });
            Premi(f, "btEsenzione");
            // Picking a catalogue row copies its code into the assigned-code field.
            QCOMPARE(Figlio<QLineEdit>(f, "DBCodiceAssegnato")->text(), QStringLiteral("E02"));
            // A catalogue code longer than the archive keeps is shown whole, then refused.
            QuandoAperto<TfrmSelezionaEsenzione>([](TfrmSelezionaEsenzione *s) {
                Scrivi(s, "edCerca", "acromegalia");
                QVERIFY(s->Valori()->locate("Codice", "001.253.0"));
                Premi(s, "btSeleziona");
            });
            Premi(f, "btEsenzione");
            QCOMPARE(Figlio<QLineEdit>(f, "DBCodiceAssegnato")->text(), QStringLiteral("001.253.0"));
            Figlio<QCheckBox>(f, "DBLimitata")->setChecked(true);
            Figlio<CampoData>(f, "edScadenza")->impostaData(QDate(2030, 6, 30));
            Premi(f, "btConferma");
            QVERIFY(f->isVisible());   // refused: too long for the archive
            // Without the dots the code has 6 characters, so it passes and the form closes.
            Scrivi(f, "DBCodiceAssegnato", "001253");
            Premi(f, "btConferma");
        });
        Premi(lista, "SBNuovo");
        // The refusal quotes the limit of 6 and the 9 characters of "001.253.0", and the archive
        // records the message that was shown.
        QVERIFY(a().risposte().mostrato("Il codice dell'esenzione può contenere al massimo 6 caratteri: \"001.253.0\" ne ha 9."));
        // The database row is written only when the list is confirmed.
        Premi(lista, "SBConferma");
        QCOMPARE(a().valore("SELECT \"CodiceAssegnato\" || ' ' || \"DataScadenza\" FROM \"Esenzioni\" WHERE \"IDPaziente\" = ? "
                            "AND \"IDEsenzione\" = (SELECT \"IDEsenzione\" FROM \"ListaEsenzioni\" WHERE \"Codice\" = '001.253.0')",
                            {m_cartella->paziente()})
                     .toString(),
                 QStringLiteral("001253 2030-06-30"));
        QVERIFY(!conteggi.isEmpty());
        // The last count is 1 because the other patient's exemption is not counted.
        QCOMPARE(conteggi.last().at(0).toInt(), 1);
    }

    void problemaTolto()
    {
        prepara();
        const int problema = a().valore("SELECT min(\"ID\") FROM \"PatologieCIM\"").toInt();
        // The exemption starts limited, with an expiry date and a linked problem, so the edit has
        // each of these to clear.
        QVERIFY(a().esegui("INSERT INTO \"Esenzioni\" (\"IDPaziente\", \"IDEsenzione\", \"CodiceAssegnato\", \"Limitata\", "
                           "\"DataScadenza\", \"IDCodiceCIM\") VALUES (?, 1, 'X1', 1, '2029-01-01', ?)",
                           {m_cartella->paziente(), problema}));
        m_cartella->principale().ApriVoce(VoceCartella::Esenzioni);
        auto *lista = m_cartella->figlio<TfrmEsenzioni>();
        QVERIFY(lista);
        QuandoAperto<TfrmModificaEsenzione>([](TfrmModificaEsenzione *f) {
            QCOMPARE(f->windowTitle(), QStringLiteral("Modifica Esenzione"));
            QVERIFY(!Figlio<QLineEdit>(f, "edProblema")->text().isEmpty());
            Premi(f, "btTogliProblema");
            // Not limited any more: the expiry goes too.
            Figlio<QCheckBox>(f, "DBLimitata")->setChecked(false);
            // Unchecking the limit must empty the date field as well.
            QVERIFY(Figlio<CampoData>(f, "edScadenza")->vuoto());
            Premi(f, "btConferma");
        });
        // `SBApri` opens the existing row, which is why the title checked above is "Modifica
        // Esenzione".
        Premi(lista, "SBApri");
        Premi(lista, "SBConferma");
        // A stored 0 and a NULL both read back as 0 here.
        QCOMPARE(a().valore("SELECT \"IDCodiceCIM\" FROM \"Esenzioni\" WHERE \"IDPaziente\" = ?", {m_cartella->paziente()}).toInt(), 0);
        QVERIFY(a().valore("SELECT \"DataScadenza\" FROM \"Esenzioni\" WHERE \"IDPaziente\" = ?", {m_cartella->paziente()}).isNull());
    }
};

QTEST_MAIN(TestEsenzioni)
#include "tst_Esenzioni.moc"
