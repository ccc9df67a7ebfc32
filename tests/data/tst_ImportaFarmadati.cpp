/*
 * Tests the import of fixed-width supplier files into the drug archive through Importatore, along
 * with the helpers around it: type recognition, lire conversion, count checks, zip extraction,
 * catalogue parsing and the rebuild-and-replace of the archive file. Each test builds records with
 * Record and prodotto, writes them to a numbered file in the temporary directory with scrivi,
 * imports them with importa and reads the result back with valore. Every test shares one archive
 * opened in initTestCase, and rows left by one test stay for the next unless a complete import
 * empties the table. The clock is fixed so that price dates compare against a known today.
 */
#include "core/Orologio.h"
#include "data/Connessione.h"
#include "data/ImportaFarmadati.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

using namespace Farmadati;

// A fixed-width record of the supplier: blanks, with fields put at their 1-based positions.
class Record
{
public:
    // The record starts as all blanks, so any position not set reads as spaces, just as in the
    // supplier's padded layout.
    explicit Record(int larghezza) : m_r(larghezza, ' ') {}
    // Writes valore starting at the 1-based column da and returns the record so calls can be
    // chained. A value that runs past the end first grows the record with blanks: for a width of
    // 5, metti(4, "abc") needs 3 + 3 = 6 bytes, so the record is resized to 6 and the bytes go to
    // indexes 3 to 5.
    Record &metti(int da, const QByteArray &valore)
    {
        // Checks whether the value's last byte, at index da - 1 + size - 1, lies beyond the
        // current end.
        if (m_r.size() < da - 1 + valore.size())
            m_r.resize(da - 1 + valore.size(), ' ');
        // Overwrites in place rather than inserting, so the record keeps its width and later
        // fields stay at their columns.
        m_r.replace(da - 1, valore.size(), valore);
        return *this;
    }
    QByteArray riga() const { return m_r; }

private:
    QByteArray m_r;
};

// A product record of the full width (607): code, name, today's euro price.
Record prodotto(char operazione, const QByteArray &codice, const QByteArray &nome)
{
    // Every field below is set explicitly, so a test can change a single column with metti and
    // leave the rest valid. The tests show how some of them are read: 122 is today's euro price
    // (00012500 is stored as 125000), 104 the date it applies from, 148 the price used before that
    // date (110000), 114 the lire price, 600 the maximum refund (100000), 483 the type, 545 the
    // withdrawal date, with 00000000 meaning none.
    Record r(607);
    r.metti(1, "BD").metti(3, QByteArray(1, operazione)).metti(4, codice).metti(63, nome);
    r.metti(104, "20000101").metti(122, "00012500").metti(148, "00011000");
    r.metti(242, "0042").metti(286, "J01CA04").metti(297, "000123").metti(319, "S");
    r.metti(405, "01").metti(407, "A ").metti(429, "01").metti(449, "RR").metti(469, "013");
    r.metti(483, "D1").metti(485, "01").metti(487, "01").metti(489, "CP").metti(491, "BL");
    r.metti(493, "  ").metti(497, "01").metti(505, "02").metti(545, "00000000").metti(600, "00010000");
    return r;
}

class TestImportaFarmadati : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // One connection serves every test function, so the row counts seen by a test include whatever
    // earlier tests left in the archive.
    QSqlDatabase db;
    // Counter behind the generated file names, so each import reads a new file and never an
    // earlier test's data.
    int file = 0;

    // Writes each line followed by CRLF and returns the full path. With no name given the files
    // are numbered file1.txt, file2.txt and so on.
    QString scrivi(const QList<QByteArray> &righe, const QString &nome = QString())
    {
        const QString percorso = dir.filePath(nome.isEmpty() ? QStringLiteral("file%1.txt").arg(++file) : nome);
        QFile f(percorso);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (const QByteArray &r : righe)
            f.write(r + "\r\n");
        return percorso;
    }
    // Runs a prepared query with positional bindings and returns the first column of the first
    // row. A failed query and an empty result both give an invalid QVariant, which callers read as
    // null, 0 or an empty string.
    QVariant valore(const QString &sql, const QVariantList &valori = {})
    {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant &v : valori)
            q.addBindValue(v);
        return q.exec() && q.next() ? q.value(0) : QVariant();
    }
    // Builds a fresh Importatore for each call, so failed lines and the complete-import state
    // never carry over from one call to the next. The result is only whether ImportaFile
    // succeeded. Lines rejected one by one still count as success and come back through fallite.
    bool importa(const QList<QByteArray> &righe, QStringList *fallite = nullptr, bool completo = false)
    {
        Importatore imp(db, completo);
        QString errore;
        const bool ok = imp.ImportaFile(scrivi(righe), &errore);
        if (!ok)
            qWarning() << errore;
        if (fallite)
            *fallite = imp.RigheFallite;
        return ok;
    }
    // Reads the archive schema from the Qt resource bundled with the test. The same text also
    // creates the separate archive used in ricostruzioneInterrotta.
    static QString schema()
    {
        QFile f(":/schema/Farmaci.sql");
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

private slots:
    // Checks each step before the next, because the later steps need the temporary directory and
    // then the open database.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QString errore;
        db = Connessione::Apri("farmaci", dir.filePath("Farmaci.db"), &errore);
        QVERIFY2(db.isOpen(), qPrintable(errore));
        QVERIFY2(Connessione::EseguiScript(db, schema(), &errore), qPrintable(errore));
        // Sets the clock to 2024-06-01 10:00, so a price date of 20000101 is in the past and
        // 20991231 is in the future.
        Orologio::Imposta(QDateTime(QDate(2024, 6, 1), QTime(10, 0)));
    }
    // Drops the test's QSqlDatabase handle before closing the named connection, so no copy of the
    // connection is still held when it is removed. The clock goes back to the real time.
    void cleanupTestCase()
    {
        Orologio::Ripristina();
        db = QSqlDatabase();
        Connessione::Chiudi("farmaci");
    }

    // The file type is decided from the leading characters of a line. An empty line is recognised
    // as empty, not as unknown.
    void riconosce()
    {
        QCOMPARE(RiconosciTipo("BDI..."), Tipo::Prodotti);
        QCOMPARE(RiconosciTipo("A123456"), Tipo::Interazioni);
        QCOMPARE(RiconosciTipo("FG..."), Tipo::Monografie);
        QCOMPARE(RiconosciTipo(""), Tipo::Vuoto);
        QCOMPARE(RiconosciTipo("ZZ"), Tipo::Sconosciuto);
        Importatore imp(db);
        QString errore;
        // An unknown type makes the whole file fail with an error message, unlike a bad line
        // inside a known type.
        QVERIFY(!imp.ImportaFile(scrivi({"ZZ nothing"}), &errore));
        QVERIFY(errore.contains("non riconosciuto"));
        // A file whose first line is empty succeeds and changes nothing.
        QVERIFY(imp.ImportaFile(scrivi({""}), &errore));   // an empty first line: recognised, nothing done
    }

    void prodottiInserisciAggiornaElimina()
    {
        // CP1252 accent (È = 0xC8), capitalised.
        QVERIFY(importa({prodotto('I', "012345678", "CAFF\xC8*20CPR 500MG").riga()}));
        // The code 012345678 is stored as the number 12345678. The CP1252 name is converted to
        // Unicode and capitalised only in its first letter.
        QCOMPARE(valore("SELECT \"Descrizione\" FROM \"Farmaci\" WHERE \"CodiceProdotto\" = 12345678").toString(),
                 QString::fromUtf8("Caffè*20cpr 500mg"));
        QCOMPARE(valore("SELECT \"Prezzo\" FROM \"Farmaci\" WHERE \"CodiceProdotto\" = 12345678").toLongLong(), 125000);
        QCOMPARE(valore("SELECT \"PrezzodiRimborsoMax\" FROM \"Farmaci\" WHERE \"CodiceProdotto\" = 12345678").toLongLong(), 100000);
        // Joins four columns into one string to check them with a single query: type D becomes
        // "1", class "A " is trimmed to "A", ATC J01CA04 is kept, and the maker code 0042 becomes
        // 42.
        QCOMPARE(valore("SELECT \"TipoFarmaco\" || \"Classe\" || \"ATCGMP\" || \"DittaProduttrice\" FROM \"Farmaci\"").toString(),
                 QStringLiteral("1AJ01CA0442"));
        // A withdrawal date of all zeros is stored as null, and a product with no substitute is
        // marked -1.
        QVERIFY(valore("SELECT \"DataRitiroProdotto\" FROM \"Farmaci\"").isNull());
        QCOMPARE(valore("SELECT \"ProdottoSostituitoDa\" FROM \"Farmaci\"").toInt(), -1);
        // "I" on a present key replaces; an update on a present key edits it.
        QVERIFY(importa({prodotto('I', "012345678", "SECONDO").riga(), prodotto('U', "012345678", "TERZO").riga()}));
        // Both lines come in one file and are applied in file order, so the update to TERZO wins
        // over the re-insert.
        QCOMPARE(valore("SELECT \"Descrizione\" FROM \"Farmaci\" WHERE \"CodiceProdotto\" = 12345678").toString(), QStringLiteral("Terzo"));
        // An update of a missing key is skipped, not inserted; "A" of a missing key does nothing.
        QStringList fallite;
        // Neither line changes the archive, yet neither counts as a failed line.
        QVERIFY(importa({prodotto('U', "099999999", "NUOVO").riga(), prodotto('A', "088888888", "X").riga()}, &fallite));
        QVERIFY(fallite.isEmpty());
        QCOMPARE(valore("SELECT count(*) FROM \"Farmaci\"").toInt(), 1);
        // "A" of a present key deletes it.
        QVERIFY(importa({prodotto('A', "012345678", "").riga()}));
        QCOMPARE(valore("SELECT count(*) FROM \"Farmaci\"").toInt(), 0);
    }

    void prezziETipi()
    {
        // Euro 0 with lire 19.362,700: 10,00 euro.
        Record lire = prodotto('I', "000000001", "LIRE");
        // Clears the euro price and puts 19362700 in the lire field, so the stored price must come
        // from the lire conversion (100000, the same result LireInEuro gives).
        lire.metti(122, "00000000").metti(114, "19362700");
        // A price date in the future: the previous price.
        Record futuro = prodotto('I', "000000002", "FUTURO");
        // With the price date after the fixed today, the price at 148 (00011000, stored as 110000)
        // is used instead of the one at 122.
        futuro.metti(104, "20991231");
        // A type beginning with W is not stored; I is a para-pharmaceutical, Z homeopathic.
        Record saltato = prodotto('I', "000000003", "SALTATO");
        saltato.metti(483, "W1");
        Record para = prodotto('I', "000000004", "PARA");
        para.metti(483, "I1");
        Record omeo = prodotto('I', "000000005", "OMEO");
        // Also sets a real withdrawal date, stored as 2023-01-15.
        omeo.metti(483, "Z1").metti(545, "20230115");
        // All five records go in one file, so a skipped W record must not stop the records after
        // it.
        QVERIFY(importa({lire.riga(), futuro.riga(), saltato.riga(), para.riga(), omeo.riga()}));
        QCOMPARE(valore("SELECT \"Prezzo\" FROM \"Farmaci\" WHERE \"CodiceProdotto\" = 1").toLongLong(), 100000);
        QCOMPARE(valore("SELECT \"Prezzo\" FROM \"Farmaci\" WHERE \"CodiceProdotto\" = 2").toLongLong(), 110000);
        QCOMPARE(valore("SELECT count(*) FROM \"Farmaci\" WHERE \"CodiceProdotto\" = 3").toInt(), 0);
        QCOMPARE(valore("SELECT \"TipoFarmaco\" FROM \"Farmaci\" WHERE \"CodiceProdotto\" = 4").toString(), QStringLiteral("2"));
        QCOMPARE(valore("SELECT \"TipoFarmaco\" FROM \"Farmaci\" WHERE \"CodiceProdotto\" = 5").toString(), QStringLiteral("3"));
        QCOMPARE(valore("SELECT \"DataRitiroProdotto\" FROM \"Farmaci\" WHERE \"CodiceProdotto\" = 5").toString(), QStringLiteral("2023-01-15"));
        QCOMPARE(LireInEuro("19362700"), 100000);
    }

    // A bad line fails on its own. The failure message carries the 1-based line number as ":2:",
    // and the good line before it is still stored.
    void righeFallite()
    {
        QStringList fallite;
        // The code field holds a letter, so the line cannot be read as a product code.
        Record sbagliato = prodotto('I', "12345678X", "NON NUMERO");
        QVERIFY(importa({prodotto('I', "000000010", "BUONO").riga(), sbagliato.riga()}, &fallite));
        QCOMPARE(fallite.size(), 1);
        QVERIFY(fallite.first().contains(":2:"));
        QCOMPARE(valore("SELECT count(*) FROM \"Farmaci\" WHERE \"CodiceProdotto\" = 10").toInt(), 1);
    }

    // A line that cannot be read whole is a failed line, listed with its reason, and
    // stores nothing; the good line beside it is stored.
    void righeDifettose_data()
    {
        QTest::addColumn<QByteArray>("riga");
        QTest::addColumn<QString>("motivo");
        QByteArray nul = prodotto('I', "000000031", "NOME CON NUL").riga();
        // Index 69 is column 70 in the 1-based numbering the message uses. The same offset applies
        // to the tab at 299 (column 300) and to the DEL at 606, the last of the 607 columns.
        nul[69] = '\0';
        QByteArray tab = prodotto('I', "000000031", "NOME").riga();
        tab[299] = '\t';
        QByteArray fine = prodotto('I', "000000031", "NOME").riga();
        fine[606] = '\x7f';
        // A line holding only the code is 12 bytes long. Its code, 900000005, is checked below so
        // that no row of it is stored.
        QTest::newRow("solo il codice") << QByteArray("BDI900000005") << "riga di 12 caratteri, il tracciato ne richiede 607";
        QTest::newRow("tagliata a 100") << prodotto('I', "000000031", "TAGLIATA").riga().left(100)
                                        << "riga di 100 caratteri, il tracciato ne richiede 607";
        // One byte short is enough to be refused, so the width check is exact and not approximate.
        QTest::newRow("un carattere in meno") << prodotto('I', "000000031", "CORTA").riga().left(606) << "riga di 606 caratteri";
        QTest::newRow("NUL nel nome") << nul << "carattere di controllo (codice 0) in posizione 70";
        QTest::newRow("tabulazione") << tab << "carattere di controllo (codice 9) in posizione 300";
        QTest::newRow("DEL in fondo") << fine << "carattere di controllo (codice 127) in posizione 607";
    }
    void righeDifettose()
    {
        QFETCH(QByteArray, riga);
        QFETCH(QString, motivo);
        QStringList fallite;
        QVERIFY(importa({prodotto('I', "000000030", "BUONO").riga(), riga}, &fallite));
        QCOMPARE(fallite.size(), 1);
        QVERIFY2(fallite.first().contains(":2: " + motivo), qPrintable(fallite.first()));
        // The codes 31 and 900000005 are the keys the defective lines carry. None of them may be
        // stored.
        QCOMPARE(valore("SELECT count(*) FROM \"Farmaci\" WHERE \"CodiceProdotto\" IN (31, 900000005)").toInt(), 0);
        QCOMPARE(valore("SELECT count(*) FROM \"Farmaci\" WHERE \"CodiceProdotto\" = 30").toInt(), 1);
        QString tabella;
        QStringList colonne;
        QVariantList valori;
        // The same line is refused by ValoriRiga, the per-line conversion, and not only by the
        // file import around it.
        QVERIFY(!ValoriRiga(Tipo::Prodotti, riga, &tabella, &colonne, &valori));
    }

    // The other kinds have their widths too: a leaflet text cut short is refused.
    void righeCorteAltriTipi_data()
    {
        QTest::addColumn<QByteArray>("riga");
        QTest::addColumn<int>("larghezza");
        // Built as 100 blanks with the record at the start, so it is well formed but shorter than
        // the 209 bytes a principle needs.
        QTest::newRow("principio") << Record(100).metti(1, "PAI000123ASPIRINA").riga() << 209;
        QTest::newRow("ATC") << QByteArray("ATIA01") << 70;
        QTest::newRow("foglietto") << QByteArray("FGI00007101Testo") << 81;
        QTest::newRow("interazione") << QByteArray("I000123000456  FORTE") << 215;
    }
    void righeCorteAltriTipi()
    {
        QFETCH(QByteArray, riga);
        QFETCH(int, larghezza);
        QStringList fallite;
        // Each case is a single short line. The import still succeeds, and the message names the
        // width the record type needs.
        QVERIFY(importa({riga}, &fallite));
        QCOMPARE(fallite.size(), 1);
        QVERIFY2(fallite.first().contains(QStringLiteral("il tracciato ne richiede %1").arg(larghezza)), qPrintable(fallite.first()));
    }

    void altriTipi()
    {
        // Principles, makers (the code compares as a number with the products'), code tables.
        QVERIFY(importa({Record(209).metti(1, "PAI000123").metti(10, "AMOXICILLINA TRIIDRATA").riga()}));
        // The principle code 000123 is stored as the number 123 and the description is
        // capitalised.
        QCOMPARE(valore("SELECT \"Descrizione\" FROM \"Principi Attivi\" WHERE \"Codice\" = 123").toString(),
                 QStringLiteral("Amoxicillina triidrata"));
        QVERIFY(importa({Record(252).metti(1, "CPI000042").metti(10, "DITTA*SPA").metti(56, "WWW.DITTA.IT")
                             .metti(161, "00100").metti(166, "ROMA").metti(191, "RM").riga()}));
        // The expected string shows the conversions: the asterisk is dropped from the company
        // name, the web address is lowercased, the postcode 00100 loses its leading zeros and
        // becomes 100, and the maker code 000042 becomes 42.
        QCOMPARE(valore("SELECT \"RagioneSociale\" || '|' || \"IndirizzoWeb\" || '|' || \"CAP\" || '|' || \"Citta\" "
                        "FROM \"Ditte Produttrici\" WHERE \"CodiceDitta\" = '42'").toString(),
                 QStringLiteral("Dittaspa|www.ditta.it|100|Roma"));
        QVERIFY(importa({Record(462).metti(1, "TBI28013   ").metti(12, "NOTA 13: IPOLIPEMIZZANTI").metti(42, "ESTESA")
                             .metti(162, "S").metti(163, "DATI").riga()}));
        // The table key "28013" splits into table 28 and element 013, with the trailing blanks
        // dropped. The flag S is stored as 1, and Dati keeps its capitals.
        QCOMPARE(valore("SELECT \"Descrizione\" || '|' || \"ElementoAttivo\" || '|' || \"Dati\" FROM \"Tabelle\" "
                        "WHERE \"TipoTabella\" = '28' AND \"CodiceElemento\" = '013'").toString(),
                 QStringLiteral("Nota 13: ipolipemizzanti|1|DATI"));
        // Composition with implied decimals, leaflets of three kinds in one file.
        QVERIFY(importa({Record(75).metti(1, "GRI012345678").metti(17, "000123").metti(23, "00000020").metti(31, "00000000050000")
                             .metti(45, "MG").metti(69, "0250000").riga()}));
        // The quantity has four implied decimals and the percentage five: 00000000050000 gives
        // 50000 / 10000 = 5.0, and 0250000 gives 250000 / 100000 = 2.5.
        QCOMPARE(valore("SELECT \"QuantitaCapacita\" FROM \"UnitaCapacitaGrammatura\"").toDouble(), 5.0);
        QCOMPARE(valore("SELECT \"Percentuale\" FROM \"UnitaCapacitaGrammatura\"").toDouble(), 2.5);
        // One file mixes a section line, a product-to-leaflet line and two leaflet text lines. The
        // two text lines make two leaflet rows.
        QVERIFY(importa({Record(39).metti(1, "SZI1INDICAZIONI").riga(), Record(21).metti(1, "PRI012345678    00007").riga(),
                         Record(81).metti(1, "FGI00007101Prima riga con a-").riga(),
                         Record(81).metti(1, "FGI00007102capo").riga()}));
        QCOMPARE(valore("SELECT count(*) FROM \"Monografie Foglietti\"").toInt(), 2);
        QCOMPARE(valore("SELECT \"Descrizione\" FROM \"Monografie Sezioni\"").toString(), QStringLiteral("Indicazioni"));
        // Interactions: the operation code is the first character.
        QVERIFY(importa({Record(215).metti(1, "I000123000456  FORTE INTERAZIONE").riga()}));
        // The second principle code, 000456, follows the first at once. The description is
        // capitalised.
        QCOMPARE(valore("SELECT \"Descrizione\" FROM \"Interazioni\" WHERE \"CodicePrincipio1\" = 123").toString(),
                 QStringLiteral("Forte interazione"));
    }

    void noteDR()
    {
        // Region field "01  " (6-9), product 012345678 (10-18): product code first, 13 characters.
        QVERIFY(importa({Record(82).metti(1, "NTIDR01  0123456780001").metti(23, "20240115S01A ").riga(),
                         Record(82).metti(1, "NTIBD012345678    0001").metti(23, "   testo con rientro").riga()}));
        // In the stored key the product code comes before the region, with the region's trailing
        // blanks kept: 012345678 followed by "01  ", trimmed to 13 characters.
        QCOMPARE(valore("SELECT \"CodiceElemento\" FROM \"Note Generiche\" WHERE \"TipoArchivio\" = 'DR'").toString(),
                 QStringLiteral("01234567801  "));
        QCOMPARE(valore("SELECT \"CodiceElemento\" FROM \"Note Generiche\" WHERE \"TipoArchivio\" = 'BD'").toString(),
                 QStringLiteral("012345678"));
        // The text keeps its leading blanks (its layouts count positions).
        QCOMPARE(valore("SELECT \"Testo\" FROM \"Note Generiche\" WHERE \"TipoArchivio\" = 'BD'").toString(),
                 QStringLiteral("   testo con rientro"));
    }

    // A code is marked intermediate when another imported code extends it: A01 has A01A under it,
    // so it is 1. A01A has nothing under it, so it is 0.
    void atcIntermedi()
    {
        QVERIFY(importa({Record(70).metti(1, "ATIA01").metti(11, "STOMATOLOGICI").riga(),
                         Record(70).metti(1, "ATIA01A").metti(11, "PREPARATI").riga(),
                         Record(70).metti(1, "ATIA02").metti(11, "ANTIACIDI").riga()}));
        QCOMPARE(valore("SELECT \"Intermedio\" FROM \"ATC GMP\" WHERE \"Codice\" = 'A01'").toInt(), 1);
        QCOMPARE(valore("SELECT \"Intermedio\" FROM \"ATC GMP\" WHERE \"Codice\" = 'A01A'").toInt(), 0);
    }

    void importazioneCompleta()
    {
        // A complete import empties the table first, so the one imported row is the only one left
        // of all that earlier tests stored.
        QVERIFY(importa({prodotto('I', "000000077", "UNICO").riga()}, nullptr, true));
        QCOMPARE(valore("SELECT count(*) FROM \"Farmaci\"").toInt(), 1);
    }

    // Products split into two files: a complete import empties the table once, so
    // both files' rows stay; the counts the package declares and the rows in the
    // table are checked at the end.
    void completaSuPiuFile_data()
    {
        QTest::addColumn<QList<QByteArray>>("secondo");
        QTest::addColumn<int>("dichiarati");
        QTest::addColumn<int>("righe");
        QTest::addColumn<QString>("errore");
        const QList<QByteArray> due = {prodotto('I', "000000083", "TERZO").riga(), prodotto('I', "000000084", "QUARTO").riga()};
        QTest::newRow("conteggi giusti") << due << 4 << 4 << "";
        QTest::newRow("senza file di controllo") << due << -1 << 4 << "";
        QTest::newRow("una riga dichiarata in più") << due << 5 << 4 << "Il pacchetto dichiara 5 righe BD, ne contiene 4.";
        QTest::newRow("stessa chiave due volte")
            << QList<QByteArray>{prodotto('I', "000000083", "TERZO").riga(), prodotto('I', "000000083", "ANCORA").riga()} << 4 << 3
            << "Dopo l'importazione la tabella \"Farmaci\" contiene 3 righe invece di 4.";
    }
    void completaSuPiuFile()
    {
        QFETCH(QList<QByteArray>, secondo);
        QFETCH(int, dichiarati);
        QFETCH(int, righe);
        QFETCH(QString, errore);
        // The product 99 stored before the complete import must be gone afterwards, which proves
        // the table was emptied.
        QVERIFY(importa({prodotto('I', "000000099", "VECCHIO").riga()}));
        // One Importatore handles both files. The complete import empties the table on its first
        // file only, and it keeps the row counts that VerificaConteggi checks.
        Importatore imp(db, true);
        QString e;
        QVERIFY2(imp.ImportaFile(scrivi({prodotto('I', "000000081", "PRIMO").riga(), prodotto('I', "000000082", "SECONDO").riga()}), &e),
                 qPrintable(e));
        QVERIFY2(imp.ImportaFile(scrivi(secondo), &e), qPrintable(e));
        QCOMPARE(valore("SELECT count(*) FROM \"Farmaci\"").toInt(), righe);
        QCOMPARE(valore("SELECT count(*) FROM \"Farmaci\" WHERE \"CodiceProdotto\" = 99").toInt(), 0);   // emptied once
        QHash<QString, int> conteggi;
        // A negative count stands for a package with no control file. Nothing is added to the
        // hash, and the check then has nothing to compare.
        if (dichiarati >= 0)
            conteggi.insert("BD", dichiarati);
        e.clear();
        // VerificaConteggi must both return the right result and leave exactly the expected
        // message, which is empty when the counts match.
        QCOMPARE(imp.VerificaConteggi(conteggi, &e), errore.isEmpty());
        QCOMPARE(e, errore);
    }

    void conteggi()
    {
        QTemporaryDir pacchetto;
        // Writes a file of identical minimal lines. Only how many lines there are matters to the
        // count check.
        auto file = [&](const QString &nome, int righe) {
            QFile f(pacchetto.filePath(nome));
            f.open(QIODevice::WriteOnly);
            for (int i = 0; i < righe; ++i)
                f.write("BDI\r\n");
        };
        // The two files give 100 + 20 = 120 lines, the number the control file declares for BD.
        // The NT entry declares zero lines, and there is no NT file.
        file("AggBD001.seq", 100);
        file("aggpp001.SEQ", 20);   // names without case
        QFile ck(pacchetto.filePath("AggCk001.seq"));
        ck.open(QIODevice::WriteOnly);
        ck.write("CKBD000120\r\nCKNT000000\r\n");
        ck.close();
        QString errore;
        // The suffix "001.seq" picks out this package's files, whatever the case of their names.
        QVERIFY2(ControllaConteggi(pacchetto.path(), "001.seq", &errore), qPrintable(errore));
        ck.open(QIODevice::WriteOnly | QIODevice::Truncate);
        ck.write("CKBD000119\r\n");
        ck.close();
        // Declaring 119 against the 120 lines present fails, and the message quotes the declared
        // number.
        QVERIFY(!ControllaConteggi(pacchetto.path(), "001.seq", &errore));
        QVERIFY(errore.contains("119"));
    }

    void zipConfinato()
    {
        QTemporaryDir d;
        // Builds a zip with one small entry for each name given, using the exact path stored in
        // the archive.
        auto crea = [&](const QString &zip, const QStringList &voci) {
            QuaZip z(zip);
            QVERIFY(z.open(QuaZip::mdCreate));
            for (const QString &v : voci) {
                QuaZipFile f(&z);
                QVERIFY(f.open(QIODevice::WriteOnly, QuaZipNewInfo(v)));
                f.write("contenuto");
                f.close();
            }
            z.close();
        };
        QDir().mkpath(d.filePath("lavoro"));
        crea(d.filePath("buono.zip"), {"AggBD001.seq", "sotto/AggNT001.seq"});
        QString errore;
        QVERIFY2(Estrai(d.filePath("buono.zip"), d.filePath("lavoro"), &errore), qPrintable(errore));
        // The entry's folder is dropped, so "sotto/AggNT001.seq" is extracted straight into the
        // work directory.
        QVERIFY(QFile::exists(d.filePath("lavoro/AggNT001.seq")));   // base names only
        crea(d.filePath("cattivo.zip"), {"AggBD002.seq", "../fuori.txt"});
        // An entry that climbs out with "../" makes the whole archive fail, and the error names
        // that entry.
        QVERIFY(!Estrai(d.filePath("cattivo.zip"), d.filePath("lavoro"), &errore));
        QVERIFY(errore.contains("../fuori.txt"));
        QVERIFY(!QFile::exists(d.filePath("fuori.txt")));
        // The good entry listed before the bad one is not extracted either, so every name is
        // checked before anything is written.
        QVERIFY(!QFile::exists(d.filePath("lavoro/AggBD002.seq")));   // nothing written
        // Only the last path component is kept, and a name that is only ".." gives an empty name.
        QCOMPARE(NomeConfinato("../../etc/passwd"), QStringLiteral("passwd"));
        QCOMPARE(NomeConfinato(".."), QString());
    }

    void catalogo()
    {
        // The catalogue is read as CRLF-separated key=value lines. The packages are numbered from
        // 1 up to QuantitaAggBDF, each with its number, date and file name.
        const std::optional<Catalogo> c =
            LeggiCatalogo("QuantitaAggBDF=2\r\nNumeroAggBDF1=11\r\nDataAggBDF1=01/02/2024\r\nNomeFileAggBDF1=AggBD011.zip\r\n"
                          "NumeroAggBDF2=12\r\nDataAggBDF2=08/02/2024\r\nNomeFileAggBDF2=AggBD012.zip\r\n"
                          "UrlBDF=https://esempio.invalid/bdf\r\n");
        QVERIFY(c);
        QCOMPARE(c->Pacchetti.size(), 2);
        // Packages keep the order of their numbers, so index 1 is package 2.
        QCOMPARE(c->Pacchetti.at(1).NomeFile, QStringLiteral("AggBD012.zip"));
        QCOMPARE(c->UrlBDF, QStringLiteral("https://esempio.invalid/bdf"));
    }

    // The count of packages comes from the network: bounded, and every package it
    // announces described.
    void catalogoQuantita_data()
    {
        QTest::addColumn<QByteArray>("quantita");
        QTest::addColumn<int>("pacchetti");
        QTest::addColumn<QString>("errore");
        // With no count key there are no packages and no error. An empty expected text matches any
        // message.
        QTest::newRow("nessuna chiave") << QByteArray() << 0 << "";
        QTest::newRow("zero") << QByteArray("QuantitaAggBDF=0") << 0 << "";
        QTest::newRow("uno") << QByteArray("QuantitaAggBDF=1") << 1 << "";
        // The count is bounded at 1000 before it is used, so a huge value is refused rather than
        // used to size anything.
        QTest::newRow("due miliardi") << QByteArray("QuantitaAggBDF=2000000000") << -1 << "\"2000000000\" pacchetti: il numero non è valido (al massimo 1000)";
        QTest::newRow("negativo") << QByteArray("QuantitaAggBDF=-3") << -1 << "\"-3\" pacchetti";
        QTest::newRow("non un numero") << QByteArray("QuantitaAggBDF=molti") << -1 << "\"molti\" pacchetti";
        // Only package 1 is described in the text below, so announcing 3 fails at the first
        // package with no description, package 2.
        QTest::newRow("annunciati ma non descritti") << QByteArray("QuantitaAggBDF=3") << -1 << "non descrive il pacchetto 2";
    }
    void catalogoQuantita()
    {
        QFETCH(QByteArray, quantita);
        QFETCH(int, pacchetti);
        QFETCH(QString, errore);
        QString e;
        const std::optional<Catalogo> c =
            LeggiCatalogo(QString::fromLatin1(quantita + "\r\nNumeroAggBDF1=11\r\nNomeFileAggBDF1=AggBD011.zip\r\n"), &e);
        // A negative expected count means the catalogue must be refused, with no value returned.
        QCOMPARE(c.has_value(), pacchetti >= 0);
        if (c)
            QCOMPARE(c->Pacchetti.size(), pacchetti);
        QVERIFY2(e.contains(errore), qPrintable(e));
    }

    // A copy takes the import; the working file is untouched until the rename, and an
    // import killed half-way leaves it readable with its rows.
    void ricostruzioneInterrotta()
    {
        QTemporaryDir d;
        const QString farmaci = d.filePath("Farmaci.db");
        {
            // The handle lives in its own block, so it is destroyed before Chiudi closes the
            // connection. The same pattern is used for the later connections.
            QSqlDatabase f = Connessione::Apri("lavoro", farmaci);
            QVERIFY(Connessione::EseguiScript(f, schema()));
            QSqlQuery(f).exec("INSERT INTO \"Farmaci\" (\"CodiceProdotto\", \"Descrizione\") VALUES (1, 'VECCHIO')");
        }
        Connessione::Chiudi("lavoro");
        // A big products file for the child to import.
        QList<QByteArray> righe;
        // 20000 products make the child's import long enough for the kill to land part-way
        // through.
        for (int i = 0; i < 20000; ++i)
            righe << prodotto('I', QByteArray::number(100000000 + i), "PRODOTTO").riga();
        const QString grande = scrivi(righe, "grande.txt");
        QProcess figlio;
        figlio.setProcessChannelMode(QProcess::MergedChannels);
        // The child program comes from the directory in VELMORA_BUILD_DIR and gets the archive and
        // the products file as arguments.
        figlio.start(qEnvironmentVariable("VELMORA_BUILD_DIR") + "/tests/prova-ImportaInterrotta", {farmaci, grande});
        QVERIFY(figlio.waitForStarted());
        // Waits up to 20 s for the child's first output. It must mention the import before the
        // kill is timed.
        QVERIFY(figlio.waitForReadyRead(20000));
        QVERIFY(figlio.readAll().contains("importazione"));
        // Lets the import run for 300 ms, then kills the child with no chance to clean up.
        QTest::qWait(300);
        figlio.kill();
        figlio.waitForFinished();
        // The half-built copy is left on disk next to the working file.
        QVERIFY(QFile::exists(Ricostruzione::NomeNuovo(farmaci)));   // the half-built copy
        {
            QSqlDatabase f = Connessione::Apri("dopo", farmaci);
            QSqlQuery q(f);
            // The working file still holds only its one original row, so the import went only into
            // the copy.
            QVERIFY(q.exec("SELECT count(*), min(\"Descrizione\") FROM \"Farmaci\"") && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            QCOMPARE(q.value(1).toString(), QStringLiteral("VECCHIO"));
        }
        Connessione::Chiudi("dopo");
        // The next rebuild starts from the working file again and replaces it whole.
        {
            Ricostruzione r(farmaci);
            QString errore;
            // Inizia(false) starts a new copy from the working file, even though an interrupted
            // one is still lying next to it.
            QVERIFY2(r.Inizia(false, &errore), qPrintable(errore));
            {
                // The import writes through the rebuild's own database. Its Importatore is
                // destroyed before Verifica and Sostituisci run.
                Importatore imp(r.Database());
                QVERIFY(imp.ImportaFile(scrivi({prodotto('I', "000000002", "NUOVO").riga()}), &errore));
            }
            QVERIFY2(r.Verifica(&errore), qPrintable(errore));
            QVERIFY2(r.Sostituisci(&errore), qPrintable(errore));
        }
        // After the swap the previous file is kept and the new copy's name is gone, so it has
        // become the working file.
        QVERIFY(QFile::exists(Ricostruzione::NomePrecedente(farmaci)));
        QVERIFY(!QFile::exists(Ricostruzione::NomeNuovo(farmaci)));
        {
            QSqlDatabase f = Connessione::Apri("sostituito", farmaci);
            QSqlQuery q(f);
            QVERIFY(q.exec("SELECT count(*) FROM \"Farmaci\"") && q.next());
            // Two rows: the original VECCHIO and the imported NUOVO. The interrupted copy's rows
            // are not there.
            QCOMPARE(q.value(0).toInt(), 2);
        }
        Connessione::Chiudi("sostituito");
    }
};

QTEST_GUILESS_MAIN(TestImportaFarmadati)
#include "tst_ImportaFarmadati.moc"
