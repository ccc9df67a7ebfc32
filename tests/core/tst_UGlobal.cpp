/*
 * Qt Test cases for the process-wide helpers: executable path and edition detection, program and
 * user folders, version text, process start and end, settings saved through TConfig and
 * TGlobalConfig, and the message dialog helpers. Most cases first set the executable path with
 * ImpostaPercorsoEseguibile, because the edition and every folder are derived from it. Cases that
 * start the process build an AmbienteTemporaneo and a RispostaMessaggi first. They call
 * InizializzaProcesso before touching Config, GlobalConfig or the settings file, and
 * TerminaProcesso at the end. Each _data slot supplies rows that QFETCH hands to the slot of the
 * same name without the suffix.
 */
#include "core/IniFile.h"
#include "ui/MessaggioDialogo.h"
#include "core/UConfig.h"
#include "app/Avvio.h"
#include "core/UGlobal.h"
#include "support/AmbienteTest.h"

#include <QFileInfo>

#include <QDir>
#include <QtTest>

// Each private slot is a test case run by QTEST_MAIN; a slot whose name ends in _data only fills
// the table for its partner.
class TestUGlobal : public QObject
{
    Q_OBJECT

private slots:
    void edizionePerPercorso_data()
    {
        QTest::addColumn<QString>("percorso");
        QTest::addColumn<bool>("orlanda");
        // The rows show that the edition name may sit in any path component and is matched
        // whatever its case (a folder spelled with mixed case counts), while a path naming neither
        // edition gives the non-orlanda one.
        QTest::newRow("kestral") << "/opt/velmora/velmora-kestral" << false;
        QTest::newRow("link orlanda") << "/opt/velmora/velmora-orlanda" << true;
        QTest::newRow("maiuscole miste") << "/opt/OrLaNdA/bin/programma" << true;
        QTest::newRow("altro nome") << "/usr/bin/cartella" << false;
    }
    void edizionePerPercorso()
    {
        QFETCH(QString, percorso);
        QFETCH(bool, orlanda);
        // The settings file name, the user folder and the default archive folder checked below all
        // follow the edition taken from the path set here.
        ImpostaPercorsoEseguibile(percorso);
        QCOMPARE(EdizioneOrlanda(), orlanda);
        QCOMPARE(NomeFileImpostazioni(), orlanda ? QStringLiteral("VelmoraOrlanda.ini") : QStringLiteral("VelmoraKestral.ini"));
        QVERIFY(CartellaUtente().endsWith(orlanda ? "/Velmora/Velmora Orlanda" : "/Velmora/Velmora Kestral"));
        QCOMPARE(NomeCartellaArchiviPredefinita(),
                 orlanda ? QStringLiteral("Archivi Velmora Orlanda") : QStringLiteral("Archivi Velmora Kestral"));
    }

    // Started by a bare name, the program was found on PATH: its folder is there, not the
    // current directory; a link on PATH keeps its own name, and so its edition.
    void percorsoDaPath()
    {
        // QTemporaryDir deletes the whole tree, link included, when it goes out of scope.
        QTemporaryDir dir;
        const QString bin = dir.filePath("bin");
        QDir().mkpath(bin);
        QFile programma(bin + "/velmora-kestral");
        QVERIFY(programma.open(QIODevice::WriteOnly));
        programma.close();
        QVERIFY(programma.setPermissions(programma.permissions() | QFile::ExeOwner));
        // The link target is relative, so it resolves inside bin; the empty file only has to exist
        // and be executable for the PATH lookup to accept it.
        QVERIFY(QFile::link("velmora-kestral", bin + "/velmora-orlanda"));
        const QByteArray path = qgetenv("PATH");
        // Prepending bin puts it first on PATH, so a program of the same name elsewhere is not
        // found before it; ':' is the Unix separator.
        qputenv("PATH", bin.toLocal8Bit() + ":" + path);
        ImpostaPercorsoEseguibile(QStringLiteral("velmora-orlanda"));
        // PATH is restored right after the call, so the comparison below proves the resolved path
        // was stored when it was set and not looked up again later.
        qputenv("PATH", path);
        // The expected path keeps the link's own name rather than its target, which is why
        // EdizioneOrlanda holds although the link points at the kestral file.
        QCOMPARE(PercorsoEseguibile(), bin + "/velmora-orlanda");
        QVERIFY(EdizioneOrlanda());

        // A relative path is taken from the current directory, as the shell does.
        QDir::setCurrent(dir.path());
        // The name holds a slash, so it is resolved against the current directory just set, giving
        // bin + "/velmora-kestral" rather than a PATH lookup.
        ImpostaPercorsoEseguibile(QStringLiteral("bin/velmora-kestral"));
        QCOMPARE(PercorsoEseguibile(), bin + "/velmora-kestral");
    }

    // The files shipped with the program: beside it in the build tree, in <prefix>/share/velmora
    // once installed; VELMORA_ARCHIVIO_VUOTO names another empty archive.
    void cartelleDelProgramma_data()
    {
        QTest::addColumn<QString>("programma");
        QTest::addColumn<QString>("datiInstallati");   // created when not empty
        QTest::addColumn<QString>("variabile");        // VELMORA_ARCHIVIO_VUOTO
        QTest::addColumn<QString>("dati");
        QTest::addColumn<QString>("archivioVuoto");
        // Columns in order: executable, installed data folder, variable value, expected data
        // folder, expected empty archive, all relative to the temporary folder.
        QTest::newRow("albero di costruzione") << "build/velmora-kestral" << "" << ""
                                               << "build" << "build/Archivio Vuoto";
        QTest::newRow("installato") << "usr/bin/velmora-orlanda" << "usr/share/velmora" << ""
                                    << "usr/share/velmora" << "usr/share/velmora/Archivio Vuoto";
        QTest::newRow("variabile prima dell'albero") << "build/velmora-kestral" << "" << "Altro Vuoto"
                                                     << "build" << "Altro Vuoto";
        QTest::newRow("variabile prima dell'installato") << "usr/bin/velmora-kestral" << "usr/share/velmora" << "Altro Vuoto"
                                                         << "usr/share/velmora" << "Altro Vuoto";
    }
    void cartelleDelProgramma()
    {
        QFETCH(QString, programma);
        QFETCH(QString, datiInstallati);
        QFETCH(QString, variabile);
        QFETCH(QString, dati);
        QFETCH(QString, archivioVuoto);
        QTemporaryDir dir;
        // percorso prefixes each relative table value with the temporary folder, so expected and
        // actual values are compared as absolute paths.
        const auto percorso = [&](const QString &relativo) { return dir.path() + "/" + relativo; };
        // Only the executable's folder is made, never the file; the installed layout differs from
        // the build tree only by the share folder existing.
        QDir().mkpath(QFileInfo(percorso(programma)).path());
        if (!datiInstallati.isEmpty())
            QDir().mkpath(percorso(datiInstallati));
        // The earlier value is kept so the environment can be put back at the end; an empty
        // earlier value is restored as unset.
        const QByteArray prima = qgetenv("VELMORA_ARCHIVIO_VUOTO");
        if (variabile.isEmpty())
            qunsetenv("VELMORA_ARCHIVIO_VUOTO");
        else
            qputenv("VELMORA_ARCHIVIO_VUOTO", percorso(variabile).toLocal8Bit());
        ImpostaPercorsoEseguibile(percorso(programma));

        QCOMPARE(CartellaDatiProgramma(), percorso(dati));
        QCOMPARE(CartellaArchivioVuoto(), percorso(archivioVuoto));
        // Tips, plug-ins and local MM folders are fixed subfolders of the data folder, so they
        // move with it between the two layouts.
        QCOMPARE(CartellaTips(), percorso(dati) + "/Tips Data");
        QCOMPARE(CartellaPlugins(), percorso(dati) + "/Plug-ins");
        QCOMPARE(CartellaMMLocali(), percorso(dati) + "/MMLocali");
        // The program folder is the executable's own folder in every row, even when the data sits
        // under share.
        QCOMPARE(CartellaProgramma(), QFileInfo(percorso(programma)).path());
        if (prima.isEmpty())
            qunsetenv("VELMORA_ARCHIVIO_VUOTO");
        else
            qputenv("VELMORA_ARCHIVIO_VUOTO", prima);
    }

    void stringaVersione_data()
    {
        QTest::addColumn<int>("numero");
        QTest::addColumn<QString>("testo");
        // 109 gives "1.09" but 100 gives "1.0": the number is split into 1 and the remainder,
        // shown as two digits (40 → "1.40", 9 → "1.09") except a zero remainder, shown as a single
        // 0.
        QTest::newRow("140") << 140 << "1.40";
        QTest::newRow("109") << 109 << "1.09";
        QTest::newRow("100") << 100 << "1.0";
        QTest::newRow("215") << 215 << "2.15";
    }
    void stringaVersione()
    {
        QFETCH(int, numero);
        QFETCH(QString, testo);
        QCOMPARE(StringaVersione(numero), testo);
    }

    void inizializzazioneECartelle()
    {
        AmbienteTemporaneo amb;
        RispostaMessaggi risposte;
        ImpostaPercorsoEseguibile(QStringLiteral("/opt/velmora/velmora-orlanda"));
        // Starting the process fills the globals checked below: version, current doctor ID,
        // folders and the Config and GlobalConfig objects.
        QVERIFY(InizializzaProcesso());
        QCOMPARE(VersioneProgramma, 109);
        QCOMPARE(IDMedicoCorrente, 1);
        QVERIFY(!ElencoComuni);
        QVERIFY(QDir(CartellaUtente()).exists());
        QVERIFY(QDir(CartellaModuli).exists());
        QCOMPARE(CartellaModuli, CartellaDocumenti() + "/Moduli");
        QVERIFY(CartellaCondivisa.endsWith("/Velmora/Shared"));
        // With no settings file yet, the archive folder defaults to a subfolder of the shared
        // folder named after the edition.
        QCOMPARE(Config->Archivi, CartellaCondivisa + "/Archivi Velmora Orlanda");
        QCOMPARE(TitoloRapportoErrori(), QStringLiteral("Bug Report Velmora Orlanda 1.09"));
        QVERIFY(CreaCartelleArchivio());
        // QVERIFY2 prints the failing path, so a missing subfolder is named in the test output.
        for (const QString &c : {CartellaRefertiTestuali(), CartellaMMImmagini(), CartellaMMAudio(),
                                 CartellaMMVideo(), CartellaFotoAnagrafe(), CartellaTemp()})
            QVERIFY2(QDir(c).exists(), qPrintable(c));
        TerminaProcesso();
        // After TerminaProcesso both configuration pointers are null, so no later case can reach
        // this run's objects.
        QVERIFY(!Config && !GlobalConfig);
    }

    void cartellaNonCreabile()
    {
        AmbienteTemporaneo amb;
        RispostaMessaggi risposte;
        // A plain file named "file" makes any path below it impossible to create, forcing the
        // failure without changing permissions.
        QFile blocco(amb.percorso() + "/file");
        blocco.open(QIODevice::WriteOnly);
        blocco.close();
        QString errore;
        QVERIFY(!CreaCartella(amb.percorso() + "/file/sotto", &errore));
        // The folder helper only reports; the start shows the message.
        QVERIFY(risposte.mostrati().isEmpty());
        QVERIFY(errore.startsWith("Impossibile creare la cartella"));
        // The start of the program tells the user with that text.
        ImpostaPercorsoEseguibile(QStringLiteral("/opt/velmora/velmora-kestral"));
        const QString bloccata = QFileInfo(CartellaDocumenti()).path();   // ".../Documents/Velmora" as a file
        // The parent is created first, then a file is put where the folder should be, so the
        // start's attempt to create that folder fails.
        QVERIFY(QDir().mkpath(QFileInfo(bloccata).path()));
        QFile bloccoDocumenti(bloccata);
        QVERIFY(bloccoDocumenti.open(QIODevice::WriteOnly));
        bloccoDocumenti.close();
        // The start fails and shows exactly one message, of error type, carrying the same text
        // CreaCartella reported.
        QVERIFY(!InizializzaProcesso());
        QCOMPARE(risposte.mostrati().size(), 1);
        QCOMPARE(risposte.mostrati().first().tipo, int(mtErrore));
        QVERIFY(risposte.mostrato("Impossibile creare la cartella"));
        // TerminaProcesso is still called after the failed start, so state left by it is released.
        TerminaProcesso();
    }

    void configurazioneAndataERitorno()
    {
        AmbienteTemporaneo amb;
        RispostaMessaggi risposte;
        ImpostaPercorsoEseguibile(QStringLiteral("/opt/velmora/velmora-kestral"));
        QVERIFY(InizializzaProcesso());
        const QString archivio = amb.percorso() + "/archivio";
        QDir().mkpath(archivio);
        TConfig c;
        c.Leggi();
        QVERIFY(!c.FileTrovato);   // the very first start
        c.Archivi = archivio;
        c.FormatoImmagini = "png";
        c.IDUltimoUtente = 4;
        c.StampanteModuloINPS = "INPS Laser";
        c.StampanteModuloINAIL = "INAIL Laser";
        c.StampaTimbroRicettarioSSN = false;
        c.StampaConfezioniSSN = 2;
        c.SegnalaScadenzeGiorniPrima = 14;
        // Each field written by c is read back by a separate instance r, so the values can only
        // arrive through the file.
        QVERIFY(c.Salva());
        TConfig r;
        r.Leggi();
        QCOMPARE(r.Archivi, archivio);
        QCOMPARE(r.FormatoImmagini, QStringLiteral("png"));
        QCOMPARE(r.IDUltimoUtente, 4);
        QCOMPARE(r.StampanteModuloINPS, QStringLiteral("INPS Laser"));
        QCOMPARE(r.StampanteModuloINAIL, QStringLiteral("INAIL Laser"));
        QCOMPARE(r.StampaTimbroRicettarioSSN, false);
        QCOMPARE(r.StampaConfezioniSSN, 2);
        QCOMPARE(r.SegnalaScadenzeGiorniPrima, 14);
        // The test never sets this key, so its 20 characters come from Leggi or Salva.
        QCOMPARE(r.ChiaveCodifica().size(), 20);

        // A vanished archive folder (an unmounted share) stays as the settings name it,
        // for the start to tell the user, and is written back unchanged.
        QDir(archivio).removeRecursively();
        TConfig m;
        m.Leggi();
        QVERIFY(m.FileTrovato);
        QCOMPARE(m.Archivi, archivio);
        // Salva writes the missing folder back as it was read rather than replacing it with the
        // default.
        QVERIFY(m.Salva());
        QFile f(m.NomeFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("Archivi=" + archivio.toUtf8()));
        // Only a folder the settings leave empty is the default one.
        IniFile vuota(m.NomeFile());
        // Writing an empty Archivi in the Impostazioni section is what sends the next Leggi to the
        // default folder.
        vuota.writeString(QStringLiteral("Impostazioni"), QStringLiteral("Archivi"), QString());
        QVERIFY(vuota.save());
        m.Leggi();
        QCOMPARE(m.Archivi, CartellaCondivisa + "/Archivi Velmora Kestral");

        // Invoicing settings live beside the archive and follow its folder.
        GlobalConfig->RagioneSociale = "Studio Medico";
        GlobalConfig->IDComune = 5;
        GlobalConfig->FatturazioneCentralizzata = true;
        // The archive folder is created before saving, since GlobalConfig's file is written inside
        // it and g reads it from there.
        QDir().mkpath(CartellaArchivi());
        QVERIFY(GlobalConfig->Salva());
        TGlobalConfig g;
        g.Leggi();
        QCOMPARE(g.RagioneSociale, QStringLiteral("Studio Medico"));
        QCOMPARE(g.IDComune, 5);
        QVERIFY(g.FatturazioneCentralizzata);
        TerminaProcesso();
    }

    // A printer name with line breaks in it cannot move the archive folder at the
    // next start.
    void valoreSuPiuRighe()
    {
        AmbienteTemporaneo amb;
        RispostaMessaggi risposte;
        ImpostaPercorsoEseguibile(QStringLiteral("/opt/velmora/velmora-kestral"));
        QVERIFY(InizializzaProcesso());
        const QString archivio = amb.percorso() + "/archivio";
        const QString altrove = amb.percorso() + "/altrove";
        QDir().mkpath(archivio);
        QDir().mkpath(altrove);
        TConfig c;
        c.Leggi();
        c.Archivi = archivio;
        // The printer name carries CR LF pairs, a section header and an Archivi line that would
        // become a new section and key if written raw.
        c.StampanteCertificati = "Studio\r\n[Impostazioni]\r\nArchivi=" + altrove;
        QVERIFY(c.Salva());
        TConfig r;
        r.Leggi();
        QCOMPARE(r.Archivi, archivio);
        // Each CR LF pair comes back as one space, so the value stays on its own line and Archivi
        // is untouched.
        QCOMPARE(r.StampanteCertificati, "Studio [Impostazioni] Archivi=" + altrove);
        TerminaProcesso();
    }

    void segretiPredefinitiNonScritti_data()
    {
        QTest::addColumn<QString>("chiave");
        QTest::addColumn<QString>("predefinito");
        QTest::addColumn<QString>("scelto");
        // Columns: the settings key, its built-in default and a value a practice might choose.
        QTest::newRow("password dell'archivio") << "PasswordArchivio" << "pelicanto" << "Ciclamino9";
        QTest::newRow("password iniziale") << "PasswordIniziale" << "tulipano" << "Ortensia3";
        QTest::newRow("chiave dei referti") << "ChiaveCodificaReferti" << "5672656C6F7261204B65737472616C2052656674"
                                            << "00112233445566778899AABBCCDDEEFF00112233";
    }
    // A secret at its built-in default never reaches the settings file (an older file
    // that holds it loses it); a value the practice chose is kept there.
    void segretiPredefinitiNonScritti()
    {
        QFETCH(QString, chiave);
        QFETCH(QString, predefinito);
        QFETCH(QString, scelto);
        AmbienteTemporaneo amb;
        RispostaMessaggi risposte;
        ImpostaPercorsoEseguibile(QStringLiteral("/opt/velmora/velmora-kestral"));
        QVERIFY(InizializzaProcesso());
        const QString s = QStringLiteral("Impostazioni");
        TConfig c;
        c.Leggi();
        {
            IniFile vecchio(c.NomeFile());   // written by an older version
            // The key is planted holding exactly its default, as an older file would hold it.
            vecchio.writeString(s, chiave, predefinito);
            QVERIFY(vecchio.save());
        }
        // Reading picks up the planted default; the Salva that follows must then drop it from the
        // file.
        c.Leggi();
        QVERIFY(c.Salva());
        auto contenuto = [&c] {
            QFile f(c.NomeFile());
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        // Neither the key name nor the default text may appear anywhere in the rewritten file.
        QVERIFY(!contenuto().contains(chiave));
        QVERIFY(!contenuto().contains(predefinito));
        TConfig r;
        r.Leggi();
        QCOMPARE(r.PasswordArchivio + r.PasswordIniziale + r.ChiaveCodificaReferti,
                 c.PasswordArchivio + c.PasswordIniziale + c.ChiaveCodificaReferti);
        // Joining the three fields lets one check serve every row: whichever key the row plants
        // still reads as its default after the round trip.
        QVERIFY((r.PasswordArchivio + r.PasswordIniziale + r.ChiaveCodificaReferti).contains(predefinito));

        IniFile scelta(c.NomeFile());
        scelta.writeString(s, chiave, scelto);
        QVERIFY(scelta.save());
        c.Leggi();
        QVERIFY(c.Salva());
        // A value other than the default survives the Leggi and Salva cycle unchanged.
        QCOMPARE(IniFile(c.NomeFile()).readString(s, chiave), scelto);
        TerminaProcesso();
    }

    void risponditoreMessaggi()
    {
        RispostaMessaggi risposte;
        // Messages whose text contains "Salvare" get mrNo; others get the default result of their
        // buttons, mrYes for mbYesNo.
        risposte.rispondi("Salvare", mrNo);
        QCOMPARE(MessaggioDialogo("Vuoi Salvare le modifiche ?", mtConferma, mbYesNoCancel), int(mrNo));
        QCOMPARE(MessaggioDialogo("Altro", mtConferma, mbYesNo), int(mrYes));
        // Both messages are recorded in order, with the title derived from mtConferma and the
        // buttons as passed.
        QCOMPARE(risposte.mostrati().size(), 2);
        QCOMPARE(risposte.mostrati().at(0).titolo, QStringLiteral("Conferma"));
        QCOMPARE(risposte.mostrati().at(0).pulsanti, mbYesNoCancel);
    }

    void regolePulsanti_data()
    {
        QTest::addColumn<uint>("pulsanti");
        QTest::addColumn<int>("predefinito");
        QTest::addColumn<int>("annulla");
        // With only OK there is nothing else to choose, so both the default and the cancel result
        // are mrOk.
        QTest::newRow("ok") << uint(mbOK) << int(mrOk) << int(mrOk);
        QTest::newRow("si no") << uint(mbYesNo) << int(mrYes) << int(mrNo);
        QTest::newRow("si no annulla") << uint(mbYesNoCancel) << int(mrYes) << int(mrCancel);
        QTest::newRow("ok annulla") << uint(mbOKCancel) << int(mrOk) << int(mrCancel);
        // A set with neither OK nor Yes takes Retry as default, and Cancel answers a cancel.
        QTest::newRow("riprova") << uint(mbRetry | mbCancel) << int(mrRetry) << int(mrCancel);
    }
    void regolePulsanti()
    {
        QFETCH(uint, pulsanti);
        QFETCH(int, predefinito);
        QFETCH(int, annulla);
        QCOMPARE(Messaggi::RisultatoPredefinito(pulsanti), predefinito);
        QCOMPARE(Messaggi::RisultatoAnnulla(pulsanti), annulla);
    }

    void titoliEDidascalie()
    {
        QCOMPARE(Messaggi::Titolo(mtAttenzione), QStringLiteral("Attenzione"));
        QCOMPARE(Messaggi::Titolo(mtErrore), QStringLiteral("Errore"));
        QCOMPARE(Messaggi::Titolo(mtInformazione), QStringLiteral("Informazione"));
        QCOMPARE(Messaggi::Titolo(mtConferma), QStringLiteral("Conferma"));
        // Captions carry & before the accelerator letter; mbAbort shows the same word as the
        // Italian for cancel.
        QCOMPARE(Messaggi::Didascalia(mbYes), QStringLiteral("&Sì"));
        QCOMPARE(Messaggi::Didascalia(mbNoToAll), QStringLiteral("N&o a tutti"));
        QCOMPARE(Messaggi::Didascalia(mbAbort), QStringLiteral("&Annulla"));
        // Risultato maps a button to the result code it returns when pressed.
        QCOMPARE(Messaggi::Risultato(mbYesToAll), int(mrYesToAll));
    }
};

QTEST_MAIN(TestUGlobal)
#include "tst_UGlobal.moc"
