/*
 * Tests the focus highlight installed on the application. The focused editable field gets a light
 * yellow Base colour, and the field that loses focus gets back the application palette's Base for
 * its class. Line edits, plain text edits, spin boxes and editable combos are expected to be
 * highlighted, but a fixed combo and a button are not. Activating another window keeps the
 * highlight. EvidenziaCampo and RipristinaCampo are also called directly on single widgets.
 */
#include "ui/ColoreFuoco.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

class TestColoreFuoco : public QObject
{
    Q_OBJECT

    static QColor sfondo(const QWidget *w) { return w->palette().color(QPalette::Base); }
    static QColor finestra(const QWidget *w) { return QApplication::palette(w).color(QPalette::Base); }

private slots:
    void initTestCase() { ColoreFuoco::Installa(qobject_cast<QApplication *>(qApp)); }

    void coloreAlFuoco()
    {
        const QColor giallo(0xFF, 0xFF, 0xCC);
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *primo = new QLineEdit;
        auto *secondo = new QLineEdit;
        auto *note = new QPlainTextEdit;
        auto *numero = new QSpinBox;
        auto *modificabile = new QComboBox;
        modificabile->setEditable(true);
        auto *fisso = new QComboBox;
        fisso->addItem("a");
        auto *pulsante = new QPushButton("OK");
        // The widgets are created without a parent and become children of the form when they are
        // added to the layout.
        for (QWidget *w : std::initializer_list<QWidget *>{primo, secondo, note, numero, modificabile, fisso, pulsante})
            layout->addWidget(w);
        form.show();
        // The form must be the active window, or setFocus delivers no focus event.
        QVERIFY(QTest::qWaitForWindowActive(&form));

        primo->setFocus();
        QCOMPARE(sfondo(primo), giallo);
        secondo->setFocus();
        QCOMPARE(sfondo(primo), finestra(primo));
        QCOMPARE(sfondo(secondo), giallo);
        for (QWidget *w : std::initializer_list<QWidget *>{note, numero, modificabile}) {
            w->setFocus();
            // The class name in the message tells which widget failed.
            QVERIFY2(sfondo(w) == giallo, w->metaObject()->className());
        }
        fisso->setFocus();
        // Moving the focus to the fixed combo still restores the editable one.
        QCOMPARE(sfondo(modificabile), finestra(modificabile));
        QVERIFY(sfondo(fisso) != giallo);
        pulsante->setFocus();
        QVERIFY(sfondo(pulsante) != giallo);
    }

    // Another window over the form (a message, a dialog) leaves the field highlighted:
    // it is where the user goes back to.
    void altraFinestraLasciaIlColore()
    {
        const QColor giallo(0xFF, 0xFF, 0xCC);
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *campo = new QLineEdit;
        auto *altro = new QLineEdit;
        layout->addWidget(campo);
        layout->addWidget(altro);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        campo->setFocus();
        QCOMPARE(sfondo(campo), giallo);

        QWidget messaggio;
        messaggio.show();
        messaggio.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&messaggio));
        // The field keeps the yellow while the other window is active, and again once the form is
        // active.
        QCOMPARE(sfondo(campo), giallo);
        messaggio.close();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(sfondo(campo), giallo);
        altro->setFocus();
        QCOMPARE(sfondo(campo), finestra(campo));
    }

    void soloCampiDiTesto()
    {
        QPushButton pulsante;
        const QColor prima = sfondo(&pulsante);
        EvidenziaCampo(&pulsante);
        QCOMPARE(sfondo(&pulsante), prima);
        QLineEdit campo;
        EvidenziaCampo(&campo);
        QCOMPARE(sfondo(&campo), QColor(0xFF, 0xFF, 0xCC));
        RipristinaCampo(&campo);
        QCOMPARE(sfondo(&campo), finestra(&campo));
    }
};

QTEST_MAIN(TestColoreFuoco)
#include "tst_ColoreFuoco.moc"
