/*
 * Tests the print-settings dialog against a temporary archive, with the list of installed printers
 * replaced by two fixed names so the combo boxes are predictable. Each test builds a
 * TfrmConfigStampe and drives its child widgets, found by object name. It then checks the outcome
 * in four places: Config, the settings file read back with IniFile, the live layouts returned by
 * Modulo, and the layout files at TConfig::FileModulo. init and cleanup run around every test.
 * init sets up the archive and the printer provider; cleanup clears the printer and word-processor
 * hooks and then drops the archive.
 */
#include "core/IniFile.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "modules/documents/Certificati.h"
#include "modules/documents/UConfigStampe.h"
#include "modules/documents/WordProcessor.h"
#include "print/Stampa.h"
#include "print/UModuli.h"
#include "support/ArchivioTest.h"
#include "support/FileProva.h"
#include "ui/AnteprimaStampa.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// "Configurazione Stampe": printers and options reach the settings file under their
// keys, "Annulla" leaves settings and layouts as they were, the letterhead edited is
// the archive's own.
class TestUConfigStampe : public QObject
{
    Q_OBJECT

    std::unique_ptr<ArchivioTemporaneo> m_archivio;

    // Finds a child widget by object name. On a miss it logs a warning with the name and returns
    // nullptr, so a renamed widget shows up in the log next to the step that fails.
    template <class T>
    static T *figlio(QWidget *f, const char *nome)
    {
        T *w = f->findChild<T *>(QString::fromLatin1(nome));
        if (!w)
            qWarning("%s non trovato", nome);
        return w;
    }

private slots:
    void init()
    {
        m_archivio = std::make_unique<ArchivioTemporaneo>(1);
        // QVERIFY2 stops the test with the archive's own error text if the archive could not be
        // prepared.
        QVERIFY2(m_archivio->pronto(), qPrintable(m_archivio->errore()));
        // Only these two printers are seen as installed. The tests below rely on "Ufficio" being
        // first and "Ricette SSN" second, since index 0 is the fallback and index 1 is picked by
        // number.
        Stampa::ImpostaStampantiInstallate([] { return QStringList{QStringLiteral("Ufficio"), QStringLiteral("Ricette SSN")}; });
    }
    void cleanup()
    {
        // Resets both hooks so that neither stub outlives its test. The archive is released last,
        // after nothing refers to it.
        Stampa::ImpostaStampantiInstallate(nullptr);
        WordProcessor::ImpostaAvvio(nullptr);
        m_archivio.reset();
    }

    void confermaScriveLeImpostazioni()
    {
        Config->StampanteRicettarioSSN = QStringLiteral(" ricette ssn ");
        Config->StampanteCertificati = QStringLiteral("Non più installata");
        TfrmConfigStampe f;
        // The stored printer found without case and blanks; a missing one: the first.
        QCOMPARE(figlio<QComboBox>(&f, "cbStampanteSSN")->currentText(), QStringLiteral("Ricette SSN"));
        QCOMPARE(figlio<QComboBox>(&f, "cbStampanteCertificati")->currentText(), QStringLiteral("Ufficio"));
        // Index 1 is "Ricette SSN", so the settings file must then hold that name for the personal
        // prescription printer.
        figlio<QComboBox>(&f, "cbStampantePersonale")->setCurrentIndex(1);
        figlio<QComboBox>(&f, "cbNoteAIFA")->setCurrentIndex(2);
        figlio<QComboBox>(&f, "cbConfezioni")->setCurrentIndex(1);
        figlio<QCheckBox>(&f, "chSempreASL")->setChecked(false);
        figlio<QCheckBox>(&f, "chTimbroINAIL")->setChecked(false);
        // Modulo gives the live layout, so the arrow button's 0.1 step on the top margin shows at
        // once, before any confirmation.
        const double sup = Modulo(tmRicettaSSN).MargineSup;
        figlio<QToolButton>(&f, "btGiuSSN")->click();
        QCOMPARE(Modulo(tmRicettaSSN).MargineSup, sup + 0.1);
        // Confirming writes both the settings and the moved layout, then hides the dialog.
        figlio<QPushButton>(&f, "btConferma")->click();
        QVERIFY(!f.isVisible());

        const IniFile ini(Config->NomeFile());
        const QString s = QStringLiteral("Impostazioni");
        QCOMPARE(ini.readString(s, QStringLiteral("StampanteRicettarioSSN")), QStringLiteral("Ricette SSN"));
        QCOMPARE(ini.readString(s, QStringLiteral("StampanteRicettarioPersonale")), QStringLiteral("Ricette SSN"));
        QCOMPARE(ini.readInteger(s, QStringLiteral("StampaAIFARicettarioSSN"), -1), 2);
        QCOMPARE(ini.readInteger(s, QStringLiteral("StampaConfezioniSSN"), -1), 1);
        QCOMPARE(ini.readBool(s, QStringLiteral("StampaSempreASLPaziente"), true), false);
        QCOMPARE(ini.readBool(s, QStringLiteral("StampaTimbroRicettarioINAIL"), true), false);
        // This option was never touched, yet its key is written: the default false passed here
        // would expose a missing key, and the read gives true.
        QCOMPARE(ini.readBool(s, QStringLiteral("StampaTimbroRicettarioSSN"), false), true);
        // The layout moved is saved in its file.
        TModulo letto(tmRicettaSSN);
        QVERIFY(letto.CaricaDaFile(TConfig::FileModulo(tmRicettaSSN)));
        QCOMPARE(letto.MargineSup, sup + 0.1);
    }

    void annullaRipristina()
    {
        const double sx = Modulo(tmModuloINAIL).MargineSx;
        // Starting values, read before the dialog opens, to compare with after cancelling.
        const int formato = Config->StampaAIFARicettarioSSN;
        {
            TfrmConfigStampe f;
            f.show();
            figlio<QDoubleSpinBox>(&f, "seMargineSxINAIL")->setValue(sx + 1.5);
            // Picks an index different from the stored one, so the change is real whatever value
            // the archive starts with.
            figlio<QComboBox>(&f, "cbNoteAIFA")->setCurrentIndex(formato == 1 ? 2 : 1);
            QCOMPARE(Modulo(tmModuloINAIL).MargineSx, sx + 1.5);
            QVERIFY(f.Modificato());
            figlio<QPushButton>(&f, "btAnnulla")->click();
        }
        QCOMPARE(Modulo(tmModuloINAIL).MargineSx, sx);
        QCOMPARE(Config->StampaAIFARicettarioSSN, formato);
        // Cancelling writes no INAIL layout file, so none exists afterwards.
        QVERIFY(!QFileInfo::exists(TConfig::FileModulo(tmModuloINAIL)));
    }

    void intestazioneEProva()
    {
        QString aperto;
        // The launcher is replaced: nothing external starts, the path it would open is captured,
        // and returning true reports success.
        WordProcessor::ImpostaAvvio([&aperto](const QString &file, qint64 *, QString *) {
            aperto = file;
            return true;
        });
        TfrmConfigStampe f;
        figlio<QPushButton>(&f, "btModificaIntestazione")->click();
        // The archive's letterhead, the one the certificates read.
        QCOMPARE(aperto, Certificati::FileIntestazione());
        // The letterhead lies in the archive's documents folder and already exists on disk when
        // the editor is launched.
        QVERIFY(aperto.startsWith(CartellaDocumentiArchivio()));
        QVERIFY(QFileInfo::exists(aperto));

        // The SSN layout's test print, to PDF.
        QTemporaryDir cartella;
        const QString file = cartella.filePath("prova.pdf");
        // Every file-chooser request gets the temporary PDF path, so no dialog appears.
        Stampa::ImpostaSceltaFile([&file](const QString &, const QString &, const QString &) { return file; });
        // Action names end in the output kind's number, so this name selects the PDF output of the
        // SSN test print.
        f.findChild<QAction *>(QStringLiteral("btProvaSSN_%1").arg(int(UscitaStampa::PDF)))->trigger();
        f.findChild<QAction *>(QStringLiteral("btProvaPersonale_%1").arg(int(UscitaStampa::PDF)))->trigger();
        Stampa::ImpostaSceltaFile(nullptr);
        // Both prints are given the same path. The file read back holds a single page containing
        // the prescription text.
        const QList<PaginaPdf> pagine = leggiPdf(file);
        QCOMPARE(pagine.size(), 1);
        QVERIFY(pagine.first().cerca(QStringLiteral("prescrizione")));
    }
};

QTEST_MAIN(TestUConfigStampe)
#include "tst_UConfigStampe.moc"
