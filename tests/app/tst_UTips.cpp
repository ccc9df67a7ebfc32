/*
 * Tests the tip of the day. GestoreTips counts the numbered TipNNN.htm files in a folder, picks
 * the tip to show from the settings file, stores the next one and skips tips whose named actions
 * are unavailable. TfrmTips shows the tips, moves between them and writes the settings when
 * closed. MostraSeAttivo installs the shipped tips from the :/tips resource when the program
 * folder lacks them. Tips and settings are written into temporary folders by the helpers below,
 * and modal dialogs are closed by a polling timer. The last tests check the shipped tips
 * themselves against the main window's actions.
 */
#include "core/IniFile.h"
#include "core/UGlobal.h"
#include "app/UPrincipale.h"
#include "app/UTips.h"
#include "support/AmbienteTest.h"

#include <QAction>
#include <QApplication>
#include <QRegularExpression>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

namespace {
// On failure QVERIFY returns from this helper only, and the test is marked failed; the file is
// closed when f is destroyed.
void creaFile(const QString &percorso, const QByteArray &contenuto = "<html><body>tip</body></html>")
{
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(contenuto);
}

void creaTips(const QString &cartella, const QStringList &nomi)
{
    // mkpath also creates missing parents; an empty list leaves an empty folder.
    QDir().mkpath(cartella);
    for (const QString &n : nomi)
        creaFile(cartella + "/" + n);
}

// Names from da to a inclusive, zero-padded to three digits: numerati(1, 3) gives Tip001.htm,
// Tip002.htm and Tip003.htm.
QStringList numerati(int da, int a)
{
    QStringList l;
    for (int i = da; i <= a; ++i)
        l << QStringLiteral("Tip%1.htm").arg(i, 3, 10, QLatin1Char('0'));
    return l;
}

// Closes the modal dialog that the code under test opens, and tells whether one appeared.
class ChiudiModale
{
public:
    ChiudiModale()
    {
        // Every 10 ms the active modal widget, if any, is recorded by object name and closed. The
        // timer fires only while an event loop runs, such as the dialog's own modal loop.
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                m_aperto = w->objectName();
                w->close();
            }
        });
        m_timer.start();
    }
    // Object name of the last modal widget closed, or empty if none appeared.
    QString aperto() const { return m_aperto; }

private:
    QTimer m_timer;
    QString m_aperto;
};
}

class TestUTips : public QObject
{
    Q_OBJECT

private slots:
    void contaTips_data()
    {
        QTest::addColumn<QStringList>("file");
        QTest::addColumn<int>("numero");
        QTest::newRow("da 1 a 12") << numerati(1, 12) << 12;
        // The count is the highest number found, not the number of files: 001 and 012 give 12.
        QTest::newRow("decide l'ultimo") << QStringList{"Tip001.htm", "Tip012.htm"} << 12;
        QTest::newRow("uno solo") << QStringList{"Tip003.htm"} << 3;
        // Only .htm names count: Tip005.html, the stylesheet and the picture are ignored, leaving
        // 4.
        QTest::newRow("altri file accanto") << (numerati(1, 4) << "Tips.css" << "zeta.gif" << "Tip005.html") << 4;
        // Matching of the name and extension ignores case.
        QTest::newRow("maiuscole diverse") << QStringList{"tip001.HTM", "TIP002.htm"} << 2;
        // A name with no number adds nothing, so the count is 0.
        QTest::newRow("nessun numero") << QStringList{"TipXYZ.htm"} << 0;
        QTest::newRow("vuota") << QStringList{} << 0;
    }
    void contaTips()
    {
        QFETCH(QStringList, file);
        QFETCH(int, numero);
        QTemporaryDir dir;
        creaTips(dir.path() + "/Tips Data", file);
        QCOMPARE(GestoreTips::ContaTips(dir.path() + "/Tips Data"), numero);
    }

    void cartellaMancanteNonMostraNulla()
    {
        QTemporaryDir dir;
        GestoreTips g(dir.path() + "/Tips Data", dir.path() + "/VelmoraKestral.ini");
        // A missing folder gives zero tips. Visualizza still reports true, but DaMostrare is
        // false, so nothing is shown.
        QCOMPARE(g.NumeroTips(), 0);
        QVERIFY(g.Visualizza());
        QVERIFY(!g.DaMostrare());
    }

    void avanzamento_data()
    {
        QTest::addColumn<QString>("salvato");   // "Tip Corrente" in the file, empty for none
        QTest::addColumn<int>("mostrato");
        QTest::addColumn<int>("prossimo");
        QTest::newRow("primo avvio") << "" << 1 << 2;
        QTest::newRow("nel mezzo") << "2" << 2 << 3;
        // After the last of three tips the next one wraps round to 1.
        QTest::newRow("ultimo torna al primo") << "3" << 3 << 1;
        // A saved value outside 1..3, including 0, falls back to showing tip 1.
        QTest::newRow("fuori dal numero") << "7" << 1 << 2;
        QTest::newRow("zero") << "0" << 1 << 2;
    }
    void avanzamento()
    {
        QFETCH(QString, salvato);
        QFETCH(int, mostrato);
        QFETCH(int, prossimo);
        QTemporaryDir dir;
        const QString cartella = dir.path() + "/Tips Data";
        const QString ini = dir.path() + "/VelmoraKestral.ini";
        creaTips(cartella, numerati(1, 3));
        {
            IniFile f(ini);
            // An unrelated key is written first, to check below that saving the tips keeps the
            // rest of the file.
            f.writeString("Impostazioni", "Archivi", "/archivio");
            if (!salvato.isEmpty())
                f.writeString("Tips Manager", "Tip Corrente", salvato);
            QVERIFY(f.save());
        }
        GestoreTips g(cartella, ini);
        QVERIFY(g.DaMostrare());
        QCOMPARE(g.TipCorrente(), mostrato);
        // The URL points at the local zero-padded file name of the tip shown.
        QCOMPARE(g.UrlTip(mostrato), QUrl::fromLocalFile(cartella + QStringLiteral("/Tip00%1.htm").arg(mostrato)));
        // Saving writes the next tip's number and Visualizza as 1.
        QVERIFY(g.Salva());

        const IniFile letto(ini);
        QCOMPARE(letto.readInteger("Tips Manager", "Tip Corrente"), prossimo);
        QCOMPARE(letto.readString("Tips Manager", "Visualizza"), QStringLiteral("1"));
        QCOMPARE(letto.readString("Impostazioni", "Archivi"), QStringLiteral("/archivio"));
    }

    // The form: navigation within the tips, and what closing it writes.
    void finestraSuggerimenti()
    {
        QTemporaryDir dir;
        const QString cartella = dir.path() + "/Tips Data";
        const QString ini = dir.path() + "/VelmoraKestral.ini";
        creaTips(cartella, numerati(1, 3));
        {
            IniFile f(ini);
            // Starting at tip 2 of 3, so both buttons begin enabled.
            f.writeInteger("Tips Manager", "Tip Corrente", 2);
            QVERIFY(f.save());
        }
        GestoreTips g(cartella, ini);
        TfrmTips tips(g);
        QCOMPARE(tips.windowTitle(), QStringLiteral("Suggerimento del giorno..."));
        auto *browser = tips.findChild<QTextBrowser *>("tbTip");
        auto *precedente = tips.findChild<QPushButton *>("btPrecedente");
        auto *successivo = tips.findChild<QPushButton *>("btSuccessivo");
        auto *visualizza = tips.findChild<QCheckBox *>("cbVisualizza");
        QCOMPARE(visualizza->text(), QStringLiteral("Visualizza al prossimo avvio del programma"));
        QVERIFY(visualizza->isChecked());
        QCOMPARE(browser->source().fileName(), QStringLiteral("Tip002.htm"));
        QVERIFY(browser->toPlainText().contains("tip"));
        QVERIFY(precedente->isEnabled() && successivo->isEnabled());

        successivo->click();
        QCOMPARE(browser->source().fileName(), QStringLiteral("Tip003.htm"));
        // Successivo is disabled on the last tip, and Precedente on the first.
        QVERIFY(!successivo->isEnabled());
        precedente->click();
        precedente->click();
        QCOMPARE(browser->source().fileName(), QStringLiteral("Tip001.htm"));
        QVERIFY(!precedente->isEnabled());
        successivo->click();
        // Back on Tip003.htm, the last one.
        successivo->click();

        // Read up to the last one, tips switched off: the next start shows none.
        visualizza->setChecked(false);
        tips.findChild<QPushButton *>("btChiudi")->click();
        QVERIFY(!tips.isVisible());
        const IniFile letto(ini);
        // Closing on tip 3 of 3 stores 1, wrapping round, and the cleared box is written as
        // Visualizza 0.
        QCOMPARE(letto.readInteger("Tips Manager", "Tip Corrente"), 1);
        QCOMPARE(letto.readString("Tips Manager", "Visualizza"), QStringLiteral("0"));
        QVERIFY(!GestoreTips(cartella, ini).DaMostrare());
    }

    void chiusuraDallaBarraDelTitolo()
    {
        QTemporaryDir dir;
        const QString cartella = dir.path() + "/Tips Data";
        const QString ini = dir.path() + "/VelmoraKestral.ini";
        creaTips(cartella, numerati(1, 2));
        GestoreTips g(cartella, ini);
        TfrmTips tips(g);
        tips.show();
        tips.close();
        tips.reject();   // a second way out in the same run must not advance twice
        // No tip was saved, so tip 1 was shown; a single advance stores 2.
        QCOMPARE(IniFile(ini).readInteger("Tips Manager", "Tip Corrente"), 2);
    }

    // At start from a program folder without tips: the shipped tips are installed and shown.
    void mostraSeAttivoInstallaIsuggerimenti()
    {
        AmbienteTemporaneo amb;
        // Any message box shown during the test is recorded here and checked to be empty below.
        RispostaMessaggi risposte;
        const QString programma = amb.percorso() + "/programma";
        QDir().mkpath(programma);
        // The executable name velmora-orlanda selects the occupational edition.
        ImpostaPercorsoEseguibile(programma + "/velmora-orlanda");
        QDir().mkpath(CartellaUtente());
        // The occupational edition keeps the tips' settings in its own file, and writes no other.
        QCOMPARE(FileImpostazioniTips(), CartellaUtente() + "/VelmoraOrlanda.ini");

        {
            ChiudiModale chiudi;
            // Returns true after the dialog, whose object name is TfrmTips, was shown and closed
            // by the timer.
            QVERIFY(TfrmTips::MostraSeAttivo());
            QCOMPARE(chiudi.aperto(), QStringLiteral("TfrmTips"));
        }
        // The installed folder holds as many tips as the resource does.
        QCOMPARE(GestoreTips::ContaTips(programma + "/Tips Data"), GestoreTips::ContaTips(":/tips"));
        // Tip 1 was shown, so 2 is stored as the next.
        QCOMPARE(IniFile(FileImpostazioniTips()).readInteger("Tips Manager", "Tip Corrente"), 2);
        // The installed tip files must be writable.
        QVERIFY(QFileInfo(programma + "/Tips Data/Tip001.htm").isWritable());
        QVERIFY(risposte.mostrati().isEmpty());
        QVERIFY(!QFileInfo::exists(CartellaUtente() + "/VelmoraKestral.ini"));

        // Switched off: nothing at the next start.
        IniFile ini(FileImpostazioniTips());
        ini.writeBool("Tips Manager", "Visualizza", false);
        QVERIFY(ini.save());
        ChiudiModale chiudi;
        // With Visualizza false, MostraSeAttivo returns false and opens no dialog.
        QVERIFY(!TfrmTips::MostraSeAttivo());
        QVERIFY(chiudi.aperto().isEmpty());
    }

    void cartellaNonCreabileNonMostraNulla()
    {
        AmbienteTemporaneo amb;
        const QString programma = amb.percorso() + "/programma";
        QDir().mkpath(programma);
        // A plain file where the Tips Data folder should be makes the folder impossible to create.
        creaFile(programma + "/Tips Data", "non una cartella");
        ImpostaPercorsoEseguibile(programma + "/velmora-kestral");
        QVERIFY(!InstallaTips(CartellaTips()));
        ChiudiModale chiudi;
        QVERIFY(!TfrmTips::MostraSeAttivo());
        QVERIFY(chiudi.aperto().isEmpty());
    }

    void suggerimentiPresentiNonSonoSostituiti()
    {
        QTemporaryDir dir;
        const QString cartella = dir.path() + "/Tips Data";
        creaTips(cartella, {"Tip001.htm"});
        // A folder that already holds a tip counts as installed: the count stays 1 and the file
        // keeps the content written by creaFile.
        QVERIFY(InstallaTips(cartella));
        QCOMPARE(GestoreTips::ContaTips(cartella), 1);
        QFile f(cartella + "/Tip001.htm");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("<html><body>tip</body></html>"));
    }

    // A tip shows only when every action it names is available; the others are
    // skipped, at the start and when moving on.
    void filtroPerAzioni_data()
    {
        QTest::addColumn<QString>("azioni");      // of the second of three tips
        QTest::addColumn<QList<int>>("mostrati");
        QTest::addColumn<int>("primo");           // shown with "Tip Corrente" 2
        QTest::addColumn<int>("prossimo");        // "Tip Corrente" after closing
        QTest::newRow("nessuna azione") << "" << QList<int>{1, 2, 3} << 2 << 3;
        QTest::newRow("azione disponibile") << "acGestionePazienti" << QList<int>{1, 2, 3} << 2 << 3;
        // acTerapie is not among the available names, so tip 2 is skipped: a saved 2 shows 3, and
        // closing on 3 stores 1.
        QTest::newRow("azione di un modulo assente") << "acTerapie" << QList<int>{1, 3} << 3 << 1;
        // Names are split on spaces or on commas; one missing name is enough to hide the tip.
        QTest::newRow("una di due assente") << "acBackup acRipristino" << QList<int>{1, 3} << 3 << 1;
        QTest::newRow("separate da virgola") << "acGestionePazienti, acBackup" << QList<int>{1, 2, 3} << 2 << 3;
    }
    void filtroPerAzioni()
    {
        QFETCH(QString, azioni);
        QFETCH(QList<int>, mostrati);
        QFETCH(int, primo);
        QFETCH(int, prossimo);
        QTemporaryDir dir;
        const QString cartella = dir.path() + "/Tips Data";
        const QString ini = dir.path() + "/VelmoraKestral.ini";
        creaTips(cartella, numerati(1, 3));
        if (!azioni.isEmpty())
            creaFile(cartella + "/Tip002.htm", "<html><head><meta charset=\"utf-8\"><meta name=\"azioni\" content=\""
                                                   + azioni.toUtf8() + "\"></head><body>tip</body></html>");
        {
            IniFile f(ini);
            f.writeInteger("Tips Manager", "Tip Corrente", 2);
            QVERIFY(f.save());
        }
        const QStringList disponibili{"acGestionePazienti", "acBackup"};
        // The third argument decides, one action name at a time, whether it is available; here
        // only two names are.
        GestoreTips g(cartella, ini, [&](const QString &a) { return disponibili.contains(a); });
        QCOMPARE(g.Mostrati(), mostrati);
        QCOMPARE(g.TipCorrente(), primo);
        TfrmTips tips(g);
        QCOMPARE(tips.findChild<QTextBrowser *>("tbTip")->source().fileName(), QStringLiteral("Tip00%1.htm").arg(primo));
        tips.findChild<QPushButton *>("btChiudi")->click();
        QCOMPARE(IniFile(ini).readInteger("Tips Manager", "Tip Corrente"), prossimo);
    }

    // The shipped tips name the actions they speak of (their shortcuts and menu paths
    // among them), so that a tip shows only once the module of each action exists.
    void suggerimentiDelleAzioniDisponibili()
    {
        AmbienteTemporaneo amb;
        TfrmPrincipale p;
        // Availability comes from a real main window, so the tips are filtered as the program
        // itself filters them.
        const auto disponibile = [&p](const QString &a) { return p.AzioneDisponibile(a); };
        GestoreTips g(":/tips", amb.percorso() + "/VelmoraKestral.ini", disponibile);
        QVERIFY(!g.Mostrati().isEmpty());
        // Shortcuts written as whole words: Ctrl plus one uppercase letter, or F followed by
        // digits.
        static const QRegularExpression scorciatoia(QStringLiteral("\\b(Ctrl\\+[A-Z]|F[0-9]+)\\b"));
        // Menu paths written in italics as "menu, item"; capture 1 is the text after the first
        // comma.
        static const QRegularExpression voceMenu(QStringLiteral("<i>[^<,]+, ([^<]+)</i>"));
        for (int n = 1; n <= g.NumeroTips(); ++n) {
            const QString file = QStringLiteral(":/tips/Tip%1.htm").arg(n, 3, 10, QLatin1Char('0'));
            const QStringList azioni = AzioniTip(file);
            bool tutte = true;
            for (const QString &a : azioni) {
                // Each action a tip names must exist in the main window; the file and action name
                // go into the failure message.
                QVERIFY2(p.Azione(a), qPrintable(file + ": " + a));
                tutte = tutte && disponibile(a);
            }
            // A tip is among those shown exactly when all of its actions are available.
            QCOMPARE(g.Mostrati().contains(n), tutte);
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString testo = QString::fromUtf8(f.readAll());
            QStringList nominate;
            for (auto it = scorciatoia.globalMatch(testo); it.hasNext();) {
                const QString tasti = it.next().captured(1);
                // Every action whose shortcut equals one written in the text counts as named by
                // the tip.
                for (QAction *a : p.findChildren<QAction *>())
                    if (a->shortcut() == QKeySequence(tasti))
                        nominate << a->objectName();
            }
            for (auto it = voceMenu.globalMatch(testo); it.hasNext();) {
                const QString voce = it.next().captured(1);
                for (QAction *a : p.findChildren<QAction *>())
                    if (!a->objectName().isEmpty() && a->text() == voce)
                        nominate << a->objectName();
            }
            for (const QString &a : std::as_const(nominate))
                QVERIFY2(azioni.contains(a), qPrintable(file + " nomina " + a));
        }
    }

    // The shipped tips are numbered without gaps, so the count reaches each of them.
    void suggerimentiDistribuiti()
    {
        const QStringList file = QDir(":/tips").entryList(QDir::Files, QDir::Name);
        // Sorted by name, the files must be exactly Tip001.htm up to the counted number, with no
        // gaps and no other files.
        QCOMPARE(file, numerati(1, GestoreTips::ContaTips(":/tips")));
        QVERIFY(file.size() >= 10);
        for (const QString &n : file) {
            QFile f(":/tips/" + n);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString testo = QString::fromUtf8(f.readAll());
            // Each shipped tip has an h3 heading and declares utf-8 as its character set.
            QVERIFY2(testo.contains("<h3>") && testo.contains("charset=\"utf-8\""), qPrintable(n));
        }
    }
};

QTEST_MAIN(TestUTips)
#include "tst_UTips.moc"
