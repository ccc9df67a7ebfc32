/*
 * Opens a record for patient 1, Rossi, and adds a second patient, Verdi. riempi then writes rows
 * for both patients into every clinical table that has an IDPaziente column: one row per table for
 * Verdi and up to two for Rossi. Rossi is made the current patient only after the rows exist. Each
 * data row pairs a table with a function that opens a view and returns a Mostrato. The test checks
 * that the view's count equals Rossi's rows in that table, and that every patient id it reports is
 * Rossi's. A second test opens the certificates dialog from its action.
 */
#include "app/UPrincipale.h"
#include "core/UGlobal.h"
#include "data/RecordSet.h"
#include "data/UDatiStile.h"
#include "modules/documents/UCertificatiVari.h"
#include "modules/patients/UAnagrafica.h"
#include "modules/record/UAnamnesiLavorativa.h"
#include "modules/record/UAnamnesiRemota.h"
#include "modules/record/UAnamnesiSport.h"
#include "modules/record/UAnamnesihandicap.h"
#include "modules/record/UProblemiCorrenti.h"
#include "modules/record/USelezionaProblemi.h"
#include "support/CartellaTest.h"
#include "support/Modale.h"
#include "ui/ListaCartella.h"

#include <QAction>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

// Every list, tree and counter that the modules registered in the main window show
// for the current patient holds that patient's rows only, while another patient has
// rows in every clinical table.
namespace {

// What a view shows: how many rows, and whose each row is when the view tells it.
struct Mostrato
{
    // Stays -1 when the view or its record set was not found, and is -2 when a grid's row count
    // differs from its record set.
    int righe = 0;
    // Left empty when the view does not tell whose its rows are, as with the counter. Only the
    // count is checked then.
    QList<int> pazienti;
};

// Reads the IDPaziente column of every row through fieldIndex.
Mostrato righeDi(const RecordSet *rs)
{
    Mostrato m;
    if (!rs)
        return {-1, {}};
    m.righe = rs->count();
    for (int r = 0; r < rs->count(); ++r)
        m.pazienti << rs->valueAt(r, rs->fieldIndex("IDPaziente")).toInt();
    return m;
}
}

// Lets std::function<Mostrato()> be used as a QTest data column.
Q_DECLARE_METATYPE(std::function<Mostrato()>)

class TestModuli : public QObject
{
    Q_OBJECT

    std::unique_ptr<CartellaAperta> m_cartella;
    // Id of the second patient, whose rows must never appear in the current patient's views.
    int m_altro = 0;

    ArchivioTemporaneo &a() { return m_cartella->archivio(); }
    QVariant valore(const QString &sql, const QVariantList &valori = {}) { return a().valore(sql, valori); }

    // Rows of a patient in every clinical table: the key, the patient's surname in every
    // text column, a date in every date column, a catalogue entry where a diagnosis is
    // kept, distinct numbers in the other required columns. quante rows where a
    // patient may have more than one.
    bool riempi(int paziente, const QString &cognome, int quante)
    {
        // Static, so it keeps growing across both riempi calls. The numbers start at 9001 and no
        // two rows share one.
        static int numero = 9000;
        // The smallest catalogue ID whose Liv2 is not zero fills every diagnosis column.
        const int diagnosi = valore("SELECT min(\"ID\") FROM \"PatologieCIM\" WHERE \"Liv2\" <> 0").toInt();
        QSqlQuery tabelle(a().clinica());
        // Lists each table in the clinical database that has an IDPaziente column, leaving out
        // Anagrafica.
        tabelle.exec("SELECT DISTINCT m.\"name\" FROM sqlite_master m, pragma_table_info(m.\"name\") c "
                     "WHERE m.\"type\" = 'table' AND m.\"name\" <> 'Anagrafica' AND c.\"name\" = 'IDPaziente'");
        QStringList nomi;
        while (tabelle.next())
            nomi << tabelle.value(0).toString();
        // With fewer than 20 such tables the fill fails, so the test cannot pass on a schema that
        // has lost tables.
        if (nomi.size() < 20)
            return false;
        for (const QString &t : nomi) {
            for (int i = 0; i < quante; ++i) {
                QStringList colonne;
                QVariantList valori;
                QSqlQuery c(a().clinica());
                // For each column this reads its name, its type in upper case, NOT NULL, whether
                // it has no default, and its primary-key position.
                c.exec(QString("SELECT \"name\", upper(\"type\"), \"notnull\", \"dflt_value\" IS NULL, \"pk\" "
                               "FROM pragma_table_info('%1')").arg(t));
                while (c.next()) {
                    const QString nome = c.value(0).toString(), tipo = c.value(1).toString();
                    QVariant v;
                    // The checks run in order. The patient and diagnosis keys come first, other
                    // key columns are left for SQLite to assign, text gets the surname and dates
                    // get 2024-05-10 plus i. A number is added only for NOT NULL columns without a
                    // default.
                    if (nome == "IDPaziente")
                        v = paziente;
                    else if (nome == "IDCodiceCIM" || nome == "Codice_CIM")
                        v = diagnosi;
                    else if (c.value(4).toInt() > 0)
                        continue;
                    else if (tipo.contains("CHAR") || tipo.contains("TEXT"))
                        v = cognome;
                    else if (tipo.contains("DATE"))
                        v = QString("2024-05-%1").arg(10 + i);
                    else if (c.value(2).toBool() && c.value(3).toBool())
                        v = ++numero;
                    else
                        continue;
                    colonne << '"' + nome + '"';
                    valori << v;
                }
                // A second row where the patient may have only one (notes, photo) is left out.
                const QString sql = QString("INSERT %1 INTO \"%2\" (%3) VALUES (%4)")
                                        .arg(i == 0 ? "" : "OR IGNORE", t, colonne.join(','),
                                             QStringList(colonne.size(), "?").join(','));
                if (!a().esegui(sql, valori)) {
                    qWarning("%s", qPrintable(sql));
                    return false;
                }
            }
        }
        return true;
    }

    // A list of the record opened from the main window, by its record set (the list's
    // own or the named one).
    template <class T>
    Mostrato lista(VoceCartella voce, const char *recordSet = nullptr)
    {
        // Opens the record's entry in the main window, then looks up the window of type T that it
        // opened.
        m_cartella->principale().ApriVoce(voce);
        auto *l = m_cartella->figlio<T>();
        if (!l)
            return {-1, {}};
        // template is required because the type of l depends on T.
        const RecordSet *rs = recordSet ? l->template findChild<RecordSet *>(recordSet) : l->Tabella();
        Mostrato m = righeDi(rs);
        // The grid shows what the record set holds.
        if (auto *griglia = l->template findChild<QTableView *>(); !recordSet && griglia && griglia->model()->rowCount() != m.righe)
            m.righe = -2;
        l->close();
        return m;
    }
    // A tree's nodes with a record: whose record each is.
    Mostrato albero(QTreeWidget *t, const QString &sqlPaziente)
    {
        Mostrato m;
        for (QTreeWidgetItemIterator it(t); *it; ++it) {
            const QPoint d = (*it)->data(0, RuoloDatiNodo).toPoint();
            if ((*it)->childCount() > 0 || d.y() == 0)
                continue;
            ++m.righe;
            // When x is not 0, both x and y are bound, which gives the diary's event code and
            // record id. Otherwise only y is bound.
            m.pazienti << valore(sqlPaziente, d.x() ? QVariantList{d.x(), d.y()} : QVariantList{d.y()}).toInt();
        }
        return m;
    }

private slots:
    void initTestCase()
    {
        m_cartella = std::make_unique<CartellaAperta>(1, "Rossi", "Anna", "1970-01-01");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
        m_altro = a().nuovoPaziente("Verdi", "Bruno", {{"Data_nascita", "1960-02-02"}});
        // Verdi is filled first with one row per table and Rossi after with two, so every view has
        // another patient's rows to leave out.
        QVERIFY(riempi(m_altro, "Verdi", 1));
        QVERIFY(riempi(m_cartella->paziente(), "Rossi", 2));
        // The trees and the counter are filled when the patient becomes current.
        QVERIFY(ImpostaPazienteCorrente(m_cartella->paziente()));
    }
    void cleanupTestCase() { m_cartella.reset(); }

    void soloIlPazienteCorrente_data()
    {
        QTest::addColumn<QString>("tabella");
        QTest::addColumn<std::function<Mostrato()>>("vista");
        using V = VoceCartella;
        // The first column names the table whose count of Rossi's rows the view must show.
        QTest::newRow("problemi correnti") << "Problemi Correnti"
            << std::function<Mostrato()>([this] { return lista<TfrmProblemiCorrenti>(V::Problemi); });
        QTest::newRow("anamnesi remota") << "AnamnesiRemota"
            << std::function<Mostrato()>([this] { return lista<TfrmAnamnesiRemota>(V::PatologicaRemota); });
        QTest::newRow("nota dell'anamnesi remota") << "AnamnesiRemotaNote"
            << std::function<Mostrato()>([this] { return lista<TfrmAnamnesiRemota>(V::PatologicaRemota, "TABNote"); });
        QTest::newRow("anamnesi lavorativa") << "AnamnesiLavorativa"
            << std::function<Mostrato()>([this] { return lista<TfrmAnamnesiLavorativa>(V::Lavorativa); });
        QTest::newRow("anamnesi sportiva") << "AnamnesiSportiva"
            << std::function<Mostrato()>([this] { return lista<TfrmAnamnesiSport>(V::Sportiva); });
        QTest::newRow("anamnesi handicap") << "AnamnesiHandicap"
            << std::function<Mostrato()>([this] { return lista<TfrmAnamnesihandicap>(V::Handicap); });
        QTest::newRow("scelta di un problema del paziente") << "Problemi Correnti" << std::function<Mostrato()>([] {
            // Built directly rather than from the main window, so it reads the current patient set
            // in initTestCase.
            TfrmSelezionaProblemi f(0);
            return righeDi(f.TABProblemi());
        });
        QTest::newRow("telefoni dell'anagrafica") << "AnagraficaTelefono" << std::function<Mostrato()>([this] {
            TfrmAnagrafica f(m_cartella->paziente());
            return righeDi(f.findChild<RecordSet *>("TabTelefono"));
        });
        QTest::newRow("albero del diario clinico") << "Diario Clinico" << std::function<Mostrato()>([this] {
            return albero(m_cartella->principale().AlberoDiario(),
                          "SELECT \"IDPaziente\" FROM \"Diario Clinico\" WHERE \"CodiceEvento\" = ? AND \"IDRecordEvento\" = ?");
        });
        QTest::newRow("albero dei problemi") << "Problemi Correnti" << std::function<Mostrato()>([this] {
            return albero(m_cartella->principale().AlberoProblemi(),
                          "SELECT \"IDPaziente\" FROM \"Problemi Correnti\" WHERE \"IDProblemaCorrente\" = ?");
        });
        QTest::newRow("esenzioni nell'albero della cartella") << "Esenzioni" << std::function<Mostrato()>([this] {
            for (QTreeWidgetItemIterator it(m_cartella->principale().AlberoCartella()); *it; ++it) {
                // The count is read from a node labelled "Esenzioni (N)". With no such node the
                // result is 0, which cannot match a positive expected count.
                const auto m = QRegularExpression("^Esenzioni \\((\\d+)\\)$").match((*it)->text(0));
                if (m.hasMatch())
                    return Mostrato{m.captured(1).toInt(), {}};
            }
            return Mostrato{0, {}};
        });
    }
    void soloIlPazienteCorrente()
    {
        QFETCH(QString, tabella);
        QFETCH(std::function<Mostrato()>, vista);
        // Both patients must have rows in the table; otherwise a view that ignored the patient
        // could still pass.
        const int attese = m_cartella->conta(tabella);
        QVERIFY(attese > 0);
        QVERIFY(valore(QString("SELECT count(*) FROM \"%1\" WHERE \"IDPaziente\" = ?").arg(tabella), {m_altro}).toInt() > 0);
        const Mostrato m = vista();
        QCOMPARE(m.righe, attese);
        for (int paziente : m.pazienti)
            QCOMPARE(paziente, m_cartella->paziente());
    }

    // The certificates open from the main window's action on the templates the
    // program installed into the archive.
    void certificatiDalMenu()
    {
        auto *azione = m_cartella->principale().findChild<QAction *>(QStringLiteral("acCertificatieDoc"));
        QVERIFY(azione && azione->isEnabled());
        // The handler is registered before the action is triggered. It checks the template tree
        // and the certificate's selection, then rejects the dialog.
        QuandoAperto<TfrmCertificatiVari>([](TfrmCertificatiVari *f) {
            auto *albero = Figlio<QTreeWidget>(f, "tvModelli");
            QCOMPARE(albero->topLevelItem(0)->text(0), QStringLiteral("Certificati"));
            // Seleziona must accept the full path of the installed template under
            // CartellaCertificati.
            QVERIFY(f->Seleziona(CartellaCertificati() + QStringLiteral("/Certificati/Certificato di buona salute.rvf")));
            f->reject();
        });
        azione->trigger();
    }
};

QTEST_MAIN(TestModuli)
#include "tst_Moduli.moc"
