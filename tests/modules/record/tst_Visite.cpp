#include "modules/record/Visite.h"

#include <QLocale>
#include <QtTest>

// Visits without windows: the values derived from weight and height, and what the
// three charts draw from a small set of visits.
using namespace Visite;

namespace {
VisitaGrafico visita(const QString &data, QVariant peso, QVariant altezza, QVariant min, QVariant max, QVariant fc,
                     int posizione = 0, int braccio = 0)
{
    VisitaGrafico v;
    v.data = QDate::fromString(data, Qt::ISODate);
    v.peso = peso;
    v.altezza = altezza;
    v.pressioneMin = min;
    v.pressioneMax = max;
    v.frequenza = fc;
    v.posizione = posizione;
    v.braccio = braccio;
    return v;
}
}

class TestVisite : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void derivati_data()
    {
        QTest::addColumn<QString>("peso");
        QTest::addColumn<QString>("altezza");
        QTest::addColumn<bool>("maschio");
        QTest::addColumn<QString>("bmi");
        QTest::addColumn<QString>("ideale");
        QTest::addColumn<QString>("scostamento");
        // The Part's example.
        QTest::newRow("uomo 180 cm 80 kg") << "80" << "180" << true << "24,69" << "72,5" << "7,5";
        QTest::newRow("donna 180 cm 80 kg") << "80" << "180" << false << "24,69" << "65" << "15";
        // At 150 cm both sexes weigh 50 kg ideally.
        QTest::newRow("150 cm uomo") << "50" << "150" << true << "22,22" << "50" << "0";
        QTest::newRow("150 cm donna") << "50" << "150" << false << "22,22" << "50" << "0";
        QTest::newRow("sotto il peso ideale") << "60" << "180" << true << "18,52" << "72,5" << "-12,5";
        // Mend: a decimal comma or point is read as a number.
        QTest::newRow("virgola decimale") << "72,5" << "175" << true << "23,67" << "68,75" << "3,75";
        QTest::newRow("punto decimale") << "72.5" << "175" << true << "23,67" << "68,75" << "3,75";
        QTest::newRow("altezza con virgola") << "70" << "170,0" << false << "24,22" << "60" << "10";
        QTest::newRow("spazi") << " 80 " << " 180 " << true << "24,69" << "72,5" << "7,5";
        QTest::newRow("senza decimali inutili") << "72,3" << "170" << true << "25,02" << "65" << "7,3";
        // Nothing is shown without both values above 0.
        QTest::newRow("senza altezza") << "80" << "" << true << "" << "" << "";
        QTest::newRow("senza peso") << "" << "180" << true << "" << "" << "";
        QTest::newRow("altezza 0") << "80" << "0" << true << "" << "" << "";
        QTest::newRow("peso non numerico") << "ottanta" << "180" << true << "" << "" << "";
        QTest::newRow("due separatori") << "7,2,5" << "180" << true << "" << "" << "";
    }
    void derivati()
    {
        QFETCH(QString, peso);
        QFETCH(QString, altezza);
        QFETCH(bool, maschio);
        QFETCH(QString, bmi);
        QFETCH(QString, ideale);
        QFETCH(QString, scostamento);
        const ValoriDerivati d = CalcolaDerivati(peso, altezza, maschio);
        QCOMPARE(d.validi, !bmi.isEmpty());
        QCOMPARE(d.testoBMI, bmi);
        QCOMPARE(d.testoPesoIdeale, ideale);
        QCOMPARE(d.testoScostamento, scostamento);
    }

    void numeri()
    {
        QCOMPARE(LeggiNumero("72,5").value_or(-1), 72.5);
        QCOMPARE(LeggiNumero("72.5").value_or(-1), 72.5);
        QCOMPARE(LeggiNumero("72").value_or(-1), 72.0);
        QVERIFY(!LeggiNumero(""));
        QVERIFY(!LeggiNumero("  "));
        QVERIFY(!LeggiNumero("1.000,5"));
        QCOMPARE(TestoNumero(65), QStringLiteral("65"));
        QCOMPARE(TestoNumero(72.3 - 65), QStringLiteral("7,3"));
        QCOMPARE(TestoNumero(1234.5), QStringLiteral("1234,5"));
        // Half-way weights go to the even whole number.
        QCOMPARE(ArrotondaPari(72.5), 72.0);
        QCOMPARE(ArrotondaPari(73.5), 74.0);
        QCOMPARE(ArrotondaPari(72.6), 73.0);
    }

    void finestre()
    {
        // Eight points or fewer: no scroll bar, the whole axis.
        Finestra f = FinestraPunti(8, 100);
        QVERIFY(!f.barra);
        QCOMPARE(f.minimo, -0.5);
        QCOMPARE(f.massimo, 7.5);
        // Twelve points start on the newest eight; at 0 the oldest eight.
        f = FinestraPunti(12, 100);
        QVERIFY(f.barra);
        QCOMPARE(f.massimo, 11.5);
        QCOMPARE(f.minimo, 3.5);
        f = FinestraPunti(12, 0);
        QCOMPARE(f.massimo, 7.5);
        QCOMPARE(f.minimo, -0.5);
        f = FinestraPunti(12, 50);
        QCOMPARE(f.massimo, 9.5);
        // Pressure: eleven rows or fewer fit; more start on the newest at 0.
        f = FinestraPressione(11, 0);
        QVERIFY(!f.barra);
        QCOMPARE(f.minimo, 0.0);
        QCOMPARE(f.massimo, 11.0);
        f = FinestraPressione(15, 0);
        QVERIFY(f.barra);
        QCOMPARE(f.massimo, 15.0);
        QCOMPARE(f.minimo, 4.0);
        f = FinestraPressione(15, 100);
        QCOMPARE(f.massimo, 11.0);
        QCOMPARE(f.minimo, 0.0);
    }

    // A small fixture: four visits, one with a heart rate of 150 and a weight of 140 kg.
    void serieEAssi()
    {
        const QList<VisitaGrafico> visite = {
            visita("2024-01-10", 80.0, 180, 80, 120, 70),
            visita("2024-02-10", 72.5, 180, 85, 135, 150, 1, 1),
            visita("2024-03-10", QVariant(), QVariant(), QVariant(), QVariant(), 65),
            visita("2024-04-10", 140.0, 180, 95, 190, QVariant(), 0, 1)};

        const DatiFrequenza fc = GraficoFrequenza(visite);
        QCOMPARE(fc.etichette, (QStringList{"10/01/24", "10/02/24", "10/03/24", "10/04/24"}));
        QCOMPARE(fc.battiti, (QList<double>{70, 150, 65, 0}));
        // Mend: the axis fits the data, with room for the mark over the bar.
        QCOMPARE(fc.asse.minimo, 0.0);
        QVERIFY(fc.asse.massimo >= 160);
        QCOMPARE(std::fmod(fc.asse.massimo, 10.0), 0.0);

        const DatiPeso peso = GraficoPeso(visite, true);
        QCOMPARE(peso.etichette, (QStringList{"10/01/24", "10/02/24", "10/04/24"}));
        QCOMPARE(peso.peso, (QList<double>{80, 72.5, 140}));
        QCOMPARE(peso.pesoIdeale, (QList<double>{72.5, 72.5, 72.5}));
        QCOMPARE(qRound(peso.bmi.at(2) * 100), 4321);
        QVERIFY(peso.asse.massimo >= 150);
        QCOMPARE(GraficoPeso(visite, false).pesoIdeale.value(0), 65.0);
        // Mend: the chart's weight and BMI are the visit form's: 72,5 kg at 165 cm is
        // BMI 26,63 on both (not 72 kg and 26,45).
        const DatiPeso decimale = GraficoPeso({visita("2024-05-10", 72.5, 165, 80, 120, 70),
                                               visita("2024-06-10", 72.54, 165, 80, 120, 70)}, true);
        QCOMPARE(decimale.peso, (QList<double>{72.5, 72.5}));
        const ValoriDerivati form = CalcolaDerivati(QStringLiteral("72,5"), QStringLiteral("165"), true);
        QCOMPARE(form.testoBMI, QStringLiteral("26,63"));
        QCOMPARE(QString::number(decimale.bmi.at(0), 'f', 2), QStringLiteral("26.63"));
        QCOMPARE(decimale.bmi.at(0), form.bmi);

        const DatiPressione p = GraficoPressione(visite, 0, 0);
        QCOMPARE(p.etichette, (QStringList{"10/01/2024", "10/02/2024", "10/04/2024"}));
        QCOMPARE(p.marche, (QStringList{"80 - 120", "85 - 135", "95 - 190"}));
        QCOMPARE(p.asse.minimo, 40.0);
        QVERIFY(p.asse.massimo >= 200);
        QCOMPARE(std::fmod(p.asse.massimo, 5.0), 0.0);
        // Filters: "Supina" and "Sinistro".
        QCOMPARE(FiltroPressione(2, 2), QStringLiteral("IDPosizionePressione=1 AND IDBraccio=1"));
        QCOMPARE(FiltroPressione(0, 0), QString());
        QCOMPARE(FiltroPressione(0, 1), QStringLiteral("IDBraccio=0"));
        QCOMPARE(GraficoPressione(visite, 2, 2).marche, QStringList{"85 - 135"});
        QCOMPARE(GraficoPressione(visite, 0, 2).marche, (QStringList{"85 - 135", "95 - 190"}));
        QCOMPARE(SottotitoloPressione(2, 2), QStringLiteral(" Posizione: Supina   Braccio: Sinistro"));
    }

    void assiMinimi()
    {
        // Small values keep the Part's axes: 0 to 130 for heart rate and weight.
        const QList<VisitaGrafico> visite = {visita("2024-01-10", 60.0, 170, 70, 110, 60)};
        QCOMPARE(GraficoFrequenza(visite).asse.massimo, 130.0);
        QCOMPARE(GraficoPeso(visite, true).asse.massimo, 130.0);
        // A low minimum pressure moves the start below 40.
        const QList<VisitaGrafico> bassa = {visita("2024-01-10", {}, {}, 35, 90, {})};
        QCOMPARE(GraficoPressione(bassa, 0, 0).asse.minimo, 35.0);
        QCOMPARE(GraficoFrequenza({}).asse.massimo, 130.0);
    }
};

QTEST_GUILESS_MAIN(TestVisite)
#include "tst_Visite.moc"
