/*
 * Every control change ends in Filtra, which rebuilds the criteria from the controls, resets the
 * model with the new filter and its first page, and puts the grid cursor back on a row. The
 * selection accessors read the grid's current index and look it up in the model, so they follow
 * whatever rows are loaded. A choice is reported through scelto only when the list has rows. Read
 * errors from the reset and from later paging both reach the user through the same error dialog.
 */
#include "modules/patients/PannelloPazienti.h"
#include "ui_PannelloPazienti.h"

#include "ui/MessaggioDialogo.h"
#include "core/Orologio.h"
#include "core/UGlobal.h"
#include "ui/FinestraPrincipale.h"
#include "ui/Griglia.h"
#include "ui/PazienteCorrente.h"
#include "ui/Servizi.h"
#include "data/UDatiStile.h"

#include <QKeyEvent>

PannelloPazienti::PannelloPazienti(QWidget *parent)
    : QWidget(parent), ui(new Ui::PannelloPazienti), m_modello(new RicercaPazienti::ModelloPazienti(this))
{
    ui->setupUi(this);
    QTableView *g = ui->grPazienti;
    // The grid's choose action checks Vuoto first, so an empty list never reports a choice.
    PreparaGriglia(g, m_modello, [this] {
        if (!Vuoto())
            emit scelto();
    });
    // Both widgets go through eventFilter, which is how Enter and the arrow keys typed in the
    // search box reach the grid.
    g->installEventFilter(this);
    ui->edCerca->installEventFilter(this);
    // Pages read later, as the grid scrolls, report failures through this signal rather than
    // through Filtra's return value.
    connect(m_modello, &RicercaPazienti::ModelloPazienti::erroreLettura, this, &PannelloPazienti::erroreLettura);

    const auto filtra = [this] { Filtra(); };
    connect(ui->edCerca, &QLineEdit::textChanged, this, filtra);
    connect(ui->cbCampo, &QComboBox::currentIndexChanged, this, filtra);
    // The two radio buttons switch together: one signal is enough.
    connect(ui->rbSeleziona, &QRadioButton::toggled, this, filtra);
    for (QCheckBox *c : {ui->cbLiberaProfessione, ui->cbAssistitiSSN, ui->cbCessataAssistenza, ui->cbPropriaCompetenza,
                         ui->cbDeceduti, ui->cbEta})
        connect(c, &QCheckBox::toggled, this, filtra);
    for (QLineEdit *e : {ui->edEtaDa, ui->edEtaA})
        connect(e, &QLineEdit::textChanged, this, filtra);
    // Sets the enabled state once at start; from then on, each Filtra call does it again.
    abilitaCaratteristiche();
}

PannelloPazienti::~PannelloPazienti() { delete ui; }

QTableView *PannelloPazienti::Griglia() const { return ui->grPazienti; }

RicercaPazienti::Criteri PannelloPazienti::Criteri() const
{
    RicercaPazienti::Criteri c;
    c.testo = ui->edCerca->text();
    // Only index 1 searches by tax code; any other index, including -1 for an empty box, searches
    // by name.
    c.campo = ui->cbCampo->currentIndex() == 1 ? RicercaPazienti::Campo::CodiceFiscale : RicercaPazienti::Campo::Nominativo;
    c.selezionaCaratteristiche = ui->rbSeleziona->isChecked();
    c.liberaProfessione = ui->cbLiberaProfessione->isChecked();
    c.assistitiSSN = ui->cbAssistitiSSN->isChecked();
    c.cessataAssistenza = ui->cbCessataAssistenza->isChecked();
    c.propriaCompetenza = ui->cbPropriaCompetenza->isChecked();
    c.deceduti = ui->cbDeceduti->isChecked();
    c.eta = ui->cbEta->isChecked();
    c.etaDa = ui->edEtaDa->text();
    c.etaA = ui->edEtaA->text();
    c.idMedico = IDMedicoCorrente;
    c.oggi = Orologio::Oggi();
    return c;
}

void PannelloPazienti::abilitaCaratteristiche()
{
    const bool attive = ui->rbSeleziona->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{ui->cbLiberaProfessione, ui->cbAssistitiSSN, ui->cbCessataAssistenza,
                                                       ui->cbPropriaCompetenza, ui->cbDeceduti, ui->cbEta, ui->edEtaDa,
                                                       ui->edEtaA, ui->lbA})
        w->setEnabled(attive);
}

void PannelloPazienti::Filtra(int riga)
{
    // The radio button's toggled signal lands here, so enabling is refreshed before the criteria
    // are read.
    abilitaCaratteristiche();
    const RicercaPazienti::Criteri c = Criteri();
    QString errore;
    const QSqlDatabase db = QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica, false);
    // A failed reset leaves the model empty and marked finished; the code still goes on, and the
    // selection below then finds no row.
    if (!m_modello->Imposta(db, RicercaPazienti::CostruisciFiltro(c, db), c.oggi, &errore))
        erroreLettura(errore);
    // Rows are loaded up to the requested one first. For example, riga 7 on a filtered list of 5
    // rows stops at 5 loaded rows, and qMin puts the cursor on row 4. An empty list gives -1, and
    // selezionaRiga does nothing.
    m_modello->CaricaFinoA(riga);
    selezionaRiga(qMin(riga, m_modello->rowCount() - 1));
}

bool PannelloPazienti::LeggiElenco(std::vector<RicercaPazienti::Riga> &righe)
{
    const RicercaPazienti::Filtro &filtro = m_modello->FiltroCorrente();
    QString errore;
    // Uses the model's current filter with the unpaged query that also reads the address, so the
    // printout lists the same patients as the grid.
    if (RicercaPazienti::Leggi(QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica, false),
                               RicercaPazienti::Sql(filtro), filtro.valori, righe, &errore))
        return true;
    erroreLettura(errore);
    return false;
}

void PannelloPazienti::erroreLettura(const QString &errore)
{
    MessaggioDialogo(QStringLiteral("Impossibile leggere l'elenco dei pazienti: ") + errore, mtErrore, mbOK);
}

void PannelloPazienti::selezionaRiga(int riga)
{
    if (riga < 0)
        return;
    const QModelIndex i = m_modello->index(riga, 0);
    ui->grPazienti->setCurrentIndex(i);
    ui->grPazienti->scrollTo(i);
}

int PannelloPazienti::RigaCorrente() const
{
    const QModelIndex i = ui->grPazienti->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// With no current index RigaCorrente is -1, and the model answers 0 for it.
int PannelloPazienti::IDSelezionato() const { return m_modello->IDPaziente(RigaCorrente()); }

QString PannelloPazienti::NominativoSelezionato() const
{
    const RicercaPazienti::Riga *r = m_modello->RigaA(RigaCorrente());
    return r ? r->Nominativo : QString();
}

bool PannelloPazienti::Posiziona(int IDPaziente)
{
    // RigaDi may read further pages to reach the patient, so the grid can grow here.
    const int riga = m_modello->RigaDi(IDPaziente);
    selezionaRiga(riga);
    return riga >= 0;
}

bool PannelloPazienti::PuoCreare() { return Servizi::Pazienti() != nullptr; }

int PannelloPazienti::NuovoPaziente(QWidget *form)
{
    TServiziPazienti *pazienti = Servizi::Pazienti();
    if (!pazienti)
        return 0;
    // If the open patient forms refuse to close, no card is opened.
    if (!ChiudiFormPazienti(form))
        return 0;
    const int id = pazienti->ApriSchedaAnagrafica(0, 0, form);
    // The list is read again even when no patient was created, so it shows the archive as it is
    // after the card closes.
    Filtra();
    if (id > 0)
        Posiziona(id);
    return id;
}

// Enter on the grid chooses the patient under the cursor. The search box does the
// same, and its arrow keys move the grid's cursor, so that a patient is found and
// chosen without leaving the keyboard: type the first letters, arrows, Enter.
bool PannelloPazienti::eventFilter(QObject *oggetto, QEvent *evento)
{
    if ((oggetto == ui->grPazienti || oggetto == ui->edCerca) && evento->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent *>(evento)->key();
        if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter) {
            if (!Vuoto())
                emit scelto();
            // Enter is consumed even on an empty list, so it goes no further.
            return true;
        }
        if (oggetto == ui->edCerca
            && (tasto == Qt::Key_Up || tasto == Qt::Key_Down || tasto == Qt::Key_PageUp || tasto == Qt::Key_PageDown)) {
            // The grid moves its own cursor. Returning true keeps the key from also moving the
            // text cursor in the search box.
            QCoreApplication::sendEvent(ui->grPazienti, evento);
            return true;
        }
    }
    return QWidget::eventFilter(oggetto, evento);
}
