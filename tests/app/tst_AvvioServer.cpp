// The start with the archive on a server that cannot be reached: the user may try
// again, correct the server's settings (with a connection test) or leave; the
// settings change only when the user confirms new ones.
#include "app/Avvio.h"
#include "app/UPrincipale.h"
#include "core/IniFile.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "data/UDatiStile.h"
#include "support/AmbienteTest.h"
#include "support/Modale.h"
#include "support/ServerProva.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace {
// Section name used for every key the fixture writes and reads, so the writer and portaNelFile()
// agree on it.
QString sezione() { return QStringLiteral("Impostazioni"); }

// A workstation set to an archive on the test server, at the given port.
class AvvioSulServer
{
public:
    // Builds the settings file before the process starts, so InizializzaProcesso finds an archive
    // of type server at the test server's host and user, with the given port and database.
    // m_ambiente and m_condivisa are members, so they are constructed before this body runs; the
    // settings file and shared folder are created with them already in place.
    AvvioSulServer(const QString &database, int porta)
    {
        ImpostaPercorsoEseguibile(QStringLiteral("/opt/velmora/velmora-kestral"));
        // Both folders must exist before the settings file is saved into the first and the second
        // is written as the archive folder.
        QDir().mkpath(CartellaUtente());
        QDir().mkpath(m_condivisa.path());
        IniFile ini(CartellaUtente() + QLatin1Char('/') + NomeFileImpostazioni());
        ini.writeString(sezione(), QStringLiteral("Archivi"), m_condivisa.path());
        ini.writeString(sezione(), QStringLiteral("TipoArchivio"), QStringLiteral("Server PostgreSQL"));
        ini.writeString(sezione(), QStringLiteral("ServerHost"), ServerProva::Istanza().host());
        ini.writeInteger(sezione(), QStringLiteral("ServerPorta"), porta);
        ini.writeString(sezione(), QStringLiteral("ServerDatabase"), database);
        ini.writeString(sezione(), QStringLiteral("ServerUtente"), ServerProva::Istanza().utente());
        ini.writeInteger(sezione(), QStringLiteral("IDUltimoUtente"), 1);
        // The save result is kept so avvia() can refuse to start without a settings file.
        m_scritto = ini.save();
    }
    // Teardown runs in this order: close the clinical record form's connections and free the
    // global form, end the process, then restore the global user ids so the next test starts from
    // the same values.
    ~AvvioSulServer()
    {
        if (frmDatiStile) {
            frmDatiStile->ChiudiConnessioni();
            delete frmDatiStile;
            frmDatiStile = nullptr;
        }
        TerminaProcesso();
        IDMedicoCorrente = 1;
        TipoUtente = 0;
    }
    // The && skips InizializzaProcesso when the file was not saved. The replies are cleared
    // afterwards, so messages shown during initialisation do not count in a test's checks.
    bool avvia()
    {
        const bool pronto = m_scritto && InizializzaProcesso();
        m_risposte.azzera();
        return pronto;
    }
    RispostaMessaggi &risposte() { return m_risposte; }
    // Reads the port back from the file that Config names, or 0 if the key is missing. Tests
    // therefore see what was persisted, not only the in-memory value.
    int portaNelFile() const { return IniFile(Config->NomeFile()).readInteger(sezione(), QStringLiteral("ServerPorta"), 0); }

private:
    AmbienteTemporaneo m_ambiente;
    QTemporaryDir m_condivisa;
    RispostaMessaggi m_risposte;
    bool m_scritto = false;
};

// The false argument looks the connection up without opening it, so the result tells whether the
// program itself opened the archive.
bool archivioAperto() { return QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica, false).isOpen(); }
// A port of the test server's folder where nothing listens.
constexpr int portaSpenta = 1;
}

// Each test starts against an unreachable port and answers the dialogs through QuandoAppare
// callbacks, which run when the named window appears during p.Avvia.
class TestAvvioServer : public QObject
{
    Q_OBJECT
private slots:
    // The server is down at start: "Riprova" says it still is; the address corrected in
    // "Impostazioni archivio…", tested with "Prova connessione" and confirmed opens it.
    void indirizzoCorretto()
    {
        RICHIEDI_SERVER();
        // A fresh database on the test server; an empty name means it could not be created, and
        // motivo() gives the reason.
        const QString database = ServerProva::Istanza().NuovoArchivio();
        QVERIFY2(!database.isEmpty(), qPrintable(ServerProva::Istanza().motivo()));
        AvvioSulServer avvio(database, portaSpenta);
        QVERIFY(avvio.avvia());
        TfrmPrincipale p;
        QString primo, dopoRiprova, prova;
        // Registered before Avvia. Once the archive opens, the login appears and is cancelled, so
        // Avvia returns false even though the archive is open.
        QuandoAppare(QStringLiteral("frmLogin"), [](QWidget *login) { Figlio<QPushButton>(login, "btAnnulla")->click(); });
        // The settings dialog's handler is registered inside this one, before btImpostazioni is
        // clicked, so it is ready when that dialog opens. "Riprova" fails again because the port
        // is still wrong, and the file must still hold the dead port.
        QuandoAppare(QStringLiteral("frmServerNonRaggiungibile"), [&](QWidget *f) {
            primo = Figlio<QLabel>(f, "lbMessaggio")->text();
            Figlio<QPushButton>(f, "btRiprova")->click();
            QVERIFY(f->isVisible());
            dopoRiprova = Figlio<QLabel>(f, "lbMessaggio")->text();
            QCOMPARE(avvio.portaNelFile(), portaSpenta);
            QuandoAppare(QStringLiteral("frmImpostazioniServer"), [&](QWidget *g) {
                // The dialog starts from the saved port and from TLS mode verify-full.
                QCOMPARE(Figlio<QSpinBox>(g, "seServerPorta")->value(), portaSpenta);
                QCOMPARE(Figlio<QComboBox>(g, "cbServerTLS")->currentData().toString(), QStringLiteral("verify-full"));
                // The connection test runs on the corrected port before confirming, and its
                // outcome label is captured.
                Figlio<QSpinBox>(g, "seServerPorta")->setValue(ServerProva::Istanza().porta());
                Figlio<QPushButton>(g, "btProvaConnessione")->click();
                prova = Figlio<QLabel>(g, "lbEsitoProva")->text();
                Figlio<QPushButton>(g, "btConferma")->click();
            });
            Figlio<QPushButton>(f, "btImpostazioni")->click();
        });
        QVERIFY(!p.Avvia({}));   // the login was left with "Annulla"
        QVERIFY2(primo.contains("il server non risponde") && primo.contains("Nessun dato è stato scritto"), qPrintable(primo));
        QVERIFY2(primo.contains("Le impostazioni non sono state modificate"), qPrintable(primo));
        QVERIFY2(dopoRiprova.contains("Ultimo tentativo"), qPrintable(dopoRiprova));
        QVERIFY2(prova.contains("Connessione riuscita"), qPrintable(prova));
        // The confirmed settings are both used and persisted: the archive is open, and the file
        // and Config both hold the server's port.
        QVERIFY(archivioAperto());
        QCOMPARE(avvio.portaNelFile(), ServerProva::Istanza().porta());
        QCOMPARE(Config->ServerPorta, ServerProva::Istanza().porta());
    }

    // Two rows: leave at once, or first open the settings, set the real port, test and cancel,
    // then leave.
    void esci_data()
    {
        QTest::addColumn<bool>("impostazioniAnnullate");
        QTest::newRow("subito") << false;
        QTest::newRow("dopo impostazioni annullate") << true;
    }

    // Leaving, also after changing the fields and cancelling, writes nothing.
    void esci()
    {
        QFETCH(bool, impostazioniAnnullate);
        RICHIEDI_SERVER();
        // "studio" is a database the test server does not have, so a connection test reaches the
        // server but fails.
        AvvioSulServer avvio(QStringLiteral("studio"), portaSpenta);
        QVERIFY(avvio.avvia());
        TfrmPrincipale p;
        QString prova;
        // btEsci is clicked in both rows. In the cancel row, the settings handler runs during the
        // btImpostazioni click, before this.
        QuandoAppare(QStringLiteral("frmServerNonRaggiungibile"), [&](QWidget *f) {
            if (impostazioniAnnullate) {
                QuandoAppare(QStringLiteral("frmImpostazioniServer"), [&](QWidget *g) {
                    // The real server, but a database that is not there.
                    Figlio<QSpinBox>(g, "seServerPorta")->setValue(ServerProva::Istanza().porta());
                    Figlio<QPushButton>(g, "btProvaConnessione")->click();
                    prova = Figlio<QLabel>(g, "lbEsitoProva")->text();
                    Figlio<QPushButton>(g, "btAnnulla")->click();
                });
                Figlio<QPushButton>(f, "btImpostazioni")->click();
            }
            Figlio<QPushButton>(f, "btEsci")->click();
        });
        // Nothing opened, and the file keeps portaSpenta: the cancelled dialog's port change was
        // dropped.
        QVERIFY(!p.Avvia({}));
        QVERIFY(!archivioAperto());
        QCOMPARE(avvio.portaNelFile(), portaSpenta);
        // Because the test reached the real server, the error names the missing database rather
        // than an unreachable host.
        if (impostazioniAnnullate)
            QVERIFY2(prova.contains("non esiste il database \"studio\""), qPrintable(prova));
    }
};

QTEST_MAIN(TestAvvioServer)
#include "tst_AvvioServer.moc"
