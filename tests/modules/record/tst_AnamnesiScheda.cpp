/*
 * Tests the anamnesis sections that hold one record per patient, namely general physiology, life
 * habits, obstetric-gynaecological history and family history, together with the InsiemeBit
 * helpers that store checklist choices as bits of a 64-bit value. Each test first calls prepara()
 * to build a fresh CartellaAperta, which cleanup() discards. The tests open a section, tick lists,
 * fill fields and confirm, then read the archive through SQL. A ticked lookup entry with ID n sets
 * the bit of value 1 << (n - 1), so the stored value depends on lookup IDs, not on list positions.
 * Modal sub-forms are driven by QuandoAperto handlers registered before the button that opens
 * them.
 */
#include "app/UPrincipale.h"
#include "core/UGlobal.h"
#include "modules/record/Anamnesi.h"
#include "modules/record/UAnamnesiAbitudinivita.h"
#include "modules/record/UAnamnesiFamiliare.h"
#include "modules/record/UAnamnesiFisiologicaGenerale.h"
#include "support/CartellaTest.h"
#include "support/Modale.h"
#include "ui/CampoData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

// The anamnesis sections kept as one record per patient: opened from the record tree,
// created by their first save, the choice lists stored as bit sets by lookup ID.
using namespace AzioniForm;

namespace {
// Finds a checklist entry by its exact text so that the tests do not depend on its position;
// returns null when no entry matches and the first match otherwise.
QListWidgetItem *voce(QListWidget *l, const QString &testo)
{
    const auto trovate = l->findItems(testo, Qt::MatchExactly);
    return trovate.isEmpty() ? nullptr : trovate.first();
}
}

// Each test gets its own record from prepara(); the record, the archive and the patient ID are
// valid only between prepara() and cleanup().
class TestAnamnesiScheda : public QObject
{
    Q_OBJECT

    std::unique_ptr<CartellaAperta> m_cartella;
    int m_paziente = 0;
    // Temporary archive of the open record, used for SQL and for scripted message-box answers.
    ArchivioTemporaneo &a() { return m_cartella->archivio(); }
    // Opens a record for patient Lucia Fabbri as the given user type; user type 2 is the one
    // refused in segretariaNonApre.
    void prepara(int tipoUtente = 1)
    {
        m_cartella = std::make_unique<CartellaAperta>(tipoUtente, "Fabbri", "Lucia", "1968-11-20");
        QVERIFY2(m_cartella->pronta(), qPrintable(m_cartella->errore()));
        m_paziente = m_cartella->paziente();
    }
    // The section form of type T still open under the record, or null after it has closed.
    template <class T>
    T *figlio()
    {
        return m_cartella->figlio<T>();
    }

private slots:
    // Dropping the record after each test leaves no windows or archive rows for the next one.
    void cleanup() { m_cartella.reset(); }

    // ID n maps to bit n - 1: Scelto(4, 3) holds because ID 3 is value 4, and Imposta with ID 40
    // sets 1 << 39. ID 64 leaves the set unchanged. Descrizioni(5, ...) names IDs 1 and 3, which
    // gives "a" and "c".
    void bit()
    {
        QVERIFY(InsiemeBit::Scelto(4, 3));
        QVERIFY(!InsiemeBit::Scelto(4, 2));
        QCOMPARE(InsiemeBit::Imposta(0, 3, true), qint64(4));
        QCOMPARE(InsiemeBit::Imposta(4, 3, false), qint64(0));
        QCOMPARE(InsiemeBit::Imposta(0, 40, true), qint64(1) << 39);
        QCOMPARE(InsiemeBit::Imposta(5, 64, true), qint64(5));
        QCOMPARE(InsiemeBit::Descrizioni(5, {{1, "a"}, {2, "b"}, {3, "c"}}), (QStringList{"a", "c"}));
    }

    // Per section: the entry, the form's objectName, its title and the titles of its "pcPagine"
    // tabs in order.
    void vociDellaCartella_data()
    {
        QTest::addColumn<int>("voce");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("titolo");
        QTest::addColumn<QStringList>("pagine");
        QTest::newRow("generale") << int(VoceCartella::Generale) << "frmAnamnesiFisiologicaGenerale"
                                  << "Anamnesi fisiologica generale" << QStringList{"Generale", "Gruppo sanguigno"};
        QTest::newRow("abitudini") << int(VoceCartella::Abitudini) << "frmAnamnesiAbitudinivita" << "Anamnesi abitudini di vita"
                                   << QStringList{"Tabacco / Caffè", "Alcool", "Alimentazione", "Stupefacenti"};
        QTest::newRow("ostetrica") << int(VoceCartella::GinecOstetrica) << "frmAnamnesiOstetricaGinecologica"
                                   << "Anamnesi Ginecologica-Ostetrica" << QStringList{"Ginecologica", "Ostetrica"};
        QTest::newRow("familiare") << int(VoceCartella::Familiare) << "frmAnamnesiFamiliare" << "Anamnesi Familiare"
                                   << QStringList{"Patologie Familiari", "Genitori", "Note"};
    }
    // Opening twice gives one window, and it starts on the first tab; closing the fresh, unsaved
    // section still asks "Vuoi Salvare le modifiche ?".
    void vociDellaCartella()
    {
        QFETCH(int, voce);
        QFETCH(QString, form);
        QFETCH(QString, titolo);
        QFETCH(QStringList, pagine);
        prepara();
        QVERIFY(m_cartella->principale().VoceRegistrata(VoceCartella(voce)));
        m_cartella->principale().ApriVoce(VoceCartella(voce));
        m_cartella->principale().ApriVoce(VoceCartella(voce));
        const auto finestre = m_cartella->principale().AreaMDI()->subWindowList();
        QCOMPARE(finestre.size(), 1);
        QWidget *w = finestre.first()->widget();
        QCOMPARE(w->objectName(), form);
        QCOMPARE(w->windowTitle(), titolo);
        auto *p = Figlio<QTabWidget>(w, "pcPagine");
        QStringList titoli;
        for (int i = 0; i < p->count(); ++i)
            titoli << p->tabText(i);
        QCOMPARE(titoli, pagine);
        QCOMPARE(p->currentIndex(), 0);
        // Nothing is written by opening: the record is created by its first save.
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(a().risposte().mostrato("Vuoi Salvare le modifiche ?"));
    }

    // User type 2 is refused all four sections: no window opens and the refusal is shown 4 times.
    void segretariaNonApre()
    {
        prepara(2);
        for (VoceCartella v : {VoceCartella::Generale, VoceCartella::Abitudini, VoceCartella::GinecOstetrica,
                               VoceCartella::Familiare})
            m_cartella->principale().ApriVoce(v);
        QVERIFY(m_cartella->principale().AreaMDI()->subWindowList().isEmpty());
        QCOMPARE(a().risposte().testi().count("L'accesso ai dati della cartella clinica è riservato ai soli medici."), 4);
    }

    // The Part's example: the third entry of "Sonno" is bit 2 (value 4).
    void sonno()
    {
        // A section not yet stored opens as new, with Nuova() true; ticking and unticking an entry
        // updates IDSonno in the record at once.
        prepara();
        auto *f = ApriAnamnesiFisiologicaGenerale();
        QVERIFY(f->Nuova());
        auto *sonno = Figlio<QListWidget>(f, "clIDSonno");
        QCOMPARE(sonno->count(), 6);
        sonno->item(2)->setCheckState(Qt::Checked);
        // Position 2 has ID 3 in the initial list, so its bit is 1 << 2 = 4.
        QCOMPARE(f->Scheda()->value("IDSonno").toLongLong(), 4);
        sonno->item(2)->setCheckState(Qt::Unchecked);
        QCOMPARE(f->Scheda()->value("IDSonno").toLongLong(), 0);
        sonno->item(0)->setCheckState(Qt::Checked);
        Figlio<QCheckBox>(f, "DBAssociatoAVIS")->click();
        Scegli(f, "cbIDGruppoSanguigno", "AB");
        Premi(f, "btConferma");
        QVERIFY(!figlio<TfrmAnamnesiFisiologicaGenerale>());
        // After confirming, the entry at position 0 (ID 1) gives IDSonno 1 and the ticked checkbox
        // gives AssociatoAVIS 1; the blood group is stored by its lookup ID, which the test
        // expects to be 4 for "AB".
        QCOMPARE(a().valore("SELECT \"IDSonno\" || '|' || \"AssociatoAVIS\" || '|' || \"IDGruppoSanguigno\" "
                            "FROM \"AnamnesiFisiologicaGenerale\" WHERE \"IDPaziente\" = ?", {m_paziente}).toString(),
                 QStringLiteral("1|1|4"));
        // An existing record closed without changes asks nothing.
        a().risposte().azzera();
        // The second opening finds the stored record and restores the tick from the stored bits.
        f = ApriAnamnesiFisiologicaGenerale();
        QVERIFY(!f->Nuova());
        QCOMPARE(Figlio<QListWidget>(f, "clIDSonno")->item(0)->checkState(), Qt::Checked);
        f->close();
        QVERIFY(a().risposte().mostrati().isEmpty());
    }

    // Mend: once a lookup row is deleted and another added, positions and IDs differ;
    // the stored choices keep their meaning and a new tick sets the bit of its ID.
    void bitDopoModificaLookup()
    {
        // The initial sleep list has IDs 1 to 6. Deleting ID 2 and adding an entry leaves 6
        // entries, and the added one gets ID 7.
        prepara();
        // "Risveglio precoce" (ID 4) chosen before the list changes.
        QVERIFY(a().esegui("INSERT INTO \"AnamnesiFisiologicaGenerale\" (\"IDPaziente\", \"IDSonno\") VALUES (?, 8)", {m_paziente}));
        QVERIFY(a().esegui("DELETE FROM \"ListaSonno\" WHERE \"ID\" = 2"));
        QVERIFY(a().esegui("INSERT INTO \"ListaSonno\" (\"Descrizione\") VALUES ('Apnee notturne')"));
        const int nuovo = a().valore("SELECT \"ID\" FROM \"ListaSonno\" WHERE \"Descrizione\" = 'Apnee notturne'").toInt();
        QCOMPARE(nuovo, 7);
        auto *f = ApriAnamnesiFisiologicaGenerale();
        auto *sonno = Figlio<QListWidget>(f, "clIDSonno");
        QCOMPARE(sonno->count(), 6);
        QCOMPARE(voce(sonno, "Risveglio precoce")->checkState(), Qt::Checked);
        // With ID 2 gone, "Risveglio precoce" (ID 4) moves to position 2 and stays ticked, while
        // "Risvegli notturni" remains unticked: ticks follow IDs, not positions.
        QCOMPARE(sonno->item(2)->text(), QStringLiteral("Risveglio precoce"));
        QCOMPARE(voce(sonno, "Risvegli notturni")->checkState(), Qt::Unchecked);
        voce(sonno, "Apnee notturne")->setCheckState(Qt::Checked);   // position 5, ID 7
        // ID 7 adds bit 6, value 64, so the record holds 8 + 64 = 72, the value that is then
        // written.
        QCOMPARE(f->Scheda()->value("IDSonno").toLongLong(), 8 + 64);
        Premi(f, "btConferma");
        QVERIFY(!figlio<TfrmAnamnesiFisiologicaGenerale>());
        QCOMPARE(a().valore("SELECT \"IDSonno\" FROM \"AnamnesiFisiologicaGenerale\" WHERE \"IDPaziente\" = ?", {m_paziente}).toInt(),
                 72);
        f = ApriAnamnesiFisiologicaGenerale();
        sonno = Figlio<QListWidget>(f, "clIDSonno");
        QStringList scelte;
        for (int i = 0; i < sonno->count(); ++i)
            if (sonno->item(i)->checkState() == Qt::Checked)
                scelte << sonno->item(i)->text();
        // Reopening shows the two ticks in list order: ID 4 first, then the added ID 7.
        QCOMPARE(scelte, (QStringList{"Risveglio precoce", "Apnee notturne"}));
    }

    // Ticking position 1 of the cycle list stores 2, the bit of ID 2. The contraceptive combo's
    // second entry is stored as ID 1, and the ticked twin-birth box as 1.
    void ciclo()
    {
        prepara();
        auto *f = ApriAnamnesiOstetricaGinecologica();
        auto *ciclo = Figlio<QListWidget>(f, "clIDCicloMestruale");
        QVERIFY(ciclo->count() > 1);
        ciclo->item(1)->setCheckState(Qt::Checked);
        Scrivi(f, "DBEtaMenarca", "12");
        Figlio<QCheckBox>(f, "DBGemellarita")->click();
        Scegli(f, "cbIDContraccettivo", Figlio<QComboBox>(f, "cbIDContraccettivo")->itemText(1));
        Premi(f, "btConferma");
        QCOMPARE(a().valore("SELECT \"IDCicloMestruale\" || '|' || \"EtaMenarca\" || '|' || \"Gemellarita\" || '|' || "
                            "\"IDContraccettivo\" FROM \"AnamnesiGinecologicaOstetrica\" WHERE \"IDPaziente\" = ?",
                            {m_paziente}).toString(),
                 QStringLiteral("2|12|1|1"));
    }

    // The family grid has one row per disease in the lookup and 16 columns: the disease, then a
    // checkbox column per relative, all unticked at first.
    void familiare()
    {
        prepara();
        const int malattie = a().valore("SELECT count(*) FROM \"ListaPatologieAnamnesiFamiliare\"").toInt();
        QVERIFY(malattie > 0);
        auto *f = ApriAnamnesiFamiliare();
        QCOMPARE(f->TABPatologie()->count(), malattie);
        auto *griglia = f->GrigliaPatologie();
        QCOMPARE(griglia->model()->columnCount(), 16);
        QCOMPARE(griglia->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Nonno p."));
        for (int r = 0; r < griglia->model()->rowCount(); ++r)
            for (int c = 1; c < 16; ++c)
                QCOMPARE(griglia->model()->index(r, c).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // Ticks: the mother's diabetes (first disease), the sisters'.
        QVERIFY(griglia->model()->setData(griglia->model()->index(0, 1), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(griglia->model()->setData(griglia->model()->index(0, 12), Qt::Checked, Qt::CheckStateRole));
        // ViventeP starts ticked, so one click writes it as 0 while ViventeM keeps 1.
        QVERIFY(Figlio<QCheckBox>(f, "DBViventeP")->isChecked());
        Figlio<QCheckBox>(f, "DBViventeP")->click();
        Scrivi(f, "DBProfessioneM", "Insegnante");
        Premi(f, "btConferma");
        // Confirming writes one AnamnesiFamiliarePatologie row for every disease of the lookup,
        // ticked or not.
        QCOMPARE(m_cartella->conta("AnamnesiFamiliarePatologie"), malattie);
        QCOMPARE(a().valore("SELECT \"Madre\" || '|' || \"Padre\" || '|' || \"Sorelle\" FROM \"AnamnesiFamiliarePatologie\" "
                            "WHERE \"IDPaziente\" = ? ORDER BY \"IDPatologia\"", {m_paziente}).toString(),
                 QStringLiteral("1|0|1"));
        QCOMPARE(a().valore("SELECT \"ViventeP\" || '|' || \"ViventeM\" || '|' || \"ProfessioneM\" FROM \"AnamnesiFamiliare\" "
                            "WHERE \"IDPaziente\" = ?", {m_paziente}).toString(),
                 QStringLiteral("0|1|Insegnante"));

        // A disease added later gets its row the next time.
        QVERIFY(a().esegui("INSERT INTO \"ListaPatologieAnamnesiFamiliare\" (\"Descrizione\") VALUES ('Celiachia')"));
        // A disease added to the lookup after the save gets its row when the section is opened
        // again, and a second confirm brings the stored rows to malattie + 1.
        QVERIFY(!figlio<TfrmAnamnesiFamiliare>());
        f = ApriAnamnesiFamiliare();
        QCOMPARE(f->TABPatologie()->count(), malattie + 1);
        Premi(f, "btConferma");
        QCOMPARE(m_cartella->conta("AnamnesiFamiliarePatologie"), malattie + 1);
    }

    // Only the first wrong date is told (beer comes before tobacco), on its page.
    void dateAbitudini()
    {
        // Beer and tobacco both hold invalid dates; beer is checked first, so one message is shown
        // and the form switches to page 1, "Alcool", and stays open.
        prepara();
        auto *f = ApriAnamnesiAbitudinivita();
        Figlio<CampoData>(f, "edDataInizioConsumoBirra")->setText("31/02/2020");
        Figlio<CampoData>(f, "edDataInizioConsumoTabacco")->setText("45/13/2020");
        Figlio<CampoData>(f, "edDataInizioConsumoVino")->setText("01/03/2001");
        // SegnaModificato() marks the form changed, as setting the date fields alone might not.
        f->SegnaModificato();
        Premi(f, "btConferma");
        QCOMPARE(a().risposte().testi().count("La data inizio immessa non è valida, inserire una data valida!"), 1);
        QCOMPARE(f->Pagine()->currentIndex(), 1);
        QVERIFY(figlio<TfrmAnamnesiAbitudinivita>());
        Figlio<CampoData>(f, "edDataInizioConsumoBirra")->setText("28/02/2020");
        Figlio<CampoData>(f, "edDataInizioConsumoTabacco")->setText("01/01/1990");
        Premi(f, "btConferma");
        QVERIFY(!figlio<TfrmAnamnesiAbitudinivita>());
        // With both dates corrected the section saves and closes; dates are stored as yyyy-MM-dd
        // and FlagEtilismo is 0 because it was never ticked.
        QCOMPARE(a().valore("SELECT \"DataInizioConsumoVino\" || '|' || \"DataInizioConsumoBirra\" || '|' || "
                            "\"DataInizioConsumoTabacco\" || '|' || \"FlagEtilismo\" FROM \"AnamnesiAbitudiniDiVita\" "
                            "WHERE \"IDPaziente\" = ?", {m_paziente}).toString(),
                 QStringLiteral("2001-03-01|2020-02-28|1990-01-01|0"));
    }

    // Tab in the last control of a page goes on to the next page.
    void tabulazioneTraLePagine()
    {
        // Each pair is the last control of one page and the page Tab must reach; the last pair
        // wraps from the drug grid back to page 0.
        prepara();
        auto *f = ApriAnamnesiAbitudinivita();
        const QList<QPair<QString, int>> passi = {{"edDataFineConsumoCaffe", 1},
                                                  {"DBEtilismoTentativiDiSmettere", 2},
                                                  {"cbIDTipoPasto", 3},
                                                  {"grStupefacenti", 0}};
        for (const auto &[nome, pagina] : passi) {
            auto *w = Figlio<QWidget>(f, nome.toLatin1().constData());
            QTest::keyClick(w, Qt::Key_Tab);
            QCOMPARE(f->Pagine()->currentIndex(), pagina);
        }
    }

    // The drugs of a record not yet written are written with it, under its new key.
    void stupefacenti()
    {
        // "SBApri" with no drugs only shows "Nessuno Stupefacente selezionato!". Confirming the
        // drug form without a drug keeps it open and shows "Selezionare uno stupefacente!".
        prepara();
        auto *f = ApriAnamnesiAbitudinivita();
        Premi(f, "SBApri");
        QVERIFY(a().risposte().mostrato("Nessuno Stupefacente selezionato!"));
        bool restaAperto = false;
        QuandoAperto<TfrmModificaAnamnesiAbitudiniDiVita>([&](TfrmModificaAnamnesiAbitudiniDiVita *e) {
            QCOMPARE(e->windowTitle(), QStringLiteral("Dati Stupefacente"));
            Premi(e, "btConferma");
            restaAperto = e->isVisible();
            Scegli(e, "cbStupefacente", Figlio<QComboBox>(e, "cbStupefacente")->itemText(1));
            Figlio<CampoData>(e, "edDataInizio")->setText("01/06/1995");
            Scrivi(e, "DBNumeroTentatividiSmettere", "2");
            Premi(e, "btConferma");
        });
        Premi(f, "SBNuovo");
        QVERIFY(restaAperto);
        QVERIFY(a().risposte().mostrato("Selezionare uno stupefacente!"));
        // The drug is held in the section's TABStupefacenti until the section is confirmed.
        QCOMPARE(f->TABStupefacenti()->count(), 1);
        Premi(f, "btConferma");
        // The section record exists only after its first save; the drug row must then carry this
        // record's ID in IDAnamnesi, with drug 1, the start date as yyyy-MM-dd and 2 attempts to
        // quit.
        const int id = a().valore("SELECT \"ID\" FROM \"AnamnesiAbitudiniDiVita\" WHERE \"IDPaziente\" = ?", {m_paziente}).toInt();
        QVERIFY(id > 0);
        QCOMPARE(a().valore("SELECT \"IDAnamnesi\" || '|' || \"IDStupefacente\" || '|' || \"DataInizio\" || '|' || "
                            "\"NumeroTentatividiSmettere\" FROM \"AnamnesiAbitudinidiVitaStupefacenti\"").toString(),
                 QStringLiteral("%1|1|1995-06-01|2").arg(id));
        // Deleting asks and is written with the section.
        QVERIFY(!figlio<TfrmAnamnesiAbitudinivita>());
        f = ApriAnamnesiAbitudinivita();
        QCOMPARE(f->TABStupefacenti()->count(), 1);
        // Deleting asks its question, and the archive row goes only when the section is confirmed.
        Premi(f, "SBElimina");
        QVERIFY(a().risposte().mostrato("Vuoi eliminare lo stupefacente selezionato dalla lista?"));
        Premi(f, "btConferma");
        QCOMPARE(a().valore("SELECT count(*) FROM \"AnamnesiAbitudinidiVitaStupefacenti\"").toInt(), 0);
    }

    // At a change of patient the section is saved without asking.
    void salvataggioAlCambioPaziente()
    {
        // One changed field and a change of current patient: the section is written for the old
        // patient, with 2 daughters, and no "Vuoi Salvare" question.
        prepara();
        auto *f = ApriAnamnesiOstetricaGinecologica();
        Scrivi(f, "DBNumeroFigliFemmine", "2");
        const int altro = a().nuovoPaziente("Neri", "Ugo");
        QVERIFY(ChiudiFormPazienti());
        QVERIFY(ImpostaPazienteCorrente(altro));
        QVERIFY(!a().risposte().mostrato("Vuoi Salvare"));
        QCOMPARE(a().valore("SELECT \"NumeroFigliFemmine\" FROM \"AnamnesiGinecologicaOstetrica\" WHERE \"IDPaziente\" = ?",
                            {m_paziente}).toInt(),
                 2);
    }
};

// Expands into main(), which runs every private slot of TestAnamnesiScheda.
QTEST_MAIN(TestAnamnesiScheda)
#include "tst_AnamnesiScheda.moc"
