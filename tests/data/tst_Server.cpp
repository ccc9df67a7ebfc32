// Several workstations on one archive, and the archive on a PostgreSQL server: run on
// the local files and again on a test server (VELMORA_TEST_BACKEND=postgresql).
#include "support/DatabaseProva.h"
#include "support/ServerProva.h"
#include "data/AggiornaStruttura.h"
#include "data/ArchivioVuoto.h"
#include "data/Connessione.h"
#include "data/CopiaServer.h"
#include "data/ConnessioneServer.h"
#include "data/Numerazione.h"
#include "data/RecordSet.h"
#include "data/TrasferimentoArchivio.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

namespace {
// Runs one bound query and returns its first column. On failure, or when there is no row, it
// returns the error text instead (possibly empty), so a failed comparison prints that text as the
// actual value.
QVariant valore(const QSqlDatabase &db, const QString &sql, const QVariantList &valori = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : valori)
        q.addBindValue(v);
    return q.exec() && q.next() ? q.value(0) : QVariant(q.lastError().text());
}

// Runs unbound SQL. The error text is written only on failure, and only when a target is given.
bool esegui(const QSqlDatabase &db, const QString &sql, QString *errore = nullptr)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (errore)
        *errore = q.lastError().text();
    return false;
}

// A local archive of two patients and a doctor, as the transfer finds it.
bool archivioLocale(const QString &locale, QString *errore)
{
    // Copies the prebuilt empty archive from the build folder when its clinical file exists there.
    // Otherwise it builds a new one from the default reference folder. If the chosen step fails,
    // nothing else is written.
    const QString costruito = qEnvironmentVariable("VELMORA_BUILD_DIR") + "/Archivio Vuoto";
    if (!(QFileInfo::exists(costruito + "/CartellaClinica.db") ? CopiaArchivioVuoto(costruito, locale, errore)
                                                              : CreaArchivioVuoto(locale, CartellaRiferimentiPredefinita(), errore)))
        return false;
    // The QSqlDatabase handle lives only inside the inner block, so no copy of it is held when
    // Chiudi closes the name. Patient 41 carries accented letters and a doubled quote, patient 57
    // has nulls, and the doctor's stamp contains a newline. The transfer tests check that all of
    // these survive.
    bool scritto = false;
    {
        QSqlDatabase db = Connessione::Apri("prima", locale + "/CartellaClinica.db", errore);
        scritto = db.isOpen()
                  && esegui(db, "INSERT INTO \"Anagrafica\" (\"IDPaziente\", \"Cognome\", \"Nome\", \"Data_nascita\", \"Maschio\") "
                                "VALUES (41, 'Zoè', 'D''Àngelo', '1970-01-31', 1), (57, 'Rossi', NULL, NULL, 0)", errore)
                  && esegui(db, "INSERT INTO \"Medici\" (\"UserName\", \"Timbro\") VALUES ('admin', 'riga 1\nriga 2')", errore);
    }
    Connessione::Chiudi("prima");
    return scritto;
}

// The archive's files as they are now.
QMap<QString, QByteArray> impronte(const QString &locale)
{
    // Computes the SHA-256 of each archive file that can be opened, keyed by file name. Files that
    // are missing are simply absent, so comparing the map's size with FileArchivio() also checks
    // that they all exist.
    QMap<QString, QByteArray> risultato;
    for (const QString &f : FileArchivio()) {
        QFile file(locale + "/" + f);
        if (file.open(QIODevice::ReadOnly))
            risultato[f] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    return risultato;
}

// Builds the test server's host, port and user, with the database name taken from NuovoDatabase().
Connessione::Server serverDiProva()
{
    Connessione::Server server;
    server.host = ServerProva::Istanza().host();
    server.porta = ServerProva::Istanza().porta();
    server.utente = ServerProva::Istanza().utente();
    server.database = ServerProva::Istanza().NuovoDatabase();
    return server;
}

// Defines the patient table for the workstation tests: an autoincrement key, two VARCHAR(50)
// names, a DATE and a NOT NULL BOOLEAN with default 0. dialetto() compares the types read back
// against this exact order.
const char *const tabellaPazienti =
    "CREATE TABLE \"Anagrafica\" (\"IDPaziente\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Cognome\" VARCHAR(50), "
    "\"Nome\" VARCHAR(50), \"Data_nascita\" DATE, \"Deceduto\" BOOLEAN NOT NULL DEFAULT 0);";
}

class TestServer : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function. It closes each connection name the tests use, including the
    // two opened inside threads, so the next test can reuse the names.
    void cleanup()
    {
        for (const char *c : {"prima", "seconda", "numeri0", "numeri1"})
            Connessione::Chiudi(QString::fromLatin1(c));
    }

    // A row one workstation saves is found by the other.
    void rigaVistaDallAltraPostazione()
    {
        DATABASE_PROVA(archivio);
        QString errore;
        QSqlDatabase prima = archivio.ApriConScript("prima", tabellaPazienti, &errore);
        QVERIFY2(prima.isOpen(), qPrintable(errore));
        QSqlDatabase seconda = archivio.Apri("seconda", &errore);
        QVERIFY2(seconda.isOpen(), qPrintable(errore));

        RecordSet rs;
        rs.setTable("Anagrafica");
        // Binding key 0 matches no row, which gives an empty record set with the table's columns,
        // ready to append to.
        QVERIFY2(rs.open(prima, "SELECT * FROM \"Anagrafica\" WHERE \"IDPaziente\" = ?", {0}), qPrintable(rs.lastError()));
        QVERIFY(rs.append());
        rs.setValue("Cognome", QString::fromUtf8("D'Àngelo"));
        rs.setValue("Data_nascita", "1980-02-29");
        QVERIFY2(rs.commit(), qPrintable(rs.lastError()));
        // After commit the record set holds the key that the database assigned.
        const int id = rs.value("IDPaziente").toInt();
        QVERIFY(id > 0);
        QCOMPARE(rs.value("Deceduto").toInt(), 0);   // the table's default, read back

        QCOMPARE(valore(seconda, "SELECT \"Cognome\" FROM \"Anagrafica\" WHERE \"IDPaziente\" = ?", {id}).toString(),
                 QString::fromUtf8("D'Àngelo"));
        // Dates are ISO text on both back ends, and searches fold case and accents alike.
        QCOMPARE(valore(seconda, "SELECT \"Data_nascita\" FROM \"Anagrafica\" WHERE piega(\"Cognome\") = piega(?)",
                        {QString::fromUtf8("d'angelo")}).toString(),
                 QStringLiteral("1980-02-29"));
    }

    // The same field edited at two workstations: the second save is refused as a conflict.
    void stessoCampoDaDuePostazioni()
    {
        DATABASE_PROVA(archivio);
        QString errore;
        QSqlDatabase prima = archivio.ApriConScript("prima", tabellaPazienti, &errore);
        QVERIFY2(prima.isOpen(), qPrintable(errore));
        QVERIFY(esegui(prima, "INSERT INTO \"Anagrafica\" (\"Cognome\", \"Nome\") VALUES ('Rossi', 'Anna')"));
        QSqlDatabase seconda = archivio.Apri("seconda", &errore);
        QVERIFY2(seconda.isOpen(), qPrintable(errore));

        RecordSet a, b;
        // Both record sets load the same single row before either one saves, so each starts from
        // the same original values.
        for (auto [rs, db] : {std::pair{&a, prima}, std::pair{&b, seconda}}) {
            rs->setTable("Anagrafica");
            QVERIFY2(rs->open(db, "SELECT * FROM \"Anagrafica\""), qPrintable(rs->lastError()));
            QCOMPARE(rs->count(), 1);
        }
        a.setValue("Nome", "Annalisa");
        b.setValue("Nome", "Anna Maria");
        // a saves first. b's save then finds Nome changed since it was loaded, and is refused with
        // Conflict rather than overwriting.
        QVERIFY2(a.commit(), qPrintable(a.lastError()));
        QVERIFY(!b.commit());
        QCOMPARE(b.lastCommitError(), RecordSet::CommitError::Conflict);
        QVERIFY(b.lastError().contains("modificati da un'altra postazione"));
        QVERIFY(b.isModified());   // the change stays, to be looked at again
        QCOMPARE(valore(seconda, "SELECT \"Nome\" FROM \"Anagrafica\"").toString(), QStringLiteral("Annalisa"));
        // A different field of the same row is no conflict.
        QVERIFY(b.requery(RecordSet::Pending::Discard));
        b.setValue("Cognome", "Rossi Bianchi");
        QVERIFY2(b.commit(), qPrintable(b.lastError()));
        QCOMPARE(valore(prima, "SELECT \"Cognome\" || '/' || \"Nome\" FROM \"Anagrafica\"").toString(),
                 QStringLiteral("Rossi Bianchi/Annalisa"));
    }

    // Two workstations numbering at the same time never give one number twice.
    void numerazioneSenzaDoppioni()
    {
        DATABASE_PROVA(archivio);
        QString errore;
        // The unique index on year and number makes any duplicate number fail its insert, so a
        // duplicate would surface as an error from a thread.
        QSqlDatabase prima = archivio.ApriConScript("prima",
            "CREATE TABLE \"Fatture\" (\"IDFattura\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Anno\" INTEGER, "
            "\"Numero\" INTEGER, \"Postazione\" INTEGER);\n"
            "CREATE UNIQUE INDEX \"Fatture_Numero\" ON \"Fatture\"(\"Anno\", \"Numero\");\n",
            &errore);
        QVERIFY2(prima.isOpen(), qPrintable(errore));
        // Another year has its own numbers.
        QCOMPARE(Numerazione::InserisciNumerato(prima, "Fatture", "Numero", {"Anno", "Postazione"}, {2023, 9}, {"Anno"},
                                                {2023}, &errore).toInt(),
                 1);
        const int perPostazione = 40;
        QList<QThread *> postazioni;
        // The list is sized 2 so each thread writes only its own slot and no locking is needed.
        QStringList errori(2);
        for (int p = 0; p < 2; ++p) {
            // Each thread opens its own connection, numeri0 or numeri1, because a Qt SQL
            // connection may only be used in the thread that created it.
            postazioni << QThread::create([&archivio, &errori, p] {
                const QString nome = QStringLiteral("numeri%1").arg(p);
                {
                    QString e;
                    QSqlDatabase db = archivio.Apri(nome, &e);
                    // The loop stops at the first error. An invalid key with no error text is
                    // given one, so it still shows in errori.
                    for (int i = 0; db.isOpen() && i < perPostazione && e.isEmpty(); ++i)
                        if (!Numerazione::InserisciNumerato(db, "Fatture", "Numero", {"Anno", "Postazione"}, {2024, p},
                                                            {"Anno"}, {2024}, &e)
                                 .isValid() && e.isEmpty())
                            e = QStringLiteral("nessun numero");
                    errori[p] = e;
                }
                // Chiudi runs after the inner block ends, once db is out of scope.
                Connessione::Chiudi(nome);
            });
        }
        for (QThread *t : postazioni)
            t->start();
        for (QThread *t : postazioni) {
            QVERIFY(t->wait(120000));
            delete t;
        }
        // Joining with an empty separator gives an empty string only if both slots are empty.
        QVERIFY2(errori.join(QString()).isEmpty(), qPrintable(errori.join('\n')));
        QSqlQuery q(prima);
        QVERIFY(q.exec("SELECT \"Numero\" FROM \"Fatture\" WHERE \"Anno\" = 2024 ORDER BY \"Numero\""));
        QList<int> numeri;
        while (q.next())
            numeri << q.value(0).toInt();
        // Two threads of 40 each must give exactly 80 numbers for 2024. Sorted, they must read
        // 1..80, so any repeat or gap fails the i + 1 comparison.
        QCOMPARE(numeri.size(), 2 * perPostazione);
        for (int i = 0; i < numeri.size(); ++i)
            QCOMPARE(numeri.at(i), i + 1);
        // The 2023 row is unaffected by the 2024 numbering: still one row.
        QCOMPARE(valore(prima, "SELECT count(*) FROM \"Fatture\" WHERE \"Anno\" = 2023").toInt(), 1);
    }

    // The dialect's pieces give the same answers on both back ends.
    void dialetto()
    {
        DATABASE_PROVA(archivio);
        QString errore;
        QSqlDatabase db = archivio.ApriConScript("prima", tabellaPazienti, &errore);
        QVERIFY2(db.isOpen(), qPrintable(errore));
        QVERIFY(esegui(db, "INSERT INTO \"Anagrafica\" (\"Cognome\", \"Data_nascita\") VALUES ('Rossi', '2024-02-28')"));
        // Date arithmetic, answering ISO text.
        QCOMPARE(valore(db, "SELECT " + Connessione::DataPiuGiorni(db, "\"Data_nascita\"", "?") + " FROM \"Anagrafica\"",
                        {2})
                     .toString(),
                 QStringLiteral("2024-03-01"));
        // LIKE without case for plain letters, as SQLite has it.
        QCOMPARE(valore(db, "SELECT count(*) FROM \"Anagrafica\" WHERE \"Cognome\" " + Connessione::SimileA(db) + " ?",
                        {"ros%"}).toInt(),
                 1);
        // Upsert: the second write of a key updates it.
        QVERIFY(esegui(db, "CREATE TABLE \"Opzioni\" (\"Chiave\" VARCHAR(20) PRIMARY KEY, \"Valore\" TEXT)"));
        for (const char *v : {"uno", "due"}) {
            QSqlQuery q(db);
            // Upsert builds an insert that updates on a clash of Chiave. The second pass writes
            // the same key, so it must update the row instead of adding one.
            QVERIFY(q.prepare(Connessione::Upsert("Opzioni", {"Chiave", "Valore"}, {"Chiave"})));
            q.addBindValue("colore");
            q.addBindValue(QString::fromLatin1(v));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        // Concatenates each value's count with the value. A single row holding "due" gives "1due";
        // a leftover "uno" row would make the first group read "1uno".
        QCOMPARE(valore(db, "SELECT count(*) || \"Valore\" FROM \"Opzioni\" GROUP BY \"Valore\"").toString(),
                 QStringLiteral("1due"));
        // The key of a new row, and the error texts of both back ends in the same words.
        QSqlQuery q(db);
        // RestituisciChiave appends back-end specific text so that ChiaveInserita can read the new
        // key from q. The expected key is 2, after the one row inserted above.
        QVERIFY(q.prepare("INSERT INTO \"Anagrafica\" (\"Cognome\") VALUES (?)"
                          + Connessione::RestituisciChiave(db, "IDPaziente")));
        q.addBindValue("Verdi");
        QVERIFY(q.exec());
        QCOMPARE(Connessione::ChiaveInserita(q).toInt(), 2);
        // The duplicate is tried once with esegui and then again as a prepared query, so that its
        // lastError can be classified and turned into text.
        QVERIFY(!esegui(db, "INSERT INTO \"Opzioni\" (\"Chiave\") VALUES ('colore')"));
        QVERIFY(q.prepare("INSERT INTO \"Opzioni\" (\"Chiave\") VALUES ('colore')"));
        QVERIFY(!q.exec());
        QCOMPARE(Connessione::Tipo(q.lastError()), Connessione::TipoErrore::Duplicato);
        QCOMPARE(Connessione::TestoErrore(q.lastError()), QStringLiteral("Il valore di \"Chiave\" è già presente in archivio."));
        // An explicit NULL is not replaced by the column's default, so the NOT NULL constraint
        // refuses it.
        QVERIFY(q.prepare("INSERT INTO \"Anagrafica\" (\"Deceduto\") VALUES (NULL)"));
        QVERIFY(!q.exec());
        QCOMPARE(Connessione::TestoErrore(q.lastError()), QStringLiteral("Il campo \"Deceduto\" deve essere compilato."));
        // Declared types read back as the schema writes them.
        QStringList tipi;
        // The table is named in lower case, and the expected list follows the column order of
        // tabellaPazienti.
        for (const Connessione::Colonna &c : Connessione::ColonneTabella(db, "anagrafica"))
            tipi << c.tipo;
        QCOMPARE(tipi.join(','), QStringLiteral("INTEGER,VARCHAR(50),VARCHAR(50),DATE,BOOLEAN"));
        // The version of the layout.
        QVERIFY(Connessione::ImpostaVersione(db, 7, &errore));
        QCOMPARE(Connessione::Versione(db), 7);
    }

    // "Crea archivio sul server" (and the local empty archive, on SQLite): every table
    // and the reference data, the numbering going on after the reference keys.
    void archivioVuoto()
    {
        DATABASE_PROVA(archivio);
        // On SQLite the empty archive has its own tests, so this test runs only against a server.
        if (!archivio.suServer())
            QSKIP("l'archivio vuoto locale ha i suoi test (tst_ArchivioVuoto)");
        QString errore;
        // The database of the fixture already has piega() and its types: a fresh one.
        Connessione::Server server = archivio.server();
        server.database = ServerProva::Istanza().NuovoDatabase();
        QVERIFY2(CreaArchivioSulServer(server, CartellaRiferimentiPredefinita(), &errore), qPrintable(errore));
        // Bare names such as Comuni must resolve through this connection, even though that table
        // sits in the Standards schema rather than main, as checked below.
        QSqlDatabase db = Connessione::ApriServer("prima", server, Connessione::SchemaClinico, &errore);
        QVERIFY2(db.isOpen(), qPrintable(errore));
        QCOMPARE(Struttura::Versione(db), VersioneSchema);
        QVERIFY(valore(db, "SELECT count(*) FROM \"Comuni\"").toInt() > 7000);
        QVERIFY(valore(db, "SELECT count(*) FROM \"ListaEsenzioni\"").toInt() > 10);
        QVERIFY(valore(db, "SELECT count(*) FROM \"PatologieCIM\" WHERE \"Liv1\" = 0").toInt() > 10);
        QVERIFY(!valore(db, "SELECT \"Regione\" FROM \"Standards\".\"Regioni\" WHERE \"IDRegione\" = 1").toString().isEmpty());
        // The open-data drug catalogue, as in the file archive (9-digit AIC codes as numbers).
        QCOMPARE(valore(db, "SELECT count(*) FROM \"Farmaci\".\"Farmaci\"").toInt(), 8575);
        QCOMPARE(valore(db, "SELECT \"Prezzo\" FROM \"Farmaci\".\"Farmaci\" WHERE \"CodiceProdotto\" = 44155024").toLongLong(), 56300);
        // TipoColonna returns an optional; value_or turns a missing column into an empty string,
        // which fails the comparison.
        QVERIFY(Struttura::TipoColonna(db, "Anagrafica", "Data_nascita").value_or(QString()) == "DATE");
        QCOMPARE(Struttura::LunghezzaColonna(db, "Anagrafica", "Cognome"), 50);
        // The patient list's keys compare character by character, as on SQLite, even
        // where the database's language would skip blanks and apostrophes.
        QCOMPARE(valore(db, "SELECT string_agg(collation_name, ',' ORDER BY column_name) FROM information_schema.columns "
                            "WHERE table_name = 'Anagrafica' AND column_name LIKE '%Piegato'").toString(),
                 QStringLiteral("C,C"));
        QVERIFY(Struttura::EsisteTabella(db, "Comuni", "Standards"));
        QVERIFY(!Struttura::EsisteTabella(db, "Comuni", "main"));
        // A new reference row must get the highest loaded key plus 1. This shows the numbering was
        // moved past the keys that came with the reference data.
        const int massimo = valore(db, "SELECT max(\"ID\") FROM \"PatologieCIM\"").toInt();
        QSqlQuery q(db);
        QVERIFY(q.prepare("INSERT INTO \"PatologieCIM\" (\"Cod_CIM\", \"Descrizione\") VALUES ('X', 'prova')"
                          + Connessione::RestituisciChiave(db, "ID")));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QCOMPARE(Connessione::ChiaveInserita(q).toInt(), massimo + 1);
        // The query and the handle are released before Chiudi, so no copy of the connection is
        // still held.
        q = QSqlQuery();
        db = QSqlDatabase();
        Connessione::Chiudi("prima");
        // A database that is not empty is refused, and nothing is written.
        QVERIFY(!CreaArchivioSulServer(server, CartellaRiferimentiPredefinita(), &errore));
        QVERIFY2(errore.contains("non è vuoto") && errore.contains(server.Nome()), qPrintable(errore));
    }

    // "Trasferisci archivio sul server": the local archive copied, counts and checksums
    // equal, the local files untouched, and the server archive in use after it.
    void trasferimento()
    {
        if (!ServerProva::SuServer())
            QSKIP("solo sul server");
        RICHIEDI_SERVER();
        QTemporaryDir cartella;
        const QString locale = cartella.filePath("archivio");
        QString errore;
        QVERIFY2(archivioLocale(locale, &errore), qPrintable(errore));
        const QMap<QString, QByteArray> prima = impronte(locale);   // the files before the transfer
        QCOMPARE(prima.size(), FileArchivio().size());

        const Connessione::Server server = serverDiProva();
        QStringList passi;
        const Trasferimento::Esito esito = Trasferimento::TrasferisciArchivioSulServer(
            locale, server, [&](int fatte, int totale, const QString &tabella) { passi << QString("%1/%2 %3").arg(fatte).arg(totale).arg(tabella); });
        QVERIFY2(esito.riuscito, qPrintable(esito.messaggio));
        QVERIFY(esito.messaggio.contains(server.Nome()));
        QVERIFY(esito.tabelle.size() > 50);
        // There is one step per table plus one more. With 60 tables there would be 61 entries, the
        // last starting "60/60".
        QCOMPARE(passi.size(), esito.tabelle.size() + 1);
        QVERIFY(passi.last().startsWith(QString("%1/%1").arg(esito.tabelle.size())));
        bool comuni = false, anagrafica = false;
        for (const Trasferimento::Tabella &t : esito.tabelle) {
            // Every copied table must report itself equal to its local source.
            QVERIFY2(t.Uguale(), qPrintable(t.nome));
            comuni = comuni || (t.nome == "Comuni" && t.schema == "Standards" && t.righeServer > 7000);
            // Anagrafica must arrive with exactly the two patients written by archivioLocale.
            anagrafica = anagrafica || (t.nome == "Anagrafica" && t.righeServer == 2);
        }
        QVERIFY(comuni && anagrafica);
        // The local files must match byte for byte, because the transfer only reads them.
        QCOMPARE(impronte(locale), prima);
        // The server archive works: same rows, numbering after the highest key.
        QSqlDatabase db = Connessione::ApriServer("prima", server, Connessione::SchemaClinico, &errore);
        QVERIFY2(db.isOpen(), qPrintable(errore));
        QCOMPARE(Struttura::Versione(db), VersioneSchema);
        // piega folds case and accents, so the unaccented lower-case surname finds the accented
        // one.
        QCOMPARE(valore(db, "SELECT \"Nome\" FROM \"Anagrafica\" WHERE piega(\"Cognome\") = 'zoe'").toString(),
                 QString::fromUtf8("D'Àngelo"));
        QCOMPARE(valore(db, "SELECT \"Timbro\" FROM \"Medici\"").toString(), QStringLiteral("riga 1\nriga 2"));
        RecordSet rs;
        rs.setTable("Anagrafica");
        QVERIFY(rs.open(db, "SELECT * FROM \"Anagrafica\" WHERE \"IDPaziente\" = ?", {0}));
        QVERIFY(rs.append());
        rs.setValue("Cognome", "Verdi");
        QVERIFY2(rs.commit(), qPrintable(rs.lastError()));
        // 58 is one past the highest local key, 57, which shows numbering continues after the
        // transferred rows.
        QCOMPARE(rs.value("IDPaziente").toInt(), 58);
        db = QSqlDatabase();
        Connessione::Chiudi("prima");

        // A database that is not empty any more is refused, and left as it is.
        const Trasferimento::Esito rifiutato = Trasferimento::TrasferisciArchivioSulServer(locale, server);
        QVERIFY(!rifiutato.riuscito);
        QVERIFY2(rifiutato.messaggio.contains("non è vuoto") && rifiutato.messaggio.contains(server.Nome()),
                 qPrintable(rifiutato.messaggio));
        db = Connessione::ApriServer("prima", server, Connessione::SchemaClinico, &errore);
        // 3 = the two transferred patients plus the one added above. The refused second transfer
        // added nothing.
        QCOMPARE(valore(db, "SELECT count(*) FROM \"Anagrafica\"").toInt(), 3);
        db = QSqlDatabase();
        Connessione::Chiudi("prima");

        // A local archive of another layout: refused before anything is written.
        {
            // Sets the local archive's version one above the program's, so it looks newer than
            // this program's layout. The inner block drops the handle before Chiudi.
            QSqlDatabase l = Connessione::Apri("prima", locale + "/CartellaClinica.db", &errore);
            QVERIFY(Connessione::ImpostaVersione(l, VersioneSchema + 1));
        }
        Connessione::Chiudi("prima");
        // The target is a fresh database, so the refusal can only come from the local version, not
        // from a non-empty target.
        Connessione::Server vuoto = server;
        vuoto.database = ServerProva::Istanza().NuovoDatabase();
        const Trasferimento::Esito piuRecente = Trasferimento::TrasferisciArchivioSulServer(locale, vuoto);
        QVERIFY(!piuRecente.riuscito);
        QVERIFY2(piuRecente.messaggio.contains("più recente") && piuRecente.messaggio.contains(vuoto.Nome()),
                 qPrintable(piuRecente.messaggio));
        db = Connessione::ApriServer("prima", vuoto, Connessione::SchemaClinico, &errore);
        QVERIFY(DifettoDatabaseServer(db).isEmpty());
        db = QSqlDatabase();
    }

    // The server's copy of a table comes out different from the local one (a trigger
    // on the server changes the rows as they arrive): the table is named, the transfer
    // is not reported as done, and the local files are as they were.
    void trasferimentoConCopiaDiversa_data()
    {
        // Each row supplies a trigger body and whether the server should still end up with the
        // same number of rows.
        QTest::addColumn<QString>("corpo");   // of the trigger function
        QTest::addColumn<bool>("stesseRighe");
        QTest::newRow("un valore cambiato") << "NEW.\"Nome\" := 'Altro'; RETURN NEW;" << true;
        QTest::newRow("una riga persa") << "IF NEW.\"IDPaziente\" = 57 THEN RETURN NULL; END IF; RETURN NEW;" << false;
    }
    void trasferimentoConCopiaDiversa()
    {
        QFETCH(QString, corpo);
        QFETCH(bool, stesseRighe);
        if (!ServerProva::SuServer())
            QSKIP("solo sul server");
        RICHIEDI_SERVER();
        QTemporaryDir cartella;
        const QString locale = cartella.filePath("archivio");
        QString errore;
        QVERIFY2(archivioLocale(locale, &errore), qPrintable(errore));
        const QMap<QString, QByteArray> prima = impronte(locale);
        const Connessione::Server server = serverDiProva();
        // Before its rows are copied, the server's "Anagrafica" gets the trigger.
        bool alterata = false;
        // Runs on each step of the transfer. When Anagrafica's step arrives, it installs a BEFORE
        // INSERT trigger through ServerProva's own connection, so every patient row passes through
        // corpo. QVERIFY2 inside the lambda only leaves the lambda, so alterata is checked again
        // once the transfer returns.
        const Trasferimento::Esito esito = Trasferimento::TrasferisciArchivioSulServer(
            locale, server, [&](int, int, const QString &tabella) {
                if (tabella != "Anagrafica")
                    return;
                QString e;
                alterata = ServerProva::Istanza().Esegui(
                               server.database,
                               "CREATE FUNCTION altera() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN " + corpo + " END $$", &e)
                           && ServerProva::Istanza().Esegui(server.database,
                                                            "CREATE TRIGGER altera BEFORE INSERT ON public.\"Anagrafica\" "
                                                            "FOR EACH ROW EXECUTE FUNCTION altera()", &e);
                QVERIFY2(alterata, qPrintable(e));
            });
        QVERIFY(alterata);
        QVERIFY(!esito.riuscito);
        QVERIFY2(esito.messaggio.contains("non risultano uguali all'archivio locale: Anagrafica.") && esito.messaggio.contains(server.Nome()),
                 qPrintable(esito.messaggio));
        QStringList diverse;
        for (const Trasferimento::Tabella &t : esito.tabelle)
            if (!t.Uguale())
                diverse << t.nome;
        // Only Anagrafica may be reported as different.
        QCOMPARE(diverse, QStringList{"Anagrafica"});
        for (const Trasferimento::Tabella &t : esito.tabelle)
            if (t.nome == "Anagrafica") {
                QCOMPARE(t.righeLocali, qint64(2));
                // A changed value keeps two rows; dropping patient 57 leaves one. In both cases
                // the signatures must differ from the local ones.
                QCOMPARE(t.righeServer == t.righeLocali, stesseRighe);
                QVERIFY(t.firmaServer != t.firmaLocale);
            }
        QCOMPARE(impronte(locale), prima);
    }

    // The workstations' role does a day's work and nothing more: no table dropped,
    // created or changed, and an upgrade it would have to run is left to the owner.
    void ruoloPostazioni()
    {
        if (!ServerProva::SuServer())
            QSKIP("solo sul server");
        RICHIEDI_SERVER();
        Connessione::Server proprietario;
        proprietario.host = ServerProva::Istanza().host();
        proprietario.porta = ServerProva::Istanza().porta();
        proprietario.utente = ServerProva::Istanza().utente();
        proprietario.database = ServerProva::Istanza().NuovoArchivio();
        QVERIFY2(!proprietario.database.isEmpty(), qPrintable(ServerProva::Istanza().motivo()));
        QString messaggio;
        QVERIFY2(CreaRuoloPostazioni(proprietario, "verify-full", &messaggio), qPrintable(messaggio));
        QVERIFY2(messaggio.contains("È stato creato il ruolo \"" + proprietario.database + "_postazioni\""), qPrintable(messaggio));
        // The message may show the SQL that creates the role, but any password in it must read as
        // "...".
        QVERIFY2(!messaggio.contains("PASSWORD '") || messaggio.contains("PASSWORD '...'"), qPrintable(messaggio));
        // A second time the rights are given again to the role that is there.
        QVERIFY2(CreaRuoloPostazioni(proprietario, "verify-full", &messaggio), qPrintable(messaggio));
        QVERIFY2(messaggio.contains("confermati"), qPrintable(messaggio));

        Connessione::Server postazione = proprietario;
        // The workstations' role is named from the database; the message above showed it as
        // <database>_postazioni.
        postazione.utente = NomeRuoloPostazioni(proprietario.database);
        QString errore;
        QSqlDatabase db = Connessione::ApriServer("seconda", postazione, Connessione::SchemaClinico, &errore);
        QVERIFY2(db.isOpen(), qPrintable(errore));
        QSqlQuery q(db);
        // A day's work: a new patient (its key from the numbering), a read across the
        // schemas, a change, a deletion.
        QVERIFY2(Connessione::Esegui(q, "INSERT INTO \"Anagrafica\" (\"Cognome\", \"Nome\") VALUES (?, ?)"
                                            + Connessione::RestituisciChiave(db, "IDPaziente"),
                                     {"Rossi", "Anna"}, &errore),
                 qPrintable(errore));
        const QVariant chiave = Connessione::ChiaveInserita(q);
        QVERIFY(chiave.toInt() > 0);
        QVERIFY2(Connessione::Esegui(q, "SELECT count(*) FROM \"Comuni\" c JOIN \"Provincie\" p ON p.\"IdProvincia\" = c.\"IDProvincia\"",
                                     {}, &errore) && q.next() && q.value(0).toInt() > 7000,
                 qPrintable(errore));
        QVERIFY2(Connessione::Esegui(q, "UPDATE \"Anagrafica\" SET \"Nome\" = ? WHERE \"IDPaziente\" = ?", {"Anna Maria", chiave},
                                     &errore),
                 qPrintable(errore));
        QVERIFY2(Connessione::Esegui(q, "DELETE FROM \"Anagrafica\" WHERE \"IDPaziente\" = ?", {chiave}, &errore),
                 qPrintable(errore));
        // Nothing that changes the layout.
        for (const char *sql : {"DROP TABLE \"Anagrafica\"", "DROP TABLE \"Farmaci\".\"Farmaci\"", "TRUNCATE \"Anagrafica\"",
                                "ALTER TABLE \"Anagrafica\" ADD COLUMN \"Altro\" TEXT", "CREATE TABLE \"Nuova\" (\"a\" INTEGER)"}) {
            // Each statement that would change the layout must fail, and its error text must
            // report the missing permission.
            QVERIFY2(!q.exec(QString::fromUtf8(sql)), sql);
            errore = Connessione::TestoErrore(q.lastError());
            QVERIFY2(errore.contains("non ha il permesso"), qPrintable(errore));
        }
        // 0, because the patient added above was deleted again.
        QCOMPARE(valore(db, "SELECT count(*) FROM \"Anagrafica\"").toInt(), 0);

        // An archive of an older layout: the workstations' role may not upgrade it.
        QSqlDatabase proprietaria = Connessione::ApriServer("prima", proprietario, Connessione::SchemaClinico, &errore);
        QVERIFY2(proprietaria.isOpen(), qPrintable(errore));
        // Setting the version one below the program's makes the archive need an upgrade. The
        // owner's connection is allowed to write that version.
        QVERIFY(Struttura::ImpostaVersione(proprietaria, VersioneSchema - 1));
        // An upgrade through the workstation connection must fail, name the owning user and state
        // that nothing was changed. The unchanged version below confirms it.
        QVERIFY(!Struttura::Aggiorna(db, db, {}, &errore));
        QVERIFY2(errore.contains("deve essere eseguito dal proprietario dell'archivio (utente \"" + proprietario.utente + "\")")
                     && errore.contains("Nessuna modifica è stata fatta"),
                 qPrintable(errore));
        QCOMPARE(Struttura::Versione(proprietaria), VersioneSchema - 1);
        QVERIFY(Connessione::PuoAggiornareStruttura(proprietaria, VersioneSchema));
        QVERIFY2(Struttura::Aggiorna(proprietaria, proprietaria, {}, &errore), qPrintable(errore));
        QCOMPARE(Struttura::Versione(proprietaria), VersioneSchema);
        // After the owner's upgrade the archive is at VersioneSchema, and the workstation
        // connection passes this check too.
        QVERIFY(Connessione::PuoAggiornareStruttura(db, VersioneSchema));
    }

    // The server's counterpart of the safety copy: pg_dump's custom format beside the
    // backups, read back by pg_restore, private to the user; a failed one leaves nothing.
    void copiaConPgDump()
    {
        if (!ServerProva::SuServer())
            QSKIP("solo sul server");
        RICHIEDI_SERVER();
        // Skips when either pg_dump or pg_restore cannot be found.
        if (CopiaServer::ProgrammaCopia().isEmpty() || CopiaServer::ProgrammaVerifica().isEmpty())
            QSKIP("pg_dump non installato");
        Connessione::Server server;
        server.host = ServerProva::Istanza().host();
        server.porta = ServerProva::Istanza().porta();
        server.utente = ServerProva::Istanza().utente();
        server.database = ServerProva::Istanza().NuovoArchivio();
        QVERIFY2(!server.database.isEmpty(), qPrintable(ServerProva::Istanza().motivo()));
        QTemporaryDir cartella;
        const CopiaServer::Esito esito = CopiaServer::Esegui(server, "verify-full", cartella.path(), QDate(2026, 12, 15));
        QVERIFY2(esito.riuscita, qPrintable(esito.messaggio));
        // The file name is built from Archivio_Server_, the database name and the given day, month
        // and year, with a .dump extension.
        QCOMPARE(esito.file, cartella.path() + "/Archivio_Server_" + server.database + "_15_12_2026.dump");
        QVERIFY(esito.dimensione > 100000);
        // The dump must not be readable by group or others.
        QCOMPARE(QFile::permissions(esito.file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        QProcess elenco;
        // pg_restore --list reads the dump's table of contents, which shows the file is a readable
        // custom-format dump listing tables from both schemas.
        elenco.start(CopiaServer::ProgrammaVerifica(), {"--list", esito.file});
        QVERIFY(elenco.waitForFinished(60000));
        const QString voci = QString::fromUtf8(elenco.readAllStandardOutput());
        QVERIFY2(voci.contains("TABLE public Anagrafica") && voci.contains("TABLE Farmaci Farmaci"), qPrintable(voci.left(2000)));

        // A database name that does not exist on the server makes the dump fail.
        server.database = "nessuno";
        const CopiaServer::Esito fallita = CopiaServer::Esegui(server, "verify-full", cartella.path(), QDate(2026, 12, 15));
        QVERIFY(!fallita.riuscita);
        QVERIFY2(fallita.messaggio.contains("non è riuscita: nessuna copia è stata scritta")
                     && fallita.messaggio.contains("Dettagli:"),
                 qPrintable(fallita.messaggio));
        // Still exactly one file: the failed run left no partial dump beside the good one.
        QCOMPARE(QDir(cartella.path()).entryList(QDir::Files).size(), 1);
    }

    // A server that cannot be reached or refuses the login: a message naming it.
    void serverNonRaggiungibile()
    {
        if (!ServerProva::SuServer())
            QSKIP("solo sul server");
        RICHIEDI_SERVER();
        Connessione::Server server;
        server.host = ServerProva::Istanza().host();
        server.porta = ServerProva::Istanza().porta();
        server.database = "nessuno";
        server.utente = "sconosciuto";
        QString errore;
        // The unknown user must be refused. The returned handle is invalid, and no connection is
        // left registered under "prima".
        QVERIFY(!Connessione::ApriServer("prima", server, Connessione::SchemaClinico, &errore).isValid());
        QVERIFY2(errore.contains("ha rifiutato l'accesso") && errore.contains(server.Nome()), qPrintable(errore));
        QVERIFY(!QSqlDatabase::contains("prima"));
        // Port 1 is expected to have no server listening, so the message changes from a refused
        // login to a server that does not respond.
        server.porta = 1;
        QVERIFY(!CreaArchivioSulServer(server, CartellaRiferimentiPredefinita(), &errore));
        QVERIFY2(errore.contains("il server non risponde") && errore.contains(server.Nome()), qPrintable(errore));
    }
};

QTEST_GUILESS_MAIN(TestServer)
#include "tst_Server.moc"
