/*
 * Drives the therapy data layer against a temporary archive with one patient. Each data row adds a
 * prescription and brings the diary up to date, then deletes, archives or ends it, sometimes with
 * one table made to refuse a write. The helpers terapia and stato build a prescription and read
 * back its row and diary count as a single text, so each expectation is one string compare.
 * cleanup empties therapies and diary after every test, while the patient made once in
 * initTestCase persists. Further tests cover the archived list for a day, the start-date check and
 * keys passed with another patient.
 */
#include "core/Orologio.h"
#include "data/RecordSet.h"
#include "modules/therapy/DatiTerapie.h"
#include "support/ArchivioTest.h"
#include "support/DatiProva.h"

#include <QtTest>

// Each action on a prescription is one write: a failure in any of its statements
// leaves the therapy and its diary row as they were.
class TestDatiTerapie : public QObject
{
    Q_OBJECT

    std::unique_ptr<ArchivioTemporaneo> m_a;
    // Patient made once in initTestCase; terapia and stato use it for every insert and diary
    // query.
    int m_paziente = 0;

    ArchivioTemporaneo &a() { return *m_a; }
    // A prescription of a catalogue product (pending or archived, continuous).
    int terapia(bool daStampare)
    {
        // Started ten days ago, continuous with zero days; daStampare picks pending (1) or
        // archived (0).
        a().esegui("INSERT INTO \"Terapie\" (\"IDPaziente\", \"DataInizio\", \"IDFarmaco\", \"ModalitaPrescrizione\", "
                   "\"DaStampare\", \"Continuativa\", \"nGiorni\") VALUES (?, ?, 44155024, 0, ?, 1, 0)",
                   {m_paziente, Orologio::Oggi().addDays(-10).toString(Qt::ISODate), daStampare ? 1 : 0});
        // Taken as the largest id, which relies on the insert just made holding it.
        return a().valore("SELECT max(\"IDTerapia\") FROM \"Terapie\"").toInt();
    }
    // The therapy's state and its diary rows, as one text.
    QString stato(int id)
    {
        // Reads "count pending continuous days": MAX over no rows is NULL and COALESCE turns it
        // into -1, so a deleted therapy reads "0 -1 -1 -1". After " / " comes the count of diary
        // rows with event code 2 pointing at this therapy. For example, an archived continuous
        // therapy with its diary row reads "1 0 1 0 / 1".
        return a().valore("SELECT COUNT(*) || ' ' || COALESCE(MAX(\"DaStampare\"), -1) || ' ' || COALESCE(MAX(\"Continuativa\"), -1) "
                          "|| ' ' || COALESCE(MAX(\"nGiorni\"), -1) FROM \"Terapie\" WHERE \"IDTerapia\" = ?",
                          {id})
                   .toString()
               + " / "
               + a().valore("SELECT COUNT(*) FROM \"Diario Clinico\" WHERE \"IDPaziente\" = ? AND \"CodiceEvento\" = 2 "
                            "AND \"IDRecordEvento\" = ?",
                            {m_paziente, id})
                     .toString();
    }

private slots:
    void initTestCase()
    {
        m_a = std::make_unique<ArchivioTemporaneo>(1);
        QVERIFY2(a().pronto(), qPrintable(a().errore()));
        m_paziente = a().nuovoPaziente("Rossi", "Anna");
    }
    void cleanupTestCase() { m_a.reset(); }
    // Runs after every test function and data row, so each row starts with no therapies and no
    // diary rows; the patient stays.
    void cleanup()
    {
        a().esegui("DELETE FROM \"Diario Clinico\"");
        a().esegui("DELETE FROM \"Terapie\"");
    }

    void azione_data()
    {
        QTest::addColumn<QString>("azione");
        QTest::addColumn<bool>("daStampare");
        QTest::addColumn<QString>("tabellaRifiutata");   // empty: no fault
        QTest::addColumn<QString>("evento");
        QTest::addColumn<QString>("prima");
        QTest::addColumn<QString>("dopo");
        // Count, pending, continuous, days / diary rows.
        QTest::newRow("elimina") << "Elimina" << false << "" << "" << "1 0 1 0 / 1" << "0 -1 -1 -1 / 0";
        QTest::newRow("elimina, la terapia rifiutata") << "Elimina" << false << "Terapie" << "DELETE" << "1 0 1 0 / 1"
                                                        << "1 0 1 0 / 1";
        QTest::newRow("elimina, il diario rifiutato") << "Elimina" << false << "Diario Clinico" << "DELETE" << "1 0 1 0 / 1"
                                                       << "1 0 1 0 / 1";
        // A pending therapy gets no diary row from AggiornaDiario, so only the therapy row goes.
        QTest::newRow("elimina da stampare") << "Elimina" << true << "" << "" << "1 1 1 0 / 0" << "0 -1 -1 -1 / 0";
        // Archiving clears DaStampare and adds the diary row an archived therapy has.
        QTest::newRow("archivia") << "Archivia" << true << "" << "" << "1 1 1 0 / 0" << "1 0 1 0 / 1";
        QTest::newRow("archivia, il diario rifiutato") << "Archivia" << true << "Diario Clinico" << "INSERT" << "1 1 1 0 / 0"
                                                        << "1 1 1 0 / 0";
        // Ending turns Continuativa off and stores the 10 days passed below; the diary row stays.
        QTest::newRow("termina") << "Termina" << false << "" << "" << "1 0 1 0 / 1" << "1 0 0 10 / 1";
        QTest::newRow("termina rifiutata") << "Termina" << false << "Terapie" << "UPDATE" << "1 0 1 0 / 1" << "1 0 1 0 / 1";
    }
    void azione()
    {
        QFETCH(QString, azione);
        QFETCH(bool, daStampare);
        QFETCH(QString, tabellaRifiutata);
        QFETCH(QString, evento);
        QFETCH(QString, prima);
        QFETCH(QString, dopo);
        const QSqlDatabase db = a().clinica();
        const int id = terapia(daStampare);
        QString errore;
        // Brings the diary in line first, so the before state already holds the diary rows of
        // archived therapies.
        QVERIFY2(DatiTerapie::AggiornaDiario(db, m_paziente, &errore), qPrintable(errore));
        QCOMPARE(stato(id), prima);
        if (!tabellaRifiutata.isEmpty())
            QVERIFY(DatiProva::RifiutaScrittura(db, "rifiuto", tabellaRifiutata, evento, {}, "scrittura rifiutata"));
        bool riuscita = false;
        if (azione == "Elimina")
            riuscita = DatiTerapie::Elimina(db, m_paziente, id, &errore);
        else if (azione == "Archivia")
            riuscita = DatiTerapie::Archivia(db, m_paziente, id, &errore);
        else
            riuscita = DatiTerapie::Termina(db, m_paziente, id, 10, &errore);
        // Removed before any compare, since a failing compare returns at once and a refusal left
        // in place would also block the deletes in cleanup.
        if (!tabellaRifiutata.isEmpty())
            QVERIFY(DatiProva::TogliRifiuto(db, "rifiuto", tabellaRifiutata));
        // The action succeeds exactly when nothing was refused.
        QCOMPARE(riuscita, tabellaRifiutata.isEmpty());
        if (!riuscita)
            QVERIFY2(errore.contains("scrittura rifiutata"), qPrintable(errore));
        QCOMPARE(stato(id), dopo);
    }

    // The archived list shows what runs on a day; a therapy with no start date
    // cannot be placed, so it is always shown rather than lost.
    void prescritte_data()
    {
        QTest::addColumn<QVariant>("inizio");   // days ago; null: no start date
        QTest::addColumn<int>("giorni");
        QTest::addColumn<bool>("continuativa");
        QTest::addColumn<bool>("attesa");
        // Against today: started 3 days ago for 10 days still runs, 30 days ago for 10 is over,
        // and a continuous one runs whatever its start.
        QTest::newRow("in corso") << QVariant(3) << 10 << false << true;
        QTest::newRow("finita") << QVariant(30) << 10 << false << false;
        QTest::newRow("continuativa") << QVariant(300) << 0 << true << true;
        QTest::newRow("senza data") << QVariant() << 10 << false << true;
        QTest::newRow("senza data e senza giorni") << QVariant() << 0 << false << true;
    }
    void prescritte()
    {
        QFETCH(QVariant, inizio);
        QFETCH(int, giorni);
        QFETCH(bool, continuativa);
        QFETCH(bool, attesa);
        // A null QVariant binds as SQL NULL, a therapy with no start date; otherwise the date is
        // inizio days before today.
        const QVariant data = inizio.isNull() ? QVariant() : QVariant(Orologio::Oggi().addDays(-inizio.toInt()).toString(Qt::ISODate));
        QVERIFY(a().esegui("INSERT INTO \"Terapie\" (\"IDPaziente\", \"DataInizio\", \"IDFarmaco\", \"ModalitaPrescrizione\", "
                           "\"DaStampare\", \"Continuativa\", \"nGiorni\") VALUES (?, ?, 44155024, 0, 0, ?, ?)",
                           {m_paziente, data, continuativa ? 1 : 0, giorni}));
        RecordSet terapie;
        QVERIFY(DatiTerapie::ApriPrescritte(&terapie, a().clinica(), m_paziente, Orologio::Oggi()));
        QCOMPARE(terapie.count(), attesa ? 1 : 0);
        // With no day given, every archived therapy is listed.
        QVERIFY(DatiTerapie::ApriPrescritte(&terapie, a().clinica(), m_paziente, QDate()));
        QCOMPARE(terapie.count(), 1);
    }
    void dataInizio()
    {
        // A valid date passes with an empty text, a leap day included; a null date gets the
        // message asking for one.
        QVERIFY(DatiTerapie::ControllaDataInizio(QDate(2024, 2, 29)).isEmpty());
        QCOMPARE(DatiTerapie::ControllaDataInizio(QDate()), QStringLiteral("Indicare la data di inizio della terapia."));
    }

    void altroPaziente()
    {
        // A key of another patient's therapy reaches nothing.
        const int id = terapia(true);
        const int altro = a().nuovoPaziente("Bianchi", "Luca");
        QString errore;
        // Both calls report success though nothing matches, and the pending therapy with no diary
        // row is unchanged.
        QVERIFY(DatiTerapie::Elimina(a().clinica(), altro, id, &errore));
        QVERIFY(DatiTerapie::Archivia(a().clinica(), altro, id, &errore));
        QCOMPARE(stato(id), QStringLiteral("1 1 1 0 / 0"));
    }
};

QTEST_MAIN(TestDatiTerapie)
#include "tst_DatiTerapie.moc"
