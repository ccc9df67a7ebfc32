/*
 * Tests the patient search and what surrounds it: criteri() turns box letters into Criteri,
 * CostruisciFiltro makes a Filtro whose condition binds the typed text, ModelloPazienti reads the
 * rows page by page for the grid, and Leggi over Sql(f) reads the whole list for the printout, and
 * the two must agree. popola() puts the same five patients into each fresh ArchivioTemporaneo and
 * sets the criteria's doctor, so it runs before the filter is built. Other slots cover age bounds,
 * folded keys after an upgrade, paged reading, deletion with files, and the printed list.
 */
#include "core/UGlobal.h"
#include "data/ArchivioVuoto.h"
#include "data/Connessione.h"
#include "data/UDatiStile.h"
#include "modules/patients/RicercaPazienti.h"
#include "print/PageWriter.h"
#include "support/ArchivioTest.h"
#include "support/DatiProva.h"
#include "support/ServerProva.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QtTest>

using namespace RicercaPazienti;

namespace {
// A fixed today keeps ages and the printed date stable: a 1990 birth is 34, and the printout shows
// 15/06/2024.
const QDate oggi(2024, 6, 15);

// Which boxes are ticked: L libera professione, S assistiti SSN, C cessata assistenza,
// P propria competenza, D deceduti, E età.
Criteri criteri(const QString &testo, bool seleziona, const QString &spunte = {}, const QString &etaDa = {},
                const QString &etaA = {}, Campo campo = Campo::Nominativo)
{
    // A box is ticked when its letter appears anywhere in spunte, so order and repeats do not
    // matter; the age bounds stay as typed text, and popola sets the doctor later.
    Criteri c;
    c.testo = testo;
    c.campo = campo;
    c.selezionaCaratteristiche = seleziona;
    c.liberaProfessione = spunte.contains('L');
    c.assistitiSSN = spunte.contains('S');
    c.cessataAssistenza = spunte.contains('C');
    c.propriaCompetenza = spunte.contains('P');
    c.deceduti = spunte.contains('D');
    c.eta = spunte.contains('E');
    c.etaDa = etaDa;
    c.etaA = etaA;
    c.oggi = oggi;
    return c;
}

// Runs Sql(f) with the filter's values through Leggi and keeps only the names; a failed read
// returns one line starting with ERRORE:, so the comparison prints the error instead of just a
// wrong list.
QStringList nomi(const QSqlDatabase &db, const Filtro &f)
{
    std::vector<Riga> righe;
    QString errore;
    if (!Leggi(db, Sql(f), f.valori, righe, &errore))
        return {"ERRORE: " + errore};
    QStringList l;
    for (const Riga &r : righe)
        l << r.Nominativo;
    return l;
}

void creaFile(const QString &percorso)
{
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}
}

// Needed so that Criteri can be a QTest column and come back through QFETCH.
Q_DECLARE_METATYPE(RicercaPazienti::Criteri)

class TestRicercaPazienti : public QObject
{
    Q_OBJECT
private slots:
    void limiteEta_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<int>("limite");   // -1: no bound
        // Spaces are dropped before parsing, so ' 4 0 ' reads as 40; anything that is not a plain
        // run of digits, a dot or a minus sign included, gives no bound.
        QTest::newRow("intero") << "40" << 40;
        QTest::newRow("spazi") << " 4 0 " << 40;
        QTest::newRow("vuoto") << "" << -1;
        QTest::newRow("punto") << "." << -1;
        QTest::newRow("decimale") << "1.5" << -1;
        QTest::newRow("lettere") << "4a" << -1;
        QTest::newRow("negativo") << "-5" << -1;
    }
    void limiteEta()
    {
        QFETCH(QString, testo);
        QFETCH(int, limite);
        const std::optional<int> l = LimiteEta(testo);
        QCOMPARE(l.value_or(-1), limite);
    }

    void eta()
    {
        // Calendar years, not the exact age: 34 for the whole of 2024.
        QCOMPARE(Eta("1990-12-31", QDate(2024, 1, 1)), QString("34"));
        QCOMPARE(Eta("1990-12-31", QDate(2024, 12, 30)), QString("34"));
        // A time part after the date is accepted, and an empty birth date gives no age.
        QCOMPARE(Eta("1990-12-31 00:00:00", QDate(2024, 6, 1)), QString("34"));
        QCOMPARE(Eta("", QDate(2024, 6, 1)), QString());
    }

    void ricerca_data()
    {
        QTest::addColumn<Criteri>("c");
        QTest::addColumn<QStringList>("attesi");
        QTest::addColumn<QString>("indice");   // when given, the page's plan must use it
        // The expected order folds case and accents: Ànfossi sorts under A, and rossini comes
        // after Rossi Mario because the space sorts before n.
        const QStringList tutti = {"Ànfossi Luca", "D'Angelo Zoè", "Neri Carla", "Rossi Mario", "rossini Anna"};
        QTest::newRow("tutti, ordinati senza maiuscole e accenti") << criteri("", false) << tutti << QString();
        // Matching is on a folded prefix, so ROS finds both Rossi and rossini, and the page's plan
        // must go through the name key index.
        QTest::newRow("prefisso in maiuscolo") << criteri("ROS", false) << QStringList{"Rossi Mario", "rossini Anna"}
            << QString("Anagrafica_Nominativo_Piegato");
        // A trailing space is part of the search, so rossi followed by a space leaves out rossini;
        // leading spaces and tabs are dropped instead.
        QTest::newRow("cognome, spazio") << criteri("rossi ", false) << QStringList{"Rossi Mario"} << QString();
        QTest::newRow("cognome e nome") << criteri("rossi m", false) << QStringList{"Rossi Mario"} << QString();
        QTest::newRow("spazio iniziale") << criteri(" rossi", false) << QStringList{"Rossi Mario", "rossini Anna"}
                                         << QString();
        QTest::newRow("spazi e tabulazione iniziali") << criteri(" \t rossi m", false) << QStringList{"Rossi Mario"}
                                                      << QString();
        QTest::newRow("codice fiscale, spazio iniziale") << criteri("  rssm", false, {}, {}, {}, Campo::CodiceFiscale)
                                                         << QStringList{"Rossi Mario"} << QString();
        QTest::newRow("apostrofo") << criteri("d'a", false) << QStringList{"D'Angelo Zoè"} << QString();
        // The typographic apostrophe is taken as the plain one stored in D'Angelo.
        QTest::newRow("apostrofo tipografico") << criteri("D’A", false) << QStringList{"D'Angelo Zoè"} << QString();
        // Accents are ignored on both sides: anf and àNF both find Ànfossi.
        QTest::newRow("accento ignorato") << criteri("anf", false) << QStringList{"Ànfossi Luca"} << QString();
        QTest::newRow("accento digitato") << criteri("àNF", false) << QStringList{"Ànfossi Luca"} << QString();
        // The percent sign is matched literally, not as a wildcard, so no name matches.
        QTest::newRow("caratteri jolly presi alla lettera") << criteri("%", false) << QStringList{} << QString();
        // Text made only of spaces counts as no search and lists everyone.
        QTest::newRow("solo spazi: nessuna ricerca") << criteri("   ", false) << tutti << QString();
        // With seleziona false the boxes are ignored: D is ticked, yet the living Rossi and
        // rossini both come back.
        QTest::newRow("tutti ignora le caselle") << criteri("ros", false, "D")
            << QStringList{"Rossi Mario", "rossini Anna"} << QString();
        // The fiscal code is searched folded too, through its own key index.
        QTest::newRow("codice fiscale") << criteri("rssm", false, {}, {}, {}, Campo::CodiceFiscale) << QStringList{"Rossi Mario"}
            << QString("Anagrafica_CodiceFiscale_Piegato");
        // Unlike a name, the fiscal code ignores a trailing tab or space: rssm with a tab and DNG
        // with a space still match.
        QTest::newRow("codice fiscale, tabulazione finale") << criteri("rssm\t", false, {}, {}, {}, Campo::CodiceFiscale)
                                                            << QStringList{"Rossi Mario"} << QString();
        QTest::newRow("codice fiscale, spazio finale") << criteri("DNG ", false, {}, {}, {}, Campo::CodiceFiscale)
                                                       << QStringList{"D'Angelo Zoè"} << QString();
        QTest::newRow("codice fiscale maiuscolo") << criteri("DNG", false, {}, {}, {}, Campo::CodiceFiscale)
                                                  << QStringList{"D'Angelo Zoè"} << QString();
        // S keeps the four patients of assistance type 1, and P drops D'Angelo, who alone has
        // another doctor and is marked deceased; Ànfossi stays although revoked.
        QTest::newRow("caratteristiche predefinite") << criteri("", true, "SP")
                                                     << QStringList{"Ànfossi Luca", "Neri Carla", "Rossi Mario"}
            << QString("Anagrafica_Nominativo_Piegato");
        // With boxes in use, none ticked and no text, nothing is listed; with text, the text alone
        // decides.
        QTest::newRow("nessuna caratteristica, nessuna ricerca") << criteri("", true) << QStringList{} << QString();
        QTest::newRow("nessuna caratteristica con ricerca") << criteri("ros", true)
                                                            << QStringList{"Rossi Mario", "rossini Anna"} << QString();
        // L and S together cover both assistance types in the data, so all five come back,
        // including the deceased and the revoked patient.
        QTest::newRow("entrambe le assistenze") << criteri("", true, "LS") << tutti << QString();
        QTest::newRow("libera professione") << criteri("", true, "L") << QStringList{"rossini Anna"} << QString();
        QTest::newRow("cessata assistenza") << criteri("", true, "C") << QStringList{"Ànfossi Luca"} << QString();
        QTest::newRow("deceduti") << criteri("", true, "D") << QStringList{"D'Angelo Zoè"} << QString();
        QTest::newRow("propria competenza") << criteri("", true, "P")
                                           
            << QStringList{"Ànfossi Luca", "Neri Carla", "Rossi Mario", "rossini Anna"} << QString();
        // Ages are calendar years at the fixed today: Rossi 34, rossini 74, D'Angelo 44, Ànfossi
        // 14, and Neri, with no birth date, none.
        QTest::newRow("età 34 per tutto il 2024") << criteri("", true, "E", "34", "34")
            << QStringList{"Rossi Mario"} << QString();
        // An empty upper bound leaves the range open: only 44 and 74 are at least 40.
        QTest::newRow("età da 40") << criteri("", true, "E", "40", "")
            << QStringList{"D'Angelo Zoè", "rossini Anna"} << QString();
        // A dot is no bound, so only the limit of 20 applies, which leaves Ànfossi at 14.
        QTest::newRow("età fino a 20, punto come da") << criteri("", true, "E", ".", "20")
            << QStringList{"Ànfossi Luca"} << QString();
        // With age ticked and neither bound parsing, nobody matches.
        QTest::newRow("età senza limiti validi") << criteri("", true, "E", "4a", "1.5") << QStringList{} << QString();
        // Without E the bounds are ignored, and S alone gives the four type-1 patients.
        QTest::newRow("età non spuntata") << criteri("", true, "S", "40", "50")
                                         
            << QStringList{"Ànfossi Luca", "D'Angelo Zoè", "Neri Carla", "Rossi Mario"} << QString();
        // Text and boxes combine: ROS finds Rossi and rossini, L keeps only rossini, and the plan
        // still uses the name index.
        QTest::newRow("caratteristiche e ricerca") << criteri("ROS", true, "L") << QStringList{"rossini Anna"}
            << QString("Anagrafica_Nominativo_Piegato");
        // The SQL-like text is a bound value, so it matches no name and widens nothing.
        QTest::newRow("testo che sembra SQL") << criteri("x') OR 1=1 --", true, "SP") << QStringList{} << QString();
    }
    void ricerca()
    {
        QFETCH(Criteri, c);
        QFETCH(QStringList, attesi);
        QFETCH(QString, indice);
        ArchivioTemporaneo a;
        QVERIFY2(popola(a, c), qPrintable(a.errore()));
        const Filtro f = CostruisciFiltro(c, a.clinica());
        // Values are bound: the typed text never becomes part of the statement.
        if (!c.testo.trimmed().isEmpty())
            QVERIFY(!f.condizione.contains(c.testo.trimmed(), Qt::CaseInsensitive));
        // The grid's pages and the printout's whole list agree.
        ModelloPazienti m;
        // Imposta runs the filter for the grid; column 0 of each row is the displayed name.
        QVERIFY(m.Imposta(a.clinica(), f, oggi));
        QStringList griglia;
        for (int r = 0; r < m.rowCount(); ++r)
            griglia << m.data(m.index(r, 0)).toString();
        QCOMPARE(griglia, attesi);
        QCOMPARE(nomi(a.clinica(), f), attesi);
        if (!indice.isEmpty()) {
            // ValoriPagina(f, 200, 0) supplies the page statement's values. The pattern accepts
            // SQLite's USING INDEX or USING COVERING INDEX and the server's Index Scan or Index
            // Only Scan, and \b rejects a longer index name that shares the prefix.
            const QString p = piano(a.clinica(), SqlPagina(f), ValoriPagina(f, 200, 0));
            QVERIFY2(p.contains(QRegularExpression("(USING (COVERING )?INDEX|Index (Only )?Scan using) \"?" + indice + "\\b")),
                     qPrintable(p));
        }
    }

    // The search keys are plain columns with plain indexes, in a new archive and in one
    // of layout 2 (no key indexes) or 3 (indexes over piega()) brought up to date: the
    // rows' keys are filled, the layout is the schema's, and the standard sqlite3 tool
    // checks, vacuums and reindexes every file.
    void chiaviPiegateEStrumentiSqlite_data()
    {
        QTest::addColumn<int>("versione");   // 0: the new archive as it is
        QTest::newRow("archivio nuovo") << 0;
        QTest::newRow("struttura 2 aggiornata") << 2;
        QTest::newRow("struttura 3 aggiornata") << 3;
    }
    void chiaviPiegateEStrumentiSqlite()
    {
        QFETCH(int, versione);
        if (ServerProva::SuServer())
            QSKIP("riguarda i file dell'archivio locale e lo strumento sqlite3");
        // The tool must be on the PATH; without it the test fails instead of being skipped.
        const QString sqlite3 = QStandardPaths::findExecutable("sqlite3");
        QVERIFY2(!sqlite3.isEmpty(), "manca lo strumento sqlite3 (scripts/install-deps)");
        ArchivioTemporaneo a;
        // àNF is used after the upgrade to check that the folded name key still finds Ànfossi.
        Criteri c = criteri("àNF", false);
        QVERIFY2(popola(a, c), qPrintable(a.errore()));
        if (versione > 0) {
            // Rolls the file back to an older layout. The key indexes go first, because SQLite
            // will not drop a column that an index still uses.
            for (const char *sql : {"DROP INDEX \"Anagrafica_Nominativo_Piegato\"", "DROP INDEX \"Anagrafica_CodiceFiscale_Piegato\"",
                                    "ALTER TABLE \"Anagrafica\" DROP COLUMN \"NominativoPiegato\"",
                                    "ALTER TABLE \"Anagrafica\" DROP COLUMN \"CodiceFiscalePiegato\""})
                QVERIFY2(a.esegui(sql), sql);
            if (versione == 3) {
                // Layout 3 keyed the same indexes on piega() of names and code, followed by these
                // filter columns, and the connection must know piega for the statement to run.
                const QString filtri = ", \"IDPaziente\", \"IDTipoAssistenza\", \"IDMedico\", \"ASL_revoca\", \"Deceduto\", \"Data_nascita\")";
                QVERIFY(a.esegui("CREATE INDEX \"Anagrafica_Nominativo_Piegato\" ON \"Anagrafica\"("
                                 "piega(COALESCE(\"Cognome\", '') || ' ' || COALESCE(\"Nome\", ''))" + filtri));
                QVERIFY(a.esegui("CREATE INDEX \"Anagrafica_CodiceFiscale_Piegato\" ON \"Anagrafica\"("
                                 "piega(\"ASL_codice_fiscale\"), \"Cognome\", \"Nome\"" + filtri));
            }
            // An older user_version makes the reopen below treat the file as that layout and bring
            // it up to date.
            QVERIFY(a.esegui(QString("PRAGMA user_version = %1").arg(versione)));
            frmDatiStile->ChiudiConnessioni();
            QVERIFY2(frmDatiStile->ApriConnessioni(), qPrintable(frmDatiStile->UltimoErrore()));
            QVERIFY2(frmDatiStile->ErroreAggiornamento().isEmpty(), qPrintable(frmDatiStile->ErroreAggiornamento()));
        }
        // Whatever the start, the file ends at VersioneSchema with the same columns and key index
        // columns as a new in-memory schema.
        QCOMPARE(a.valore("PRAGMA user_version").toInt(), VersioneSchema);
        QCOMPARE(struttura(a.clinica()), struttura(schemaNuovo()));
        // Rows written before the upgrade get their keys filled: names folded to lower case
        // without accents, and '-' where a patient has no fiscal code, in popola's order.
        QCOMPARE(a.valore("SELECT group_concat(\"NominativoPiegato\" || '|' || COALESCE(\"CodiceFiscalePiegato\", '-'), ', ') "
                          "FROM (SELECT * FROM \"Anagrafica\" ORDER BY \"IDPaziente\")").toString(),
                 QString("rossi mario|rssmra90t31h501x, rossini anna|rssnna50a41h501y, d'angelo zoe|dngzoe80e45f205z, "
                         "anfossi luca|-, neri carla|-"));
        {
            ModelloPazienti m;
            QVERIFY(m.Imposta(a.clinica(), CostruisciFiltro(c), oggi));
            QCOMPARE(m.rowCount(), 1);
            QCOMPARE(m.data(m.index(0, 0)).toString(), QString("Ànfossi Luca"));
        }

        // With the connections closed, each file gets separate sqlite3 runs for the check, the
        // vacuum and the reindex, each allowed up to 120 seconds.
        frmDatiStile->ChiudiConnessioni();
        for (const QString &file : FileArchivio()) {
            for (const char *sql : {"PRAGMA integrity_check", "VACUUM", "REINDEX"}) {
                QProcess p;
                p.start(sqlite3, {a.cartella() + "/" + file, QString::fromLatin1(sql)});
                QVERIFY(p.waitForFinished(120000));
                const QString errori = QString::fromUtf8(p.readAllStandardError());
                const QString uscita = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
                // A run succeeds only with exit code 0 and nothing on standard error, and the
                // integrity check must print just ok.
                QVERIFY2(p.exitCode() == 0 && errori.isEmpty(), qPrintable(file + ": " + sql + ": " + errori));
                if (QByteArray(sql) == "PRAGMA integrity_check")
                    QCOMPARE(uscita, QString("ok"));
            }
        }
    }

    void modelloLeggePerPagine()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        QVERIFY(a.clinica().transaction());
        // Zero-padded names, Cognome000 to Cognome449, keep text order equal to insertion order,
        // so row 399 is Cognome399.
        for (int i = 0; i < 450; ++i)
            a.nuovoPaziente(QString("Cognome%1").arg(i, 3, 10, QChar('0')), "Nome");
        QVERIFY(a.clinica().commit());
        ModelloPazienti m;
        QVERIFY(m.Imposta(a.clinica(), CostruisciFiltro(criteri("", false)), oggi));
        // Only the first page is read at first; each fetchMore adds the next, reaching 400 and
        // then 450, after which there is nothing more to fetch.
        QCOMPARE(m.rowCount(), ModelloPazienti::RighePerPagina);
        QVERIFY(m.canFetchMore());
        m.fetchMore();
        QCOMPARE(m.rowCount(), 400);
        QCOMPARE(m.data(m.index(399, 0)).toString(), QString("Cognome399 Nome"));
        m.fetchMore();
        QCOMPARE(m.rowCount(), 450);
        QVERIFY(!m.canFetchMore());

        // A patient beyond the pages read is found by its place in the order.
        QVERIFY(m.Imposta(a.clinica(), CostruisciFiltro(criteri("cognome4", false)), oggi));
        // cognome4 matches Cognome400 to Cognome449, which is 50 rows.
        QCOMPARE(m.rowCount(), 50);
        QVERIFY(m.Imposta(a.clinica(), CostruisciFiltro(criteri("", false)), oggi));
        const int id = a.valore("SELECT \"IDPaziente\" FROM \"Anagrafica\" WHERE \"Cognome\" = 'Cognome321'").toInt();
        QCOMPARE(m.RigaDi(id), 321);
        // IDPaziente(321) maps the row back to the same id, and an id that does not exist gives a
        // negative row.
        QCOMPARE(m.IDPaziente(321), id);
        QVERIFY(m.RigaDi(999999) < 0);
    }

    void eliminazione()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        // Ids 1 and 12 are fixed so that file names starting with 1_ and 12_ show that only the
        // exact id prefix is removed.
        QVERIFY(a.nuovoPaziente("Uno", "Paziente", {{"IDPaziente", 1}}) == 1);
        QVERIFY(a.nuovoPaziente("Dodici", "Paziente", {{"IDPaziente", 12}}) == 12);
        for (int id : {1, 12}) {
            // Each patient gets one row in each dependent table, so the counts show which rows go.
            QVERIFY(a.esegui("INSERT INTO \"Appuntamenti\" (\"Titolo\", \"IDPaziente\") VALUES ('visita', ?)", {id}));
            QVERIFY(a.esegui("INSERT INTO \"AnagraficaTelefono\" (\"IDPaziente\", \"Numero\") VALUES (?, '0612345')", {id}));
            QVERIFY(a.esegui("INSERT INTO \"Diario Clinico\" (\"IDPaziente\", \"Data\", \"Descrizione\", \"CodiceEvento\", "
                             "\"IDRecordEvento\") VALUES (?, '2024-05-01', 'Visita : Peso', 1, ?)", {id, id}));
        }
        const QStringList cartelle = CartellePaziente();
        QCOMPARE(cartelle.size(), 4);
        for (const QString &c : cartelle) {
            QVERIFY(QDir().mkpath(c));
            // Only files starting with the id and an underscore belong to patient 1: 12_1.jpg,
            // 11_1.jpg and 1.jpg, which has no underscore, must survive.
            creaFile(c + "/1_1.jpg");
            creaFile(c + "/1_2.ann");
            creaFile(c + "/12_1.jpg");
            creaFile(c + "/11_1.jpg");
            creaFile(c + "/1.jpg");
        }

        // A refused deletion keeps everything, the files included.
        QVERIFY(DatiProva::RifiutaScrittura(a.clinica(), "blocca", "Anagrafica", "DELETE", {}, "bloccato"));
        // The refusal gives riuscito false and passes its message through, and nothing is deleted
        // in the archive or on disk.
        EsitoEliminazione esito = EliminaPaziente(a.clinica(), 1);
        QVERIFY(!esito.riuscito);
        QVERIFY(esito.errore.contains("bloccato"));
        QVERIFY(QFile::exists(cartelle[0] + "/1_1.jpg"));
        QCOMPARE(a.valore("SELECT count(*) FROM \"Appuntamenti\" WHERE \"IDPaziente\" = 1").toInt(), 1);
        QVERIFY(DatiProva::TogliRifiuto(a.clinica(), "blocca", "Anagrafica"));

        // With the refusal gone, the same call succeeds, reports no files left behind, and clears
        // patient 1 from all four tables, while patient 12 keeps its rows.
        esito = EliminaPaziente(a.clinica(), 1);
        QVERIFY2(esito.riuscito, qPrintable(esito.errore));
        QVERIFY(esito.fileRimasti.isEmpty());
        for (const QString &c : cartelle) {
            QVERIFY(!QFile::exists(c + "/1_1.jpg"));
            QVERIFY(!QFile::exists(c + "/1_2.ann"));
            QVERIFY(QFile::exists(c + "/12_1.jpg"));
            QVERIFY(QFile::exists(c + "/11_1.jpg"));
            QVERIFY(QFile::exists(c + "/1.jpg"));
        }
        for (const char *tabella : {"Anagrafica", "Appuntamenti", "AnagraficaTelefono", "Diario Clinico"}) {
            const QString t = QString::fromLatin1(tabella);
            QCOMPARE(a.valore("SELECT count(*) FROM \"" + t + "\" WHERE \"IDPaziente\" = 1").toInt(), 0);
            QCOMPARE(a.valore("SELECT count(*) FROM \"" + t + "\" WHERE \"IDPaziente\" = 12").toInt(), 1);
        }
    }

    // The archive refuses the deletion only when it is committed (a reference checked at
    // the end of the transaction): the patient stays whole, every file included.
    void eliminazioneRifiutataAllaConferma()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        QVERIFY(a.nuovoPaziente("Uno", "Paziente", {{"IDPaziente", 1}}) == 1);
        QVERIFY(a.nuovoPaziente("Due", "Paziente", {{"IDPaziente", 2}}) == 2);
        QVERIFY(a.esegui("INSERT INTO \"Appuntamenti\" (\"Titolo\", \"IDPaziente\") VALUES ('visita', 1)"));
        // The deferred reference to patient 1 is checked only when the deletion's transaction
        // commits, after the dependent rows are already gone inside it.
        QVERIFY(a.esegui("CREATE TABLE \"Riferimento\" (\"IDPaziente\" INTEGER REFERENCES \"Anagrafica\"(\"IDPaziente\") "
                         "DEFERRABLE INITIALLY DEFERRED)"));
        QVERIFY(a.esegui("INSERT INTO \"Riferimento\" VALUES (1)"));
        QStringList file;
        for (const QString &c : CartellePaziente()) {
            QVERIFY(QDir().mkpath(c));
            for (const char *nome : {"/1_1.jpg", "/1_2.ann", "/2_1.jpg"}) {
                file << c + QString::fromLatin1(nome);
                creaFile(file.last());
            }
        }

        // The refused commit must leave every file: fileRimasti stays empty and all the files
        // remain.
        const EsitoEliminazione esito = EliminaPaziente(a.clinica(), 1);
        QVERIFY(!esito.riuscito);
        // Refused by the deferred reference at the commit, and said in Italian.
        QVERIFY2(esito.errore.contains("fa riferimento a un record"), qPrintable(esito.errore));
        QVERIFY(esito.fileRimasti.isEmpty());
        for (const QString &f : std::as_const(file))
            QVERIFY2(QFile::exists(f), qPrintable(f));
        QCOMPARE(a.valore("SELECT count(*) FROM \"Anagrafica\" WHERE \"IDPaziente\" IN (1, 2)").toInt(), 2);
        QCOMPARE(a.valore("SELECT count(*) FROM \"Appuntamenti\" WHERE \"IDPaziente\" = 1").toInt(), 1);
        // Nothing is left half done: the connection takes the next deletion as usual.
        QVERIFY(a.esegui("DELETE FROM \"Riferimento\""));
        QVERIFY(EliminaPaziente(a.clinica(), 1).riuscito);
        QVERIFY(!QFile::exists(file.first()));
        QVERIFY(QFile::exists(file.at(2)));
    }

    void stampa()
    {
        std::vector<Riga> righe;
        // There are 100 rows, each born on 1990-12-31, so each shows age 34 at the fixed today,
        // and they fill three pages.
        for (int i = 0; i < 100; ++i)
            righe.push_back({i + 1, QString("Paziente %1").arg(i), "1990-12-31", "RSSMRA90T31H501X", "Via Roma 1"});
        PageWriter w;
        DisegnaElenco(w, righe, oggi);
        QCOMPARE(int(w.pages().size()), 3);
        QStringList testi;
        for (const PageItem &i : w.pages().front().items)
            testi << i.text;
        // The first page carries the title, the column headings, the first row's fields, the age,
        // today's date and the page number.
        for (const char *atteso : {"Elenco Pazienti", "Nominativo", "Età", "Codice fiscale", "Indirizzo", "Paziente 0", "34",
                                   "RSSMRA90T31H501X", "Via Roma 1", "15/06/2024", "Pagina 1"})
            QVERIFY2(testi.contains(QString::fromUtf8(atteso)), atteso);
        QCOMPARE(w.pages().back().items.back().text.isEmpty(), false);
    }

private:
    // The plan of a statement with its values: SQLite's query plan, or the server's with
    // sequential reads ruled out, so that the index it can use shows.
    static QString piano(const QSqlDatabase &db, const QString &sql, const QVariantList &valori)
    {
        QSqlQuery q(db);
        QStringList righe;
        if (!Connessione::SuServer(db)) {
            q.prepare("EXPLAIN QUERY PLAN " + sql);
            for (const QVariant &v : valori)
                q.addBindValue(v);
            q.exec();
            while (q.next())
                righe << q.value(3).toString();
            return righe.join('\n');
        }
        // EXPLAIN takes no bound values: the test's own values are written in, quoted
        // by the driver.
        QString testo = sql;
        for (const QVariant &v : valori) {
            QSqlField campo(QString(), v.metaType());
            campo.setValue(v);
            // Each value replaces the first ? still in the text, so the values go in in the order
            // they were bound.
            testo.replace(testo.indexOf('?'), 1, db.driver()->formatValue(campo));
        }
        // The planner judges by the table's statistics, as a working server's autovacuum
        // keeps them; a fixture just written has none yet.
        q.exec("ANALYZE \"Anagrafica\"");
        // Ruling out sequential scans leaves the planner an index whenever one fits; the RESET
        // afterwards gives the shared connection its normal plans back.
        q.exec("SET enable_seqscan = off");
        q.exec("EXPLAIN " + testo);
        while (q.next())
            righe << q.value(0).toString();
        q.exec("RESET enable_seqscan");
        return righe.join('\n');
    }

    // The register's columns and the key indexes' columns, as the database declares them.
    static QString struttura(const QSqlDatabase &db)
    {
        QStringList righe;
        QSqlQuery q(db);
        // One line per column of Anagrafica: its name and declared type.
        q.exec("SELECT \"name\" || ' ' || \"type\" FROM pragma_table_info('Anagrafica')");
        while (q.next())
            righe << q.value(0).toString();
        for (const char *indice : {"Anagrafica_Nominativo_Piegato", "Anagrafica_CodiceFiscale_Piegato"}) {
            // Only the key columns of the index, in order; an expression has no name, so an index
            // over piega() shows (espressione) and differs from the new schema's plain columns.
            q.exec(QString("SELECT group_concat(COALESCE(\"name\", '(espressione)'), ',') FROM "
                           "(SELECT * FROM pragma_index_xinfo('%1') WHERE \"key\" ORDER BY \"seqno\")").arg(indice));
            righe << QString(indice) + ": " + (q.next() ? q.value(0).toString() : "(manca)");
        }
        return righe.join('\n');
    }
    // The clinical file as the schema makes it for a new archive.
    static QSqlDatabase schemaNuovo()
    {
        // The in-memory schema is built once and reused through its named connection for every
        // data row.
        if (QSqlDatabase::contains("schema"))
            return QSqlDatabase::database("schema");
        QSqlDatabase db = Connessione::Apri("schema", ":memory:");
        QFile f(":/schema/CartellaClinica.sql");
        // A failure only logs a warning, and the structure comparison then shows the difference.
        if (!f.open(QIODevice::ReadOnly) || !Connessione::EseguiScript(db, QString::fromUtf8(f.readAll())))
            qWarning("schema non creato");
        return db;
    }

    // The five patients of the search table; the criteria get the logged-in doctor.
    static bool popola(ArchivioTemporaneo &a, Criteri &c)
    {
        // Returns false only when the archive did not open, leaving the caller to print its error.
        if (!a.pronto())
            return false;
        // The criteria take the logged-in doctor's id, so the filter and the patients' IDMedico
        // use the same value.
        const int io = c.idMedico = IDMedicoCorrente;
        a.nuovoPaziente("Rossi", "Mario", {{"IDTipoAssistenza", 1}, {"IDMedico", io}, {"Data_nascita", "1990-12-31"},
                                           {"ASL_codice_fiscale", "RSSMRA90T31H501X"}});
        a.nuovoPaziente("rossini", "Anna", {{"IDTipoAssistenza", 2}, {"IDMedico", io}, {"Data_nascita", "1950-01-01"},
                                            {"ASL_codice_fiscale", "RSSNNA50A41H501Y"}});
        // D'Angelo alone has another doctor, io + 100, and is marked deceased; below, Ànfossi
        // alone has ASL_revoca set, and Neri has neither a birth date nor a fiscal code.
        a.nuovoPaziente("D'Angelo", "Zoè", {{"IDTipoAssistenza", 1}, {"IDMedico", io + 100}, {"Deceduto", 1},
                                            {"Data_nascita", "1980-05-05"}, {"ASL_codice_fiscale", "DNGZOE80E45F205Z"}});
        a.nuovoPaziente("Ànfossi", "Luca", {{"IDTipoAssistenza", 1}, {"IDMedico", io}, {"ASL_revoca", 1},
                                            {"Data_nascita", "2010-03-03"}});
        a.nuovoPaziente("Neri", "Carla", {{"IDTipoAssistenza", 1}, {"IDMedico", io}});
        return true;
    }
};

QTEST_MAIN(TestRicercaPazienti)
#include "tst_RicercaPazienti.moc"
