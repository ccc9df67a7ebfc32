/*
 * Tests the settings form (TfrmImpostazioni), both opened directly and reached at start-up from
 * the missing-archive form. Each test edits the form's widgets by object name, then checks the
 * recorded messages, the in-memory Config and GlobalConfig, and the ini files on disk. A folder
 * chosen at start-up takes effect at once. A folder changed while connected is only written to the
 * ini for the next start, and Config->Archivi keeps the folder in use. AvvioTemporaneo(false)
 * prepares a start-up without a connection, ArchivioTemporaneo a connected session, and the server
 * test also needs a PostgreSQL test server.
 */
#include "core/IniFile.h"
#include "data/Comuni.h"
#include "ui/MessaggioDialogo.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "app/UPrincipale.h"
#include "data/ArchivioVuoto.h"
#include "data/UDatiStile.h"
#include "support/ArchivioTest.h"
#include "support/Modale.h"
#include "support/ServerProva.h"
#include "ui/UCercaCartella.h"
#include "modules/users/UImpostazioni.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

namespace {
// Reads the folder written for the next start, which can differ from Config->Archivi.
// chiusuraConCartellaModificata expects an empty string here when nothing was saved.
QString archivioNelIni()
{
    return IniFile(Config->NomeFile()).readString(QStringLiteral("Impostazioni"), QStringLiteral("Archivi"));
}

// Creates the parent folders first, then writes the content, which is empty by default. In
// nuovaCartellaMentreConnesso an empty Standards.db is enough for the folder to be accepted
// without "Archivi non trovati".
void scriviFile(const QString &percorso, const QByteArray &contenuto = {})
{
    QDir().mkpath(QFileInfo(percorso).absolutePath());
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(contenuto);
}
}

namespace {
// At start a missing archive is reported first; its "Scegli cartella..." opens the preferences.
void PreferenzeDallArchivioMancante(std::function<void(QWidget *)> azione)
{
    // The frmImpostazioni callback is registered inside this one, before btScegliCartella is
    // clicked, because that click opens the preferences. If the missing-archive form is still
    // visible once the preferences close, btEsci leaves it.
    QuandoAppare(QStringLiteral("frmArchivioMancante"), [azione](QWidget *mancante) {
        QuandoAppare(QStringLiteral("frmImpostazioni"), azione);
        Figlio<QPushButton>(mancante, "btScegliCartella")->click();
        if (mancante->isVisible())
            Figlio<QPushButton>(mancante, "btEsci")->click();
    });
}
}

class TestUImpostazioni : public QObject
{
    Q_OBJECT
private slots:
    void archivioMancanteEPreferenzeAbbandonate()
    {
        AvvioTemporaneo avvio(false);
        QVERIFY(avvio.pronto());
        QTemporaryDir vuota;
        TfrmPrincipale p;
        bool generaliVisibile = true;
        QStringList dopoConferma;
        QList<bool> aperta;
        PreferenzeDallArchivioMancante([&](QWidget *f) {
            // Tab 1 is checked because paginaGenerali shows it visible when the form is opened
            // directly in a session; reached from the missing archive it must be hidden.
            generaliVisibile = Figlio<QTabWidget>(f, "pcPagine")->isTabVisible(1);
            auto *cartella = Figlio<QLineEdit>(f, "edArchivi");
            // Two attempts are made. Three spaces give the "Inserire il nome..." message, so blank
            // input counts as empty. An existing but empty folder gives "Archivi non trovati".
            // Clearing the log before each attempt keeps every entry in dopoConferma to that
            // attempt's message, and the form stays open after both.
            for (const QString &testo : {QStringLiteral("   "), vuota.path()}) {
                avvio.risposte().azzera();
                cartella->setText(testo);
                Figlio<QPushButton>(f, "btConferma")->click();
                dopoConferma << avvio.risposte().testi();
                aperta << f->isVisible();
            }
            // The log is cleared before Annulla, so the final check sees only the start-up error
            // that follows.
            avvio.risposte().azzera();
            Figlio<QPushButton>(f, "btAnnulla")->click();
        });
        // Avvia returns false once the preferences are abandoned, and Config->Archivi falls back
        // to the default folder.
        QVERIFY(!p.Avvia({}));
        QVERIFY(!generaliVisibile);
        QCOMPARE(dopoConferma, (QStringList{QStringLiteral("Inserire il nome del computer Server contenente gli Archivi!"),
                                            QStringLiteral("Archivi non trovati nel percorso specificato!")}));
        QCOMPARE(aperta, (QList<bool>{true, true}));
        QCOMPARE(avvio.risposte().testi(),
                 QStringList{QString::fromUtf8("Impossibile trovare gli archivi, l'applicazione non può continuare!")});
        QCOMPARE(avvio.risposte().mostrati().first().tipo, int(mtErrore));
        QCOMPARE(Config->Archivi, CartellaArchiviPredefinita());
    }

    void archivioMancanteEAltraCartellaScelta()
    {
        AvvioTemporaneo avvio(false);
        QVERIFY(avvio.pronto());
        // The practice's archive lives elsewhere, with its own invoicing data.
        QTemporaryDir altrove;
        QString errore;
        // Copies the empty archive from the build folder named by VELMORA_BUILD_DIR, so the chosen
        // folder holds a real archive.
        QVERIFY2(CopiaArchivioVuoto(qEnvironmentVariable("VELMORA_BUILD_DIR") + QStringLiteral("/Archivio Vuoto"),
                                    altrove.path(), &errore),
                 qPrintable(errore));
        const QString glb = altrove.filePath(QStringLiteral("VelmoraKestralGlb.ini"));
        // Writes the invoicing ini of that archive before start-up, so the test can check it is
        // read from the chosen folder and left unchanged.
        scriviFile(glb, "[Fatturazione]\nFatturazioneCentralizzata=1\nRagioneSociale=Studio Associato\n");

        TfrmPrincipale p;
        PreferenzeDallArchivioMancante([&](QWidget *f) {
            Figlio<QLineEdit>(f, "edArchivi")->setText(altrove.path());
            // The login callback is registered before Conferma, because confirming a valid folder
            // goes straight on to the login. Annulla there makes Avvia return false.
            QuandoAppare(QStringLiteral("frmLogin"), [](QWidget *login) { Figlio<QPushButton>(login, "btAnnulla")->click(); });
            Figlio<QPushButton>(f, "btConferma")->click();
        });
        QVERIFY(!p.Avvia({}));   // the login was left
        // The folder is applied at once: it is in Config, in the ini and in the connection folder.
        // GlobalConfig takes RagioneSociale from the ini inside that folder.
        QCOMPARE(Config->Archivi, altrove.path());
        QCOMPARE(archivioNelIni(), altrove.path());
        QCOMPARE(frmDatiStile->CartellaConnessioni(), altrove.path());
        // The other archive's invoicing data are untouched, and now in use.
        IniFile ini(glb);
        QCOMPARE(ini.readString(QStringLiteral("Fatturazione"), QStringLiteral("RagioneSociale")),
                 QStringLiteral("Studio Associato"));
        QVERIFY(ini.readBool(QStringLiteral("Fatturazione"), QStringLiteral("FatturazioneCentralizzata")));
        QCOMPARE(GlobalConfig->RagioneSociale, QStringLiteral("Studio Associato"));
        QVERIFY2(avvio.risposte().testi().isEmpty(), qPrintable(avvio.risposte().testi().join(" | ")));
    }

    void nuovaCartellaMentreConnesso()
    {
        ArchivioTemporaneo a(0);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        QTemporaryDir nuova;
        scriviFile(nuova.filePath(QStringLiteral("Standards.db")));
        const QString inUso = Config->Archivi;

        TfrmImpostazioni f;
        f.show();
        Figlio<QLineEdit>(&f, "edArchivi")->setText(nuova.path());
        Figlio<QPushButton>(&f, "btConferma")->click();
        QVERIFY(!f.isVisible());
        QVERIFY(f.Confermato());
        // Confirming while connected shows one mtConferma notice and writes only the ini.
        QCOMPARE(a.risposte().testi(), QStringList{QStringLiteral("Le impostazioni saranno effettive al prossimo avvio del programma")});
        QCOMPARE(a.risposte().mostrati().first().tipo, int(mtConferma));
        QCOMPARE(archivioNelIni(), nuova.path());
        // Both the in-memory config and CartellaArchivi() stay on the folder in use until the next
        // start.
        QCOMPARE(Config->Archivi, inUso);
        QCOMPARE(CartellaArchivi(), inUso);

        // Opened again, the form shows the folder of the next start; going back to
        // the folder in use cancels the change.
        a.risposte().azzera();
        // A new form reads the ini's folder, not Config->Archivi.
        TfrmImpostazioni g;
        g.show();
        QCOMPARE(Figlio<QLineEdit>(&g, "edArchivi")->text(), nuova.path());
        Figlio<QLineEdit>(&g, "edArchivi")->setText(inUso);
        Figlio<QPushButton>(&g, "btConferma")->click();
        QVERIFY(!g.isVisible());
        // Going back to the folder in use shows no notice and restores it in the ini.
        QVERIFY(a.risposte().testi().isEmpty());
        QCOMPARE(archivioNelIni(), inUso);
        QCOMPARE(Config->Archivi, inUso);
    }

    // The archive on a PostgreSQL server: the settings keep the server without any
    // password, "Crea archivio sul server" builds the archive there from the
    // installation's empty one, a second time it is refused as not empty; a missing
    // database name is asked for.
    void archivioSulServer()
    {
        // Skipped when the suite already runs on the server, since the test starts from a local
        // archive.
        if (ServerProva::SuServer())
            QSKIP("la prova parte da un archivio locale e porta l'archivio sul server");
        RICHIEDI_SERVER();
        ServerProva &server = ServerProva::Istanza();
        const QString database = server.NuovoDatabase();
        QVERIFY2(!database.isEmpty(), qPrintable(server.motivo()));
        ArchivioTemporaneo a(0);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        // The installation's empty archive is the one the build wrote.
        qputenv("VELMORA_ARCHIVIO_VUOTO", qgetenv("VELMORA_BUILD_DIR") + "/Archivio Vuoto");
        auto ripristina = qScopeGuard([] { qunsetenv("VELMORA_ARCHIVIO_VUOTO"); });

        TfrmImpostazioni f;
        f.show();
        // The host field stays disabled until the PostgreSQL option is checked.
        QVERIFY(!Figlio<QLineEdit>(&f, "edServerHost")->isEnabled());
        Figlio<QRadioButton>(&f, "rbServerPostgreSQL")->setChecked(true);
        Figlio<QLineEdit>(&f, "edServerHost")->setText(server.host());
        Figlio<QSpinBox>(&f, "seServerPorta")->setValue(server.porta());
        Figlio<QLineEdit>(&f, "edServerUtente")->setText(server.utente());
        // The first attempt has no database name, so only the request for database and user is
        // shown.
        Figlio<QPushButton>(&f, "btCreaArchivioServer")->click();
        QCOMPARE(a.risposte().testi(), QStringList{QStringLiteral("Indicare il database e l'utente del server PostgreSQL.")});

        a.risposte().azzera();
        Figlio<QLineEdit>(&f, "edServerDatabase")->setText(database);
        // The second attempt must produce exactly one mtInformazione message. It reports matching
        // table counts and signatures and names the role "<database>_postazioni".
        Figlio<QPushButton>(&f, "btCreaArchivioServer")->click();
        QCOMPARE(a.risposte().mostrati().size(), 1);
        QVERIFY2(a.risposte().mostrati().first().tipo == int(mtInformazione), qPrintable(a.risposte().testi().join('|')));
        QVERIFY(a.risposte().testi().first().contains(QStringLiteral("conteggi e firme delle tabelle uguali")));
        // The workstations' role comes with the archive.
        QVERIFY2(a.risposte().testi().first().contains(QStringLiteral("È stato creato il ruolo \"%1_postazioni\"").arg(database)),
                 qPrintable(a.risposte().testi().first()));
        a.risposte().azzera();
        // A third attempt on the same database is refused with an mtErrore message naming it.
        Figlio<QPushButton>(&f, "btCreaArchivioServer")->click();
        QCOMPARE(a.risposte().mostrati().first().tipo, int(mtErrore));
        QVERIFY(a.risposte().testi().first().contains(database));

        a.risposte().azzera();
        Figlio<QPushButton>(&f, "btConferma")->click();
        QVERIFY(!f.isVisible());
        QCOMPARE(a.risposte().testi(), QStringList{QStringLiteral("Le impostazioni saranno effettive al prossimo avvio del programma")});
        // A fresh TConfig is read back from the file to check what was stored. The raw ini must
        // not contain "Password" in any letter case.
        TConfig letto;
        letto.Leggi();
        QCOMPARE(letto.TipoArchivio, TConfig::ServerPostgreSQL);
        QCOMPARE(letto.ServerDatabase, database);
        QCOMPARE(letto.ServerPorta, server.porta());
        QFile ini(Config->NomeFile());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(!QString::fromUtf8(ini.readAll()).contains(QStringLiteral("Password"), Qt::CaseInsensitive));
    }

    void paginaGenerali_data()
    {
        // tipo is passed to ArchivioTemporaneo. pagina is the tab index expected after asking for
        // tab 1, and rifiutata says whether the refusal message appears.
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("pagina");
        QTest::addColumn<bool>("rifiutata");
        QTest::newRow("amministratore") << 0 << 1 << false;
        QTest::newRow("medico") << 1 << 0 << true;
        QTest::newRow("segretaria") << 2 << 0 << true;
    }
    void paginaGenerali()
    {
        QFETCH(int, tipo);
        QFETCH(int, pagina);
        QFETCH(bool, rifiutata);
        ArchivioTemporaneo a(tipo);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmImpostazioni f;
        f.show();
        auto *pagine = Figlio<QTabWidget>(&f, "pcPagine");
        // Tab 1 is visible for every user type; only type 0 is allowed to switch to it.
        QVERIFY(pagine->isTabVisible(1));
        pagine->setCurrentIndex(1);
        QCOMPARE(pagine->currentIndex(), pagina);
        QCOMPARE(a.risposte().testi(),
                 rifiutata ? QStringList{QStringLiteral("Le impostazioni generali possono essere modificate solo "
                                                        "dall'ammiistratore.")}
                           : QStringList());
    }

    void fatturazione_data()
    {
        QTest::addColumn<QString>("ragioneSociale");
        QTest::addColumn<QString>("piva");
        QTest::addColumn<bool>("completa");
        // A partita IVA made of two spaces is treated as missing, just like an empty ragione
        // sociale.
        QTest::newRow("manca la ragione sociale") << "" << "01234567890" << false;
        QTest::newRow("manca la partita IVA") << "Studio Verdi" << "  " << false;
        QTest::newRow("completa") << "Studio Verdi" << "01234567890" << true;
    }
    void fatturazione()
    {
        QFETCH(QString, ragioneSociale);
        QFETCH(QString, piva);
        QFETCH(bool, completa);
        ArchivioTemporaneo a(0);
        QVERIFY2(a.pronto(), qPrintable(a.errore()));
        TfrmImpostazioni f;
        f.show();
        Figlio<QTabWidget>(&f, "pcPagine")->setCurrentIndex(1);
        Figlio<QCheckBox>(&f, "cbFatturazioneCentralizzata")->setChecked(true);
        Figlio<QLineEdit>(&f, "edRagioneSociale")->setText(ragioneSociale);
        Figlio<QLineEdit>(&f, "edIndirizzo")->setText(QStringLiteral("Via Roma"));
        Figlio<QLineEdit>(&f, "edPIVA")->setText(piva);
        Figlio<QLineEdit>(&f, "edComune")->setText(QStringLiteral("Bologna"));
        Figlio<QPushButton>(&f, "btConferma")->click();

        // GlobalConfig->NomeFile() names the invoicing ini the form wrote on Conferma.
        IniFile ini(GlobalConfig->NomeFile());
        // Incomplete data keep the form open with one message, and nothing is written, so the name
        // is empty and the flag false.
        QCOMPARE(f.isVisible(), !completa);
        QCOMPARE(a.risposte().testi(),
                 completa ? QStringList() : QStringList{QStringLiteral("I dati di fatturazione non sono completi.")});
        QCOMPARE(ini.readString(QStringLiteral("Fatturazione"), QStringLiteral("RagioneSociale")),
                 completa ? ragioneSociale : QString());
        QCOMPARE(ini.readBool(QStringLiteral("Fatturazione"), QStringLiteral("FatturazioneCentralizzata")), completa);
        // An IDComune above zero is written only when the data are complete, and it equals the id
        // Comuni finds for "Bologna".
        QCOMPARE(ini.readInteger(QStringLiteral("Fatturazione"), QStringLiteral("IDComune")) > 0, completa);
        if (completa)
            QCOMPARE(Comuni().TrovaComune(QStringLiteral("Bologna"))->IDComune, GlobalConfig->IDComune);
    }

    void invioNellaCartellaSfoglia()
    {
        AvvioTemporaneo avvio(false);
        QVERIFY(avvio.pronto());
        QTemporaryDir scelta;
        TfrmImpostazioni f;
        f.show();
        auto *cartella = Figlio<QLineEdit>(&f, "edArchivi");
        cartella->setText(scelta.path());
        QString iniziale;
        // Return in the folder field opens the folder picker at the typed folder. Confirming the
        // picker returns the same path.
        QuandoAppare(QStringLiteral("frmCercaCartella"), [&](QWidget *picker) {
            iniziale = static_cast<TfrmCercaCartella *>(picker)->CartellaScelta();
            Figlio<QPushButton>(picker, "btConferma")->click();
        });
        QTest::keyClick(cartella, Qt::Key_Return);
        QCOMPARE(iniziale, scelta.path());
        // The settings form stays open and unconfirmed after browsing.
        QVERIFY(f.isVisible());   // browsing is not confirming
        QVERIFY(!f.Confermato());
        QCOMPARE(cartella->text(), scelta.path());
        // The folder differs from the one loaded when the form opened, so closing asks to save; No
        // closes without writing.
        avvio.risposte().rispondi(QStringLiteral("Vuoi Salvare le modifiche ?"), mrNo);
        f.close();
        QCOMPARE(avvio.risposte().testi(), QStringList{QStringLiteral("Vuoi Salvare le modifiche ?")});
    }

    void chiusuraConCartellaModificata_data()
    {
        QTest::addColumn<int>("risposta");
        QTest::addColumn<bool>("aperta");
        QTest::addColumn<bool>("salvata");
        // Yes writes the ini and closes, No closes without writing, Cancel keeps the form open.
        QTest::newRow("si") << int(mrYes) << false << true;
        QTest::newRow("no") << int(mrNo) << false << false;
        QTest::newRow("annulla") << int(mrCancel) << true << false;
    }
    void chiusuraConCartellaModificata()
    {
        QFETCH(int, risposta);
        QFETCH(bool, aperta);
        QFETCH(bool, salvata);
        AvvioTemporaneo avvio(false);
        QVERIFY(avvio.pronto());
        QTemporaryDir nuova;
        // The empty Standards.db makes the typed folder acceptable when Yes saves it.
        scriviFile(nuova.filePath(QStringLiteral("Standards.db")));
        avvio.risposte().rispondi(QStringLiteral("Vuoi Salvare le modifiche ?"), risposta);
        TfrmImpostazioni f;
        f.show();
        auto *cartella = Figlio<QLineEdit>(&f, "edArchivi");
        cartella->clear();
        // The folder is typed one key at a time after the field is cleared, and it differs from
        // the loaded one, so close() asks the question.
        QTest::keyClicks(cartella, nuova.path());
        f.close();
        QCOMPARE(avvio.risposte().testi(), QStringList{QStringLiteral("Vuoi Salvare le modifiche ?")});
        QCOMPARE(f.isVisible(), aperta);
        QCOMPARE(f.Confermato(), salvata);
        // The Archivi key stays empty unless Yes was answered, since this start-up had written no
        // folder before.
        QCOMPARE(archivioNelIni(), salvata ? nuova.path() : QString());
    }
};

QTEST_MAIN(TestUImpostazioni)
#include "tst_UImpostazioni.moc"
