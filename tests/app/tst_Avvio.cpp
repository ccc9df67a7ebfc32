/*
 * Drives the program's start against prepared archive folders and checks both what the user is
 * shown and what is left on disk. AvvioConImpostazioni writes a settings file naming the archive
 * folder and runs the process start. Its destructor puts the shared globals back. RispostaMessaggi
 * records message boxes and supplies answers given in advance. Each test then lets
 * TfrmPrincipale::Avvia or AvviaArchivio run, while QuandoAppare handlers press buttons on the
 * forms as they appear. The cases are a missing folder, retry, a new archive, a moved folder, file
 * modes, restore from safety copies, damaged reference files and a read-only archive.
 */
#include "app/Avvio.h"
#include "app/CrashHandler.h"
#include "app/UPrincipale.h"
#include "core/IniFile.h"
#include "core/Orologio.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "data/ArchivioVuoto.h"
#include "data/ControlloArchivio.h"
#include "data/UDatiStile.h"
#include "modules/documents/Certificati.h"
#include "support/AmbienteTest.h"
#include "support/Modale.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// The start of the program when the archive folder of the settings holds no
// archive: the user is told and decides; nothing is replaced behind the user's back.
namespace {
// The empty archive built with the program, found under the build folder named in the environment;
// tests copy it to make a real archive.
QString archivioCostruito() { return qEnvironmentVariable("VELMORA_BUILD_DIR") + QStringLiteral("/Archivio Vuoto"); }
QString sezione() { return QStringLiteral("Impostazioni"); }

// A program started once before: its settings file names the archive folder.
class AvvioConImpostazioni
{
public:
    explicit AvvioConImpostazioni(const QString &archivi)
    {
        // A fixed executable path, so anything derived from it does not depend on where the test
        // binary lives.
        ImpostaPercorsoEseguibile(QStringLiteral("/opt/velmora/velmora-kestral"));
        // Set for the object's whole life and unset in the destructor.
        qputenv("VELMORA_ARCHIVIO_VUOTO", archivioCostruito().toLocal8Bit());
        QDir().mkpath(CartellaUtente());
        // Members are constructed before this body runs, m_ambiente first, so it already exists
        // when the user folder is created and the settings are written there.
        IniFile ini(CartellaUtente() + QLatin1Char('/') + NomeFileImpostazioni());
        ini.writeString(sezione(), QStringLiteral("Archivi"), archivi);
        ini.writeInteger(sezione(), QStringLiteral("IDUltimoUtente"), 1);
        // A failed save is kept, and avvia() then answers false.
        m_scritto = ini.save();
    }
    ~AvvioConImpostazioni()
    {
        // The start may have created the data object; its connections are closed before it is
        // deleted, and the global pointer is cleared so the next test starts without one.
        if (frmDatiStile) {
            frmDatiStile->ChiudiConnessioni();
            delete frmDatiStile;
            frmDatiStile = nullptr;
        }
        // The process state is torn down and the two globals return to fixed values, 1 and 0.
        TerminaProcesso();
        qunsetenv("VELMORA_ARCHIVIO_VUOTO");
        IDMedicoCorrente = 1;
        TipoUtente = 0;
    }
    // The program's own start up to the main window's.
    bool avvia()
    {
        // All three must hold: settings written, process initialised, and
        // InstallaArchivioVuotoSeManca answering false for the folder the settings name.
        const bool pronto = m_scritto && InizializzaProcesso() && !InstallaArchivioVuotoSeManca();
        // Cleared after the start, so the messages the tests inspect come from the steps after it.
        m_risposte.azzera();   // no printer on a test machine
        return pronto;
    }
    RispostaMessaggi &risposte() { return m_risposte; }
    QString archiviNelFile() const
    {
        // Reads the file on disk again rather than Config's fields, so it checks what was saved,
        // not only what is held in memory.
        return IniFile(Config->NomeFile()).readString(sezione(), QStringLiteral("Archivi"));
    }

private:
    AmbienteTemporaneo m_ambiente;
    RispostaMessaggi m_risposte;
    bool m_scritto = false;
};

QString testo(QWidget *form) { return Figlio<QLabel>(form, "lbMessaggio")->text(); }
int permessi(const QString &percorso)
{
    struct stat s{};
    // Only the nine permission bits, or -1 if stat fails; stat follows symbolic links to their
    // target.
    return ::stat(QFile::encodeName(percorso).constData(), &s) == 0 ? int(s.st_mode & 0777) : -1;
}
// Sets the mode directly, whatever the process umask is.
void rendiLeggibile(const QString &percorso, int modo) { ::chmod(QFile::encodeName(percorso).constData(), mode_t(modo)); }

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
        // Three causes share one explanation; only an existing but empty folder says that the
        // clinical archive itself is missing.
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
        // Only this case creates the folder, empty, so the start finds the folder but no archive
        // in it.
        if (caso == QLatin1String("svuotata"))
            QVERIFY(QDir().mkpath(cartella));
        // An empty Archivi entry leaves the folder to the start, and that case then expects
        // CartellaArchiviPredefinita().
        AvvioConImpostazioni avvio(caso == QLatin1String("predefinita") ? QString() : cartella);
        RispostaMessaggi &risposte = avvio.risposte();
        // The start itself succeeds; the missing archive surfaces only in TfrmPrincipale::Avvia
        // below.
        QVERIFY(avvio.avvia());
        if (caso == QLatin1String("predefinita"))
            cartella = CartellaArchiviPredefinita();
        QCOMPARE(Config->Archivi, cartella);
        QVERIFY(!QFileInfo::exists(CartellaArchiviPredefinita() + QStringLiteral("/CartellaClinica.db")));

        TfrmPrincipale p;
        QString mostrato;
        // Runs when the form appears during Avvia: it keeps the message and leaves with Esci, so
        // Avvia answers false.
        QuandoAppare(QStringLiteral("frmArchivioMancante"), [&](QWidget *f) {
            mostrato = testo(f);
            Figlio<QPushButton>(f, "btEsci")->click();
        });
        QVERIFY(!p.Avvia({}));
        // The folder is shown with native separators.
        QVERIFY2(mostrato.contains(QDir::toNativeSeparators(cartella)), qPrintable(mostrato));
        QVERIFY(mostrato.contains(spiegazione));
        QVERIFY(!archivioAperto());
        QVERIFY(risposte.mostrato(QStringLiteral("Impossibile trovare gli archivi, l'applicazione non può continuare!")));
        QVERIFY(!ContieneArchivio(CartellaArchiviPredefinita()));
        // The settings still name the same folder, or nothing in the default case: the start did
        // not rewrite them.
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
        // Annulla on the login makes Avvia answer false even after the archive is found, so the
        // state can be checked without logging in.
        QuandoAppare(QStringLiteral("frmLogin"), [](QWidget *login) { Figlio<QPushButton>(login, "btAnnulla")->click(); });
        QuandoAppare(QStringLiteral("frmArchivioMancante"), [&](QWidget *f) {
            // The first Riprova, with nothing there yet, must keep the form open and show a
            // message; the second, after the copy, lets the start go on.
            Figlio<QPushButton>(f, "btRiprova")->click();
            QVERIFY(risposte.mostrato(QStringLiteral("L'archivio non è ancora raggiungibile")));
            QVERIFY(f->isVisible());
            // The disk is connected.
            QVERIFY(CopiaArchivioVuoto(archivioCostruito(), cartella, nullptr));
            Figlio<QPushButton>(f, "btRiprova")->click();
        });
        QVERIFY(!p.Avvia({}));   // the login was left with "Annulla"
        QCOMPARE(Config->Archivi, cartella);
        // cleanPath on both sides, so redundant separators don't affect the comparison.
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
        // Answered in advance; the question is the first message recorded and is read below.
        risposte.rispondi(QStringLiteral("Creare il nuovo archivio?"), risposta);
        QVERIFY(avvio.avvia());
        const bool creato = risposta == mrYes;
        TfrmPrincipale p;
        QString password;
        // A login appears only when the archive was created.
        if (creato)
            QuandoAppare(QStringLiteral("frmLogin"), [&](QWidget *f) {
                password = Figlio<QLineEdit>(f, "edPassword")->text();
                Figlio<QPushButton>(f, "btAnnulla")->click();
            });
        QuandoAppare(QStringLiteral("frmArchivioMancante"), [&](QWidget *f) {
            Figlio<QPushButton>(f, "btNuovoArchivio")->click();
            // A refusal leaves the form open, so Esci ends the start; after a confirmed creation
            // the form is already closed.
            if (f->isVisible())
                Figlio<QPushButton>(f, "btEsci")->click();
        });
        QVERIFY(!p.Avvia({}));
        const QString domanda = risposte.testi().value(0);
        QVERIFY2(domanda.contains(QDir::toNativeSeparators(CartellaArchiviPredefinita())), qPrintable(domanda));
        // The question names the folder of the new archive and says that the folder in the
        // settings is left as it is.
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
        // Only the new folder holds an archive; the settings still name the old one, which does
        // not exist.
        QVERIFY(CopiaArchivioVuoto(archivioCostruito(), nuova, nullptr));
        AvvioConImpostazioni avvio(vecchia);
        QVERIFY(avvio.avvia());
        TfrmPrincipale p;
        bool login = false;
        QString mostrataNellePreferenze;
        QuandoAppare(QStringLiteral("frmLogin"), [&](QWidget *f) {
            login = true;
            Figlio<QPushButton>(f, "btAnnulla")->click();
        });
        QuandoAppare(QStringLiteral("frmArchivioMancante"), [&](QWidget *f) {
            // Registered inside the first handler, so it acts on the preferences opened by Scegli
            // cartella: it records the folder shown and confirms the new one.
            QuandoAppare(QStringLiteral("frmImpostazioni"), [&](QWidget *impostazioni) {
                auto *casella = Figlio<QLineEdit>(impostazioni, "edArchivi");
                mostrataNellePreferenze = casella->text();
                casella->setText(nuova);
                Figlio<QPushButton>(impostazioni, "btConferma")->click();
            });
            Figlio<QPushButton>(f, "btScegliCartella")->click();
        });
        QVERIFY(!p.Avvia({}));
        // The preferences start from the folder in the settings, so the user edits the path that
        // was not found.
        QCOMPARE(mostrataNellePreferenze, vecchia);
        // The login appearing shows that the start went on with the new folder.
        QVERIFY(login);
        QCOMPARE(Config->Archivi, nuova);
        QCOMPARE(avvio.archiviNelFile(), nuova);
        QVERIFY(!ContieneArchivio(CartellaArchiviPredefinita()));
    }

    // The archive, the settings and the crash reports that an older version left
    // readable by every local user become the user's alone at start; what the
    // program writes afterwards is private from the first byte.
    void fileRiservati()
    {
        QTemporaryDir altrove;
        const QString archivio = altrove.path() + QStringLiteral("/Archivi Studio");
        QVERIFY(CopiaArchivioVuoto(archivioCostruito(), archivio, nullptr));
        // A numbered backup beside the database and an empty global settings file, so files other
        // than the live databases are covered as well.
        QVERIFY(QFile::copy(archivio + QStringLiteral("/CartellaClinica.db"), archivio + QStringLiteral("/CartellaClinica_bak_3.db")));
        QFile glb(archivio + QStringLiteral("/VelmoraKestralGlb.ini"));
        QVERIFY(glb.open(QIODevice::WriteOnly));
        glb.close();
        AvvioConImpostazioni avvio(archivio);
        const QString impostazioni = CartellaUtente() + QStringLiteral("/VelmoraKestral.ini");
        // A crash report in the documents folder, present before the start.
        const QString rapporto = CartellaDocumenti() + QStringLiteral("/Bug Report 2024-01-01.txt");
        QVERIFY(QDir().mkpath(CartellaDocumenti()));
        QFile r(rapporto);
        QVERIFY(r.open(QIODevice::WriteOnly));
        r.close();
        QStringList vecchi = {impostazioni, rapporto, glb.fileName(), archivio + QStringLiteral("/CartellaClinica_bak_3.db")};
        for (const QString &f : FileArchivio())
            vecchi << archivio + QLatin1Char('/') + f;
        // Deep in the tree: pictures, results, filled certificates in Temp.
        QStringList cartelle = {CartellaUtente(), CartellaDocumenti(), archivio};
        for (const QString &f : {archivio + QStringLiteral("/Immagini/Foto Anagrafe/1_1.jpg"),
                                 archivio + QStringLiteral("/Esiti/Referti Testuali/Vecchi/1_1.rvf"),
                                 CartellaDocumenti() + QStringLiteral("/Temp/Certificato.rvf")}) {
            QVERIFY(QDir().mkpath(QFileInfo(f).path()));
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            vecchi << f;
            // Walks up from the file's folder until it meets a listed one; the three roots stop
            // the walk, so each folder in between is checked for 0700.
            for (QString c = QFileInfo(f).path(); !cartelle.contains(c); c = QFileInfo(c).path())
                cartelle << c;
        }
        // A link is neither followed nor changed: what it points to is not the archive's.
        const QString fuori = altrove.path() + QStringLiteral("/fuori.txt");
        QFile f(fuori);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The link lies inside the archive tree and points outside it; the final check reads the
        // target, since stat follows the link.
        QVERIFY(QFile::link(fuori, archivio + QStringLiteral("/Immagini/collegamento.txt")));
        // Everything is first opened to all readers, which is the state the start must narrow.
        for (const QString &f : vecchi + QStringList{fuori})
            rendiLeggibile(f, 0644);
        for (const QString &c : cartelle)
            rendiLeggibile(c, 0755);

        // The start and the opening of the archive together must bring folders to 0700 and files
        // to 0600.
        QVERIFY(avvio.avvia());
        QVERIFY(AvviaArchivio(nullptr));
        for (const QString &c : cartelle)
            QVERIFY2(permessi(c) == 0700, qPrintable(c));
        // The target keeps 0644, so the start did not follow the link.
        QCOMPARE(permessi(fuori), 0644);
        // The starting templates the archive lacked are written private.
        QVERIFY(QFileInfo::exists(Certificati::FileIntestazione()));
        vecchi << Certificati::FileIntestazione();
        // Every template written under the certificates folder during the start.
        for (QDirIterator it(CartellaCertificati(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            vecchi << it.next();
        // The databases in use have their journal files beside them, private as they are.
        for (const QString &f : {QStringLiteral("/CartellaClinica.db-wal"), QStringLiteral("/CartellaClinica.db-shm")})
            vecchi << archivio + f;
        // Old and newly written files alike must end at 0600; the failure message shows the mode
        // in octal.
        for (const QString &f : vecchi)
            QVERIFY2(permessi(f) == 0600, qPrintable(f + QStringLiteral(": %1").arg(permessi(f), 0, 8)));

        // Written from now on.
        QVERIFY(QFile::remove(impostazioni));
        QVERIFY(Config->Salva());
        QVERIFY(GlobalConfig->Salva());
        QVERIFY(CreaCartelleArchivio());
        // The start must have made a safety copy, so a newly written copy exists to check.
        QCOMPARE(frmDatiStile->CopiaSicurezzaAvvio().stato, EsitoCopiaSicurezza::Stato::Fatta);
        const QList<ControlloArchivio::Copia> copie = ControlloArchivio::Copie(archivio);
        QVERIFY(!copie.isEmpty());
        const QString nuovo = altrove.path() + QStringLiteral("/Nuovo");
        QVERIFY(CopiaArchivioVuoto(archivioCostruito(), nuovo, nullptr));
        // Newly written files: the recreated settings, the global settings, the newest safety
        // copy, a crash report written now, and each file of an archive just copied.
        QStringList nuovi = {impostazioni, glb.fileName(), copie.first().file,
                             CrashHandler::ScriviRapporto(QStringLiteral("prova"))};
        for (const QString &f : FileArchivio())
            nuovi << nuovo + QLatin1Char('/') + f;
        for (const QString &f : nuovi)
            QVERIFY2(permessi(f) == 0600, qPrintable(f + QStringLiteral(": %1").arg(permessi(f), 0, 8)));
        // Folders made after the start, including those from CreaCartelleArchivio, must be 0700.
        for (const QString &c : {nuovo, CartellaEsiti(), CartellaRefertiTestuali(), CartellaFotoAnagrafe()})
            QVERIFY2(permessi(c) == 0700, qPrintable(c));
    }

    void clinicoMancanteConCopie_data()
    {
        QTest::addColumn<int>("risposta");
        QTest::newRow("copia ripristinata") << int(mrYes);
        QTest::newRow("copia rifiutata") << int(mrNo);
    }
    // The folder is there, the clinical file is gone and its safety copies are beside
    // it: the newest sound copy is offered first, before the window of a missing archive.
    void clinicoMancanteConCopie()
    {
        QFETCH(int, risposta);
        const bool ripristinata = risposta == mrYes;
        QTemporaryDir altrove;
        const QString archivio = altrove.path() + QStringLiteral("/Archivi Studio");
        QVERIFY(CopiaArchivioVuoto(archivioCostruito(), archivio, nullptr));
        const QString clinico = archivio + QStringLiteral("/CartellaClinica.db");
        // Two safety copies named by time, a day apart; the later one is cut to 4096 bytes so it
        // is no longer sound, and the earlier one is expected to be offered.
        const QString buona = archivio + QLatin1Char('/') + ControlloArchivio::NomeCopia(QDateTime(QDate(2026, 12, 10), QTime(8, 0)));
        const QString rotta = archivio + QLatin1Char('/') + ControlloArchivio::NomeCopia(QDateTime(QDate(2026, 12, 11), QTime(8, 0)));
        QVERIFY(QFile::copy(clinico, buona) && QFile::copy(clinico, rotta) && QFile::resize(rotta, 4096));
        QVERIFY(QFile::remove(clinico));
        // The deleted file's log: replayed into the copy, it would damage it.
        QFile registro(clinico + QStringLiteral("-wal"));
        // A leftover log lies where the deleted database was.
        QVERIFY(registro.open(QIODevice::WriteOnly) && registro.write("il registro del file cancellato") > 0);
        registro.close();

        AvvioConImpostazioni avvio(archivio);
        RispostaMessaggi &risposte = avvio.risposte();
        // The restore question is answered in advance.
        risposte.rispondi(QStringLiteral("Ripristinare la copia di sicurezza?"), risposta);
        QVERIFY(avvio.avvia());
        // The clock is fixed so the name given to the set-aside log is known; it is reset as soon
        // as Avvia returns.
        Orologio::Imposta(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        TfrmPrincipale p;
        // After a restore the start reaches the login; without one it reaches the missing-archive
        // form and leaves with Esci.
        if (ripristinata)
            QuandoAppare(QStringLiteral("frmLogin"), [](QWidget *f) { Figlio<QPushButton>(f, "btAnnulla")->click(); });
        else
            QuandoAppare(QStringLiteral("frmArchivioMancante"), [](QWidget *f) { Figlio<QPushButton>(f, "btEsci")->click(); });
        QVERIFY(!p.Avvia({}));
        Orologio::Ripristina();
        const QString domanda = risposte.testi().value(0);
        // The question names the sound copy by date, time and file name, not the truncated later
        // one.
        QVERIFY2(domanda.contains(QStringLiteral("del 10/12/2026 alle 08:00 (\"%1\")").arg(QFileInfo(buona).fileName())),
                 qPrintable(domanda));
        QVERIFY(domanda.contains(QDir::toNativeSeparators(archivio)));
        QCOMPARE(archivioAperto(), ripristinata);
        QCOMPARE(QFileInfo::exists(clinico), ripristinata);
        // Both copies remain, whatever the answer.
        QCOMPARE(QFileInfo::exists(buona) && QFileInfo::exists(rotta), true);
        // On a restore the stale log is moved aside, under the damaged-file name for the fixed
        // clock plus "-wal".
        const QString registroAParte = archivio + QLatin1Char('/')
                                       + ControlloArchivio::NomeDanneggiato(QDateTime(QDate(2026, 12, 14), QTime(9, 0)))
                                       + QStringLiteral("-wal");
        QCOMPARE(QFileInfo::exists(registroAParte), ripristinata);
        if (ripristinata) {
            QVERIFY(risposte.mostrato(QStringLiteral("È stata ripristinata la copia di sicurezza del 10/12/2026 alle 08:00.")));
            // The restored database passes the integrity check and is private.
            QCOMPARE(ControlloArchivio::DifettoIntegrita(QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica)), QString());
            QCOMPARE(permessi(clinico), 0600);
        }
        QCOMPARE(avvio.archiviNelFile(), archivio);
    }

    void riferimentoDanneggiato_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("Standards") << "Standards.db";
        QTest::newRow("Lookups") << "Lookups.db";
        QTest::newRow("Farmaci") << "Farmaci.db";
    }
    // Damaged pages of a reference file stop the start with the file named, before
    // anything is written to it; out of time, the check is left and the start goes on.
    void riferimentoDanneggiato()
    {
        QFETCH(QString, file);
        QTemporaryDir altrove;
        const QString archivio = altrove.path() + QStringLiteral("/Archivi Studio");
        QVERIFY(CopiaArchivioVuoto(archivioCostruito(), archivio, nullptr));
        const QString percorso = archivio + QLatin1Char('/') + file;
        {
            // In its own scope, so the file is closed before its bytes are read back below.
            QFile f(percorso);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Counted in 4096-byte pages; with more than four, a middle one is overwritten: for 10
            // pages, page 5, at offset 20480.
            const qint64 pagine = f.size() / 4096;
            QVERIFY(pagine > 4);
            QVERIFY(f.seek(pagine / 2 * 4096) && f.write(QByteArray(4096, '\xAB')) == 4096);
        }
        QFile f(percorso);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The damaged bytes, kept to prove afterwards that the start wrote nothing to the file.
        const QByteArray prima = f.readAll();
        f.close();
        AvvioConImpostazioni avvio(archivio);
        RispostaMessaggi &risposte = avvio.risposte();
        QVERIFY(avvio.avvia());
        // The start must fail with exactly one message, naming the file.
        QVERIFY(!AvviaArchivio(nullptr));
        QCOMPARE(risposte.mostrati().size(), 1);
        const QString testo = risposte.mostrati().first().testo;
        QVERIFY2(testo.startsWith(QStringLiteral("Impossibile stabilire la connessione !\nIl file \"%1\" ")
                                      .arg(QDir::toNativeSeparators(percorso))),
                 qPrintable(testo));
        // The pages SQLite reads to open a file are whole: only a check of every page finds the damage.
        QVERIFY2(testo.contains(QStringLiteral("è danneggiato")) || testo.contains(QStringLiteral("la verifica ha trovato errori")),
                 qPrintable(testo));
        QVERIFY(testo.endsWith(QStringLiteral("Ripristinare il file da una copia di sicurezza (backup) dell'archivio.")));
        QVERIFY(!archivioAperto());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), prima);
        // No log file appeared beside it either.
        QVERIFY(!QFileInfo::exists(percorso + QStringLiteral("-wal")));

        QStringList nonVerificati;
        // With a deadline that has already expired, the check answers no error and lists the file
        // as not verified.
        QCOMPARE(ControlloArchivio::ControlloAvvio(archivio, QDeadlineTimer(0), &nonVerificati), QString());
        QVERIFY2(nonVerificati.contains(file), qPrintable(nonVerificati.join(", ")));
    }

    void archivioSolaLettura_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("file") << "file";
        QTest::newRow("cartella") << "cartella";
    }
    // An archive this user cannot write (a file or the folder of another user, a disk
    // mounted read-only) is named as such before it opens, not in SQLite's words.
    void archivioSolaLettura()
    {
        QFETCH(QString, caso);
        // Empty on the first run; set by the parent to the prepared archive when the test runs
        // again in the child process.
        const QString preparato = qEnvironmentVariable("VELMORA_PROVA_SOLA_LETTURA");
        if (preparato.isEmpty()) {
            // The administrator writes everywhere: the archive is prepared as it, partly
            // its own, and the test runs again in a child process as "nobody".
            if (::geteuid() != 0)
                QSKIP("Per preparare file di un altro utente servono i diritti di amministratore.");
            const passwd *nessuno = ::getpwnam("nobody");
            QVERIFY(nessuno);
            const uid_t uid = nessuno->pw_uid;
            const gid_t gid = nessuno->pw_gid;
            QTemporaryDir dir;
            // Opened for reading so the other account can reach the archive inside.
            rendiLeggibile(dir.path(), 0755);
            const QString archivio = dir.path() + QStringLiteral("/Archivi Studio");
            QVERIFY(CopiaArchivioVuoto(archivioCostruito(), archivio, nullptr));
            // The folder and each file in it go to the other account. Then one of them, the file
            // or the folder, goes back to root with 0644 or 0755, which that account can read but
            // not write.
            QVERIFY(::chown(QFile::encodeName(archivio).constData(), uid, gid) == 0);
            for (const QString &f : QDir(archivio).entryList(QDir::Files))
                QVERIFY(::chown(QFile::encodeName(archivio + QLatin1Char('/') + f).constData(), uid, gid) == 0);
            const QString nostro = caso == QLatin1String("file") ? archivio + QStringLiteral("/Standards.db") : archivio;
            QVERIFY(::chown(QFile::encodeName(nostro).constData(), 0, 0) == 0);
            rendiLeggibile(nostro, caso == QLatin1String("file") ? 0644 : 0755);
            QProcess figlio;
            QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
            ambiente.insert(QStringLiteral("VELMORA_PROVA_SOLA_LETTURA"), archivio);
            figlio.setProcessEnvironment(ambiente);
            figlio.setProcessChannelMode(QProcess::MergedChannels);
            // Runs in the child before exec. It drops supplementary groups, then the group, then
            // the user; after setuid the groups could no longer change. Any failure exits with
            // code 3.
            figlio.setChildProcessModifier([uid, gid] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                    ::_exit(3);
            });
            // The same test binary, asked to run only this test and the current data row.
            figlio.start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("archivioSolaLettura:") + QString::fromUtf8(QTest::currentDataTag())});
            // Waits up to 120 seconds; the child must exit with 0 and report this row as passed,
            // and its output becomes the failure message otherwise.
            QVERIFY(figlio.waitForFinished(120000));
            const QByteArray uscita = figlio.readAll();
            QVERIFY2(figlio.exitStatus() == QProcess::NormalExit && figlio.exitCode() == 0, uscita.constData());
            QVERIFY2(uscita.contains("PASS   : TestAvvio::archivioSolaLettura(" + QByteArray(QTest::currentDataTag()) + ")"),
                     uscita.constData());
            // The parent's part ends here; the checks below run only in the child.
            return;
        }
        AvvioConImpostazioni avvio(preparato);
        RispostaMessaggi &risposte = avvio.risposte();
        QVERIFY(avvio.avvia());
        QVERIFY(!AvviaArchivio(nullptr));
        QCOMPARE(risposte.mostrati().size(), 1);
        const QString testo = risposte.mostrati().first().testo;
        const QString atteso = caso == QLatin1String("file")
                                   ? QStringLiteral("Il file \"%1\" è di sola lettura").arg(QDir::toNativeSeparators(preparato + QStringLiteral("/Standards.db")))
                                   : QStringLiteral("La cartella dell'archivio \"%1\" è di sola lettura").arg(QDir::toNativeSeparators(preparato));
        QVERIFY2(testo.contains(atteso), qPrintable(testo));
        // The message is the program's own wording, not SQLite's.
        QVERIFY2(!testo.contains(QStringLiteral("unable to open")), qPrintable(testo));
        QVERIFY(!archivioAperto());
    }
};

QTEST_MAIN(TestAvvio)
#include "tst_Avvio.moc"
