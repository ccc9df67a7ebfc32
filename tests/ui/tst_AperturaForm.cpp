/*
 * Opens the program's lists and edit forms over a temporary archive filled to the limit, and
 * checks that each one fits its screen and shows whole columns, headers and cell text. prepara
 * builds the archive through CartellaAperta, writes one patient with every column filled, a second
 * patient with the same clinical record, thirty more patients and two more users, then maximizes
 * the main window on the chosen screen. Every data-driven test runs once per screen through
 * schermi(), controlla does the fitting checks and cleanup drops the archive, so each run of
 * prepara starts afresh. The remaining tests check the sizes kept in Config between runs, and main
 * writes the two offscreen screens to a file before QApplication starts.
 */
#include "core/IniFile.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "app/UPrincipale.h"
#include "data/Comuni.h"
#include "data/UDatiStile.h"
#include "modules/patients/UAnagrafica.h"
#include "modules/patients/UGestionePazienti.h"
#include "modules/record/UAnamnesiLavorativa.h"
#include "modules/record/UAnamnesiRemota.h"
#include "modules/record/UAnamnesiSport.h"
#include "modules/record/UAnamnesihandicap.h"
#include "modules/record/UModificaAnamnesiHandicap.h"
#include "modules/record/UModificaAnamnesiLavorativa.h"
#include "modules/record/UModificaAnamnesiRemota.h"
#include "modules/record/UModificaAnamnesiSport.h"
#include "modules/record/UModificaProblemaCorrente.h"
#include "modules/record/UEsenzioni.h"
#include "modules/record/UProblemiCorrenti.h"
#include "modules/record/UVaccinazioni.h"
#include "modules/record/UVisite.h"
#include "modules/therapy/UAnamnesiAllergologica.h"
#include "modules/users/UDatiMedico.h"
#include "modules/users/UGestioneUtenti.h"
#include "support/CartellaTest.h"
#include "ui/AperturaForm.h"
#include "ui/Servizi.h"

#include <QDir>
#include <QDockWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QSqlQuery>
#include <QStyle>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

// Every list and edit form built so far, opened over a record with long Italian names
// and every column filled, on the two screens a practice has: all columns and the
// text of the rows in view without a horizontal scroll bar and without cut headers,
// inside the work area. Then the size the user gives a form, kept between runs.
class TestAperturaForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<CartellaAperta> m_cartella;
    // The second patient, whose rows must not show in the first patient's lists.
    int m_altro = 0;

    // Both are valid only between prepara and cleanup, when m_cartella exists.
    ArchivioTemporaneo &a() { return m_cartella->archivio(); }
    TfrmPrincipale &p() { return m_cartella->principale(); }

    // The diagnosis ID of an ICD code, taken only among rows whose "Liv2" is not zero; 0 when the
    // code is not found or the query fails.
    static int diagnosi(const QString &codice)
    {
        QSqlQuery q(DBStandards());
        q.prepare("SELECT \"ID\" FROM \"PatologieCIM\" WHERE \"Cod_CIM\" = ? AND \"Liv2\" <> 0");
        q.addBindValue(codice);
        return q.exec() && q.next() ? q.value(0).toInt() : 0;
    }
    // 0 when the town is not in the list.
    static int comune(const QString &nome)
    {
        const TComune *c = Comuni().TrovaComune(nome);
        return c ? c->IDComune : 0;
    }
    void esegui(const QString &sql, const QVariantList &valori)
    {
        // A failed QVERIFY returns from this helper only: the test is marked failed but the caller
        // goes on.
        QVERIFY2(a().esegui(sql, valori), qPrintable(sql));
    }

    // The clinical record of a patient: problems, remote history with its note, work,
    // sport and handicaps, each with every column filled.
    void cartellaCompleta(int paziente, const QString &variante)
    {
        // The four codes feed the problems and the visits in step, and the first one the
        // exemptions.
        const QStringList codici{"250.01", "401.9", "428.0", "715.16"};
        // The dates differ per row: i = 0 gives "2010-01-10", i = 3 gives "2013-04-13"; the status
        // alternates 2, 3, 2, 3.
        for (int i = 0; i < codici.size(); ++i)
            esegui("INSERT INTO \"Problemi Correnti\" (\"IDPaziente\", \"IDCodiceCIM\", \"DataInsorgenza\", \"IDStato\", "
                   "\"Note\") VALUES (?, ?, ?, ?, ?)",
                   {paziente, diagnosi(codici[i]), QStringLiteral("20%1-0%2-1%3").arg(10 + i).arg(i + 1).arg(i),
                    i % 2 ? 3 : 2, "Controlli trimestrali " + variante});
        // Three remote-history rows with every column filled; the doubled quote is the SQL escape
        // of an apostrophe.
        for (const QString &codice : {QStringLiteral("346.10"), QStringLiteral("493.90"), QStringLiteral("530.81")})
            esegui("INSERT INTO \"AnamnesiRemota\" (\"IDPaziente\", \"Codice_CIM\", \"Eta_insorgenza_AA\", "
                   "\"Eta_insorgenza_MM\", \"IDStato\", \"Flag_Ricovero\", \"Data_ingresso\", \"Data_dimissioni\", "
                   "\"Ospedale\", \"ID_Comune\", \"Cognome_medico_referente\", \"Nome_medico_referente\", \"Telefono\", "
                   "\"ID_Reparto\", \"Note\", \"Diagnosi\", \"Lettera_dimissioni\") "
                   "VALUES (?, ?, 47, 11, 3, 1, '2019-03-04', '2019-03-18', 'Policlinico Sant''Orsola-Malpighi', ?, "
                   "'Scaramuzzi Della Valle', 'Pierfrancesco', '051 6363111', 11, ?, ?, ?)",
                   {paziente, diagnosi(codice), comune("San Giovanni in Persiceto"), "Recidive stagionali " + variante,
                    "Diagnosi di dimissione " + variante, "Lettera di dimissione " + variante});
        esegui("INSERT INTO \"AnamnesiRemotaNote\" (\"IDPaziente\", \"Nota\") VALUES (?, ?)",
               {paziente, "Nota generale " + variante});
        // Three jobs with hours 38 to 40: i = 0 runs from "1980-09-01" to "1984-08-31", i = 2 from
        // "1990-09-01" to "1994-08-31".
        for (int i = 0; i < 3; ++i)
            esegui("INSERT INTO \"AnamnesiLavorativa\" (\"IDPaziente\", \"Professione\", \"Azienda\", \"OreSettimanali\", "
                   "\"DataInizio\", \"DataFine\", \"IDTurno\", \"IDImpegno\", \"Note\") VALUES (?, ?, ?, ?, ?, ?, 3, 3, ?)",
                   {paziente, QStringLiteral("Operatrice socio-sanitaria in RSA %1").arg(variante),
                    QStringLiteral("Cooperativa Sociale Sant'Antonio da Padova"), 38 + i,
                    QStringLiteral("19%1-09-01").arg(80 + i * 5), QStringLiteral("19%1-08-31").arg(84 + i * 5),
                    "Esposizione a movimentazione manuale dei carichi"});
        esegui("INSERT INTO \"AnamnesiSportiva\" (\"IDPaziente\", \"IDSport\", \"IDLivello\", \"DataInizio\", "
               "\"DataFine\", \"Note\") VALUES (?, 6, 3, '1990-10-01', '2004-06-30', ?)",
               {paziente, "Allenamenti trisettimanali, campionato regionale " + variante});
        esegui("INSERT INTO \"AnamnesiHandicap\" (\"IDPaziente\", \"Descrizione\", \"IDCausa\", \"EtaInsorgenza\", "
               "\"Note\") VALUES (?, 'Ipoacusia neurosensoriale bilaterale di grado medio', 3, 47, ?)",
               {paziente, "Protesi acustiche dal 2015, controlli annuali " + variante});
        // The index fills both year and day: i = 2 gives "2022-10-12".
        for (int i = 0; i < 4; ++i)
            esegui("INSERT INTO \"Visite\" (\"IDPaziente\", \"DataVisita\", \"IDCodiceCIM\", \"Sintomi\", \"Peso\", "
                   "\"Altezza\", \"PressioneArteriosaMin\", \"PressioneArteriosaMax\", \"FrequenzaCardiaca\") "
                   "VALUES (?, ?, ?, ?, 72.5, 165, 85, 145, 78)",
                   {paziente, QStringLiteral("202%1-10-1%1").arg(i), diagnosi(codici[i]),
                    "Dispnea da sforzo, astenia " + variante});
        // Each exemption is copied from "ListaEsenzioni" by its code, so a code missing from that
        // list inserts no row; liste expects all three.
        for (const char *codice : {"013", "031", "048"})
            esegui("INSERT INTO \"Esenzioni\" (\"IDPaziente\", \"IDEsenzione\", \"CodiceAssegnato\", \"Numero\", "
                   "\"Limitata\", \"DataScadenza\", \"IDCodiceCIM\") SELECT ?, \"IDEsenzione\", ?, 123456, 1, "
                   "'2031-12-31', ? FROM \"ListaEsenzioni\" WHERE \"Codice\" = ?",
                   {paziente, QString::fromLatin1(codice), diagnosi(codici[0]), QString::fromLatin1(codice)});
        // Two allergies in one statement: the second has no ATC class.
        esegui("INSERT INTO \"AnamnesiAllergologica\" (\"IDPaziente\", \"Allergia\", \"IDCategoria\", \"ClasseATC\", "
               "\"IDReazione\", \"DataInsorgenza\") VALUES (?, 1, 3, 'J01CA04', 1, '2015-05-04'), "
               "(?, 0, 4, NULL, 2, '2001-01-10')",
               {paziente, paziente});
        // The first three vaccines by ID; a shorter list gives fewer rows.
        esegui("INSERT INTO \"Vaccinazioni\" (\"IDPaziente\", \"IDVaccino\", \"Stato\", \"DataEffettuata\", \"Note\") "
               "SELECT ?, \"IDVaccino\", 1, '2023-10-20', ? FROM \"ListaVaccini\" ORDER BY \"IDVaccino\" LIMIT 3",
               {paziente, "Richiamo " + variante});
    }

    // The second offscreen screen rounds a window's size to its own pixels: one pixel
    // either way is the same size.
    static bool quasiUguali(const QSize &a, const QSize &b)
    {
        return qAbs(a.width() - b.width()) <= 1 && qAbs(a.height() - b.height()) <= 1;
    }

    void prepara(int schermo)
    {
        // Long multi-word names, to load the widths of the columns that show them.
        m_cartella = std::make_unique<CartellaAperta>(1, QStringLiteral("Della Valle Scaramuzzi"),
                                                      QStringLiteral("Giovanni Battista Maria"), "1948-11-23");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
        const int paziente = m_cartella->paziente();
        const int bologna = comune("Bologna");
        // Every registry column of the patient is filled, with long addresses and names.
        esegui("UPDATE \"Anagrafica\" SET \"Maschio\" = 1, \"ID_Citta_Nascita\" = ?, \"Residenza_indirizzo\" = ?, "
               "\"Residenza_numero\" = '128/B', \"Residenza_CAP\" = '40017', \"Residenza_ID_Citta\" = ?, "
               "\"Nome_padre\" = 'Pierluigi Ermenegildo', \"Nome_madre\" = 'Maria Addolorata', "
               "\"Cognome_madre\" = 'Santangelo Bevilacqua', \"ASL_codice_fiscale\" = 'DLLGNN48S23A944W', "
               "\"ASL_numero\" = '0801052345678', \"ASL_DSS\" = 'Pianura Ovest', \"ASL_IDProv\" = 1, "
               "\"ASL_data_iscrizione\" = '1998-01-02', \"IDTipoAssistenza\" = 1, \"ID_Grado_istruzione\" = 4, "
               "\"Professione\" = 'Capocantiere edile in pensione', \"Note\" = 'Vive con la moglie, autonomo' "
               "WHERE \"IDPaziente\" = ?",
               {bologna, "Via della Circonvallazione Nuova di San Giovanni", comune("San Giovanni in Persiceto"),
                paziente});
        // Three phone numbers of different types, each with a long availability text.
        for (const auto &[tipo, numero] : {std::pair{1, "051 821234"}, {2, "347 1234567"}, {3, "051 6789012"}})
            esegui("INSERT INTO \"AnagraficaTelefono\" (\"IDPaziente\", \"IDTipo\", \"Numero\", \"Reperibile\") "
                   "VALUES (?, ?, ?, 'dalle 9 alle 13 e dalle 15 alle 19, esclusi i festivi')",
                   {paziente, tipo, QString::fromLatin1(numero)});
        m_altro = a().nuovoPaziente(QStringLiteral("Santangelo Bevilacqua"), QStringLiteral("Mariagrazia Immacolata"),
                                    {{"Data_nascita", "1957-04-30"}, {"ASL_codice_fiscale", "SNTMGR57D70A944K"}});
        const QStringList cognomi{"Abbondanza Castiglioni", "Bartolomucci", "Cavalcanti di Sant'Eufemia",
                                  "D'Alessandro Pignatelli", "Evangelisti", "Fioravanti Montecchi"};
        const QStringList nomi{"Maria Antonietta", "Gianfilippo", "Anna Maria Rosaria", "Pierpaolo", "Ludovica"};
        // Thirty more patients for the management list; surnames cycle over six and names over
        // five. i = 0 is born "1930-01-10", i = 29 "1988-03-19": the month never passes 09 and the
        // day stays between 10 and 19.
        for (int i = 0; i < 30; ++i)
            a().nuovoPaziente(cognomi[i % cognomi.size()], nomi[i % nomi.size()],
                              {{"Data_nascita", QStringLiteral("19%1-0%2-1%3").arg(30 + i * 2).arg(1 + i % 9).arg(i % 10)},
                               {"ASL_codice_fiscale", QStringLiteral("MMMWWW%1A01H501Z").arg(30 + i * 2)}});
        cartellaCompleta(paziente, QStringLiteral("(primo paziente)"));
        cartellaCompleta(m_altro, QStringLiteral("(altro paziente)"));
        // Two more users of types 1 and 2, for the user management list.
        esegui("INSERT INTO \"Medici\" (\"UserName\", \"TipoUtente\") VALUES (?, 1), (?, 2)",
               {"Dott.ssa Mariagrazia Santangelo Bevilacqua", "Segreteria ambulatorio di via Emilia"});
        // Every field of the current doctor, for the doctor's data form.
        esegui("UPDATE \"Medici\" SET \"Titolo\" = 'Dott.', \"Nome\" = 'Gianfilippo Maria', "
               "\"Cognome\" = 'Cavalcanti di Sant''Eufemia', \"CodiceFiscale\" = 'CVLGFL60A01A944X', "
               "\"PartitaIVA\" = '01234567890', \"Indirizzo\" = 'Via della Circonvallazione Nuova', \"Numero\" = '128/B', "
               "\"CAP\" = '40017', \"IDCitta\" = ?, \"Telefono\" = '051 821234', \"Email\" = 'studio.cavalcanti@esempio.it', "
               "\"Fax\" = '051 821235', \"DataLaurea\" = '1986-07-15', \"IDProvinciaIscrizioneOrdine\" = 1, "
               "\"NumeroIscrizioneOrdine\" = '12345', \"FlagConvenzionatoSSN\" = 1, \"NumeroConvenzionato\" = 654321, "
               "\"CodiceASL\" = '080105', \"Timbro\" = 'Dott. Gianfilippo Maria Cavalcanti di Sant''Eufemia' "
               "WHERE \"IDMedico\" = ?",
               {bologna, IDMedicoCorrente});
        // Three specializations of the current doctor.
        for (const char *s : {"Medicina Fisica e Riabilitazione", "Geriatria e Gerontologia", "Medicina dello Sport"})
            esegui("INSERT INTO \"MediciSpecializzazione\" (\"IDMedico\", \"Data\", \"Descrizione\") "
                   "VALUES (?, '1991-11-05', ?)",
                   {IDMedicoCorrente, QString::fromLatin1(s)});
        // The patient again, so that the main window shows the data just written.
        QVERIFY(ImpostaPazienteCorrente(paziente));

        // value() gives null for a screen index that does not exist, and the QVERIFY stops there.
        QScreen *s = QGuiApplication::screens().value(schermo);
        QVERIFY(s);
        p().setScreen(s);
        // The geometry is set on the chosen screen before maximizing, so the window maximizes
        // there.
        p().setGeometry(s->availableGeometry());
        p().showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&p()));
        // The layout is adapted to the whole screen size, not to its available area.
        p().AdattaAlloSchermo(s->geometry().width(), s->geometry().height());
        QCoreApplication::processEvents();
    }

    // Row 0 is the 1366x768 screen and row 1 the 1920x1080 one, in the order main writes them.
    static void schermi()
    {
        QTest::addColumn<int>("schermo");
        QTest::newRow("1366x768") << 0;
        QTest::newRow("1920x1080") << 1;
    }

    // Columns and rows in view without a horizontal scroll bar nor a cut header, and
    // the window inside the work area.
    static void controlla(QWidget *form)
    {
        // A short wait lets layouts and sub-window geometry settle before measuring.
        QTest::qWait(50);
        const QString nome = form->objectName();
        const QRect area = AreaDiLavoro(form);
        // A list in the MDI area is measured by its sub-window's frame; a standalone form by its
        // own frame.
        auto *cornice = qobject_cast<QMdiSubWindow *>(form->parentWidget());
        const QRect finestra = cornice ? cornice->geometry() : form->frameGeometry();
        QVERIFY2(area.contains(finestra), qPrintable(nome + QStringLiteral(": %1,%2 %3x%4 fuori da %5x%6")
                                                            .arg(finestra.x()).arg(finestra.y()).arg(finestra.width())
                                                            .arg(finestra.height()).arg(area.width()).arg(area.height())));
        // VELMORA_SCHERMATE names a folder for pictures of what was checked, to look at.
        if (const QString cartella = qEnvironmentVariable("VELMORA_SCHERMATE"); !cartella.isEmpty())
            (cornice ? form->window() : form)->grab().save(
                QStringLiteral("%1/%2-%3.png").arg(cartella, nome).arg(area.width()));
        for (QTableView *g : form->findChildren<QTableView *>()) {
            // Hidden grids and grids without a model have nothing to check.
            if (!g->isVisibleTo(form) || !g->model())
                continue;
            const QString griglia = nome + QLatin1Char('.') + g->objectName();
            QVERIFY2(!g->horizontalScrollBar()->isVisible(), qPrintable(griglia));
            const QHeaderView *h = g->horizontalHeader();
            for (int c = 0; c < h->count(); ++c) {
                // A section narrower than its size hint cuts its header text.
                QVERIFY2(h->sectionSize(c) >= h->sectionSizeHint(c),
                         qPrintable(griglia + QStringLiteral(" intestazione %1: %2 < %3")
                                                  .arg(c).arg(h->sectionSize(c)).arg(h->sectionSizeHint(c))));
                for (int r = 0; r < g->model()->rowCount(); ++r) {
                    const QModelIndex i = g->model()->index(r, c);
                    // Only cells at least partly in the viewport are checked; rows scrolled out of
                    // view are skipped.
                    if (!g->viewport()->rect().intersects(g->visualRect(i)))
                        continue;
                    QVERIFY2(testoIntero(g, i),
                             qPrintable(griglia + QStringLiteral(" riga %1 colonna %2: %3").arg(r).arg(c)
                                                      .arg(i.data().toString())));
                }
            }
        }
    }

    // The whole text of a cell in view: on one line, or wrapped on the lines of its row.
    static bool testoIntero(const QTableView *g, const QModelIndex &i)
    {
        const QRect cella = g->visualRect(i);
        // The text fits on one line.
        if (g->sizeHintForIndex(i).width() <= cella.width())
            return true;
        // A too wide text that cannot wrap is cut.
        if (!g->wordWrap())
            return false;
        // The text area is the cell less a margin on each side and one pixel of grid: with a
        // margin metric of 2 and a 100 pixel cell with grid, 100 - 2*3 - 1 = 93 pixels.
        const int margine = g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1;
        const int larghezza = cella.width() - 2 * margine - (g->showGrid() ? 1 : 0);
        // A height of 1 << 20 leaves the wrap free, so the rectangle returned is the full wrapped
        // height.
        const QRect testo = g->fontMetrics().boundingRect(QRect(0, 0, larghezza, 1 << 20), Qt::TextWordWrap,
                                                          i.data().toString());
        // The wrapped text must fit both the width and the row's height.
        return testo.width() <= larghezza && testo.height() <= cella.height();
    }

    // An edit form over the list's current row, checked and cancelled.
    static void controllaModifica(FormModifica *f)
    {
        f->show();
        controlla(f);
        // Cancelled so no change reaches the archive, then deleted before the next form.
        f->Annulla();
        delete f;
    }

    // The patient's rows only: the second patient's are not in the list.
    void soloDelPaziente(ListaCartella *l, const QString &tabella)
    {
        // The list's row count must equal what the archive counts for that table.
        QCOMPARE(l->Tabella()->count(), m_cartella->conta(tabella));
    }

private slots:
    // Dropping the archive ends the main window too, so the next row of data starts from a new
    // prepara.
    void cleanup() { m_cartella.reset(); }

    void liste_data() { schermi(); }
    void liste()
    {
        QFETCH(int, schermo);
        prepara(schermo);
        Servizi::Pazienti()->MostraGestionePazienti();
        controlla(m_cartella->figlio<TfrmGestionePazienti>());
        // The management window is closed so the lists that follow open by themselves.
        p().AreaMDI()->closeAllSubWindows();

        TfrmProblemiCorrenti *problemi = ApriProblemiCorrenti(0);
        soloDelPaziente(problemi, QStringLiteral("Problemi Correnti"));
        controlla(problemi);
        // The edit form is built over the problems list's current row and its remote-history
        // table.
        controllaModifica(new TfrmModificaProblemaCorrente(problemi->TABProblemiCorrenti(),
                                                           problemi->TABAnamnesiRemota(), false, false, problemi));

        TfrmAnamnesiRemota *remota = ApriAnamnesiRemota();
        soloDelPaziente(remota, QStringLiteral("AnamnesiRemota"));
        controlla(remota);
        controllaModifica(new TfrmModificaAnamnesiRemota(remota->TABAnamnesiRemota(), false, remota));

        TfrmAnamnesiLavorativa *lavoro = ApriAnamnesiLavorativa();
        soloDelPaziente(lavoro, QStringLiteral("AnamnesiLavorativa"));
        controlla(lavoro);
        controllaModifica(new TfrmModificaAnamnesiLavorativa(lavoro->Tabella(), false, lavoro));

        TfrmAnamnesiSport *sport = ApriAnamnesiSport();
        soloDelPaziente(sport, QStringLiteral("AnamnesiSportiva"));
        controlla(sport);
        controllaModifica(new TfrmModificaAnamnesiSport(sport->Tabella(), false, sport));

        TfrmAnamnesihandicap *handicap = ApriAnamnesiHandicap();
        soloDelPaziente(handicap, QStringLiteral("AnamnesiHandicap"));
        controlla(handicap);
        controllaModifica(new TfrmModificaAnamnesiHandicap(handicap->Tabella(), false, handicap));

        TfrmVisite *visite = ApriVisite(0);
        soloDelPaziente(visite, QStringLiteral("Visite"));
        controlla(visite);

        TfrmEsenzioni *esenzioni = ApriEsenzioni();
        soloDelPaziente(esenzioni, QStringLiteral("Esenzioni"));
        // All three exemption codes must have been found in the list at insertion.
        QCOMPARE(esenzioni->Tabella()->count(), 3);
        controlla(esenzioni);

        TfrmAnamnesiAllergologica *allergie = ApriAnamnesiAllergologica();
        soloDelPaziente(allergie, QStringLiteral("AnamnesiAllergologica"));
        controlla(allergie);

        TfrmVaccinazioni *vaccinazioni = ApriVaccinazioni(0);
        controlla(vaccinazioni);
    }

    void moduli_data() { schermi(); }
    void moduli()
    {
        QFETCH(int, schermo);
        prepara(schermo);
        {
            // The registry form is checked on its first page and again on the page of the other
            // data.
            TfrmAnagrafica f(m_cartella->paziente(), &p());
            f.show();
            controlla(&f);
            f.ImpostaPagina(TfrmAnagrafica::AltriDati);
            controlla(&f);
            f.Annulla();
        }
        {
            TfrmGestioneUtenti f(a().clinica(), &p());
            f.show();
            // The user management list shows every row of "Medici", not only the current doctor.
            QCOMPARE(f.TABUtenti()->count(), a().valore("SELECT count(*) FROM \"Medici\"").toInt());
            controlla(&f);
            f.Annulla();
        }
        {
            TfrmDatiMedico f(a().clinica(), &p());
            f.show();
            controlla(&f);
            f.Annulla();
        }
    }

    // The record tree shows every node open at the screen's rules without scrolling;
    // the problems keep their height, the diary has the rest.
    void barraNavigazione_data()
    {
        QTest::addColumn<int>("schermo");
        // The counts and heights are those of each screen's rules: 14 nodes and 68 pixels at
        // 1366x768, 21 nodes and 100 pixels at 1920x1080.
        QTest::addColumn<int>("nodi");   // in view: "Anamnesi" open, and "Fisiologica" above 768
        QTest::addColumn<int>("altezzaProblemi");
        QTest::newRow("1366x768") << 0 << 14 << 68;
        QTest::newRow("1920x1080") << 1 << 21 << 100;
    }
    void barraNavigazione()
    {
        QFETCH(int, schermo);
        QFETCH(int, nodi);
        QFETCH(int, altezzaProblemi);
        prepara(schermo);
        QTreeWidget *albero = p().AlberoCartella();
        // The nodes in view, all of them inside the tree with little room left over.
        const auto tuttoInVista = [albero] {
            QCoreApplication::processEvents();
            int inVista = 0, fondo = 0;
            for (QTreeWidgetItemIterator it(albero); *it; ++it) {
                const QRect r = albero->visualItemRect(*it);
                if (r.isEmpty())
                    continue;
                ++inVista;
                fondo = qMax(fondo, r.bottom() + 1);
                if (!albero->viewport()->rect().contains(r))
                    return -1;
            }
            const bool avanzo = albero->viewport()->height() - fondo > 8;
            return albero->verticalScrollBar()->isVisible() || avanzo ? -fondo : inVista;
        };
        QCOMPARE(tuttoInVista(), nodi);
        QCOMPARE(p().AlberoProblemi()->height(), altezzaProblemi);
        const int diario = p().AlberoDiario()->height();
        // The diary keeps at least 83 pixels whatever the screen.
        QVERIFY2(diario >= 83, qPrintable(QString::number(diario)));
        // Closing "Anamnesi" gives its room to the diary.
        albero->topLevelItem(2)->setExpanded(false);
        QCOMPARE(tuttoInVista(), 11);
        QVERIFY(p().AlberoDiario()->height() > diario);
        QCOMPARE(p().AlberoProblemi()->height(), altezzaProblemi);
    }

    // The navigation bar can be widened (diary and problem lines are long) and keeps
    // the width it was given for the next start; left alone, the screen's rule holds.
    void larghezzaNavigazioneRicordata()
    {
        prepara(0);
        auto *dock = p().findChild<QDockWidget *>(QStringLiteral("dockNavigazione"));
        QVERIFY(dock);
        // 270 is the width the 1366x768 screen's rule gives.
        QCOMPARE(p().LarghezzaBarraNavigazione(), 270);
        p().SalvaLarghezzaNavigazione();
        // Saving a width the user never changed stores nothing.
        QVERIFY(!Config->DimensioneForm(QStringLiteral("BarraNavigazione")).isValid());
        // The bar is allowed to grow well past its starting width.
        QVERIFY(dock->maximumWidth() > 500);
        // resizeDocks stands for the user dragging the bar's edge.
        p().resizeDocks({dock}, {420}, Qt::Horizontal);
        QCoreApplication::processEvents();
        QCOMPARE(p().LarghezzaBarraNavigazione(), 420);
        p().SalvaLarghezzaNavigazione();
        QCOMPARE(Config->DimensioneForm(QStringLiteral("BarraNavigazione")).width(), 420);
        // The next start: the width kept, not the screen's.
        p().resizeDocks({dock}, {270}, Qt::Horizontal);
        // The bar is shrunk back first, so the 420 that follows can only come from the saved
        // width, applied when the layout is adapted as at start.
        p().AdattaAlloSchermo(1366, 768);
        QCoreApplication::processEvents();
        QCOMPARE(p().LarghezzaBarraNavigazione(), 420);
    }

    // A list resized by the user opens at that size in the next run; so does an edit
    // form. A form of a size of its own opens at it and is not remembered.
    void dimensioneRicordata()
    {
        prepara(1);
        TfrmAnamnesiSport *sport = ApriAnamnesiSport();
        QTest::qWait(50);
        auto *cornice = qobject_cast<QMdiSubWindow *>(sport->parentWidget());
        // The sub-window grows by 90x40; the size remembered is the form's, inside the frame.
        cornice->resize(cornice->size() + QSize(90, 40));
        const QSize voluta = sport->size();
        QMetaObject::invokeMethod(sport, [sport] { sport->Annulla(); });
        QTest::qWait(50);
        // Cancelling closes the list, and the size is stored as it closes.
        QVERIFY(!m_cartella->figlio<TfrmAnamnesiSport>());
        QCOMPARE(Config->DimensioneForm(QStringLiteral("frmAnamnesiSport")), voluta);
        // In the settings file the size is kept under "Dimensioni Finestre" as "width,height".
        QCOMPARE(IniFile(Config->NomeFile()).readString(QStringLiteral("Dimensioni Finestre"), QStringLiteral("frmAnamnesiSport")),
                 QStringLiteral("%1,%2").arg(voluta.width()).arg(voluta.height()));

        sport = ApriAnamnesiSport();
        QTest::qWait(50);
        QCOMPARE(sport->size(), voluta);

        QSize medico;
        {
            TfrmDatiMedico f(a().clinica(), &p());
            f.show();
            QTest::qWait(50);
            // The doctor's form is a standalone window, resized directly by 60x30.
            f.resize(f.size() + QSize(60, 30));
            QTest::qWait(50);
            medico = f.size();
            f.Annulla();
        }
        {
            TfrmDatiMedico f(a().clinica(), &p());
            f.show();
            QTest::qWait(50);
            QVERIFY2(quasiUguali(f.size(), medico), qPrintable(QStringLiteral("%1x%2").arg(f.width()).arg(f.height())));
            f.Annulla();
        }
        {
            TfrmModificaAnamnesiSport f(sport->Tabella(), false, sport);
            // DimensioneFissa gives the form a size of its own: minimum and maximum are equal and
            // nothing is stored under its name.
            DimensioneFissa(&f);
            const QSize propria = f.size();
            f.show();
            QTest::qWait(50);
            QVERIFY2(quasiUguali(f.size(), propria), qPrintable(QStringLiteral("%1x%2").arg(f.width()).arg(f.height())));
            QCOMPARE(f.minimumSize(), f.maximumSize());
            f.Annulla();
        }
        QVERIFY(!Config->DimensioneForm(QStringLiteral("frmModificaAnamnesiSport")).isValid());
    }

    // A box filled by the program shows the start of its text; a text being typed is left alone.
    void inizioDelTesto()
    {
        prepara(0);
        TfrmAnamnesiRemota *remota = ApriAnamnesiRemota();
        auto *f = new TfrmModificaAnamnesiRemota(remota->TABAnamnesiRemota(), false, remota);
        f->show();
        auto *codice = f->findChild<QLineEdit *>(QStringLiteral("edCodiceCIM"));
        // The box filled by the program shows the code at its start, with the cursor at 0.
        QVERIFY(codice->text().startsWith(QLatin1String("(346.10)")));
        QCOMPARE(codice->cursorPosition(), 0);
        codice->setText(QStringLiteral("(493.90) ASMA,TIPO NON SPECIFICATO"));
        // A text set by the program also goes back to the start.
        QCOMPARE(codice->cursorPosition(), 0);
        codice->setFocus();
        codice->end(false);
        QTest::keyClicks(codice, QStringLiteral(" x"));
        // While typing, the cursor stays where the typing left it, at the end.
        QCOMPARE(codice->cursorPosition(), codice->text().size());
        f->Annulla();
        delete f;
    }
};

// Two screens side by side, the sizes practices have: the window under test is put
// on one of them. The offscreen platform takes them from a file of its own.
int main(int argc, char *argv[])
{
    // The temporary folder lives until main returns, after every test has run.
    QTemporaryDir cartella;
    const QString file = cartella.filePath(QStringLiteral("schermi.json"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    // The second screen starts at x = 1366, right of the first; both at 96 DPI.
    f.write(R"({"screens": [
        {"name": "1366x768", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96},
        {"name": "1920x1080", "x": 1366, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96}]})");
    f.close();
    // Set before QApplication is built, since the platform plugin is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(file));
    QApplication app(argc, argv);
    TestAperturaForm test;
    // Sets the source folder QFINDTESTDATA looks in, as QTEST_MAIN would.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_AperturaForm.moc"
