/*
 * Checks, against a throwaway archive, that making a patient current fills the shared patient
 * info, the main window's status panels and its diary tree, and that passing id 0 clears them
 * again. The window is built before the patient is set, so its panels and diary must follow the
 * change rather than read it at construction.
 */
#include "app/UGlobal.h"
#include "app/UPrincipale.h"
#include "support/ArchivioTest.h"

#include <QLabel>
#include <QTreeWidget>
#include <QtTest>

// Smoke test of the shared test archive and of making a patient current.
class TestPazienteCorrente : public QObject
{
    Q_OBJECT
private slots:
    void pazienteCorrenteEDiario()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmPrincipale principale;
        const int id = a.nuovoPaziente("Rossi", "Mario", {{"Data_nascita", "1980-01-01"}, {"Maschio", 1}});
        QVERIFY(id > 0);
        // One diary row dated 2024-05-01 must yield one date node captioned 01/05/2024, with the
        // row's description as its only child.
        QVERIFY(a.esegui("INSERT INTO \"Diario Clinico\" (\"IDPaziente\", \"Data\", \"Descrizione\", \"CodiceEvento\", "
                         "\"IDRecordEvento\") VALUES (?, '2024-05-01', 'Visita : Peso', 1, 10)", {id}));
        QVERIFY(ImpostaPazienteCorrente(id));
        QCOMPARE(InfoPaziente->Nominativo, QStringLiteral("Mario Rossi"));
        QVERIFY(InfoPaziente->Maschio);
        QCOMPARE(principale.Pannello(0)->text(), QStringLiteral(" Mario Rossi"));
        QVERIFY(principale.Pannello(1)->text().startsWith(" Anni : "));
        QCOMPARE(principale.AlberoDiario()->topLevelItemCount(), 1);
        QCOMPARE(principale.AlberoDiario()->topLevelItem(0)->text(0), QStringLiteral("01/05/2024"));
        QCOMPARE(principale.AlberoDiario()->topLevelItem(0)->child(0)->text(0), QStringLiteral("Visita : Peso"));
        // Making this patient current must not show the message recorded under "consenso".
        QVERIFY(!a.risposte().mostrato("consenso"));

        // Id 0 makes the call return false, and the panel text and the diary are still reset.
        QVERIFY(!ImpostaPazienteCorrente(0));
        QCOMPARE(principale.Pannello(0)->text(), QStringLiteral(" Nessun Paziente Selezionato"));
        QCOMPARE(principale.AlberoDiario()->topLevelItemCount(), 0);
    }
};

QTEST_MAIN(TestPazienteCorrente)
#include "tst_PazienteCorrente.moc"
