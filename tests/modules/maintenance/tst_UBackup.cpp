/*
 * Exercises the backup window and the restore entry point on a temporary archive, with the clock
 * fixed for each test so backup file names and the suffix of the kept folder are predictable.
 * Confirmation questions are answered ahead of time by registering replies keyed by message text
 * with the archive's recorder, and results are checked from recorded messages, files on disk and
 * the patient count. Expectations branch on whether the archive is on a server, where the rows are
 * restored by the server's own tools and not by the program.
 */
#include "core/Orologio.h"
#include "data/CopiaArchivio.h"
#include "data/UDatiStile.h"
#include "modules/maintenance/UBackup.h"
#include "modules/maintenance/UCompattaRispristina.h"
#include "ui/PazienteCorrente.h"
#include "support/ArchivioTest.h"
#include "support/FileProva.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// The backup window and the restore as the user meets them, on either back end.
class TestUBackup : public QObject
{
    Q_OBJECT

    static int pazienti(ArchivioTemporaneo &a) { return a.valore("SELECT count(*) FROM \"Anagrafica\"").toInt(); }

private slots:
    // Every test sees the same fixed time; cleanup gives the real clock back.
    void init() { Orologio::Imposta(QDateTime(QDate(2026, 2, 1), QTime(9, 0))); }
    void cleanup() { Orologio::Ripristina(); }

    // Back up, add a patient, restore: the patient is gone and none is current.
    void backupERipristino()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        a.nuovoPaziente("Rossi", "Mario");
        QTemporaryDir uscita;
        TfrmBackup f;
        QCOMPARE(f.windowTitle(), QStringLiteral("Backup Archivio Pazienti"));
        // Choosing the folder option and a folder path makes the backup write its zip there.
        f.rbCartella->setChecked(true);
        f.edCartella->setText(uscita.path());
        QTest::mouseClick(f.btBackup, Qt::LeftButton);
        QVERIFY2(a.risposte().mostrato("Il file di backup è stato scritto con successo nella cartella " + uscita.path()),
                 qPrintable(a.risposte().testi().join("; ")));
        QCOMPARE(f.lbStato->text(), QStringLiteral("Backup completato"));
        // The zip name is built from the day, month and year of the fixed clock.
        const QString zip = uscita.path() + "/Archivio_Pazienti_01_02_2026.Zip";
        QVERIFY(a.risposte().mostrato("Archivio_Pazienti_01_02_2026.Zip ("));   // its size
        const bool server = ArchivioSulServer();
        // Verifica returns an empty text for a valid backup; its second argument is false on a
        // server archive.
        QCOMPARE(CopiaArchivio::Verifica(zip, !server), QString());
        QCOMPARE(a.risposte().mostrato("strumenti del server"), server);

        const int idVerdi = a.nuovoPaziente("Verdi", "Anna");
        // A second patient, added after the backup and made current, so the restore must both drop
        // it and clear the current patient.
        ImpostaPazienteCorrente(idVerdi);
        // Both questions the restore asks are answered Yes before the call, since it waits on each
        // of them.
        a.risposte().rispondi("Ripristinare l'archivio del 01/02/2026 ? ", mrYes);
        a.risposte().rispondi("Attenzione ! Tutti i dati dell'archivio attuale verranno rimpiazzati da quelli del 01/02/2026. "
                              "Continuare ?",
                              mrYes);
        QVERIFY2(RipristinaArchivio(nullptr, zip), qPrintable(a.risposte().testi().join("; ")));
        QVERIFY(a.risposte().mostrato("Ripristino effettuato con successo."));
        QCOMPARE(TPazienteCorrente::Istanza()->IDPaziente(), 0);
        // The connections are open on the restored archive; the server's rows are the
        // server's to restore.
        QCOMPARE(pazienti(a), server ? 2 : 1);
        QCOMPARE(a.risposte().mostrato("strumenti del server"), server);

        // The archive of before is kept beside it; the user is told where, and the
        // backup window offers to remove it.
        const QString conservata = a.cartella() + ".prima_del_ripristino_2026-02-01_09-00-00";
        QVERIFY2(a.risposte().mostrato("L'archivio di prima del ripristino è conservato nella cartella \""
                                       + QDir::toNativeSeparators(conservata) + "\""),
                 qPrintable(a.risposte().testi().join("; ")));
        QVERIFY(QFileInfo(conservata).isDir());
        TfrmBackup g;
        // A new backup window finds the kept folder and shows its remove button; removing it
        // leaves the patient count unchanged.
        QVERIFY(!g.btEliminaConservato->isHidden());
        a.risposte().rispondi("Eliminarlo?", mrYes);
        QTest::mouseClick(g.btEliminaConservato, Qt::LeftButton);
        QVERIFY2(!QFileInfo::exists(conservata), qPrintable(a.risposte().testi().join("; ")));
        QVERIFY(g.btEliminaConservato->isHidden());
        QCOMPARE(pazienti(a), server ? 2 : 1);
    }

    // What is refused leaves the archive as it was, and says so.
    void rifiutati()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        a.nuovoPaziente("Rossi", "Mario");
        QTemporaryDir uscita;
        TfrmBackup f;
        f.rbCartella->setChecked(true);
        // A folder that does not exist is refused before anything is written, so the output folder
        // stays empty.
        f.edCartella->setText(uscita.path() + "/manca");
        QTest::mouseClick(f.btBackup, Qt::LeftButton);
        QVERIFY(a.risposte().mostrato("La cartella selezionata non esiste."));
        QVERIFY(QDir(uscita.path()).isEmpty());

        // A two-byte file named copia.zip is refused as not a backup, without any question asked.
        QVERIFY(scrivi(uscita.path() + "/copia.zip", "PK"));
        QVERIFY(!RipristinaArchivio(nullptr, uscita.path() + "/copia.zip"));
        QVERIFY(a.risposte().mostrato("Il file selezionato non è un file di backup"));

        const QString danneggiato = uscita.path() + "/Archivio_Pazienti_01_02_2026.Zip";
        // A file named like a backup but filled with 5000 filler bytes gets past both questions
        // and fails when opened as a zip; the archive keeps its single patient.
        QVERIFY(scrivi(danneggiato, QByteArray(5000, 'x')));
        a.risposte().rispondi("Ripristinare l'archivio del 01/02/2026 ? ", mrYes);
        a.risposte().rispondi("Attenzione !", mrYes);
        QVERIFY(!RipristinaArchivio(nullptr, danneggiato));
        QVERIFY2(a.risposte().mostrato("non può essere ripristinato: non è un file zip leggibile"),
                 qPrintable(a.risposte().testi().join("; ")));
        QVERIFY(a.risposte().mostrato("L'archivio attuale non è stato modificato."));
        QCOMPARE(pazienti(a), 1);
    }
};

QTEST_MAIN(TestUBackup)
#include "tst_UBackup.moc"
