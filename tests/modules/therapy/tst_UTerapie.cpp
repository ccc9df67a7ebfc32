#include "app/UPrincipale.h"
#include "core/UGlobal.h"
#include "modules/therapy/UAnamnesiAllergologica.h"
#include "modules/therapy/UModificaTerapia.h"
#include "modules/therapy/UTerapie.h"
#include "support/CartellaTest.h"
#include "support/Modale.h"
#include "ui/PazienteCorrente.h"
#include "ui/Servizi.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

// A prescription through the therapy list and its editor, stopped by an allergy the
// doctor must acknowledge; archived, it reaches the clinical diary.
using namespace AzioniForm;

namespace {
// The drug picker answers with one product.
class FarmaciProva : public TServiziFarmaci
{
public:
    FarmaciProva() : m_precedente(Servizi::Farmaci()) { Servizi::Registra(this); }
    ~FarmaciProva() override { Servizi::Registra(m_precedente); }
    qint64 codice = 0;
    QString nome;
    bool SelezionaFarmaco(const QString &, qint64 *c, QString *n) override
    {
        *c = codice;
        *n = nome;
        return codice > 0;
    }
    void ApriProntuario() override {}

private:
    TServiziFarmaci *m_precedente;
};
}

class TestUTerapie : public QObject
{
    Q_OBJECT

    std::unique_ptr<CartellaAperta> m_cartella;
    ArchivioTemporaneo &a() { return m_cartella->archivio(); }

private slots:
    void cleanup() { m_cartella.reset(); }

    void prescrizioneConAllergia()
    {
        m_cartella = std::make_unique<CartellaAperta>(1, "Verdi", "Paola", "1970-03-04");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
        const int paziente = m_cartella->paziente();
        const int altro = a().nuovoPaziente("Neri", "Ugo");
        QVERIFY(a().esegui("INSERT INTO \"Principi Attivi\" (\"Codice\", \"Descrizione\") VALUES (990001, 'amoxicillina')"));
        QVERIFY(a().esegui("INSERT INTO \"Farmaci\" (\"CodiceProdotto\", \"Descrizione\", \"PrincipioAttivo\", \"ATCGMP\", \"Classe\") "
                           "VALUES (900000011, 'AMOXIL*12CPR 1G', 990001, 'J01CA04', 'A')"));
        // A penicillin allergy of the patient (the class of the penicillins), and an
        // intolerance of the other patient to the same drug.
        for (int p : {paziente, altro})
            QVERIFY(a().esegui("INSERT INTO \"AnamnesiAllergologica\" (\"IDPaziente\", \"Allergia\", \"IDCategoria\", "
                               "\"IDAllergene\", \"ClasseATC\") VALUES (?, 1, 3, 0, 'J01C')",
                               {p}));
        FarmaciProva farmaci;
        farmaci.codice = 900000011;
        farmaci.nome = "AMOXIL 12 CPR 1 G";

        m_cartella->principale().ApriVoce(VoceCartella::Terapie);
        auto *lista = m_cartella->figlio<TfrmTerapie>();
        QVERIFY(lista);
        auto prescrivi = [&] {
            QuandoAperto<TfrmModificaTerapia>([](TfrmModificaTerapia *f) {
                QCOMPARE(f->windowTitle(), QStringLiteral("Nuova prescrizione"));
                Scegli(f, "cbModalita", "Indicazione del Nome del Farmaco");
                Premi(f, "btFarmaco");
                Figlio<QSpinBox>(f, "DBNConfezioni")->setValue(2);
                Premi(f, "btConferma");
            });
            Premi(lista, "SBNuovo");
        };
        prescrivi();
        QCOMPARE(a().valore("SELECT COUNT(*) FROM \"Terapie\" WHERE \"IDPaziente\" = ? AND \"IDFarmaco\" = 900000011 AND "
                            "\"DaStampare\" = 1 AND \"NConfezioni\" = 2 AND \"ModalitaPrescrizione\" = 0",
                            {paziente})
                     .toInt(),
                 1);
        QCOMPARE(m_cartella->conta("Terapie"), 1);
        QCOMPARE(a().valore("SELECT COUNT(*) FROM \"Terapie\" WHERE \"IDPaziente\" = ?", {altro}).toInt(), 0);
        // The empty interaction table is said, and the allergy stops the doctor.
        QVERIFY(a().risposte().mostrato("Controllo interazioni non disponibile: "));
        QVERIFY(a().risposte().mostrato("Attenzione : il farmaco AMOXIL 12 CPR 1 G contiene il principio attivo amoxicillina "
                                        "che risulta presente nelle seguenti allergie del paziente"));
        auto *allergie = m_cartella->figlio<TfrmAnamnesiAllergologica>();
        QVERIFY(allergie);
        QVERIFY(allergie->InVerifica());
        QCOMPARE(allergie->Tabella()->count(), 1);
        QCOMPARE(allergie->windowTitle(), QStringLiteral("Possibile allergia rilevata per il farmaco AMOXIL 12 CPR 1 G"));

        // The second prescription: the missing interaction table is said only once.
        a().risposte().azzera();
        prescrivi();
        QVERIFY(!a().risposte().mostrato("Controllo interazioni non disponibile"));
        QVERIFY(a().risposte().mostrato("Attenzione : il farmaco AMOXIL"));
        QCOMPARE(m_cartella->conta("Terapie"), 2);

        // Archived, the prescription becomes a therapy, and the diary gets it.
        a().risposte().rispondi("Vuoi archiviare", mrYes);
        Premi(lista, "SBArchivia");
        QCOMPARE(a().valore("SELECT COUNT(*) FROM \"Terapie\" WHERE \"IDPaziente\" = ? AND \"DaStampare\" = 0", {paziente}).toInt(), 1);
        QCOMPARE(lista->qPrescritte()->count(), 1);
        QCOMPARE(lista->qDaStampare()->count(), 1);
        QCOMPARE(a().valore("SELECT \"Descrizione\" FROM \"Diario Clinico\" WHERE \"IDPaziente\" = ? AND \"CodiceEvento\" = 2",
                            {paziente})
                     .toString(),
                 QStringLiteral("Terapia : AMOXIL"));
    }

    void terminaERegole()
    {
        m_cartella = std::make_unique<CartellaAperta>(1, "Verdi", "Paola", "1970-03-04");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
        const int paziente = m_cartella->paziente();
        QVERIFY(a().esegui("INSERT INTO \"Terapie\" (\"IDPaziente\", \"DataInizio\", \"IDFarmaco\", \"ModalitaPrescrizione\", "
                           "\"Continuativa\", \"DaStampare\", \"nGiorni\") VALUES (?, ?, 0, 0, 1, 0, 0)",
                           {paziente, QDate::currentDate().addDays(-10).toString(Qt::ISODate)}));
        m_cartella->principale().ApriVoce(VoceCartella::Terapie);
        auto *lista = m_cartella->figlio<TfrmTerapie>();
        QVERIFY(lista);
        QCOMPARE(lista->qPrescritte()->count(), 1);
        Premi(lista, "SBTermina");
        QCOMPARE(a().valore("SELECT \"nGiorni\" FROM \"Terapie\" WHERE \"IDPaziente\" = ? AND \"Continuativa\" = 0", {paziente}).toInt(), 10);
        Premi(lista, "SBTermina");
        QVERIFY(a().risposte().mostrato("E' possibile terminare solo una terapia continuativa."));
    }
};

QTEST_MAIN(TestUTerapie)
#include "tst_UTerapie.moc"
