/*
 * Tests the form-layout editor, which works directly on the TModulo passed to it. Field panels on
 * a scaled preview can be dragged, the list and spin boxes edit the selected field, and the way
 * the dialog is left decides whether those edits stay. trascina feeds synthetic mouse events to a
 * panel. Each test then reads the layout object itself, the list's selection and the spin boxes.
 * Data-driven cases cover drag offsets and the three exits, and a last test points the file
 * chooser at a saved layout of another kind and collects the messages shown.
 */
#include "modules/documents/UEditorDiModuli.h"
#include "support/AmbienteTest.h"
#include "support/Modale.h"

#include <QDoubleSpinBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A drag as the mouse makes it: press, one move by the offset, release.
void trascina(QWidget *w, QPoint spostamento)
{
    // The grab point (3,3) lies inside the panel. The move and release positions are that point
    // plus the offset, so the panel travels exactly the offset in pixels.
    const QPointF presa(3, 3);
    const auto invia = [w](QEvent::Type tipo, QPointF dove, Qt::MouseButtons premuti) {
        // sendEvent delivers each event synchronously, so the drag is complete when trascina
        // returns. The global position is derived from the widget's own mapping.
        QMouseEvent e(tipo, dove, w->mapToGlobal(dove), Qt::LeftButton, premuti, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    invia(QEvent::MouseButtonPress, presa, Qt::LeftButton);
    // With a null offset no move is sent, so the press and release make a plain click.
    if (!spostamento.isNull())
        invia(QEvent::MouseMove, presa + spostamento, Qt::LeftButton);
    // On release the held-buttons state is already empty, as Qt reports it for a real release.
    invia(QEvent::MouseButtonRelease, presa + spostamento, Qt::NoButton);
}
}

class TestUEditorDiModuli : public QObject
{
    Q_OBJECT
private slots:
    // "Stampa PC" of the prescription form sits at 18.70, 0.40 cm; the preview has
    // 500 / 19.7 pixels per centimetre, so it starts at pixel 475, 10.
    void trascinamento_data()
    {
        QTest::addColumn<QPoint>("spostamento");
        QTest::addColumn<double>("sinistro");
        QTest::addColumn<double>("superiore");
        // A zero offset keeps the stored 18.70. Converting pixel 475 back would give 18.715, hence
        // the row's name.
        QTest::newRow("un clic non arrotonda") << QPoint(0, 0) << 18.70 << 0.40;
        // Pixels convert back at 19.7 / 500 cm each and round to two decimals. Pixel 476 gives
        // 18.754 → 18.75, pixel row 7 gives 0.276 → 0.28, and pixel 485 gives 19.109 → 19.11.
        QTest::newRow("solo in orizzontale") << QPoint(1, 0) << 18.75 << 0.40;
        QTest::newRow("solo in verticale") << QPoint(0, -3) << 18.70 << 0.28;
        QTest::newRow("in diagonale") << QPoint(10, -3) << 19.11 << 0.28;
    }
    void trascinamento()
    {
        QFETCH(QPoint, spostamento);
        QFETCH(double, sinistro);
        QFETCH(double, superiore);
        TModulo modulo(tmRicettaSSN);
        TfrmEditorDiModuli editor(modulo);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // The preview is 500 pixels wide and keeps a 15.2 : 19.7 ratio, so its height is
        // qRound(385.79) = 386.
        QCOMPARE(Figlio<QWidget>(&editor, "pnlAnteprima")->size(), QSize(500, qRound(15.2 * 500 / 19.7)));
        auto *pannello = Figlio<TPanelCampo>(&editor, "PanelCampo0");
        // 18.70 × 500 / 19.7 = 474.6 and 0.40 × 500 / 19.7 = 10.2, which round to 475 and 10.
        QCOMPARE(pannello->pos(), QPoint(475, 10));
        // Another field is selected first: pressing the panel selects its field.
        Figlio<QListWidget>(&editor, "clbCampi")->setCurrentRow(3);

        trascina(pannello, spostamento);
        // The dragged field is looked up by name. Every other field, from index 1 on, must still
        // equal a freshly built layout.
        const TCampo &c = *modulo.TrovaCampo(QStringLiteral("Stampa PC"));
        QCOMPARE(c.MargineSx, sinistro);
        QCOMPARE(c.MargineSup, superiore);
        // The press selected the field under the panel, row 0, and the margin spin boxes now show
        // its new position.
        QCOMPARE(Figlio<QListWidget>(&editor, "clbCampi")->currentRow(), 0);
        QCOMPARE(Figlio<QDoubleSpinBox>(&editor, "seMargineSinistro")->value(), sinistro);
        QCOMPARE(Figlio<QDoubleSpinBox>(&editor, "seMargineSuperiore")->value(), superiore);
        // Nothing else moved.
        const TModulo originale(tmRicettaSSN);
        QCOMPARE(modulo.Campi.mid(1), originale.Campi.mid(1));
    }

    // Every kind of change, then the way out: "Annulla" and closing restore the layout
    // as it was on opening, "Conferma" keeps it.
    void annullaRipristina_data()
    {
        QTest::addColumn<QString>("uscita");
        QTest::addColumn<bool>("tenuto");
        QTest::newRow("Annulla") << "btAnnulla" << false;
        QTest::newRow("chiusura") << "" << false;
        QTest::newRow("Conferma") << "btConferma" << true;
    }
    void annullaRipristina()
    {
        QFETCH(QString, uscita);
        QFETCH(bool, tenuto);
        TModulo modulo(tmModuloINAIL);
        // Set on the object before the editor exists, so "Annulla" must restore this value, not
        // the default layout's.
        modulo.Campi[2].MargineSx = 10.5;   // changed before the editor opened: kept by "Annulla"
        // Copy of the layout as the editor receives it, which is the expected result when the
        // edits are dropped.
        const TModulo prima = modulo;
        TfrmEditorDiModuli editor(modulo);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));

        auto *campi = Figlio<QListWidget>(&editor, "clbCampi");
        // Row 1 is selected first, so the width, square-count and font-size edits below all land
        // on field 1.
        campi->setCurrentRow(1);
        Figlio<QDoubleSpinBox>(&editor, "seLarghezza")->setValue(7.126);
        Figlio<QSpinBox>(&editor, "seNumeroQuadretti")->setValue(8);
        Figlio<QSpinBox>(&editor, "seDimensione")->setValue(9);
        // Unchecking a list item hides that field, so Visibile of field 4 becomes false.
        campi->item(4)->setCheckState(Qt::Unchecked);
        Figlio<QDoubleSpinBox>(&editor, "seMargineSupModulo")->setValue(12.0);
        // The drag moves field 0 and selects it, after the other edits have already gone to field
        // 1.
        trascina(Figlio<TPanelCampo>(&editor, "PanelCampo0"), QPoint(20, 5));

        QCOMPARE(modulo.Campi[1].Larghezza, 7.13);   // two decimals
        QCOMPARE(modulo.Campi[1].NumQuadretti, 8);
        QCOMPARE(modulo.Campi[1].Font.size, 9.0);
        QVERIFY(!modulo.Campi[4].Visibile);
        QCOMPARE(modulo.MargineSup, 12.0);
        QVERIFY(modulo.Campi[0].MargineSx != prima.Campi[0].MargineSx);
        // Snapshot of every edit, taken before leaving, which is the expected result for
        // "Conferma".
        TModulo cambiato = modulo;

        // An empty exit name means closing the window without any button, which must act like
        // "Annulla".
        if (uscita.isEmpty())
            editor.close();
        else
            Figlio<QPushButton>(&editor, qPrintable(uscita))->click();
        QVERIFY(!editor.isVisible());
        const TModulo &atteso = tenuto ? cambiato : prima;
        QCOMPARE(modulo.Campi, atteso.Campi);
        QCOMPARE(modulo.MargineSup, atteso.MargineSup);
        // The dialog result agrees with the layout: Accepted only for "Conferma".
        QCOMPARE(editor.result(), int(tenuto ? QDialog::Accepted : QDialog::Rejected));
    }

    // "Carica" refuses a layout of another kind with the Part's message and changes nothing.
    void caricaAltroTipo()
    {
        QTemporaryDir dir;
        const QString scm = dir.filePath(QStringLiteral("inps.Scm"));
        // A valid INPS layout file, so its kind is the only reason for refusing it.
        QVERIFY(TModulo(tmModuloINPS).SalvaSuFile(scm));
        // Records the texts of the messages shown while it exists; testi() reads them back.
        RispostaMessaggi risposte;
        // The chooser answers only an open request titled "Carica lo schema". Any other request
        // gets an empty path.
        TfrmEditorDiModuli::ImpostaSceltaFile([&](bool apri, const QString &titolo, const QString &) {
            return apri && titolo == QLatin1String("Carica lo schema") ? scm : QString();
        });
        TModulo modulo(tmRicettaSSN);
        TfrmEditorDiModuli editor(modulo);
        Figlio<QPushButton>(&editor, "btCarica")->click();
        // Reset right after the click, so the stub never reaches later tests.
        TfrmEditorDiModuli::ImpostaSceltaFile(nullptr);
        QCOMPARE(risposte.testi(), QStringList{QString::fromUtf8("Il modello specificato non è del tipo richiesto")});
        // The fields equal a fresh prescription layout, so nothing was taken from the INPS file.
        QCOMPARE(modulo.Campi, TModulo(tmRicettaSSN).Campi);
    }
};

QTEST_MAIN(TestUEditorDiModuli)
#include "tst_UEditorDiModuli.moc"
