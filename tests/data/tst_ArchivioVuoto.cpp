/*
 * Builds an empty archive once, from the reference data, into a temporary folder, and then checks
 * it from several sides. The table-driven slots check counts within inclusive bounds and exact
 * values in Standards.db and CartellaClinica.db, one fresh read connection per query. Other slots
 * check the files left in the folder, the refusal to write over an existing archive, the cleanup
 * after a build that fails, creation from the program's command line, and installation at first
 * start. The last of these sets up the global configuration and the environment, and restores them
 * before the next row.
 */
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "data/AggiornaStruttura.h"
#include "data/ArchivioVuoto.h"
#include "data/Connessione.h"
#include "support/AmbienteTest.h"

#include <QDirIterator>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

class TestArchivioVuoto : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString archivio;   // built once from the full reference data

    // The connection is reopened under the fixed name "lettura" on every call and closed before
    // returning. The result is invalid when the query fails or returns no row. The inner braces
    // release the database and the query before Chiudi.
    static QVariant valore(const QString &file, const QString &sql)
    {
        QVariant v;
        {
            QSqlDatabase db = Connessione::Apri(QStringLiteral("lettura"), file);
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                v = q.value(0);
        }
        Connessione::Chiudi(QStringLiteral("lettura"));
        return v;
    }
    QVariant standards(const QString &sql) const { return valore(archivio + "/Standards.db", sql); }

    // Lists every entry, hidden and nested ones included, as a path relative to cartella, sorted
    // so lists can be compared. mid strips the folder and its slash: for example,
    // "/t/Archivi/x.db" under "/t" gives "Archivi/x.db".
    static QStringList contenuto(const QString &cartella)
    {
        QStringList l;
        QDirIterator it(cartella, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            l << it.next().mid(cartella.size() + 1);
        l.sort();
        return l;
    }

private slots:
    void initTestCase()
    {
        // The folder does not exist yet, so CreaArchivioVuoto has to create it. Every later slot
        // reads this one archive.
        archivio = dir.filePath("Archivio");
        QString errore;
        QVERIFY2(CreaArchivioVuoto(archivio, CartellaRiferimentiPredefinita(), &errore), qPrintable(errore));
    }

    // Each row gives a file's base name without ".db", a query returning one number, and inclusive
    // bounds. Rows bounded 0 to 0 count orphans or duplicates, which must not exist.
    void conteggi_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("minimo");
        QTest::addColumn<int>("massimo");
        QTest::newRow("comuni") << "Standards" << "SELECT count(*) FROM \"Comuni\"" << 7850 << 7950;
        QTest::newRow("comuni con codice catastale")
            << "Standards" << "SELECT count(*) FROM \"Comuni\" WHERE length(\"CodiceCF\") = 4" << 7850 << 7950;
        // The LEFT JOIN with IS NULL keeps only the towns whose IDProvincia matches no province.
        QTest::newRow("comuni senza provincia")
            << "Standards"
            << "SELECT count(*) FROM \"Comuni\" c LEFT JOIN \"Provincie\" p ON c.\"IDProvincia\" = p.\"IdProvincia\" "
               "WHERE p.\"IdProvincia\" IS NULL" << 0 << 0;
        QTest::newRow("provincie") << "Standards" << "SELECT count(*) FROM \"Provincie\"" << 107 << 107;
        QTest::newRow("provincie senza regione")
            << "Standards"
            << "SELECT count(*) FROM \"Provincie\" p LEFT JOIN \"Regioni\" r ON p.\"IdRegione\" = r.\"IDRegione\" "
               "WHERE r.\"IDRegione\" IS NULL" << 0 << 0;
        QTest::newRow("regioni") << "Standards" << "SELECT count(*) FROM \"Regioni\"" << 20 << 20;
        // LIKE 'Z___' matches Z followed by exactly three characters.
        QTest::newRow("stati con codice Z")
            << "Standards" << "SELECT count(*) FROM \"Stati\" WHERE \"CodiceCF\" LIKE 'Z___'" << 221 << 400;
        QTest::newRow("stati cessati") << "Standards" << "SELECT count(*) FROM \"Stati\" WHERE \"Cessato\" = 1" << 6 << 100;
        QTest::newRow("codici Z ripetuti")
            << "Standards"
            << "SELECT count(*) FROM (SELECT \"CodiceCF\" FROM \"Stati\" GROUP BY \"CodiceCF\" HAVING count(*) > 1)" << 0 << 0;
        QTest::newRow("comuni cessati") << "Standards" << "SELECT count(*) FROM \"ComuniCessati\"" << 1900 << 2100;
        QTest::newRow("voci ICD-9-CM")
            << "Standards" << "SELECT count(*) FROM \"PatologieCIM\" WHERE \"Liv1\" > 0" << 16000 << 17000;
        // Rows with Liv1 = 0 are the top level. Chapter codes are ranges with a dash, such as
        // '001-139' in valori_data.
        QTest::newRow("capitoli")
            << "Standards" << "SELECT count(*) FROM \"PatologieCIM\" WHERE \"Liv1\" = 0 AND \"Cod_CIM\" LIKE '%-%'" << 19 << 19;
        // Rows with both Liv1 and Liv2 set have at least two ancestors.
        QTest::newRow("diagnosi selezionabili")
            << "Standards" << "SELECT count(*) FROM \"PatologieCIM\" WHERE \"Liv1\" > 0 AND \"Liv2\" > 0" << 15000 << 16500;
        // Every ancestor key points to a row of the right level.
        QTest::newRow("antenati di livello sbagliato")
            << "Standards"
            << "SELECT count(*) FROM \"PatologieCIM\" x "
               "LEFT JOIN \"PatologieCIM\" a ON a.\"ID\" = x.\"Liv1\" AND a.\"Liv1\" = 0 "
               "LEFT JOIN \"PatologieCIM\" b ON b.\"ID\" = x.\"Liv2\" AND b.\"Liv1\" > 0 AND b.\"Liv2\" = 0 "
               "LEFT JOIN \"PatologieCIM\" c ON c.\"ID\" = x.\"Liv3\" AND c.\"Liv2\" > 0 AND c.\"Liv3\" = 0 "
               "WHERE (x.\"Liv1\" > 0 AND a.\"ID\" IS NULL) OR (x.\"Liv2\" > 0 AND b.\"ID\" IS NULL) "
               "OR (x.\"Liv3\" > 0 AND c.\"ID\" IS NULL)" << 0 << 0;
        // HaFigli is true exactly for the rows that have children.
        QTest::newRow("HaFigli incoerente")
            << "Standards"
            << "SELECT count(*) FROM \"PatologieCIM\" x WHERE x.\"HaFigli\" <> (CASE "
               "WHEN x.\"Liv1\" = 0 THEN EXISTS (SELECT 1 FROM \"PatologieCIM\" f WHERE f.\"Liv1\" = x.\"ID\" AND f.\"Liv2\" = 0) "
               "WHEN x.\"Liv2\" = 0 THEN EXISTS (SELECT 1 FROM \"PatologieCIM\" f WHERE f.\"Liv1\" = x.\"Liv1\" "
               "AND f.\"Liv2\" = x.\"ID\" AND f.\"Liv3\" = 0) "
               "WHEN x.\"Liv3\" = 0 THEN EXISTS (SELECT 1 FROM \"PatologieCIM\" f WHERE f.\"Liv1\" = x.\"Liv1\" "
               "AND f.\"Liv2\" = x.\"Liv2\" AND f.\"Liv3\" = x.\"ID\") ELSE 0 END)" << 0 << 0;
        QTest::newRow("esenzioni") << "CartellaClinica" << "SELECT count(*) FROM \"ListaEsenzioni\"" << 900 << 930;
        QTest::newRow("codici esenzione ripetuti")
            << "CartellaClinica"
            << "SELECT count(*) FROM (SELECT \"Codice\" FROM \"ListaEsenzioni\" GROUP BY \"Codice\" HAVING count(*) > 1)"
            << 0 << 0;
    }
    void conteggi()
    {
        QFETCH(QString, file);
        QFETCH(QString, sql);
        QFETCH(int, minimo);
        QFETCH(int, massimo);
        const QVariant v = valore(archivio + "/" + file + ".db", sql);
        // An invalid value means the query failed or found no row, so the query itself is shown.
        QVERIFY2(v.isValid(), qPrintable(sql));
        // On failure the message shows the number that fell outside the bounds.
        QVERIFY2(v.toInt() >= minimo && v.toInt() <= massimo, qPrintable(QString::number(v.toInt())));
    }

    // Values are compared as strings, so counts here are written as "1".
    void valori_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("atteso");
        // Code, province abbreviation and region are joined with spaces, through the province and
        // region tables.
        QTest::newRow("Roma") << "Standards"
                              << "SELECT c.\"CodiceCF\" || ' ' || p.\"SiglaProvincia\" || ' ' || r.\"Regione\" FROM \"Comuni\" c "
                                 "JOIN \"Provincie\" p ON c.\"IDProvincia\" = p.\"IdProvincia\" "
                                 "JOIN \"Regioni\" r ON p.\"IdRegione\" = r.\"IDRegione\" WHERE c.\"Descrizione\" = 'Roma'"
                              << "H501 RM Lazio";
        QTest::newRow("nome ISTAT in minuscole") << "Standards"
                                                << "SELECT \"Descrizione\" FROM \"Comuni\" WHERE \"CodiceCF\" = 'A074'"
                                                << QString::fromUtf8("Agliè");
        QTest::newRow("nome ISTAT mancante") << "Standards"
                                             << "SELECT \"Descrizione\" FROM \"Comuni\" WHERE \"CodiceISTAT\" = '111107'"
                                             << "VILLASPECIOSA";
        QTest::newRow("Z404") << "Standards" << "SELECT \"Descrizione\" FROM \"Stati\" WHERE \"CodiceCF\" = 'Z404'"
                              << "Stati Uniti d'America";
        QTest::newRow("stato storico") << "Standards"
                                       << "SELECT \"Descrizione\" || ' ' || \"Cessato\" FROM \"Stati\" WHERE \"CodiceCF\" = 'Z239'"
                                       << "SIKKIM 1";
        QTest::newRow("nome preferito al rimando") << "Standards"
                                                   << "SELECT \"Descrizione\" FROM \"Stati\" WHERE \"CodiceCF\" = 'Z607'"
                                                   << "GUIANA FRANCESE";
        QTest::newRow("comune cessato") << "Standards"
                                        << "SELECT \"Descrizione\" FROM \"ComuniCessati\" WHERE \"CodiceCF\" = 'A009'"
                                        << "ABBAZIA";
        // Follows x's Liv1, Liv2 and Liv3 to the chapter, the category and the subcategory, in
        // that order.
        QTest::newRow("250.01 sotto 250.0 sotto 250")
            << "Standards"
            << "SELECT a.\"Cod_CIM\" || ' ' || b.\"Cod_CIM\" || ' ' || c.\"Cod_CIM\" FROM \"PatologieCIM\" x "
               "JOIN \"PatologieCIM\" a ON a.\"ID\" = x.\"Liv1\" JOIN \"PatologieCIM\" b ON b.\"ID\" = x.\"Liv2\" "
               "JOIN \"PatologieCIM\" c ON c.\"ID\" = x.\"Liv3\" WHERE x.\"Cod_CIM\" = '250.01'"
            << "240-279 250 250.0";
        QTest::newRow("capitolo con intervallo") << "Standards"
                                                 << "SELECT \"Descrizione\" FROM \"PatologieCIM\" WHERE \"Cod_CIM\" = '001-139'"
                                                 << "Malattie infettive e parassitarie (001-139)";
        QTest::newRow("categoria senza suddivisioni selezionabile")
            << "Standards"
            << "SELECT count(*) FROM \"PatologieCIM\" WHERE \"Cod_CIM\" = '311' AND \"Liv2\" > 0 AND \"HaFigli\" = 0" << "1";
        QTest::newRow("categoria E ricavata") << "Standards"
                                              << "SELECT \"Descrizione\" FROM \"PatologieCIM\" WHERE \"Cod_CIM\" = 'E800'"
                                              << "INCIDENTE FERROVIARIO RIGUARDANTE LA COLLISIONE CON MATERIALE ROTABILE";
        QTest::newRow("codici E nel loro capitolo")
            << "Standards"
            << "SELECT k.\"Cod_CIM\" FROM \"PatologieCIM\" x JOIN \"PatologieCIM\" k ON k.\"ID\" = x.\"Liv1\" "
               "WHERE x.\"Cod_CIM\" = 'E849.3'" << "E800-E999";
        QTest::newRow("PIÙ scritto PIY nella fonte") << "Standards"
                                                  << "SELECT \"Descrizione\" FROM \"PatologieCIM\" WHERE \"Cod_CIM\" = '765.29'"
                                                  << "37 O PIÙ SETTIMANE COMPLETE DI GESTAZIONE";
        QTest::newRow("esenzione di reddito") << "CartellaClinica"
                                              << "SELECT substr(\"Descrizione\", 1, 9) FROM \"ListaEsenzioni\" WHERE \"Codice\" = 'E01'"
                                              << "Cittadini";
        QTest::newRow("esenzione del catalogo") << "CartellaClinica"
                                                << "SELECT \"Descrizione\" FROM \"ListaEsenzioni\" WHERE \"Codice\" = '013'"
                                                << "DIABETE MELLITO";
        // chopped(3) turns "Standards.db" into "Standards", the form the file column expects.
        // Every archive file must carry VersioneSchema as its user_version.
        for (const QString &f : FileArchivio())
            QTest::newRow(qPrintable("versione " + f)) << f.chopped(3) << "PRAGMA user_version" << QString::number(VersioneSchema);
        // A single row in the database list means the file holds only main, with nothing attached.
        QTest::newRow("file autonomo") << "Standards" << "SELECT count(*) FROM pragma_database_list" << "1";
    }
    void valori()
    {
        QFETCH(QString, file);
        QFETCH(QString, sql);
        QFETCH(QString, atteso);
        QCOMPARE(valore(archivio + "/" + file + ".db", sql).toString(), atteso);
    }

    void fileAccanto()
    {
        // contenuto includes hidden and nested entries too, so any extra file makes the comparison
        // fail.
        QStringList attesi = FileArchivio() << QString::fromLatin1(NomeFileLicenze);
        attesi.sort();
        QCOMPARE(contenuto(archivio), attesi);   // no journal, no leftovers
        QFile licenze(archivio + "/" + NomeFileLicenze);
        QVERIFY(licenze.open(QIODevice::ReadOnly));
        const QString testo = QString::fromUtf8(licenze.readAll());
        QVERIFY(testo.contains("CC BY 4.0"));
        QVERIFY(testo.contains("CC BY-SA 4.0"));
        QVERIFY(testo.contains("icd9cm_diagnosi.csv"));
    }

    // One row per archive file: any single file of an archive is enough for the folder to be
    // refused.
    void rifiutaCartellaConArchivio_data()
    {
        QTest::addColumn<QString>("presente");
        for (const QString &f : FileArchivio())
            QTest::newRow(qPrintable(f)) << f;
    }
    void rifiutaCartellaConArchivio()
    {
        QFETCH(QString, presente);
        QTemporaryDir base;
        const QString cartella = base.filePath("Archivi");
        QDir().mkpath(cartella);
        QFile f(cartella + "/" + presente);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("dati del medico");
        f.close();

        QString errore;
        // Both building and copying are refused. Only the building error's text is checked,
        // because the copy overwrites errore.
        QVERIFY(!CreaArchivioVuoto(cartella, CartellaRiferimentiPredefinita(), &errore));
        QVERIFY(errore.contains(QString::fromUtf8("contiene già un archivio")));
        QVERIFY(!CopiaArchivioVuoto(archivio, cartella, &errore));
        // The folder must still hold only the planted file, with its content unchanged.
        QCOMPARE(contenuto(base.path()), QStringList({"Archivi", "Archivi/" + presente}));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("dati del medico"));
    }

    // A failure late in the build (the catalogue) leaves neither the folder nor temporary files.
    void erroreNonLasciaNulla()
    {
        QTemporaryDir base;
        const QString rif = base.filePath("rif");
        QDir().mkpath(rif);
        const QDir origine(CartellaRiferimentiPredefinita());
        // The reference CSV files and SOURCES.md are copied into a private folder, so one of them
        // can be altered without touching the originals.
        for (const QString &nome : origine.entryList({"*.csv", "SOURCES.md"}, QDir::Files))
            QVERIFY(QFile::copy(origine.filePath(nome), rif + "/" + nome));
        QFile icd(rif + "/icd9cm_diagnosi.csv");
        QVERIFY(icd.open(QIODevice::Append));
        // The build must reject this appended line and name its code in the error.
        icd.write("999.99,CODICE DI LIVELLO IGNOTO,999,sconosciuto\r\n");
        icd.close();

        QTemporaryDir destinazioni;
        QString errore;
        QVERIFY(!CreaArchivioVuoto(destinazioni.filePath("Nuovo"), rif, &errore));
        QVERIFY2(errore.contains("999.99"), qPrintable(errore));
        // Neither the "Nuovo" folder nor any temporary file may be left inside destinazioni.
        QCOMPARE(contenuto(destinazioni.path()), QStringList());
    }

    void nuovoArchivioDaRigaDiComando_data()
    {
        QTest::addColumn<bool>("copiaArchivioVuoto");
        QTest::newRow("copia dell'archivio vuoto installato") << true;
        QTest::newRow("costruito da schema e dati") << false;
    }
    void nuovoArchivioDaRigaDiComando()
    {
        QFETCH(bool, copiaArchivioVuoto);
        const QString programma = qEnvironmentVariable("VELMORA_BUILD_DIR") + "/velmora-kestral";
        // When VELMORA_BUILD_DIR is unset, the path becomes "/velmora-kestral" and the row is
        // skipped.
        if (!QFileInfo::exists(programma))
            QSKIP("VELMORA_BUILD_DIR non indica il programma");
        QTemporaryDir lavoro;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The row that builds from schema and data points the variable at a path that doesn't
        // exist. The copying row removes the variable altogether.
        if (!copiaArchivioVuoto)
            env.insert("VELMORA_ARCHIVIO_VUOTO", lavoro.filePath("nessuno"));
        else
            env.remove("VELMORA_ARCHIVIO_VUOTO");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(lavoro.path());
        // A relative folder is taken from the directory the program was started in.
        p.start(programma, {"--nuovo-archivio", "Archivi/Studio"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QString creato = lavoro.filePath("Archivi/Studio");
        for (const QString &f : FileArchivio())
            QVERIFY2(QFileInfo::exists(creato + "/" + f), qPrintable(f));
        QCOMPARE(valore(creato + "/Standards.db", "SELECT \"CodiceCF\" FROM \"Comuni\" WHERE \"Descrizione\" = 'Roma'").toString(),
                 QStringLiteral("H501"));
        if (copiaArchivioVuoto) {
            const QString installato = qEnvironmentVariable("VELMORA_BUILD_DIR") + "/Archivio Vuoto/Standards.db";
            // The same size as the installed Standards.db.
            QCOMPARE(QFileInfo(creato + "/Standards.db").size(), QFileInfo(installato).size());
        }

        // A second run on the same folder must exit with 2 and the message, and must leave
        // CartellaClinica.db untouched, as its unchanged modification time shows.
        const QDateTime prima = QFileInfo(creato + "/CartellaClinica.db").lastModified();
        p.start(programma, {"--nuovo-archivio", creato});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QString::fromUtf8("contiene già un archivio")));
        QCOMPARE(QFileInfo(creato + "/CartellaClinica.db").lastModified(), prima);
    }

    void installazioneAlPrimoAvvio_data()
    {
        QTest::addColumn<bool>("cartellaPredefinita");
        QTest::addColumn<bool>("fileImpostazioni");
        QTest::addColumn<bool>("installato");
        QTest::newRow("cartella predefinita vuota") << true << false << true;
        QTest::newRow("altra cartella configurata") << false << false << false;
        // Not the first start: the archive of the settings went missing, which is the
        // user's to decide about.
        QTest::newRow("avvio successivo") << true << true << false;
    }
    void installazioneAlPrimoAvvio()
    {
        QFETCH(bool, cartellaPredefinita);
        QFETCH(bool, fileImpostazioni);
        QFETCH(bool, installato);
        AmbienteTemporaneo ambiente;
        RispostaMessaggi risposte;
        // Installation takes the archive built in initTestCase.
        qputenv("VELMORA_ARCHIVIO_VUOTO", archivio.toLocal8Bit());
        CartellaCondivisa = ambiente.percorso() + "/Shared";
        Config = new TConfig;
        // "Altrove" is never created, and the check below requires it to stay absent.
        Config->Archivi = cartellaPredefinita ? CartellaArchiviPredefinita() : ambiente.percorso() + "/Altrove";
        // Marks whether a settings file was found, which tells a first start from a later one.
        Config->FileTrovato = fileImpostazioni;

        // Installation happens only for the default folder with no settings file, as in the first
        // data row.
        QCOMPARE(InstallaArchivioVuotoSeManca(), installato);
        QCOMPARE(QFileInfo::exists(CartellaArchiviPredefinita() + "/CartellaClinica.db"), installato);
        QVERIFY(!QFileInfo::exists(ambiente.percorso() + "/Altrove"));
        // The next start finds it and leaves it alone.
        QVERIFY(!InstallaArchivioVuotoSeManca());
        // Installation must not have shown any message.
        QVERIFY(risposte.mostrati().isEmpty());

        // The global configuration and the variable are reset, so the next data row starts clean.
        delete Config;
        Config = nullptr;
        qunsetenv("VELMORA_ARCHIVIO_VUOTO");
    }
};

QTEST_MAIN(TestArchivioVuoto)
#include "tst_ArchivioVuoto.moc"
