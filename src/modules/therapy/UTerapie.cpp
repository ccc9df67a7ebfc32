/*
 * Shows the current patient's prescriptions in two grids: pending ones waiting to be printed and
 * the therapy history, limited to running therapies while the checkbox is ticked. Aggiorna rereads
 * both record sets and then ContaModuli recounts what each pad would print, which enables or
 * disables the two print buttons. Printing reads the pending rows, prints them, and only when
 * output was produced marks them printed so they move into the history. New, edited and repeated
 * pending prescriptions are checked for interactions and allergies. Rows dragged between the grids
 * are repeated or archived, and closing the window updates the clinical diary.
 */
#include "modules/therapy/UTerapie.h"

#include "ui/Aiuto.h"
#include "core/Orologio.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "data/CatalogoFarmaci.h"
#include "data/RecordSetModel.h"
#include "data/UDatiStile.h"
#include "modules/record/CampiCartella.h"
#include "modules/therapy/ControlliTerapia.h"
#include "modules/therapy/DatiTerapie.h"
#include "modules/therapy/Ricettari.h"
#include "modules/therapy/StampaRicette.h"
#include "modules/therapy/UAlertInterazioni.h"
#include "modules/therapy/UAnamnesiAllergologica.h"
#include "modules/therapy/UModificaTerapia.h"
#include "ui/CampiCollegati.h"
#include "ui/FinestraPrincipale.h"
#include "ui/Griglia.h"
#include "ui/MessaggioDialogo.h"
#include "ui/PazienteCorrente.h"
#include "ui/UCommonUI.h"

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Read again on every call, so each action targets the patient current at that moment.
int paziente() { return TPazienteCorrente::Istanza()->IDPaziente(); }

// Mode 1 shows only the active principle, mode 2 shows both as "principle - product", and any
// other mode shows the formatted product name.
QVariant FarmacoFormattato(const RecordSet::Row &r)
{
    const QString prodotto = FormattaNomeFarmaco(r.value(QStringLiteral("Farmaco")).toString());
    const QString principio = r.value(QStringLiteral("PrincipioAttivo")).toString().trimmed();
    switch (r.value(QStringLiteral("ModalitaPrescrizione")).toInt()) {
    case 1:
        return principio;
    case 2:
        return principio + QStringLiteral(" - ") + prodotto;
    default:
        return prodotto;
    }
}

// Creates a named button, appends it to the row and returns it so the caller can connect it.
QPushButton *pulsante(QWidget *padre, QLayout *l, const char *nome, const QString &testo)
{
    QPushButton *b = Pulsante(padre, nome, testo);
    l->addWidget(b);
    return b;
}
}

TfrmTerapie::TfrmTerapie(QWidget *parent)
    : FormLista(parent), m_grDaStampare(new QTableView(this)), m_grPrescritte(new QTableView(this)),
      m_soloInCorso(new QCheckBox(QStringLiteral("Solo Terapie in corso"), this)), m_daStampare(new RecordSet(this)),
      m_prescritte(new RecordSet(this))
{
    setObjectName(QStringLiteral("frmTerapie"));
    Aiuto::ImpostaArgomento(this, 72);
    setWindowTitle(QStringLiteral("Terapie"));
    m_grDaStampare->setObjectName(QStringLiteral("grDaStampare"));
    m_grPrescritte->setObjectName(QStringLiteral("grPrescritte"));
    m_soloInCorso->setObjectName(QStringLiteral("cbSoloInCorso"));
    m_soloInCorso->setChecked(true);
    m_daStampare->setObjectName(QStringLiteral("qTerapieDaStampare"));
    m_prescritte->setObjectName(QStringLiteral("qTerapiePrescritte"));

    auto *l = new QVBoxLayout(this);
    auto *gruppo1 = new QGroupBox(QStringLiteral("Terapie da stampare"), this);
    auto *l1 = new QVBoxLayout(gruppo1);
    auto *p1 = new QHBoxLayout;
    connect(pulsante(this, p1, "SBNuovo", QStringLiteral("Nuovo")), &QPushButton::clicked, this, &TfrmTerapie::Nuovo);
    connect(pulsante(this, p1, "SBModifica", QStringLiteral("Modifica")), &QPushButton::clicked, this,
            &TfrmTerapie::ModificaDaStampare);
    connect(pulsante(this, p1, "SBElimina", QStringLiteral("Elimina")), &QPushButton::clicked, this,
            &TfrmTerapie::EliminaDaStampare);
    connect(pulsante(this, p1, "SBArchivia", QStringLiteral("Archivia")), &QPushButton::clicked, this, &TfrmTerapie::Archivia);
    p1->addStretch();
    l1->addLayout(p1);
    l1->addWidget(m_grDaStampare);
    auto *gruppo2 = new QGroupBox(QStringLiteral("Terapie prescritte"), this);
    auto *l2 = new QVBoxLayout(gruppo2);
    auto *p2 = new QHBoxLayout;
    connect(pulsante(this, p2, "SBReplica", QStringLiteral("Replica")), &QPushButton::clicked, this, &TfrmTerapie::Replica);
    connect(pulsante(this, p2, "SBTermina", QStringLiteral("Termina")), &QPushButton::clicked, this, &TfrmTerapie::Termina);
    connect(pulsante(this, p2, "SBEliminaTerapia", QStringLiteral("Elimina")), &QPushButton::clicked, this,
            &TfrmTerapie::EliminaPrescritta);
    connect(pulsante(this, p2, "SBModificaTerapia", QStringLiteral("Modifica")), &QPushButton::clicked, this,
            &TfrmTerapie::ModificaPrescritta);
    p2->addWidget(m_soloInCorso);
    p2->addStretch();
    l2->addLayout(p2);
    l2->addWidget(m_grPrescritte);
    auto *gruppo3 = new QGroupBox(QStringLiteral("Stampa su ricettario"), this);
    auto *l3 = new QHBoxLayout(gruppo3);
    // Each print button calls the given member with the output chosen on the button
    // (UscitaStampa), so one member serves every output.
    const auto pulsanteStampa = [this, l3](const char *nome, void (TfrmTerapie::*stampa)(UscitaStampa)) {
        QToolButton *b = PulsanteStampa(this, QString::fromLatin1(nome), QString(),
                                        [this, stampa](UscitaStampa u) { (this->*stampa)(u); });
        b->setMinimumWidth(150);
        l3->addWidget(b);
        return b;
    };
    m_stampaSSN = pulsanteStampa("btStampaSSN", &TfrmTerapie::btStampaSSNClick);
    m_stampaPersonale = pulsanteStampa("btStampaPersonale", &TfrmTerapie::btStampaPersonaleClick);
    l3->addStretch();
    l->addWidget(gruppo1);
    l->addWidget(gruppo3);
    l->addWidget(gruppo2);

    // Both grids show the drug as FarmacoFormattato, so mode 1 and mode 2 rows read the same in
    // each list.
    for (RecordSet *rs : {m_daStampare, m_prescritte})
        rs->addCalculatedField(QStringLiteral("FarmacoFormattato"), FarmacoFormattato);
    m_daStampare->addCalculatedField(QStringLiteral("Ricettario"), [](const RecordSet::Row &r) {
        return QVariant(r.value(QStringLiteral("RicettarioSSN")).toInt() ? QStringLiteral("SSN") : QStringLiteral("Personale"));
    });
    // Continuative therapies show dashes instead of an end date; otherwise the end is the start
    // plus nGiorni, so a start on day 1 with nGiorni 30 shows day 31, and an invalid start shows
    // nothing.
    m_prescritte->addCalculatedField(QStringLiteral("DataFine"), [](const RecordSet::Row &r) {
        if (r.value(QStringLiteral("Continuativa")).toInt())
            return QVariant(QStringLiteral(" - - - - - - - - "));
        const QDate inizio = r.date(QStringLiteral("DataInizio"));
        return QVariant(inizio.isValid() ? inizio.addDays(r.value(QStringLiteral("nGiorni")).toInt()).toString(QStringLiteral("dd/MM/yyyy"))
                                         : QString());
    });
    AggiungiProblemaCIM(m_prescritte, QStringLiteral("IDCodiceCIM"));
    auto *m1 = new RecordSetModel(m_daStampare, this);
    m1->addColumn(QStringLiteral("DataInizio"), QStringLiteral("Data"), RecordSetModel::Kind::Date);
    m1->addColumn(QStringLiteral("FarmacoFormattato"), QStringLiteral("Farmaco/PA"));
    m1->addColumn(QStringLiteral("Posologia"), QStringLiteral("Posologia"));
    m1->addColumn(QStringLiteral("Ricettario"), QStringLiteral("Ricettario"));
    m1->setReadOnly(true);
    auto *m2 = new RecordSetModel(m_prescritte, this);
    m2->addColumn(QStringLiteral("DataInizio"), QStringLiteral("Inizio"), RecordSetModel::Kind::Date);
    m2->addColumn(QStringLiteral("DataFine"), QStringLiteral("Fine"));
    m2->addColumn(QStringLiteral("FarmacoFormattato"), QStringLiteral("Farmaco/PA"));
    m2->addColumn(QStringLiteral("Posologia"), QStringLiteral("Posologia"));
    m2->addColumn(QStringLiteral("Problema"), QStringLiteral("Problema"));
    m2->setReadOnly(true);
    Aggiorna();
    PreparaGriglia(m_grDaStampare, m1, [this] { ModificaDaStampare(); });
    PreparaGriglia(m_grPrescritte, m2, [this] { ModificaPrescritta(); });
    // The drug's name takes the room the others leave.
    for (auto [griglia, colonna] : {std::pair{m_grDaStampare, 1}, {m_grPrescritte, 2}}) {
        griglia->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
        griglia->horizontalHeader()->setSectionResizeMode(colonna, QHeaderView::Stretch);
        AdattaColonne(griglia);
    }
    // Ticking or unticking the checkbox rereads both lists, not just the history.
    connect(m_soloInCorso, &QCheckBox::toggled, this, &TfrmTerapie::Aggiorna);
    // The filter sits on the viewports, where the mouse and drop events for the rows arrive;
    // eventFilter tells the two grids apart by viewport.
    for (QTableView *g : {m_grDaStampare, m_grPrescritte}) {
        g->viewport()->installEventFilter(this);
        g->viewport()->setAcceptDrops(true);
    }
    resize(820, 560);
}

void TfrmTerapie::Aggiorna()
{
    const QSqlDatabase db = DBCartella();
    // An invalid date asks for the whole history; today's date keeps only the therapies still
    // running.
    LetturaRiuscita(DatiTerapie::ApriDaStampare(m_daStampare, db, paziente()), m_daStampare);
    // Every archived therapy, or those still running today.
    LetturaRiuscita(DatiTerapie::ApriPrescritte(m_prescritte, db, paziente(),
                                                m_soloInCorso->isChecked() ? Orologio::Oggi() : QDate()),
                    m_prescritte);
    // Counting runs after every reload, so the button labels always follow the pending list.
    ContaModuli();
}

std::optional<QList<RigaRicetta>> TfrmTerapie::ricette(bool ssn, QString *errore)
{
    const QSqlDatabase db = DBCartella();
    // The drug tables are loaded once and kept for the window's life; a failed load leaves
    // m_tabelle empty, so the next call tries again.
    if (!m_tabelle) {
        auto tabelle = std::make_unique<TabelleFarmadati>();
        if (!tabelle->Carica(db, errore))
            return std::nullopt;
        m_tabelle = std::move(tabelle);
    }
    // The rows depend on the current doctor's region, which is read on every call.
    const std::optional<int> regione = CatalogoFarmaci::RegioneMedico(db, IDMedicoCorrente, errore);
    if (!regione)
        return std::nullopt;
    return DatiTerapie::RicetteDaStampare(db, *m_tabelle, paziente(), ssn, *regione, errore);
}

void TfrmTerapie::ContaModuli()
{
    // Does nothing while the print buttons do not exist yet.
    if (!m_stampaSSN)
        return;
    QString errore;
    const std::optional<QList<RigaRicetta>> ssn = ricette(true, &errore);
    // The personal pad is read only if the SSN read succeeded, so errore holds the first failure
    // and one message covers both.
    const std::optional<QList<RigaRicetta>> personali = ssn ? ricette(false, &errore) : std::nullopt;
    LetturaRiuscita(ssn && personali, QStringLiteral("le prescrizioni da stampare"), errore);
    // A pad that could not be read counts 0 forms, which disables its button below.
    const int nSSN = ssn ? ContaModuliSSN(*ssn, OpzioniSSN::DaImpostazioni().FormatoNota) : 0;
    const int nPersonali = personali ? ContaPaginePersonali(*personali) : 0;
    m_stampaSSN->setText(QStringLiteral("SSN     (%1)").arg(nSSN));
    m_stampaPersonale->setText(QStringLiteral("Personale (%1)").arg(nPersonali));
    m_stampaSSN->setEnabled(nSSN > 0);
    m_stampaPersonale->setEnabled(nPersonali > 0);
}

void TfrmTerapie::stampate(const QList<RigaRicetta> &righe)
{
    QList<int> chiavi;
    // The keys of the printed rows are gathered so all of them are marked in one call.
    for (const RigaRicetta &r : righe)
        chiavi << r.IDTerapia;
    QString errore;
    const bool segnate = scritto(DatiTerapie::SegnaStampate(DBCartella(), paziente(), chiavi, &errore),
                                 QStringLiteral("Le ricette sono state stampate, ma non è stato possibile spostarle "
                                                "nelle terapie prescritte:\n")
                                     + errore);
    // The lists are reread even when marking failed, so the grids show what the database really
    // holds.
    Aggiorna();
    if (segnate)
        RicaricaDiarioClinico();
}

void TfrmTerapie::btStampaSSNClick(UscitaStampa uscita)
{
    QString errore;
    const std::optional<QList<RigaRicetta>> righe = ricette(true, &errore);
    // An unreadable or empty pending list stops here without printing; only a read error is shown.
    if (!LetturaRiuscita(righe.has_value(), QStringLiteral("le prescrizioni da stampare"), errore) || righe->isEmpty())
        return;
    // Patient and doctor data for the form header are read only once there is something to print.
    const std::optional<DatiIntestazioneSSN> dati = IntestazioneRicetta::Leggi(DBCartella(), paziente(), IDMedicoCorrente, &errore);
    if (!LetturaRiuscita(dati.has_value(), QStringLiteral("i dati del paziente e del medico"), errore))
        return;
    const EsitoStampa esito = StampaRicettarioSSN(
        [&](TUscitaSSN &u) { StampaRicetteSSN(u, *righe, *dati, OpzioniSSN::DaImpostazioni(), Orologio::Oggi()); }, uscita,
        &errore);
    if (esito == EsitoStampa::Fallita)
        MessaggioDialogo(QStringLiteral("Errrore durante la stampa delle ricette.\n") + errore, mtErrore, mbOK);
    // Only a produced print marks the rows; any other outcome leaves them pending to be printed
    // again.
    if (esito == EsitoStampa::Prodotta)
        stampate(*righe);
}

void TfrmTerapie::btStampaPersonaleClick(UscitaStampa uscita)
{
    QString errore;
    const std::optional<QList<RigaRicetta>> righe = ricette(false, &errore);
    if (!LetturaRiuscita(righe.has_value(), QStringLiteral("le prescrizioni da stampare"), errore) || righe->isEmpty())
        return;
    // Personal pages are laid out from the rows here, with no header data read first, unlike the
    // SSN pad.
    const EsitoStampa esito = StampaRicettarioPersonale(PaginePersonali(*righe), uscita, &errore);
    if (esito == EsitoStampa::Fallita)
        MessaggioDialogo(QStringLiteral("Impossibile stampare le ricette. Controllare la stampante\n") + errore, mtErrore, mbOK);
    if (esito == EsitoStampa::Prodotta)
        stampate(*righe);
}

// Shows errore only on failure, so the caller can chain its own follow-up on the returned flag.
bool TfrmTerapie::scritto(bool riuscito, const QString &errore)
{
    if (!riuscito)
        MessaggioDialogo(errore, mtErrore, mbOK);
    return riuscito;
}

void TfrmTerapie::Nuovo()
{
    // Zero keys open a blank prescription; the last true argument is passed by Nuovo,
    // ModificaDaStampare and Replica, while ModificaPrescritta passes false.
    if (const int id = ApriModificaTerapia(0, 0, QStringLiteral("Nuova prescrizione"), true, this); id > 0) {
        Aggiorna();
        // The checks use the key the editor returned, that of the saved prescription.
        CercaInterazioni_Allergie(id);
    }
}

void TfrmTerapie::ModificaDaStampare()
{
    if (!m_daStampare->hasCurrent())
        return;
    // The key is read before the editor, because Aggiorna rereads the record set and moves the
    // cursor.
    const int id = m_daStampare->value(QStringLiteral("IDTerapia")).toInt();
    if (ApriModificaTerapia(id, 0, QStringLiteral("Modifica Prescrizione"), true, this) > 0) {
        Aggiorna();
        CercaInterazioni_Allergie(id);
    }
}

void TfrmTerapie::Replica()
{
    if (!m_prescritte->hasCurrent())
        return;
    const int origine = m_prescritte->value(QStringLiteral("IDTerapia")).toInt();
    // A zero first key with the history row as the second creates a new pending prescription from
    // that therapy, then checks it.
    if (const int id = ApriModificaTerapia(0, origine, QStringLiteral("Nuova Prescrizione"), true, this); id > 0) {
        Aggiorna();
        CercaInterazioni_Allergie(id);
    }
}

void TfrmTerapie::ModificaPrescritta()
{
    if (!m_prescritte->hasCurrent())
        return;
    // An edited history therapy is not checked again; the diary is updated instead.
    if (ApriModificaTerapia(m_prescritte->value(QStringLiteral("IDTerapia")).toInt(), 0, QStringLiteral("Modifica Terapia"),
                            false, this) > 0) {
        Aggiorna();
        aggiornaDiario();
    }
}

void TfrmTerapie::EliminaDaStampare()
{
    if (!m_daStampare->hasCurrent()
        || MessaggioDialogo(QStringLiteral("Vuoi eliminare la prescrizione selezionata ?"), mtConferma, mbYesNo) != mrYes)
        return;
    QString errore;
    // The pending list is reread whether or not the delete worked, and the diary is not touched.
    scritto(DatiTerapie::Elimina(DBCartella(), paziente(), m_daStampare->value(QStringLiteral("IDTerapia")).toInt(), &errore),
            errore);
    Aggiorna();
}

void TfrmTerapie::EliminaPrescritta()
{
    if (!m_prescritte->hasCurrent()
        || MessaggioDialogo(QStringLiteral("Vuoi eliminare la terapia selezionata ?"), mtConferma, mbYesNo) != mrYes)
        return;
    QString errore;
    // Unlike the pending delete, a failed history delete stops before the reload and the diary
    // refresh.
    if (!scritto(DatiTerapie::Elimina(DBCartella(), paziente(), m_prescritte->value(QStringLiteral("IDTerapia")).toInt(), &errore),
                 errore))
        return;
    Aggiorna();
    RicaricaDiarioClinico();
}

void TfrmTerapie::Archivia()
{
    if (!m_daStampare->hasCurrent()
        || MessaggioDialogo(QStringLiteral("Vuoi archiviare la prescrizione selezionata ?"), mtConferma, mbYesNo) != mrYes)
        return;
    QString errore;
    const bool archiviata =
        scritto(DatiTerapie::Archivia(DBCartella(), paziente(), m_daStampare->value(QStringLiteral("IDTerapia")).toInt(), &errore),
                errore);
    // The lists are reread in any case; the diary is reloaded only after a successful archive.
    Aggiorna();
    if (archiviata)
        RicaricaDiarioClinico();
}

void TfrmTerapie::Termina()
{
    if (!m_prescritte->hasCurrent())
        return;
    // A fixed-length therapy has its own end date, so only continuative ones can be terminated.
    if (!m_prescritte->valueBool(QStringLiteral("Continuativa"))) {
        MessaggioDialogo(QStringLiteral("E' possibile terminare solo una terapia continuativa."), mtInformazione, mbOK);
        return;
    }
    // The duration becomes the days from start to today: a therapy started ten days ago is stored
    // with 10 days.
    const qint64 giorni = m_prescritte->valueDate(QStringLiteral("DataInizio")).daysTo(Orologio::Oggi());
    QString errore;
    scritto(DatiTerapie::Termina(DBCartella(), paziente(), m_prescritte->value(QStringLiteral("IDTerapia")).toInt(), giorni, &errore),
            errore);
    Aggiorna();
}

void TfrmTerapie::CercaInterazioni_Allergie(int IDTerapia)
{
    const QSqlDatabase db = DBCartella();
    QString errore;
    const std::optional<FarmacoInEsame> letto = FarmacoDellaTerapia(db, IDTerapia, &errore);
    if (!LetturaRiuscita(letto.has_value(), QStringLiteral("il farmaco della prescrizione"), errore))
        return;
    const FarmacoInEsame &f = *letto;
    const QString nomePaziente = TPazienteCorrente::Istanza()->Nominativo();
    // A product gone from the catalogue cannot be checked: never a silent pass.
    if (f.NonInCatalogo)
        MessaggioDialogo(TestoFarmacoNonInCatalogo(), mtAttenzione, mbOK);
    // The therapy's own key is passed along with the drug being checked.
    const EsitoInterazioni e = CercaInterazioni(db, paziente(), f, Orologio::Oggi(), IDTerapia);
    if (LetturaRiuscita(e.Letto, QStringLiteral("le interazioni con le terapie del paziente"), e.Errore)) {
        // m_avvisoInterazioni lives as long as the window, so the unavailable notice appears at
        // most once per open list.
        if (!e.Disponibile && !m_avvisoInterazioni) {
            // Said once a session of the list: a check that cannot run is never a silent pass.
            m_avvisoInterazioni = true;
            MessaggioDialogo(MotivoInterazioniNonDisponibili(), mtAttenzione, mbOK);
        } else if (!e.Righe.isEmpty()) {
            TfrmAlertInterazioni(f, nomePaziente, e.Righe, e.Tabella, this).exec();
        }
    }

    const std::optional<QList<AllergiaCorrispondente>> allergie =
        AllergieCorrispondentiNominate(db, DBLookups(), paziente(), f, &errore);
    // Nothing more is shown when the allergies cannot be read or none match.
    if (!LetturaRiuscita(allergie.has_value(), QStringLiteral("le allergie del paziente"), errore) || allergie->isEmpty())
        return;
    // The doctor acknowledges the warning, then sees the allergies that match.
    MessaggioDialogo(TestoVerificaAllergie(f, nomePaziente, *allergie), mtAttenzione, mbOK);
    // The allergy list opens in verification mode for this drug, if it could be shown.
    if (TfrmAnamnesiAllergologica *lista = ApriAnamnesiAllergologica())
        lista->ImpostaModalitaVerifica(f);
}

void TfrmTerapie::ApriTerapia(int IDTerapia)
{
    if (IDTerapia <= 0)
        return;
    // Pending prescriptions are searched first and open in the pending editor.
    if (m_daStampare->locate(QStringLiteral("IDTerapia"), IDTerapia))
        ModificaDaStampare();
    else {
        // Unticking the filter fires toggled, which rereads the full history, so a finished
        // therapy can be found too; if it was already unticked the list already holds everything.
        m_soloInCorso->setChecked(false);
        if (m_prescritte->locate(QStringLiteral("IDTerapia"), IDTerapia))
            ModificaPrescritta();
    }
}

bool TfrmTerapie::aggiornaDiario()
{
    QString errore;
    // On a failed write the error is shown and the diary is not reloaded.
    if (!scritto(DatiTerapie::AggiornaDiario(DBCartella(), paziente(), &errore), errore))
        return false;
    RicaricaDiarioClinico();
    return true;
}

namespace {
const char *const mimeTerapia = "application/x-velmora-terapia";
}

// A press records where a drag might start; a move past the system drag distance with the left
// button held, begun on a real cell, starts a drag whose payload is the source grid's object name.
// Only payloads naming the other grid are accepted, so a row cannot be dropped on its own grid or
// from outside.
bool TfrmTerapie::eventFilter(QObject *o, QEvent *e)
{
    QTableView *griglia = o == m_grDaStampare->viewport() ? m_grDaStampare
                          : o == m_grPrescritte->viewport() ? m_grPrescritte
                                                            : nullptr;
    // Events of other objects go straight to the base filter.
    if (!griglia)
        return FormLista::eventFilter(o, e);
    QTableView *altra = griglia == m_grDaStampare ? m_grPrescritte : m_grDaStampare;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        m_inizioTrascinamento = static_cast<QMouseEvent *>(e)->position().toPoint();
        break;
    case QEvent::MouseMove: {
        auto *m = static_cast<QMouseEvent *>(e);
        if (!(m->buttons() & Qt::LeftButton)
            || (m->position().toPoint() - m_inizioTrascinamento).manhattanLength() < QApplication::startDragDistance()
            || !griglia->indexAt(m_inizioTrascinamento).isValid())
            break;
        auto *trascina = new QDrag(griglia);
        auto *dati = new QMimeData;
        dati->setData(QString::fromLatin1(mimeTerapia), griglia->objectName().toUtf8());
        trascina->setMimeData(dati);
        trascina->exec(Qt::MoveAction);
        // Once the drag has run the move is consumed, so the view does not also handle it.
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *d = static_cast<QDropEvent *>(e);
        const bool dallAltra = d->mimeData()->data(QString::fromLatin1(mimeTerapia)) == altra->objectName().toUtf8();
        if (dallAltra)
            d->acceptProposedAction();
        else
            d->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *d = static_cast<QDropEvent *>(e);
        // A foreign payload is swallowed without being accepted.
        if (d->mimeData()->data(QString::fromLatin1(mimeTerapia)) != altra->objectName().toUtf8())
            return true;
        d->acceptProposedAction();
        // The drop ends the drag first; the dialogs it opens come after.
        QMetaObject::invokeMethod(this, [this, altra, griglia] { Rilascia(altra, griglia); }, Qt::QueuedConnection);
        return true;
    }
    default:
        break;
    }
    return FormLista::eventFilter(o, e);
}

void TfrmTerapie::Rilascia(QTableView *origine, QTableView *destinazione)
{
    // Both actions work on the current row of the source list, not on a row read from the payload.
    if (origine == m_grPrescritte && destinazione == m_grDaStampare)
        Replica();
    else if (origine == m_grDaStampare && destinazione == m_grPrescritte)
        Archivia();
}

void TfrmTerapie::closeEvent(QCloseEvent *e)
{
    // The diary is updated on every close, before the base class handles the event; a failure is
    // shown but does not stop the close.
    aggiornaDiario();
    FormLista::closeEvent(e);
}

TfrmTerapie *ApriTerapie(int IDTerapia)
{
    // MostraFiglio may give back no window, so the jump is only attempted on a real one; a key of
    // 0 just shows the list.
    auto *lista = MostraFiglio<TfrmTerapie>([] { return new TfrmTerapie; });
    if (lista)
        lista->ApriTerapia(IDTerapia);
    return lista;
}
