/*
 * Qt Test suite for the data module TfrmDatiStile and the routines that work through it. Before
 * each test, init writes four SQLite files into a fresh temporary folder: an old-layout clinical
 * archive, the standards, the drugs and the lookups. It then points the global Config at that
 * folder and creates the module; cleanup takes all of this down again and restores the clock. The
 * tests open the files through ApriConnessioni or ApriArchivio and check the attached-file
 * queries, the refusal of defective or newer files, the versioned layout upgrade, the login copies
 * with their rotation and restore, and the lookup readers for municipalities, patients and
 * appointments. Messages are never shown: RispostaMessaggi records them and gives the answers a
 * test has set with rispondi.
 */
#include "core/Orologio.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "data/AggiornaStruttura.h"
#include "data/ArchivioVuoto.h"
#include "data/AvvisiAppuntamenti.h"
#include "data/Comuni.h"
#include "data/Connessione.h"
#include "data/ControlloArchivio.h"
#include "data/MedicoCorrente.h"
#include "data/PazienteAperto.h"
#include "data/UDatiStile.h"
#include "support/AmbienteTest.h"
#include "support/ServiziProva.h"
#include "ui/Archivio.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <optional>

namespace {

// An archive of the old layout: every table, but numeric doctor codes and none of the
// later columns of the doctors, invoices and therapies.
const char *const clinicoVecchio = R"(
DROP TABLE "Medici";
CREATE TABLE "Medici" ("IDMedico" INTEGER PRIMARY KEY AUTOINCREMENT, "Cognome" VARCHAR(50),
  "CodiceASL" INTEGER, "CodiceINPS" INTEGER, "CodiceINAIL" NUMERIC);
DROP TABLE "Fatture";
CREATE TABLE "Fatture" ("IDFattura" INTEGER PRIMARY KEY AUTOINCREMENT, "CAP" VARCHAR(6));
DROP TABLE "Terapie";
CREATE TABLE "Terapie" ("IDTerapia" INTEGER PRIMARY KEY AUTOINCREMENT, "IDPaziente" INTEGER);
INSERT INTO "Medici" ("Cognome", "CodiceASL", "CodiceINPS", "CodiceINAIL") VALUES ('Bianchi', 123, 45, 6);
INSERT INTO "Medici" ("Cognome", "CodiceASL", "CodiceINPS", "CodiceINAIL") VALUES ('Verdi', NULL, 7, 8);
INSERT INTO "MediciSpecializzazione" ("IDMedico", "Data", "Descrizione") VALUES (1, '1990-07-01', 'Cardiologia');
INSERT INTO "Anagrafica" ("Cognome", "Maschio") VALUES ('Rossi', 1);
INSERT INTO "Anagrafica" ("Cognome", "Maschio") VALUES ('Neri', 0);
INSERT INTO "Diario Clinico" ("IDPaziente", "Data", "Descrizione", "CodiceEvento", "IDRecordEvento")
  VALUES (1, '2024-01-10', 'Visita', 1, 1);
INSERT INTO "Diario Clinico" ("IDPaziente", "Data", "Descrizione", "CodiceEvento", "IDRecordEvento")
  VALUES (1, '2024-03-05', 'Terapia : Aspirina', 2, 1);
INSERT INTO "Problemi Correnti" ("IDPaziente", "IDCodiceCIM") VALUES (1, 3);
)";

// Standards fixture. Province 999 of "Borgo Perduto" has no row, so lookups through it come back
// empty. CIM row 3 is the code the clinical fixture's current problem points to, which the
// cross-file join reads as "250.0".
const char *const standards = R"(
INSERT INTO "Regioni" VALUES (12, 'Lazio', '12');
INSERT INTO "Regioni" VALUES (8, 'Emilia-Romagna', '08');
INSERT INTO "Provincie" VALUES (58, 'Roma', 'RM', 12, '058');
INSERT INTO "Provincie" VALUES (40, 'Forlì-Cesena', 'FC', 8, '040');
INSERT INTO "Comuni" VALUES (1, 'Roma', 58, 'H501', '058091');
INSERT INTO "Comuni" VALUES (2, 'Forlì', 40, 'D704', '040012');
INSERT INTO "Comuni" VALUES (3, 'Borgo Perduto', 999, NULL, NULL);
INSERT INTO "PatologieCIM" VALUES (1, '240-279', 'Malattie endocrine', '', 0, 0, 0, 1);
INSERT INTO "PatologieCIM" VALUES (2, '250', 'DIABETE MELLITO', '', 1, 0, 0, 1);
INSERT INTO "PatologieCIM" VALUES (3, '250.0', 'DIABETE SENZA COMPLICANZE', '', 1, 2, 0, 0);
)";

// Drugs fixture with the old Farmaci layout, where DittaProduttrice is INTEGER (the upgrade must
// turn 1234 into VARCHAR(4) and keep the value). It also puts a row in the drug file's own
// Regioni, so a query qualified with "Farmaci" can be told apart from the Standards table of the
// same name.
const char *const farmaci = R"(
DROP TABLE "Farmaci";
CREATE TABLE "Farmaci" ("CodiceProdotto" VARCHAR(9), "Descrizione" VARCHAR(100),
  "TemperaturaConservazione" VARCHAR(2), "DittaProduttrice" INTEGER);
INSERT INTO "Farmaci" VALUES ('012345678', 'ASPIRINA 500 MG', '25', 1234);
INSERT INTO "Regioni" VALUES (12, 'Regione dei farmaci');
)";

// Hashes each file of the folder, to prove that a refused archive was not touched. The
// log's index ("-shm") is left out: any reader writes to it.
QMap<QString, QByteArray> impronte(const QString &cartella)
{
    // Keyed by file name, so comparing two maps also catches a file that was added, removed or
    // renamed, not just one whose bytes changed.
    QMap<QString, QByteArray> m;
    for (const QFileInfo &f : QDir(cartella).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (f.fileName().endsWith("-shm"))
            continue;
        QFile file(f.absoluteFilePath());
        // A file that cannot be read still gets an entry, with an empty hash, so it is not
        // silently missing from the comparison.
        m.insert(f.fileName(), file.open(QIODevice::ReadOnly)
                                   ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256) : QByteArray());
    }
    return m;
}

// Writes over the first bytes of a page, as a failing disk or a crash of the system would.
bool guastaPagina(const QString &file, int pagina, int dimensionePagina)
{
    // SQLite pages are numbered from 1, so page p starts at (p - 1) * size. For example, page 3 of
    // 4096-byte pages starts at byte 8192. False when the open, the seek or the 64-byte write does
    // not fully succeed.
    QFile f(file);
    return f.open(QIODevice::ReadWrite) && f.seek(qint64(pagina - 1) * dimensionePagina)
           && f.write(QByteArray(64, char(0xFF))) == 64;
}
}

// Registers the reader type so that letturaFallitaNonSembraVuota_data can pass lambdas as a test
// data column.
Q_DECLARE_METATYPE(std::function<bool(QString *)>)

class TestUDatiStile : public QObject
{
    Q_OBJECT
    AmbienteTemporaneo *ambiente = nullptr;
    // Owned by the test: created in init and deleted in cleanup, once per test function.
    RispostaMessaggi *risposte = nullptr;
    QTemporaryDir *dir = nullptr;
    TfrmDatiStile *dati = nullptr;

    // Only valid between init and cleanup, while dir exists.
    QString cartella() const { return dir->path(); }

    // Runs the script on the file; with a schema name, on that file's tables first.
    static bool script(const QString &file, const QString &testo, const QString &schema = {})
    {
        // A missing schema resource makes riuscito false, and the && below then keeps the script
        // text from running at all.
        bool riuscito = true;
        {
            // The handle lives in its own block so that no copy of it is still alive when the
            // "fixture" connection is closed by name.
            QSqlDatabase db = Connessione::Apri("fixture", file);
            if (!schema.isEmpty()) {
                QFile f(":/schema/" + schema + ".sql");
                riuscito = f.open(QIODevice::ReadOnly) && Connessione::EseguiScript(db, QString::fromUtf8(f.readAll()));
            }
            QString errore;
            // Only this call asks for the error text; a failing schema script is reported just
            // through the result.
            riuscito = riuscito && Connessione::EseguiScript(db, testo, &errore);
            if (!errore.isEmpty())
                qWarning() << errore;
        }
        Connessione::Chiudi("fixture");
        return riuscito;
    }

    // Reads the first column of the first row through the clinical connection. A failing query and
    // an empty result both give an invalid QVariant, which isNull also reports.
    QVariant valore(const QString &sql) const
    {
        QSqlQuery q(QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica));
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }
    // The doctors in a copy that passes the integrity check; -1 otherwise.
    static int medici(const QString &copia)
    {
        // Stays -1 when the integrity check cannot run or answers anything but "ok", and when the
        // count fails.
        int n = -1;
        {
            QSqlDatabase db = Connessione::Apri("copia", copia);
            QSqlQuery q(db);
            if (q.exec("PRAGMA integrity_check") && q.next() && q.value(0).toString() == "ok"
                && q.exec("SELECT count(*) FROM \"Medici\"") && q.next())
                n = q.value(0).toInt();
        }
        Connessione::Chiudi("copia");
        return n;
    }
    // Damages the first page of an index of the register: the file opens and the user
    // logs in, only a check of the whole database finds it.
    void danneggia()
    {
        // Both values are read through the clinical connection, so they must be taken before
        // ChiudiConnessioni closes it.
        const int pagina = valore("SELECT \"rootpage\" FROM sqlite_master WHERE \"name\" = 'Anagrafica_Cognome_Nome'").toInt();
        const int dimensione = valore("PRAGMA page_size").toInt();
        dati->ChiudiConnessioni();
        // Page 1 holds the database header. Keeping the damage off it is what lets the file still
        // open, so that only an integrity check sees the fault.
        QVERIFY(pagina > 1);
        QVERIFY(guastaPagina(cartella() + "/CartellaClinica.db", pagina, dimensione));
    }

    // The schema argument reaches an attached file, for example "Farmaci". A column that does not
    // exist reads as "(manca)", which the tests use to prove a temporary column was removed or a
    // new one not added.
    QString tipo(const QString &tabella, const QString &colonna, const QString &schema = "main") const
    {
        QSqlDatabase db = QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica);
        return Struttura::TipoColonna(db, tabella, colonna, schema).value_or("(manca)");
    }

private slots:
    void init()
    {
        // The fixtures are written before TfrmDatiStile is created and Config->Archivi is set, so
        // the module always finds a complete folder.
        ambiente = new AmbienteTemporaneo;
        risposte = new RispostaMessaggi;
        dir = new QTemporaryDir;
        QVERIFY(script(cartella() + "/CartellaClinica.db", clinicoVecchio, "CartellaClinica"));
        QVERIFY(script(cartella() + "/Standards.db", standards, "Standards"));
        QVERIFY(script(cartella() + "/Farmaci.db", farmaci, "Farmaci"));
        // Empty script text: Lookups gets only the tables of its schema.
        QVERIFY(script(cartella() + "/Lookups.db", "", "Lookups"));
        Config = new TConfig;
        Config->Archivi = cartella();
        // Doctor 1 is Bianchi in the clinical fixture.
        IDMedicoCorrente = 1;
        dati = new TfrmDatiStile;
        frmDatiStile = dati;   // the window-side routines work on the program's data module
    }
    void cleanup()
    {
        // The global is cleared before dati is freed, so it never points at a deleted module.
        frmDatiStile = nullptr;
        delete dati;
        delete Config;
        Config = nullptr;
        // checkComune allocates this list; deleting it here keeps it from leaking into the next
        // test.
        delete ElencoComuni;
        ElencoComuni = nullptr;
        delete dir;
        delete risposte;
        delete ambiente;
        // Many tests fix the clock with Orologio::Imposta; this keeps one test's time out of the
        // next.
        Orologio::Ripristina();
    }

    // Every table, whatever its file, is read through the clinical connection, so the other three
    // files must be attached to it.
    void connessioniEJoinTraFile()
    {
        QVERIFY2(dati->ApriConnessioni(), qPrintable(dati->UltimoErrore()));
        for (const QString &c : {TfrmDatiStile::cnCartellaClinica, TfrmDatiStile::cnStandards, TfrmDatiStile::cnLookups,
                                 TfrmDatiStile::cnFarmaci})
            QVERIFY(QSqlDatabase::database(c, false).isOpen());
        // The catalogue lives in Standards, the problems in the clinical file.
        QCOMPARE(valore("SELECT p.\"Cod_CIM\" || ' ' || a.\"Cognome\" FROM \"Problemi Correnti\" pc "
                        "JOIN \"PatologieCIM\" p ON p.\"ID\" = pc.\"IDCodiceCIM\" "
                        "JOIN \"Anagrafica\" a ON a.\"IDPaziente\" = pc.\"IDPaziente\"").toString(),
                 QStringLiteral("250.0 Rossi"));
        // ListaVaccini belongs to Lookups and the fixture leaves it empty.
        QCOMPARE(valore("SELECT count(*) FROM \"ListaVaccini\"").toInt(), 0);
        QCOMPARE(valore("SELECT \"Descrizione\" FROM \"Farmaci\"").toString(), QStringLiteral("ASPIRINA 500 MG"));
        // The schema-qualified name has to pick the drug file's Regioni, not the Standards one.
        QCOMPARE(valore("SELECT \"Regione\" FROM \"Farmaci\".\"Regioni\"").toString(), QStringLiteral("Regione dei farmaci"));
        // The municipality list is loaded at opening: the three Standards rows.
        QCOMPARE(Comuni().TabComuni.size(), 3);
        dati->ChiudiConnessioni();
        // Closing removes the connection, not just closes it, and empties the cached municipality
        // list.
        QVERIFY(!QSqlDatabase::contains(TfrmDatiStile::cnCartellaClinica));
        QVERIFY(Comuni().TabComuni.isEmpty());
    }

    // One row per archive file that FileArchivio names, so adding a file to that list adds a case
    // here.
    void fileMancante_data()
    {
        QTest::addColumn<QString>("file");
        for (const QString &f : FileArchivio())
            QTest::newRow(qPrintable(f)) << f;
    }
    void fileMancante()
    {
        QFETCH(QString, file);
        QVERIFY(QFile::remove(cartella() + "/" + file));
        QVERIFY(!dati->ApriConnessioni());
        QVERIFY(dati->UltimoErrore().contains(file));
        // The missing file must not be created empty by the failed open.
        QVERIFY(!QFileInfo::exists(cartella() + "/" + file));   // not created empty
        for (const QString &c : {TfrmDatiStile::cnCartellaClinica, TfrmDatiStile::cnStandards, TfrmDatiStile::cnLookups,
                                 TfrmDatiStile::cnFarmaci})
            QVERIFY(!QSqlDatabase::contains(c));
    }

    // A file that is empty, cut short, not a database, or without one of its tables is
    // refused before anything writes to any file: the message names the file and the
    // reason and points to the copies, and every file of the folder stays as it was.
    void fileDifettoso_data()
    {
        // Four kinds of damage for each file, each paired with the start of the reason the message
        // must give.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("danno");
        QTest::addColumn<QString>("motivo");
        for (const QString &f : FileArchivio()) {
            QTest::newRow(qPrintable(f + " vuoto")) << f << "vuoto" << "è vuoto (0 byte)";
            QTest::newRow(qPrintable(f + " troncato")) << f << "troncato" << "è danneggiato o incompleto";
            QTest::newRow(qPrintable(f + " non SQLite")) << f << "testo" << "non è un database SQLite";
            QTest::newRow(qPrintable(f + " senza una tabella")) << f << "tabella" << "non contiene le tabelle richieste";
        }
    }
    void fileDifettoso()
    {
        QFETCH(QString, file);
        QFETCH(QString, danno);
        QFETCH(QString, motivo);
        const QString percorso = cartella() + "/" + file;
        if (danno == "tabella") {
            // The last required table is dropped, and its quoted name becomes part of the expected
            // reason.
            const QString tabella = ControlloArchivio::TabelleRichieste(file).last();
            // With foreign keys on, dropping a table that others reference can fail, which would
            // leave the file sound.
            QVERIFY(script(percorso, "PRAGMA foreign_keys=OFF;\nDROP TABLE \"" + tabella + "\";"));
            motivo += " (\"" + tabella + "\")";
        } else {
            QFile f(percorso);
            // The size is read before opening so "troncato" can halve the original length.
            const qint64 dimensione = f.size();
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (danno == "testo")
                QVERIFY(f.write("Questo non è un archivio, ma una lettera.\n" + QByteArray(5000, 'x')) > 0);
            // "troncato" keeps half, "vuoto" keeps nothing, and "testo" cuts at the write
            // position, so the file becomes exactly the text. For example, 43 text bytes plus 5000
            // 'x' gives a file of just over 5000 bytes with no SQLite header.
            QVERIFY(f.resize(danno == "troncato" ? dimensione / 2 : danno == "vuoto" ? 0 : f.pos()));
        }
        // Taken after the damage and before the open, so any write by the opening would change the
        // map.
        const QMap<QString, QByteArray> prima = impronte(cartella());

        QVERIFY(!ApriArchivio(dati));
        // FileDifettoso names the refused file, so a caller can tell which of the four failed.
        QCOMPARE(dati->FileDifettoso(), file);
        QCOMPARE(risposte->mostrati().size(), 1);
        const MessaggioMostrato m = risposte->mostrati().first();
        QCOMPARE(m.tipo, int(mtErrore));
        QVERIFY2(m.testo.startsWith("Impossibile stabilire la connessione !\nIl file \"" + QDir::toNativeSeparators(percorso)
                                    + "\" " + motivo),
                 qPrintable(m.testo));
        // The clinical fixture has no copies yet, so its message says there are none; the other
        // files point to restoring from a copy.
        QVERIFY2(m.testo.contains(file == "CartellaClinica.db" ? "non ci sono copie di sicurezza dell'archivio clinico"
                                                               : "Ripristinare il file da una copia di sicurezza"),
                 qPrintable(m.testo));
        QCOMPARE(impronte(cartella()), prima);
        for (const QString &c : {TfrmDatiStile::cnCartellaClinica, TfrmDatiStile::cnStandards, TfrmDatiStile::cnLookups,
                                 TfrmDatiStile::cnFarmaci})
            QVERIFY(!QSqlDatabase::contains(c));
    }

    // The tables each file must hold are those its schema creates.
    void tabelleRichieste()
    {
        // ListaVaccini is required in Lookups but Anagrafica is not: each file's list is its own,
        // not a shared one.
        const QStringList lookups = ControlloArchivio::TabelleRichieste("Lookups.db");
        QVERIFY(lookups.contains("ListaVaccini"));
        QVERIFY(!lookups.contains("Anagrafica"));
        QVERIFY(ControlloArchivio::TabelleRichieste("CartellaClinica.db").contains("Diario Clinico"));
        QVERIFY(ControlloArchivio::TabelleRichieste("Farmaci.db").contains("Ditte Produttrici"));
        QVERIFY(ControlloArchivio::TabelleRichieste("Standards.db").contains("Comuni"));
    }

    // The old numeric codes become text columns, and their values are carried over as text. For
    // example, 123 reads back as "123" with typeof "text", while Verdi's NULL stays NULL. No
    // "_OLD" helper column is left behind, the missing columns are added, the drug file is
    // upgraded through its attachment, and user_version reaches VersioneSchema.
    void aggiornaStrutturaVecchioArchivio()
    {
        QVERIFY(ApriArchivio(dati));
        QVERIFY2(risposte->mostrati().isEmpty(), qPrintable(risposte->testi().join("; ")));
        QCOMPARE(tipo("Medici", "CodiceASL"), QStringLiteral("VARCHAR(6)"));
        QCOMPARE(tipo("Medici", "CodiceINPS"), QStringLiteral("VARCHAR(30)"));
        QCOMPARE(tipo("Medici", "CodiceINAIL"), QStringLiteral("VARCHAR(30)"));
        QCOMPARE(tipo("Medici", "CodiceASL_OLD"), QStringLiteral("(manca)"));
        QCOMPARE(valore("SELECT \"CodiceASL\" || '|' || \"CodiceINPS\" || '|' || \"Cognome\" FROM \"Medici\" WHERE \"IDMedico\" = 1")
                     .toString(),
                 QStringLiteral("123|45|Bianchi"));
        QCOMPARE(valore("SELECT typeof(\"CodiceASL\") FROM \"Medici\" WHERE \"IDMedico\" = 1").toString(), QStringLiteral("text"));
        QVERIFY(valore("SELECT \"CodiceASL\" FROM \"Medici\" WHERE \"IDMedico\" = 2").isNull());
        QCOMPARE(tipo("Fatture", "CAP"), QStringLiteral("VARCHAR(6)"));
        QCOMPARE(tipo("Fatture", "EsenteIVA"), QStringLiteral("BOOLEAN"));
        QCOMPARE(tipo("Medici", "Timbro"), QStringLiteral("TEXT"));
        QCOMPARE(tipo("Terapie", "ModalitaPrescrizione"), QStringLiteral("SMALLINT"));
        QCOMPARE(tipo("Farmaci", "DittaProduttrice", "Farmaci"), QStringLiteral("VARCHAR(4)"));
        QCOMPARE(tipo("Farmaci", "TemperaturaConservazione", "Farmaci"), QStringLiteral("VARCHAR(2)"));
        QCOMPARE(valore("SELECT \"DittaProduttrice\" FROM \"Farmaci\"").toString(), QStringLiteral("1234"));
        QCOMPARE(valore("PRAGMA user_version").toInt(), VersioneSchema);

        // A second run finds nothing to change.
        const QString schema = valore("SELECT group_concat(\"sql\", ';') FROM sqlite_master").toString();
        // Run again on an archive already at VersioneSchema, the schema text in sqlite_master must
        // be identical and no message shown.
        QVERIFY(AggiornaStrutturaArchivio(dati));
        QCOMPARE(valore("SELECT group_concat(\"sql\", ';') FROM sqlite_master").toString(), schema);
        QVERIFY(risposte->mostrati().isEmpty());
    }

    // An index on CodiceINPS makes its change fail: CodiceASL (before it) stays
    // changed, CodiceINPS is rolled back whole, CodiceINAIL (after it) is not touched.
    void aggiornaStrutturaFallita()
    {
        // The index is created before opening, so the upgrade meets it when it changes CodiceINPS.
        QVERIFY(script(cartella() + "/CartellaClinica.db", "CREATE INDEX \"Medici_INPS\" ON \"Medici\" (\"CodiceINPS\");"));
        QVERIFY(ApriArchivio(dati));
        // The failure is reported once, as a custom message with just an OK button, and
        // ApriArchivio still succeeds.
        QCOMPARE(risposte->mostrati().size(), 1);
        const MessaggioMostrato m = risposte->mostrati().first();
        QVERIFY2(m.testo.startsWith("DAO Error : "), qPrintable(m.testo));
        QCOMPARE(m.tipo, int(mtPersonalizzato));
        QCOMPARE(m.pulsanti, PulsantiMessaggio(mbOK));
        QCOMPARE(tipo("Medici", "CodiceASL"), QStringLiteral("VARCHAR(6)"));
        // INPS keeps its INTEGER type, its value 45 and no "_OLD" column. INAIL stays NUMERIC, and
        // the Fatture columns of the steps after it are not added.
        QCOMPARE(tipo("Medici", "CodiceINPS"), QStringLiteral("INTEGER"));
        QCOMPARE(tipo("Medici", "CodiceINPS_OLD"), QStringLiteral("(manca)"));
        QCOMPARE(valore("SELECT \"CodiceINPS\" FROM \"Medici\" WHERE \"IDMedico\" = 1").toInt(), 45);
        QCOMPARE(tipo("Medici", "CodiceINAIL"), QStringLiteral("NUMERIC"));
        QCOMPARE(tipo("Fatture", "CodiceFiscale"), QStringLiteral("(manca)"));
        // The version is not moved when any step fails, so the next opening tries the upgrade
        // again.
        QCOMPARE(valore("PRAGMA user_version").toInt(), 0);
        // The connections stay open and the program goes on.
        QVERIFY(QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica, false).isOpen());
    }

    // An archive written by a newer program is not opened, and nothing in it changes
    // (the old-layout fixture would otherwise get its columns changed).
    void archivioPiuRecente()
    {
        // One above what the program knows, so ApriArchivio must refuse the file before any
        // upgrade step runs.
        QVERIFY(script(cartella() + "/CartellaClinica.db", QStringLiteral("PRAGMA user_version = %1;").arg(VersioneSchema + 1)));
        QVERIFY(!ApriArchivio(dati));
        QCOMPARE(risposte->mostrati().size(), 1);
        QVERIFY2(risposte->mostrati().first().testo.contains("versione più recente"), qPrintable(risposte->testi().join("")));
        QCOMPARE(risposte->mostrati().first().tipo, int(mtErrore));
        // The refusal leaves no clinical connection behind.
        QVERIFY(!QSqlDatabase::contains(TfrmDatiStile::cnCartellaClinica));
        {
            // A separate connection checks the file itself: the version is unchanged and CodiceASL
            // is still INTEGER, so no step ran on it.
            QSqlDatabase db = Connessione::Apri("verifica", cartella() + "/CartellaClinica.db");
            QSqlQuery q(db);
            QVERIFY(q.exec("PRAGMA user_version") && q.next());
            QCOMPARE(q.value(0).toInt(), VersioneSchema + 1);
            QVERIFY(q.exec("SELECT \"type\" FROM pragma_table_info('Medici') WHERE \"name\" = 'CodiceASL'") && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("INTEGER"));
        }
        Connessione::Chiudi("verifica");
    }

    // A step that finds nothing to do still counts as done: the version moves on.
    void passoNonNecessario()
    {
        // PassiVersione pairs a target user_version with a step; here a single step to
        // VersioneSchema + 1 that changes nothing.
        int eseguiti = 0;
        dati->PassiVersione = {{VersioneSchema + 1, [&](QSqlDatabase &, QString *) {
                                    ++eseguiti;
                                    return Struttura::EsitoPasso::NonNecessario;
                                }}};
        QVERIFY(ApriArchivio(dati));
        QCOMPARE(eseguiti, 1);
        QCOMPARE(valore("PRAGMA user_version").toInt(), VersioneSchema + 1);
        QVERIFY(risposte->mostrati().isEmpty());
    }

    void passiVersione()
    {
        int eseguiti = 0;
        // The list is not in version order. The expected result is that Nuova exists, user_version
        // is VersioneSchema + 1 and only the +2 step's text is shown. This means the +1 step is
        // applied and keeps its version, while the failed +2 step moves nothing.
        dati->PassiVersione = {
            {VersioneSchema + 2, [&](QSqlDatabase &, QString *e) { *e = "passo rotto"; return Struttura::EsitoPasso::Fallito; }},
            {VersioneSchema + 1, [&](QSqlDatabase &db, QString *) {
                 ++eseguiti;
                 return QSqlQuery(db).exec("CREATE TABLE \"Nuova\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT)")
                            ? Struttura::EsitoPasso::Eseguito
                            : Struttura::EsitoPasso::Fallito;
             }},
        };
        QVERIFY(ApriArchivio(dati));
        // A failed step's error text is shown after "DAO Error : ", as in
        // aggiornaStrutturaFallita.
        QCOMPARE(risposte->testi(), QStringList{"DAO Error : passo rotto"});
        QCOMPARE(eseguiti, 1);
        QCOMPARE(valore("PRAGMA user_version").toInt(), VersioneSchema + 1);
        QCOMPARE(valore("SELECT count(*) FROM \"Nuova\"").toInt(), 0);

        // The failing step is dropped. The +1 step must not run again, because user_version
        // already records it.
        dati->PassiVersione.removeFirst();
        risposte->azzera();
        QVERIFY(AggiornaStrutturaArchivio(dati));
        QCOMPARE(eseguiti, 1);   // a step runs once
        QVERIFY(risposte->mostrati().isEmpty());
    }

    void fieldExists_data()
    {
        QTest::addColumn<QString>("tabella");
        QTest::addColumn<QString>("colonna");
        QTest::addColumn<bool>("esiste");
        // Both names are matched without regard to case. A table of an attached file is found
        // through the clinical connection, as the PatologieCIM row shows.
        QTest::newRow("stesse maiuscole") << "Medici" << "Cognome" << true;
        QTest::newRow("colonna in minuscolo") << "Medici" << "codiceasl" << true;
        QTest::newRow("tabella in maiuscolo") << "MEDICI" << "IDMEDICO" << true;
        QTest::newRow("colonna assente") << "Medici" << "Fax" << false;
        QTest::newRow("tabella assente") << "Inesistente" << "ID" << false;
        QTest::newRow("tabella di un altro file") << "PatologieCIM" << "hafigli" << true;
    }
    void fieldExists()
    {
        QFETCH(QString, tabella);
        QFETCH(QString, colonna);
        QFETCH(bool, esiste);
        QVERIFY(dati->ApriConnessioni());
        QCOMPARE(dati->FieldExists(tabella, colonna), esiste);
    }

    // Each login leaves a dated copy beside the clinical database, made through the
    // online backup and sound, and no temporary file.
    void copiaSicurezzaAvvio()
    {
        // The copy's name comes from the clock, as yyyy-MM-dd_HH-mm-ss. For example, 2024-05-10
        // 08:30:05 gives CartellaClinica_bak_2024-05-10_08-30-05.db.
        QVERIFY(dati->ApriConnessioni());
        const QDateTime prima(QDate(2024, 5, 10), QTime(8, 30, 5));
        const QDateTime dopo(QDate(2024, 5, 11), QTime(9, 0));
        Orologio::Imposta(prima);
        QCOMPARE(dati->CopiaSicurezzaAvvio().stato, EsitoCopiaSicurezza::Stato::Fatta);
        // Added between the two copies, so the first copy holds 2 doctors and the second 3. This
        // proves each copy is the archive at its own moment.
        QVERIFY(QSqlQuery(QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica))
                    .exec("INSERT INTO \"Medici\" (\"Cognome\") VALUES ('Gialli')"));
        Orologio::Imposta(dopo);
        QCOMPARE(dati->CopiaSicurezzaAvvio().stato, EsitoCopiaSicurezza::Stato::Fatta);
        // Any name containing the prefix, hidden files included, is listed, so a leftover
        // temporary copy would make this list longer than two.
        QCOMPARE(QDir(cartella()).entryList({"*CartellaClinica_bak_*"}, QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList({"CartellaClinica_bak_2024-05-10_08-30-05.db", "CartellaClinica_bak_2024-05-11_09-00-00.db"}));
        QCOMPARE(medici(cartella() + "/CartellaClinica_bak_2024-05-10_08-30-05.db"), 2);
        QCOMPARE(medici(cartella() + "/CartellaClinica_bak_2024-05-11_09-00-00.db"), 3);
        const QList<ControlloArchivio::Copia> copie = ControlloArchivio::Copie(cartella());
        QCOMPARE(copie.size(), 2);
        // Copie lists the newest copy first.
        QCOMPARE(copie.first().data, dopo);
        QVERIFY(risposte->mostrati().isEmpty());
    }

    // The newest five copies stay, the one just made always among them; a copy of
    // earlier versions ("CartellaClinica_bak_" + user ID) counts by its file's date.
    void copieTenute_data()
    {
        QTest::addColumn<int>("giornoVecchia");   // the old copy's day of May 2024, 0 for none
        QTest::addColumn<QStringList>("giorni");  // the days whose copies are left, newest first
        QTest::newRow("solo copie datate") << 0 << QStringList{"07", "06", "05", "04", "03"};
        QTest::newRow("copia per utente più vecchia") << 1 << QStringList{"07", "06", "05", "04", "03"};
        QTest::newRow("copia per utente più recente") << 20 << QStringList{"vecchia", "07", "06", "05", "04"};
    }
    void copieTenute()
    {
        QFETCH(int, giornoVecchia);
        QFETCH(QStringList, giorni);
        // A name without a date, as copies of earlier versions had; its age comes from the file's
        // modification time.
        const QString vecchia = cartella() + "/CartellaClinica_bak_7.db";
        if (giornoVecchia > 0) {
            // Any file will do: only its name and time matter to the rotation.
            QVERIFY(QFile::copy(cartella() + "/Lookups.db", vecchia));
            QFile f(vecchia);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime(QDate(2024, 5, giornoVecchia), QTime(12, 0)), QFileDevice::FileModificationTime));
        }
        QVERIFY(dati->ApriConnessioni());
        // Six logins, one a day from 2 to 7 May. After the login of day g there are
        // min(CopieTenute, g - 1) dated copies, plus one when the old copy is still kept.
        for (int giorno = 2; giorno <= 7; ++giorno) {
            Orologio::Imposta(QDateTime(QDate(2024, 5, giorno), QTime(12, 0)));
            QCOMPARE(dati->CopiaSicurezzaAvvio().stato, EsitoCopiaSicurezza::Stato::Fatta);
            // Without the old copy, day 7 makes the sixth copy and the oldest (02) goes, leaving
            // 07 to 03. An old copy dated 1 May is the oldest, so it goes first and the result is
            // the same. Dated 20 May it is the newest, so it stays and pushes out 03.
            QCOMPARE(ControlloArchivio::Copie(cartella()).size(), qMin(ControlloArchivio::CopieTenute,
                                                                      giorno - 1 + (giornoVecchia > 0 ? 1 : 0)));
        }
        QStringList rimaste;
        for (const ControlloArchivio::Copia &c : ControlloArchivio::Copie(cartella()))
            rimaste << (c.file == vecchia ? QString("vecchia") : c.data.toString("dd"));
        QCOMPARE(rimaste, giorni);
        // Counts the files on disk, so a copy dropped from the rotation must also be deleted, not
        // just left out of Copie.
        QCOMPARE(QDir(cartella()).entryList({"*CartellaClinica_bak_*"}, QDir::Files | QDir::Hidden).size(), giorni.size());
    }

    // A page of the clinical database is damaged: the archive still opens and the user
    // logs in, but the login's copy is not made, and the sound copy already there stays
    // exactly as it was.
    void copiaDiArchivioDanneggiato()
    {
        QVERIFY(dati->ApriConnessioni());
        Orologio::Imposta(QDateTime(QDate(2024, 5, 10), QTime(8, 30)));
        // The sound copy is made before the damage, to be the one the result points to.
        QCOMPARE(dati->CopiaSicurezzaAvvio().stato, EsitoCopiaSicurezza::Stato::Fatta);
        const QString copia = cartella() + "/CartellaClinica_bak_2024-05-10_08-30-00.db";
        danneggia();
        QVERIFY2(dati->ApriConnessioni(), qPrintable(dati->UltimoErrore()));
        // The damaged page belongs to an Anagrafica index, so the doctors can still be read and
        // the login goes on.
        QVERIFY(DatiMedico().SelezionaMedico(1));
        QCOMPARE(DatiMedico().qMedici.value("Cognome").toString(), QStringLiteral("Bianchi"));
        // Taken before the copy attempt, to prove the refused copy writes nothing.
        const QMap<QString, QByteArray> prima = impronte(cartella());

        Orologio::Imposta(QDateTime(QDate(2024, 5, 11), QTime(9, 0)));
        const EsitoCopiaSicurezza esito = dati->CopiaSicurezzaAvvio();
        QCOMPARE(esito.stato, EsitoCopiaSicurezza::Stato::ArchivioDanneggiato);
        QVERIFY2(esito.messaggio.startsWith("L'archivio clinico \"" + QDir::toNativeSeparators(cartella() + "/CartellaClinica.db")
                                            + "\" è danneggiato (la verifica ha trovato errori: "),
                 qPrintable(esito.messaggio));
        QVERIFY(esito.messaggio.contains("La copia di sicurezza non è stata fatta"));
        // The result names the sound copy already there, so the caller can offer it.
        QCOMPARE(esito.copiaBuona.file, copia);
        QCOMPARE(impronte(cartella()).value(QFileInfo(copia).fileName()), prima.value(QFileInfo(copia).fileName()));
        // Still one copy: no partial or damaged copy was left behind.
        QCOMPARE(ControlloArchivio::Copie(cartella()).size(), 1);
    }

    // The newest sound copy may take the damaged database's place, at login (a damaged
    // page) and at opening (a file cut short): the damaged file is kept aside under a
    // telling name, the copy goes in place and the archive opens again. No changes nothing.
    void ripristino_data()
    {
        // allApertura picks where the damage is met: a file cut in half that ApriArchivio refuses,
        // or a damaged index page that only the login's check finds.
        QTest::addColumn<bool>("allApertura");
        QTest::addColumn<int>("risposta");
        QTest::newRow("all'accesso, sì") << false << int(mrYes);
        QTest::newRow("all'accesso, no") << false << int(mrNo);
        QTest::newRow("all'apertura, sì") << true << int(mrYes);
        QTest::newRow("all'apertura, no") << true << int(mrNo);
    }
    void ripristino()
    {
        QFETCH(bool, allApertura);
        QFETCH(int, risposta);
        QVERIFY(dati->ApriConnessioni());
        Orologio::Imposta(QDateTime(QDate(2024, 5, 10), QTime(8, 30)));
        QCOMPARE(dati->CopiaSicurezzaAvvio().stato, EsitoCopiaSicurezza::Stato::Fatta);
        // A copy that is no longer sound is passed over.
        Orologio::Imposta(QDateTime(QDate(2024, 5, 10), QTime(18, 0)));
        QCOMPARE(dati->CopiaSicurezzaAvvio().stato, EsitoCopiaSicurezza::Stato::Fatta);
        QVERIFY(QFile::resize(cartella() + "/CartellaClinica_bak_2024-05-10_18-00-00.db", 4096));
        // Gialli comes after both copies, so finding it absent later proves the restored file is
        // the 08:30 copy.
        QVERIFY(QSqlQuery(QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica))
                    .exec("INSERT INTO \"Medici\" (\"Cognome\") VALUES ('Gialli')"));
        if (allApertura) {
            dati->ChiudiConnessioni();
            QFile f(cartella() + "/CartellaClinica.db");
            QVERIFY(f.resize(f.size() / 2));
        } else {
            danneggia();
            QVERIFY(dati->ApriConnessioni());
        }
        const QMap<QString, QByteArray> prima = impronte(cartella());
        // Sets the answer to the restore question; each case answers either Yes or No.
        risposte->rispondi("Ripristinare la copia di sicurezza", risposta);
        // The clock gives the name of the file set aside:
        // CartellaClinica_danneggiato_2024-05-11_09-15-00.db.
        Orologio::Imposta(QDateTime(QDate(2024, 5, 11), QTime(9, 15)));

        // Stays true on the login path, where no opening result exists.
        bool aperto = true;
        if (allApertura)
            aperto = ApriArchivio(dati);
        else
            CopiaSicurezzaAllAccesso(dati);
        QVERIFY(!risposte->mostrati().isEmpty());
        const MessaggioMostrato domanda = risposte->mostrati().first();
        QCOMPARE(domanda.tipo, int(mtConferma));
        QVERIFY2(domanda.testo.startsWith(allApertura ? "Impossibile stabilire la connessione !\nIl file" : "L'archivio clinico"),
                 qPrintable(domanda.testo));
        QVERIFY2(domanda.testo.contains(allApertura ? "è danneggiato o incompleto" : "la verifica ha trovato errori"),
                 qPrintable(domanda.testo));
        QVERIFY2(domanda.testo.contains("Ripristinare la copia di sicurezza del 10/05/2024 alle 08:30 "
                                        "(\"CartellaClinica_bak_2024-05-10_08-30-00.db\")?"),
                 qPrintable(domanda.testo));
        const QString accantonato = "CartellaClinica_danneggiato_2024-05-11_09-15-00.db";
        if (risposta == mrNo) {
            QCOMPARE(risposte->mostrati().size(), 1);
            // Answering No at opening leaves the archive closed; at login it was already open.
            QCOMPARE(aperto, !allApertura);
            QCOMPARE(impronte(cartella()), prima);
            return;
        }
        QVERIFY(aperto);
        QCOMPARE(risposte->mostrati().size(), 2);
        QCOMPARE(risposte->mostrati().at(1).tipo, int(mtInformazione));
        QVERIFY2(risposte->mostrati().at(1).testo.contains(accantonato), qPrintable(risposte->mostrati().at(1).testo));
        // The damaged file is kept as it was; the copies too.
        const QMap<QString, QByteArray> dopo = impronte(cartella());
        // The damaged file is renamed unchanged, and both copies keep their bytes, so the restore
        // copies the backup into place rather than moving it.
        QCOMPARE(dopo.value(accantonato), prima.value("CartellaClinica.db"));
        QCOMPARE(dopo.value("CartellaClinica_bak_2024-05-10_08-30-00.db"), prima.value("CartellaClinica_bak_2024-05-10_08-30-00.db"));
        QCOMPARE(dopo.value("CartellaClinica_bak_2024-05-10_18-00-00.db"), prima.value("CartellaClinica_bak_2024-05-10_18-00-00.db"));
        // The copy is the archive now, open and sound: Gialli came after it.
        QVERIFY(QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica, false).isOpen());
        QCOMPARE(ControlloArchivio::DifettoIntegrita(QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica)), QString());
        QCOMPARE(valore("SELECT group_concat(\"Cognome\", ',') FROM \"Medici\"").toString(), QStringLiteral("Bianchi,Verdi"));
        // The restored file must not be readable by group or others.
        QCOMPARE(QFileInfo(cartella() + "/CartellaClinica.db").permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        // After a restore at login, the doctor dataset again shows the current doctor.
        if (!allApertura)
            QCOMPARE(DatiMedico().qMedici.value("Cognome").toString(), QStringLiteral("Bianchi"));
    }

    // Without a sound copy there is nothing to offer: the user is told so.
    void danneggiatoSenzaCopie()
    {
        QVERIFY(dati->ApriConnessioni());
        // No login copy was made before the damage, so no sound copy exists to offer.
        danneggia();
        QVERIFY(dati->ApriConnessioni());
        CopiaSicurezzaAllAccesso(dati);
        QCOMPARE(risposte->mostrati().size(), 1);
        QCOMPARE(risposte->mostrati().first().tipo, int(mtErrore));
        QVERIFY2(risposte->mostrati().first().testo.endsWith("Non c'è una copia di sicurezza integra da ripristinare: "
                                                             "contattare l'assistenza."),
                 qPrintable(risposte->testi().join("")));
        // The damaged archive is not copied either.
        QVERIFY(ControlloArchivio::Copie(cartella()).isEmpty());
    }

    void infoComune_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("trovato");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("regione");
        QTest::addColumn<QString>("sigla");
        // The outputs start as "x". A found municipality overwrites all three, and one whose
        // province has no row gives empty region and code. One that is not found returns false and
        // leaves them as they were.
        QTest::newRow("con provincia") << 1 << true << "Roma" << "Lazio" << "RM";
        QTest::newRow("senza riga di provincia") << 3 << true << "Borgo Perduto" << "" << "";
        QTest::newRow("inesistente") << 99 << false << "x" << "x" << "x";
    }
    void infoComune()
    {
        QFETCH(int, id);
        QFETCH(bool, trovato);
        QFETCH(QString, nome);
        QFETCH(QString, regione);
        QFETCH(QString, sigla);
        QVERIFY(dati->ApriConnessioni());
        QString n = "x", r = "x", s = "x";
        QCOMPARE(Comuni().InfoComune(id, n, r, s), trovato);
        QCOMPARE(n, nome);
        QCOMPARE(r, regione);
        QCOMPARE(s, sigla);
    }

    void ricercheProvinciaERegione()
    {
        QVERIFY(dati->ApriConnessioni());
        using Testo = std::optional<QString>;
        // A missing row gives a value holding an empty string, not an empty optional. For example,
        // province 999 gives region 0 and region 99 gives "".
        QCOMPARE(Comuni().InfoRegione(12), Testo(QStringLiteral("Lazio")));
        QCOMPARE(Comuni().InfoRegione(99), Testo(QString()));
        QCOMPARE(Comuni().Provincia2Regione(40), std::optional<int>(8));
        QCOMPARE(Comuni().Provincia2Regione(999), std::optional<int>(0));
        QCOMPARE(Comuni().IDProvincia2Sigla(58), Testo(QStringLiteral("RM")));
        QCOMPARE(Comuni().NomeComune2SiglaProvincia("ROMA"), Testo(QStringLiteral("RM")));
        // Lookup by name ignores case and accents: "forli" finds Forlì.
        QCOMPARE(Comuni().NomeComune2SiglaProvincia("forli"), Testo(QStringLiteral("FC")));
        QCOMPARE(Comuni().NomeComune2SiglaProvincia("Atlantide"), Testo(QString()));
    }

    // A reader whose table cannot be read answers "not read" with the reason, never the
    // empty answer of a row that is not there.
    void letturaFallitaNonSembraVuota_data()
    {
        // Each row makes its table unreadable by renaming it. The lambda returns whether the
        // reader claims to have read, and it must fill the error text.
        QTest::addColumn<QString>("tabella");   // made unreadable
        QTest::addColumn<std::function<bool(QString *)>>("letto");
        using L = std::function<bool(QString *)>;
        QTest::newRow("regione") << "Regioni" << L([](QString *e) { return Comuni().InfoRegione(12, e).has_value(); });
        QTest::newRow("sigla della provincia") << "Provincie" << L([](QString *e) {
            return Comuni().NomeComune2SiglaProvincia(QStringLiteral("Roma"), e).has_value();
        });
        QTest::newRow("comune") << "Comuni" << L([](QString *e) {
            QString n, r, s;
            // TrovaComune works on the list loaded at opening, so it still finds Roma after the
            // rename. The || makes a false result with no error text count as read, and so fail
            // the test.
            return Comuni().InfoComune(Comuni().TrovaComune(QStringLiteral("Roma"))->IDComune, n, r, s, e) || e->isEmpty();
        });
        QTest::newRow("esenzioni") << "Esenzioni" << L([](QString *e) { return DatiPaziente().NumeroEsenzioni(1, e).has_value(); });
        QTest::newRow("problemi correnti")
            << "Problemi Correnti" << L([](QString *e) { return DatiPaziente().ProblemiCorrenti(1, e).has_value(); });
        QTest::newRow("scadenza da segnalare") << "Scadenze" << L([](QString *e) {
            return DatiPaziente().ScadenzaDaSegnalare(1, QDate(2030, 1, 1), e).has_value();
        });
        QTest::newRow("prossima scadenza") << "Scadenze" << L([](QString *e) {
            QString descrizione;
            QDate data;
            return DatiPaziente().ProssimaScadenza(1, QDate(2020, 1, 1), &descrizione, &data, e) || e->isEmpty();
        });
        QTest::newRow("paziente") << "Anagrafica" << L([](QString *e) { return DatiPaziente().ApriPaziente(1, e); });
        QTest::newRow("diario clinico") << "Diario Clinico" << L([](QString *e) {
            // ApriPaziente is called without an error pointer here; the diary's error is read
            // afterwards, and the diary must not be left active.
            DatiPaziente().ApriPaziente(1);
            *e = DatiPaziente().ErroreDiarioClinico();
            return DatiPaziente().qDiarioClinico.isActive();
        });
    }
    void letturaFallitaNonSembraVuota()
    {
        QFETCH(QString, tabella);
        QFETCH(std::function<bool(QString *)>, letto);
        QVERIFY(dati->ApriConnessioni());
        // The three geographic tables are renamed through the Standards connection, the rest
        // through the clinical one.
        const QString connessione = tabella == QLatin1String("Regioni") || tabella == QLatin1String("Provincie")
                                            || tabella == QLatin1String("Comuni")
                                        ? TfrmDatiStile::cnStandards
                                        : TfrmDatiStile::cnCartellaClinica;
        QSqlQuery q(QSqlDatabase::database(connessione, false));
        QVERIFY2(q.exec(QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"Altrove\"").arg(tabella)), qPrintable(q.lastError().text()));
        QString errore;
        QVERIFY(!letto(&errore));
        QVERIFY(!errore.isEmpty());
    }

    void checkComune_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<int>("risposta");       // to the question about adding it
        QTest::addColumn<int>("nuovoID");        // what the new-municipality form answers
        QTest::addColumn<bool>("esito");
        QTest::addColumn<int>("idAtteso");
        QTest::addColumn<QString>("siglaAttesa");
        QTest::addColumn<QString>("testoAtteso");
        QTest::addColumn<bool>("domanda");
        // Blank text is accepted with ID 0 and no question. Known names match regardless of case,
        // a missing accent and a trailing space, and their text is left as typed. An unknown name
        // answered No, or Yes and then cancelled, fails and leaves ID 55 and "XX" in place. Yes
        // and then a confirmed form gives that form's ID (4) and its own spelling "Atlantide".
        QTest::newRow("vuoto") << "   " << int(mrNo) << 0 << true << 0 << "" << "   " << false;
        QTest::newRow("maiuscole diverse") << "ROMA" << int(mrNo) << 0 << true << 1 << "RM" << "ROMA" << false;
        QTest::newRow("senza accento") << "forli " << int(mrNo) << 0 << true << 2 << "FC" << "forli " << false;
        QTest::newRow("sconosciuto e No") << "Atlantide" << int(mrNo) << 0 << false << 55 << "XX" << "Atlantide" << true;
        QTest::newRow("sconosciuto, Si e annulla") << "Atlantide" << int(mrYes) << 0 << false << 55 << "XX" << "Atlantide" << true;
        QTest::newRow("sconosciuto, Si e conferma") << "atlantide" << int(mrYes) << 4 << true << 4 << "XX" << "Atlantide" << true;
    }
    void checkComune()
    {
        QFETCH(QString, testo);
        QFETCH(int, risposta);
        QFETCH(int, nuovoID);
        QFETCH(bool, esito);
        QFETCH(int, idAtteso);
        QFETCH(QString, siglaAttesa);
        QFETCH(QString, testoAtteso);
        QFETCH(bool, domanda);
        QVERIFY(dati->ApriConnessioni());
        // The in-memory list of names that CheckComune works on; init leaves it unset.
        ElencoComuni = new QStringList{"Forlì", "Roma"};
        ServiziPazientiProva pazienti;
        // Stands in for the new-municipality form: 0 means cancelled. Otherwise it saves the name
        // with a capital first letter under province 0 and returns the ID.
        pazienti.nuovoComune = [&](const QString &nome) {
            if (nuovoID == 0)
                return 0;
            QSqlQuery q(QSqlDatabase::database(TfrmDatiStile::cnStandards));
            q.prepare("INSERT INTO \"Comuni\" (\"IDComune\", \"Descrizione\", \"IDProvincia\") VALUES (?, ?, 0)");
            q.addBindValue(nuovoID);
            q.addBindValue(nome.left(1).toUpper() + nome.mid(1));   // the form saves its own spelling
            return q.exec() ? nuovoID : 0;
        };
        risposte->rispondi("Il Comune inserito non è presente", risposta);
        QLineEdit edit;
        QLabel sigla;
        edit.setText(testo);
        sigla.setText("XX");
        // Preset to 55 so that a case which must not touch the ID can show it was left alone.
        int id = 55;
        QCOMPARE(CheckComune(&edit, &sigla, id), esito);
        QCOMPARE(id, idAtteso);
        QCOMPARE(sigla.text(), siglaAttesa);
        QCOMPARE(edit.text(), testoAtteso);
        QCOMPARE(risposte->mostrato("Il Comune inserito non è presente nell'archivio si vuole procedere con l'inserimento ?"),
                 domanda);
        const bool aggiunto = esito && domanda;
        // A municipality is added to the name list and the loaded table only when the question was
        // asked and the form confirmed.
        QCOMPARE(ElencoComuni->contains("Atlantide"), aggiunto);
        QCOMPARE(Comuni().TrovaComune("ATLANTIDE") != nullptr, aggiunto);
    }

    void datasetCondivisi()
    {
        QVERIFY(dati->ApriConnessioni());
        // Patient 1 is male and his last diary row is the therapy. Patient 2 is not male. ID 0
        // still opens, as an empty patient who is not male.
        QVERIFY(DatiPaziente().ApriPaziente(1));
        QVERIFY(DatiPaziente().ISMaschio());
        QCOMPARE(DatiPaziente().qDiarioClinico.value("Descrizione").toString(), QStringLiteral("Terapia : Aspirina"));
        QVERIFY(DatiPaziente().ApriPaziente(2));
        QVERIFY(!DatiPaziente().ISMaschio());
        QVERIFY(DatiPaziente().ApriPaziente(0));
        QVERIFY(!DatiPaziente().ISMaschio());

        QVERIFY(DatiMedico().SelezionaMedico(1));
        QCOMPARE(DatiMedico().qMedici.value("Cognome").toString(), QStringLiteral("Bianchi"));
        QCOMPARE(DatiMedico().qSpecMedico.value("Descrizione").toString(), QStringLiteral("Cardiologia"));

        // An open dataset does not keep the clinical file from being written by others.
        {
            // Another connection writes to the clinical file while the module's datasets are open.
            // Both the write and the module's count of 3 must succeed, so no dataset keeps a lock
            // that stops writers.
            QSqlDatabase altra = Connessione::Apri("altra", cartella() + "/CartellaClinica.db");
            QVERIFY(QSqlQuery(altra).exec("INSERT INTO \"Anagrafica\" (\"Cognome\") VALUES ('Viola')"));
        }
        Connessione::Chiudi("altra");
        QCOMPARE(valore("SELECT count(*) FROM \"Anagrafica\"").toInt(), 3);

        // The datasets kept open on the connections close with them.
        QVERIFY(AvvisiAppuntamenti().Apri());
        // Closing the connections must deactivate every shared dataset, the appointments one
        // included, and empty the municipality list.
        dati->ChiudiConnessioni();
        for (const QSqlQuery *q : {&DatiPaziente().qAnagrafica, &DatiPaziente().qDiarioClinico, &DatiMedico().qMedici,
                                   &DatiMedico().qSpecMedico, &AvvisiAppuntamenti().qAvvisiAppuntamenti})
            QVERIFY(!q->isActive());
        QVERIFY(Comuni().TabComuni.isEmpty());
    }

    void avvisiAppuntamenti()
    {
        QVERIFY(dati->ApriConnessioni());
        // The rows sit on both sides of 10:15:00. An armed reminder is due when AvvertiInData is
        // at or before now, so "armato dopo", one second later, is not. A postponed one is due
        // only when its later time is before now, so "posposto ora" is not. A reminder with
        // Promemoria 0 and a NULL or '0' later time never is.
        QVERIFY(QSqlQuery(QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica)).exec(
            "INSERT INTO \"Appuntamenti\" (\"Titolo\", \"Promemoria\", \"AvvertiInData\", \"AvvertiInDataPosposta\") VALUES "
            "('armato ora', 1, '2024-05-10 10:15:00', NULL), "
            "('armato dopo', 1, '2024-05-10 10:15:01', NULL), "
            "('posposto ora', 0, '2024-05-10 09:00:00', '2024-05-10 10:15:00'), "
            "('posposto prima', 0, '2024-05-10 09:00:00', '2024-05-10 10:14:59'), "
            "('spento', 0, '2024-05-10 09:00:00', NULL), "
            "('spento con zero', 0, '2024-05-10 09:00:00', '0')"));
        Orologio::Imposta(QDateTime(QDate(2024, 5, 10), QTime(10, 15)));
        QVERIFY(AvvisiAppuntamenti().Apri());
        QStringList titoli;
        for (bool c = AvvisiAppuntamenti().qAvvisiAppuntamenti.first(); c; c = AvvisiAppuntamenti().qAvvisiAppuntamenti.next())
            titoli << AvvisiAppuntamenti().qAvvisiAppuntamenti.value("Titolo").toString();
        QCOMPARE(titoli, QStringList({"armato ora", "posposto prima"}));
    }

    void scadenza_data()
    {
        QTest::addColumn<QDateTime>("inizio");
        QTest::addColumn<QString>("testo");
        // The second argument of Scadenza is "now". An earlier time reads as expired, with date
        // and time. Now or later gives date and time, except a future midnight, which gives just
        // the date. Exactly now does not count as expired.
        const QDateTime adesso(QDate(2024, 2, 1), QTime(9, 30));
        QTest::newRow("passato") << adesso.addSecs(-60) << "Scaduto il 01/02/2024 alle 09:29:00";
        QTest::newRow("proprio ora") << adesso << "01/02/2024 09:30:00";
        QTest::newRow("futuro") << adesso.addDays(1) << "02/02/2024 09:30:00";
        QTest::newRow("futuro a mezzanotte") << QDateTime(QDate(2024, 2, 3), QTime(0, 0)) << "03/02/2024";
    }
    void scadenza()
    {
        QFETCH(QDateTime, inizio);
        QFETCH(QString, testo);
        QCOMPARE(TAvvisiAppuntamenti::Scadenza(inizio, QDateTime(QDate(2024, 2, 1), QTime(9, 30))), testo);
    }

    // The archive the installation ships opens and is already at the current layout.
    void archivioVuotoGiaAggiornato()
    {
        // A new folder that does not exist yet; CreaArchivioVuoto builds it from the default
        // reference folder.
        QTemporaryDir nuovo;
        Config->Archivi = nuovo.filePath("Archivio");
        QString errore;
        QVERIFY2(CreaArchivioVuoto(Config->Archivi, CartellaRiferimentiPredefinita(), &errore), qPrintable(errore));
        QVERIFY2(dati->ApriConnessioni(), qPrintable(dati->UltimoErrore()));
        QVERIFY2(risposte->mostrati().isEmpty(), qPrintable(risposte->testi().join("; ")));
        // The shipped archive carries the full municipality list, not the three of the fixture.
        QVERIFY(Comuni().TabComuni.size() > 7800);
        QString nome, regione, sigla;
        QVERIFY(Comuni().InfoComune(Comuni().TrovaComune("roma")->IDComune, nome, regione, sigla));
        QCOMPARE(nome + " " + sigla + " " + regione, QStringLiteral("Roma RM Lazio"));
        QCOMPARE(valore("SELECT count(*) FROM \"PatologieCIM\" WHERE \"Cod_CIM\" = '250.01'").toInt(), 1);
        QCOMPARE(valore("PRAGMA user_version").toInt(), VersioneSchema);
        // Closed before nuovo goes out of scope and deletes the folder under the open files.
        dati->ChiudiConnessioni();
    }
};

// QTEST_MAIN creates the application object that the QLineEdit and QLabel of checkComune need.
QTEST_MAIN(TestUDatiStile)
#include "tst_UDatiStile.moc"
