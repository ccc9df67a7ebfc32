/*
 * Qt Test suite for vaccination records. It checks the pure state rule RegolaStato through data
 * rows, the starting vaccine list, how ScriviScadenze treats an existing alarm, a vaccination's
 * whole path through its edit and dose forms, the dose form's checks, the schema step that adds
 * dose counts, and opening a vaccination from the diary. Each test works on a fresh CartellaAperta
 * built in init with the clock fixed. Form tests register an action with QuandoAperto before
 * pressing the button that opens the form. Results are read straight from the archive through the
 * SQL helpers righe, stato and scadenze.
 */
#include "app/UPrincipale.h"
#include "core/Orologio.h"
#include "core/UGlobal.h"
#include "data/AggiornaStruttura.h"
#include "data/Connessione.h"
#include "data/RecordSet.h"
#include "data/Scadenze.h"
#include "data/UDatiStile.h"
#include "modules/record/UModificaSomministrazione.h"
#include "modules/record/UModificaVaccinazione.h"
#include "modules/record/UVaccinazioni.h"
#include "modules/record/Vaccinazioni.h"
#include "ui/CampoData.h"
#include "ui/PazienteCorrente.h"
#include "support/CartellaTest.h"
#include "support/Modale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

// Vaccinations: the state rule, the starting vaccine list, and the life of a
// vaccination through its forms: doses, their deadlines (this patient's only), the
// diary, deletion, "Annulla".
using namespace AzioniForm;
using namespace Vaccinazioni;

// Every slot uses the chart held in m_cartella. init builds the chart and cleanup destroys it, so
// no slot sees another slot's rows.
class TestVaccinazioni : public QObject
{
    Q_OBJECT

    std::unique_ptr<CartellaAperta> m_cartella;
    // Patient ID of the chart, read in init. Step checks in cicloDiVita filter deadlines by it.
    int m_paziente = 0;
    // Fixed "today". controlliSomministrazione expects it as the default dose date and as the date
    // behind the computed age.
    const QDate m_oggi{2025, 3, 10};

    ArchivioTemporaneo &a() { return m_cartella->archivio(); }
    // Null once the list form has been closed, which listaIniziale and dalDiario assert.
    TfrmVaccinazioni *lista() { return m_cartella->figlio<TfrmVaccinazioni>(); }

    // The rows of a query, their columns joined by "|", on either back end.
    QStringList righe(const QString &sql, const QVariantList &valori = {})
    {
        // Values are bound positionally, in the order of valori, to the "?" marks of sql.
        QSqlQuery q(a().clinica());
        q.prepare(sql);
        for (const QVariant &v : valori)
            q.addBindValue(v);
        QStringList l;
        // A failed query yields a one-item list holding the error text, so a QCOMPARE fails while
        // showing the cause rather than an empty list.
        if (!q.exec())
            return {q.lastError().text()};
        while (q.next()) {
            QStringList c;
            // Every column goes through toString, so a NULL comes out as an empty field between
            // the bars.
            for (int i = 0; i < q.record().count(); ++i)
                c << q.value(i).toString();
            l << c.join('|');
        }
        return l;
    }
    // What the archive holds for the vaccinations, one text, to compare before and after.
    QString stato()
    {
        // Each query has an ORDER BY, so the same archive always gives the same text. Vaccinations
        // are limited to Stato <> 0, so untouched vaccines add nothing.
        return (righe("SELECT \"IDSomministrazione\", \"IDNumeroDose\", \"DataSuccessivaSomministrazione\", "
                      "\"InserisciInScadenze\" FROM \"Somministrazioni Vaccinazioni\" ORDER BY \"IDSomministrazione\"")
                + righe("SELECT \"IDPaziente\", \"IDRecordCollegato\", \"Data\", \"Descrizione\" FROM \"Scadenze\" "
                        "ORDER BY \"IDScadenza\"")
                + righe("SELECT \"IDVaccino\", \"Stato\", \"DataEffettuata\" FROM \"Vaccinazioni\" WHERE \"Stato\" <> 0 "
                        "ORDER BY \"IDVaccino\"")
                + righe("SELECT \"IDRecordEvento\", \"Descrizione\" FROM \"Diario Clinico\" ORDER BY \"IDRecordEvento\""))
            .join(" / ");
    }
    // Rows come as key|date|description ordered by the linked record key, so expected lists follow
    // the administration keys.
    QStringList scadenze(int paziente)
    {
        QStringList l;
        QSqlQuery q(a().clinica());
        q.prepare("SELECT \"IDRecordCollegato\", \"Data\", \"Descrizione\" FROM \"Scadenze\" WHERE \"IDPaziente\" = ? "
                  "ORDER BY \"IDRecordCollegato\"");
        q.addBindValue(paziente);
        q.exec();
        while (q.next())
            l << q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString();
        return l;
    }
    // Opens the vaccination of that vaccine in the edit form, where azione works.
    void apriVaccinazione(const QString &vaccino, std::function<void(TfrmModificaVaccinazione *)> azione)
    {
        // A QVERIFY inside this helper returns only from the helper. The test is marked failed,
        // but the caller goes on.
        TfrmVaccinazioni *l = ApriVaccinazioni();
        QVERIFY(l);
        // Makes that vaccine the current row, which SBApri then opens.
        QVERIFY(l->TABVaccinazioni()->locate("Vaccinazione", vaccino));
        // Registered before the press, so it is in place when the form opens.
        QuandoAperto<TfrmModificaVaccinazione>(azione);
        Premi(l, "SBApri");
    }
    // A new dose in the open vaccination form.
    static void nuovaDose(TfrmModificaVaccinazione *f, const QString &dose, const QString &data, const QString &prossima,
                          bool inScadenze, const QString &nome = "Tetabulin")
    {
        // When nome is empty the name field is not touched, so it shows whatever the form put
        // there. cicloDiVita relies on this to check that a later dose carries the name of the
        // dose before.
        QuandoAperto<TfrmModificaSomministrazione>([=](TfrmModificaSomministrazione *s) {
            if (!nome.isEmpty())
                Scrivi(s, "DBNomeVaccino", nome);
            Scegli(s, "cbDose", dose);
            // Dates are typed as dd/MM/yyyy text. An empty string leaves the next-dose date blank.
            s->findChild<CampoData *>("edDataSomministrazione")->setText(data);
            s->findChild<CampoData *>("edDataSuccessivaSomministrazione")->setText(prossima);
            s->findChild<QCheckBox *>("DBInserisciInScadenze")->setChecked(inScadenze);
            Premi(s, "btConferma");
        });
        Premi(f, "SBNuovo");
    }

private slots:
    // The clock is set before the chart is built, so anything dated at creation uses 2025-03-10
    // 09:00. The patient is born 2024-01-05.
    void init()
    {
        Orologio::Imposta(QDateTime(m_oggi, QTime(9, 0)));
        m_cartella = std::make_unique<CartellaAperta>(1, "Neri", "Giulia", "2024-01-05");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
        m_paziente = m_cartella->paziente();
    }
    // The chart is destroyed first, then the real clock comes back.
    void cleanup()
    {
        m_cartella.reset();
        Orologio::Ripristina();
    }

    // Each row gives dose IDs with matching dates, the state before, and the expected state and
    // ISO date, where an empty string means no date.
    void regolaStato_data()
    {
        QTest::addColumn<QList<int>>("dosi");
        QTest::addColumn<QStringList>("date");
        QTest::addColumn<int>("prima");
        QTest::addColumn<int>("stato");
        QTest::addColumn<QString>("data");
        // With no doses, state 2 and its date 2020-01-01 come back unchanged.
        QTest::newRow("nessuna dose") << QList<int>{} << QStringList{} << 2 << 2 << "2020-01-01";
        QTest::newRow("nessuna dose, non effettuata") << QList<int>{} << QStringList{} << 0 << 0 << "";
        // Three numbered doses give state 1 with no date.
        QTest::newRow("terza dose") << QList<int>{1, 2, 3} << QStringList{"2024-03-01", "2024-05-01", "2024-12-01"} << 0
                                    << 1 << "";
        QTest::newRow("richiamo") << QList<int>{1, 7} << QStringList{"2010-01-01", "2024-06-01"} << 0 << 2 << "2024-06-01";
        // Dose 6 is the ID that controlliSomministrazione stores for "Unica". Alone it gives state
        // 2 dated on that dose.
        QTest::newRow("dose unica") << QList<int>{6} << QStringList{"2023-10-15"} << 0 << 2 << "2023-10-15";
        // The latest by date, whatever their order in the table.
        QTest::newRow("5 e 7 per data") << QList<int>{7, 5} << QStringList{"2024-09-01", "2019-02-01"} << 1 << 2
                                        << "2024-09-01";
        QTest::newRow("7 e 5 per data") << QList<int>{5, 7} << QStringList{"2024-09-01", "2019-02-01"} << 1 << 2
                                        << "2024-09-01";
    }
    void regolaStato()
    {
        QFETCH(QList<int>, dosi);
        QFETCH(QStringList, date);
        QFETCH(int, prima);
        QFETCH(int, stato);
        QFETCH(QString, data);
        QList<Somministrazione> s;
        for (int i = 0; i < dosi.size(); ++i)
            s.append({dosi[i], QDate::fromString(date[i], Qt::ISODate)});
        // A previous date is passed only when the state before is 2. Otherwise the QDate passed is
        // invalid.
        const EsitoStato e = RegolaStato(s, prima, prima == 2 ? QDate(2020, 1, 1) : QDate());
        QCOMPARE(e.stato, stato);
        // An invalid QDate prints as an empty ISO string, which is what the rows with "" expect.
        QCOMPARE(e.data.toString(Qt::ISODate), data);
    }

    // The starting list is the national plan's, with the doses of each; every patient
    // gets one row per vaccine, and a vaccine added later reaches the patient too.
    void listaIniziale()
    {
        // These three counts are those of the starting lookup list: 19 vaccines with doses, 10
        // obligatory, 3 doses for hepatitis B.
        QCOMPARE(a().valore("SELECT count(*) FROM \"ListaVaccini\" WHERE \"NumeroDosi\" > 0").toInt(), 19);
        QCOMPARE(a().valore("SELECT count(*) FROM \"ListaVaccini\" WHERE \"Obbligatorio\" <> 0").toInt(), 10);
        QCOMPARE(a().valore("SELECT \"NumeroDosi\" FROM \"ListaVaccini\" WHERE \"Nome\" = 'Anti-epatite B'").toInt(), 3);
        TfrmVaccinazioni *l = ApriVaccinazioni();
        QVERIFY(l);
        QCOMPARE(l->windowTitle(), QStringLiteral("Vaccinazioni"));
        QCOMPARE(m_cartella->conta("Vaccinazioni"), 19);
        QCOMPARE(l->TABVaccinazioni()->count(), 19);
        QVERIFY(l->TABVaccinazioni()->first());
        // The first row in the list's order is Anti-difterica, with 5 planned doses and none
        // given.
        QCOMPARE(l->TABVaccinazioni()->value("Vaccinazione").toString(), QStringLiteral("Anti-difterica"));
        QCOMPARE(l->TABVaccinazioni()->value("StatoStr").toString(), QStringLiteral("Non effettuata"));
        QCOMPARE(l->TABVaccinazioni()->value("Dosi").toString(), QStringLiteral("0 di 5"));
        // Closing destroys the list, so the reopen below reads the lookup list again.
        QVERIFY(l->close());
        QVERIFY(!lista());
        // The row is written on the lookups connection without NumeroDosi. The list then shows "0"
        // with no " di n" part.
        QVERIFY(QSqlQuery(QSqlDatabase::database(TfrmDatiStile::cnLookups))
                    .exec("INSERT INTO \"ListaVaccini\" (\"Nome\", \"Obbligatorio\") VALUES ('Anti-COVID-19', 0)"));
        l = ApriVaccinazioni();
        // The new vaccine appears for this existing patient as a twentieth row.
        QCOMPARE(l->TABVaccinazioni()->count(), 20);
        QVERIFY(l->TABVaccinazioni()->locate("Vaccinazione", "Anti-COVID-19"));
        QCOMPARE(l->TABVaccinazioni()->value("Dosi").toString(), QStringLiteral("0"));
    }

    // Writing an administration again keeps the alarm of its deadline as the doctor
    // left it; a new deadline is flagged.
    void allarmeScadenza_data()
    {
        // 0 and 1 seed an old deadline with that alarm value.
        QTest::addColumn<int>("segnala");   // -1: no deadline yet
        QTest::addColumn<int>("atteso");
        QTest::newRow("allarme spento resta spento") << 0 << 0;
        QTest::newRow("allarme acceso resta acceso") << 1 << 1;
        QTest::newRow("nuova scadenza segnalata") << -1 << 1;
    }
    void allarmeScadenza()
    {
        QFETCH(int, segnala);
        QFETCH(int, atteso);
        // A fresh patient, so scadenze(p) shows only this test's rows.
        const int p = a().nuovoPaziente("Neri", "Ugo");
        if (segnala >= 0)
            QVERIFY(a().esegui("INSERT INTO \"Scadenze\" (\"IDPaziente\", \"Data\", \"Descrizione\", \"Segnala\", "
                               "\"IDRecordCollegato\", \"TipoRecordCollegato\") VALUES (?, '2029-01-01', 'Vecchia', ?, 77, ?)",
                               {p, segnala, int(Scadenze::trSomministrazione)}));
        RecordSet somministrazioni;
        // A one-row recordset built from constants gives ScriviScadenze administration 77, due
        // 2030-06-01, with its tick set, with no form involved.
        QVERIFY(somministrazioni.open(a().clinica(),
                                      "SELECT 77 AS \"IDSomministrazione\", '2030-06-01' AS \"DataSuccessivaSomministrazione\", "
                                      "1 AS \"InserisciInScadenze\""));
        QString errore;
        QVERIFY2(ScriviScadenze(a().clinica(), p, "Anti-tetanica", somministrazioni, {}, &errore), qPrintable(errore));
        // One row only: the old "Vecchia" row takes the new date and description instead of being
        // joined by a second row.
        QCOMPARE(scadenze(p), QStringList{"77|2030-06-01|Vaccinazione Anti-tetanica"});
        // Segnala keeps the seeded 0 or 1. With nothing seeded it is 1.
        QCOMPARE(a().valore("SELECT \"Segnala\" FROM \"Scadenze\" WHERE \"IDPaziente\" = ?", {p}).toInt(), atteso);
    }

    // The life of a vaccination, step by step: three doses, two with their next dose
    // among the deadlines (this patient's only: another patient's deadline with the same
    // record key stays as it was), the diary, a dose deleted and its deadline gone, a tick
    // cleared and its deadline gone, and an "Annulla" that leaves the archive as it was.
    void cicloDiVita()
    {
        const int altro = a().nuovoPaziente("Gialli", "Marco");
        // The other patient's deadlines use linked keys 1, 2 and 3, the keys this chart's first
        // administrations get. Only the patient column tells them apart.
        for (int chiave : {1, 2, 3})
            a().esegui("INSERT INTO \"Scadenze\" (\"IDPaziente\", \"Data\", \"Descrizione\", \"Segnala\", "
                       "\"IDRecordCollegato\", \"TipoRecordCollegato\") VALUES (?, '2030-01-01', 'Altro paziente', 1, ?, 1)",
                       {altro, chiave});
        // Snapshot compared after every step. None of the steps may touch these rows.
        const QStringList altrui = scadenze(altro);
        QCOMPARE(altrui.size(), 3);

        // 1. Three doses.
        apriVaccinazione("Anti-epatite B", [](TfrmModificaVaccinazione *f) {
            QCOMPARE(f->windowTitle(), QStringLiteral("Dati sulla Vaccinazione"));
            // Doses are added on page 1, and the state radios are read on page 0.
            f->findChild<QTabWidget *>("pcPagine")->setCurrentIndex(1);
            nuovaDose(f, "1ª", "05/03/2024", "05/05/2024", true);
            nuovaDose(f, "2ª", "05/05/2024", "05/11/2024", true, "");
            // The third dose is not ticked, so only two deadlines follow.
            nuovaDose(f, "3ª", "05/11/2024", "", false, "");
            QCOMPARE(f->TABSomministrazioni()->count(), 3);
            // The name of the dose before is the new one's.
            QVERIFY(f->TABSomministrazioni()->last());
            QCOMPARE(f->TABSomministrazioni()->value("NomeVaccino").toString(), QStringLiteral("Tetabulin"));
            f->findChild<QTabWidget *>("pcPagine")->setCurrentIndex(0);
            QVERIFY(f->findChild<QRadioButton *>("rbInCorso")->isChecked());
            Premi(f, "btConferma");
        });
        const QString nome = "Vaccinazione Anti-epatite B";
        // Keys 1 and 2 are the first two administrations. Each date is that dose's next-dose date,
        // 05/05/2024 and 05/11/2024, written in ISO form.
        QCOMPARE(scadenze(m_paziente), (QStringList{"1|2024-05-05|" + nome, "2|2024-11-05|" + nome}));
        QCOMPARE(scadenze(altro), altrui);
        QCOMPARE(a().valore("SELECT \"Stato\" FROM \"Vaccinazioni\" v JOIN \"ListaVaccini\" l ON l.\"IDVaccino\" = "
                            "v.\"IDVaccino\" WHERE l.\"Nome\" = 'Anti-epatite B' AND v.\"IDPaziente\" = ?", {m_paziente})
                     .toInt(),
                 int(svInCorso));
        // One diary entry per dose under event code 6, numbered from the dose.
        QCOMPARE(righe("SELECT \"Descrizione\" FROM \"Diario Clinico\" WHERE \"CodiceEvento\" = 6 ORDER BY \"IDRecordEvento\""),
                 (QStringList{QString::fromUtf8("Somm. 1º dose Vacc. Anti-epatite B"),
                              QString::fromUtf8("Somm. 2º dose Vacc. Anti-epatite B"),
                              QString::fromUtf8("Somm. 3º dose Vacc. Anti-epatite B")}));
        QCOMPARE(m_cartella->principale().AlberoDiario()->topLevelItemCount(), 3);
        // The list row updates to three of the three planned doses.
        QCOMPARE(lista()->TABVaccinazioni()->value("Dosi").toString(), QStringLiteral("3 di 3"));

        // 2. The second dose deleted: its deadline goes, in the same write.
        apriVaccinazione("Anti-epatite B", [](TfrmModificaVaccinazione *f) {
            QVERIFY(f->TABSomministrazioni()->locate("IDSomministrazione", 2));
            // Deleting asks for confirmation, checked afterwards through risposte. The archive
            // changes only on btConferma.
            Premi(f, "SBElimina");
            Premi(f, "btConferma");
        });
        QVERIFY(a().risposte().mostrato("Vuoi eliminare la somministrazione selezionata ?"));
        QCOMPARE(scadenze(m_paziente), QStringList{"1|2024-05-05|" + nome});
        QCOMPARE(scadenze(altro), altrui);
        // The deleted dose's diary entry is gone as well, leaving 2 of the 3.
        QCOMPARE(a().valore("SELECT count(*) FROM \"Diario Clinico\" WHERE \"CodiceEvento\" = 6").toInt(), 2);

        // 3. The first dose's tick cleared: its deadline goes too.
        apriVaccinazione("Anti-epatite B", [](TfrmModificaVaccinazione *f) {
            QVERIFY(f->TABSomministrazioni()->locate("IDSomministrazione", 1));
            QuandoAperto<TfrmModificaSomministrazione>([](TfrmModificaSomministrazione *s) {
                // click toggles the tick that was set in step 1, clearing it.
                s->findChild<QCheckBox *>("DBInserisciInScadenze")->click();
                Premi(s, "btConferma");
            });
            // Opens the current administration, key 1, in the dose form, whose action was
            // registered just above.
            Premi(f, "SBApri");
            Premi(f, "btConferma");
        });
        QCOMPARE(scadenze(m_paziente), QStringList{});
        QCOMPARE(scadenze(altro), altrui);

        // 4. A booster with its next dose, a deletion, then "Annulla": all as it was.
        const QString prima = stato();
        apriVaccinazione("Anti-epatite B", [](TfrmModificaVaccinazione *f) {
            f->findChild<QTabWidget *>("pcPagine")->setCurrentIndex(1);
            nuovaDose(f, "Richiamo", "01/03/2025", "01/03/2035", true);
            QVERIFY(f->TABSomministrazioni()->locate("IDSomministrazione", 1));
            Premi(f, "SBElimina");
            f->findChild<QTabWidget *>("pcPagine")->setCurrentIndex(0);
            // After the booster the form already shows the vaccination as done, before anything is
            // written.
            QVERIFY(f->findChild<QRadioButton *>("rbEffettuata")->isChecked());
            // The cancel must undo both the added booster and the deletion.
            Premi(f, "btAnnulla");
        });
        QCOMPARE(stato(), prima);
        QCOMPARE(scadenze(altro), altrui);

        // 5. The booster confirmed: done on its date, its next dose a deadline.
        apriVaccinazione("Anti-epatite B", [](TfrmModificaVaccinazione *f) {
            nuovaDose(f, "Richiamo", "01/03/2025", "01/03/2035", true);
            Premi(f, "btConferma");
        });
        // State 2 dated on the booster: the same outcome as the "richiamo" row of regolaStato.
        QCOMPARE(a().valore("SELECT \"Stato\" || '|' || \"DataEffettuata\" FROM \"Vaccinazioni\" v JOIN \"ListaVaccini\" l "
                            "ON l.\"IDVaccino\" = v.\"IDVaccino\" WHERE l.\"Nome\" = 'Anti-epatite B' AND v.\"IDPaziente\" = ?",
                            {m_paziente})
                     .toString(),
                 QStringLiteral("2|2025-03-01"));
        // The booster's deadline is linked to administration key 4.
        QCOMPARE(scadenze(m_paziente), QStringList{"4|2035-03-01|" + nome});
        QCOMPARE(scadenze(altro), altrui);
    }

    // The administration form's checks, the batch number's 15 characters, and the
    // reaction kind: "Locale" is stored as true.
    void controlliSomministrazione()
    {
        apriVaccinazione("Anti-tetanica", [this](TfrmModificaVaccinazione *f) {
            QuandoAperto<TfrmModificaSomministrazione>([this](TfrmModificaSomministrazione *s) {
                // The new dose form starts on the fixed today.
                QCOMPARE(s->findChild<CampoData *>("edDataSomministrazione")->data(), m_oggi);
                Premi(s, "btConferma");
                // Each press below misses one field, and each check asserts the message for that
                // missing field.
                QVERIFY(a().risposte().mostrato("E' necessario indicare la dose somministrata."));
                Scegli(s, "cbDose", "Unica");
                s->findChild<QCheckBox *>("DBInserisciInScadenze")->setChecked(true);
                Premi(s, "btConferma");
                QVERIFY(a().risposte().mostrato("E' necessario inserire la data della successiva somministrazione."));
                s->findChild<QCheckBox *>("DBInserisciInScadenze")->setChecked(false);
                // Empties the date mask.
                s->findChild<CampoData *>("edDataSomministrazione")->setText("  /  /    ");
                Premi(s, "btConferma");
                QVERIFY(a().risposte().mostrato("E' necessario inserire la data di somministrazione."));
                s->findChild<CampoData *>("edDataSomministrazione")->setText("10/03/2025");
                Scrivi(s, "DBNumeroLotto", "ABCDEFGHIJKLMNOPQRS");
                // 19 letters typed, 15 kept.
                QCOMPARE(s->findChild<QLineEdit *>("DBNumeroLotto")->text(), QStringLiteral("ABCDEFGHIJKLMNO"));
                s->findChild<QRadioButton *>("rbLocale")->click();
                QVERIFY(s->isVisible());
                Premi(s, "btConferma");
                // A successful confirm closes the form.
                QVERIFY(!s->isVisible());
            });
            Premi(f, "SBNuovo");
            Premi(f, "btConferma");
        });
        QCOMPARE(a().valore("SELECT \"NumeroLotto\" || '|' || \"ReazioneLocale\" || '|' || \"IDNumeroDose\" FROM "
                            "\"Somministrazioni Vaccinazioni\"").toString(),
                 QStringLiteral("ABCDEFGHIJKLMNO|1|6"));
        QVERIFY(lista()->TABVaccinazioni()->locate("Vaccinazione", "Anti-tetanica"));
        QCOMPARE(lista()->TABVaccinazioni()->value("StatoStr").toString(), QStringLiteral("Effettuata"));
        // Born 2024-01-05 with a dose dated 2025-03-10, also today, gives 1 year and 2 months.
        QCOMPARE(lista()->TABVaccinazioni()->value("Eta").toString(), QStringLiteral("1 anni e 2 mesi"));
    }

    // An archive of layout 4 gains the doses of the starting list at the upgrade; a
    // vaccine the practice renamed keeps no number it was not given.
    void passoDosiVaccini()
    {
        QSqlDatabase db = a().clinica();
        QSqlQuery q(db);
        // Drops the column so the upgrade step has to add it again.
        QVERIFY2(q.exec("ALTER TABLE \"Lookups\".\"ListaVaccini\" DROP COLUMN \"NumeroDosi\""),
                 qPrintable(q.lastError().text()));
        // Vaccine 1 gets a name of the practice's own before the upgrade.
        QVERIFY(a().esegui("UPDATE \"Lookups\".\"ListaVaccini\" SET \"Nome\" = 'Esavalente' WHERE \"IDVaccino\" = 1"));
        // The archive is marked as layout 4 so reopening runs the steps after it.
        QVERIFY(Connessione::ImpostaVersione(db, 4));
        RegistraPassiStruttura();
        // The registered steps are handed over before the connections are reopened, which is where
        // the upgrade runs.
        frmDatiStile->PassiVersione = Struttura::PassiVersione();
        frmDatiStile->ChiudiConnessioni();
        QVERIFY2(frmDatiStile->ApriConnessioni(), qPrintable(frmDatiStile->UltimoErrore()));
        QVERIFY2(frmDatiStile->ErroreAggiornamento().isEmpty(), qPrintable(frmDatiStile->ErroreAggiornamento()));
        // The handle is fetched again because the connections were closed and reopened.
        db = a().clinica();
        QCOMPARE(Struttura::Versione(db), VersioneSchema);
        // The renamed vaccine 1 stays NULL, shown as -1 by COALESCE, while 4 and 18 get 3 and 1.
        QCOMPARE(righe("SELECT \"IDVaccino\", COALESCE(\"NumeroDosi\", -1) FROM \"ListaVaccini\" WHERE \"IDVaccino\" IN (1, 4, 18) "
                       "ORDER BY \"IDVaccino\""),
                 (QStringList{"1|-1", "4|3", "18|1"}));
    }

    // A click on the diary's entry opens the vaccination on that administration.
    void dalDiario()
    {
        apriVaccinazione("Anti-morbillo", [](TfrmModificaVaccinazione *f) {
            nuovaDose(f, "1ª", "01/02/2025", "", false);
            nuovaDose(f, "2ª", "01/03/2025", "", false, "");
            Premi(f, "btConferma");
        });
        // The list is closed, so the diary click alone has to open the vaccination.
        QVERIFY(lista()->close());
        QVERIFY(!lista());
        QTreeWidget *diario = m_cartella->principale().AlberoDiario();
        QTreeWidgetItem *voce = nullptr;
        // Walks the whole tree, child items included, and keeps the last entry of a first dose.
        for (QTreeWidgetItemIterator it(diario); *it; ++it)
            if ((*it)->text(0).startsWith(QString::fromUtf8("Somm. 1º dose")))
                voce = *it;
        QVERIFY(voce);
        qint64 aperta = 0;
        // Captures by reference to carry the opened key out of the action.
        QuandoAperto<TfrmModificaVaccinazione>([&](TfrmModificaVaccinazione *f) {
            QCOMPARE(f->findChild<QTabWidget *>("pcPagine")->currentIndex(), 1);
            aperta = f->TABSomministrazioni()->value("IDSomministrazione").toLongLong();
            Premi(f, "btAnnulla");
        });
        // Emitting the signal stands for the user's click on that entry.
        emit diario->itemClicked(voce, 0);
        // On a fresh chart the first dose is administration 1, so the form opened on the dose of
        // that entry.
        QCOMPARE(aperta, 1);
    }
};

QTEST_MAIN(TestVaccinazioni)
#include "tst_Vaccinazioni.moc"
