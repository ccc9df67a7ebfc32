/*
 * Tests RecordSetModel as an item model over a RecordSet that is opened on a fresh test database
 * for each test. init builds that database and opens the "Anamnesi Remota" rows of patient 1, with
 * a lookup field for "Stato". It then defines four columns: text, date, lookup and check. A
 * QAbstractItemModelTester watches the model, and cleanup takes the objects down in reverse order
 * before closing the named connection. Each test changes data through the model or through the
 * record set, then checks that the model, its signals, the selection and the database all agree.
 */
#include "data/Connessione.h"
#include "data/RecordSetModel.h"
#include "support/DatiProva.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

class TestRecordSetModel : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Handle on the per-test connection named "modello"; cleanup empties it before the connection
    // is closed.
    QSqlDatabase db;
    // Counter that gives each test its own database file: m1.db, m2.db and so on.
    int numero = 0;
    std::unique_ptr<RecordSet> rs;
    // Built on a raw pointer to rs, so it must be destroyed before rs; cleanup resets the members
    // in that order.
    std::unique_ptr<RecordSetModel> modello;
    std::unique_ptr<QAbstractItemModelTester> controllo;

    // Display text of column c for every row, in the model's current order; the tests compare
    // these lists to check sorting, filtering, appends and deletes.
    QStringList colonna(int c) const
    {
        QStringList out;
        for (int r = 0; r < modello->rowCount(); ++r)
            out << modello->index(r, c).data().toString();
        return out;
    }

private slots:
    void init()
    {
        // The pre-increment names a new file for each test, so rows committed by one test never
        // reach the next.
        db = DatiProva::Crea(QStringLiteral("modello"), dir.filePath(QStringLiteral("m%1.db").arg(++numero)));
        rs = std::make_unique<RecordSet>();
        rs->setTable(QStringLiteral("Anamnesi Remota"));
        // Rows appended through rs are given IDPaziente 1, so they belong to the patient the query
        // selects.
        rs->setDefaultValue(QStringLiteral("IDPaziente"), 1);
        // "Stato" is not stored in the table: its text is read from ListaStatoPatologia by
        // IdStato, which is why column 2 is not editable.
        rs->addLookupField(QStringLiteral("Stato"), QStringLiteral("IdStato"), db,
                           QStringLiteral("SELECT \"Descrizione\" FROM \"ListaStatoPatologia\" WHERE \"ID\" = ?"));
        QVERIFY(rs->open(db, QStringLiteral("SELECT * FROM \"Anamnesi Remota\" WHERE \"IDPaziente\" = ? ORDER BY \"ID\""), {1}));
        modello = std::make_unique<RecordSetModel>(rs.get());
        modello->addColumn(QStringLiteral("note"), QStringLiteral("Problema"));
        // A Date column shows text such as "10/04/2001" and gives a QDate for EditRole.
        modello->addColumn(QStringLiteral("Data_Ingresso"), QStringLiteral("Ingresso"), RecordSetModel::Kind::Date);
        // With no header given, the header falls back to the field name, "Stato".
        modello->addColumn(QStringLiteral("Stato"));
        modello->addColumn(QStringLiteral("Eta_insorgenza_AA"), QStringLiteral("Ricovero"), RecordSetModel::Kind::Check);
        // Checks every signal the model sends against its contents.
        controllo = std::make_unique<QAbstractItemModelTester>(modello.get(),
                                                                QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    void cleanup()
    {
        // Reverse order of construction: the tester watches the model, and the model points into
        // rs.
        controllo.reset();
        modello.reset();
        rs.reset();
        // Drops this handle before Chiudi so that no open QSqlDatabase still refers to the named
        // connection.
        db = QSqlDatabase();
        Connessione::Chiudi(QStringLiteral("modello"));
    }

    void colonneEIntestazioni()
    {
        QCOMPARE(modello->columnCount(), 4);
        QCOMPARE(modello->rowCount(), 3);
        QCOMPARE(modello->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Problema"));
        QCOMPARE(modello->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Stato"));
        QCOMPARE(colonna(0), (QStringList{"asma", "frattura", "diabete"}));
        // Rows with no admission date show an empty string, not an invalid date.
        QCOMPARE(colonna(1), (QStringList{"10/04/2001", "", ""}));
        QCOMPARE(modello->index(0, 1).data(Qt::EditRole).toDate(), QDate(2001, 4, 10));
        QCOMPARE(colonna(2), (QStringList{"Attivo", "Risolto", "Cronico"}));
        QCOMPARE(modello->index(0, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(modello->index(1, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(modello->flags(modello->index(0, 0)) & Qt::ItemIsEditable);
        QVERIFY(!(modello->flags(modello->index(0, 2)) & Qt::ItemIsEditable));
        QVERIFY(modello->flags(modello->index(0, 3)) & Qt::ItemIsUserCheckable);
        // The field name is matched regardless of case: "STATO" finds column 2.
        QCOMPARE(modello->columnOf(QStringLiteral("STATO")), 2);
        // Read-only mode clears the editable flag, and setData then refuses every change.
        modello->setReadOnly(true);
        QVERIFY(!(modello->flags(modello->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!modello->setData(modello->index(0, 0), QStringLiteral("x")));
    }

    void tuttiICampiSenzaColonne()
    {
        // With no columns defined, the model shows every field of rs, using the field names as
        // headers.
        modello->clearColumns();
        QCOMPARE(modello->columnCount(), rs->fieldCount());
        // The model's columns then follow the order of the rs fields, so fieldIndex gives the
        // model column.
        QCOMPARE(modello->headerData(rs->fieldIndex(QStringLiteral("Note")), Qt::Horizontal).toString(), QStringLiteral("Note"));
    }

    // Each row edits row 0 and gives the text expected in the database after commit. For example,
    // "31/12/2019" is stored as "2019-12-31", an empty date or the blank mask "  /  /    " is
    // stored as NULL, and unchecking stores 0.
    void modificheInSospeso_data()
    {
        QTest::addColumn<int>("colonna");
        QTest::addColumn<QVariant>("valore");
        QTest::addColumn<int>("ruolo");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QVariant>("salvato");
        QTest::newRow("testo") << 0 << QVariant("asma allergica") << int(Qt::EditRole) << "Note" << QVariant("asma allergica");
        QTest::newRow("data scritta") << 1 << QVariant("31/12/2019") << int(Qt::EditRole) << "Data_Ingresso" << QVariant("2019-12-31");
        QTest::newRow("data") << 1 << QVariant(QDate(2018, 6, 1)) << int(Qt::EditRole) << "Data_Ingresso" << QVariant("2018-06-01");
        QTest::newRow("data vuota") << 1 << QVariant("") << int(Qt::EditRole) << "Data_Ingresso" << QVariant();
        QTest::newRow("maschera vuota") << 1 << QVariant("  /  /    ") << int(Qt::EditRole) << "Data_Ingresso" << QVariant();
        QTest::newRow("spunta") << 3 << QVariant(int(Qt::Unchecked)) << int(Qt::CheckStateRole) << "Eta_insorgenza_AA" << QVariant(0);
    }
    void modificheInSospeso()
    {
        QFETCH(int, colonna);
        QFETCH(QVariant, valore);
        QFETCH(int, ruolo);
        QFETCH(QString, campo);
        QFETCH(QVariant, salvato);
        // Snapshot of the whole database, compared after the edit to show that nothing is written
        // before commit.
        const QString prima = DatiProva::Contenuto(db);
        QSignalSpy cambiati(modello.get(), &QAbstractItemModel::dataChanged);
        QVERIFY(modello->setData(modello->index(0, colonna), valore, ruolo));
        // Each accepted setData emits exactly one dataChanged.
        QCOMPARE(cambiati.count(), 1);
        QVERIFY(rs->isModified());
        QCOMPARE(rs->rowState(0), RecordSet::RowState::Modified);
        QCOMPARE(DatiProva::Contenuto(db), prima);
        QVERIFY(rs->commit());
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT \"%1\" FROM \"Anamnesi Remota\" WHERE \"ID\" = 1").arg(campo));
        QVERIFY(q.exec() && q.next());
        // Nullness is compared on its own because toString gives "" both for NULL and for an empty
        // string.
        QCOMPARE(q.value(0).isNull(), salvato.isNull());
        QCOMPARE(q.value(0).toString(), salvato.toString());
    }

    void dataNonValidaRifiutata()
    {
        // 31 February does not exist, so setData refuses it and rs stays unmodified.
        QVERIFY(!modello->setData(modello->index(0, 1), QStringLiteral("31/02/2019")));
        QVERIFY(!rs->isModified());
    }

    void righeAggiunteEliminateFiltrateOrdinate()
    {
        QSignalSpy inserite(modello.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy rimosse(modello.get(), &QAbstractItemModel::rowsRemoved);
        // Appending through rs rather than the model must still reach the view as one
        // rowsInserted.
        QVERIFY(rs->append());
        QCOMPARE(inserite.count(), 1);
        QCOMPARE(modello->rowCount(), 4);
        QVERIFY(modello->setData(modello->index(3, 0), QStringLiteral("bronchite")));
        // The lookup resolves on the appended row even though IdStato was never set through the
        // model.
        QCOMPARE(modello->index(3, 2).data().toString(), QStringLiteral("Risolto"));
        QVERIFY(rs->moveTo(0));
        // Deleting the current row 0 ("asma") reaches the model as one rowsRemoved.
        QVERIFY(rs->deleteCurrent());
        QCOMPARE(rimosse.count(), 1);
        QCOMPARE(colonna(0), (QStringList{"frattura", "diabete", "bronchite"}));

        // "frattura", "diabete", "bronchite" is already in descending order, so this sort leaves
        // the rows as they were.
        modello->sort(0, Qt::DescendingOrder);
        QCOMPARE(colonna(0), (QStringList{"frattura", "diabete", "bronchite"}));
        modello->sort(0, Qt::AscendingOrder);
        QCOMPARE(colonna(0), (QStringList{"bronchite", "diabete", "frattura"}));
        // Filtering on the lookup's text keeps only the two rows showing "Risolto", still in
        // ascending order.
        rs->setFilter(QStringLiteral("Stato"), QStringLiteral("Risolto"));
        QCOMPARE(colonna(0), (QStringList{"bronchite", "frattura"}));
        // Commit keeps both the filter and the sort order.
        QVERIFY(rs->commit());
        QCOMPARE(colonna(0), (QStringList{"bronchite", "frattura"}));
        rs->discard();
        rs->clearFilter();
        // Three rows: "asma" was deleted and "bronchite" added, and both changes were committed
        // before the discard.
        QCOMPARE(modello->rowCount(), 3);
    }

    void rigaCorrenteESelezione()
    {
        QItemSelectionModel selezione(modello.get());
        // From here the selection and rs's position move together, in both directions.
        modello->attachSelection(&selezione);
        QCOMPARE(selezione.currentIndex().row(), 0);
        QVERIFY(rs->moveTo(2));
        QCOMPARE(selezione.currentIndex().row(), 2);
        QVERIFY(selezione.isRowSelected(2, {}));
        // Choosing row 1 in the selection moves rs to row 1.
        selezione.setCurrentIndex(modello->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCOMPARE(rs->position(), 1);
        // currentIndex(2) is column 2 of the current row: row 1 is "frattura", whose Stato is
        // "Risolto".
        QCOMPARE(modello->currentIndex(2).data().toString(), QStringLiteral("Risolto"));
        // Sorting keeps the same row current, and the selection follows it.
        modello->sort(0);
        QCOMPARE(rs->value(QStringLiteral("Note")).toString(), QStringLiteral("frattura"));
        QCOMPARE(selezione.currentIndex().row(), rs->position());
        QVERIFY(rs->deleteCurrent());
        // After the delete, rs moves to another row and the selection follows it.
        QCOMPARE(selezione.currentIndex().row(), rs->position());
        // With a filter the test expects to keep no rows, there is no current row, so the
        // selection has no current index.
        rs->setFilter(QStringLiteral("IdStato"), 9);
        QVERIFY(!selezione.currentIndex().isValid());
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestRecordSetModel)
#include "tst_RecordSetModel.moc"
