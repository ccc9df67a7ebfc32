// A server that restarts under open work, and what the user reads when the server
// fails: the headlines by cause run everywhere, the restarts on the test server.
#include "support/DatabaseProva.h"
#include "support/ServerProva.h"
#include "data/Connessione.h"
#include "data/ConnessioneServer.h"
#include "data/RecordSet.h"
#include "data/SqlTransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {
// Schema run by riavvioDelServer: a single table whose autoincrement key gives the first inserted
// row ID 1.
const char *const tabella =
    "CREATE TABLE \"Anagrafica\" (\"IDPaziente\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Cognome\" VARCHAR(50));";

// Counts the rows with the given surname. If the query fails it logs the error and returns -1, so
// a QCOMPARE against 0 or 1 fails instead of passing.
int righe(const QSqlDatabase &db, const QString &cognome)
{
    QSqlQuery q(db);
    QString errore;
    if (!Connessione::Esegui(q, "SELECT count(*) FROM \"Anagrafica\" WHERE \"Cognome\" = ?", {cognome}, &errore)
        || !q.next()) {
        qWarning("%s", qPrintable(errore));
        return -1;
    }
    return q.value(0).toInt();
}
}

class TestRiconnessione : public QObject
{
    Q_OBJECT

private slots:
    // Closes "postazione" after each test and each data row, so each one opens its own link.
    void cleanup() { Connessione::Chiudi("postazione"); }

    // Each failure the user can meet gets the headline of its cause, says whether
    // anything was written, and keeps the driver's text as detail only.
    void titoliPerCausa_data()
    {
        // The driver's text, passed to QSqlError as its driver text.
        QTest::addColumn<QString>("testo");
        // The SQLSTATE code, used as the native error code; it is empty where the driver's text is
        // the only clue.
        QTest::addColumn<QString>("codice");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("titolo");
        // A fragment that must not appear, usually the headline of a cause that is easy to confuse
        // with this one.
        QTest::addColumn<QString>("nonDire");
        using T = Connessione::CausaServer;
        // The two headline fragments for the most common causes; other rows reuse them as
        // fragments that must not appear.
        const QString nonRisponde = "il server non risponde";
        const QString rifiutato = "ha rifiutato l'accesso";
        // A refused connection, a timeout and a missing local socket all map to
        // ServerIrraggiungibile.
        QTest::newRow("porta chiusa")
            << "connection to server at \"10.0.0.5\", port 5432 failed: Connection refused\n\tIs the server running on that "
               "host and accepting TCP/IP connections?"
            << "" << int(T::ServerIrraggiungibile) << nonRisponde << rifiutato;
        QTest::newRow("tempo scaduto") << "connection to server at \"10.0.0.5\", port 5432 failed: timeout expired" << ""
                                       << int(T::ServerIrraggiungibile) << nonRisponde << rifiutato;
        QTest::newRow("socket assente")
            << "connection to server on socket \"/tmp/.s.PGSQL.5432\" failed: No such file or directory" << ""
            << int(T::ServerIrraggiungibile) << nonRisponde << rifiutato;
        QTest::newRow("nome sconosciuto")
            << "could not translate host name \"serverr\" to address: Name or service not known" << ""
            << int(T::NomeServerSconosciuto) << "non è stato trovato in rete" << nonRisponde;
        QTest::newRow("password errata")
            << "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  password authentication failed for user "
               "\"studio\""
            << "28P01" << int(T::AccessoNegato) << rifiutato << nonRisponde;
        // No SQLSTATE code here or in the pg_hba row, so the text alone must lead to
        // AccessoNegato.
        QTest::newRow("password mancante")
            << "connection to server at \"10.0.0.5\", port 5432 failed: fe_sendauth: no password supplied" << ""
            << int(T::AccessoNegato) << rifiutato << nonRisponde;
        QTest::newRow("postazione non ammessa")
            << "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  no pg_hba.conf entry for host \"10.0.0.9\", "
               "user \"studio\", database \"studio\", SSL encryption"
            << "" << int(T::AccessoNegato) << rifiutato << nonRisponde;
        // The text says "does not exist" but names a role, so it must not be taken for a missing
        // database.
        QTest::newRow("utente sconosciuto")
            << "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  role \"studio\" does not exist" << ""
            << int(T::AccessoNegato) << rifiutato << "non esiste il database";
        // The headline must name "studio", the configured database, not "studoi" from the driver's
        // text.
        QTest::newRow("database mancante")
            << "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  database \"studoi\" does not exist" << ""
            << int(T::DatabaseMancante) << "non esiste il database \"studio\"" << rifiutato;
        QTest::newRow("server senza TLS")
            << "connection to server at \"10.0.0.5\", port 5432 failed: server does not support SSL, but SSL was required"
            << "" << int(T::Tls) << "connessione protetta (TLS)" << nonRisponde;
        // A missing root certificate is a TLS cause whose headline names root.crt; its "does not
        // exist" must not read as a missing database.
        QTest::newRow("certificato dell'autorità mancante")
            << "connection to server at \"10.0.0.5\", port 5432 failed: root certificate file "
               "\"/home/studio/.postgresql/root.crt\" does not exist\nEither provide the file or change sslmode to "
               "disable server certificate verification."
            << "" << int(T::Tls) << "root.crt" << "non esiste il database";
        QTest::newRow("certificato di un altro nome")
            << "connection to server at \"10.0.0.5\", port 5432 failed: server certificate for \"db.studio\" does not "
               "match host name \"10.0.0.5\""
            << "" << int(T::Tls) << "connessione protetta (TLS)" << nonRisponde;
        QTest::newRow("server in avvio")
            << "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  the database system is starting up" << "57P03"
            << int(T::ServerNonPronto) << "si sta avviando o spegnendo" << nonRisponde;
        QTest::newRow("troppe postazioni")
            << "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  sorry, too many clients already" << "53300"
            << int(T::TroppeConnessioni) << "numero massimo di collegamenti" << nonRisponde;
        // An administrator shutdown with SQLSTATE 57P01 is a lost connection, and the message must
        // say the changes were not saved.
        QTest::newRow("server riavviato")
            << "FATAL:  terminating connection due to administrator command\nserver closed the connection unexpectedly\n"
               "\tThis probably means the server terminated abnormally\n\tbefore or while processing the request."
            << "57P01" << int(T::ConnessionePersa) << "NON sono state salvate" << rifiutato;
        QTest::newRow("rete interrotta") << "could not receive data from server: Connection timed out" << ""
                                         << int(T::ConnessionePersa) << "si è interrotta" << rifiutato;
        QTest::newRow("permesso negato") << "ERROR:  must be owner of table Anagrafica" << "42501"
                                         << int(T::PermessoNegato) << "non ha il permesso" << rifiutato;
    }

    void titoliPerCausa()
    {
        QFETCH(QString, testo);
        QFETCH(QString, codice);
        QFETCH(int, tipo);
        QFETCH(QString, titolo);
        QFETCH(QString, nonDire);
        // Builds the error as the QPSQL driver would report a failed connection, with
        // ConnectionError as its type.
        const QSqlError errore("QPSQL: Impossibile connettersi", testo, QSqlError::ConnectionError, codice);
        QCOMPARE(int(Connessione::Causa(errore)), tipo);
        // Connection details for the opening message; the DatabaseMancante row expects this
        // database name in its headline.
        Connessione::Server server;
        server.host = "10.0.0.5";
        server.database = "studio";
        server.utente = "studio";
        // Lost connections and denied permissions arise on a link that is already open, so they
        // use TestoErrore; every other cause is an opening failure, worded with the server's
        // details.
        const QString messaggio = tipo == int(Connessione::CausaServer::ConnessionePersa)
                                          || tipo == int(Connessione::CausaServer::PermessoNegato)
                                      ? Connessione::TestoErrore(errore)
                                      : Connessione::TestoErroreApertura(server, errore);
        QVERIFY2(messaggio.contains(titolo), qPrintable(messaggio));
        QVERIFY2(!messaggio.contains(nonDire), qPrintable(messaggio));
        // The driver's words come after the headline, as the detail.
        const qsizetype dettagli = messaggio.indexOf("\nDettagli: ");
        QVERIFY2(dettagli > 0, qPrintable(messaggio));
        // Raw driver words such as "FATAL" or "failed" may appear only after the marker.
        QVERIFY2(!messaggio.left(dettagli).contains("FATAL") && !messaggio.left(dettagli).contains("failed"),
                 qPrintable(messaggio));
        // The first 30 characters of the trimmed driver text must appear in the detail part.
        QVERIFY(messaggio.mid(dettagli).contains(testo.trimmed().left(30)));
        // Every message says whether data was written, in one of three wordings.
        QVERIFY2(messaggio.contains("NON sono state salvate") || messaggio.contains("Nessun dato è stato scritto")
                     || messaggio.contains("nessun dato è stato scritto"),
                 qPrintable(messaggio));
    }

    // The server restarted ("pg_ctl stop -m fast", then start) under open work: reads
    // and writes that had no transaction open go on, on a link opened again; a write
    // whose transaction the restart cut says that nothing was saved, and the next one
    // goes through.
    void riavvioDelServer_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("riesce");
        QTest::newRow("lettura") << "lettura" << true;
        QTest::newRow("lettura già preparata") << "preparata" << true;
        QTest::newRow("scrittura fuori transazione") << "scrittura" << true;
        QTest::newRow("transazione iniziata dopo") << "transazione dopo" << true;
        QTest::newRow("elenco aggiornato") << "elenco" << true;
        QTest::newRow("salvataggio di una scheda") << "scheda" << true;
        // This is the only case expected to fail: a write inside a transaction opened before the
        // restart.
        QTest::newRow("scrittura dentro una transazione") << "transazione aperta" << false;
    }

    void riavvioDelServer()
    {
        // Needs a server that can be restarted, so the test is skipped elsewhere.
        if (!ServerProva::SuServer())
            QSKIP("solo sul server");
        QFETCH(QString, tipo);
        QFETCH(bool, riesce);
        DATABASE_PROVA(archivio);
        QString errore;
        QSqlDatabase db = archivio.ApriConScript("postazione", tabella, &errore);
        QVERIFY2(db.isOpen(), qPrintable(errore));
        QSqlQuery q(db);
        // The first row, so "Rossi" gets IDPaziente 1, which the prepared query reads back.
        QVERIFY2(Connessione::Esegui(q, "INSERT INTO \"Anagrafica\" (\"Cognome\") VALUES (?)", {"Rossi"}, &errore),
                 qPrintable(errore));
        // Prepared and run before the restart; the "preparata" case runs it again afterwards with
        // only new bindings.
        QSqlQuery preparata(db);
        QVERIFY(Connessione::Esegui(preparata, "SELECT \"Cognome\" FROM \"Anagrafica\" WHERE \"IDPaziente\" = ?", {1}, &errore));
        RecordSet elenco;
        QVERIFY2(elenco.open(db, "SELECT * FROM \"Anagrafica\" ORDER BY \"IDPaziente\""), qPrintable(elenco.lastError()));
        RecordSet scheda;
        scheda.setTable("Anagrafica");
        // The bound ID 0 matches no row, so this record set starts empty and is ready for append.
        QVERIFY(scheda.open(db, "SELECT * FROM \"Anagrafica\" WHERE \"IDPaziente\" = ?", {0}));
        std::unique_ptr<SqlTransaction> aperta;
        // The transaction is open across the restart only in this case.
        if (tipo == "transazione aperta") {
            aperta = std::make_unique<SqlTransaction>(db);
            QVERIFY(aperta->attiva());
        }
        if (tipo == "scheda") {
            // Typed before the restart, confirmed after it.
            scheda.append();
            scheda.setValue("Cognome", "Verdi");
        }

        // The restart cuts the link on which every object above was opened.
        QVERIFY2(ServerProva::Istanza().Riavvia(), qPrintable(ServerProva::Istanza().motivo()));

        bool riuscito = false;
        // Cleared so that any message left after the restart comes from the step that failed.
        errore.clear();
        if (tipo == "lettura") {
            riuscito = Connessione::Esegui(q, "SELECT \"Cognome\" FROM \"Anagrafica\"", {}, &errore) && q.next()
                       && q.value(0).toString() == "Rossi";
        } else if (tipo == "preparata") {
            // This overload runs the already prepared statement again with new bindings.
            riuscito = Connessione::Esegui(preparata, {1}, &errore) && preparata.next()
                       && preparata.value(0).toString() == "Rossi";
        } else if (tipo == "scrittura") {
            riuscito = Connessione::Esegui(q, "INSERT INTO \"Anagrafica\" (\"Cognome\") VALUES (?)", {"Verdi"}, &errore);
        } else if (tipo == "transazione dopo") {
            SqlTransaction t(db);
            riuscito = t.attiva()
                       && Connessione::Esegui(q, "INSERT INTO \"Anagrafica\" (\"Cognome\") VALUES (?)", {"Verdi"}, &errore)
                       && t.commit();
            // If Esegui reported nothing, the transaction's own error, for example from commit,
            // gives the message.
            if (errore.isEmpty())
                errore = t.errore();
        } else if (tipo == "elenco") {
            // The list must be read again and still hold exactly the one row, "Rossi".
            riuscito = elenco.requery() && elenco.count() == 1;
            errore = elenco.lastError();
        } else if (tipo == "scheda") {
            // Commits the row that was typed before the restart.
            riuscito = scheda.commit();
            errore = scheda.lastError();
        } else {
            riuscito = Connessione::Esegui(q, "INSERT INTO \"Anagrafica\" (\"Cognome\") VALUES (?)", {"Verdi"}, &errore);
            QVERIFY(!riuscito);
            // Releases the transaction object before the count and the retry.
            aperta.reset();
            QVERIFY2(errore.contains("NON sono state salvate") && errore.contains("Dettagli:"), qPrintable(errore));
            QVERIFY2(!errore.startsWith("FATAL") && !errore.startsWith("QPSQL"), qPrintable(errore));
            // The cut transaction left no "Verdi" row.
            QCOMPARE(righe(db, "Verdi"), 0);
            // The next confirmation goes through, on a link opened again.
            QVERIFY2(Connessione::Esegui(q, "INSERT INTO \"Anagrafica\" (\"Cognome\") VALUES (?)", {"Verdi"}, &errore),
                     qPrintable(errore));
        }
        // The outcome must match the data row; the message shows the error on a mismatch.
        QVERIFY2(riuscito == riesce, qPrintable(errore));
        QVERIFY(db.isOpen());
        // A write ran exactly once.
        if (tipo != "lettura" && tipo != "preparata" && tipo != "elenco")
            QCOMPARE(righe(db, "Verdi"), 1);
    }

    // The link is reopened with the connection's own schema: the statements of the
    // clinical connection still reach the other three schemas unqualified.
    void schemaDopoIlRiavvio()
    {
        if (!ServerProva::SuServer())
            QSKIP("solo sul server");
        RICHIEDI_SERVER();
        Connessione::Server server;
        server.host = ServerProva::Istanza().host();
        server.porta = ServerProva::Istanza().porta();
        server.utente = ServerProva::Istanza().utente();
        // A fresh database on the test server; the name is empty when it cannot be created, which
        // the next check reports.
        server.database = ServerProva::Istanza().NuovoArchivio();
        QVERIFY2(!server.database.isEmpty(), qPrintable(ServerProva::Istanza().motivo()));
        QString errore;
        // Opened with the clinical schema, which the link must keep when it is reopened after the
        // restart.
        QSqlDatabase db = Connessione::ApriServer("postazione", server, Connessione::SchemaClinico, &errore);
        QVERIFY2(db.isOpen(), qPrintable(errore));
        QVERIFY2(ServerProva::Istanza().Riavvia(), qPrintable(ServerProva::Istanza().motivo()));
        QSqlQuery q(db);
        QVERIFY2(Connessione::Esegui(q, "SELECT count(*) FROM \"Comuni\"", {}, &errore) && q.next(), qPrintable(errore));
        // The unqualified "Comuni" must resolve to a table holding more than 7000 rows.
        QVERIFY(q.value(0).toInt() > 7000);
        // The unqualified "Anagrafica" must also resolve on the reopened link.
        QVERIFY2(Connessione::Esegui(q, "SELECT count(*) FROM \"Anagrafica\"", {}, &errore), qPrintable(errore));
    }
};

QTEST_GUILESS_MAIN(TestRiconnessione)
#include "tst_Riconnessione.moc"
