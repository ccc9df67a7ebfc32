/*
 * Checks the helpers that bind edit-form controls to a record. ImpostaLista selects a drop-down
 * entry by the key held as its item data, and ValoreLista reads the key back. The data-driven case
 * fills a combo with three keyed entries, sometimes after a blank one, and checks the entry shown
 * and the value returned. The second case opens one row of a temporary database in a RecordSet and
 * binds it to line edits named "DB" plus a column and to a combo naming its column in a "campo"
 * property. It then checks that ScriviControlli after CaricaControlli marks the row modified only
 * when a control really changed.
 */
#include "data/Connessione.h"
#include "data/RecordSet.h"
#include "support/DatiProva.h"
#include "ui/CampiCollegati.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The bound controls of the edit forms: drop-downs over a fixed list, and what
// writing the controls back changes in the row.
class TestCampiCollegati : public QObject
{
    Q_OBJECT

    static void riempi(QComboBox &c, int voceVuota)
    {
        // Mode 1 puts a blank entry with null data first, mode 2 a blank entry keyed 0, and mode 0
        // none, so the keyed entries sit at indexes 0–2 or 1–3.
        if (voceVuota == 1)
            c.addItem(QString(), QVariant());
        else if (voceVuota == 2)
            c.addItem(QString(), 0);
        c.addItem(QStringLiteral("Risolto"), 1);
        c.addItem(QStringLiteral("Attivo"), 2);
        c.addItem(QStringLiteral("Cronico"), 3);
    }

private slots:
    void liste_data()
    {
        QTest::addColumn<int>("voceVuota");   // 0 none, 1 without key, 2 with key 0
        QTest::addColumn<QVariant>("chiave");
        QTest::addColumn<QString>("mostrata");  // "-" for no entry
        QTest::addColumn<QVariant>("valore");
        // With a blank entry first, key 2 selects index 2, "Attivo", and reads back 2.
        QTest::newRow("chiave in elenco") << 1 << QVariant(2) << "Attivo" << QVariant(2);
        QTest::newRow("chiave sconosciuta, voce vuota") << 1 << QVariant(9) << "" << QVariant();
        QTest::newRow("nessuna chiave, voce vuota") << 1 << QVariant() << "" << QVariant();
        // For a missing key the blank entry keyed 0 is shown, yet the value read back is its own
        // key 0, not null.
        QTest::newRow("nessuna chiave, voce vuota di chiave 0") << 2 << QVariant() << "" << QVariant(0);
        QTest::newRow("chiave 0") << 2 << QVariant(0) << "" << QVariant(0);
        // Without a blank entry, an unknown or missing key leaves index -1 and reads back null.
        QTest::newRow("chiave sconosciuta, senza voce vuota") << 0 << QVariant(9) << "-" << QVariant();
        QTest::newRow("nessuna chiave, senza voce vuota") << 0 << QVariant() << "-" << QVariant();
    }
    void liste()
    {
        QFETCH(int, voceVuota);
        QFETCH(QVariant, chiave);
        QFETCH(QString, mostrata);
        QFETCH(QVariant, valore);
        QComboBox c;
        riempi(c, voceVuota);
        ImpostaLista(&c, chiave);
        QCOMPARE(c.currentIndex() < 0 ? QStringLiteral("-") : c.currentText(), mostrata);
        QCOMPARE(ValoreLista(&c), valore);
    }

    // Writing back what was loaded changes nothing: an empty box leaves a column without
    // a value as it is, a drop-down showing no entry leaves its column alone.
    void soloModificheVere()
    {
        QTemporaryDir dir;
        {
            QSqlDatabase db = DatiProva::Crea(QStringLiteral("campi"), dir.filePath(QStringLiteral("campi.db")));
            // Both columns start null, so the empty boxes must not write an empty string or 0
            // back.
            QVERIFY(DatiProva::Esegui(db, QStringLiteral("UPDATE \"Anamnesi Remota\" SET \"Note\" = NULL, "
                                                         "\"Eta_insorgenza_AA\" = NULL WHERE \"ID\" = 4")));
            RecordSet rs;
            rs.setTable(QStringLiteral("Anamnesi Remota"));
            QVERIFY(rs.open(db, QStringLiteral("SELECT * FROM \"Anamnesi Remota\" WHERE \"ID\" = 4")));
            QWidget form;
            auto *note = new QLineEdit(&form);
            note->setObjectName(QStringLiteral("DBNote"));
            auto *anni = new QLineEdit(&form);
            anni->setObjectName(QStringLiteral("DBEta_insorgenza_AA"));
            anni->setValidator(new QIntValidator(0, 999, anni));
            auto *stato = new QComboBox(&form);
            // The combo is bound by this property rather than by its object name.
            stato->setProperty("campo", QStringLiteral("IdStato"));
            riempi(*stato, 0);

            CaricaControlli(&form, &rs);
            // The test row must hold IdStato 2, the key of "Attivo".
            QCOMPARE(stato->currentText(), QStringLiteral("Attivo"));
            ScriviControlli(&form, &rs);
            QVERIFY(!rs.isModified());
            // Index -1 shows no entry, and writing back must keep IdStato as loaded rather than
            // clear it.
            stato->setCurrentIndex(-1);
            ScriviControlli(&form, &rs);
            QVERIFY(!rs.isModified());

            note->setText(QStringLiteral("emicrania con aura"));
            anni->setText(QStringLiteral("12"));
            // Index 2 is "Cronico", key 3, which the query below expects.
            stato->setCurrentIndex(2);
            ScriviControlli(&form, &rs);
            QVERIFY(rs.commit());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT \"Note\", \"Eta_insorgenza_AA\", \"IdStato\" FROM \"Anamnesi Remota\" "
                                          "WHERE \"ID\" = 4")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("emicrania con aura"));
            QCOMPARE(q.value(1).toInt(), 12);
            QCOMPARE(q.value(2).toInt(), 3);
        }
        // The connection is closed only after the inner scope has released db and rs.
        Connessione::Chiudi(QStringLiteral("campi"));
    }
};

QTEST_MAIN(TestCampiCollegati)
#include "tst_CampiCollegati.moc"
