/*
 * Tests the shared helpers of UCommon and UCommonUI. They cover paths kept inside a folder, ages
 * and date conversions, euro amounts held in ten-thousandths, string and file-name utilities, file
 * masks and the byte-wise file encoding, opening documents, programs and web addresses, the save
 * dialog, printer choice and form centring. Side effects are intercepted: QDesktopServices sends
 * URLs to a RaccoglitoreUrl, RispostaMessaggi records the messages shown and answers them, and
 * rispondiDialogo accepts the file dialog from a timer. Tests that build a TfrmPrincipale set the
 * global frmPrincipale to nullptr before that window is destroyed.
 */
#include "core/UCommon.h"
#include "data/Connessione.h"
#include "ui/UCommonUI.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "app/UPrincipale.h"
#include "support/AmbienteTest.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinterInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

// Receives the addresses QDesktopServices hands over, instead of a browser.
class RaccoglitoreUrl : public QObject
{
    Q_OBJECT
public:
    // URLs in the order they were handed over.
    QList<QUrl> aperti;
public slots:
    // Registered by name in setUrlHandler, so the slot must keep the name apri.
    void apri(const QUrl &url) { aperti << url; }
};

// dir is shared by every test of the object, so files written by scrivi stay until the object is
// destroyed, and a name written twice is overwritten.
class TestUCommon : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    QString scrivi(const QString &nome, const QByteArray &contenuto)
    {
        const QString p = dir.filePath(nome);
        QFile f(p);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(contenuto);
        return p;
    }

    // Parses day/month/year text into the QDate values used by the data tables.
    static QDate d(const char *testo) { return QDate::fromString(QString::fromLatin1(testo), "dd/MM/yyyy"); }

    // Answers the save dialog as soon as it shows, with the given file name.
    static void rispondiDialogo(const QString &nomeFile, QString *titolo)
    {
        // The timer fires only when an event loop runs, which happens inside the dialog opened by
        // the call under test, so this must be queued before that call. The lambda copies titolo,
        // a pointer, so the QString it points to must outlive the call.
        QTimer::singleShot(0, [=] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *dlg = qobject_cast<QFileDialog *>(w); dlg && dlg->isVisible()) {
                    *titolo = dlg->windowTitle();
                    dlg->selectFile(nomeFile);
                    // Accepts with the selected name, ending the dialog's own loop so the call
                    // under test can return.
                    QMetaObject::invokeMethod(dlg, "accept");
                }
        });
    }

private slots:
    // A name from outside stays in its folder: no "..", no link that leads out.
    void percorsoNellaCartella_data()
    {
        QTest::addColumn<QString>("percorso");   // below the temporary folder
        QTest::addColumn<bool>("dentro");
        QTest::newRow("file esistente") << "Moduli/RicettarioSSN.Scm" << true;
        // A file that does not exist yet still counts, as long as its folder exists.
        QTest::newRow("file ancora da scrivere") << "Moduli/Nuovo.Scm" << true;
        QTest::newRow("sottocartella") << "Moduli/Vecchi/ModuloINPS.Scm" << true;
        // A .. that leads out of Moduli is rejected, even though the place it reaches holds a real
        // file.
        QTest::newRow("risale con ..") << "Moduli/../fuori.Scm" << false;
        QTest::newRow("solo ..") << "Moduli/.." << false;
        QTest::newRow("la cartella stessa") << "Moduli" << false;
        // A link inside the folder whose target lies outside is rejected.
        QTest::newRow("collegamento verso fuori") << "Moduli/link.Scm" << false;
        // A link whose target does not exist is rejected, unlike a plain missing file.
        QTest::newRow("collegamento interrotto") << "Moduli/rotto.Scm" << false;
        // A missing intermediate folder is rejected, unlike a missing file in an existing folder.
        QTest::newRow("cartella mancante") << "Moduli/Manca/x.Scm" << false;
    }
    void percorsoNellaCartella()
    {
        QFETCH(QString, percorso);
        QFETCH(bool, dentro);
        // A fresh folder for each row shadows the member dir, so the links made below cannot
        // already exist from an earlier row.
        QTemporaryDir dir;
        const QString moduli = dir.filePath(QStringLiteral("Moduli"));
        QVERIFY(QDir().mkpath(moduli + QStringLiteral("/Vecchi")));
        // RicettarioSSN.Scm goes inside Moduli, and fuori.Scm one level above it, outside.
        for (const QString &f : {moduli + QStringLiteral("/RicettarioSSN.Scm"), dir.filePath(QStringLiteral("fuori.Scm"))}) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("fuori.Scm")), moduli + QStringLiteral("/link.Scm")));
        // manca.Scm is never created, so rotto.Scm is a dangling link.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("manca.Scm")), moduli + QStringLiteral("/rotto.Scm")));
        QCOMPARE(PercorsoNellaCartella(moduli, dir.filePath(percorso)), dentro);
    }

    void etaInAnni_data()
    {
        QTest::addColumn<QDate>("nascita");
        QTest::addColumn<QDate>("riferimento");
        QTest::addColumn<int>("anni");
        // For a birth on 29 February, the birthday counts from 1 March in a non-leap year, so on
        // 28 February the age is still 0.
        QTest::newRow("29/02 il 28/02 dopo") << d("29/02/2000") << d("28/02/2001") << 0;
        QTest::newRow("29/02 il 01/03 dopo") << d("29/02/2000") << d("01/03/2001") << 1;
        QTest::newRow("29/02 bisestile") << d("29/02/2000") << d("29/02/2004") << 4;
        QTest::newRow("il giorno del compleanno") << d("15/05/1990") << d("15/05/2024") << 34;
        // A year is counted only once the day of the birthday is reached.
        QTest::newRow("il giorno prima") << d("15/05/1990") << d("14/05/2024") << 33;
        QTest::newRow("mese prima") << d("15/05/1990") << d("30/04/2024") << 33;
    }
    void etaInAnni()
    {
        QFETCH(QDate, nascita);
        QFETCH(QDate, riferimento);
        QFETCH(int, anni);
        QCOMPARE(EtaInAnni(nascita, riferimento), anni);
    }

    void testoEta_data()
    {
        QTest::addColumn<QDate>("nascita");
        QTest::addColumn<QDate>("riferimento");
        QTest::addColumn<int>("mesi");
        QTest::addColumn<QString>("testo");
        // The months part ignores days, so a day short of the birthday reads as 0 months.
        QTest::newRow("giorni ignorati") << d("15/05/1990") << d("10/05/2024") << 0 << "33 anni e 0 mesi";
        // The months part peaks at 11: the carry into the years never fires.
        QTest::newRow("mesi al massimo") << d("15/06/1990") << d("10/05/2024") << 11 << "33 anni e 11 mesi";
        // The month difference 1 - 12 = -11 is negative, so 12 is added, giving 1 month beside 33
        // full years.
        QTest::newRow("mesi negativi piu 12") << d("31/12/1990") << d("01/01/2024") << 1 << "33 anni e 1 mesi";
        // July minus May gives 2 months, and the later day adds nothing.
        QTest::newRow("mesi dopo il compleanno") << d("10/05/1990") << d("15/07/2024") << 2 << "34 anni e 2 mesi";
    }
    void testoEta()
    {
        QFETCH(QDate, nascita);
        QFETCH(QDate, riferimento);
        QFETCH(int, mesi);
        QFETCH(QString, testo);
        QCOMPARE(MesiDifferenza(nascita, riferimento), mesi);
        QCOMPARE(TestoEta(nascita, riferimento), testo);
        // Started at -1 so the test sees that AnniEMesi writes both outputs.
        int a = -1, m = -1;
        AnniEMesi(nascita, riferimento, a, m);
        // AnniEMesi must give the same years as EtaInAnni and the same months as MesiDifferenza.
        QCOMPARE(a, EtaInAnni(nascita, riferimento));
        QCOMPARE(m, mesi);
    }

    void dataValida_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<bool>("valida");
        QTest::addColumn<QDate>("data");
        // The untouched input mask counts as valid and gives a null date, so an empty date field
        // is accepted.
        QTest::newRow("maschera vuota") << "  /  /    " << true << QDate();
        QTest::newRow("solo separatori") << "//" << true << QDate();
        QTest::newRow("31 febbraio") << "31/02/2020" << false << QDate();
        QTest::newRow("29 febbraio bisestile") << "29/02/2020" << true << QDate(2020, 2, 29);
        QTest::newRow("29 febbraio non bisestile") << "29/02/2021" << false << QDate();
        // A one-digit day padded with a space is accepted.
        QTest::newRow("giorno a una cifra") << "1 /02/2020" << true << QDate(2020, 2, 1);
        QTest::newRow("mese mancante") << "12/  /2020" << false << QDate();
        // A two-digit year is rejected.
        QTest::newRow("anno a due cifre") << "01/02/20  " << false << QDate();
        // A truly empty string is invalid, unlike the blank mask above.
        QTest::newRow("testo vuoto") << "" << false << QDate();
        QTest::newRow("lettere") << "ab/cd/efgh" << false << QDate();
    }
    void dataValida()
    {
        QFETCH(QString, testo);
        QFETCH(bool, valida);
        QFETCH(QDate, data);
        QCOMPARE(DataValida(testo), valida);
        QCOMPARE(LeggiData(testo), data);
    }

    void dateInTesto()
    {
        // Month comes before day, with no padding, between # signs.
        QCOMPARE(DataSQL(QDate(2024, 3, 5)), QStringLiteral("#3/5/2024#"));
        QCOMPARE(FormattaData(QDate(2024, 3, 5)), QStringLiteral("05/03/2024"));
        QCOMPARE(FormattaData(QDate()), QString());
        QCOMPARE(DataISO(QDate(2024, 3, 5)), QStringLiteral("2024-03-05"));
        QCOMPARE(DataISO(QDate()), QString());
        QCOMPARE(DaISO("2024-03-05"), QDate(2024, 3, 5));
        QCOMPARE(DaISO("2024-03-05 10:20:30"), QDate(2024, 3, 5));
        QVERIFY(!DaISO("").isValid());
        const QDateTime istante(QDate(2024, 3, 5), QTime(8, 9, 10));
        QCOMPARE(DataOraISO(istante), QStringLiteral("2024-03-05 08:09:10"));
        QCOMPARE(DaDataOraISO("2024-03-05 08:09:10"), istante);
        // A date alone reads as midnight, while day-first text is rejected.
        QCOMPARE(DaDataOraISO("2024-03-05"), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        QVERIFY(!DaDataOraISO("05/03/2024").isValid());
        // DifferenzaAnni subtracts the years only, 2024 - 1990 = 34, while EtaInAnni gives 33 for
        // the same dates in testoEta.
        QCOMPARE(DifferenzaAnni(QDate(1990, 12, 31), QDate(2024, 1, 1)), 34);
    }

    void euro_data()
    {
        // Values are in ten-thousandths of a euro, so 12345000 is 1234.5000 and reads 1.234,50.
        QTest::addColumn<qint64>("valore");
        QTest::addColumn<QString>("testo");
        QTest::newRow("zero") << qint64(0) << "0,00";
        QTest::newRow("migliaia") << qint64(12345000) << "1.234,50";
        // 12345 is 1.2345 and rounds down to 1,23, while 12350 is 1.2350 and its half cent goes up
        // to 1,24.
        QTest::newRow("arrotondato giu") << qint64(12345) << "1,23";
        QTest::newRow("mezzo centesimo su") << qint64(12350) << "1,24";
        QTest::newRow("negativo") << qint64(-12345000) << "-1.234,50";
        // -49 is -0.0049, which rounds to zero and is shown without a minus sign.
        QTest::newRow("negativo sotto il centesimo") << qint64(-49) << "0,00";
        // 10^13 ten-thousandths is one billion, a count that does not fit in 32 bits.
        QTest::newRow("miliardo") << qint64(10000000000000) << "1.000.000.000,00";
    }
    void euro()
    {
        QFETCH(qint64, valore);
        QFETCH(QString, testo);
        QCOMPARE(FormattaEuro(valore), testo);
    }

    void leggiEuro_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<qint64>("valore");
        // Results use the same ten-thousandths scale as FormattaEuro.
        QTest::newRow("italiano") << "1.234,50" << true << qint64(12345000);
        QTest::newRow("senza migliaia") << "1234,5" << true << qint64(12345000);
        // A point is read as decimal separator in 12.50 but as thousands separator in 1.234.
        QTest::newRow("punto decimale") << "12.50" << true << qint64(125000);
        QTest::newRow("punto delle migliaia") << "1.234" << true << qint64(12340000);
        QTest::newRow("simbolo e spazi") << "\u20AC 3,00" << true << qint64(30000);
        QTest::newRow("negativo") << "-2,5" << true << qint64(-25000);
        // Four decimals is the finest step, one unit, and a fifth decimal makes the text invalid.
        QTest::newRow("quattro decimali") << "0,0001" << true << qint64(1);
        QTest::newRow("troppi decimali") << "1,23456" << false << qint64(0);
        QTest::newRow("lettere") << "abc" << false << qint64(0);
        QTest::newRow("vuoto") << "" << false << qint64(0);
        // Points in places that fit no grouping are rejected, and every invalid row returns 0.
        QTest::newRow("punti confusi") << "1.23.4" << false << qint64(0);
    }
    void leggiEuro()
    {
        QFETCH(QString, testo);
        QFETCH(bool, valido);
        QFETCH(qint64, valore);
        // Started opposite to the expected result, so the check shows that LeggiEuro sets ok
        // either way.
        bool ok = !valido;
        QCOMPARE(LeggiEuro(testo, &ok), valore);
        QCOMPARE(ok, valido);
        // Formatting keeps only cents, so the round trip drops the last two digits. 0,0001 is 1,
        // formats as 0,00 and reads back as 0, which is 1 - 1 % 100.
        if (valido)
            QCOMPARE(LeggiEuro(FormattaEuro(valore)), valore - valore % 100);
    }

    void zeriIniziali_data()
    {
        QTest::addColumn<int>("numero");
        QTest::addColumn<int>("larghezza");
        QTest::addColumn<QString>("testo");
        QTest::newRow("riempito") << 5 << 3 << "005";
        // A number wider than the width is left whole.
        QTest::newRow("mai tagliato") << 1234 << 2 << "1234";
        QTest::newRow("larghezza giusta") << 42 << 2 << "42";
        QTest::newRow("zero") << 0 << 1 << "0";
    }
    void zeriIniziali()
    {
        QFETCH(int, numero);
        QFETCH(int, larghezza);
        QFETCH(QString, testo);
        QCOMPARE(ZeriIniziali(numero, larghezza), testo);
    }

    void testi()
    {
        // Spaces are removed everywhere, not only at the ends.
        QCOMPARE(RimuoviSpazi(" a b  c "), QStringLiteral("abc"));
        // An empty string counts as numeric, while a comma or a leading space does not.
        QVERIFY(TestoNumerico(""));
        QVERIFY(TestoNumerico("12.5"));
        QVERIFY(!TestoNumerico("1,5"));
        QVERIFY(!TestoNumerico(" 1"));
    }

    void sostituisciParola_data()
    {
        QTest::addColumn<QString>("vecchio");
        QTest::addColumn<QString>("nuovo");
        QTest::addColumn<QString>("testo");
        QTest::addColumn<bool>("intere");
        QTest::addColumn<QString>("atteso");
        // Matching ignores case, and the replacement is inserted as given.
        QTest::newRow("senza maiuscole") << "cane" << "gatto" << "Il Cane e il CANE" << false << "Il gatto e il gatto";
        QTest::newRow("anche dentro le parole") << "ab" << "x" << "ab abc" << false << "x xc";
        // With whole words on, letters, digits and underscore belong to a word, so _ab and ab1
        // stay while the ab in parentheses is replaced.
        QTest::newRow("parole intere") << "ab" << "x" << "ab abc _ab ab1 (ab)" << true << "x abc _ab ab1 (x)";
        // Accented letters also belong to a word, so perch inside perché is not a whole word.
        QTest::newRow("accenti sono lettere") << "perch" << "x" << "perché" << true << "perché";
        // Scanning resumes after the inserted text, so new a characters are not matched again, and
        // three a become six.
        QTest::newRow("continua dopo l'inserito") << "a" << "aa" << "aaa" << false << "aaaaaa";
        // If old and new are equal ignoring case, the text is left unchanged.
        QTest::newRow("uguali senza maiuscole") << "Cane" << "CANE" << "il cane" << false << "il cane";
        QTest::newRow("vecchio vuoto") << "" << "x" << "abc" << false << "abc";
        QTest::newRow("togliere") << "cane" << "" << "canecane" << false << "";
    }
    void sostituisciParola()
    {
        QFETCH(QString, vecchio);
        QFETCH(QString, nuovo);
        QFETCH(QString, testo);
        QFETCH(bool, intere);
        QFETCH(QString, atteso);
        SostituisciParola(vecchio, nuovo, testo, intere);
        QCOMPARE(testo, atteso);
    }

    void dividi_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("separatore");
        QTest::addColumn<QStringList>("pezzi");
        // The text is trimmed at both ends and each piece loses its leading spaces. A space before
        // a separator stays, so " b ," gives a b with a trailing space.
        QTest::newRow("resto rifilato") << "  a, b ,c  " << "," << QStringList{"a", "b ", "c"};
        QTest::newRow("senza separatore") << "abc" << "," << QStringList{"abc"};
        // Empty pieces are kept, whether in the middle or after a final separator.
        QTest::newRow("pezzo vuoto") << "a;;b" << ";" << QStringList{"a", "", "b"};
        QTest::newRow("separatore finale") << "a;b;" << ";" << QStringList{"a", "b", ""};
        QTest::newRow("separatore lungo") << "a -- b" << "--" << QStringList{"a ", "b"};
        QTest::newRow("separatore vuoto") << "a b" << "" << QStringList{"a b"};
    }
    void dividi()
    {
        QFETCH(QString, testo);
        QFETCH(QString, separatore);
        QFETCH(QStringList, pezzi);
        // Dividi appends to the list and does not replace it.
        QStringList lista{"prima"};
        Dividi(testo, separatore, lista);
        QCOMPARE(lista, QStringList{"prima"} + pezzi);
    }

    void numeroInLettere_data()
    {
        QTest::addColumn<int>("numero");
        QTest::addColumn<QString>("parola");
        QTest::newRow("1") << 1 << "Uno";
        QTest::newRow("4") << 4 << "Quattro";
        QTest::newRow("9") << 9 << "Nove";
        // Numbers outside 1 to 9 leave the string untouched.
        QTest::newRow("0 lascia il testo") << 0 << "invariato";
        QTest::newRow("10 lascia il testo") << 10 << "invariato";
    }
    void numeroInLettere()
    {
        QFETCH(int, numero);
        QFETCH(QString, parola);
        QString risultato = QStringLiteral("invariato");
        NumeroInLettere(numero, risultato);
        QCOMPARE(risultato, parola);
    }

    void nomiDiFile_data()
    {
        QTest::addColumn<QString>("percorso");
        QTest::addColumn<QString>("parte");
        QTest::addColumn<QString>("senzaEstensione");
        // Both slash kinds separate folders, and only the last extension is removed.
        QTest::newRow("barre rovesciate") << "C:\\Dati\\referto.tar.gz" << "referto.tar.gz" << "referto.tar";
        QTest::newRow("barre") << "/home/a/foto.jpg" << "foto.jpg" << "foto";
        // A point in a folder name is not taken as an extension.
        QTest::newRow("punto nella cartella") << "/home/a.b/nota" << "nota" << "nota";
        QTest::newRow("solo nome") << "nota.txt" << "nota.txt" << "nota";
    }
    void nomiDiFile()
    {
        QFETCH(QString, percorso);
        QFETCH(QString, parte);
        QFETCH(QString, senzaEstensione);
        QCOMPARE(NomeFileParte(percorso), parte);
        QCOMPARE(NomeFileSenzaEstensione(percorso), senzaEstensione);
    }

    void numeroRighe_data()
    {
        QTest::addColumn<QByteArray>("contenuto");
        QTest::addColumn<int>("righe");
        QTest::newRow("vuoto") << QByteArray() << 0;
        QTest::newRow("una senza a capo") << QByteArray("a") << 1;
        // A final newline does not add a line, but an empty line in the middle does.
        QTest::newRow("una con a capo") << QByteArray("a\n") << 1;
        QTest::newRow("windows") << QByteArray("a\r\nb") << 2;
        QTest::newRow("riga vuota in mezzo") << QByteArray("a\n\nb\n") << 3;
    }
    void numeroRighe()
    {
        QFETCH(QByteArray, contenuto);
        QFETCH(int, righe);
        QCOMPARE(NumeroRighe(scrivi("righe.txt", contenuto)), righe);
        // A missing file gives -1, not 0.
        QCOMPARE(NumeroRighe(dir.filePath("manca.txt")), -1);
    }

    void fileConMaschera()
    {
        QTemporaryDir cartella;
        // Four files of five bytes each. The mask 12_*.rvf must match 12_1.rvf and 12_2.RVF only,
        // with the extension matched regardless of case.
        for (const char *nome : {"12_1.rvf", "12_2.RVF", "123_1.rvf", "12_1.txt"}) {
            QFile f(cartella.filePath(nome));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("12345");
        }
        QCOMPARE(DimensioneFile(cartella.filePath("12_1.rvf")), qint64(5));
        QCOMPARE(DimensioneFile(cartella.filePath("manca.rvf")), qint64(0));

        QStringList elenco{"gia"};
        // ElencoFile appends bare file names, without the folder.
        ElencoFile(cartella.filePath("12_*.rvf"), elenco);
        QCOMPARE(elenco, (QStringList{"gia", "12_1.rvf", "12_2.RVF"}));

        // EliminaFile removes every file the mask matches, leaving the other two.
        QVERIFY(EliminaFile(cartella.filePath("12_*.rvf")));
        QStringList rimasti;
        ElencoFile(cartella.filePath("*.*"), rimasti);
        QCOMPARE(rimasti, (QStringList{"123_1.rvf", "12_1.txt"}));
    }

    void codifica()
    {
        QByteArray dati;
        // 300 bytes against a twenty-byte key, so the key wraps around fifteen times.
        for (int i = 0; i < 300; ++i)
            dati.append(char(i * 7));
        const QByteArray chiave = QByteArray::fromHex("FF0102030405060708090A0B0C0D0E0F10111213");
        const QString origine = scrivi("referto.rvf", dati);
        const QString codificato = dir.filePath("codificato.rvf");
        const QString decodificato = dir.filePath("decodificato.rvf");
        QVERIFY(CopiaFileCodificato(origine, codificato, chiave));
        QVERIFY(CopiaFileDecodificato(codificato, decodificato, chiave));

        QFile c(codificato), dd(decodificato);
        QVERIFY(c.open(QIODevice::ReadOnly) && dd.open(QIODevice::ReadOnly));
        const QByteArray cod = c.readAll();
        QCOMPARE(dd.readAll(), dati);
        // Encoding adds no header, so the output has the same size as the source.
        QCOMPARE(cod.size(), dati.size());
        // Byte i uses key byte i mod 20, added modulo 256.
        for (int i : {0, 1, 19, 20, 21, 299})
            QCOMPARE(quint8(cod[i]), quint8((quint8(dati[i]) + quint8(chiave[i % 20])) & 0xFF));
        for (int i = 0; i < dati.size(); ++i)
            QVERIFY(cod[i] != dati[i]);   // no key byte is 0

        // With a missing source the copy fails and leaves no destination file behind.
        QVERIFY(!CopiaFileCodificato(dir.filePath("manca.rvf"), dir.filePath("nuovo.rvf"), chiave));
        QVERIFY(!QFile::exists(dir.filePath("nuovo.rvf")));
    }

    void codificaConLaChiaveDelleImpostazioni()
    {
        const QString origine = scrivi("chiaro.txt", "Referto di prova");
        TConfig impostazioni;
        impostazioni.ChiaveCodificaReferti = QStringLiteral("0102030405060708090A0B0C0D0E0F1011121314");
        // The global Config points at the local settings only for this call, and is cleared before
        // impostazioni goes out of scope.
        Config = &impostazioni;
        QVERIFY(CopiaFileCodificato(origine, dir.filePath("cfg.rvf")));
        Config = nullptr;
        QFile f(dir.filePath("cfg.rvf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file must equal Codifica applied directly with the key returned by ChiaveCodifica.
        QCOMPARE(f.readAll(), Codifica("Referto di prova", impostazioni.ChiaveCodifica()));
        // Without settings the built-in default key still reads it back.
        QVERIFY(CopiaFileCodificato(origine, dir.filePath("predefinita.rvf")));
        QVERIFY(CopiaFileDecodificato(dir.filePath("predefinita.rvf"), dir.filePath("indietro.txt")));
        QFile g(dir.filePath("indietro.txt"));
        QVERIFY(g.open(QIODevice::ReadOnly));
        QCOMPARE(g.readAll(), QByteArray("Referto di prova"));
    }

    void apriDocumento()
    {
        RispostaMessaggi risposte;
        RaccoglitoreUrl raccoglitore;
        // file URLs go to the collector instead of a viewer until the handler is unset at the end.
        QDesktopServices::setUrlHandler("file", &raccoglitore, "apri");
        const QString file = scrivi("lettera.txt", "x");

        QVERIFY(ApriDocumento(file));
        // A relative name is resolved against the folder passed as third argument, giving the same
        // URL as the absolute path.
        QVERIFY(ApriDocumento("lettera.txt", {}, dir.path()));   // relative to the folder
        QCOMPARE(raccoglitore.aperti, (QList<QUrl>{QUrl::fromLocalFile(file), QUrl::fromLocalFile(file)}));
        QVERIFY(risposte.mostrati().isEmpty());

        // A missing file and a missing folder give different messages, numbered 2 and 3, both
        // shown as errors.
        QVERIFY(!ApriDocumento(dir.filePath("manca.txt")));
        QVERIFY(!ApriDocumento(dir.filePath("nessuna/manca.txt")));
        QCOMPARE(risposte.testi(),
                 (QStringList{"ShellExecute error #2: File \"" + dir.filePath("manca.txt") + "\" not found",
                              "ShellExecute error #3: Path not found"}));
        QCOMPARE(risposte.mostrati().first().tipo, int(mtErrore));
        QDesktopServices::unsetUrlHandler("file");
    }

    void apriProgrammaConParametri()
    {
        RispostaMessaggi risposte;
        const QString uscita = dir.filePath("argomenti.txt");
        // A shell script that writes its working folder to its own path plus .dir, and writes each
        // argument followed by | to argomenti.txt.
        const QString programma = scrivi("plugin", "#!/bin/sh\npwd > \"$0.dir\"\nprintf '%s|' \"$@\" > \"" + uscita.toUtf8() + "\"\n");
        // Without the execute bit the script could not be started.
        QFile::setPermissions(programma, QFile::permissions(programma) | QFileDevice::ExeOwner);
        QTemporaryDir lavoro;
        // The parameter string is split like a command line, so the quoted due tre stays one
        // argument. The third argument sets the working folder.
        QVERIFY(ApriDocumento(programma, "uno \"due tre\"", lavoro.path()));
        // The program runs on its own, so the test polls until the output has been written.
        QTRY_VERIFY(QFile::exists(uscita) && QFileInfo(uscita).size() > 0);
        QFile f(uscita);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("uno|due tre|"));
        QTRY_VERIFY(QFileInfo(programma + ".dir").size() > 0);
        QFile cartella(programma + ".dir");
        QVERIFY(cartella.open(QIODevice::ReadOnly));
        // Both sides are compared as canonical paths, so a link in the temporary path does not
        // make the same folder look different.
        QCOMPARE(QString::fromLocal8Bit(cartella.readAll()).trimmed(), QDir(lavoro.path()).canonicalPath());
        QVERIFY(risposte.mostrati().isEmpty());
    }

    void apriIndirizzoWeb()
    {
        RispostaMessaggi risposte;
        RaccoglitoreUrl raccoglitore;
        QDesktopServices::setUrlHandler("http", &raccoglitore, "apri");
        QVERIFY(ApriIndirizzoWeb("www.velmora.it/download.asp"));
        QCOMPARE(raccoglitore.aperti, (QList<QUrl>{QUrl("http://www.velmora.it/download.asp")}));
        // A blank address is refused with one message.
        QVERIFY(!ApriIndirizzoWeb("  "));
        QCOMPARE(risposte.mostrati().size(), 1);
        QDesktopServices::unsetUrlHandler("http");
    }

    void scegliFileExcel_data()
    {
        QTest::addColumn<QString>("nomeScelto");
        QTest::addColumn<int>("risposta");
        QTest::addColumn<bool>("scelto");
        QTest::addColumn<QString>("atteso");
        // A name without extension gets .Xls. No question is asked for a new file, which mrNone
        // stands for here.
        QTest::newRow("nuovo, estensione aggiunta") << "spesa" << int(mrNone) << true << "spesa.Xls";
        QTest::newRow("esistente sovrascritto") << "esiste.Xls" << int(mrYes) << true << "esiste.Xls";
        // Refusing to overwrite returns false and leaves percorso at its initial value.
        QTest::newRow("esistente tenuto") << "esiste.Xls" << int(mrNo) << false << "iniziale.Xls";
    }
    void scegliFileExcel()
    {
        QFETCH(QString, nomeScelto);
        QFETCH(int, risposta);
        QFETCH(bool, scelto);
        QFETCH(QString, atteso);
        RispostaMessaggi risposte;
        // The answer is tied to the exact text of the question.
        risposte.rispondi("Il file è già presente su disco. Vuoi sovrascriverlo ?", risposta);
        scrivi("esiste.Xls", "vecchio");
        QString percorso = dir.filePath("iniziale.Xls");
        QString titolo;
        // Queued before ScegliFileExcel opens the dialog, as rispondiDialogo requires.
        rispondiDialogo(nomeScelto, &titolo);
        QCOMPARE(ScegliFileExcel(percorso), scelto);
        QCOMPARE(titolo, QStringLiteral("Salva in formato Excel"));
        QCOMPARE(percorso, dir.filePath(atteso));
        // The overwrite question appears only for an existing file, with Yes and No buttons.
        QCOMPARE(risposte.mostrati().size(), risposta == mrNone ? 0 : 1);
        if (risposta != mrNone)
            QCOMPARE(risposte.mostrati().first().pulsanti, mbYesNo);
    }

    void stampanti_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<int>("indice");
        // The match ignores case and spaces at the ends of both the searched name and the listed
        // names.
        QTest::newRow("spazi e maiuscole") << " hp laserjet" << 0;
        QTest::newRow("seconda") << "CANON" << 1;
        // A name not listed, or an empty one, gives -1.
        QTest::newRow("mancante") << "Epson" << -1;
        QTest::newRow("vuoto") << "" << -1;
    }
    void stampanti()
    {
        QFETCH(QString, nome);
        QFETCH(int, indice);
        QCOMPARE(IndiceStampante({"HP LaserJet ", "Canon"}, nome), indice);
    }

    void elencoStampanti()
    {
        // The combo starts with an entry that must be replaced by the installed printers.
        QComboBox combo;
        combo.addItem("vecchia");
        const QStringList installate = QPrinterInfo::availablePrinterNames();
        // The lowercase name of the last installed printer must still select it. With no printers
        // the combo ends up empty with index -1.
        ElencoStampanti(&combo, installate.isEmpty() ? QString() : installate.last().toLower());
        QCOMPARE(combo.count(), installate.size());
        QCOMPARE(combo.currentIndex(), int(installate.size()) - 1);
    }

    void colonnaInLista()
    {
        {
            // A named connection whose db and q are destroyed at the end of the inner block,
            // before removeDatabase runs.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "colonna");
            db.setDatabaseName(":memory:");
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("SELECT 'a' AS Nome UNION ALL SELECT NULL UNION ALL SELECT 'c'"));
            QVERIFY(q.next() && q.next());   // walks from the first row whatever the position
            QStringList lista{"gia"};
            ColonnaInLista(q, lista, "Nome");
            QCOMPARE(lista, (QStringList{"gia", "a", "", "c"}));
        }
        QSqlDatabase::removeDatabase("colonna");
    }

    void formAperto()
    {
        auto *form = new QWidget;
        // A live widget counts as open even though it was never shown.
        QVERIFY(FormAperto(form));
        delete form;
        QVERIFY(!FormAperto(form));
        QVERIFY(!FormAperto(nullptr));
    }

    void posizioneCentrata_data()
    {
        QTest::addColumn<bool>("mdi");
        QTest::addColumn<QList<int>>("misure");   // client w, h, main h, status, nav, splitter, form w, h
        QTest::addColumn<QList<int>>("schermo");  // origin x, y, screen x, y, w, h
        QTest::addColumn<QPoint>("posizione");
        const QList<int> schermo{0, 0, 0, 0, 1280, 1024};
        // This row uses the same formula as centraFiglioMDI: x = (1000 - 0 - 400 - 10) / 2 = 295,
        // and y = round((800 - 300 - 20 - 82) / 2) = 199.
        QTest::newRow("mdi") << true << QList<int>{1000, 800, 830, 20, 0, 0, 400, 300} << schermo << QPoint(295, 199);
        // top 209.5 rounds up; left 220.5 is halved toward zero
        QTest::newRow("mdi dispari con barra") << true << QList<int>{1001, 801, 830, 0, 150, 0, 400, 300} << schermo
                                               << QPoint(220, 210);
        // A form larger than the area would get negative coordinates, so it is held at 0,0.
        QTest::newRow("mdi piu grande dell'area") << true << QList<int>{1000, 800, 830, 20, 0, 0, 1200, 900} << schermo
                                                  << QPoint(0, 0);
        QTest::newRow("finestra") << false << QList<int>{1280, 984, 1024, 20, 200, 205, 400, 300} << schermo
                                  << QPoint(540, 372);
        // One pixel more in both heights moves the top from 372 to 373.
        QTest::newRow("finestra mezzo pixel") << false << QList<int>{1280, 985, 1025, 20, 200, 205, 400, 300}
                                              << schermo << QPoint(540, 373);
        QTest::newRow("esce a destra") << false << QList<int>{1280, 984, 1024, 20, 0, 900, 400, 300} << schermo
                                       << QPoint(440, 372);
        // A form almost as tall as the screen is kept at the top edge, 1.
        QTest::newRow("esce in basso") << false << QList<int>{1280, 984, 1024, 20, 0, 0, 400, 1006} << schermo
                                       << QPoint(435, 1);
        // An origin of 100,50 on a larger screen changes the result, so both take part in the
        // calculation.
        QTest::newRow("finestra spostata") << false << QList<int>{800, 600, 630, 0, 0, 0, 400, 300}
                                           << QList<int>{100, 50, 0, 0, 1920, 1080} << QPoint(295, 230);
    }
    void posizioneCentrata()
    {
        QFETCH(bool, mdi);
        QFETCH(QList<int>, misure);
        QFETCH(QList<int>, schermo);
        QFETCH(QPoint, posizione);
        MisureCentratura m;
        m.figlioMDI = mdi;
        m.larghezzaClient = misure[0];
        m.altezzaClient = misure[1];
        m.altezzaPrincipale = misure[2];
        m.altezzaBarraStato = misure[3];
        m.larghezzaBarraNavigazione = misure[4];
        m.sinistraSplitter = misure[5];
        m.larghezzaForm = misure[6];
        m.altezzaForm = misure[7];
        m.origineX = schermo[0];
        m.origineY = schermo[1];
        m.schermoX = schermo[2];
        m.schermoY = schermo[3];
        m.larghezzaSchermo = schermo[4];
        m.altezzaSchermo = schermo[5];
        // PosizioneCentrata works on numbers alone, so the arithmetic is checked without any
        // window.
        QCOMPARE(PosizioneCentrata(m), posizione);
    }

    void centraFiglioMDI()
    {
        // CentraForm is checked on a real main window of known size.
        TfrmPrincipale principale;
        principale.resize(1000, 800);
        principale.show();
        // Waits until the window is exposed, so its geometry and bars have their final sizes.
        QVERIFY(QTest::qWaitForWindowExposed(&principale));
        auto *form = new QWidget;
        form->resize(400, 300);
        QMdiSubWindow *sotto = principale.AreaMDI()->addSubWindow(form);
        sotto->resize(400, 300);
        CentraForm(form);
        const int barra = principale.LarghezzaBarraNavigazione();
        // A non-zero bar width makes the check prove that the bar is subtracted.
        QVERIFY(barra > 0);
        QCOMPARE(sotto->pos(), QPoint((1000 - barra - 400 - 10) / 2,
                                       qRound((800 - 300 - principale.AltezzaBarraStato() - 82) / 2.0)));
        // Cleared before principale is destroyed at the end of the scope.
        frmPrincipale = nullptr;
    }

    // Forms are centred before they are shown, when their layout has not sized them
    // yet: the place must be the one they get once shown.
    void centraDialogoPrimaDellaVisualizzazione()
    {
        TfrmPrincipale principale;
        principale.resize(1000, 800);
        principale.show();
        QVERIFY(QTest::qWaitForWindowExposed(&principale));
        QDialog dialogo(&principale);
        auto *contenuto = new QWidget;
        // The content needs more room than the dialog has, so the layout must grow it.
        contenuto->setMinimumSize(600, 500);
        (new QVBoxLayout(&dialogo))->addWidget(contenuto);
        // Centred before show, the way forms are centred in use.
        CentraForm(&dialogo);
        const QPoint primaDellaVisualizzazione = dialogo.pos();
        // The size the layout asks for must already be in place before showing.
        QVERIFY(dialogo.width() >= 600);
        dialogo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialogo));
        CentraForm(&dialogo);
        // Once shown the window frame counts too: half of it either way.
        const QSize cornice = dialogo.frameGeometry().size() - dialogo.size();
        QVERIFY2(qAbs(primaDellaVisualizzazione.x() - dialogo.pos().x()) <= cornice.width()
                     && qAbs(primaDellaVisualizzazione.y() - dialogo.pos().y()) <= cornice.height(),
                 qPrintable(QStringLiteral("%1,%2 invece di %3,%4")
                                .arg(primaDellaVisualizzazione.x()).arg(primaDellaVisualizzazione.y())
                                .arg(dialogo.pos().x()).arg(dialogo.pos().y())));
        frmPrincipale = nullptr;
    }
};

QTEST_MAIN(TestUCommon)
#include "tst_UCommon.moc"
