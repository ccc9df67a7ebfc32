/*
 * Tests the user-account functions of Utenti against a fresh database for each test that holds
 * only a bare Medici table. init opens a new named connection and creates the table, and cleanup
 * releases and closes it, so each slot starts with no users. The slots cover first start-up with
 * an administrator, hashing of passwords left in the clear, the checks on a new user and on a
 * replacement password, password changes and role names. Results are checked both through the
 * Utenti calls and by reading the table directly.
 */
#include "data/Connessione.h"
#include "modules/users/Password.h"
#include "modules/users/DatiUtenti.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

class TestDatiUtenti : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QSqlDatabase db;

    // Runs a one-value query and returns its first column as an integer, or -1 when the query
    // fails or yields no row, so a broken statement cannot pass for a count of 0.
    int conta(const QString &sql)
    {
        QSqlQuery q(db);
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }

private slots:
    void init()
    {
        // The millisecond timestamp in the file name gives each test its own database file in the
        // shared temporary directory, so rows from an earlier slot never reach the next one.
        db = Connessione::Apri("utenti", dir.filePath(QStringLiteral("u%1.db").arg(QDateTime::currentMSecsSinceEpoch())));
        QSqlQuery q(db);
        // Only the columns the user functions read or write are created. IDMedico autoincrements
        // from 1, and later slots rely on this when they address the first inserted user as ID 1.
        QVERIFY(q.exec("CREATE TABLE \"Medici\" (\"IDMedico\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "\"UserName\" VARCHAR(50), \"Password\" VARCHAR(255), \"TipoUtente\" INTEGER, "
                       "\"Cognome\" VARCHAR(50), \"Nome\" VARCHAR(50))"));
    }
    void cleanup()
    {
        // Drops the fixture's copy of the connection handle before the named connection is closed,
        // so no handle is left referring to it.
        db = QSqlDatabase();
        Connessione::Chiudi("utenti");
    }

    void primoAvvio()
    {
        // Both calls succeed while the count below stays 1: the administrator is created only on
        // an empty table, and finding users already there is not an error.
        QVERIFY(Utenti::CreaAmministratoreSeVuoto(db, "tulipano"));
        QVERIFY(Utenti::CreaAmministratoreSeVuoto(db, "tulipano"));   // only once
        QCOMPARE(conta("SELECT count(*) FROM \"Medici\""), 1);
        QSqlQuery q(db);
        QVERIFY(q.exec("SELECT \"UserName\", \"Password\", \"TipoUtente\", \"IDMedico\" FROM \"Medici\"") && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Amministratore"));
        // The stored password must differ from the typed text and be recognised as a hash, so the
        // initial password is not kept in the clear.
        QVERIFY(q.value(1).toString() != QStringLiteral("tulipano"));
        QVERIFY(Password::EHash(q.value(1).toString()));
        QCOMPARE(q.value(2).toInt(), 0);
        const int id = q.value(3).toInt();
        QVERIFY(Utenti::PasswordAncoraIniziale(db, "tulipano"));
        int tipo = -1;
        QVERIFY(Utenti::Accedi(db, id, "tulipano", &tipo));
        QCOMPARE(tipo, 0);
        // Login is case-sensitive on the password and tied to the user ID: a different capital
        // letter or the next ID both fail.
        QVERIFY(!Utenti::Accedi(db, id, "Tulipano", &tipo));
        QVERIFY(!Utenti::Accedi(db, id + 1, "tulipano", &tipo));

        // Once the password changes the box is no longer pre-filled.
        QSqlQuery u(db);
        // No WHERE clause is needed because the table holds only the administrator at this point.
        u.prepare("UPDATE \"Medici\" SET \"Password\" = ?");
        u.addBindValue(Password::Hash("nuova1"));
        QVERIFY(u.exec());
        QVERIFY(!Utenti::PasswordAncoraIniziale(db, "tulipano"));
        QVERIFY(Utenti::Accedi(db, id, "nuova1", &tipo));
    }

    void passwordInChiaroProtette()
    {
        QSqlQuery q(db);
        QVERIFY(q.exec("INSERT INTO \"Medici\" (\"UserName\", \"Password\", \"TipoUtente\") VALUES ('Rossi', 'segreto', 1)"));
        // The first pass converts the single clear-text row and reports 1. The second finds only
        // hashes and reports 0, so the conversion can run on every start without changing stored
        // hashes again.
        QCOMPARE(Utenti::ProteggiPasswordInChiaro(db), 1);
        QCOMPARE(Utenti::ProteggiPasswordInChiaro(db), 0);
        QCOMPARE(conta("SELECT count(*) FROM \"Medici\" WHERE \"Password\" = 'segreto'"), 0);
        int tipo = -1;
        // The row got ID 1 on the empty table. Login with the old clear text still works after
        // conversion and returns its role, 1.
        QVERIFY(Utenti::Accedi(db, 1, "segreto", &tipo));
        QCOMPARE(tipo, 1);
    }

    void nuovoUtente_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("ripeti");
        QTest::addColumn<QString>("messaggio");
        // campo is the index of the field the caller should focus: 0 for the user name, 1 for the
        // password, 2 for the repetition, and -1 when nothing is wrong.
        QTest::addColumn<int>("campo");
        QTest::newRow("vuoto") << "" << "abcdef" << "abcdef" << "Inserire il Nome Utente!" << 0;
        // A name of only spaces counts as empty, not as too short.
        QTest::newRow("sei spazi") << "      " << "abcdef" << "abcdef" << "Inserire il Nome Utente!" << 0;
        // Both passwords are under six characters, yet the mismatch is what gets reported, so the
        // comparison comes before the password length check.
        QTest::newRow("diverse prima della lunghezza") << "Bianchi" << "abc" << "abd" << "Le Password inserite sono diverse!" << 2;
        QTest::newRow("nome corto") << "Verdi" << "abcdef" << "abcdef" << "Il Nome Utente deve essere almeno di 6 caratteri!" << 0;
        QTest::newRow("password corta") << "Bianchi" << "abcde" << "abcde" << "La Password deve essere almeno di 6 caratteri!" << 1;
        // The existing-name check ignores case: "amministratore" clashes with "Amministratore" in
        // the list passed to the check.
        QTest::newRow("solo maiuscole diverse") << "amministratore" << "abcdef" << "abcdef"
                                                 << QString::fromUtf8("Il Nome Utente inserito esiste già nell'archivio!") << 0;
        QTest::newRow("buono") << "Bianchi" << "abcdef" << "abcdef" << "" << -1;
    }
    void nuovoUtente()
    {
        QFETCH(QString, nome);
        QFETCH(QString, password);
        QFETCH(QString, ripeti);
        QFETCH(QString, messaggio);
        QFETCH(int, campo);
        int c = -1;
        QCOMPARE(Utenti::ControllaNuovoUtente(nome, password, ripeti, {"Amministratore", "Rossi"}, &c), messaggio);
        QCOMPARE(c, campo);
    }

    void nuovaPassword_data()
    {
        QTest::addColumn<QString>("nuova");
        QTest::addColumn<QString>("ripeti");
        QTest::addColumn<QString>("messaggio");
        QTest::addColumn<int>("campo");
        // Here campo 0 is the new password and 1 its repetition. Length is checked first, so an
        // empty pair reports the length message.
        QTest::newRow("vuota") << "" << "" << "La Password deve essere almeno di 6 caratteri!" << 0;
        QTest::newRow("corta") << "abcde" << "abcde" << "La Password deve essere almeno di 6 caratteri!" << 0;
        QTest::newRow("ancora l'iniziale") << "tulipano" << "tulipano"
                                           << "La nuova Password deve essere diversa da quella iniziale!" << 0;
        QTest::newRow("ripetuta male") << "Girasole7" << "girasole7" << "Le Password inserite sono diverse!" << 1;
        // The comparison with the initial password is case-sensitive: one capital letter makes the
        // new password acceptable.
        QTest::newRow("iniziale con una maiuscola") << "Tulipano" << "Tulipano" << "" << -1;
        QTest::newRow("buona") << "Girasole7" << "Girasole7" << "" << -1;
    }
    // The password chosen in place of the initial one.
    void nuovaPassword()
    {
        QFETCH(QString, nuova);
        QFETCH(QString, ripeti);
        QFETCH(QString, messaggio);
        QFETCH(int, campo);
        int c = -1;
        QCOMPARE(Utenti::ControllaNuovaPassword(nuova, ripeti, "tulipano", &c), messaggio);
        QCOMPARE(c, campo);
    }

    void cambiaPassword()
    {
        QVERIFY(Utenti::CreaAmministratoreSeVuoto(db, "tulipano"));
        QSqlQuery q(db);
        QVERIFY(q.exec("INSERT INTO \"Medici\" (\"UserName\", \"Password\", \"TipoUtente\") VALUES ('Rossi', 'x', 1)"));
        // ID 1 is the administrator created first. The second row, with password 'x', must keep
        // its value.
        QVERIFY(Utenti::CambiaPassword(db, 1, "Girasole7"));
        int tipo = -1;
        QVERIFY(Utenti::Accedi(db, 1, "Girasole7", &tipo));
        QVERIFY(!Utenti::Accedi(db, 1, "tulipano", &tipo));
        // The plain text of the new password must not appear anywhere in the stored column.
        QCOMPARE(conta("SELECT count(*) FROM \"Medici\" WHERE \"Password\" LIKE '%Girasole7%'"), 0);
        QCOMPARE(conta("SELECT count(*) FROM \"Medici\" WHERE \"Password\" = 'x'"), 1);   // the other user untouched
        QString errore;
        // A user ID that does not exist fails and fills the optional error text. The earlier call
        // shows that the error argument can be left out.
        QVERIFY(!Utenti::CambiaPassword(db, 99, "Girasole7", &errore));
        QVERIFY(!errore.isEmpty());
    }

    void ruoli()
    {
        QCOMPARE(Utenti::NomeRuolo(0), QStringLiteral("Amministratore"));
        QCOMPARE(Utenti::NomeRuolo(1), QStringLiteral("Medico"));
        QCOMPARE(Utenti::NomeRuolo(2), QStringLiteral("Segretaria"));
        // A role number outside 0 to 2 yields an empty string rather than a name.
        QCOMPARE(Utenti::NomeRuolo(3), QString());
    }
};

// Runs the tests without a GUI application object, since nothing here uses widgets.
QTEST_GUILESS_MAIN(TestDatiUtenti)
#include "tst_DatiUtenti.moc"
