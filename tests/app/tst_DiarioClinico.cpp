/*
 * Checks the one-line captions that DescrizioneVoceDiario builds for diary entries, and the
 * next-deadline text from TestoProssimaScadenza. Each data row gives an event code, a map of field
 * values and the expected caption. The lambda in didascalie answers each field request from that
 * map, so a field the row leaves out reads as an invalid QVariant.
 */
#include "app/DiarioClinico.h"

#include <QtTest>

class TestDiarioClinico : public QObject
{
    Q_OBJECT
private slots:
    void didascalie_data()
    {
        // The code picks the kind of entry: 1 gives "Visita", 2 "Terapia", 3 "Richiesta", 4
        // "Esito", 5 "Ricetta libera" and 6 a vaccine dose.
        QTest::addColumn<int>("codice");
        QTest::addColumn<QVariantMap>("riga");
        QTest::addColumn<QString>("attesa");
        // Measures that are zero count as absent, so a visit with only zeros has an empty caption.
        QTest::newRow("visita senza misure") << 1 << QVariantMap{{"Peso", 0}, {"Altezza", 0}} << "";
        QTest::newRow("visita peso") << 1 << QVariantMap{{"Peso", 72}} << "Visita : Peso";
        // Each measure present adds its short label, in the fixed order Peso, Alt, Press, f.c.
        QTest::newRow("visita tutte") << 1
            << QVariantMap{{"Peso", 72}, {"Altezza", 180}, {"PressioneArteriosaMin", 80},
                           {"PressioneArteriosaMax", 120}, {"FrequenzaCardiaca", 70}}
            << "Visita : Peso, Alt, Press, f.c.";
        // Press appears only when both the minimum and the maximum pressure are given. With the
        // minimum alone, only Alt is listed.
        QTest::newRow("visita pressione a metà") << 1
            << QVariantMap{{"Altezza", 180}, {"PressioneArteriosaMin", 80}} << "Visita : Alt";
        // The drug text is trimmed and cut at the first '*', so only the name before it is shown.
        QTest::newRow("terapia con asterisco") << 2 << QVariantMap{{"Farmaco", " TACHIPIRINA*20 cpr 500 mg "}}
                                               << "Terapia : TACHIPIRINA";
        QTest::newRow("terapia vuota") << 2 << QVariantMap{{"Farmaco", "  "}} << "";
        // Long request text is cut to its first 25 characters, here "EMOCROMO; GLICEMIA; COLES",
        // and then "..." is added.
        QTest::newRow("richiesta lunga") << 3 << QVariantMap{{"PrestazioneStr", "EMOCROMO; GLICEMIA; COLESTEROLO TOTALE"}}
                                         << "Richiesta : EMOCROMO; GLICEMIA; COLES...";
        QTest::newRow("esito") << 4 << QVariantMap{{"DescrizionePrestazione", "Glicemia"}} << "Esito : Glicemia";
        // Only the first line of free text is shown; the "\r\n" and what follows it are dropped.
        QTest::newRow("ricetta due righe") << 5 << QVariantMap{{"TestoLibero", "Riposo\r\nper tre giorni"}}
                                           << "Ricetta libera : Riposo";
        // Dose 3 is shown as an ordinal ("3º dose"). The trailing space in the vaccine name is
        // trimmed away.
        QTest::newRow("dose 3") << 6 << QVariantMap{{"IDNumeroDose", 3}, {"VaccinazioneStr", "Antitetanica "}}
                                << QString::fromUtf8("Somm. 3º dose Vacc. Antitetanica");
        // Dose number 6 is shown as "dose unica" and 7 as "Richiamo", not as an ordinal.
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
        // A long reason is cut to 19 characters plus "...", while the date in brackets is kept
        // whole.
        QCOMPARE(TestoProssimaScadenza("Controllo della pressione arteriosa", "10/01/2027"),
                 QStringLiteral(" Prossima scadenza : Controllo della pre... (10/01/2027)"));
    }
};

QTEST_GUILESS_MAIN(TestDiarioClinico)
#include "tst_DiarioClinico.moc"
