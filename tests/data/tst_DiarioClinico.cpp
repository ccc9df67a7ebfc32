#include "data/DiarioClinico.h"
#include "data/RecordSet.h"
#include "support/ArchivioTest.h"

#include <QSqlQuery>
#include <QtTest>

namespace {
// The diary rows of a patient and kind, "IDRecordEvento Data Descrizione" each.
QStringList vociDiario(ArchivioTemporaneo &a, int idPaziente, int codice)
{
    QSqlQuery q(a.clinica());
    q.prepare(QStringLiteral("SELECT \"IDRecordEvento\", \"Data\", \"Descrizione\", \"IDCodiceCIM\" FROM \"Diario Clinico\" "
                             "WHERE \"IDPaziente\" = ? AND \"CodiceEvento\" = ? ORDER BY \"Data\", \"ID\""));
    q.addBindValue(idPaziente);
    q.addBindValue(codice);
    QStringList voci;
    if (q.exec())
        while (q.next())
            voci << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                       q.value(3).toString());
    return voci;
}
}

class TestDiarioClinico : public QObject
{
    Q_OBJECT
private slots:
    void didascalie_data()
    {
        QTest::addColumn<int>("codice");
        QTest::addColumn<QVariantMap>("riga");
        QTest::addColumn<QString>("attesa");
        QTest::newRow("visita senza misure") << 1 << QVariantMap{{"Peso", 0}, {"Altezza", 0}} << "";
        QTest::newRow("visita peso") << 1 << QVariantMap{{"Peso", 72}} << "Visita : Peso";
        QTest::newRow("visita tutte") << 1
            << QVariantMap{{"Peso", 72}, {"Altezza", 180}, {"PressioneArteriosaMin", 80},
                           {"PressioneArteriosaMax", 120}, {"FrequenzaCardiaca", 70}}
            << "Visita : Peso, Alt, Press, f.c.";
        QTest::newRow("visita pressione a metà") << 1
            << QVariantMap{{"Altezza", 180}, {"PressioneArteriosaMin", 80}} << "Visita : Alt";
        QTest::newRow("terapia con asterisco") << 2 << QVariantMap{{"Farmaco", " TACHIPIRINA*20 cpr 500 mg "}}
                                               << "Terapia : TACHIPIRINA";
        QTest::newRow("terapia vuota") << 2 << QVariantMap{{"Farmaco", "  "}} << "";
        QTest::newRow("richiesta lunga") << 3 << QVariantMap{{"PrestazioneStr", "EMOCROMO; GLICEMIA; COLESTEROLO TOTALE"}}
                                         << "Richiesta : EMOCROMO; GLICEMIA; COLES...";
        QTest::newRow("esito") << 4 << QVariantMap{{"DescrizionePrestazione", "Glicemia"}} << "Esito : Glicemia";
        QTest::newRow("ricetta due righe") << 5 << QVariantMap{{"TestoLibero", "Riposo\r\nper tre giorni"}}
                                           << "Ricetta libera : Riposo";
        QTest::newRow("dose 3") << 6 << QVariantMap{{"IDNumeroDose", 3}, {"VaccinazioneStr", "Antitetanica "}}
                                << QString::fromUtf8("Somm. 3º dose Vacc. Antitetanica");
        QTest::newRow("dose unica") << 6 << QVariantMap{{"IDNumeroDose", 6}, {"VaccinazioneStr", "Antinfluenzale"}}
                                    << "Somm. dose unica Vacc. Antinfluenzale";
        QTest::newRow("richiamo") << 6 << QVariantMap{{"IDNumeroDose", 7}, {"VaccinazioneStr", "Tetano"}}
                                  << "Somm. Richiamo Vacc. Tetano";
    }
    void didascalie()
    {
        QFETCH(int, codice);
        QFETCH(QVariantMap, riga);
        QFETCH(QString, attesa);
        QCOMPARE(DescrizioneVoceDiario([&](const QString &c) { return riga.value(c); }, codice), attesa);
    }

    void scadenza()
    {
        QCOMPARE(TestoProssimaScadenza("Richiamo", "10/01/2027"),
                 QStringLiteral(" Prossima scadenza : Richiamo (10/01/2027)"));
        QCOMPARE(TestoProssimaScadenza("Controllo della pressione arteriosa", "10/01/2027"),
                 QStringLiteral(" Prossima scadenza : Controllo della pre... (10/01/2027)"));
    }

    // A visits list writes its rows and their diary entries in one transaction.
    void visiteNellaScrittura()
    {
        ArchivioTemporaneo a(1);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        const int id = a.nuovoPaziente("Rossi", "Mario");
        RecordSet visite;
        visite.setTable(QStringLiteral("Visite"), QStringLiteral("IDVisita"));
        QVERIFY(visite.open(a.clinica(), QStringLiteral("SELECT * FROM \"Visite\" WHERE \"IDPaziente\" = ?"), {id}));
        bool fallisci = false;
        bool cambiato = false;
        auto scrivi = [&] {
            return visite.commit([&](const RecordSet::CommitInfo &info, QString *errore) {
                if (!AggiornaDiarioClinico(info.db, id, visite, QStringLiteral("IDVisita"), QStringLiteral("DataVisita"),
                                           false, ceVisita, info.deletedKeys, &cambiato, errore))
                    return false;
                if (fallisci)
                    *errore = QStringLiteral("scrittura interrotta");
                return !fallisci;
            });
        };

        QVERIFY(visite.append());
        visite.setValue(QStringLiteral("IDPaziente"), id);
        visite.setDate(QStringLiteral("DataVisita"), QDate(2024, 5, 1));
        visite.setValue(QStringLiteral("Sintomi"), QStringLiteral("tosse"));
        QVERIFY2(scrivi(), qPrintable(visite.lastError()));
        const QString idVisita = visite.value(QStringLiteral("IDVisita")).toString();
        QVERIFY(!cambiato);
        QCOMPARE(vociDiario(a, id, ceVisita), QStringList());

        visite.setValue(QStringLiteral("Peso"), 72.5);
        QVERIFY2(scrivi(), qPrintable(visite.lastError()));
        QVERIFY(cambiato);
        QCOMPARE(vociDiario(a, id, ceVisita), QStringList{idVisita + " 2024-05-01 Visita : Peso 0"});

        // A write that fails later leaves the visit and its entry as they were.
        visite.setValue(QStringLiteral("Altezza"), 180);
        visite.setValue(QStringLiteral("IDCodiceCIM"), 5);
        fallisci = true;
        QVERIFY(!scrivi());
        QVERIFY(visite.isModified());
        QVERIFY(a.valore("SELECT \"Altezza\" FROM \"Visite\"").isNull());
        QCOMPARE(vociDiario(a, id, ceVisita), QStringList{idVisita + " 2024-05-01 Visita : Peso 0"});
        fallisci = false;
        QVERIFY2(scrivi(), qPrintable(visite.lastError()));
        QCOMPARE(vociDiario(a, id, ceVisita), QStringList{idVisita + " 2024-05-01 Visita : Peso, Alt 5"});

        // No measure left: no entry.
        visite.setValue(QStringLiteral("Peso"), QVariant());
        visite.setValue(QStringLiteral("Altezza"), 0);
        QVERIFY2(scrivi(), qPrintable(visite.lastError()));
        QVERIFY(cambiato);
        QCOMPARE(vociDiario(a, id, ceVisita), QStringList());

        // A deleted visit takes its entry along.
        visite.setValue(QStringLiteral("FrequenzaCardiaca"), 70);
        QVERIFY2(scrivi(), qPrintable(visite.lastError()));
        QCOMPARE(vociDiario(a, id, ceVisita), QStringList{idVisita + " 2024-05-01 Visita : f.c. 5"});
        QVERIFY(visite.deleteCurrent());
        QVERIFY2(scrivi(), qPrintable(visite.lastError()));
        QCOMPARE(vociDiario(a, id, ceVisita), QStringList());
    }

    void vaccinazioniRicostruite()
    {
        ArchivioTemporaneo a(1);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        const int id = a.nuovoPaziente("Rossi", "Mario");
        const int altro = a.nuovoPaziente("Neri", "Anna");
        QVERIFY(a.esegui("INSERT INTO \"Vaccinazioni\" (\"IDPaziente\", \"IDVaccino\") VALUES (?, 1)", {id}));
        const int vaccinazione = a.valore("SELECT max(\"IDVaccinazione\") FROM \"Vaccinazioni\"").toInt();
        const QString somm = QStringLiteral("INSERT INTO \"Somministrazioni Vaccinazioni\" (\"IDVaccinazione\", "
                                            "\"IDNumeroDose\", \"DataSomministrazione\") VALUES (?, ?, ?)");
        QVERIFY(a.esegui(somm, {vaccinazione, 3, "2024-03-01"}));
        QVERIFY(a.esegui(somm, {vaccinazione, 7, "2024-09-01"}));
        const QString voce = QStringLiteral("INSERT INTO \"Diario Clinico\" (\"IDPaziente\", \"Data\", \"Descrizione\", "
                                            "\"CodiceEvento\", \"IDRecordEvento\") VALUES (?, '2020-01-01', 'vecchia', ?, ?)");
        QVERIFY(a.esegui(voce, {id, ceSomministrazione, 999}));
        QVERIFY(a.esegui(voce, {id, ceVisita, 999}));
        QVERIFY(a.esegui(voce, {altro, ceSomministrazione, 998}));

        RecordSet somministrazioni;
        QVERIFY(somministrazioni.open(a.clinica(),
                                      QStringLiteral("SELECT s.\"IDSomministrazione\", s.\"IDNumeroDose\", "
                                                     "s.\"DataSomministrazione\", 'Antitetanica ' AS \"VaccinazioneStr\" "
                                                     "FROM \"Somministrazioni Vaccinazioni\" s JOIN \"Vaccinazioni\" v "
                                                     "ON v.\"IDVaccinazione\" = s.\"IDVaccinazione\" WHERE v.\"IDPaziente\" = ?"),
                                      {id}));
        QSqlDatabase db = a.clinica();
        bool cambiato = false;
        QString errore;
        QVERIFY(db.transaction());
        QVERIFY2(AggiornaDiarioClinico(db, id, somministrazioni, QStringLiteral("IDSomministrazione"),
                                       QStringLiteral("DataSomministrazione"), true, ceSomministrazione, {}, &cambiato,
                                       &errore),
                 qPrintable(errore));
        QVERIFY(db.commit());
        QVERIFY(cambiato);
        const QStringList voci = vociDiario(a, id, ceSomministrazione);
        QCOMPARE(voci.size(), 2);
        QVERIFY(voci[0].endsWith(QString::fromUtf8(" 2024-03-01 Somm. 3º dose Vacc. Antitetanica 0")));
        QVERIFY(voci[1].endsWith(QStringLiteral(" 2024-09-01 Somm. Richiamo Vacc. Antitetanica 0")));
        QCOMPARE(vociDiario(a, id, ceVisita).size(), 1);
        QCOMPARE(vociDiario(a, altro, ceSomministrazione).size(), 1);
    }
};

QTEST_MAIN(TestDiarioClinico)
#include "tst_DiarioClinico.moc"
