#include "core/Orologio.h"
#include "data/BloccoArchivio.h"
#include "data/CopiaArchivio.h"
#include "data/UDatiStile.h"
#include "support/ArchivioTest.h"
#include "support/FileProva.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

using namespace CopiaArchivio;

namespace {
// What a restore must bring back: every file of the archive folder but the databases
// (whose rows are compared instead) with its contents, and the patients.
struct Stato
{
    QMap<QString, QByteArray> file;
    QStringList pazienti;
    bool operator==(const Stato &) const = default;
};

Stato stato(ArchivioTemporaneo &a)
{
    Stato s;
    const QDir radice(a.cartella());
    QDirIterator it(a.cartella(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        // The lock file names who holds the archive now, not what it holds.
        if (!f.contains(QLatin1String(".db")) && !f.endsWith(BloccoArchivio::NomeFile()))
            s.file.insert(radice.relativeFilePath(f), QCryptographicHash::hash(leggi(f), QCryptographicHash::Sha256));
    }
    QSqlQuery q(a.clinica());
    if (q.exec("SELECT \"Cognome\" FROM \"Anagrafica\" ORDER BY \"IDPaziente\""))
        while (q.next())
            s.pazienti << q.value(0).toString();
    return s;
}

QByteArray casuali(int byte)
{
    QByteArray dati(byte, Qt::Uninitialized);
    QRandomGenerator g(byte);
    for (char &c : dati)
        c = char(g.generate());
    return dati;
}

void riempi(ArchivioTemporaneo &a)
{
    a.nuovoPaziente("Rossi", "Mario");
    const QString c = a.cartella();
    QVERIFY(QDir().mkpath(c + "/Immagini/Foto Anagrafe") && QDir().mkpath(c + "/Documenti/Certificati e Documenti Vari"));
    QVERIFY(scrivi(c + "/Immagini/Foto Anagrafe/1_1.jpg", casuali(300000)));
    QVERIFY(scrivi(c + "/Documenti/Certificati e Documenti Vari/Privacy è.rvf", QByteArray(20000, 'x')));
    QVERIFY(scrivi(c + "/VelmoraKestralGlb.ini", "[Fatturazione]\nProssimoNumero=7\n"));
}

// A zip of the given entries; a name in link is stored as a symbolic link.
bool creaZip(const QString &file, const QList<QPair<QString, QByteArray>> &voci, const QString &link = {})
{
    QuaZip zip(file);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto &v : voci) {
        QuaZipNewInfo info(v.first);
        if (v.first == link)
            info.externalAttr = quint32(0120777) << 16;
        QuaZipFile voce(&zip);
        if (!voce.open(QIODevice::WriteOnly, info) || voce.write(v.second) != v.second.size())
            return false;
        voce.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

// Makes the zip's one entry of dimensione bytes declare dichiarata instead, in its
// local header and in the central directory.
bool dichiara(const QString &file, quint32 dimensione, quint32 dichiarata)
{
    QByteArray dati = leggi(file);
    auto valore = [&](qsizetype i) { return qFromLittleEndian<quint32>(dati.constData() + i); };
    int cambiati = 0;
    for (const auto &[firma, posizione] : {std::pair{QByteArray("PK\x03\x04", 4), 22}, std::pair{QByteArray("PK\x01\x02", 4), 24}})
        for (qsizetype i = dati.indexOf(firma); i >= 0; i = dati.indexOf(firma, i + 1))
            if (valore(i + posizione) == dimensione) {
                qToLittleEndian(dichiarata, dati.data() + i + posizione);
                ++cambiati;
            }
    return cambiati > 0 && scrivi(file, dati);
}

// The entries a case adds to the four databases; none for the other cases.
QList<QPair<QString, QByteArray>> vociInPiu(const QString &caso)
{
    const QByteArray zeri(3 << 20, '\0');   // pack into a few kilobytes
    if (caso == "ripetuto")   // an empty archive's clinical database after the sound one: it would win
        return {{"CartellaClinica.db", leggi(qEnvironmentVariable("VELMORA_BUILD_DIR") + "/Archivio Vuoto/CartellaClinica.db")}};
    if (caso == "cartellaEFile")
        return {{"Immagini/", {}}, {"Immagini", "x"}};
    if (caso == "fileCartella")
        return {{"Immagini", "x"}, {"Immagini/a.jpg", "a"}};
    if (caso == "maiuscole")
        return {{"Immagini/a.jpg", "a"}, {"Immagini/A.jpg", "A"}};
    if (caso == "dimensione")
        return {{"Documenti/zeri.bin", QByteArray(8 << 20, '\0')}};
    if (caso == "rapporto" || caso == "entro" || caso == "falsa" || caso == "spazio")
        return {{"Documenti/zeri.bin", zeri}};
    return {};
}

// The limits a case is read under: lowered to a megabyte where a case needs it.
LimitiZip limitiProva(const QString &caso)
{
    LimitiZip limiti;
    if (caso == "dimensione")
        limiti.voceMassima = 7 << 20;   // the databases of the empty archive are smaller
    if (caso == "rapporto")
        limiti.sogliaRapporto = 1 << 20;
    if (caso == "spazio")
        limiti.spazioLibero = [](const QString &) { return qint64(20) << 20; };
    return limiti;
}

QList<QPair<QString, QByteArray>> database(const QString &cartella, const QString &salvo = {})
{
    QList<QPair<QString, QByteArray>> voci;
    for (const char *db : {"CartellaClinica.db", "Standards.db", "Lookups.db", "Farmaci.db"})
        if (salvo != QLatin1String(db))
            voci.append({QString::fromLatin1(db), leggi(cartella + "/" + db)});
    return voci;
}

Esito ripristina(const QString &zip, ArchivioTemporaneo &a, int *chiusure = nullptr)
{
    return Ripristina(zip, a.cartella(), true, [chiusure] {
        if (chiusure)
            ++*chiusure;
        frmDatiStile->ChiudiConnessioni();
    }, [] { return frmDatiStile->ApriConnessioni(); });
}
}

// Backup of the archive folder into one zip and restore from it.
class TestCopiaArchivio : public QObject
{
    Q_OBJECT

private slots:
    void init() { Orologio::Imposta(QDateTime(QDate(2026, 12, 14), QTime(10, 0))); }
    void cleanup() { Orologio::Ripristina(); }

    // Back up, change and add files and rows, restore: exactly the backed-up state.
    void giroCompleto()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        riempi(a);
        QTemporaryDir uscita;
        const Stato prima = stato(a);
        // Taken while the program works: the connections are open, the rows still in the log.
        const Esito backup = Backup(a.cartella(), NomeBackup(uscita.path(), Orologio::Oggi()), true);
        QVERIFY2(backup.riuscito, qPrintable(backup.messaggio));
        QCOMPARE(backup.file, uscita.path() + "/Archivio_Pazienti_14_12_2026.Zip");
        QCOMPARE(backup.dimensione, QFileInfo(backup.file).size());
        QCOMPARE(QDir(uscita.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Archivio_Pazienti_14_12_2026.Zip"});

        a.nuovoPaziente("Verdi", "Anna");
        const QString c = a.cartella();
        QVERIFY(scrivi(c + "/Immagini/Foto Anagrafe/1_1.jpg", "cambiata"));
        QVERIFY(scrivi(c + "/Immagini/Foto Anagrafe/2_1.jpg", "nuova, di un altro paziente"));
        QVERIFY(QDir().mkpath(c + "/Esiti/Referti Testuali") && scrivi(c + "/Esiti/Referti Testuali/2_1.rvf", "nuovo"));
        QVERIFY(stato(a) != prima);

        const Esito esito = ripristina(backup.file, a);
        QVERIFY2(esito.riuscito, qPrintable(esito.messaggio));
        QCOMPARE(stato(a), prima);
        QVERIFY(!QFileInfo::exists(CartellaProvvisoria(c)) && !QFileInfo::exists(Marcatore(c)));
        QCOMPARE(QFileInfo(c + "/CartellaClinica.db").permissions() & 0x0077, QFileDevice::Permissions());
        // The archive of before is kept beside it, whole, until the user removes it.
        QCOMPARE(esito.conservata, CartellaConservata(c, Orologio::Adesso()));
        QCOMPARE(esito.conservata, c + ".prima_del_ripristino_2026-12-14_10-00-00");
        QCOMPARE(CartelleConservate(c), QStringList{esito.conservata});
        QCOMPARE(leggi(esito.conservata + "/Immagini/Foto Anagrafe/2_1.jpg"), QByteArray("nuova, di un altro paziente"));
        QCOMPARE(ControlloArchivio::DifettoFile(esito.conservata + "/CartellaClinica.db"), QString());
        // Only such a folder is removed on request.
        QString errore;
        QVERIFY(!RimuoviConservata(c, c, &errore));
        QVERIFY(!RimuoviConservata(c, uscita.path(), &errore));
        QVERIFY(QFileInfo::exists(c + "/CartellaClinica.db") && QFileInfo::exists(backup.file));
        QVERIFY2(RimuoviConservata(c, esito.conservata, &errore), qPrintable(errore));
        QVERIFY(!QFileInfo::exists(esito.conservata));
        QVERIFY(CartelleConservate(c).isEmpty());
    }

    // Refused zips: the archive stays exactly as it was and is never closed.
    void zipRifiutato_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("motivo");
        // Bytes flipped inside an entry: its CRC fails or it unpacks past its declared size,
        // as the damage falls; either way it is named damaged.
        QTest::newRow("danneggiato") << "danneggiato" << "danneggiat";
        QTest::newRow("troncato") << "troncato" << "non è un file zip";
        QTest::newRow("../x") << "risale" << "esce dalla cartella";
        QTest::newRow("assoluto") << "assoluto" << "percorso assoluto";
        QTest::newRow("collegamento") << "collegamento" << "collegamento";
        QTest::newRow("senza database") << "senzaDatabase" << "manca il database \"Lookups.db\"";
        // Names the file system would take for one file.
        QTest::newRow("nome ripetuto") << "ripetuto" << "la voce \"CartellaClinica.db\" compare più di una volta";
        QTest::newRow("cartella e file di un nome") << "cartellaEFile" << "la voce \"Immagini\" compare più di una volta";
        QTest::newRow("file al posto di una cartella") << "fileCartella" << "c'è già un file con lo stesso nome";
        // Bigger than a backup can hold: the limits are lowered, megabytes stand for gigabytes.
        QTest::newRow("oltre la dimensione") << "dimensione" << "dichiara 8,0 MB, oltre il limite di 7,0 MB per un file";
        QTest::newRow("oltre il rapporto") << "rapporto" << "oltre 200 volte, il limite per un file di più di 1,0 MB";
        QTest::newRow("dimensione dichiarata falsa") << "falsa" << "la voce \"Documenti/zeri.bin\" contiene più dei 1000 byte";
        QTest::newRow("spazio insufficiente") << "spazio" << "lo spazio libero su disco non basta";
    }
    void zipRifiutato()
    {
        QFETCH(QString, caso);
        QFETCH(QString, motivo);
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        riempi(a);
        QTemporaryDir uscita;
        const QString zip = uscita.path() + "/Archivio_Pazienti_01_02_2026.Zip";
        const QString c = a.cartella();
        if (caso == "danneggiato" || caso == "troncato") {
            const Esito backup = Backup(c, zip, true);
            QVERIFY2(backup.riuscito, qPrintable(backup.messaggio));
            QByteArray dati = leggi(zip);
            if (caso == "troncato")
                dati.truncate(dati.size() / 2);
            else
                for (int i = 0; i < 64; ++i)
                    dati[dati.size() / 2 + i] = char(~dati.at(dati.size() / 2 + i));
            QVERIFY(scrivi(zip, dati));
        } else if (caso == "senzaDatabase") {
            QVERIFY(creaZip(zip, database(c, "Lookups.db")));
        } else if (const QList<QPair<QString, QByteArray>> voci = vociInPiu(caso); !voci.isEmpty()) {
            QVERIFY(creaZip(zip, database(c) + voci));
            if (caso == "falsa")
                QVERIFY(dichiara(zip, quint32(voci.first().second.size()), 1000));
        } else {
            const QString nome = caso == "risale" ? "../x" : caso == "assoluto" ? "/tmp/x" : "Immagini/x.jpg";
            QVERIFY(creaZip(zip, database(c) << qMakePair(nome, QByteArray("fuori")), caso == "collegamento" ? nome : QString()));
        }
        const Stato prima = stato(a);
        int chiusure = 0;
        ImpostaLimiti(limitiProva(caso));
        const Esito esito = ripristina(zip, a, &chiusure);
        const QString verifica = Verifica(zip, true);
        ImpostaLimiti(LimitiZip{});
        QVERIFY(!esito.riuscito);
        QVERIFY2(esito.messaggio.contains(motivo), qPrintable(esito.messaggio));
        // The reason in words, not the zip library's numbers.
        QVERIFY2(!esito.messaggio.contains("errore -") && !esito.messaggio.contains("Unknown error"), qPrintable(esito.messaggio));
        QVERIFY(esito.messaggio.contains("L'archivio attuale non è stato modificato."));
        QCOMPARE(chiusure, 0);
        QCOMPARE(stato(a), prima);
        QVERIFY(!QFileInfo::exists(CartellaProvvisoria(c)));
        QVERIFY(!QFileInfo::exists(QFileInfo(c).path() + "/x"));
        // The check alone finds the same, but for a folder it has no need to make.
        if (caso != "fileCartella")
            QVERIFY2(verifica.contains(motivo), qPrintable(verifica));
    }

    // Names the file system tells apart are restored apart; an entry within the limits
    // (3 MB of zeros pack into a few kilobytes) is restored whole.
    void zipAccettato_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("maiuscole diverse") << "maiuscole";
        QTest::newRow("entro i limiti") << "entro";
    }
    void zipAccettato()
    {
        QFETCH(QString, caso);
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        QTemporaryDir uscita;
        const QString zip = uscita.path() + "/Archivio_Pazienti_01_02_2026.Zip";
        const QList<QPair<QString, QByteArray>> voci = vociInPiu(caso);
        QVERIFY(creaZip(zip, database(a.cartella()) + voci));
        QCOMPARE(Verifica(zip, true), QString());
        const Esito esito = ripristina(zip, a);
        QVERIFY2(esito.riuscito, qPrintable(esito.messaggio));
        for (const auto &v : voci)
            QCOMPARE(leggi(a.cartella() + "/" + v.first), v.second);
    }

    // A backup into the archive folder, or into any folder under it, would be carried by
    // every later backup and swept away by the restore that reads it.
    void backupNellArchivio_data()
    {
        QTest::addColumn<QString>("sottocartella");
        QTest::addColumn<bool>("accettato");
        QTest::newRow("la cartella dell'archivio") << "" << false;
        QTest::newRow("con la barra finale") << "/" << false;
        QTest::newRow("per un'altra strada") << "/Immagini/.." << false;
        QTest::newRow("una sottocartella") << "/Immagini" << false;
        QTest::newRow("accanto all'archivio") << "/../Backup" << true;
    }
    void backupNellArchivio()
    {
        QFETCH(QString, sottocartella);
        QFETCH(bool, accettato);
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        riempi(a);
        const QString cartella = a.cartella() + sottocartella;
        QVERIFY(QDir().mkpath(cartella));
        const Esito esito = Backup(a.cartella(), NomeBackup(cartella, Orologio::Oggi()), true);
        QCOMPARE(esito.riuscito, accettato);
        QCOMPARE(QFileInfo::exists(NomeBackup(cartella, Orologio::Oggi())), accettato);
        if (!accettato)
            QVERIFY2(esito.messaggio.contains("nella cartella dell'archivio"), qPrintable(esito.messaggio));
        QDirIterator it(a.cartella(), {"*.Zip", "*.tmp"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QVERIFY2(!it.hasNext(), qPrintable(it.hasNext() ? it.next() : QString()));
    }

    // A damaged database makes a failed backup; the earlier backup of the day stays.
    void databaseDanneggiato()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        frmDatiStile->ChiudiConnessioni();
        const QString standards = a.cartella() + "/Standards.db";
        QFile f(standards);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 pagine = f.size() / 4096;
        QVERIFY(pagine > 10);
        QVERIFY(f.seek(pagine / 2 * 4096) && f.write(QByteArray(4096, '\xAB')) == 4096);
        f.close();
        QTemporaryDir uscita;
        const QString zip = NomeBackup(uscita.path(), Orologio::Oggi());
        QVERIFY(scrivi(zip, "il backup di stamattina"));
        const Esito esito = Backup(a.cartella(), zip, true);
        QVERIFY(!esito.riuscito);
        QVERIFY2(esito.messaggio.contains("Standards.db"), qPrintable(esito.messaggio));
        QCOMPARE(leggi(zip), QByteArray("il backup di stamattina"));
        QCOMPARE(QDir(uscita.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);   // no temporary left
    }

    // The backup is recognised under the names a medium may give it.
    void nomeSupporto_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("data");
        QTest::newRow("proprio") << "Archivio_Pazienti_01_02_2026.Zip" << "01/02/2026";
        QTest::newRow("maiuscole") << "ARCHIVIO_PAZIENTI_01_02_2026.ZIP" << "01/02/2026";
        QTest::newRow("temporaneo del disco") << "Archivio_Pazienti_01_02_2026.Zip.tmp" << "01/02/2026";
        QTest::newRow("nome del disco") << "Archivio.zip" << "14/12/2026";   // from the mark inside
    }
    void nomeSupporto()
    {
        QFETCH(QString, nome);
        QFETCH(QString, data);
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        QTemporaryDir uscita;
        const Esito backup = Backup(a.cartella(), NomeBackup(uscita.path() + "/", Orologio::Oggi()), true);
        QVERIFY2(backup.riuscito, qPrintable(backup.messaggio));
        QCOMPARE(backup.file, NomeBackup(uscita.path() + "\\", Orologio::Oggi()));
        const QString copia = uscita.path() + "/copia/" + nome;
        QVERIFY(QDir().mkpath(uscita.path() + "/copia") && QFile::copy(backup.file, copia));
        QString letta;
        QVERIFY(RiconosciBackup(copia, &letta));
        QCOMPARE(letta, data);
        const Esito esito = ripristina(copia, a);
        QVERIFY2(esito.riuscito, qPrintable(esito.messaggio));
        // Any other zip is not a backup.
        QVERIFY(creaZip(uscita.path() + "/altro.zip", {{"a.txt", "a"}}));
        QVERIFY(!RiconosciBackup(uscita.path() + "/altro.zip"));
    }

    // Killed once the zip is extracted beside the archive: the archive is untouched,
    // and what was left over goes at the next start.
    void ripristinoInterrotto()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        riempi(a);
        QTemporaryDir uscita;
        const Esito backup = Backup(a.cartella(), NomeBackup(uscita.path(), Orologio::Oggi()), true);
        QVERIFY2(backup.riuscito, qPrintable(backup.messaggio));
        a.nuovoPaziente("Verdi", "Anna");
        const Stato prima = stato(a);
        BloccoArchivio::Rilascia();   // the restore runs in another program
        QProcess figlio;
        figlio.start(qEnvironmentVariable("VELMORA_BUILD_DIR") + "/tests/prova-RipristinoInterrotto",
                     {backup.file, a.cartella()});
        QVERIFY(figlio.waitForStarted());
        QVERIFY(figlio.waitForReadyRead(60000));
        QVERIFY(figlio.readAllStandardOutput().contains("scambio"));
        figlio.kill();
        figlio.waitForFinished();
        QVERIFY(QFileInfo::exists(CartellaProvvisoria(a.cartella())));
        QCOMPARE(stato(a), prima);
        QCOMPARE(CompletaRipristinoInterrotto(a.cartella(), true), QString());
        QVERIFY(!QFileInfo::exists(CartellaProvvisoria(a.cartella())));
        QVERIFY(frmDatiStile->ApriConnessioni());
        QCOMPARE(stato(a), prima);
    }

    // What a restore did not stage is never removed, whatever the state of the archive:
    // a folder of an older version's restore beside a damaged archive, a folder of the
    // user's under the staging name. The recovery decides from the restore's marker only.
    void soloCioCheHaPreparato()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        riempi(a);
        frmDatiStile->ChiudiConnessioni();
        const QString c = a.cartella();
        const QString vecchia = c + ".precedente";
        QVERIFY(QDir().mkpath(vecchia) && scrivi(vecchia + "/CartellaClinica.db", "vecchio"));
        QVERIFY(QDir().mkpath(CartellaProvvisoria(c)) && scrivi(CartellaProvvisoria(c) + "/mio.txt", "dell'utente"));
        QVERIFY(scrivi(c + "/Lookups.db", ""));   // one database fails its check
        QCOMPARE(CompletaRipristinoInterrotto(c, true), QString());
        QVERIFY(QFileInfo::exists(c + "/Immagini/Foto Anagrafe/1_1.jpg"));
        QCOMPARE(leggi(vecchia + "/CartellaClinica.db"), QByteArray("vecchio"));
        QCOMPARE(leggi(CartellaProvvisoria(c) + "/mio.txt"), QByteArray("dell'utente"));

        // A restore does not take the user's folder for its own either.
        QTemporaryDir uscita;
        QVERIFY(creaZip(uscita.path() + "/Archivio_Pazienti_01_02_2026.Zip", database(vecchia)));
        const Esito esito = Ripristina(uscita.path() + "/Archivio_Pazienti_01_02_2026.Zip", c, true, [] {}, [] { return true; });
        QVERIFY(!esito.riuscito);
        QVERIFY2(esito.messaggio.contains(QDir::toNativeSeparators(CartellaProvvisoria(c))), qPrintable(esito.messaggio));
        QCOMPARE(leggi(CartellaProvvisoria(c) + "/mio.txt"), QByteArray("dell'utente"));
        QVERIFY(QFileInfo::exists(c + "/Immagini/Foto Anagrafe/1_1.jpg"));
        QVERIFY(!QFileInfo::exists(Marcatore(c)));
    }

    // The restored archive does not open: the previous one goes back, the restored one
    // (staged by the restore) goes, and nothing is kept aside.
    void ripristinatoNonSiApre()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        riempi(a);
        QTemporaryDir uscita;
        const Esito backup = Backup(a.cartella(), NomeBackup(uscita.path(), Orologio::Oggi()), true);
        QVERIFY2(backup.riuscito, qPrintable(backup.messaggio));
        a.nuovoPaziente("Verdi", "Anna");
        const Stato prima = stato(a);
        int aperture = 0;
        const Esito esito = Ripristina(backup.file, a.cartella(), true, [] { frmDatiStile->ChiudiConnessioni(); },
                                       [&aperture] { return ++aperture > 1 && frmDatiStile->ApriConnessioni(); });
        QVERIFY(!esito.riuscito);
        QVERIFY2(esito.messaggio.contains("L'archivio precedente è stato rimesso al suo posto"), qPrintable(esito.messaggio));
        QCOMPARE(stato(a), prima);
        QVERIFY(CartelleConservate(a.cartella()).isEmpty());
        QVERIFY(!QFileInfo::exists(CartellaProvvisoria(a.cartella())) && !QFileInfo::exists(Marcatore(a.cartella())));
    }

    // With the databases on a server the backup holds the folder's files only, and
    // such a backup cannot pass for a whole archive.
    void soloFile()
    {
        ArchivioTemporaneo a;
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        riempi(a);
        QTemporaryDir uscita;
        const Esito backup = Backup(a.cartella(), NomeBackup(uscita.path(), Orologio::Oggi()), false);
        QVERIFY2(backup.riuscito, qPrintable(backup.messaggio));
        QuaZip zip(backup.file);
        QVERIFY(zip.open(QuaZip::mdUnzip));
        const QStringList nomi = zip.getFileNameList();
        for (const char *f : {"Documenti/Certificati e Documenti Vari/Privacy è.rvf", "Immagini/Foto Anagrafe/1_1.jpg",
                              "VelmoraKestralGlb.ini"})
            QVERIFY2(nomi.contains(QString::fromUtf8(f)), f);
        QVERIFY2(nomi.filter(".db").isEmpty(), qPrintable(nomi.join(", ")));
        QCOMPARE(Verifica(backup.file, false), QString());
        QVERIFY(Verifica(backup.file, true).contains("manca il database"));
    }
};

QTEST_MAIN(TestCopiaArchivio)
#include "tst_CopiaArchivio.moc"
