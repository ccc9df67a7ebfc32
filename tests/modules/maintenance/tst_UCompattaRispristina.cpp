#include "core/UGlobal.h"
#include "data/MedicoCorrente.h"
#include "data/PazienteAperto.h"
#include "data/UDatiStile.h"
#include "modules/maintenance/UCompattaRispristina.h"
#include "support/ArchivioTest.h"
#include "support/DatiProva.h"
#include "ui/PazienteCorrente.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QSqlQuery>
#include <QtTest>

// "Compatta Archivi" over a whole archive with its connections open.
class TestUCompattaRispristina : public QObject
{
    Q_OBJECT

private slots:
    void compattaArchivio()
    {
        ArchivioTemporaneo archivio(1);
        QVERIFY2(archivio.pronto(), qPrintable(archivio.errore()));
        const int paziente = archivio.nuovoPaziente("Rossi", "Mario");
        if (ArchivioSulServer()) {
            // The server compacts its own tables: nothing to do, the program goes on.
            QVERIFY(!CompattaArchivi());
            QVERIFY(archivio.risposte().mostrato("L'archivio è sul server"));
            QCOMPARE(archivio.valore("SELECT \"Cognome\" FROM \"Anagrafica\" WHERE \"IDPaziente\" = ?", {paziente}).toString(),
                     QStringLiteral("Rossi"));
            return;
        }
        QVERIFY(CompattaArchivi());
        QVERIFY(archivio.risposte().mostrato("Compattazione effettuata con successo. Sarà necessario riavviare il programma"));
        // The connections are open again, the clinical database with its rows.
        QCOMPARE(archivio.valore("SELECT \"Cognome\" FROM \"Anagrafica\" WHERE \"IDPaziente\" = ?", {paziente}).toString(),
                 QStringLiteral("Rossi"));
        QSqlQuery q(QSqlDatabase::database(TfrmDatiStile::cnFarmaci, false));
        QVERIFY(q.exec("SELECT count(*) FROM \"Farmaci\"") && q.next());
        QVERIFY(q.value(0).toInt() > 8000);
    }

    void faseFallita()
    {
        ArchivioTemporaneo archivio(1);
        QVERIFY2(archivio.pronto(), qPrintable(archivio.errore()));
        if (ArchivioSulServer())
            QSKIP("no files to compact on the server (see compattaArchivio)");
        // The lookups file goes missing: the fourth phase fails, the user is told which
        // file, and the program stays open (here the connections cannot open again either).
        for (const char *s : {"", "-wal", "-shm"})
            QFile::remove(archivio.cartella() + "/Lookups.db" + s);
        QVERIFY(!CompattaArchivi());
        QVERIFY2(archivio.risposte().mostrato("Lookups.db"), qPrintable(archivio.risposte().testi().join("; ")));
        QVERIFY(!archivio.risposte().mostrato("Compattazione effettuata con successo"));
        QVERIFY(QFileInfo::exists(archivio.cartella() + "/CartellaClinica.db"));
    }

    // A phase fails half-way (the temporary name of the last file is taken): the
    // program goes on with the current patient and the logged-in user still there for
    // the data module, and the files not yet compacted as they were.
    void pazienteDopoFaseFallita()
    {
        ArchivioTemporaneo archivio(1);
        QVERIFY2(archivio.pronto(), qPrintable(archivio.errore()));
        if (ArchivioSulServer())
            QSKIP("no files to compact on the server (see compattaArchivio)");
        const int paziente = archivio.nuovoPaziente("Rossi", "Mario", {{"Maschio", 1}});
        TPazienteCorrente::Istanza()->Imposta(paziente);
        QVERIFY(DatiPaziente().ApriPaziente(paziente) && DatiMedico().SelezionaMedico(IDMedicoCorrente));
        QVERIFY(QDir().mkpath(archivio.cartella() + "/Lookups.db.compattazione"));
        QVERIFY(!CompattaArchivi());
        QVERIFY2(archivio.risposte().mostrato("Impossibile compattare \"Lookups.db\""), qPrintable(archivio.risposte().testi().join("; ")));
        const QString perso = DatiProva::PazienteEMedicoPersi("Rossi");
        QVERIFY2(perso.isEmpty(), qPrintable(perso));
        TPazienteCorrente::Istanza()->Imposta(0);
    }

    void finestra()
    {
        TfrmCompattaRispristina f;
        QCOMPARE(f.windowTitle(), QStringLiteral("Compattazione Archivi"));
        QVERIFY(f.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(f.pbProgress->maximum(), 100);
        f.Stato("Fase 2/4 in corso....", 25);
        QCOMPARE(f.lbStato->text(), QStringLiteral("Fase 2/4 in corso...."));
        QCOMPARE(f.pbProgress->value(), 25);
    }
};

QTEST_MAIN(TestUCompattaRispristina)
#include "tst_UCompattaRispristina.moc"
