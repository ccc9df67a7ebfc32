/*
 * Tests CampoData, a QLineEdit with a day/month/year mask, and ImpostaCampoData, which checks the
 * box and passes its value to a write callback. A full valid date is passed as an ISO string and
 * an empty box as null. A wrong or half-typed date returns false without calling the callback and,
 * unless the call is silent, shows a warning and keeps the focus in the box. A callback that
 * returns false also makes the call fail. RispostaMessaggi records each message shown, with its
 * text, type and buttons.
 */
#include "ui/CampoData.h"
#include "core/UCommon.h"
#include "ui/UCommonUI.h"
#include "support/AmbienteTest.h"

#include <QtTest>

class TestCampoData : public QObject
{
    Q_OBJECT

private slots:
    void mascheraEData()
    {
        CampoData campo;
        QCOMPARE(campo.displayText(), QStringLiteral("  /  /    "));
        QVERIFY(campo.vuoto());
        QVERIFY(!campo.data().isValid());
        campo.impostaData(QDate(2024, 5, 10));
        QCOMPARE(campo.displayText(), QStringLiteral("10/05/2024"));
        QCOMPARE(campo.data(), QDate(2024, 5, 10));
        campo.impostaData(QDate());
        QVERIFY(campo.vuoto());
        campo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&campo));
        // After a click at the far right of the empty box, the typed digits are still expected to
        // fill the mask from its first position.
        QTest::mouseClick(&campo, Qt::LeftButton, {}, QPoint(campo.width() - 4, campo.height() / 2));
        QTest::keyClicks(&campo, "01022020");
        QCOMPARE(campo.displayText(), QStringLiteral("01/02/2020"));
    }

    // An empty or half-typed box still reports the end of editing, so forms can check it.
    void fineModificaAncheVuoto()
    {
        CampoData campo;
        QSignalSpy fine(&campo, &QLineEdit::editingFinished);
        // A plain QLineEdit whose mask is not filled emits no editingFinished, so a count of 2
        // shows this box emits for both empty and partial input.
        QTest::keyClick(&campo, Qt::Key_Return);
        QTest::keyClicks(&campo, "12");
        QTest::keyClick(&campo, Qt::Key_Return);
        QCOMPARE(fine.size(), 2);
    }

    void impostaCampoData_data()
    {
        QTest::addColumn<QString>("digitato");
        QTest::addColumn<bool>("silenzioso");
        QTest::addColumn<bool>("esito");
        QTest::addColumn<QVariant>("salvato");
        QTest::addColumn<bool>("messaggio");
        // This is a value no callback would pass, so finding it afterwards means the callback was
        // never called.
        const QVariant nessuno(QStringLiteral("non assegnato"));
        QTest::newRow("data giusta") << "10052024" << false << true << QVariant("2024-05-10") << false;
        QTest::newRow("vuota diventa null") << "" << false << true << QVariant() << false;
        // 31 February fills the mask but is not a real date.
        QTest::newRow("data sbagliata") << "31022020" << false << false << nessuno << true;
        QTest::newRow("data sbagliata in silenzio") << "31022020" << true << false << nessuno << false;
        QTest::newRow("a meta") << "1005" << false << false << nessuno << true;
    }
    void impostaCampoData()
    {
        QFETCH(QString, digitato);
        QFETCH(bool, silenzioso);
        QFETCH(bool, esito);
        QFETCH(QVariant, salvato);
        QFETCH(bool, messaggio);
        RispostaMessaggi risposte;
        QWidget finestra;
        auto *altro = new QLineEdit(&finestra);
        auto *campo = new CampoData(&finestra);
        finestra.show();
        QVERIFY(QTest::qWaitForWindowActive(&finestra));
        QTest::keyClicks(campo, digitato);
        // Focus leaves the box first, as when the user moves on, and a failed check must bring it
        // back.
        altro->setFocus();

        QVariant valore(QStringLiteral("non assegnato"));
        QCOMPARE(ImpostaCampoData(campo, [&](const QVariant &v) { valore = v; return true; }, silenzioso), esito);
        QCOMPARE(valore.isNull(), salvato.isNull());
        QCOMPARE(valore, salvato);
        if (messaggio) {
            QCOMPARE(risposte.mostrati().size(), 1);
            QCOMPARE(risposte.mostrati().first().testo,
                     QStringLiteral("La data immessa non è valida, inserire una data valida!"));
            QCOMPARE(risposte.mostrati().first().tipo, int(mtAttenzione));
            QCOMPARE(risposte.mostrati().first().pulsanti, PulsantiMessaggio(mbOK));
            QVERIFY(campo->hasFocus());
        } else {
            QVERIFY(risposte.mostrati().isEmpty());
            QVERIFY(altro->hasFocus());
        }
    }

    void scritturaRifiutata()
    {
        CampoData campo;
        campo.impostaData(QDate(2024, 1, 2));
        QVERIFY(!ImpostaCampoData(&campo, [](const QVariant &) { return false; }, false));
    }
};

QTEST_MAIN(TestCampoData)
#include "tst_CampoData.moc"
