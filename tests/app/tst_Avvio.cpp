#include "app/Avvio.h"
#include "app/UPrincipale.h"
#include "core/IniFile.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "data/ArchivioVuoto.h"
#include "data/UDatiStile.h"
#include "support/AmbienteTest.h"
#include "support/Modale.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

// The start of the program when the archive folder of the settings holds no
// archive: the user is told and decides; nothing is replaced behind the user's back.
namespace {
QString archivioCostruito() { return qEnvironmentVariable("VELMORA_BUILD_DIR") + QStringLiteral("/Archivio Vuoto"); }
QString sezione() { return QStringLiteral("Impostazioni"); }

// A program started once before: its settings file names the archive folder.
class AvvioConImpostazioni
{
public:
    explicit AvvioConImpostazioni(const QString &archivi)
    {
        ImpostaPercorsoEseguibile(QStringLiteral("/opt/velmora/velmora-kestral"));
        qputenv("VELMORA_ARCHIVIO_VUOTO", archivioCostruito().toLocal8Bit());
        QDir().mkpath(CartellaUtente());
        IniFile ini(CartellaUtente() + QLatin1Char('/') + NomeFileImpostazioni());
        ini.writeString(sezione(), QStringLiteral("Archivi"), archivi);
        ini.writeInteger(sezione(), QStringLiteral("IDUltimoUtente"), 1);
        m_scritto = ini.save();
    }
    ~AvvioConImpostazioni()
    {
        if (frmDatiStile) {
            frmDatiStile->ChiudiConnessioni();
            delete frmDatiStile;
            frmDatiStile = nullptr;
        }
        TerminaProcesso();
        qunsetenv("VELMORA_ARCHIVIO_VUOTO");
        IDMedicoCorrente = 1;
        TipoUtente = 0;
    }
    // The program's own start up to the main window's.
    bool avvia()
    {
        const bool pronto = m_scritto && InizializzaProcesso() && !InstallaArchivioVuotoSeManca();
        m_risposte.azzera();   // no printer on a test machine
        return pronto;
    }
    RispostaMessaggi &risposte() { return m_risposte; }
    QString archiviNelFile() const
    {
        return IniFile(Config->NomeFile()).readString(sezione(), QStringLiteral("Archivi"));
    }

private:
    AmbienteTemporaneo m_ambiente;
    RispostaMessaggi m_risposte;
    bool m_scritto = false;
};

QString testo(QWidget *form) { return Figlio<QLabel>(form, "lbMessaggio")->text(); }
// The start got as far as opening the archive (the login comes right after).
bool archivioAperto() { return QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica, false).isOpen(); }
}

class TestAvvio : public QObject
{
    Q_OBJECT
private slots:
    void archivioMancante_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("spiegazione");
        QTest::newRow("disco scollegato") << "scollegato" << "non è raggiungibile";
        QTest::newRow("percorso letto male") << "letto male" << "non è raggiungibile";
        QTest::newRow("cartella svuotata") << "svuotata" << "non c'è l'archivio clinico";
        QTest::newRow("cartella predefinita sparita") << "predefinita" << "non è raggiungibile";
    }
    // Whatever the reason, the start says which folder is missing and changes nothing:
    // no empty archive, no other folder in the settings, no login with the initial password.
    void archivioMancante()
    {
        QFETCH(QString, caso);
        QFETCH(QString, spiegazione);
        QTemporaryDir altrove;
        QString cartella = altrove.path() + QStringLiteral("/Rete/Archivi Studio");
        if (caso == QLatin1String("letto male"))
            cartella = altrove.path() + QStringLiteral("/Studio CittÃ\u00a0 Alta/Archivi");   // "Città" read in the wrong encoding
        if (caso == QLatin1String("svuotata"))
            QVERIFY(QDir().mkpath(cartella));
        AvvioConImpostazioni avvio(caso == QLatin1String("predefinita") ? QString() : cartella);
        RispostaMessaggi &risposte = avvio.risposte();
        QVERIFY(avvio.avvia());
        if (caso == QLatin1String("predefinita"))
            cartella = CartellaArchiviPredefinita();
        QCOMPARE(Config->Archivi, cartella);
        QVERIFY(!QFileInfo::exists(CartellaArchiviPredefinita() + QStringLiteral("/CartellaClinica.db")));

        TfrmPrincipale p;
        QString mostrato;
        QuandoAppare(QStringLiteral("frmArchivioMancante"), [&](QWidget *f) {
            mostrato = testo(f);
            Figlio<QPushButton>(f, "btEsci")->click();
        });
        QVERIFY(!p.Avvia({}));
        QVERIFY2(mostrato.contains(QDir::toNativeSeparators(cartella)), qPrintable(mostrato));
        QVERIFY(mostrato.contains(spiegazione));
        QVERIFY(!archivioAperto());
        QVERIFY(risposte.mostrato(QStringLiteral("Impossibile trovare gli archivi, l'applicazione non può continuare!")));
        QVERIFY(!ContieneArchivio(CartellaArchiviPredefinita()));
        QCOMPARE(avvio.archiviNelFile(), caso == QLatin1String("predefinita") ? QString() : cartella);
    }

    // The share comes back: "Riprova" finds it and the start goes on with it.
    void riprova()
    {
        QTemporaryDir altrove;
        const QString cartella = altrove.path() + QStringLiteral("/Rete/Archivi Studio");
        AvvioConImpostazioni avvio(cartella);
        RispostaMessaggi &risposte = avvio.risposte();
        QVERIFY(avvio.avvia());
        TfrmPrincipale p;
        QuandoAppare(QStringLiteral("frmLogin"), [](QWidget *login) { Figlio<QPushButton>(login, "btAnnulla")->click(); });
        QuandoAppare(QStringLiteral("frmArchivioMancante"), [&](QWidget *f) {
            Figlio<QPushButton>(f, "btRiprova")->click();
            QVERIFY(risposte.mostrato(QStringLiteral("L'archivio non è ancora raggiungibile")));
            QVERIFY(f->isVisible());
            // The disk is connected.
            QVERIFY(CopiaArchivioVuoto(archivioCostruito(), cartella, nullptr));
            Figlio<QPushButton>(f, "btRiprova")->click();
        });
        QVERIFY(!p.Avvia({}));   // the login was left with "Annulla"
        QCOMPARE(Config->Archivi, cartella);
        QCOMPARE(QDir::cleanPath(frmDatiStile->CartellaConnessioni()), QDir::cleanPath(cartella));
        QCOMPARE(avvio.archiviNelFile(), cartella);
        QVERIFY(!ContieneArchivio(CartellaArchiviPredefinita()));
    }

    void nuovoArchivio_data()
    {
        QTest::addColumn<int>("risposta");
        QTest::newRow("confermato") << int(mrYes);
        QTest::newRow("ripensato") << int(mrNo);
    }
    // A new empty archive only on the user's explicit request, in the default folder;
    // only then the settings name it.
    void nuovoArchivio()
    {
        QFETCH(int, risposta);
        QTemporaryDir altrove;
        const QString cartella = altrove.path() + QStringLiteral("/Rete/Archivi Studio");
        AvvioConImpostazioni avvio(cartella);
        RispostaMessaggi &risposte = avvio.risposte();
        risposte.rispondi(QStringLiteral("Creare il nuovo archivio?"), risposta);
        QVERIFY(avvio.avvia());
        const bool creato = risposta == mrYes;
        TfrmPrincipale p;
        QString password;
        if (creato)
            QuandoAppare(QStringLiteral("frmLogin"), [&](QWidget *f) {
                password = Figlio<QLineEdit>(f, "edPassword")->text();
                Figlio<QPushButton>(f, "btAnnulla")->click();
            });
        QuandoAppare(QStringLiteral("frmArchivioMancante"), [&](QWidget *f) {
            Figlio<QPushButton>(f, "btNuovoArchivio")->click();
            if (f->isVisible())
                Figlio<QPushButton>(f, "btEsci")->click();
        });
        QVERIFY(!p.Avvia({}));
        const QString domanda = risposte.testi().value(0);
        QVERIFY2(domanda.contains(QDir::toNativeSeparators(CartellaArchiviPredefinita())), qPrintable(domanda));
        QVERIFY(domanda.contains(QStringLiteral("\"%1\" non viene toccato").arg(QDir::toNativeSeparators(cartella))));
        QCOMPARE(archivioAperto(), creato);
        QCOMPARE(QFileInfo::exists(CartellaArchiviPredefinita() + QStringLiteral("/CartellaClinica.db")), creato);
        QCOMPARE(Config->Archivi, creato ? CartellaArchiviPredefinita() : cartella);
        QCOMPARE(avvio.archiviNelFile(), creato ? CartellaArchiviPredefinita() : cartella);
        if (creato)
            QCOMPARE(password, QStringLiteral("tulipano"));   // a new archive starts as a first start does
    }

    // The archive was moved: the user names its new folder in the preferences.
    void scegliCartella()
    {
        QTemporaryDir altrove;
        const QString vecchia = altrove.path() + QStringLiteral("/Vecchio disco/Archivi");
        const QString nuova = altrove.path() + QStringLiteral("/Nuovo disco/Archivi");
        QVERIFY(CopiaArchivioVuoto(archivioCostruito(), nuova, nullptr));
        AvvioConImpostazioni avvio(vecchia);
        RispostaMessaggi &risposte = avvio.risposte();
        QVERIFY(avvio.avvia());
        TfrmPrincipale p;
        bool login = false;
        QString mostrataNellePreferenze;
        QuandoAppare(QStringLiteral("frmLogin"), [&](QWidget *f) {
            login = true;
            Figlio<QPushButton>(f, "btAnnulla")->click();
        });
        QuandoAppare(QStringLiteral("frmArchivioMancante"), [&](QWidget *f) {
            QuandoAppare(QStringLiteral("frmImpostazioni"), [&](QWidget *impostazioni) {
                auto *casella = Figlio<QLineEdit>(impostazioni, "edArchivi");
                mostrataNellePreferenze = casella->text();
                casella->setText(nuova);
                Figlio<QPushButton>(impostazioni, "btConferma")->click();
            });
            Figlio<QPushButton>(f, "btScegliCartella")->click();
        });
        QVERIFY(!p.Avvia({}));
        QCOMPARE(mostrataNellePreferenze, vecchia);
        QVERIFY(login);
        QCOMPARE(Config->Archivi, nuova);
        QCOMPARE(avvio.archiviNelFile(), nuova);
        QVERIFY(!ContieneArchivio(CartellaArchiviPredefinita()));
    }
};

QTEST_MAIN(TestAvvio)
#include "tst_Avvio.moc"
