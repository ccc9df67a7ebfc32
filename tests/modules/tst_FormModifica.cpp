/*
 * Qt Test cases run each edit form of the archive through two scenarios: cancelling an edit, and
 * saving a row that another workstation changed after it was read. Every form has a factory in
 * fabbriche(), keyed by a readable name. The factory inserts or updates a row so that its edited
 * column holds "Letto", builds the form over a RecordSet on that row, and fills a Caso with the
 * form, the row set and the row's key. It also supplies two callbacks: one makes the user's edit,
 * and one reads the column back. prepara opens a fresh patient folder for each data row, and
 * cleanup drops it. The tests compare the record set's view (riga) with the stored value
 * (archivio), and script the user's replies on the archive's prompt recorder.
 */
#include "core/UGlobal.h"
#include "data/RecordSet.h"
#include "data/UDatiStile.h"
#include "modules/patients/UAnagrafica.h"
#include "modules/practice/UModificaScadenza.h"
#include "modules/record/UAnamnesiAbitudinivita.h"
#include "modules/record/UModificaAnamnesiHandicap.h"
#include "modules/record/UModificaAnamnesiLavorativa.h"
#include "modules/record/UModificaAnamnesiRemota.h"
#include "modules/record/UModificaAnamnesiSport.h"
#include "modules/record/UModificaEsenzione.h"
#include "modules/record/UModificaProblemaCorrente.h"
#include "modules/record/UModificaSomministrazione.h"
#include "modules/record/UModificaVaccinazione.h"
#include "modules/record/UModificaVisita.h"
#include "modules/record/UVaccinazioni.h"
#include "modules/therapy/UModificaAnamnesiAllergologica.h"
#include "modules/therapy/UModificaRicettaLibera.h"
#include "modules/therapy/UModificaTerapia.h"
#include "modules/users/TabellePersonalizzate.h"
#include "modules/users/UDatiMedico.h"
#include "modules/users/UGestioneUtenti.h"
#include "modules/users/UModificaPersTabelle.h"
#include "support/CartellaTest.h"
#include "ui/FormLista.h"
#include "ui/ListaCartella.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include <functional>
#include <memory>

// Every edit form over rows of the archive, on one table: a row changed meanwhile by
// another workstation is never written over (the conflict is reported and the user
// may read the rows again), and "Annulla" or the window's X put the row back as it was
// read. The forms that write themselves do it on "Conferma"; the others leave the row
// pending in their list, whose write reports the conflict.
namespace {

// The text this workstation writes; daAltra is the text the other workstation writes. valore turns
// both into numbers for the one numeric column.
const QString daQui = QStringLiteral("Qui");
const QString daAltra = QStringLiteral("Altro");

// One edit form over one row, and what the test needs to know of it.
struct Caso
{
    // For the self-writing forms, righe points into this form's own row set (Tabella, TabMedici,
    // TABUtenti), so that row set lives exactly as long as the form.
    std::unique_ptr<FormModifica> form;
    // Held as QObject so record sets and the vaccination list share one owner; all are destroyed
    // with the Caso.
    std::vector<std::unique_ptr<QObject>> proprieta;   // the list or record set the form edits
    // Not owned: it points either into proprieta or into the form, and every check on the row goes
    // through it.
    RecordSet *righe = nullptr;                        // where the edited row is kept
    QString tabella, chiave, colonna;                  // the archive row and the column edited
    // The edited row's key value; archivio() and the other workstation's UPDATE both select the
    // row by it.
    QVariant id;
    // When false, the conflict test saves through a FormLista built over righe, because the form
    // only confirms.
    bool scriveDaSe = true;                            // "Conferma" writes; else the list does
    // The user's change in the form: in its control and, as a field checked on leaving it
    // writes it, in the row.
    std::function<void(const QString &)> modifica;
    std::function<QString()> riga;                     // the edited column as the record set holds it
};

// Types the text into the named control: a QLineEdit gets real key events as if the user typed,
// while a QPlainTextEdit has its text set directly. When no control has that name, a failure
// naming it is recorded.
void scriviIn(QWidget *form, const QString &nome, const QString &testo)
{
    if (auto *e = form->findChild<QLineEdit *>(nome)) {
        e->setFocus();
        // Selecting all and deleting first clears the "Letto" already shown, so the control ends
        // holding exactly testo.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, testo);
    } else if (auto *p = form->findChild<QPlainTextEdit *>(nome)) {
        p->setPlainText(testo);
    } else {
        QFAIL(qPrintable(QStringLiteral("controllo %1 non trovato").arg(nome)));
    }
}

// Forms name their buttons either bt... or SB..., so the first name is tried and then the second;
// the failure message carries the first name.
void premi(QWidget *form, const char *a, const char *b)
{
    if (auto *p = form->findChild<QAbstractButton *>(QString::fromLatin1(a)))
        p->click();
    else if (auto *q = form->findChild<QAbstractButton *>(QString::fromLatin1(b)))
        q->click();
    else
        QFAIL(a);
}

// The column typed in a control named after it ("DB" + column) or given.
void perColonna(Caso &c, const QString &controllo = QString())
{
    // With no name given, the column "Note" is sought in the control "DBNote".
    const QString nome = controllo.isEmpty() ? QStringLiteral("DB") + c.colonna : controllo;
    FormModifica *f = c.form.get();
    RecordSet *r = c.righe;
    const QString colonna = c.colonna;
    // Captures the form and record set pointers rather than the Caso, so the callback stays valid
    // however the Caso is moved. It also sets the value in the row set, as leaving the field
    // would, so the row shows as changed.
    c.modifica = [f, r, nome, colonna](const QString &testo) {
        scriviIn(f, nome, testo);
        r->setValue(colonna, testo);
    };
    // With no current row it returns a marker text, so any comparison with a real value fails
    // visibly instead of reading a missing row.
    c.riga = [r, colonna] { return r->hasCurrent() ? r->value(colonna).toString() : QStringLiteral("<nessuna riga>"); };
}

// The current patient's rows of a table, as its list reads them, on the row with that key.
RecordSet *righePaziente(Caso &c, const QString &tabella, const QString &chiave, const QVariant &id)
{
    auto *rs = new RecordSet;
    c.proprieta.emplace_back(rs);
    // Opens the patient's rows the way the list does, so the form sees the same set of rows it
    // would see in use.
    ApriRighePaziente(rs, tabella, chiave);
    // Makes the inserted row current; prepara requires a current row, so a row that was never
    // found fails the setup.
    rs->locate(chiave, id);
    c.righe = rs;
    c.tabella = tabella;
    c.chiave = chiave;
    c.id = id;
    return rs;
}

// The rows a list keeps of another row's details (the administrations of a vaccination...).
RecordSet *righeDi(Caso &c, const QString &tabella, const QString &chiave, const QString &padre,
                   const QVariant &idPadre, const QVariant &id)
{
    auto *rs = new RecordSet;
    c.proprieta.emplace_back(rs);
    rs->setTable(tabella, chiave);
    // Only the children of idPadre are read, with the parent key bound as a parameter. A failed
    // open only warns, and prepara's checks decide the outcome.
    if (!rs->open(DBCartella(), QStringLiteral("SELECT * FROM \"%1\" WHERE \"%2\" = ?").arg(tabella, padre), {idPadre}))
        qWarning("%s", qPrintable(rs->lastError()));
    rs->locate(chiave, id);
    c.righe = rs;
    c.tabella = tabella;
    c.chiave = chiave;
    c.id = id;
    return rs;
}

// Builds the INSERT from the map: keys become quoted columns, and values are bound one "?" each.
// The iteration is in key order for both lists, so {"Data","IDPaziente"} gives
// ("Data","IDPaziente") VALUES (?,?) with matching values. A failed insert returns an invalid
// QVariant.
QVariant inserisci(ArchivioTemporaneo &a, const QString &tabella, const QString &chiave, const QVariantMap &valori)
{
    QStringList colonne, segnaposto;
    QVariantList v;
    for (auto it = valori.cbegin(); it != valori.cend(); ++it) {
        colonne << QLatin1Char('"') + it.key() + QLatin1Char('"');
        segnaposto << QStringLiteral("?");
        v << it.value();
    }
    if (!a.esegui(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(tabella, colonne.join(u','), segnaposto.join(u',')), v))
        return {};
    // Takes the largest key in the table as the new row's key; that is the inserted row whenever
    // keys grow with each insert.
    return a.valore(QStringLiteral("SELECT max(\"%1\") FROM \"%2\"").arg(chiave, tabella));
}

using Fabbrica = std::function<void(CartellaAperta &, Caso &)>;

// A form over a row of the current patient's list, the column edited in "DB" + column.
Fabbrica dellaLista(const QString &tabella, const QString &chiave, const QString &colonna, const QVariantMap &riga,
                    std::function<FormModifica *(RecordSet *)> crea, const QString &controllo = QString())
{
    // Everything is captured by value, so the factory can run again on each new folder. The edited
    // column is set to "Letto" after riga is copied, which overrides any same key given there.
    return [=](CartellaAperta &ca, Caso &c) {
        QVariantMap valori = riga;
        valori.insert(QStringLiteral("IDPaziente"), ca.paziente());
        valori.insert(colonna, QStringLiteral("Letto"));
        const QVariant id = inserisci(ca.archivio(), tabella, chiave, valori);
        RecordSet *rs = righePaziente(c, tabella, chiave, id);
        c.colonna = colonna;
        // List forms leave the row pending in the record set instead of writing it.
        c.scriveDaSe = false;
        c.form.reset(crea(rs));
        perColonna(c, controllo);
    };
}

// Built once, on the first call. QMap keeps the names sorted, so the data rows of both tests
// follow alphabetical order.
const QMap<QString, Fabbrica> &fabbriche()
{
    static const QMap<QString, Fabbrica> f = [] {
        QMap<QString, Fabbrica> m;
        // The forms that write to the archive themselves.
        m.insert(QStringLiteral("anagrafica"), [](CartellaAperta &ca, Caso &c) {
            // The patient is created with the address "Letto", and the form opens on that
            // patient's id.
            const int id = ca.archivio().nuovoPaziente(
                "Neri", "Ada", {{"Data_nascita", "1980-01-01"}, {"ASL_codice_fiscale", "NREDAA80A41H501X"},
                                {"Residenza_indirizzo", "Letto"}});
            auto *f = new TfrmAnagrafica(id);
            c.form.reset(f);
            c.righe = f->Tabella();
            c.tabella = QStringLiteral("Anagrafica");
            c.chiave = QStringLiteral("IDPaziente");
            c.id = id;
            c.colonna = QStringLiteral("Residenza_indirizzo");
            // The address control is named DBIndirizzo, not after the column.
            perColonna(c, QStringLiteral("DBIndirizzo"));
        });
        m.insert(QStringLiteral("dati del medico"), [](CartellaAperta &ca, Caso &c) {
            // Setting the current doctor's title to "Letto" gives the form a known starting value.
            ca.archivio().esegui("UPDATE \"Medici\" SET \"Titolo\" = 'Letto' WHERE \"IDMedico\" = ?", {IDMedicoCorrente});
            auto *f = new TfrmDatiMedico(DBCartella());
            c.form.reset(f);
            c.righe = f->TabMedici();
            c.tabella = QStringLiteral("Medici");
            c.chiave = QStringLiteral("IDMedico");
            c.id = IDMedicoCorrente;
            c.colonna = QStringLiteral("Titolo");
            perColonna(c);
        });
        m.insert(QStringLiteral("vaccinazione"), [](CartellaAperta &ca, Caso &c) {
            // The list adds the patient's vaccinations as it opens.
            auto *lista = new TfrmVaccinazioni;
            c.proprieta.emplace_back(lista);
            RecordSet *rs = lista->TABVaccinazioni();
            rs->first();
            c.tabella = QStringLiteral("Vaccinazioni");
            c.chiave = QStringLiteral("IDVaccinazione");
            c.id = rs->value(c.chiave);
            // The update comes after the list has read its rows, so the requery below makes the
            // record set hold "Letto" as the archive does.
            ca.archivio().esegui("UPDATE \"Vaccinazioni\" SET \"Note\" = 'Letto' WHERE \"IDVaccinazione\" = ?", {c.id});
            if (!rs->requery())
                qWarning("%s", qPrintable(rs->lastError()));
            // After the requery, the current row is set again on the chosen vaccination.
            rs->locate(c.chiave, c.id);
            c.righe = rs;
            c.colonna = QStringLiteral("Note");
            // The date matches the birth date of the patient that prepara creates.
            c.form = std::make_unique<TfrmModificaVaccinazione>(rs, QDate(1970, 5, 5));
            perColonna(c);
        });
        m.insert(QStringLiteral("terapia"), [](CartellaAperta &ca, Caso &c) {
            const QVariant id = inserisci(ca.archivio(), "Terapie", "IDTerapia",
                                          {{"IDPaziente", ca.paziente()}, {"DataInizio", "2024-03-01"},
                                           {"ModalitaPrescrizione", 1}, {"CodicePA", 123}, {"Diagnosi", "Letto"}});
            auto *rs = new RecordSet;
            c.proprieta.emplace_back(rs);
            rs->setTable(QStringLiteral("Terapie"), QStringLiteral("IDTerapia"));
            // The set holds only the inserted row, selected by its key.
            if (!rs->open(DBCartella(), QStringLiteral("SELECT * FROM \"Terapie\" WHERE \"IDTerapia\" = ?"), {id}))
                qWarning("%s", qPrintable(rs->lastError()));
            c.righe = rs;
            c.tabella = QStringLiteral("Terapie");
            c.chiave = QStringLiteral("IDTerapia");
            c.id = id;
            c.colonna = QStringLiteral("Diagnosi");
            c.form = std::make_unique<TfrmModificaTerapia>(rs, 0, true);
            perColonna(c);
        });
        m.insert(QStringLiteral("ricetta libera"), [](CartellaAperta &ca, Caso &c) {
            const QVariant id = inserisci(ca.archivio(), "RicetteLibere", "IDRicetta",
                                          {{"IDPaziente", ca.paziente()}, {"Data", "2024-03-01"}, {"TestoLibero", "Letto"}});
            auto *rs = new RecordSet;
            c.proprieta.emplace_back(rs);
            rs->setTable(QStringLiteral("RicetteLibere"), QStringLiteral("IDRicetta"));
            if (!rs->open(DBCartella(), QStringLiteral("SELECT * FROM \"RicetteLibere\" WHERE \"IDRicetta\" = ?"), {id}))
                qWarning("%s", qPrintable(rs->lastError()));
            c.righe = rs;
            c.tabella = QStringLiteral("RicetteLibere");
            c.chiave = QStringLiteral("IDRicetta");
            c.id = id;
            c.colonna = QStringLiteral("TestoLibero");
            c.form = std::make_unique<TfrmModificaRicettaLibera>(rs, false);
            perColonna(c);
        });
        m.insert(QStringLiteral("voce di una tabella"), [](CartellaAperta &ca, Caso &c) {
            // Static, so the TInfoTabella that Cerca finds, which is passed to the form, stays
            // valid after the factory returns.
            static const QList<TInfoTabella> catalogo = TabellePersonalizzate::Catalogo(false);
            const TInfoTabella *t = TabellePersonalizzate::Cerca(catalogo, QStringLiteral("Voci Personali"));
            const QVariant id = inserisci(ca.archivio(), "Voci Personali", "IDVocePersonale", {{"Descrizione", "Letto"}});
            auto *rs = new RecordSet;
            c.proprieta.emplace_back(rs);
            rs->setTable(QStringLiteral("Voci Personali"), QStringLiteral("IDVocePersonale"));
            // All entries are read in key order, as a table editor would read them, and then the
            // new one is made current.
            if (!rs->open(DBCartella(), QStringLiteral("SELECT * FROM \"Voci Personali\" ORDER BY \"IDVocePersonale\"")))
                qWarning("%s", qPrintable(rs->lastError()));
            rs->locate(QStringLiteral("IDVocePersonale"), id);
            c.righe = rs;
            c.tabella = QStringLiteral("Voci Personali");
            c.chiave = QStringLiteral("IDVocePersonale");
            c.id = id;
            c.colonna = QStringLiteral("Descrizione");
            c.form = std::make_unique<TfrmModificaPersTabelle>(*t, rs, true);
            // The description is typed in edCampo1, not in a DB-named control.
            perColonna(c, QStringLiteral("edCampo1"));
        });
        // User management: the change is a user deleted, the conflict a change of that
        // user at the other workstation.
        m.insert(QStringLiteral("gestione utenti"), [](CartellaAperta &ca, Caso &c) {
            const QVariant id = inserisci(ca.archivio(), "Medici", "IDMedico",
                                          {{"UserName", "ospite"}, {"TipoUtente", 1}, {"Titolo", "Letto"}});
            auto *f = new TfrmGestioneUtenti(DBCartella());
            c.form.reset(f);
            RecordSet *rs = f->TABUtenti();
            c.righe = rs;
            c.tabella = QStringLiteral("Medici");
            c.chiave = QStringLiteral("IDMedico");
            c.id = id;
            c.colonna = QStringLiteral("Titolo");
            // The text is ignored: the change is deleting the new user. The current row is set to
            // that user first, because Elimina acts on the current row.
            c.modifica = [f, rs, id](const QString &) {
                rs->locate(QStringLiteral("IDMedico"), id);
                f->Elimina();
            };
            // Searches by key rather than using the current row, since the deleted user leaves the
            // set; "<eliminato>" is reported when it is gone.
            c.riga = [rs, id] {
                return rs->find({QStringLiteral("IDMedico")}, {id}) >= 0
                           ? rs->rowAt(rs->find({QStringLiteral("IDMedico")}, {id})).value(QStringLiteral("Titolo")).toString()
                           : QStringLiteral("<eliminato>");
            };
        });

        // The forms over a row of a list.
        m.insert(QStringLiteral("visita"), dellaLista("Visite", "IDVisita", "Sintomi", {{"DataVisita", "2024-02-02"}},
                                                       [](RecordSet *rs) { return new TfrmModificaVisita(rs, false); }));
        // Each dellaLista entry inserts a row with the given columns plus the patient and "Letto",
        // and edits the column shown here (CodiceAssegnato for exemptions).
        m.insert(QStringLiteral("esenzione"), dellaLista("Esenzioni", "IDRecord", "CodiceAssegnato", {{"IDEsenzione", 1}},
                                                          [](RecordSet *rs) { return new TfrmModificaEsenzione(rs, false); }));
        m.insert(QStringLiteral("anamnesi lavorativa"),
                 dellaLista("AnamnesiLavorativa", "ID", "Note", {{"Professione", "Fabbro"}},
                            [](RecordSet *rs) { return new TfrmModificaAnamnesiLavorativa(rs, false); }));
        m.insert(QStringLiteral("anamnesi handicap"),
                 dellaLista("AnamnesiHandicap", "ID", "Note", {{"Descrizione", "Ipoacusia"}},
                            [](RecordSet *rs) { return new TfrmModificaAnamnesiHandicap(rs, false); }));
        m.insert(QStringLiteral("anamnesi remota"),
                 dellaLista("AnamnesiRemota", "ID", "Note", {{"IDStato", 1}},
                            [](RecordSet *rs) { return new TfrmModificaAnamnesiRemota(rs, false); }));
        m.insert(QStringLiteral("anamnesi sportiva"),
                 dellaLista("AnamnesiSportiva", "ID", "Note", {{"IDSport", 1}},
                            [](RecordSet *rs) { return new TfrmModificaAnamnesiSport(rs, false); }));
        m.insert(QStringLiteral("scadenza"),
                 dellaLista("Scadenze", "IDScadenza", "Descrizione", {{"Data", "2030-01-01"}},
                            [](RecordSet *rs) { return new TfrmModificaScadenza(rs, false, false); }));
        m.insert(QStringLiteral("allergia"),
                 dellaLista("AnamnesiAllergologica", "ID", "Note", {{"IDCategoria", 4}, {"Allergia", 1}},
                            [](RecordSet *rs) { return new TfrmModificaAnamnesiAllergologica(rs, false); }));
        m.insert(QStringLiteral("problema"), [](CartellaAperta &ca, Caso &c) {
            // The problem must point at an existing entry, so the key of the code '042' is read
            // from this run's archive.
            const QVariant cim = ca.archivio().valore("SELECT \"ID\" FROM \"PatologieCIM\" WHERE \"Cod_CIM\" = '042'");
            // Built and run at once, because the row values depend on the archive that was just
            // opened.
            dellaLista("Problemi Correnti", "IDProblemaCorrente", "Note", {{"IDCodiceCIM", cim}, {"IDStato", 2}},
                       [](RecordSet *rs) { return new TfrmModificaProblemaCorrente(rs, nullptr, false, true); })(ca, c);
        });
        m.insert(QStringLiteral("somministrazione"), [](CartellaAperta &ca, Caso &c) {
            // An administration needs a parent vaccination, so the parent is inserted first;
            // righeDi then reads all administrations of that vaccination.
            const QVariant vaccinazione =
                inserisci(ca.archivio(), "Vaccinazioni", "IDVaccinazione", {{"IDPaziente", ca.paziente()}, {"IDVaccino", 1}});
            const QVariant id = inserisci(ca.archivio(), "Somministrazioni Vaccinazioni", "IDSomministrazione",
                                          {{"IDVaccinazione", vaccinazione}, {"IDNumeroDose", 1}, {"NomeVaccino", "Vax"},
                                           {"DataSomministrazione", "2020-01-01"}, {"Note", "Letto"}});
            RecordSet *rs = righeDi(c, "Somministrazioni Vaccinazioni", "IDSomministrazione", "IDVaccinazione", vaccinazione, id);
            c.colonna = QStringLiteral("Note");
            c.scriveDaSe = false;
            // The vaccine name matches the inserted row's NomeVaccino.
            c.form = std::make_unique<TfrmModificaSomministrazione>(rs, false, QStringLiteral("Vax"));
            perColonna(c);
        });
        m.insert(QStringLiteral("stupefacente"), [](CartellaAperta &ca, Caso &c) {
            // The drug row hangs off a habits record, which is inserted first for the patient.
            const QVariant scheda = inserisci(ca.archivio(), "AnamnesiAbitudiniDiVita", "ID", {{"IDPaziente", ca.paziente()}});
            const QVariant id = inserisci(ca.archivio(), "AnamnesiAbitudinidiVitaStupefacenti", "ID",
                                          {{"IDAnamnesi", scheda}, {"IDStupefacente", 1}, {"NumeroTentatividiSmettere", 1}});
            RecordSet *rs = righeDi(c, "AnamnesiAbitudinidiVitaStupefacenti", "ID", "IDAnamnesi", scheda, id);
            c.colonna = QStringLiteral("NumeroTentatividiSmettere");
            c.scriveDaSe = false;
            c.form = std::make_unique<TfrmModificaAnamnesiAbitudiniDiVita>(rs, false);
            perColonna(c);
        });
        return m;
    }();
    return f;
}

// What the test writes for a numeric column.
QString valore(const Caso &c, const QString &testo)
{
    // Only NumeroTentatividiSmettere is numeric. daQui gives "3", daAltra gives "7", and anything
    // else, "Letto" included, gives "1", the value inserted for that row.
    if (c.colonna != QStringLiteral("NumeroTentatividiSmettere"))
        return testo;
    return testo == daQui ? QStringLiteral("3") : testo == daAltra ? QStringLiteral("7") : QStringLiteral("1");
}

} // namespace

class TestFormModifica : public QObject
{
    Q_OBJECT

    std::unique_ptr<CartellaAperta> m_cartella;
    // Valid only after prepara has created the folder.
    ArchivioTemporaneo &a() { return m_cartella->archivio(); }

    // Each call opens a new folder (patient 1, Verdi Anna, born 1970-05-05) and then runs the
    // named factory. It returns false when the folder fails to open, or when the form, row set,
    // current row or either callback is missing.
    bool prepara(const QString &nome, Caso &c)
    {
        m_cartella = std::make_unique<CartellaAperta>(1, "Verdi", "Anna", "1970-05-05");
        if (!m_cartella->pronta()) {
            qWarning("%s", qPrintable(m_cartella->errore()));
            return false;
        }
        fabbriche().value(nome)(*m_cartella, c);
        // Clears the prompts recorded during setup, so the checks see only those raised by the
        // test itself.
        a().risposte().azzera();
        return c.form && c.righe && c.righe->hasCurrent() && c.modifica && c.riga;
    }
    // Reads the stored value with its own query, bypassing the form's record set. A missing row
    // gives the same marker text that riga uses.
    QString archivio(const Caso &c)
    {
        const QVariant v = a().valore(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"%3\" = ?").arg(c.colonna, c.tabella, c.chiave),
                                      {c.id});
        return v.isValid() ? v.toString() : QStringLiteral("<nessuna riga>");
    }

private slots:
    // Runs after every data row. The test's Caso is local and already destroyed, so forms and
    // record sets go before the folder they read.
    void cleanup()
    {
        m_cartella.reset();
    }

    // "Annulla", or the window's X answered "No" to "Vuoi Salvare le modifiche ?", puts the
    // row back as it was read and leaves the archive as it is.
    void annullaRipristinaLaRiga_data()
    {
        // Two rows per form: closing with Annulla, and closing with the window's X.
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("conX");
        for (const QString &nome : fabbriche().keys()) {
            QTest::newRow(qPrintable(nome + QStringLiteral(", Annulla"))) << nome << false;
            QTest::newRow(qPrintable(nome + QStringLiteral(", X"))) << nome << true;
        }
    }
    void annullaRipristinaLaRiga()
    {
        QFETCH(QString, form);
        QFETCH(bool, conX);
        Caso c;
        QVERIFY(prepara(form, c));
        // Captured before the edit; both ways of leaving must bring the row back to exactly this.
        const QString letta = c.riga();
        // Records whether the row set was already marked changed, so the check afterwards compares
        // with that state rather than assuming a clean set.
        const bool modificataPrima = c.righe->isModified();
        QCOMPARE(archivio(c), valore(c, QStringLiteral("Letto")));
        c.form->show();
        // Replies are scripted before the edit: deleting a user asks for confirmation, and closing
        // with X asks whether to save.
        a().risposte().rispondi(QStringLiteral("Vuoi eliminare"), mrYes);
        a().risposte().rispondi(QStringLiteral("Vuoi Salvare le modifiche ?"), mrNo);
        c.modifica(valore(c, daQui));
        // The edit must actually show in the row, or the restore check would prove nothing.
        QVERIFY(c.riga() != letta);
        if (conX)
            c.form->close();
        else
            premi(c.form.get(), "btAnnulla", "SBAnnulla");

        QVERIFY(!c.form->isVisible());
        // The form must not report confirmation after a cancel.
        QVERIFY(!c.form->Confermato());
        QCOMPARE(c.riga(), letta);
        QCOMPARE(c.righe->isModified(), modificataPrima);
        QCOMPARE(archivio(c), valore(c, QStringLiteral("Letto")));
        // No message containing "Impossibile" may appear; on failure, every recorded prompt text
        // is printed.
        QVERIFY2(!a().risposte().mostrato(QStringLiteral("Impossibile")), qPrintable(a().risposte().testi().join(" | ")));
    }

    // A row changed by another workstation after the form read it is not written over:
    // the save tells the user with the conflict prompt, the archive keeps the other
    // change. A form that writes itself stays open: "No" keeps the user's data, and
    // "Annulla" then puts the row back as read; "Yes" shows the archive's row.
    void conflittoConAltraPostazione_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("risposta");
        for (const QString &nome : fabbriche().keys()) {
            // One row per answer to the reload prompt: No keeps the user's data, Sì reloads from
            // the archive.
            QTest::newRow(qPrintable(nome + QStringLiteral(", No"))) << nome << int(mrNo);
            QTest::newRow(qPrintable(nome + QStringLiteral(", Sì"))) << nome << int(mrYes);
        }
    }
    void conflittoConAltraPostazione()
    {
        QFETCH(QString, form);
        QFETCH(int, risposta);
        Caso c;
        QVERIFY(prepara(form, c));
        const QString letta = c.riga();
        c.form->show();
        // The other workstation changes the row after the form has read it and before the user
        // edits it, so the save meets a row that changed underneath it.
        QVERIFY(a().eseguiDaAltraPostazione(
            {QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE \"%3\" = ?").arg(c.tabella, c.colonna, c.chiave)},
            {valore(c, daAltra), c.id}));
        c.modifica(valore(c, daQui));
        a().risposte().rispondi(QStringLiteral("Vuoi eliminare"), mrYes);
        // The reply to the reload prompt is set before Conferma, which is where the prompt appears
        // for self-writing forms.
        a().risposte().rispondi(QStringLiteral("Ricaricare i dati"), risposta);
        premi(c.form.get(), "btConferma", "SBConferma");
        std::unique_ptr<FormLista> lista;
        // The form only confirms. A FormLista over just this record set then writes it, and that
        // write must fail on the conflict.
        if (!c.scriveDaSe) {
            // The form leaves the row pending in its list; the list's write meets the conflict.
            QVERIFY2(c.form->Confermato(), qPrintable(a().risposte().testi().join(" | ")));
            lista = std::make_unique<FormLista>();
            lista->ImpostaTabelle({c.righe});
            QVERIFY(!lista->Salva());
        }

        // Exactly one conflict prompt is allowed, whether the form or the list raised it.
        const QStringList conflitti = a().risposte().testi().filter(QStringLiteral("Ricaricare i dati"));
        QVERIFY2(conflitti.size() == 1, qPrintable(a().risposte().testi().join(" | ")));
        QVERIFY2(conflitti.first().contains(QStringLiteral("modificati da un'altra postazione")), qPrintable(conflitti.first()));
        // In every case the archive keeps the other workstation's value.
        QCOMPARE(archivio(c), valore(c, daAltra));
        if (!c.scriveDaSe) {
            // Read again, the list shows the other workstation's row; kept, its change.
            QCOMPARE(c.righe->isModified(), risposta == mrNo);
            return;
        }
        // A self-writing form stays open after the conflict and does not count as confirmed.
        QVERIFY(c.form->isVisible());
        QVERIFY(!c.form->Confermato());
        // After reloading, the row shows the other workstation's value and is clean; Annulla then
        // leaves it that way.
        if (risposta == mrYes) {
            QCOMPARE(c.riga(), valore(c, daAltra));
            QVERIFY(!c.righe->isModified());
            premi(c.form.get(), "btAnnulla", "SBAnnulla");
            QCOMPARE(c.riga(), valore(c, daAltra));
        } else {
            // With the user's data kept, Annulla puts the row back as first read and clears the
            // change mark.
            premi(c.form.get(), "btAnnulla", "SBAnnulla");
            QCOMPARE(c.riga(), letta);
            QVERIFY(!c.righe->isModified());
        }
        QVERIFY(!c.form->isVisible());
        QCOMPARE(archivio(c), valore(c, daAltra));
    }
};

// Generates main(), which runs every private slot of the class for each of its data rows.
QTEST_MAIN(TestFormModifica)
#include "tst_FormModifica.moc"
