/*
 * Runs the visit screens of a started program against a temporary archive. It covers the visit
 * list opened from the record tree, the edit form with its derived values, the clinical diary
 * entries written for visits, and the heart rate, weight and pressure charts. Every test first
 * calls prepara, which opens a record for Marco Conti born 2 May 1960, marks him as male and makes
 * him the current patient; cleanup drops the record after each test. Visits are either inserted
 * straight into the archive with visita or typed through the edit form, whose callback is set with
 * QuandoAperto before the press that opens it. diario reads back the diary rows with event code 1,
 * which is the code the visits write.
 */
#include "app/UPrincipale.h"
#include "core/UCommon.h"
#include "core/UGlobal.h"
#include "modules/record/UGraficiVisite.h"
#include "modules/record/UModificaVisita.h"
#include "modules/record/UVisite.h"
#include "print/Stampa.h"
#include "support/CartellaTest.h"
#include "support/Modale.h"
#include "ui/Aiuto.h"
#include "ui/CampoData.h"
#include "ui/PazienteCorrente.h"

#include <QAction>
#include <QBarSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProcess>
#include <QScrollBar>
#include <QTableView>
#include <QTextBrowser>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QSqlQuery>
#include <QValueAxis>
#include <QtTest>

// The visit list, its edit form with the derived values, the diary entries of the
// visits and the three charts, from the record tree of a started program.
using namespace AzioniForm;

class TestUVisite : public QObject
{
    Q_OBJECT

    std::unique_ptr<CartellaAperta> m_cartella;
    int m_paziente = 0;

    ArchivioTemporaneo &a() { return m_cartella->archivio(); }
    // tipoUtente 1 opens the record as a doctor; 2 is a user the visits refuse, as
    // segretariaNonApre shows.
    void prepara(int tipoUtente = 1)
    {
        m_cartella = std::make_unique<CartellaAperta>(tipoUtente, "Conti", "Marco", "1960-05-02");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
        m_paziente = m_cartella->paziente();
        // A man: Lorentz's weight divides by 4.
        QVERIFY(a().esegui("UPDATE \"Anagrafica\" SET \"Maschio\" = 1 WHERE \"IDPaziente\" = ?", {m_paziente}));
        // The current patient is set after the update, so that it picks up the male flag.
        QVERIFY(ImpostaPazienteCorrente(m_paziente));
        QVERIFY(TPazienteCorrente::Istanza()->Maschio());
    }
    // Writes one visit directly, with no diary entry, and returns its id as the highest IDVisita.
    // Position and arm default to 0.
    int visita(const QString &data, const QVariant &peso, const QVariant &altezza, const QVariant &min, const QVariant &max,
               const QVariant &fc, int posizione = 0, int braccio = 0)
    {
        a().esegui("INSERT INTO \"Visite\" (\"IDPaziente\", \"DataVisita\", \"Peso\", \"Altezza\", \"PressioneArteriosaMin\", "
                   "\"PressioneArteriosaMax\", \"FrequenzaCardiaca\", \"IDPosizionePressione\", \"IDBraccio\") "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {m_paziente, data, peso, altezza, min, max, fc, posizione, braccio});
        return a().valore("SELECT max(\"IDVisita\") FROM \"Visite\"").toInt();
    }
    // Diary rows of event code 1 for the patient, formatted as "id date description", oldest
    // first.
    QStringList diario()
    {
        QStringList voci;
        QSqlQuery q(a().clinica());
        q.prepare("SELECT \"IDRecordEvento\" || ' ' || \"Data\" || ' ' || \"Descrizione\" FROM \"Diario Clinico\" "
                  "WHERE \"IDPaziente\" = ? AND \"CodiceEvento\" = 1 ORDER BY \"Data\"");
        q.addBindValue(m_paziente);
        if (q.exec())
            while (q.next())
                voci << q.value(0).toString();
        return voci;
    }

private slots:
    void cleanup() { m_cartella.reset(); }

    void apertura()
    {
        prepara();
        QVERIFY(m_cartella->principale().VoceRegistrata(VoceCartella::Visite));
        QAction *azione = m_cartella->principale().Azione("acVisite");
        QVERIFY(azione->isEnabled());
        azione->trigger();
        azione->trigger();   // one list only
        const auto finestre = m_cartella->principale().AreaMDI()->subWindowList();
        // The second trigger reuses the open list rather than adding another window.
        QCOMPARE(finestre.size(), 1);
        QCOMPARE(finestre.first()->widget()->objectName(), QStringLiteral("frmVisite"));
        QCOMPARE(finestre.first()->widget()->windowTitle(), QStringLiteral("Visite"));
        auto *l = m_cartella->figlio<TfrmVisite>();
        Premi(l, "SBApri");
        // SBApri on an empty list warns instead of opening a form.
        QVERIFY(a().risposte().mostrato("Nessuna visita selezionato!"));
        auto *griglia = l->Griglia();
        QStringList titoli;
        for (int c = 0; c < griglia->model()->columnCount(); ++c)
            titoli << griglia->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titoli, (QStringList{"Data", "Problema", "Sintomi", "P. min", "P. max", "F.C."}));
    }

    void segretariaNonApre()
    {
        prepara(2);
        m_cartella->principale().ApriVoce(VoceCartella::Visite);
        // No window opens for user type 2, and a message explains the refusal.
        QVERIFY(m_cartella->principale().AreaMDI()->subWindowList().isEmpty());
        QVERIFY(a().risposte().mostrato("L'accesso ai dati della cartella clinica è riservato ai soli medici."));
    }

    // Mend: a weight with a decimal comma is a number; the derived values are shown and
    // the weight is stored as typed.
    void nuovaVisitaConVirgola()
    {
        prepara();
        TfrmVisite *l = ApriVisite();
        QString bmi, ideale, scostamento, data, ritmo;
        QuandoAperto<TfrmModificaVisita>([&](TfrmModificaVisita *f) {
            // Read before typing: a new visit defaults to today's date and a regular rhythm.
            data = f->findChild<CampoData *>("edDataVisita")->text();
            ritmo = f->findChild<QComboBox *>("cbRitmo")->currentText();
            Scrivi(f, "edPeso", "72,5");
            Scrivi(f, "edAltezza", "175");
            Scrivi(f, "DBPressioneArteriosaMax", "130");
            Scrivi(f, "DBPressioneArteriosaMin", "85");
            Scrivi(f, "DBFrequenzaCardiaca", "72");
            // The derived values are read from the form after typing and before Conferma.
            bmi = f->TestoBMI();
            ideale = f->TestoPesoIdeale();
            scostamento = f->TestoScostamento();
            Premi(f, "btConferma");
        });
        Premi(l, "SBNuovo");
        // BMI: 72.5 / (1.75 × 1.75) = 72.5 / 3.0625 = 23.67, shown with a decimal comma.
        QCOMPARE(bmi, QStringLiteral("23,67"));
        // The patient is a man: (175 - 100) - (175 - 150) / 4.
        QCOMPARE(ideale, QStringLiteral("68,75"));
        // Deviation: 72.5 − 68.75 = 3.75 above the ideal weight.
        QCOMPARE(scostamento, QStringLiteral("3,75"));
        QCOMPARE(data, FormattaData(QDate::currentDate()));
        QCOMPARE(ritmo, QStringLiteral("Regolare"));
        QCOMPARE(l->qVisite()->count(), 1);
        // The new visit is pending in the list until SBConferma.
        QVERIFY(l->Modificato());
        Premi(l, "SBConferma");
        // The weight is stored with a point as 72.5, the "Regolare" rhythm as 1, and the arm stays
        // 0.
        QCOMPARE(a().valore("SELECT \"Peso\" || '|' || \"Altezza\" || '|' || \"PressioneArteriosaMax\" || '|' || "
                            "\"IDRitmoCardiaco\" || '|' || \"IDBraccio\" FROM \"Visite\"").toString(),
                 QStringLiteral("72.5|175|130|1|0"));
        const int id = a().valore("SELECT \"IDVisita\" FROM \"Visite\"").toInt();
        // One diary entry, keyed by the visit id and today's ISO date.
        QCOMPARE(diario(), QStringList{QStringLiteral("%1 %2 Visita : Peso, Alt, Press, f.c.").arg(id).arg(DataISO(QDate::currentDate()))});
        // The main window's diary shows it too.
        QCOMPARE(m_cartella->principale().AlberoDiario()->topLevelItemCount(), 1);
    }

    // A code typed in the problem box resolves when the box is left by Tab, as in the
    // problem form; a code that is no diagnosis is refused; an emptied box means none.
    void codiceDelProblemaConTab_data()
    {
        QTest::addColumn<QString>("scritto");
        QTest::addColumn<QString>("mostrato");   // the start of the box after Tab
        QTest::addColumn<QString>("salvato");    // the code stored, empty for none
        QTest::addColumn<bool>("rifiutato");
        QTest::newRow("codice") << "250.00" << "(250.00) DIABETE MELLITO" << "250.00" << false;
        // A lower-case code is matched and shown in upper case.
        QTest::newRow("codice minuscolo") << "v22.1" << "(V22.1) " << "V22.1" << false;
        // An unknown code brings up the invalid-code message, and no code is stored.
        QTest::newRow("codice inesistente") << "999.99" << "" << "" << true;
        QTest::newRow("casella vuota") << "" << "" << "" << false;
    }
    void codiceDelProblemaConTab()
    {
        QFETCH(QString, scritto);
        QFETCH(QString, mostrato);
        QFETCH(QString, salvato);
        QFETCH(bool, rifiutato);
        prepara();
        TfrmVisite *l = ApriVisite();
        QString testo;
        QuandoAperto<TfrmModificaVisita>([&](TfrmModificaVisita *f) {
            auto *box = f->findChild<QLineEdit *>("edProblema");
            QVERIFY(!box->isReadOnly());
            // The window is made active and the box is given focus first, so that the Tab below
            // leaves the box as a user's Tab would.
            f->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(f));
            box->setFocus();
            QTRY_VERIFY(box->hasFocus());
            Scrivi(f, "edProblema", scritto);
            QTest::keyClick(box, Qt::Key_Tab);
            // Lets the focus change, and the code lookup it sets off, finish before the box is
            // read.
            QCoreApplication::processEvents();
            testo = box->text();
            Scrivi(f, "edPeso", "70");
            Premi(f, "btConferma");
            // If Conferma left the form open, Annulla closes it.
            if (f->isVisible())
                Premi(f, "btAnnulla");
        });
        Premi(l, "SBNuovo");
        QVERIFY2(testo.startsWith(mostrato), qPrintable(testo));
        QCOMPARE(a().risposte().mostrato("Il codice CIM inserito non è valido!"), rifiutato);
        Premi(l, "SBConferma");
        // The join drops visits without a code, and coalesce turns no row into an empty string, so
        // "" covers both a refused code and an empty box.
        QCOMPARE(a().valore("SELECT coalesce(max(c.\"Cod_CIM\"), '') FROM \"Visite\" v "
                            "JOIN \"PatologieCIM\" c ON c.\"ID\" = v.\"IDCodiceCIM\"").toString(),
                 salvato);
    }

    // F1 over the visits opens their help page, not the main window's.
    void aiutoConF1()
    {
        prepara();
        TfrmVisite *l = ApriVisite();
        // The list's MDI subwindow is made active, so the help action opens the visits page.
        m_cartella->principale().AreaMDI()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(l->parentWidget()));
        m_cartella->principale().findChild<QAction *>(QStringLiteral("acHelpSchermataPrincipale"))->trigger();
        QWidget *guida = Aiuto::FinestraAiuto();
        QVERIFY(guida);
        auto *pagina = guida->findChild<QTextBrowser *>();
        QVERIFY(pagina);
        // Only the file name of the page is checked.
        QCOMPARE(pagina->source().fileName(), QStringLiteral("visite.html"));
        guida->close();
    }

    void dataSbagliata()
    {
        prepara();
        TfrmVisite *l = ApriVisite();
        bool aperta = false;
        QuandoAperto<TfrmModificaVisita>([&](TfrmModificaVisita *f) {
            // 31 February is not a date, so Conferma must be refused and the form must stay open.
            f->findChild<CampoData *>("edDataVisita")->setText("31/02/2024");
            Premi(f, "btConferma");
            aperta = f->isVisible();
            Premi(f, "btAnnulla");
        });
        Premi(l, "SBNuovo");
        QVERIFY(aperta);
        QVERIFY(a().risposte().mostrato("La data immessa non è valida, inserire una data valida!"));
        QCOMPARE(l->qVisite()->count(), 0);
    }

    // Mend: a deleted visit keeps its diary entry until "Conferma" writes the deletion.
    void eliminazioneEAnnulla()
    {
        prepara();
        visita("2024-03-01", 80.0, 180, 80, 120, 70);
        TfrmVisite *l = ApriVisite();
        Premi(l, "SBConferma");   // nothing to write
        QVERIFY(!m_cartella->figlio<TfrmVisite>());
        l = ApriVisite();
        // Marking the list as changed makes Conferma write, which adds the diary entry for the
        // visit that was inserted directly.
        l->SegnaModificato();
        Premi(l, "SBConferma");   // writes the diary entry of the visit
        QCOMPARE(diario().size(), 1);

        QVERIFY(!m_cartella->figlio<TfrmVisite>());
        l = ApriVisite();
        a().risposte().rispondi("Vuoi eliminare la visita selezionata?", mrYes);
        Premi(l, "SBElimina");
        // The deletion is only pending: the diary entry is still there.
        QCOMPARE(l->qVisite()->count(), 0);
        QCOMPARE(diario().size(), 1);
        // Annulla discards the pending deletion; the visit and its diary entry remain.
        Premi(l, "SBAnnulla");
        QCOMPARE(m_cartella->conta("Visite"), 1);
        QCOMPARE(diario().size(), 1);

        // Closing with No is "Annulla" too.
        QVERIFY(!m_cartella->figlio<TfrmVisite>());
        l = ApriVisite();
        Premi(l, "SBElimina");
        // The answer No is set just before close(), so closing discards the change as Annulla
        // does.
        a().risposte().rispondi("Vuoi Salvare le modifiche ?", mrNo);
        l->close();
        QCOMPARE(m_cartella->conta("Visite"), 1);
        QCOMPARE(diario().size(), 1);

        QVERIFY(!m_cartella->figlio<TfrmVisite>());
        l = ApriVisite();
        Premi(l, "SBElimina");
        // Conferma writes the deletion, which also removes the visit's diary entry and its entry
        // in the main window's tree.
        Premi(l, "SBConferma");
        QCOMPARE(m_cartella->conta("Visite"), 0);
        QVERIFY(diario().isEmpty());
        QCOMPARE(m_cartella->principale().AlberoDiario()->topLevelItemCount(), 0);
    }

    void voceDelDiarioApreLaVisita()
    {
        prepara();
        const int id = visita("2024-03-01", 80.0, 180, 80, 120, 70);
        visita("2024-04-01", 81.0, 180, 80, 120, 70);
        QString peso;
        QuandoAperto<TfrmModificaVisita>([&](TfrmModificaVisita *f) {
            peso = f->findChild<QLineEdit *>("edPeso")->text();
            Premi(f, "btAnnulla");
        });
        // Event code 1 with the first visit's id opens that visit's edit form, not the newest one.
        m_cartella->principale().ApriEvento(1, id);
        // The stored 80.0 is shown without decimals.
        QCOMPARE(peso, QStringLiteral("80"));
    }

    // The charts from a small fixture: values above 130 fit the axes.
    void grafici()
    {
        prepara();
        // Four visits: the second and fourth are on arm 1, and only the second also has position
        // 1.
        visita("2024-01-10", 80.0, 180, 80, 120, 70);
        visita("2024-02-10", 95.0, 180, 85, 135, 150, 1, 1);
        visita("2024-03-10", 120.0, 180, 90, 150, 95);
        visita("2024-04-10", 140.0, 180, 95, 190, 110, 0, 1);
        TfrmVisite *l = ApriVisite();
        QCOMPARE(l->qVisite()->value("DataVisita").toString(), QStringLiteral("2024-04-10"));   // newest first

        Premi(l, "SBFrequenza");
        auto *fc = m_cartella->figlio<TfrmGraficoFrequenzaCardiaca>();
        QVERIFY(fc);
        QCOMPARE(fc->windowTitle(), QStringLiteral("Grafico Frequenza Cardiaca"));
        // Heart rates are in date order, oldest first, even though the list shows the newest
        // first.
        QCOMPARE(fc->Dati().battiti, (QList<double>{70, 150, 95, 110}));
        auto *y = qobject_cast<QValueAxis *>(fc->Grafico()->axes(Qt::Vertical).value(0));
        QVERIFY(y);
        // The y axis starts at 0 and reaches above the highest rate, 150.
        QCOMPARE(y->min(), 0.0);
        QVERIFY(y->max() > 150);
        // Four visits fit inside the visible window, so the scroll bar stays hidden.
        QVERIFY(!fc->Barra()->isVisible());
        auto *x = qobject_cast<QCategoryAxis *>(fc->Grafico()->axes(Qt::Horizontal).value(0));
        QCOMPARE(x->categoriesLabels().first(), QStringLiteral("10/01/24"));
        // The x axis spans 8 category slots, from -0.5 to 7.5, around the four points.
        QCOMPARE(x->min(), -0.5);
        QCOMPARE(x->max(), 7.5);
        QCOMPARE(fc->TitoloStampa(), QStringLiteral("Grafico della Frequenza Cardiaca di Marco Conti"));

        Premi(l, "SBPeso");
        auto *peso = m_cartella->figlio<TfrmGraficoPeso>();
        QCOMPARE(peso->Dati().peso, (QList<double>{80, 95, 120, 140}));
        // The weight chart has three series, and its numbers use the comma locale: 72.5 appears as
        // "72,5".
        QCOMPARE(peso->Grafico()->series().size(), 3);
        QVERIFY(peso->Grafico()->localizeNumbers());
        QCOMPARE(peso->Grafico()->locale().toString(72.5), QStringLiteral("72,5"));
        y = qobject_cast<QValueAxis *>(peso->Grafico()->axes(Qt::Vertical).value(0));
        QVERIFY(y->max() > 140);

        Premi(l, "SBPressione");
        auto *pressione = m_cartella->figlio<TfrmGraficoPressione>();
        QCOMPARE(pressione->Dati().marche.size(), 4);
        QCOMPARE(pressione->Posizione()->currentText(), QStringLiteral("Tutte"));
        x = nullptr;
        auto *mmHg = qobject_cast<QValueAxis *>(pressione->Grafico()->axes(Qt::Horizontal).value(0));
        // Pressure runs on the horizontal axis in mmHg, from 40 to past the highest reading, 190.
        QCOMPARE(mmHg->min(), 40.0);
        QVERIFY(mmHg->max() > 190);
        Scegli(pressione, "cbBraccio", "Sinistro");
        // Arm "Sinistro" keeps the visits on arm 1, shown as min - max: the second and fourth.
        QCOMPARE(pressione->Dati().marche, (QStringList{"85 - 135", "95 - 190"}));
        Scegli(pressione, "cbPosizione", "Supina");
        // Adding position "Supina" keeps only the second visit, the one with position 1.
        QCOMPARE(pressione->Dati().marche, QStringList{"85 - 135"});
        // The print subtitle names both filters.
        QCOMPARE(pressione->SottotitoloStampa(), QStringLiteral(" Posizione: Supina   Braccio: Sinistro"));

        // The charts show the list's pending rows too.
        l->qVisite()->first();
        // first() is the newest row, 2024-04-10, and its pending rate of 40 becomes the chart's
        // last point.
        l->qVisite()->setValue("FrequenzaCardiaca", 40);
        Premi(l, "SBFrequenza");
        QCOMPARE(m_cartella->figlio<TfrmGraficoFrequenzaCardiaca>()->Dati().battiti.last(), 40.0);
        // Without the list, the charts read the archive.
        auto *archivio = new TfrmGraficoFrequenzaCardiaca(nullptr);
        // Without a list the chart reads the archive, where the newest rate is still 110.
        QCOMPARE(archivio->Dati().battiti.last(), 110.0);
        delete archivio;
    }

    void scorrimento()
    {
        prepara();
        for (int i = 1; i <= 12; ++i)
            visita(QStringLiteral("2024-%1-01").arg(i, 2, 10, QLatin1Char('0')), 70.0 + i, 175, 80, 120, 60 + i);
        TfrmVisite *l = ApriVisite();
        Premi(l, "SBFrequenza");
        auto *fc = m_cartella->figlio<TfrmGraficoFrequenzaCardiaca>();
        QVERIFY(fc->Barra()->isVisibleTo(fc));
        // With more points than the window holds, the scroll bar shows and starts at its end,
        // value 100.
        QCOMPARE(fc->Barra()->value(), 100);
        auto *x = qobject_cast<QCategoryAxis *>(fc->Grafico()->axes(Qt::Horizontal).value(0));
        // At the end, the window shows the last 8 of the 12 points, indices 4 to 11, so the axis
        // ends at 11.5.
        QCOMPARE(x->max(), 11.5);
        fc->Barra()->setValue(0);
        // At the start it shows points 0 to 7, so the axis ends at 7.5.
        QCOMPARE(x->max(), 7.5);
        Premi(l, "SBPressione");
        auto *p = m_cartella->figlio<TfrmGraficoPressione>();
        QVERIFY(p->Barra()->isVisibleTo(p));
        // The pressure chart's window reaches 12, the number of visits.
        QCOMPARE(p->FinestraCorrente().massimo, 12.0);
    }

    // The chart printed to a PDF file: one landscape page with its title.
    void stampaPDF()
    {
        prepara();
        visita("2024-01-10", 80.0, 180, 80, 120, 70);
        visita("2024-02-10", 95.0, 180, 85, 135, 150);
        TfrmVisite *l = ApriVisite();
        Premi(l, "SBPeso");
        auto *peso = m_cartella->figlio<TfrmGraficoPeso>();
        QTemporaryDir dir;
        const QString file = dir.filePath("peso.pdf");
        QVERIFY(peso->SalvaPDF(file));
        QVERIFY(QFile::exists(file));
        QProcess testo;
        // Needs the pdftotext and pdfinfo tools: the text is searched for the title and the info
        // for the page count.
        testo.start("pdftotext", {"-layout", file, "-"});
        QVERIFY(testo.waitForFinished());
        const QString contenuto = QString::fromUtf8(testo.readAllStandardOutput());
        QVERIFY2(contenuto.contains("Grafico del Peso di Marco Conti"), qPrintable(contenuto));
        QProcess info;
        info.start("pdfinfo", {file});
        QVERIFY(info.waitForFinished());
        const QString pagine = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(pagine.contains(QRegularExpression("Pages:\\s+1\\b")), qPrintable(pagine));
        // Accepts either a page reported as landscape, or a size line whose three- or four-digit
        // width comes before a height starting with 5.
        QVERIFY2(pagine.contains("landscape") || pagine.contains(QRegularExpression("Page size:\\s+(8[0-9][0-9]|[0-9]{3,4}\\.?[0-9]*) x 5")),
                 qPrintable(pagine));
    }
};

QTEST_MAIN(TestUVisite)
#include "tst_UVisite.moc"
