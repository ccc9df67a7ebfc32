/*
 * Builds the lookup, drug and clinical database files from their schema resources in a temporary
 * folder, then checks what the rest of the program assumes about them. initTestCase opens one
 * named connection per file and runs that file's schema script, plus its data script when there is
 * one. It then attaches the lookup and drug files to the clinical connection under their own
 * names. Every later test reaches the files through these named connections, so initTestCase must
 * run first. The data-driven tests check where each table lives, column types and declared
 * lengths, fixed key rows and bit-set lists. The last tests write rows into the clinical file to
 * check cascading deletes, required patient rows and one diary row per source record.
 */
#include "data/AggiornaStruttura.h"
#include "data/Connessione.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The schema files of the clinical, lookup and drug databases, run on empty files
// the way the empty archive is built.
class TestSchema : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    // Reads a Qt resource as UTF-8 text. A resource that cannot be opened gives an empty string,
    // which initTestCase treats as a failure for a schema script and as "no data" for a _dati
    // script.
    static QString leggi(const QString &risorsa)
    {
        QFile f(risorsa);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(f.readAll());
    }

    // Looks up an already registered connection by name without trying to open it (second argument
    // false). The name must be one that initTestCase registered.
    static QSqlDatabase db(const QString &file) { return QSqlDatabase::database(file, false); }

    // Looks only in the main file of the given connection, because an unqualified sqlite_master is
    // main's. Tables of attached files are therefore not counted, which lets tabelle() tell the
    // clinical file's own tables from the attached ones. The name compare ignores case, and a
    // failed query reads as "no such table".
    static bool esisteTabella(const QString &file, const QString &tabella)
    {
        QSqlQuery q(db(file));
        q.prepare("SELECT count(*) FROM sqlite_master WHERE type='table' AND lower(name)=lower(?)");
        q.addBindValue(tabella);
        return q.exec() && q.next() && q.value(0).toInt() == 1;
    }

    // Runs a single-value query on the clinical connection, binding valori in order. It returns -1
    // when the query fails or yields no row, so callers can tell a failure from a real count of 0.
    static int conta(const QString &sql, const QVariantList &valori = {})
    {
        QSqlQuery q(db("CartellaClinica"));
        q.prepare(sql);
        for (const QVariant &v : valori)
            q.addBindValue(v);
        if (!q.exec() || !q.next())
            return -1;
        return q.value(0).toInt();
    }

    // The new row's key; invalid when the database refuses the row (reported
    // unless a refusal is what the caller expects).
    static QVariant inserisci(const QString &sql, const QVariantList &valori, bool rifiutoAtteso = false)
    {
        QSqlQuery q(db("CartellaClinica"));
        q.prepare(sql);
        for (const QVariant &v : valori)
            q.addBindValue(v);
        // A refused insert returns an invalid QVariant. The warning with the database's text and
        // the SQL is skipped when the caller passed rifiutoAtteso, so expected refusals do not
        // clutter the log.
        if (!q.exec()) {
            if (!rifiutoAtteso)
                qWarning() << q.lastError().text() << sql;
            return QVariant();
        }
        // The key the database assigned to the new row, read from the same query.
        return q.lastInsertId();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Each connection is named after its file ("Lookups", "Farmaci", "CartellaClinica"), which
        // is how db() finds it later. Its file is dir/<name>.db.
        for (const QString &file : {QStringLiteral("Lookups"), QStringLiteral("Farmaci"),
                                    QStringLiteral("CartellaClinica")}) {
            QString errore;
            QSqlDatabase d = Connessione::Apri(file, dir.filePath(file + ".db"), &errore);
            QVERIFY2(d.isOpen(), qPrintable(errore));
            // The schema script is required: an empty read fails the whole test case and names the
            // file.
            const QString schema = leggi(":/schema/" + file + ".sql");
            QVERIFY2(!schema.isEmpty(), qPrintable(file));
            QVERIFY2(Connessione::EseguiScript(d, schema, &errore), qPrintable(file + ": " + errore));
            // The data script is optional; a missing or empty resource simply skips it.
            const QString dati = leggi(":/schema/" + file + "_dati.sql");
            if (!dati.isEmpty())
                QVERIFY2(Connessione::EseguiScript(d, dati, &errore), qPrintable(file + "_dati: " + errore));
        }
        // Attaching under each file's own name lets clinical SQL write "Farmaci"."Farmaci", or a
        // bare name that SQLite resolves in main first and then in the attached files.
        // tabelleCollegateRaggiungibili relies on this.
        QSqlQuery q(db("CartellaClinica"));
        for (const QString &file : {QStringLiteral("Lookups"), QStringLiteral("Farmaci")}) {
            // The schema name is spliced into the text in quotes because ATTACH takes it as an
            // identifier, not a bindable value. Only the path is bound.
            q.prepare("ATTACH DATABASE ? AS \"" + file + "\"");
            q.addBindValue(dir.filePath(file + ".db"));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
    }

    // Closes all three connections by name once every test has run.
    void cleanupTestCase()
    {
        for (const char *file : {"CartellaClinica", "Lookups", "Farmaci"})
            Connessione::Chiudi(QString::fromLatin1(file));
    }

    void tabelle_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("tabella");
        const QStringList clinica = {
            "Anagrafica", "AnagraficaTelefono", "Foto", "Medici", "MediciSpecializzazione",
            "Diario Clinico", "Problemi Correnti", "AnamnesiRemota", "AnamnesiRemotaNote",
            "AnamnesiAbitudiniDiVita", "AnamnesiAbitudinidiVitaStupefacenti", "AnamnesiAllergologica",
            "AnamnesiFamiliare", "AnamnesiFamiliarePatologie", "AnamnesiFisiologicaGenerale",
            "AnamnesiGinecologicaOstetrica", "AnamnesiHandicap", "AnamnesiLavorativa", "AnamnesiSportiva",
            "Visite", "Vaccinazioni", "Somministrazioni Vaccinazioni", "Scadenze", "Terapie",
            "RicetteLibere", "Esenzioni", "ListaEsenzioni", "Prestazioni", "Branche",
            "Gruppi di Prestazioni", "Associazione Gruppi Prestazioni", "Prestazioni Composte-Singole",
            "Note Erogabilita", "Valori di Riferimento", "Richieste ed Accertamenti",
            "Prestazioni per Richiesta", "Associazioni Esenzioni-Prestazioni", "Esiti Generici",
            "Esiti Laboratorio", "Esiti Multimediali", "Certificati INAIL", "Certificati INPS",
            "Appuntamenti", "RisorseAppuntamenti", "Fatture", "Voci in Fattura", "Voci Personali", "Aziende"};
        const QStringList liste = {
            "ListaAlimentazione", "ListaAllergeni", "ListaCategorieAllergie", "ListaCauseHandicap",
            "ListaCicloMestruale", "ListaConsumoSostanzeNocive", "ListaContraccettivi", "ListaDigestione",
            "ListaDiuresi", "ListaFattoreRH", "ListaGruppoSanguigno", "ListaImpegnoLavorativo",
            "ListaIncontinenzaFecale", "ListaIncontinenzaUrinaria", "ListaLivelloSport", "ListaMenopausa",
            "ListaPasti", "ListaPatologieAnamnesiFamiliare", "ListaQuantitativoPasti", "ListaReazioniAllergie",
            "ListaReparti", "ListaSonno", "ListaSport", "ListaStatiAlvo", "ListaStupefacenti", "ListaTurni",
            "ListaStatoPatologia", "ListaRitmoCardiaco", "ListaDosiVaccinazione", "ListaReazioniVaccinazione",
            "ListaVaccini", "ListaPosologia", "ListaCategoriePrestazioni", "ListaTipiGruppiPrestazioni",
            "ListaClassiDiEtaValoriNormali", "ListaEnumerativiLaboratorio", "ListaGruppiEnumerativiLaboratorio",
            "ListaUDMLaboratorio", "listaTipiAppuntamenti", "ListaDescrizioniTelefono", "ListaGradoIstruzione",
            "ListaTipologiaAssistenza"};
        const QStringList farmaci = {
            "Farmaci", "Principi Attivi", "ATC GMP", "Interazioni", "Ditte Produttrici", "Tabelle",
            "Note Generiche", "Monografie Prodotti", "Monografie Sezioni", "Monografie Foglietti",
            "UnitaCapacitaGrammatura", "Regioni", "Versione"};
        for (const QString &t : clinica)
            QTest::newRow(qPrintable("CartellaClinica " + t)) << "CartellaClinica" << t;
        for (const QString &t : liste)
            QTest::newRow(qPrintable("Lookups " + t)) << "Lookups" << t;
        for (const QString &t : farmaci)
            QTest::newRow(qPrintable("Farmaci " + t)) << "Farmaci" << t;
    }
    // Each table lives in its own file only: the clinical file reaches the others
    // through the attached schemas, never through copies of its own.
    void tabelle()
    {
        QFETCH(QString, file);
        QFETCH(QString, tabella);
        // The table must be found in its own file and in neither of the other two. For example,
        // file "Lookups" with table "ListaSonno" expects false, true, false for CartellaClinica,
        // Lookups and Farmaci.
        for (const char *altro : {"CartellaClinica", "Lookups", "Farmaci"}) {
            const QString nome = QString::fromLatin1(altro);
            QCOMPARE(esisteTabella(nome, tabella), nome == file);
        }
    }

    // Lists the tables that clinical SQL reads by bare name from the attached drug and lookup
    // files.
    void tabelleCollegateRaggiungibili_data()
    {
        QTest::addColumn<QString>("tabella");
        for (const char *t : {"Farmaci", "Principi Attivi", "ATC GMP", "Interazioni", "Ditte Produttrici",
                              "ListaVaccini"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    void tabelleCollegateRaggiungibili()
    {
        QFETCH(QString, tabella);
        // Runs on the clinical connection with no schema prefix, so the name resolves only through
        // the attached files. An empty table gives 0, while conta's -1 means the name did not
        // resolve or the query failed.
        QVERIFY(conta("SELECT count(*) FROM \"" + tabella + "\"") >= 0);
    }

    // Each row gives the file, table, column and expected declared type, written in upper case.
    // "cap" is given in lower case to check that the lookup in colonne() ignores case.
    void colonne_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("tabella");
        QTest::addColumn<QString>("colonna");
        QTest::addColumn<QString>("tipo");
        const QString c = "CartellaClinica";
        QTest::newRow("Fatture.CAP") << c << "Fatture" << "cap" << "VARCHAR(6)";
        QTest::newRow("Fatture.EsenteIVA") << c << "Fatture" << "EsenteIVA" << "BOOLEAN";
        QTest::newRow("Fatture.BolloEsenteIVA") << c << "Fatture" << "BolloEsenteIVA" << "BOOLEAN";
        QTest::newRow("Fatture.CodiceFiscale") << c << "Fatture" << "CodiceFiscale" << "VARCHAR(30)";
        QTest::newRow("Terapie.IndiceNota") << c << "Terapie" << "IndiceNota" << "INTEGER";
        QTest::newRow("Terapie.EsenzionePerReddito") << c << "Terapie" << "EsenzionePerReddito" << "BOOLEAN";
        QTest::newRow("Terapie.CodicePA") << c << "Terapie" << "CodicePA" << "INTEGER";
        QTest::newRow("Terapie.ModalitaPrescrizione") << c << "Terapie" << "ModalitaPrescrizione" << "INTEGER";
        QTest::newRow("Medici.CodiceASL") << c << "Medici" << "CodiceASL" << "VARCHAR(6)";
        QTest::newRow("Medici.CodiceINPS") << c << "Medici" << "CodiceINPS" << "VARCHAR(30)";
        QTest::newRow("Medici.CodiceINAIL") << c << "Medici" << "CodiceINAIL" << "VARCHAR(30)";
        QTest::newRow("Medici.Timbro") << c << "Medici" << "Timbro" << "TEXT";
        QTest::newRow("Medici.Password hash") << c << "Medici" << "Password" << "VARCHAR(255)";
        QTest::newRow("RicetteLibere.EsenzionePerReddito") << c << "RicetteLibere" << "EsenzionePerReddito"
                                                            << "BOOLEAN";
        QTest::newRow("Richieste.EsenzionePerReddito") << c << "Richieste ed Accertamenti"
                                                        << "EsenzionePerReddito" << "BOOLEAN";
        QTest::newRow("Farmaci.TemperaturaConservazione") << "Farmaci" << "Farmaci" << "TemperaturaConservazione"
                                                          << "VARCHAR(2)";
        QTest::newRow("Farmaci.DittaProduttrice") << "Farmaci" << "Farmaci" << "DittaProduttrice" << "VARCHAR(4)";
        QTest::newRow("Ditte Produttrici.CodiceDitta") << "Farmaci" << "Ditte Produttrici" << "CodiceDitta"
                                                       << "VARCHAR(6)";
    }
    // The columns that the upgrade of an older archive adds or turns into text are
    // already in the current layout, with the types the upgrade gives them.
    void colonne()
    {
        QFETCH(QString, file);
        QFETCH(QString, tabella);
        QFETCH(QString, colonna);
        QFETCH(QString, tipo);
        QSqlQuery q(db(file));
        q.prepare("SELECT type FROM pragma_table_info(?) WHERE lower(name)=lower(?)");
        q.addBindValue(tabella);
        q.addBindValue(colonna);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        // Having no result row means the column does not exist in that table. This is reported
        // separately from a wrong type.
        QVERIFY2(q.next(), "colonna mancante");
        // Only the declared type read back is upper-cased; the expected type is compared exactly
        // as written in colonne_data.
        QCOMPARE(q.value(0).toString().toUpper(), tipo);
    }

    // Text boxes take at most what their column declares: the length is read from the
    // declared type of the archive at hand.
    void lunghezzaColonne_data()
    {
        // An expected length of 0 covers declared types without a single length (such as
        // DECIMAL(10,2) or bare VARCHAR in Tipi) as well as a missing column or table. 0 therefore
        // stands for both "no limit" and "not found".
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("tabella");
        QTest::addColumn<QString>("colonna");
        QTest::addColumn<int>("lunghezza");
        QTest::newRow("cognome") << "main" << "Anagrafica" << "Cognome" << 50;
        // Table and column are given in a different case from the declared names and must still
        // resolve.
        QTest::newRow("nome, senza maiuscole") << "main" << "anagrafica" << "NOME" << 50;
        QTest::newRow("indirizzo") << "main" << "Anagrafica" << "Residenza_indirizzo" << 100;
        QTest::newRow("cap") << "main" << "Anagrafica" << "Residenza_CAP" << 6;
        QTest::newRow("azienda") << "main" << "AnamnesiLavorativa" << "Azienda" << 50;
        QTest::newRow("reperibilita") << "main" << "AnagraficaTelefono" << "Reperibile" << 255;
        QTest::newRow("testo libero") << "main" << "Anagrafica" << "Note" << 0;
        QTest::newRow("booleano") << "main" << "Anagrafica" << "Maschio" << 0;
        QTest::newRow("data") << "main" << "Anagrafica" << "Data_nascita" << 0;
        QTest::newRow("intero") << "main" << "Anagrafica" << "IDMedico" << 0;
        QTest::newRow("colonna mancante") << "main" << "Anagrafica" << "Manca" << 0;
        QTest::newRow("tabella mancante") << "main" << "Manca" << "Cognome" << 0;
        // The schema argument can name an attached file. Farmaci's TemperaturaConservazione is
        // VARCHAR(2), which colonne_data also checks.
        QTest::newRow("file collegato") << "Farmaci" << "Farmaci" << "TemperaturaConservazione" << 2;
        // These four rows read the temporary table Tipi that lunghezzaColonne creates. They cover
        // CHAR, NVARCHAR with blanks inside the parentheses, a two-argument DECIMAL and VARCHAR
        // without a length.
        QTest::newRow("char") << "temp" << "Tipi" << "Sigla" << 3;
        QTest::newRow("nvarchar con spazi") << "temp" << "Tipi" << "Nome" << 12;
        QTest::newRow("decimale") << "temp" << "Tipi" << "Importo" << 0;
        QTest::newRow("varchar senza lunghezza") << "temp" << "Tipi" << "Libero" << 0;
    }
    void lunghezzaColonne()
    {
        QFETCH(QString, schema);
        QFETCH(QString, tabella);
        QFETCH(QString, colonna);
        QFETCH(int, lunghezza);
        QSqlDatabase d = db("CartellaClinica");
        QSqlQuery q(d);
        // IF NOT EXISTS is needed because this function runs once per data row on the same
        // connection. The table is created in temp, so the clinical file itself is not changed.
        QVERIFY2(q.exec("CREATE TABLE IF NOT EXISTS temp.\"Tipi\" (\"Sigla\" CHAR(3), \"Nome\" NVARCHAR( 12 ), "
                        "\"Importo\" DECIMAL(10,2), \"Libero\" VARCHAR)"),
                 qPrintable(q.lastError().text()));
        // The fourth argument names the schema to look in: "main", an attached file's name or
        // "temp".
        QCOMPARE(Struttura::LunghezzaColonna(d, tabella, colonna, schema), lunghezza);
    }

    // Each row gives a connection, a one-parameter lookup query, a key and the text stored under
    // that key. The key column's name differs from table to table, hence one query text per table.
    void righeFisse_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("chiave");
        QTest::addColumn<QString>("descrizione");
        const QString stato = "SELECT \"Descrizione\" FROM \"ListaStatoPatologia\" WHERE \"ID\"=?";
        QTest::newRow("risolto") << "Lookups" << stato << 1 << "Risolto";
        QTest::newRow("attivo") << "Lookups" << stato << 2 << "Attivo";
        QTest::newRow("cronico") << "Lookups" << stato << 3 << "Cronico";
        const QString assistenza = "SELECT \"Descrizione\" FROM \"ListaTipologiaAssistenza\" WHERE \"ID\"=?";
        QTest::newRow("SSN") << "Lookups" << assistenza << 1 << "Assistito SSN";
        QTest::newRow("libera professione") << "Lookups" << assistenza << 2 << "Libera professione";
        const QString categorie = "SELECT \"Descrizione\" FROM \"ListaCategorieAllergie\" WHERE \"ID\"=?";
        QTest::newRow("farmaci") << "Lookups" << categorie << 1 << "Farmaci";
        QTest::newRow("principi attivi") << "Lookups" << categorie << 2 << "Principi Attivi";
        QTest::newRow("classi ATC") << "Lookups" << categorie << 3 << "Classi ATC";
        QTest::newRow("contatto") << "Lookups" << categorie << 5 << "Contatto";
        const QString dosi = "SELECT \"Descrizione\" FROM \"ListaDosiVaccinazione\" WHERE \"IDNumeroDoseVaccinazione\"=?";
        QTest::newRow("dose unica") << "Lookups" << dosi << 6 << "Unica";
        QTest::newRow("richiamo") << "Lookups" << dosi << 7 << "Richiamo";
        QTest::newRow("laboratorio") << "Lookups"
                                     << "SELECT \"Descrizione\" FROM \"ListaCategoriePrestazioni\" WHERE \"IDCategoria\"=?"
                                     << 1 << "Laboratorio";
        QTest::newRow("tutte le età") << "Lookups"
                                      << "SELECT \"Descrizione\" FROM \"ListaClassiDiEtaValoriNormali\" WHERE \"IDClasseEta\"=?"
                                      << 1 << QString::fromUtf8("Tutte le età");
        QTest::newRow("telefono importato") << "Lookups"
                                            << "SELECT \"Descrizione\" FROM \"ListaDescrizioniTelefono\" WHERE \"IdTipo\"=?"
                                            << 1 << "Casa";
        const QString branche = "SELECT \"Descrizione\" FROM \"Branche\" WHERE \"CodiceBrancaSiss\"=?";
        // These branch rows are in the clinical file, not the lookup file, and key 0 is a real key
        // here.
        QTest::newRow("branca laboratorio") << "CartellaClinica" << branche << 0 << "Laboratorio analisi";
        QTest::newRow("tutte le branche") << "CartellaClinica" << branche << 99 << "Tutte le branche";
    }
    // Keys whose meaning the program relies on.
    void righeFisse()
    {
        QFETCH(QString, file);
        QFETCH(QString, sql);
        QFETCH(int, chiave);
        QFETCH(QString, descrizione);
        QSqlQuery q(db(file));
        q.prepare(sql);
        q.addBindValue(chiave);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        // A missing row fails here; a row with the wrong text fails at the comparison below.
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), descrizione);
    }

    // Lists the lookup tables that are read as bit sets.
    void listeABit_data()
    {
        QTest::addColumn<QString>("tabella");
        for (const char *t : {"ListaStatiAlvo", "ListaIncontinenzaFecale", "ListaDiuresi", "ListaIncontinenzaUrinaria",
                              "ListaDigestione", "ListaSonno", "ListaCicloMestruale"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    // Lists read as bit sets must be numbered 1, 2, 3 ... without gaps, and fit
    // in the bits of an integer.
    void listeABit()
    {
        QFETCH(QString, tabella);
        QSqlQuery q(db("Lookups"));
        // Reads the count, lowest ID and highest ID of the list in one query.
        QVERIFY(q.exec("SELECT count(*), min(\"ID\"), max(\"ID\") FROM \"" + tabella + "\""));
        QVERIFY(q.next());
        const int righe = q.value(0).toInt();
        // Requires at least one row and at most 31.
        QVERIFY(righe > 0 && righe <= 31);
        // Assuming IDs are unique, a lowest ID of 1 and a highest equal to the count leave no room
        // for gaps. For example, 7 rows with min 1 and max 7 must be exactly 1..7.
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(q.value(2).toInt(), righe);
    }

    // Deleting a patient takes every row that belongs to the patient with it,
    // sub-rows included; rows of others stay.
    void cancellazionePazienteACascata()
    {
        // Creates two patients; the second patient's phone row checks that the delete reaches only
        // the first.
        const QVariant paziente = inserisci("INSERT INTO \"Anagrafica\" (\"Cognome\", \"Nome\") VALUES (?, ?)",
                                            {"Rossi", "Maria"});
        const QVariant altro = inserisci("INSERT INTO \"Anagrafica\" (\"Cognome\", \"Nome\") VALUES (?, ?)",
                                         {"Bianchi", "Luca"});
        QVERIFY(paziente.isValid() && altro.isValid());
        // Each child row carries its parent's key. Sub-rows hang off the request, the result and
        // the vaccination rather than off the patient, so only the cascade through their parent
        // can remove them.
        const QVariant visita = inserisci("INSERT INTO \"Visite\" (\"IDPaziente\", \"DataVisita\", \"Peso\") VALUES (?, ?, ?)",
                                          {paziente, "2024-03-01", 70.5});
        QVERIFY(visita.isValid());
        // The diary row points at the visit through IDRecordEvento, bound to the visit's new key.
        QVERIFY(inserisci("INSERT INTO \"Diario Clinico\" (\"IDPaziente\", \"Data\", \"Descrizione\", \"CodiceEvento\", "
                          "\"IDRecordEvento\") VALUES (?, ?, ?, 1, ?)",
                          {paziente, "2024-03-01", "Visita : Peso", visita})
                    .isValid());
        QVERIFY(inserisci("INSERT INTO \"Terapie\" (\"IDPaziente\", \"DataInizio\", \"IDFarmaco\") VALUES (?, ?, ?)",
                          {paziente, "2024-03-01", 12345})
                    .isValid());
        QVERIFY(inserisci("INSERT INTO \"AnagraficaTelefono\" (\"IDPaziente\", \"IDTipo\", \"Numero\") VALUES (?, 1, ?)",
                          {paziente, "011 123456"})
                    .isValid());
        QVERIFY(inserisci("INSERT INTO \"AnagraficaTelefono\" (\"IDPaziente\", \"IDTipo\", \"Numero\") VALUES (?, 1, ?)",
                          {altro, "011 654321"})
                    .isValid());
        // The request, its service line and its laboratory result form a three-level chain under
        // the patient.
        const QVariant richiesta = inserisci("INSERT INTO \"Richieste ed Accertamenti\" (\"IDPaziente\", \"Data\") VALUES (?, ?)",
                                             {paziente, "2024-03-01 10:00:00"});
        QVERIFY(richiesta.isValid());
        QVERIFY(inserisci("INSERT INTO \"Prestazioni per Richiesta\" (\"IDRichiesta\", \"CodicePrestazione\") VALUES (?, 7)",
                          {richiesta})
                    .isValid());
        const QVariant esito = inserisci("INSERT INTO \"Esiti Generici\" (\"IDRichiesta\", \"CodicePrestazione\", \"IDPaziente\") "
                                         "VALUES (?, 7, ?)",
                                         {richiesta, paziente});
        QVERIFY(esito.isValid());
        QVERIFY(inserisci("INSERT INTO \"Esiti Laboratorio\" (\"IDEsitoGen\", \"CodicePrestazione\", \"ValoreNumerico\") "
                          "VALUES (?, 7, 5.2)",
                          {esito})
                    .isValid());
        const QVariant vaccinazione = inserisci("INSERT INTO \"Vaccinazioni\" (\"IDPaziente\", \"IDVaccino\") VALUES (?, 1)",
                                                {paziente});
        QVERIFY(vaccinazione.isValid());
        QVERIFY(inserisci("INSERT INTO \"Somministrazioni Vaccinazioni\" (\"IDVaccinazione\", \"IDNumeroDose\") VALUES (?, 1)",
                          {vaccinazione})
                    .isValid());

        // Lists the tables with an IDPaziente column, checked after the delete. The sub-row tables
        // without that column are checked by their parent key further down.
        const QStringList tabelle = {"Visite", "Diario Clinico", "Terapie", "AnagraficaTelefono",
                                     "Richieste ed Accertamenti", "Esiti Generici", "Vaccinazioni"};
        QSqlQuery q(db("CartellaClinica"));
        // Only the patient row is deleted here; everything else must go through the schema's
        // cascades.
        q.prepare("DELETE FROM \"Anagrafica\" WHERE \"IDPaziente\"=?");
        q.addBindValue(paziente);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        for (const QString &t : tabelle)
            QVERIFY2(conta("SELECT count(*) FROM \"" + t + "\" WHERE \"IDPaziente\"=?", {paziente}) == 0, qPrintable(t));
        QCOMPARE(conta("SELECT count(*) FROM \"Prestazioni per Richiesta\" WHERE \"IDRichiesta\"=?", {richiesta}), 0);
        QCOMPARE(conta("SELECT count(*) FROM \"Esiti Laboratorio\" WHERE \"IDEsitoGen\"=?", {esito}), 0);
        QCOMPARE(conta("SELECT count(*) FROM \"Somministrazioni Vaccinazioni\" WHERE \"IDVaccinazione\"=?", {vaccinazione}), 0);
        // The other patient's phone row must still be there: 1, not 0.
        QCOMPARE(conta("SELECT count(*) FROM \"AnagraficaTelefono\" WHERE \"IDPaziente\"=?", {altro}), 1);
    }

    // A patient row is required: orphan rows cannot be written.
    void rigaSenzaPaziente()
    {
        // 987654 is far above the few patient keys this run creates. The test passes only if the
        // insert is refused and returns no key, and rifiutoAtteso keeps that refusal out of the
        // warnings.
        QVERIFY(!inserisci("INSERT INTO \"Terapie\" (\"IDPaziente\") VALUES (?)", {987654}, true).isValid());
    }

    // At most one diary row per source record.
    void diarioUnicoPerRecord()
    {
        // The new patient's key is used for all three diary inserts below.
        const QVariant paziente = inserisci("INSERT INTO \"Anagrafica\" (\"Cognome\") VALUES (?)", {"Verdi"});
        const QString sql = "INSERT INTO \"Diario Clinico\" (\"IDPaziente\", \"Data\", \"Descrizione\", \"CodiceEvento\", "
                            "\"IDRecordEvento\") VALUES (?, '2024-05-02', 'voce', ?, ?)";
        // The first row for event code 2 and record 41 is accepted.
        QVERIFY(inserisci(sql, {paziente, 2, 41}).isValid());
        // The same patient, event code and record a second time must be refused.
        QVERIFY(!inserisci(sql, {paziente, 2, 41}, true).isValid());
        // The same record under event code 3 is accepted, so uniqueness covers the event code
        // together with the record.
        QVERIFY(inserisci(sql, {paziente, 3, 41}).isValid());
        // 2 = the first and third inserts; the refused second one left nothing.
        QCOMPARE(conta("SELECT count(*) FROM \"Diario Clinico\" WHERE \"IDPaziente\"=?", {paziente}), 2);
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_Schema.moc"
