// This build installed into a temporary prefix (cmake --install): the files where a Debian
// desktop looks for them, and the installed programs at work from there.
#include "app/UTips.h"
#include "core/UGlobal.h"
#include "data/ArchivioVuoto.h"
#include "ui/IconaProgramma.h"

#include <QtTest>

#include <filesystem>

class TestInstallazione : public QObject
{
    Q_OBJECT

    QTemporaryDir base;
    // Set once in initTestCase and never changed; each installed path is built from it.
    QString prefisso;

    QString installato(const QString &relativo) const { return prefisso + QLatin1Char('/') + relativo; }

    // Returns an empty array when the file cannot be opened, so a missing file reads as empty.
    static QByteArray contenuto(const QString &percorso)
    {
        QFile f(percorso);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The keys of a menu entry's [Desktop Entry] group.
    static QMap<QString, QString> chiaviVoce(const QString &percorso)
    {
        QMap<QString, QString> chiavi;
        // Any line with an '=' after its first character counts as a key, whatever group it sits
        // in. Lines with no '=' and lines that begin with '=' are skipped. A repeated key keeps
        // its last value, because insert replaces it.
        const QStringList righe = QString::fromUtf8(contenuto(percorso)).split(QLatin1Char('\n'));
        for (const QString &riga : righe) {
            const qsizetype uguale = riga.indexOf(QLatin1Char('='));
            if (uguale > 0)
                chiavi.insert(riga.left(uguale), riga.mid(uguale + 1));
        }
        return chiavi;
    }

private slots:
    // Skips the whole test case when either environment variable is missing. Otherwise it runs the
    // cmake install once, and every later test reads from that install.
    void initTestCase()
    {
        const QString build = qEnvironmentVariable("VELMORA_BUILD_DIR");
        const QString cmake = qEnvironmentVariable("VELMORA_CMAKE");
        if (build.isEmpty() || cmake.isEmpty())
            QSKIP("VELMORA_BUILD_DIR e VELMORA_CMAKE non indicano la build da installare");
        QVERIFY(base.isValid());
        // A space in the prefix, as a user's folder may have one.
        prefisso = base.filePath(QStringLiteral("Prova Installazione"));
        QProcess p;
        p.start(cmake, {"--install", build, "--prefix", prefisso});
        // Allows the install up to 300000 ms, which is five minutes. A failed install reports
        // cmake's stderr.
        QVERIFY(p.waitForFinished(300000));
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAllStandardError().constData());
    }

    void fileInstallati_data()
    {
        QTest::addColumn<QString>("relativo");
        QTest::newRow("programma") << "bin/velmora-kestral";
        // Expects every file of the empty archive plus the licence file, each under
        // share/velmora/Archivio Vuoto.
        const QStringList archivio = FileArchivio() << QString::fromLatin1(NomeFileLicenze);
        for (const QString &f : archivio)
            QTest::newRow(qPrintable(f)) << "share/velmora/Archivio Vuoto/" + f;
        for (const char *p : {"velmora-kestral", "velmora-orlanda"})
            QTest::newRow(qPrintable(QString::fromLatin1(p) + ".desktop")) << QStringLiteral("share/applications/%1.desktop").arg(QLatin1String(p));
    }
    void fileInstallati()
    {
        QFETCH(QString, relativo);
        const QFileInfo fi(installato(relativo));
        // A zero-size file fails here, as does one that is missing or a folder, and the relative
        // path is printed.
        QVERIFY2(fi.isFile() && fi.size() > 0, qPrintable(relativo));
        QVERIFY(fi.isReadable());
        // The empty archive is a copy of the one this build made, unchanged.
        if (relativo.startsWith(QLatin1String("share/velmora/Archivio Vuoto/")))
            QCOMPARE(contenuto(fi.filePath()),
                     contenuto(qEnvironmentVariable("VELMORA_BUILD_DIR") + "/Archivio Vuoto/" + fi.fileName()));
    }

    void collegamentoOrlanda()
    {
        QVERIFY(QFileInfo(installato("bin/velmora-kestral")).isExecutable());
        QVERIFY(QFileInfo(installato("bin/velmora-orlanda")).isSymLink());
        // Relative, so the installed tree can be moved (or staged with DESTDIR).
        QCOMPARE(QString::fromStdString(std::filesystem::read_symlink(installato("bin/velmora-orlanda").toStdString()).string()),
                 QStringLiteral("velmora-kestral"));
    }

    // The installed program reads its tips from share/velmora rather than writing them beside itself.
    void suggerimentiInstallati()
    {
        // Points the program's executable path at the installed binary, so CartellaTips resolves
        // under the prefix. The installed tips folder must then hold as many tips as the :/tips
        // resource.
        ImpostaPercorsoEseguibile(installato("bin/velmora-kestral"));
        QCOMPARE(CartellaTips(), installato("share/velmora/Tips Data"));
        QCOMPARE(GestoreTips::ContaTips(CartellaTips()), GestoreTips::ContaTips(":/tips"));
    }

    void programmaInstallato_data()
    {
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QString>("archivioVuoto");   // VELMORA_ARCHIVIO_VUOTO, when set
        QTest::addColumn<QString>("versione");
        QTest::addColumn<int>("esito");
        // esito is the exit code expected from --nuovo-archivio. Version strings are compared with
        // the trimmed standard output.
        QTest::newRow("kestral") << "bin/velmora-kestral" << "" << "Velmora Kestral 1.40" << 0;
        QTest::newRow("link orlanda") << "bin/velmora-orlanda" << "" << "Velmora Orlanda 1.09" << 0;
        QTest::newRow("orlanda dal PATH") << "velmora-orlanda" << "" << "Velmora Orlanda 1.09" << 0;
        // Points VELMORA_ARCHIVIO_VUOTO at a path that never exists. Creation must then fail with
        // code 1, even though the installed empty archive is present.
        QTest::newRow("VELMORA_ARCHIVIO_VUOTO prevale") << "bin/velmora-kestral" << "nessuno" << "Velmora Kestral 1.40" << 1;
    }
    void programmaInstallato()
    {
        QFETCH(QString, comando);
        QFETCH(QString, archivioVuoto);
        QFETCH(QString, versione);
        QFETCH(int, esito);
        QTemporaryDir lavoro;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The installed bin folder comes first on PATH, so the bare name "velmora-orlanda" finds
        // the installed link before any other copy.
        env.insert("PATH", installato("bin") + ":" + env.value("PATH"));
        // Without reference data a new archive can only come from an empty archive found on disk.
        env.insert("VELMORA_REFDATA_DIR", lavoro.filePath("nessun riferimento"));
        if (archivioVuoto.isEmpty())
            env.remove("VELMORA_ARCHIVIO_VUOTO");
        else
            env.insert("VELMORA_ARCHIVIO_VUOTO", lavoro.filePath(archivioVuoto));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(lavoro.path());
        // A bare name goes through a shell, which finds it on PATH and passes it on as typed.
        const auto avvia = [&](const QStringList &argomenti) {
            if (comando.contains('/'))
                p.start(installato(comando), argomenti);
            else
                p.start("/bin/sh", QStringList{"-c", "exec " + comando + " \"$@\"", "sh"} + argomenti);
        };

        avvia({"--version"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), versione);

        // The relative name makes the archive appear as "Studio" inside the working directory
        // lavoro.
        avvia({"--nuovo-archivio", "Studio"});
        QVERIFY(p.waitForFinished(60000));
        const QString errori = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.exitCode() == esito, qPrintable(errori));
        const QString creato = lavoro.filePath("Studio");
        // On success each archive file must match the installed empty archive byte for byte. On
        // failure none of them may exist.
        for (const QString &f : FileArchivio()) {
            if (esito == 0)
                QCOMPARE(contenuto(creato + "/" + f), contenuto(installato("share/velmora/Archivio Vuoto/" + f)));
            else
                QVERIFY(!QFileInfo::exists(creato + "/" + f));
        }
        if (esito != 0)
            QVERIFY2(errori.contains("Impossibile creare l'archivio"), qPrintable(errori));
    }

    void vociMenu_data()
    {
        QTest::addColumn<QString>("programma");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("versione");
        QTest::newRow("kestral") << "velmora-kestral" << "Velmora Kestral" << "Velmora Kestral 1.40";
        QTest::newRow("orlanda") << "velmora-orlanda" << "Velmora Orlanda" << "Velmora Orlanda 1.09";
    }
    void vociMenu()
    {
        QFETCH(QString, programma);
        QFETCH(QString, nome);
        QFETCH(QString, versione);
        const QString voce = installato("share/applications/" + programma + ".desktop");

        // The validator is looked up on PATH. A missing validator fails the test instead of
        // skipping it.
        const QString validatore = QStandardPaths::findExecutable("desktop-file-validate");
        QVERIFY2(!validatore.isEmpty(), "desktop-file-validate mancante: scripts/install-deps lo installa");
        QProcess v;
        v.start(validatore, {voce});
        QVERIFY(v.waitForFinished(60000));
        const QString giudizio = QString::fromUtf8(v.readAllStandardOutput() + v.readAllStandardError());
        // The word "error" or "warning" anywhere in the validator's output fails the test, even
        // when the exit code is 0.
        QVERIFY2(v.exitCode() == 0 && !giudizio.contains("error") && !giudizio.contains("warning"), qPrintable(giudizio));

        const QMap<QString, QString> chiavi = chiaviVoce(voce);
        QCOMPARE(chiavi.value("Type"), QStringLiteral("Application"));
        QCOMPARE(chiavi.value("Name"), nome);
        QCOMPARE(chiavi.value("Icon"), programma);
        QCOMPARE(chiavi.value("Terminal"), QStringLiteral("false"));
        // The entry starts its own edition: the installed program by its full path, quoted.
        const QString exec = chiavi.value("Exec");
        // The quotes are needed because the prefix has a space in it.
        QCOMPARE(exec, '"' + installato("bin/" + programma) + '"');
        QProcess p;
        // Drops the first and last character, the two quotes, to get the path to run.
        p.start(exec.mid(1, exec.size() - 2), {"--version"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), versione);

        // The icon the menu shows is the one the program draws for its windows, in the edition's colour.
        ImpostaPercorsoEseguibile("/opt/velmora/" + programma);
        const QIcon disegnata = IconaProgramma();
        // Every size the drawn icon offers, 256x256 among them, must have a PNG installed. For
        // example, 256x256 is read from hicolor/256x256/apps/velmora-kestral.png. Both images are
        // converted to ARGB32, so a different stored format does not matter.
        QVERIFY(disegnata.availableSizes().contains(QSize(256, 256)));
        for (const QSize &lato : disegnata.availableSizes()) {
            const QString file = installato(QStringLiteral("share/icons/hicolor/%1x%2/apps/%3.png")
                                                .arg(lato.width()).arg(lato.height()).arg(chiavi.value("Icon")));
            const QImage icona(file);
            QVERIFY2(!icona.isNull(), qPrintable(file));
            QCOMPARE(icona.convertToFormat(QImage::Format_ARGB32),
                     disegnata.pixmap(lato).toImage().convertToFormat(QImage::Format_ARGB32));
        }
    }
};

QTEST_MAIN(TestInstallazione)
#include "tst_Installazione.moc"
