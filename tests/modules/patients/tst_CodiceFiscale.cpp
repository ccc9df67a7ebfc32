/*
 * Table-driven checks of CalcolaCodiceFiscale(cognome, nome, data, sesso, comune): whole codes for
 * valid and invalid inputs, then only the first six characters, which come from surname and name.
 * Each expected string is compared exactly, and an empty expected code means the function must
 * refuse the input.
 */
#include "modules/patients/CodiceFiscale.h"

#include <QtTest>

class TestCodiceFiscale : public QObject
{
    Q_OBJECT
private slots:
    void codici_data()
    {
        QTest::addColumn<QString>("cognome");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("sesso");
        QTest::addColumn<QString>("comune");
        QTest::addColumn<QString>("codice");
        // For a woman the day is raised by 40: born on the 15th gives 55 in Bianchi's code, and
        // born on the 3rd gives 43 in Verdi's.
        QTest::newRow("Rossi Mario") << "Rossi" << "Mario" << "01/01/1980" << "M" << "H501" << "RSSMRA80A01H501U";
        QTest::newRow("Bianchi Giovanna") << "Bianchi" << "Giovanna" << "15/06/1975" << "F" << "F205" << "BNCGNN75H55F205H";
        // Too few letters are padded with X: the two-letter surname Fo gives FOX.
        QTest::newRow("Fo Ugo") << "Fo" << "Ugo" << "09/12/1990" << "M" << "A794" << "FOXGUO90T09A794X";
        QTest::newRow("Verdi Zoè") << "Verdi" << QString::fromUtf8("Zoè") << "03/03/2001" << "F" << "L219" << "VRDZOE01C43L219A";
        // Surrounding spaces and lower case in any field give the same code as the clean Rossi
        // row.
        QTest::newRow("minuscole e spazi") << "  rossi " << " mario" << "01/01/1980" << "m" << "h501" << "RSSMRA80A01H501U";
        QTest::newRow("nato all'estero") << "Rossi" << "Mario" << "01/01/1980" << "M" << "Z404" << "RSSMRA80A01Z404R";
        // A bad field gives an empty string, not a partial code: an impossible date, the blank
        // date mask, no sex, no comune, or a comune of two characters.
        QTest::newRow("data non valida") << "Rossi" << "Mario" << "31/02/1980" << "M" << "H501" << "";
        QTest::newRow("data vuota") << "Rossi" << "Mario" << "  /  /    " << "M" << "H501" << "";
        QTest::newRow("sesso mancante") << "Rossi" << "Mario" << "01/01/1980" << "" << "H501" << "";
        QTest::newRow("comune mancante") << "Rossi" << "Mario" << "01/01/1980" << "M" << "" << "";
        QTest::newRow("comune malformato") << "Rossi" << "Mario" << "01/01/1980" << "M" << "H5" << "";
    }
    void codici()
    {
        QFETCH(QString, cognome);
        QFETCH(QString, nome);
        QFETCH(QString, data);
        QFETCH(QString, sesso);
        QFETCH(QString, comune);
        QFETCH(QString, codice);
        QCOMPARE(CalcolaCodiceFiscale(cognome, nome, data, sesso, comune), codice);
    }

    void parti_data()
    {
        QTest::addColumn<QString>("cognome");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("parte");
        QTest::newRow("apostrofo") << "D'Angelo" << "Anna" << "DNGNNA";
        QTest::newRow("cognome con spazio") << "De Luca" << "Pia" << "DLCPIA";
        QTest::newRow("Nicolò come Nicolo") << "Rossi" << QString::fromUtf8("Nicolò") << "RSSNCL";
        QTest::newRow("nome corto") << "Rossi" << "Al" << "RSSLAX";
    }
    void parti()
    {
        QFETCH(QString, cognome);
        QFETCH(QString, nome);
        QFETCH(QString, parte);
        QCOMPARE(CalcolaCodiceFiscale(cognome, nome, "01/01/1980", "M", "H501").left(6), parte);
    }
};

QTEST_GUILESS_MAIN(TestCodiceFiscale)
#include "tst_CodiceFiscale.moc"
