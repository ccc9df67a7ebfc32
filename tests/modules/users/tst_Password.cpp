/*
 * Checks the Password helpers. Hash must give a string that EHash recognises and that never
 * contains the plain text. Verifica must accept only the exact original, and two hashes of the
 * same text must differ, so hashing is not deterministic.
 */
#include "modules/users/Password.h"

#include <QtTest>

class TestPassword : public QObject
{
    Q_OBJECT
private slots:
    void verifica_data()
    {
        QTest::addColumn<QString>("scritta");
        QTest::addColumn<QString>("provata");
        QTest::addColumn<bool>("valida");
        QTest::newRow("uguale") << "tulipano" << "tulipano" << true;
        // The rows cover letter case, non-ASCII letters, the empty string and a prefix, and only
        // the exact match may verify.
        QTest::newRow("maiuscole") << "tulipano" << "Tulipano" << false;
        QTest::newRow("accenti") << QString::fromUtf8("però123") << QString::fromUtf8("però123") << true;
        QTest::newRow("vuota") << "tulipano" << "" << false;
        QTest::newRow("prefisso") << "tulipano" << "tulip" << false;
    }
    void verifica()
    {
        QFETCH(QString, scritta);
        QFETCH(QString, provata);
        QFETCH(bool, valida);
        const QString h = Password::Hash(scritta);
        QVERIFY(Password::EHash(h));
        QVERIFY(!h.contains(scritta));
        QCOMPARE(Password::Verifica(h, provata), valida);
    }
    void saleDiverso()
    {
        QVERIFY(Password::Hash("segreto1") != Password::Hash("segreto1"));
    }
    void testoInChiaroNonVale()
    {
        // A password left in the clear by an older archive never verifies as a hash.
        QVERIFY(!Password::Verifica("tulipano", "tulipano"));
    }
};

QTEST_GUILESS_MAIN(TestPassword)
#include "tst_Password.moc"
