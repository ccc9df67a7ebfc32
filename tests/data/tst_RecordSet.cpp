/*
 * Tests RecordSet, an in-memory set of rows read by a query that keeps edits, deletions and new
 * rows pending until a commit writes them in one transaction. Opening with setTable names the
 * table to write, and the set finds its key and writable columns there. Rows move between pending
 * states as they are edited, deleted or restored, and sorting, filtering, bookmarks, calculated
 * and lookup fields and clones all read the pending values. commit and commitAll write every
 * pending row or none of them, give real keys to the temporary negative ones, and report conflicts
 * with changes made elsewhere. Each test runs on a new database filled with the same sample data
 * by DatiProva.
 */
#include "data/Connessione.h"
#include "data/RecordSet.h"
#include "support/DatabaseProva.h"
#include "support/DatiProva.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using Stato = RecordSet::RowState;

namespace {
// A single positional parameter picks the patient whose history is read.
const QString sqlAnamnesi = QStringLiteral("SELECT * FROM \"Anamnesi Remota\" WHERE \"IDPaziente\" = ?");
const QString sqlAnagrafica = QStringLiteral("SELECT * FROM \"Anagrafica\"");

// The visible rows of a record set as text, to compare a state before and after.
QString righe(const RecordSet &rs)
{
    QStringList out;
    for (int p = 0; p < rs.count(); ++p) {
        const RecordSet::Row r = rs.rowAt(p);
        QStringList campi{QString::number(int(r.state()))};
        for (int f = 0; f < rs.fieldCount(); ++f)
            campi << r.value(f).toString();
        out << campi.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char('\n'));
}

// Collects one field of every visible row in display order. This is how tests check sorting,
// filtering and the keys given by a commit.
QList<qlonglong> chiavi(const RecordSet &rs, const QString &campo)
{
    QList<qlonglong> out;
    for (int p = 0; p < rs.count(); ++p)
        out << rs.rowAt(p).value(campo).toLongLong();
    return out;
}

// Reads a single value straight from the database, bypassing any record set. Failure and no row
// both give an invalid QVariant.
QVariant leggi(const QSqlDatabase &db, const QString &sql, const QVariantList &valori = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : valori)
        q.addBindValue(v);
    return q.exec() && q.next() ? q.value(0) : QVariant();
}
}

class TestRecordSet : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Replaced before every test, so the sets and data of one test never reach the next.
    QSqlDatabase db;
    // Counter that gives every test function its own database file.
    int numero = 0;

    // An edited, a deleted and three new rows of patient 1's history; the second
    // new row is broken by the caller's column and value.
    void preparaLotto(RecordSet &rs, const QString &campoRotto = {}, const QVariant &valoreRotto = {})
    {
        // Every new row gets IDPaziente 1 from the default value, so the rows belong to patient 1
        // without each test setting it.
        rs.setTable(QStringLiteral("Anamnesi Remota"));
        rs.setDefaultValue(QStringLiteral("IDPaziente"), 1);
        QVERIFY(rs.open(db, sqlAnamnesi, {1}));
        // Row 1 is edited and row 2 deleted. The three appended rows get the temporary keys -1, -2
        // and -3, so -2 is the one the caller breaks.
        QVERIFY(rs.locate(QStringLiteral("ID"), 1));
        QVERIFY(rs.setValue(QStringLiteral("Note"), QStringLiteral("asma grave")));
        QVERIFY(rs.locate(QStringLiteral("ID"), 2));
        QVERIFY(rs.deleteCurrent());
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(rs.append());
            QVERIFY(rs.setValue(QStringLiteral("Note"), QStringLiteral("nuovo %1").arg(i)));
            if (i == 2 && !campoRotto.isEmpty())
                QVERIFY(rs.setValue(campoRotto, valoreRotto));
        }
    }

private slots:

    // A new patient and rows that belong to it are written together: the rows get
    // the patient's new key, and a failure in the rows leaves the patient unwritten.
    void commitAllMasterDettaglio_data()
    {
        QTest::addColumn<bool>("rompiDettaglio");
        QTest::newRow("riuscito") << false;
        QTest::newRow("dettaglio rotto") << true;
    }
    void commitAllMasterDettaglio()
    {
        QFETCH(bool, rompiDettaglio);
        RecordSet pazienti, storia;
        pazienti.setTable(QStringLiteral("Anagrafica"));
        QVERIFY(pazienti.open(db, sqlAnagrafica));
        storia.setTable(QStringLiteral("Anamnesi Remota"));
        // Key -1 matches no patient, so the history starts empty and holds only the rows added
        // below.
        QVERIFY(storia.open(db, sqlAnamnesi, {-1}));
        // Links the history to the patient set through IDPaziente. commitAll relies on this link
        // to put the patient's real key in place of the temporary one.
        storia.setMasterLink(&pazienti, QStringLiteral("IDPaziente"));
        QVERIFY(pazienti.append());
        QVERIFY(pazienti.setValue(QStringLiteral("Cognome"), QStringLiteral("Neri")));
        // A new patient's key is negative until it is committed, and the detail rows are set to
        // that same temporary value.
        const qlonglong temporanea = pazienti.value(QStringLiteral("IDPaziente")).toLongLong();
        QVERIFY(temporanea < 0);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(storia.append());
            QVERIFY(storia.setValue(QStringLiteral("IDPaziente"), temporanea));
            // The value 9 breaks the table's CHECK on IdStato in the second detail row only, so
            // the patient and the first row would be valid on their own.
            QVERIFY(storia.setValue(QStringLiteral("IdStato"), rompiDettaglio && i == 1 ? 9 : 2));
        }
        const QString prima = DatiProva::Contenuto(db);
        const QString righePazienti = righe(pazienti), righeStoria = righe(storia);
        QString errore;
        // The master comes first in the list, so its real key exists before the detail rows that
        // point to it are written.
        const bool ok = RecordSet::commitAll({&pazienti, &storia}, {}, &errore);
        QCOMPARE(ok, !rompiDettaglio);
        if (rompiDettaglio) {
            QVERIFY(!errore.isEmpty());
            // On failure the database and both sets are exactly as before the call, including the
            // temporary keys.
            QCOMPARE(DatiProva::Contenuto(db), prima);
            QCOMPARE(righe(pazienti), righePazienti);
            QCOMPARE(righe(storia), righeStoria);
            return;
        }
        const qlonglong nuova = pazienti.value(QStringLiteral("IDPaziente")).toLongLong();
        QVERIFY(nuova > 0);
        QCOMPARE(leggi(db, "SELECT count(*) FROM \"Anamnesi Remota\" WHERE \"IDPaziente\" = ?", {nuova}).toInt(), 2);
        // Both detail rows in memory now show the patient's real key, not the temporary one.
        QCOMPARE(chiavi(storia, QStringLiteral("IDPaziente")), QList<qlonglong>({nuova, nuova}));
        QVERIFY(!pazienti.isModified() && !storia.isModified());
    }
    // QtTest calls init before every test function and cleanup after it, whatever their place in
    // the class, so each test gets a fresh database file.
    void init()
    {
        RICHIEDI_BACKEND();
        db = DatiProva::Crea(QStringLiteral("prova"), dir.filePath(QStringLiteral("prova%1.db").arg(++numero)));
        QVERIFY(db.isOpen());
    }
    void cleanup()
    {
        // Drops the handle before closing the named connection, as in the other tests.
        db = QSqlDatabase();
        Connessione::Chiudi(QStringLiteral("prova"));
    }

    void nomiSenzaMaiuscole_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::newRow("come nello schema") << "Data_Nascita";
        QTest::newRow("minuscole") << "data_nascita";
        QTest::newRow("maiuscole") << "DATA_NASCITA";
        QTest::newRow("miste") << "Data_nascita";
    }
    void nomiSenzaMaiuscole()
    {
        QFETCH(QString, nome);
        RecordSet rs;
        rs.setTable(QStringLiteral("anagrafica"));
        QVERIFY(rs.open(db, sqlAnagrafica + QStringLiteral(" WHERE \"IDPaziente\" = 1")));
        // The field is found whatever the case of its name, but the name must otherwise match. The
        // space instead of the underscore below fails, and the error quotes the name.
        QCOMPARE(rs.fieldIndex(nome), rs.fieldIndex(QStringLiteral("Data_Nascita")));
        QCOMPARE(rs.value(nome).toString(), QStringLiteral("1950-03-02"));
        QVERIFY(rs.setDate(nome, QDate(1951, 4, 3)));
        QVERIFY(rs.commit());
        QCOMPARE(leggi(db, QStringLiteral("SELECT \"Data_Nascita\" FROM \"Anagrafica\" WHERE \"IDPaziente\" = 1")).toString(),
                 QStringLiteral("1951-04-03"));
        QVERIFY(!rs.setValue(QStringLiteral("Data Nascita"), QStringLiteral("x")));
        QVERIFY(rs.lastError().contains(QStringLiteral("Data Nascita")));
    }

    void chiave_data()
    {
        QTest::addColumn<QString>("tabella");
        QTest::addColumn<QString>("chiaveData");
        QTest::addColumn<QString>("chiave");
        // The table's integer primary key is found on its own, even when the table name is given
        // in other case.
        QTest::newRow("chiave primaria intera") << "Anamnesi Remota" << "" << "ID";
        QTest::newRow("nome tabella senza maiuscole") << "anagrafica" << "" << "IDPaziente";
        // A key field passed by the caller is matched without case and returned spelled as in the
        // schema.
        QTest::newRow("data dal chiamante") << "Anagrafica" << "cognome" << "Cognome";
        // A table with no primary key gives an empty key field.
        QTest::newRow("tabella senza chiave") << "SenzaChiave" << "" << "";
    }
    void chiave()
    {
        QFETCH(QString, tabella);
        QFETCH(QString, chiaveData);
        QFETCH(QString, chiave);
        QVERIFY(DatiProva::Esegui(db, QStringLiteral("CREATE TABLE \"SenzaChiave\" (a INTEGER, b TEXT)")));
        RecordSet rs;
        rs.setTable(tabella, chiaveData);
        // The query spells the name as the schema does (the server keeps the case of
        // quoted names); the record set finds the table however it is named.
        const QString nomeSchema = tabella == QLatin1String("anagrafica") ? QStringLiteral("Anagrafica") : tabella;
        QVERIFY(rs.open(db, QStringLiteral("SELECT * FROM \"%1\"").arg(nomeSchema)));
        QCOMPARE(rs.keyField(), chiave);
    }

    void colonneDiTabelleUnite()
    {
        // The list of a join writes only the columns of its own table.
        RecordSet rs;
        rs.setTable(QStringLiteral("Anamnesi Remota"));
        QVERIFY(rs.open(db, QStringLiteral("SELECT a.*, l.*, upper(a.\"Note\") AS \"NoteMaiuscole\" FROM \"Anamnesi Remota\" AS a "
                                           "JOIN \"ListaStatoPatologia\" AS l ON l.\"ID\" = a.\"IdStato\" ORDER BY a.\"ID\"")));
        // The count covers the table's own columns, the lookup table's columns and the computed
        // one. Only the first group can be written.
        QCOMPARE(rs.fieldCount(), 11);
        QCOMPARE(rs.keyField(), QStringLiteral("ID"));
        QVERIFY(rs.isWritable(rs.fieldIndex(QStringLiteral("Note"))));
        QVERIFY(!rs.isWritable(rs.fieldIndex(QStringLiteral("Descrizione"))));
        QVERIFY(!rs.isWritable(rs.fieldIndex(QStringLiteral("NoteMaiuscole"))));
        // The lookup table's "ID" cannot be reached by name, because "ID" resolves to the set's
        // own key, so it is checked by its index.
        QVERIFY(!rs.isWritable(9));  // the lookup's own "ID"
        // Writing a column of the joined table is refused at once rather than at commit time.
        QVERIFY(!rs.setValue(QStringLiteral("Descrizione"), QStringLiteral("Guarito")));
        QVERIFY(rs.setValue(QStringLiteral("Note"), QStringLiteral("asma grave")));
        QVERIFY2(rs.commit(), qPrintable(rs.lastError()));
        QCOMPARE(leggi(db, QStringLiteral("SELECT \"Note\" FROM \"Anamnesi Remota\" WHERE \"ID\" = 1")).toString(),
                 QStringLiteral("asma grave"));
        // The commit changed only Anamnesi Remota, so the lookup text is still "Attivo".
        QCOMPARE(leggi(db, QStringLiteral("SELECT \"Descrizione\" FROM \"ListaStatoPatologia\" WHERE \"ID\" = 2")).toString(),
                 QStringLiteral("Attivo"));
    }

    void tabellaInesistente()
    {
        RecordSet rs;
        rs.setTable(QStringLiteral("Nessuna"));
        // A table that does not exist makes the open fail, and the set is then not open.
        QVERIFY(!rs.open(db, sqlAnagrafica));
        QVERIFY(rs.lastError().contains(QStringLiteral("Nessuna")));
        QVERIFY(!rs.isOpen());
    }

    void navigazione()
    {
        RecordSet rs;
        // Patient 99 has no rows, so the set is at both ends and every move fails.
        QVERIFY(rs.open(db, sqlAnamnesi, {99}));
        QVERIFY(rs.bof() && rs.eof());
        QVERIFY(!rs.first());
        QVERIFY(!rs.next());
        // With no current row a value is invalid, not null.
        QVERIFY(!rs.value(QStringLiteral("ID")).isValid());

        QVERIFY(rs.open(db, sqlAnamnesi + QStringLiteral(" ORDER BY \"ID\""), {1}));
        QCOMPARE(rs.count(), 3);
        QList<qlonglong> visti;
        // Positions are counted from 0. After the last row, next sets eof, which ends the loop.
        for (rs.first(); !rs.eof(); rs.next())
            visti << rs.value(QStringLiteral("ID")).toLongLong();
        QCOMPARE(visti, (QList<qlonglong>{1, 2, 3}));
        QVERIFY(!rs.next());
        QVERIFY(rs.last());
        QCOMPARE(rs.value(QStringLiteral("id")).toInt(), 3);
        QVERIFY(rs.previous());
        // Two steps back from position 2 reach position 0. One more fails and leaves the set at
        // the start, not at its end.
        QVERIFY(rs.previous());
        QVERIFY(!rs.previous());
        QVERIFY(rs.bof() && !rs.eof());
        // With 3 rows the valid positions are 0 to 2, so moveTo(3) fails.
        QVERIFY(!rs.moveTo(3));
        QVERIFY(rs.moveTo(2));
        QCOMPARE(rs.position(), 2);
    }

    void letturaConParametriNominati_data()
    {
        QTest::addColumn<QString>("nome");
        // The map key binds the :paziente placeholder whether it is written with ':', '@' or no
        // prefix.
        QTest::newRow("due punti") << ":paziente";
        QTest::newRow("chiocciola") << "@paziente";
        QTest::newRow("nudo") << "paziente";
    }
    void letturaConParametriNominati()
    {
        QFETCH(QString, nome);
        RecordSet rs;
        QVERIFY(rs.open(db, QStringLiteral("SELECT * FROM \"Anamnesi Remota\" WHERE \"IDPaziente\" = :paziente"),
                        QVariantMap{{nome, 2}}));
        QCOMPARE(rs.count(), 1);
        QCOMPARE(rs.value(QStringLiteral("Note")).toString(), QStringLiteral("emicrania"));
        QVERIFY(DatiProva::Esegui(db, QStringLiteral("INSERT INTO \"Anamnesi Remota\" (\"IDPaziente\") VALUES (2)")));
        // requery runs the same query again with the same parameters, so it picks up the row
        // inserted directly in the database.
        QVERIFY(rs.requery());
        QCOMPARE(rs.count(), 2);
    }

    void inserimentoModificaEliminazione()
    {
        RecordSet rs;
        QSignalSpy modificato(&rs, &RecordSet::modificato);
        const QString prima = DatiProva::Contenuto(db);
        preparaLotto(rs);
        // Five visible rows: three read, minus the deleted one, plus three new ones. The signal
        // fires for each change, so at least five times.
        QVERIFY(rs.isModified());
        QVERIFY(modificato.count() >= 5);
        QCOMPARE(rs.count(), 5);

        // New rows start with the table's literal defaults, the caller's and a temporary key.
        rs.first();
        // -2 is the temporary key of the second new row.
        QVERIFY(rs.locate(QStringLiteral("ID"), -2));
        QCOMPARE(rs.rowState(), Stato::Inserted);
        // IdStato 1 and Eta_insorgenza_MM 0 come from the table's literal defaults. Registrato has
        // no literal default and stays null until the database fills it in.
        QCOMPARE(rs.value(QStringLiteral("IdStato")).toInt(), 1);
        QCOMPARE(rs.value(QStringLiteral("Eta_insorgenza_MM")).toInt(), 0);
        QCOMPARE(rs.value(QStringLiteral("IDPaziente")).toInt(), 1);
        QVERIFY(rs.value(QStringLiteral("Registrato")).isNull());
        // Nothing reaches the database before the commit.
        QCOMPARE(DatiProva::Contenuto(db), prima);

        // Another workstation changes a column this record set does not touch.
        QVERIFY(DatiProva::Esegui(db, QStringLiteral("UPDATE \"Anamnesi Remota\" SET \"Eta_insorgenza_AA\" = 7 WHERE \"ID\" = 1")));

        // The update writes only the columns this set changed, so the other station's value 7 in
        // Eta_insorgenza_AA survives next to the new note.
        QVERIFY2(rs.commit(), qPrintable(rs.lastError()));
        QVERIFY(!rs.isModified());
        QCOMPARE(rs.count(), 5);
        // newKeys maps each temporary key to the key the database gave it.
        const QHash<qint64, qint64> nuove = rs.newKeys();
        QCOMPARE(nuove.size(), 3);
        QCOMPARE(QSet<qint64>(nuove.keyBegin(), nuove.keyEnd()), (QSet<qint64>{-1, -2, -3}));
        for (int p = 0; p < rs.count(); ++p)
            QCOMPARE(rs.rowState(p), Stato::Unchanged);
        // After the commit the rows keep their places and show their real keys.
        QCOMPARE(chiavi(rs, QStringLiteral("ID")), (QList<qlonglong>{1, 3, nuove[-1], nuove[-2], nuove[-3]}));

        QCOMPARE(leggi(db, QStringLiteral("SELECT \"Note\" || '/' || \"Eta_insorgenza_AA\" FROM \"Anamnesi Remota\" WHERE \"ID\" = 1")).toString(),
                 QStringLiteral("asma grave/7"));
        QCOMPARE(leggi(db, QStringLiteral("SELECT count(*) FROM \"Anamnesi Remota\" WHERE \"ID\" = 2")).toInt(), 0);
        for (qint64 temporanea : {-1, -2, -3}) {
            const qint64 k = nuove[temporanea];
            // The sample data for the new rows must have keys above 4.
            QVERIFY(k > 4);
            QCOMPARE(leggi(db, QStringLiteral("SELECT \"Note\" FROM \"Anamnesi Remota\" WHERE \"ID\" = ?"), {k}).toString(),
                     QStringLiteral("nuovo %1").arg(-temporanea));
            // The row shows what the database filled in.
            QVERIFY(rs.locate(QStringLiteral("ID"), k));
            // After the commit each new row shows the column the database filled in.
            QVERIFY(!rs.value(QStringLiteral("Registrato")).toString().isEmpty());
        }
        // A second commit has nothing left to write.
        const QString dopo = DatiProva::Contenuto(db);
        // Every row is now unchanged, so the second commit writes nothing.
        QVERIFY(rs.commit());
        QCOMPARE(DatiProva::Contenuto(db), dopo);
    }

    void annullaRipristina()
    {
        RecordSet rs;
        const QString prima = DatiProva::Contenuto(db);
        rs.setTable(QStringLiteral("Anamnesi Remota"));
        QVERIFY(rs.open(db, sqlAnamnesi, {1}));
        // The snapshot is taken straight after loading, so discard must return to exactly this
        // text.
        const QString caricate = righe(rs);
        preparaLotto(rs);
        QSignalSpy modificato(&rs, &RecordSet::modificato);
        // Throws away every pending change at once and emits the signal a single time.
        rs.discard();
        QCOMPARE(modificato.count(), 1);
        QVERIFY(!rs.isModified());
        QCOMPARE(righe(rs), caricate);
        // After discard a commit has nothing to write.
        QVERIFY(rs.commit());
        QCOMPARE(DatiProva::Contenuto(db), prima);
    }

    void valoreRiportatoNonPendente()
    {
        RecordSet rs;
        rs.setTable(QStringLiteral("Anagrafica"));
        QVERIFY(rs.open(db, sqlAnagrafica));
        QVERIFY(rs.setValue(QStringLiteral("Nome"), QStringLiteral("Marco")));
        QVERIFY(rs.isModified());
        // Putting back the value that was read clears the pending change, and the row is unchanged
        // again.
        QVERIFY(rs.setValue(QStringLiteral("Nome"), QStringLiteral("Mario")));
        QCOMPARE(rs.rowState(), Stato::Unchanged);
        QVERIFY(!rs.isModified());
        // The same value typed as text is no change either.
        QVERIFY(rs.setValue(QStringLiteral("Maschio"), QStringLiteral("1")));
        QVERIFY(!rs.isModified());
    }

    void ripristinoDiUnaRiga()
    {
        // An edit form's "Annulla" puts back its row only.
        RecordSet rs;
        rs.setTable(QStringLiteral("Anamnesi Remota"));
        QVERIFY(rs.open(db, sqlAnamnesi + QStringLiteral(" ORDER BY \"ID\""), {1}));
        QVERIFY(rs.setValue(QStringLiteral("Note"), QStringLiteral("asma grave")));  // already pending in the list
        QVERIFY(rs.next());
        QVERIFY(rs.setValue(QStringLiteral("Note"), QStringLiteral("frattura scomposta")));
        QVERIFY(rs.first());
        const QString lista = righe(rs);
        // The snapshot keeps the row with its own pending note, so restoring it brings back that
        // edit and not the row as read.
        const RecordSet::RowSnapshot prima = rs.rowSnapshot();
        QVERIFY(rs.setValue(QStringLiteral("Note"), QStringLiteral("bronchite")));
        QVERIFY(rs.setValue(QStringLiteral("Eta_insorgenza_AA"), 40));
        QVERIFY(rs.last());
        // restoreRow puts the row back and also makes it current again. That is why the position
        // returns to 0 from the last row.
        QVERIFY(rs.restoreRow(prima));
        QCOMPARE(rs.position(), 0);
        QCOMPARE(righe(rs), lista);

        // A deleted row comes back where it was.
        QVERIFY(rs.moveTo(2));
        const RecordSet::RowSnapshot terza = rs.rowSnapshot();
        QVERIFY(rs.deleteCurrent());
        QCOMPARE(rs.count(), 2);
        // The deleted row comes back at its old position and unchanged, because it had no edit
        // when the snapshot was taken.
        QVERIFY(rs.restoreRow(terza));
        QCOMPARE(rs.count(), 3);
        QCOMPARE(rs.value(QStringLiteral("ID")).toInt(), 3);
        QCOMPARE(rs.rowState(), Stato::Unchanged);
        QCOMPARE(righe(rs), lista);

        // A new row deleted is gone for good.
        QVERIFY(rs.append());
        const RecordSet::RowSnapshot nuova = rs.rowSnapshot();
        QVERIFY(rs.deleteCurrent());
        // A new row that was deleted cannot be restored, and an empty snapshot is refused.
        QVERIFY(!rs.restoreRow(nuova));
        QVERIFY(!rs.restoreRow(RecordSet::RowSnapshot()));
    }

    void inserimentoPrimaDelCorrente()
    {
        RecordSet rs;
        rs.setTable(QStringLiteral("Anagrafica"));
        QVERIFY(rs.open(db, sqlAnagrafica + QStringLiteral(" ORDER BY \"IDPaziente\"")));
        QVERIFY(rs.locate(QStringLiteral("IDPaziente"), 3));
        // insert puts the new row in front of the current one: patient 3 was at position 2, so the
        // new row takes that position and patient 3 moves to position 3.
        QVERIFY(rs.insert());
        QCOMPARE(rs.position(), 2);
        QVERIFY(rs.setValue(QStringLiteral("Cognome"), QStringLiteral("Nuovo")));
        QVERIFY(rs.next());
        QCOMPARE(rs.value(QStringLiteral("IDPaziente")).toInt(), 3);
        // A new row deleted before the commit simply disappears.
        QVERIFY(rs.previous());
        // Deleting a row that was never written leaves nothing pending, and the current row
        // becomes the one after it.
        QVERIFY(rs.deleteCurrent());
        QVERIFY(!rs.isModified());
        QCOMPARE(rs.value(QStringLiteral("IDPaziente")).toInt(), 3);
        QCOMPARE(chiavi(rs, QStringLiteral("IDPaziente")), (QList<qlonglong>{1, 2, 3, 4, 5, 6}));
        // Deleting the last row moves to the one before it.
        QVERIFY(rs.last());
        // With no row after the deleted one, the current row becomes the one before it, patient 5.
        QVERIFY(rs.deleteCurrent());
        QCOMPARE(rs.value(QStringLiteral("IDPaziente")).toInt(), 5);
    }

    void ordinamento_data()
    {
        QTest::addColumn<QString>("ordine");
        QTest::addColumn<QList<qlonglong>>("atteso");
        // Patient 2 is renamed "Ávila" before sorting, and a new patient "Bianchi"
        // (key -1) is pending: both must take their place by their pending values.
        QTest::newRow("cognome senza maiuscole e accenti")
            << "Cognome" << QList<qlonglong>{4, 3, 2, -1, 6, 1, 5};
        // Reverses the whole order, with the new row -1 in the mirrored place.
        QTest::newRow("discendente") << "cognome desc" << QList<qlonglong>{1, 5, 6, -1, 2, 3, 4};
        QTest::newRow("due campi") << "Cognome ASC, Nome" << QList<qlonglong>{4, 3, 2, -1, 6, 5, 1};
        // Patient 3's date is null and sorts first. Patient 2's pending date, 2200-01-01, sorts
        // last.
        QTest::newRow("null per primo") << "Data_Nascita" << QList<qlonglong>{3, -1, 1, 4, 5, 6, 2};
        // A number column sorts by value, and a field name may be written in square brackets.
        QTest::newRow("numero e testo") << "Maschio DESC, [Cognome]" << QList<qlonglong>{3, 1, 5, 4, 2, -1, 6};
    }
    void ordinamento()
    {
        QFETCH(QString, ordine);
        QFETCH(QList<qlonglong>, atteso);
        RecordSet rs;
        rs.setTable(QStringLiteral("Anagrafica"));
        QVERIFY(rs.open(db, sqlAnagrafica));
        QVERIFY(rs.locate(QStringLiteral("IDPaziente"), 2));
        QVERIFY(rs.setValue(QStringLiteral("Cognome"), QString::fromUtf8("Ávila")));
        // Adds 300 years to 1900-01-01, giving 2200-01-01, a date later than any other.
        QVERIFY(rs.setDate(QStringLiteral("Data_Nascita"), QDate(1900, 1, 1).addYears(300)));
        QVERIFY(rs.append());
        QVERIFY(rs.setValue(QStringLiteral("Cognome"), QStringLiteral("Bianchi")));
        QVERIFY(rs.setDate(QStringLiteral("Data_Nascita"), QDate(1940, 1, 1)));
        QVERIFY(rs.setSort(ordine));
        QCOMPARE(chiavi(rs, QStringLiteral("IDPaziente")), atteso);
        // The current row stays the new one.
        QCOMPARE(rs.value(QStringLiteral("IDPaziente")).toLongLong(), -1);
        // Sorting by an unknown field fails.
        QVERIFY(!rs.setSort(QStringLiteral("Inesistente")));
        rs.clearSort();
        // clearSort goes back to the order the rows were read in, with the new row at the end
        // where it was appended.
        QCOMPARE(chiavi(rs, QStringLiteral("IDPaziente")), (QList<qlonglong>{1, 2, 3, 4, 5, 6, -1}));
    }

    void filtroConservaModifiche()
    {
        RecordSet rs;
        rs.setTable(QStringLiteral("Anamnesi Remota"));
        QVERIFY(rs.open(db, QStringLiteral("SELECT * FROM \"Anamnesi Remota\"")));
        QVERIFY(rs.locate(QStringLiteral("ID"), 3));
        QVERIFY(rs.setValue(QStringLiteral("IdStato"), 2));   // becomes "active"
        QVERIFY(rs.locate(QStringLiteral("ID"), 4));
        QVERIFY(rs.deleteCurrent());                           // an active row, deleted
        QVERIFY(rs.locate(QStringLiteral("ID"), 2));
        QVERIFY(rs.setValue(QStringLiteral("Note"), QStringLiteral("frattura del polso")));

        // The filter reads the pending values: row 3, now active, is shown, and row 4 is left out
        // because it is deleted.
        rs.setFilter(QStringLiteral("IdStato"), 2);
        QCOMPARE(chiavi(rs, QStringLiteral("ID")), (QList<qlonglong>{1, 3}));
        QCOMPARE(rs.value(QStringLiteral("ID")).toInt(), 1);  // the old current row is hidden: first row
        // A predicate filter sees the same pending values, so the edited note of row 2 is shown.
        rs.setFilter([](const RecordSet::Row &r) { return r.value(QStringLiteral("IdStato")).toInt() != 2; });
        QCOMPARE(chiavi(rs, QStringLiteral("ID")), (QList<qlonglong>{2}));
        QCOMPARE(rs.value(QStringLiteral("Note")).toString(), QStringLiteral("frattura del polso"));
        QVERIFY(rs.setSort(QStringLiteral("Note DESC")));
        rs.clearFilter();
        // The sort set while filtered still holds once the filter is cleared: "frattura del
        // polso", then "diabete", then "asma".
        QCOMPARE(chiavi(rs, QStringLiteral("ID")), (QList<qlonglong>{2, 3, 1}));
        QVERIFY(rs.isModified());

        // A row changed while hidden by the filter is written all the same.
        rs.setFilter(QStringLiteral("ID"), 1);
        QVERIFY(rs.commit());
        QCOMPARE(leggi(db, QStringLiteral("SELECT ")
                               + Connessione::ConcatenaGruppo(db, "\"ID\" || ':' || \"IdStato\" || ':' || \"Note\"", "','")
                               + QStringLiteral(" FROM (SELECT * FROM \"Anamnesi Remota\" ORDER BY \"ID\") r")).toString(),
                 QStringLiteral("1:2:asma,2:1:frattura del polso,3:2:diabete"));
        rs.clearFilter();
        QCOMPARE(rs.count(), 3);
    }

    void filtroRiapplicato()
    {
        // A new row stays visible until the filter is applied again.
        RecordSet rs;
        rs.setTable(QStringLiteral("Anamnesi Remota"));
        rs.setDefaultValue(QStringLiteral("IDPaziente"), 1);
        QVERIFY(rs.open(db, sqlAnamnesi, {1}));
        rs.setFilter(QStringLiteral("IdStato"), 2);
        QCOMPARE(rs.count(), 1);
        // The new row has IdStato 1 from the table's default, so it does not match the filter and
        // is shown only until refresh.
        QVERIFY(rs.append());
        QCOMPARE(rs.count(), 2);
        rs.refresh();
        QCOMPARE(rs.count(), 1);
        // The row hidden by refresh is still pending.
        QVERIFY(rs.isModified());
        rs.setFilter(QStringLiteral("IdStato"), 1);
        // With IdStato 1 the new row matches and is shown again.
        QCOMPARE(rs.count(), 2);
    }

    void locate_data()
    {
        QTest::addColumn<QStringList>("campi");
        QTest::addColumn<QVariantList>("valori");
        QTest::addColumn<int>("opzioni");
        // The current row is patient 2 before each search, so a failed search must leave it there.
        QTest::addColumn<int>("trovato");  // IDPaziente, 0 = not found
        const int ci = RecordSet::CaseInsensitive, pa = RecordSet::Partial;
        QTest::newRow("numero") << QStringList{"IDPaziente"} << QVariantList{3} << 0 << 3;
        // A number written as text matches the number, and the field name is matched without case.
        QTest::newRow("numero come testo") << QStringList{"idpaziente"} << QVariantList{"3"} << 0 << 3;
        QTest::newRow("maiuscole diverse") << QStringList{"Cognome"} << QVariantList{"ZANETTI"} << 0 << 0;
        QTest::newRow("senza maiuscole") << QStringList{"Cognome"} << QVariantList{"ZANETTI"} << ci << 2;
        // Ignoring case does not ignore accents.
        QTest::newRow("accento conta") << QStringList{"Cognome"} << QVariantList{"alvaro"} << ci << 0;
        QTest::newRow("parziale") << QStringList{"Cognome"} << QVariantList{"Zan"} << pa << 2;
        // A partial match is a prefix match and still respects case unless CaseInsensitive is also
        // set.
        QTest::newRow("parziale maiuscole") << QStringList{"Cognome"} << QVariantList{"zan"} << pa << 0;
        QTest::newRow("parziale senza maiuscole") << QStringList{"Cognome"} << QVariantList{"zan"} << (pa | ci) << 2;
        QTest::newRow("non parziale") << QStringList{"Cognome"} << QVariantList{"Zan"} << 0 << 0;
        QTest::newRow("due campi") << QStringList{"Cognome", "Nome"} << QVariantList{"Rossi", "Luigi"} << 0 << 5;
        QTest::newRow("due campi, il primo") << QStringList{"Cognome", "Nome"} << QVariantList{"Rossi", "Mario"} << 0 << 1;
        // An invalid QVariant matches a null column.
        QTest::newRow("nullo") << QStringList{"Data_Nascita"} << QVariantList{QVariant()} << 0 << 3;
        QTest::newRow("data") << QStringList{"Data_Nascita"} << QVariantList{QDate(1965, 7, 14)} << 0 << 4;
        // Searching matches the pending value "Ilaria", not the "Ida" that was read.
        QTest::newRow("valore modificato") << QStringList{"Nome"} << QVariantList{"Ilaria"} << 0 << 4;
        QTest::newRow("valore originale") << QStringList{"Nome"} << QVariantList{"Ida"} << 0 << 0;
        // A deleted row cannot be found.
        QTest::newRow("riga eliminata") << QStringList{"Cognome"} << QVariantList{QString::fromUtf8("Ébano")} << 0 << 0;
        QTest::newRow("campo sconosciuto") << QStringList{"Via"} << QVariantList{"x"} << 0 << 0;
        // A different number of fields and values finds nothing.
        QTest::newRow("numero di valori diverso") << QStringList{"Cognome", "Nome"} << QVariantList{"Rossi"} << 0 << 0;
    }
    void locate()
    {
        QFETCH(QStringList, campi);
        QFETCH(QVariantList, valori);
        QFETCH(int, opzioni);
        QFETCH(int, trovato);
        RecordSet rs;
        rs.setTable(QStringLiteral("Anagrafica"));
        QVERIFY(rs.open(db, sqlAnagrafica + QStringLiteral(" ORDER BY \"IDPaziente\"")));
        // Patient 6 is deleted and patient 4 renamed, so the search runs over pending state. The
        // set is then moved to position 1, patient 2.
        QVERIFY(rs.locate(QStringLiteral("IDPaziente"), 6));
        QVERIFY(rs.deleteCurrent());
        QVERIFY(rs.locate(QStringLiteral("IDPaziente"), 4));
        QVERIFY(rs.setValue(QStringLiteral("Nome"), QStringLiteral("Ilaria")));
        QVERIFY(rs.moveTo(1));
        QCOMPARE(rs.locate(campi, valori, RecordSet::LocateOptions(opzioni)), trovato != 0);
        QCOMPARE(rs.value(QStringLiteral("IDPaziente")).toInt(), trovato != 0 ? trovato : 2);
    }

    void segnalibri()
    {
        RecordSet rs;
        rs.setTable(QStringLiteral("Anamnesi Remota"));
        rs.setDefaultValue(QStringLiteral("IDPaziente"), 1);
        QVERIFY(rs.open(db, QStringLiteral("SELECT * FROM \"Anamnesi Remota\"")));
        QVERIFY(rs.locate(QStringLiteral("ID"), 3));
        const RecordSet::Bookmark diabete = rs.bookmark();
        QVERIFY(rs.append());
        QVERIFY(rs.setValue(QStringLiteral("Note"), QStringLiteral("nuova")));
        const RecordSet::Bookmark nuova = rs.bookmark();
        QVERIFY(rs.locate(QStringLiteral("ID"), 4));
        const RecordSet::Bookmark eliminata = rs.bookmark();
        QVERIFY(rs.deleteCurrent());
        // 0 never names a row, and every row gets its own bookmark.
        QVERIFY(diabete != 0 && nuova != 0 && diabete != nuova);

        // A bookmark still finds its row after the rows are reordered.
        QVERIFY(rs.setSort(QStringLiteral("Note")));
        QVERIFY(rs.gotoBookmark(diabete));
        QCOMPARE(rs.value(QStringLiteral("Note")).toString(), QStringLiteral("diabete"));
        QVERIFY(rs.gotoBookmark(nuova));
        QCOMPARE(rs.value(QStringLiteral("Note")).toString(), QStringLiteral("nuova"));
        // A failed jump to a deleted row keeps the current row.
        QVERIFY(!rs.gotoBookmark(eliminata));
        QCOMPARE(rs.bookmark(), nuova);

        rs.setFilter(QStringLiteral("IdStato"), 3);
        // A row hidden by the filter cannot be reached.
        QVERIFY(!rs.gotoBookmark(nuova));
        QVERIFY(rs.gotoBookmark(diabete));
        rs.clearFilter();
        QVERIFY(rs.commit());
        // The new row's bookmark still works after the commit gives it its real key.
        QVERIFY(rs.gotoBookmark(nuova));
        QCOMPARE(rs.value(QStringLiteral("ID")).toLongLong(), rs.newKeys().value(-1));
        // The bookmark 0 is always refused.
        QVERIFY(!rs.gotoBookmark(0));
    }

    void copiaIndipendente()
    {
        RecordSet rs;
        rs.setTable(QStringLiteral("Anamnesi Remota"));
        rs.setDefaultValue(QStringLiteral("IDPaziente"), 1);
        rs.addCalculatedField(QStringLiteral("NoteMaiuscole"),
                              [](const RecordSet::Row &r) { return r.value(QStringLiteral("Note")).toString().toUpper(); });
        QVERIFY(rs.open(db, sqlAnamnesi + QStringLiteral(" ORDER BY \"ID\""), {1}));
        QVERIFY(rs.locate(QStringLiteral("ID"), 1));
        QVERIFY(rs.setValue(QStringLiteral("Note"), QStringLiteral("asma grave")));
        QVERIFY(rs.append());
        QVERIFY(rs.setValue(QStringLiteral("Note"), QStringLiteral("nuova")));
        QVERIFY(rs.locate(QStringLiteral("ID"), 2));
        QVERIFY(rs.deleteCurrent());
        QVERIFY(rs.moveTo(1));
        const QString visibili = righe(rs);

        // The clone has the visible rows with their pending values and the calculated field, is
        // read-only, and starts at position 0. The original keeps its own position.
        const std::unique_ptr<RecordSet> copia = rs.clone();
        QCOMPARE(righe(*copia), visibili);
        QVERIFY(copia->isReadOnly());
        QCOMPARE(copia->position(), 0);
        QCOMPARE(rs.position(), 1);
        QVERIFY(copia->last());
        // Moving and sorting the clone leave the original's position and rows as they were.
        QVERIFY(copia->setSort(QStringLiteral("Note")));
        QCOMPARE(copia->value(QStringLiteral("NoteMaiuscole")).toString(), QStringLiteral("NUOVA"));
        QCOMPARE(rs.position(), 1);
        QCOMPARE(righe(rs), visibili);
        QVERIFY(!copia->setValue(QStringLiteral("Note"), QStringLiteral("x")));
        QVERIFY(!copia->append());
        QVERIFY(!copia->deleteCurrent());
        QVERIFY(!copia->requery(RecordSet::Pending::Discard));
        // A bookmark of the copy finds the same row here.
        QVERIFY(copia->locate(QStringLiteral("Note"), QStringLiteral("diabete")));
        // Bookmarks are shared between a clone and its original, so the row found in the copy is
        // found here too.
        QVERIFY(rs.gotoBookmark(copia->bookmark()));
        QCOMPARE(rs.value(QStringLiteral("ID")).toInt(), 3);

        const QString copiata = righe(*copia);
        QVERIFY(rs.setValue(QStringLiteral("Note"), QStringLiteral("diabete tipo 2")));
        QVERIFY(rs.commit());
        // The copy is unaffected by this set's commit and discard.
        rs.discard();
        QCOMPARE(righe(*copia), copiata);
    }

    void campiCalcolatiECercati()
    {
        RecordSet rs;
        rs.setTable(QStringLiteral("Anamnesi Remota"));
        QVERIFY(rs.addCalculatedField(QStringLiteral("EtaInsorgenza"), [](const RecordSet::Row &r) {
            const int anni = r.value(QStringLiteral("Eta_insorgenza_AA")).toInt();
            const int mesi = r.value(QStringLiteral("Eta_insorgenza_MM")).toInt();
            // Builds the age text from years and months. For 3 years and 2 months it gives "3 Anni
            // e 2 Mesi", for 0 and 5 "5 Mesi", for 10 and 0 "10 Anni".
            QString t = anni > 0 ? QStringLiteral("%1 Anni").arg(anni) : QString();
            if (anni > 0 && mesi > 0)
                t += QStringLiteral(" e ");
            if (mesi > 0)
                t += QStringLiteral("%1 Mesi").arg(mesi);
            return QVariant(t);
        }));
        // Each row runs the query with its IdStato bound to the parameter. Results are cached
        // until clearLookupCache is called.
        QVERIFY(rs.addLookupField(QStringLiteral("Stato"), QStringLiteral("IdStato"), db,
                                  QStringLiteral("SELECT \"Descrizione\" FROM \"ListaStatoPatologia\" WHERE \"ID\" = ?")));
        // Field names are unique without case, so "stato" clashes with the lookup field "Stato".
        QVERIFY(!rs.addCalculatedField(QStringLiteral("stato"), [](const RecordSet::Row &) { return QVariant(); }));
        QVERIFY(rs.open(db, sqlAnamnesi + QStringLiteral(" ORDER BY \"ID\""), {1}));
        QVERIFY(rs.isCalculated(rs.fieldIndex(QStringLiteral("stato"))));
        QVERIFY(!rs.isWritable(rs.fieldIndex(QStringLiteral("EtaInsorgenza"))));

        QStringList eta, stati;
        for (rs.first(); !rs.eof(); rs.next()) {
            eta << rs.value(QStringLiteral("etainsorgenza")).toString();
            stati << rs.value(QStringLiteral("Stato")).toString();
        }
        QCOMPARE(eta, (QStringList{"3 Anni e 2 Mesi", "5 Mesi", "10 Anni"}));
        QCOMPARE(stati, (QStringList{"Attivo", "Risolto", "Cronico"}));

        // Looked-up texts are remembered until the cache is cleared.
        QVERIFY(DatiProva::Esegui(db, QStringLiteral("UPDATE \"ListaStatoPatologia\" SET \"Descrizione\" = 'In corso' WHERE \"ID\" = 2")));
        rs.first();
        // The cached text is kept after the database change. Only clearing the cache picks up the
        // new one.
        QCOMPARE(rs.value(QStringLiteral("Stato")).toString(), QStringLiteral("Attivo"));
        rs.clearLookupCache();
        QCOMPARE(rs.value(QStringLiteral("Stato")).toString(), QStringLiteral("In corso"));

        // They follow pending edits, sort and filter, and are never written.
        QVERIFY(rs.setValue(QStringLiteral("IdStato"), 3));
        QVERIFY(rs.setValue(QStringLiteral("Eta_insorgenza_MM"), 0));
        QCOMPARE(rs.value(QStringLiteral("Stato")).toString(), QStringLiteral("Cronico"));
        QCOMPARE(rs.value(QStringLiteral("EtaInsorgenza")).toString(), QStringLiteral("3 Anni"));
        QVERIFY(!rs.setValue(QStringLiteral("Stato"), QStringLiteral("Attivo")));
        // The calculated texts are compared as strings: "5 Mesi" > "3 Anni" > "10 Anni", which
        // gives rows 2, 1 and 3.
        QVERIFY(rs.setSort(QStringLiteral("EtaInsorgenza DESC")));
        QCOMPARE(chiavi(rs, QStringLiteral("ID")), (QList<qlonglong>{2, 1, 3}));
        rs.setFilter(QStringLiteral("Stato"), QStringLiteral("Cronico"));
        QCOMPARE(chiavi(rs, QStringLiteral("ID")), (QList<qlonglong>{1, 3}));
        QVERIFY2(rs.commit(), qPrintable(rs.lastError()));
        // The commit wrote IdStato and not the lookup field.
        QCOMPARE(leggi(db, QStringLiteral("SELECT \"IdStato\" FROM \"Anamnesi Remota\" WHERE \"ID\" = 1")).toInt(), 3);
        // A key with no row looks up nothing.
        QVERIFY(DatiProva::Esegui(db, QStringLiteral("DELETE FROM \"ListaStatoPatologia\" WHERE \"ID\" = 3")));
        rs.clearLookupCache();
        // With the lookup row deleted, the query finds nothing and the value is null.
        QVERIFY(rs.value(QStringLiteral("Stato")).isNull());
    }

    void commitFallito_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QVariant>("valore");
        QTest::addColumn<bool>("diarioFallisce");
        QTest::addColumn<QString>("errore");
        QTest::newRow("NOT NULL") << "IDPaziente" << QVariant() << false << "\"IDPaziente\" deve essere compilato";
        // 9 is outside the values the table's CHECK allows.
        QTest::newRow("CHECK") << "IdStato" << QVariant(9) << false << "non è ammesso";
        QTest::newRow("chiave esterna") << "IDPaziente" << QVariant(999) << false << "fa riferimento";
        // With no broken field, only the hook fails, and its reason becomes the error text.
        QTest::newRow("diario") << "" << QVariant() << true << "Diario non aggiornato";
    }
    void commitFallito()
    {
        QFETCH(QString, campo);
        QFETCH(QVariant, valore);
        QFETCH(bool, diarioFallisce);
        QFETCH(QString, errore);
        RecordSet rs;
        // Row -2 is broken by the case's field and value before the commit is tried.
        preparaLotto(rs, campo, valore);
        QVERIFY(rs.moveTo(2));
        const QString contenuto = DatiProva::Contenuto(db);
        const QString pendenti = righe(rs);
        const RecordSet::Bookmark corrente = rs.bookmark();

        // The diary rows of the commit are written inside it, after the rows.
        bool fallisci = diarioFallisce;
        int chiamate = 0;
        // The hook runs inside the commit's transaction after the rows are written. New rows are
        // still Inserted but already carry their real keys in ID, which is why every new key later
        // has a diary row.
        auto diario = [&](const RecordSet::CommitInfo &info, QString *motivo) {
            ++chiamate;
            for (int p = 0; p < rs.count(); ++p) {
                const RecordSet::Row r = rs.rowAt(p);
                if (r.state() != Stato::Inserted)
                    continue;
                QSqlQuery q(info.db);
                q.prepare(QStringLiteral("INSERT INTO \"Diario Clinico\" (\"IDPaziente\", \"IDRecordEvento\", \"CodiceEvento\", "
                                         "\"Descrizione\") VALUES (?, ?, 9, ?)"));
                q.addBindValue(r.value(QStringLiteral("IDPaziente")));
                q.addBindValue(r.value(QStringLiteral("ID")));
                q.addBindValue(r.value(QStringLiteral("Note")));
                if (!q.exec())
                    return false;
            }
            // Moving around inside the hook does not move the list.
            rs.first();
            if (fallisci)
                *motivo = QStringLiteral("Diario non aggiornato");
            return !fallisci;
        };

        QSignalSpy modificato(&rs, &RecordSet::modificato);
        // A failure anywhere rolls everything back: the database, the pending rows, the current
        // row and newKeys. No signal is emitted.
        QVERIFY(!rs.commit(diario));
        QVERIFY2(rs.lastError().contains(errore), qPrintable(rs.lastError()));
        QCOMPARE(rs.lastCommitError(), RecordSet::CommitError::Failed);
        // When a row breaks a constraint, the hook is never called.
        QCOMPARE(chiamate, diarioFallisce ? 1 : 0);
        QCOMPARE(DatiProva::Contenuto(db), contenuto);
        QCOMPARE(righe(rs), pendenti);
        QCOMPARE(rs.bookmark(), corrente);
        QVERIFY(rs.isModified());
        QVERIFY(rs.newKeys().isEmpty());
        QCOMPARE(modificato.count(), 0);

        // A second failure changes nothing either.
        QVERIFY(!rs.commit(diario));
        QCOMPARE(DatiProva::Contenuto(db), contenuto);
        QCOMPARE(righe(rs), pendenti);

        // Once the cause is fixed the same pending changes go through.
        fallisci = false;
        if (!campo.isEmpty()) {
            QVERIFY(rs.locate(QStringLiteral("ID"), -2));
            // IDPaziente 1 and IdStato 2 are valid, so the same batch can now succeed.
            QVERIFY(rs.setValue(campo, campo == QStringLiteral("IDPaziente") ? 1 : 2));
        }
        modificato.clear();
        QVERIFY2(rs.commit(diario), qPrintable(rs.lastError()));
        QCOMPARE(rs.lastCommitError(), RecordSet::CommitError::None);
        QCOMPARE(modificato.count(), 1);
        QCOMPARE(rs.newKeys().size(), 3);
        // Three rows were read, one was deleted and three added, which leaves five.
        QCOMPARE(leggi(db, QStringLiteral("SELECT count(*) FROM \"Anamnesi Remota\" WHERE \"IDPaziente\" = 1")).toInt(), 5);
        QCOMPARE(leggi(db, QStringLiteral("SELECT \"Note\" FROM \"Anamnesi Remota\" WHERE \"ID\" = 1")).toString(),
                 QStringLiteral("asma grave"));
        QCOMPARE(leggi(db, QStringLiteral("SELECT count(*) FROM \"Anamnesi Remota\" WHERE \"ID\" = 2")).toInt(), 0);
        for (qint64 nuova : rs.newKeys())
            QCOMPARE(leggi(db, QStringLiteral("SELECT count(*) FROM \"Diario Clinico\" WHERE \"IDRecordEvento\" = ?"), {nuova}).toInt(), 1);
        QCOMPARE(leggi(db, QStringLiteral("SELECT count(*) FROM \"Diario Clinico\"")).toInt(), 3);
    }

    void modificaDiRigaSparita()
    {
        RecordSet rs;
        rs.setTable(QStringLiteral("Anamnesi Remota"));
        QVERIFY(rs.open(db, sqlAnamnesi, {1}));
        QVERIFY(rs.locate(QStringLiteral("ID"), 3));
        QVERIFY(rs.setValue(QStringLiteral("Note"), QStringLiteral("diabete tipo 2")));
        QVERIFY(rs.append());
        QVERIFY(rs.setValue(QStringLiteral("IDPaziente"), 1));
        QVERIFY(DatiProva::Esegui(db, QStringLiteral("DELETE FROM \"Anamnesi Remota\" WHERE \"ID\" = 3")));
        const QString contenuto = DatiProva::Contenuto(db);
        // The edited row no longer exists, so the commit fails as a whole, and the new row is not
        // written either.
        QVERIFY(!rs.commit());
        QVERIFY(rs.lastError().contains(QStringLiteral("non esiste più")));
        QCOMPARE(DatiProva::Contenuto(db), contenuto);
        QVERIFY(rs.isModified());
    }

    // Another workstation changes the archive between this one's read and its commit.
    // A row is written only where it still holds what was read, in the columns this one
    // changes (in every column, to delete it); otherwise the whole commit is a conflict,
    // nothing of it is written and the pending changes stay.
    void conflittoTraPostazioni_data()
    {
        QTest::addColumn<QString>("campo");     // empty: this workstation deletes row 3
        QTest::addColumn<QVariant>("valore");
        QTest::addColumn<QString>("altra");     // what the other workstation does to row 3
        QTest::addColumn<QString>("errore");    // empty: no conflict
        QTest::addColumn<QString>("riga");      // row 3 afterwards (Note|IdStato|Data_Ingresso), empty when gone
        const QString cambiata = QStringLiteral("modificati da un'altra postazione");
        const QString eliminata = QStringLiteral("non esiste più");
        const QString elimina = QStringLiteral("DELETE FROM \"Anamnesi Remota\" WHERE \"ID\" = 3");
        // Both stations changed Note: conflict, and the other station's value stays.
        QTest::newRow("stesso campo") << "Note" << QVariant("diabete tipo 2") << "\"Note\" = 'diabete mellito'" << cambiata
                                      << "diabete mellito|3|NULL";
        // The other station changed a column this one did not touch, so both changes are kept.
        QTest::newRow("altro campo") << "Note" << QVariant("diabete tipo 2") << "\"IdStato\" = 2" << ""
                                     << "diabete tipo 2|2|NULL";
        QTest::newRow("riga eliminata") << "Note" << QVariant("diabete tipo 2") << elimina << eliminata << "";
        // Both the value read and the other station's value are null, so there is no conflict in
        // Data_Ingresso. The other station's note is kept.
        QTest::newRow("nullo da entrambe le parti") << "Data_Ingresso" << QVariant("2024-01-01")
                                                    << "\"Data_Ingresso\" = NULL, \"Note\" = 'diabete mellito'" << ""
                                                    << "diabete mellito|3|2024-01-01";
        QTest::newRow("nullo riempito dall'altra") << "Data_Ingresso" << QVariant("2024-01-01")
                                                   << "\"Data_Ingresso\" = '2023-05-05'" << cambiata << "diabete|3|2023-05-05";
        QTest::newRow("svuotato dall'altra") << "Note" << QVariant("diabete tipo 2") << "\"Note\" = NULL" << cambiata
                                             << "NULL|3|NULL";
        // Setting a column to null is written like any other value.
        QTest::newRow("svuotato da questa") << "Note" << QVariant() << "\"IdStato\" = 2" << "" << "NULL|2|NULL";
        // A deletion checks every column, so even a change in a column this station never touched
        // blocks it.
        QTest::newRow("eliminazione di riga cambiata") << "" << QVariant() << "\"Eta_insorgenza_MM\" = 4" << cambiata
                                                       << "diabete|3|NULL";
        // An empty "altra" means no change from the other station.
        QTest::newRow("eliminazione di riga intatta") << "" << QVariant() << "" << "" << "";
        QTest::newRow("eliminazione di riga già eliminata") << "" << QVariant() << elimina << eliminata << "";
    }
    void conflittoTraPostazioni()
    {
        QFETCH(QString, campo);
        QFETCH(QVariant, valore);
        QFETCH(QString, altra);
        QFETCH(QString, errore);
        QFETCH(QString, riga);
        // Written by the same "Conferma", before the row that may conflict.
        RecordSet nuove;
        nuove.setTable(QStringLiteral("Anamnesi Remota"));
        // Patient 2's set gets one new row that commitAll writes first. It must be rolled back
        // together with the conflicting row.
        QVERIFY(nuove.open(db, sqlAnamnesi, {2}));
        QVERIFY(nuove.append());
        QVERIFY(nuove.setValue(QStringLiteral("IDPaziente"), 2));
        QVERIFY(nuove.setValue(QStringLiteral("Note"), QStringLiteral("stessa conferma")));
        RecordSet rs;
        rs.setTable(QStringLiteral("Anamnesi Remota"));
        QVERIFY(rs.open(db, sqlAnamnesi, {1}));
        QVERIFY(rs.locate(QStringLiteral("ID"), 3));
        QVERIFY(campo.isEmpty() ? rs.deleteCurrent() : rs.setValue(campo, valore));

        // A DELETE is run as it is. Anything else is the SET clause of an UPDATE on row 3, run
        // through a separate connection to the same file.
        if (!altra.isEmpty())
            QVERIFY(DatiProva::EseguiDaAltraPostazione(
                db.databaseName(), {altra.startsWith(QLatin1String("DELETE"))
                                        ? altra
                                        : QStringLiteral("UPDATE \"Anamnesi Remota\" SET ") + altra + QStringLiteral(" WHERE \"ID\" = 3")}));
        const QString contenuto = DatiProva::Contenuto(db);
        const QString pendenti = righe(rs);

        QString messaggio;
        const bool ok = RecordSet::commitAll({&nuove, &rs}, {}, &messaggio);
        QCOMPARE(ok, errore.isEmpty());
        // A refused commit reports Conflict on both sets, not only on the set whose row clashed.
        const RecordSet::CommitError esito = ok ? RecordSet::CommitError::None : RecordSet::CommitError::Conflict;
        QCOMPARE(rs.lastCommitError(), esito);
        QCOMPARE(nuove.lastCommitError(), esito);
        const QString sqlRiga = QStringLiteral("SELECT COALESCE(\"Note\", 'NULL') || '|' || \"IdStato\" || '|' || "
                                               "COALESCE(\"Data_Ingresso\", 'NULL') FROM \"Anamnesi Remota\" WHERE \"ID\" = 3");
        QCOMPARE(leggi(db, sqlRiga).toString(), riga);
        const QString sqlNuova = QStringLiteral("SELECT count(*) FROM \"Anamnesi Remota\" WHERE \"Note\" = 'stessa conferma'");
        if (ok) {
            QVERIFY(!rs.isModified());
            QCOMPARE(leggi(db, sqlNuova).toInt(), 1);
            return;
        }
        QVERIFY2(messaggio.contains(errore), qPrintable(messaggio));
        // The message returned by commitAll is also the set's lastError.
        QCOMPARE(rs.lastError(), messaggio);
        QCOMPARE(DatiProva::Contenuto(db), contenuto);
        QCOMPARE(righe(rs), pendenti);
        QVERIFY(nuove.isModified());

        // The same changes are refused again; read again, the rows are the archive's.
        QVERIFY(!RecordSet::commitAll({&nuove, &rs}));
        QCOMPARE(rs.lastCommitError(), RecordSet::CommitError::Conflict);
        QCOMPARE(DatiProva::Contenuto(db), contenuto);
        // Discarding and reading again replaces the stale values, so row 3 is found only if it
        // still exists.
        QVERIFY(rs.requery(RecordSet::Pending::Discard));
        QVERIFY(!rs.isModified());
        QCOMPARE(rs.locate(QStringLiteral("ID"), 3), !riga.isEmpty());
    }

    void tabellaSenzaChiave()
    {
        QVERIFY(DatiProva::Esegui(db, QStringLiteral("CREATE TABLE \"SenzaChiave\" (a INTEGER, b TEXT)")));
        QVERIFY(DatiProva::Esegui(db, QStringLiteral("INSERT INTO \"SenzaChiave\" VALUES (1, 'uno')")));
        RecordSet rs;
        rs.setTable(QStringLiteral("SenzaChiave"));
        QVERIFY(rs.open(db, QStringLiteral("SELECT * FROM \"SenzaChiave\"")));
        QVERIFY(rs.append());
        QVERIFY(rs.setValue(QStringLiteral("a"), 2));
        // Inserting a new row does not need a key.
        QVERIFY(rs.commit());
        QCOMPARE(leggi(db, QStringLiteral("SELECT count(*) FROM \"SenzaChiave\"")).toInt(), 2);
        rs.first();
        QVERIFY(rs.setValue(QStringLiteral("b"), QStringLiteral("one")));
        // Changing an existing row needs a key to find it, so with no key the commit fails and the
        // error says why.
        QVERIFY(!rs.commit());
        QVERIFY(rs.lastError().contains(QStringLiteral("chiave")));
    }

    void dateEBooleani()
    {
        RecordSet rs;
        rs.setTable(QStringLiteral("Anamnesi Remota"));
        QVERIFY(rs.open(db, sqlAnamnesi + QStringLiteral(" ORDER BY \"ID\""), {1}));
        // Dates are read from and written back as yyyy-MM-dd text, and date-times as yyyy-MM-dd
        // HH:mm:ss.
        QCOMPARE(rs.valueDate(QStringLiteral("Data_Ingresso")), QDate(2001, 4, 10));
        QCOMPARE(rs.value(QStringLiteral("Data_Ingresso")).toString(), QStringLiteral("2001-04-10"));
        QCOMPARE(rs.valueDateTime(QStringLiteral("Registrato")), QDateTime(QDate(2020, 1, 1), QTime(10, 0)));
        QVERIFY(rs.setDate(QStringLiteral("Data_Ingresso"), QDate(2024, 2, 29)));
        QCOMPARE(rs.value(QStringLiteral("Data_Ingresso")).toString(), QStringLiteral("2024-02-29"));
        QVERIFY(rs.setValue(QStringLiteral("Registrato"), QDateTime(QDate(2024, 3, 1), QTime(13, 45, 7))));
        // true is stored as 1 and false as 0.
        QVERIFY(rs.setBool(QStringLiteral("Eta_insorgenza_AA"), true));
        QVERIFY(rs.next());
        QVERIFY(!rs.valueDate(QStringLiteral("Data_Ingresso")).isValid());
        QVERIFY(rs.setValue(QStringLiteral("Eta_insorgenza_AA"), false));
        QVERIFY(rs.next());
        QVERIFY(rs.setDate(QStringLiteral("Data_Ingresso"), QDate(2023, 1, 31)));
        // An invalid date clears the column to null, so the 2023-01-31 set just before is never
        // written.
        QVERIFY(rs.setDate(QStringLiteral("Data_Ingresso"), QDate()));
        QVERIFY(rs.commit());
        QCOMPARE(leggi(db, QStringLiteral("SELECT ")
                               + Connessione::ConcatenaGruppo(db, "COALESCE(\"Data_Ingresso\", 'NULL') || '/' || \"Registrato\" || '/' || "
                                                                  "\"Eta_insorgenza_AA\"", "','")
                               + QStringLiteral(" FROM (SELECT * FROM \"Anamnesi Remota\" WHERE \"IDPaziente\" = 1 "
                                                "ORDER BY \"ID\") r")).toString(),
                 QStringLiteral("2024-02-29/2024-03-01 13:45:07/1,NULL/2020-01-01 10:00:00/0,NULL/2020-01-01 10:00:00/10"));
        rs.first();
        QVERIFY(rs.valueBool(QStringLiteral("Eta_insorgenza_AA")));
        QVERIFY(rs.next());
        QVERIFY(!rs.valueBool(QStringLiteral("Eta_insorgenza_AA")));
    }

    void requery()
    {
        RecordSet rs;
        rs.setTable(QStringLiteral("Anamnesi Remota"));
        QVERIFY(rs.open(db, sqlAnamnesi, {1}));
        QVERIFY(DatiProva::Esegui(db, QStringLiteral("INSERT INTO \"Anamnesi Remota\" (\"IDPaziente\", \"Note\") VALUES (1, 'altra postazione')")));
        QVERIFY(rs.setValue(QStringLiteral("Note"), QStringLiteral("mia")));
        const QString pendenti = righe(rs);
        // requery refuses while changes are pending and leaves them untouched.
        QVERIFY(!rs.requery());
        QVERIFY(rs.lastError().contains(QStringLiteral("modifiche non salvate")));
        QCOMPARE(righe(rs), pendenti);
        QSignalSpy modificato(&rs, &RecordSet::modificato);
        QVERIFY(rs.requery(RecordSet::Pending::Discard));
        QCOMPARE(modificato.count(), 1);
        QVERIFY(!rs.isModified());
        // Discarding reloads the rows, including the one added behind the set, and emits the
        // signal once.
        QCOMPARE(rs.count(), 4);
        QVERIFY(rs.locate(QStringLiteral("Note"), QStringLiteral("altra postazione")));
        QVERIFY(!rs.locate(QStringLiteral("Note"), QStringLiteral("mia")));
        QVERIFY(rs.requery());
    }

    void aperturaFallitaConservaIDati()
    {
        RecordSet rs;
        rs.setTable(QStringLiteral("Anamnesi Remota"));
        QVERIFY(rs.open(db, sqlAnamnesi, {1}));
        // A failed open keeps the earlier query, its parameters and its rows, so the requery below
        // runs the earlier query again.
        QVERIFY(!rs.open(db, QStringLiteral("SELECT * FROM \"Manca\"")));
        QVERIFY(!rs.lastError().isEmpty());
        QCOMPARE(rs.count(), 3);
        QVERIFY(rs.requery());
        QCOMPARE(rs.count(), 3);
    }

    void erroriInItaliano_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("atteso");
        // Database error texts are turned into Italian messages that name the column. Unknown
        // texts keep the original after a prefix.
        QTest::newRow("not null") << "NOT NULL constraint failed: Visite.DataVisita" << "Il campo \"DataVisita\" deve essere compilato.";
        QTest::newRow("unique") << "UNIQUE constraint failed: Medici.UserName" << "Il valore di \"UserName\" è già presente in archivio.";
        QTest::newRow("occupato") << "database is locked" << "L'archivio è in uso da un'altra postazione. Riprovare tra poco.";
        QTest::newRow("altro") << "disk I/O error" << "Errore dell'archivio: disk I/O error";
        // Full-disk and read-only errors also append the original text after "Dettaglio:".
        QTest::newRow("disco pieno") << "database or disk is full"
                                     << "Il disco dell'archivio è pieno: i dati non sono stati salvati. Liberare spazio e "
                                        "riprovare.\nDettaglio: database or disk is full";
        QTest::newRow("sola lettura") << "attempt to write a readonly database"
                                      << "L'archivio è di sola lettura: i dati non sono stati salvati. Controllare i permessi "
                                         "dei file dell'archivio.\nDettaglio: attempt to write a readonly database";
    }
    void erroriInItaliano()
    {
        QFETCH(QString, testo);
        QFETCH(QString, atteso);
        QCOMPARE(RecordSet::errorText(QSqlError(QStringLiteral("Unable to fetch row"), testo)), atteso);
    }
};

QTEST_GUILESS_MAIN(TestRecordSet)
#include "tst_RecordSet.moc"
