/*
 * Builds the "Anamnesi abitudini di vita" form out of the patient's row of AnamnesiAbitudiniDiVita
 * and a second record set of drugs of abuse tied to that row. The constructor opens the row first,
 * then builds four pages of bound controls and the drug grid, and calls Prepara only at the end,
 * once every bound control exists. The drug rows are shown read-only in the grid. ListaDettaglio
 * sends new, open and delete through modificaStupefacente, which runs a modal "Dati Stupefacente"
 * dialog over the same record set. An event filter carries Tab from the last control of a page to
 * the first control of the next page. Valida checks the dates before the row is written.
 */
#include "modules/record/UAnamnesiAbitudinivita.h"

#include "modules/record/DatiCartella.h"

#include "core/UGlobal.h"
#include "data/RecordSetModel.h"
#include "data/UDatiStile.h"
#include "modules/users/TabellePersonalizzate.h"
#include "ui/CampiCollegati.h"
#include "ui/CampoData.h"
#include "ui/FinestraPrincipale.h"
#include "ui/Griglia.h"
#include "ui/ListaDettaglio.h"
#include "ui/MessaggioDialogo.h"
#include "ui/PazienteCorrente.h"
#include "ui/UCommonUI.h"

#include <QComboBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

TfrmAnamnesiAbitudinivita::TfrmAnamnesiAbitudinivita(QWidget *parent)
    : SchedaAnamnesi(QStringLiteral("frmAnamnesiAbitudinivita"), QStringLiteral("Anamnesi abitudini di vita"), 5, parent),
      m_stupefacenti(new RecordSet(this)), m_griglia(new QTableView)
{
    // The row must be opened before any bound control is made and before the drugs are read by its
    // ID. A row that is started here begins with FlagEtilismo set to false.
    RecordSet *scheda = ApriScheda(QStringLiteral("AnamnesiAbitudiniDiVita"), {{QStringLiteral("FlagEtilismo"), false}});
    // A single lookup table feeds all five consumption drop-downs: tobacco, coffee, wine, beer and
    // spirits.
    const QString consumi = QStringLiteral("ListaConsumoSostanzeNocive");

    // Page "Tabacco / Caffè".
    auto *tabaccoCaffe = new QWidget;
    auto *tc = new QVBoxLayout(tabaccoCaffe);
    auto *tabacco = new QGroupBox(QStringLiteral("Tabacco"));
    auto *t = new QGridLayout(tabacco);
    AggiungiRiga(t, 0, QStringLiteral("Consumo"), Lista(QStringLiteral("IDTipoConsumoTabacco"), consumi));
    AggiungiRiga(t, 1, QStringLiteral("Sigarette al giorno"), Numero(QStringLiteral("SigaretteGG")));
    AggiungiRiga(t, 2, QStringLiteral("Sigari al giorno"), Numero(QStringLiteral("SigariGG")));
    AggiungiRiga(t, 3, QStringLiteral("Pipe al giorno"), Numero(QStringLiteral("PipaGG")));
    // The last argument moves the label and control into the second pair of columns, on the same
    // rows as the first pair. The empty column 4 takes the stretch, so both pairs keep their own
    // width at the left.
    AggiungiRiga(t, 0, QStringLiteral("Data inizio"), Data(QStringLiteral("DataInizioConsumoTabacco")), 2);
    AggiungiRiga(t, 1, QStringLiteral("Data fine"), Data(QStringLiteral("DataFineConsumoTabacco")), 2);
    AggiungiRiga(t, 2, QStringLiteral("Tentativi di smettere"), Numero(QStringLiteral("TabaccoTentatividismettere")), 2);
    t->setColumnStretch(4, 1);
    auto *caffe = new QGroupBox(QStringLiteral("Caffè"));
    auto *c = new QGridLayout(caffe);
    AggiungiRiga(c, 0, QStringLiteral("Consumo"), Lista(QStringLiteral("IDTipoConsumoCaffe"), consumi));
    AggiungiRiga(c, 1, QStringLiteral("Tazzine al giorno"), Numero(QStringLiteral("CaffeGG")));
    AggiungiRiga(c, 0, QStringLiteral("Data inizio"), Data(QStringLiteral("DataInizioConsumoCaffe")), 2);
    AggiungiRiga(c, 1, QStringLiteral("Data fine"), Data(QStringLiteral("DataFineConsumoCaffe")), 2);
    c->setColumnStretch(4, 1);
    tc->addWidget(tabacco);
    tc->addWidget(caffe);
    tc->addStretch();
    m_pagine->addTab(tabaccoCaffe, QStringLiteral("Tabacco / Caffè"));

    // Page "Alcool".
    auto *alcool = new QWidget;
    auto *a = new QVBoxLayout(alcool);
    // Each entry is the group title, the column suffix and the glasses column. With "Vino", the
    // loop binds IDTipoConsumoVino, BicchieriVinoGG, DataInizioConsumoVino and
    // DataFineConsumoVino.
    const QList<std::array<QString, 3>> bevande = {{QStringLiteral("Vino"), QStringLiteral("Vino"), QStringLiteral("BicchieriVinoGG")},
                                                  {QStringLiteral("Birra"), QStringLiteral("Birra"), QStringLiteral("BicchieriBirraGG")},
                                                  {QStringLiteral("Superalcolici"), QStringLiteral("Superalcolici"),
                                                   QStringLiteral("BicchieriSuperalcoliciGG")}};
    for (const auto &[titolo, nome, bicchieri] : bevande) {
        auto *box = new QGroupBox(titolo);
        auto *b = new QGridLayout(box);
        AggiungiRiga(b, 0, QStringLiteral("Consumo"), Lista(QStringLiteral("IDTipoConsumo") + nome, consumi));
        AggiungiRiga(b, 1, QStringLiteral("Bicchieri al giorno"), Numero(bicchieri));
        AggiungiRiga(b, 0, QStringLiteral("Data inizio"), Data(QStringLiteral("DataInizioConsumo") + nome), 2);
        AggiungiRiga(b, 1, QStringLiteral("Data fine"), Data(QStringLiteral("DataFineConsumo") + nome), 2);
        b->setColumnStretch(4, 1);
        a->addWidget(box);
    }
    auto *etilismo = new QHBoxLayout;
    etilismo->addWidget(Spunta(QStringLiteral("FlagEtilismo"), QStringLiteral("Etilismo")));
    etilismo->addSpacing(20);
    etilismo->addWidget(new QLabel(QStringLiteral("Tentativi di smettere")));
    etilismo->addWidget(Numero(QStringLiteral("EtilismoTentativiDiSmettere")));
    etilismo->addStretch();
    a->addLayout(etilismo);
    a->addStretch();
    m_pagine->addTab(alcool, QStringLiteral("Alcool"));

    // Page "Alimentazione".
    auto *alimentazione = new QWidget;
    auto *al = new QGridLayout(alimentazione);
    AggiungiRiga(al, 0, QStringLiteral("Tipo di alimentazione"), Lista(QStringLiteral("IDTipoAlimentazione"), QStringLiteral("ListaAlimentazione")));
    AggiungiRiga(al, 1, QStringLiteral("Quantitativo"), Lista(QStringLiteral("IDQuantitativoPasto"), QStringLiteral("ListaQuantitativoPasti")));
    AggiungiRiga(al, 2, QStringLiteral("Pasti al giorno"), Numero(QStringLiteral("pastiGG")));
    AggiungiRiga(al, 3, QStringLiteral("Tipo di pasti"), Lista(QStringLiteral("IDTipoPasto"), QStringLiteral("ListaPasti")));
    al->setRowStretch(4, 1);
    al->setColumnStretch(2, 1);
    m_pagine->addTab(alimentazione, QStringLiteral("Alimentazione"));

    // Page "Stupefacenti": the drugs of this record, written with it.
    m_stupefacenti->setObjectName(QStringLiteral("TABStupefacenti"));
    // The drugs are read by the record's ID, so ApriScheda has to have run first.
    LetturaRiuscita(DatiCartella::ApriStupefacenti(m_stupefacenti, scheda->value(QStringLiteral("ID"))), m_stupefacenti);
    // A record not written yet gets its key with the same write.
    m_stupefacenti->setMasterLink(scheda, QStringLiteral("IDAnamnesi"));
    m_stupefacenti->setSort(QStringLiteral("Stupefacente"));
    auto *modello = new RecordSetModel(m_stupefacenti, this);
    // The grid only shows the drugs. Every change goes through the dialog that
    // modificaStupefacente opens.
    modello->setReadOnly(true);
    modello->addColumn(QStringLiteral("Stupefacente"), QStringLiteral("Stupefacente"));
    modello->addColumn(QStringLiteral("DataInizio"), QStringLiteral("Data inizio"), RecordSetModel::Kind::Date);
    modello->addColumn(QStringLiteral("DataFine"), QStringLiteral("Data fine"), RecordSetModel::Kind::Date);
    modello->addColumn(QStringLiteral("NumeroTentatividiSmettere"), QStringLiteral("T. di sm."));
    m_griglia->setObjectName(QStringLiteral("grStupefacenti"));
    // The editor callback gets true for a new drug. The second callback marks the form modified,
    // so a change to the list counts as a pending change of the whole form. The two strings are
    // the messages for no selection and for confirming a delete.
    auto *dettaglio = new ListaDettaglio(this, m_stupefacenti, [this](bool nuovo) { return modificaStupefacente(nuovo); },
                                         [this] { SegnaModificato(); },
                                         {QStringLiteral("Nessuno Stupefacente selezionato!"),
                                          QStringLiteral("Vuoi eliminare lo stupefacente selezionato dalla lista?")});
    // Opening a row of the grid runs the same Apri as the "Apri" button.
    PreparaGriglia(m_griglia, modello, [dettaglio] { dettaglio->Apri(); });
    auto *droghe = new QWidget;
    auto *d = new QVBoxLayout(droghe);
    auto *pulsanti = new QHBoxLayout;
    // Collega finds these buttons by their object names, so the names must match its arguments and
    // the buttons must exist before it is called.
    QPushButton *nuovo = Pulsante(this, "SBNuovo", QStringLiteral("Nuovo"));
    QPushButton *apri = Pulsante(this, "SBApri", QStringLiteral("Apri"));
    QPushButton *elimina = Pulsante(this, "SBElimina", QStringLiteral("Elimina"));
    pulsanti->addWidget(nuovo);
    pulsanti->addWidget(apri);
    pulsanti->addWidget(elimina);
    pulsanti->addStretch();
    d->addLayout(pulsanti);
    d->addWidget(m_griglia, 1);
    m_pagine->addTab(droghe, QStringLiteral("Stupefacenti"));
    dettaglio->Collega(this, "SBNuovo", "SBApri", "SBElimina");

    // Prepara runs last so that the row reaches controls that all exist. The drugs are passed in
    // so they are handled together with the record.
    Prepara({m_stupefacenti});
    resize(620, 480);

    // Tab from the last control of a page to the first of the next.
    auto w = [this](const QString &nome) { return findChild<QWidget *>(nome); };
    // Each entry is the last control of a page, the index of the next page, and the first control
    // on that page. Pages are 0 Tabacco/Caffè, 1 Alcool, 2 Alimentazione and 3 Stupefacenti, and
    // the grid's entry wraps back to page 0. A name that findChild does not find gives null, which
    // the loop below and eventFilter both skip.
    m_passaggi = {{w(QStringLiteral("edDataFineConsumoCaffe")), 1, w(QStringLiteral("cbIDTipoConsumoVino"))},
                  {w(QStringLiteral("DBEtilismoTentativiDiSmettere")), 2, w(QStringLiteral("cbIDTipoAlimentazione"))},
                  {w(QStringLiteral("cbIDTipoPasto")), 3, m_griglia},
                  {m_griglia, 0, w(QStringLiteral("cbIDTipoConsumoTabacco"))}};
    for (const Passaggio &p : std::as_const(m_passaggi))
        if (p.ultimo)
            p.ultimo->installEventFilter(this);
}

// Only a Tab with no modifier is redirected. Returning true consumes the key, so Qt's own focus
// chain is not followed. Any other event, or a control not in m_passaggi, goes to the base filter.
bool TfrmAnamnesiAbitudinivita::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const auto *tasto = static_cast<QKeyEvent *>(e);
        if (tasto->key() == Qt::Key_Tab && tasto->modifiers() == Qt::NoModifier)
            for (const Passaggio &p : std::as_const(m_passaggi))
                if (p.ultimo == o && p.primo) {
                    m_pagine->setCurrentIndex(p.pagina);
                    p.primo->setFocus(Qt::TabFocusReason);
                    return true;
                }
    }
    return SchedaAnamnesi::eventFilter(o, e);
}

// The dates are checked in the order DateInOrdine gives, and a date with no control on the form is
// skipped. ImpostaCampoData writes each value into the row through ImpostaCampo. The first failure
// shows the warning, switches to the page recorded with that date and focuses it, and the dates
// after it are not checked.
bool TfrmAnamnesiAbitudinivita::Valida()
{
    for (const AnamnesiAbitudini::CampoData &c : AnamnesiAbitudini::DateInOrdine()) {
        auto *data = findChild<CampoData *>(QStringLiteral("ed") + c.colonna);
        if (!data)
            continue;
        if (!ImpostaCampoData(data, [this, &c](const QVariant &v) { return ImpostaCampo(Scheda(), c.colonna, v); }, true)) {
            MessaggioDialogo(QStringLiteral("La data inizio immessa non è valida, inserire una data valida!"), mtAttenzione, mbOK);
            m_pagine->setCurrentIndex(c.pagina);
            data->setFocus();
            return false;
        }
    }
    return true;
}

bool TfrmAnamnesiAbitudinivita::modificaStupefacente(bool nuovo)
{
    // The dialog lives on the stack and edits the current row of m_stupefacenti. Its Confermato
    // answer is what the ListaDettaglio editor callback returns.
    TfrmModificaAnamnesiAbitudiniDiVita f(m_stupefacenti, nuovo, this);
    CentraForm(&f);
    f.exec();
    return f.Confermato();
}

// The controls are bound through their "campo" property or a "DB"-prefixed object name. The
// validator and the length limit both keep the attempts count within 0–999.
TfrmModificaAnamnesiAbitudiniDiVita::TfrmModificaAnamnesiAbitudiniDiVita(RecordSet *stupefacenti, bool nuovo, QWidget *parent)
    : FormModifica(stupefacenti, nuovo, parent), m_stupefacente(new QComboBox), m_inizio(new CampoData), m_fine(new CampoData)
{
    setObjectName(QStringLiteral("frmModificaAnamnesiAbitudiniDiVita"));
    setWindowTitle(QStringLiteral("Dati Stupefacente"));
    m_stupefacente->setObjectName(QStringLiteral("cbStupefacente"));
    m_stupefacente->setProperty("campo", QStringLiteral("IDStupefacente"));
    RiempiLista(m_stupefacente, QStringLiteral("ListaStupefacenti"), true);
    m_inizio->setObjectName(QStringLiteral("edDataInizio"));
    m_inizio->setProperty("campo", QStringLiteral("DataInizio"));
    m_fine->setObjectName(QStringLiteral("edDataFine"));
    m_fine->setProperty("campo", QStringLiteral("DataFine"));
    auto *tentativi = new QLineEdit;
    tentativi->setObjectName(QStringLiteral("DBNumeroTentatividiSmettere"));
    tentativi->setValidator(new QIntValidator(0, 999, tentativi));
    tentativi->setMaxLength(3);
    tentativi->setMaximumWidth(60);

    auto *g = new QGridLayout;
    AggiungiRiga(g, 0, QStringLiteral("Stupefacente"), m_stupefacente);
    AggiungiRiga(g, 1, QStringLiteral("Data inizio"), m_inizio);
    AggiungiRiga(g, 2, QStringLiteral("Data fine"), m_fine);
    AggiungiRiga(g, 3, QStringLiteral("Tentativi di smettere"), tentativi);
    auto *l = new QVBoxLayout(this);
    l->addLayout(g);
    l->addStretch();
    l->addLayout(PulsantiConfermaAnnulla(this));
    // Prepara loads the current drug row into the controls that were just placed.
    Prepara();
    // Each date is written into the drug row as soon as focus leaves its field, so a bad date is
    // caught right away.
    ValidaAllUscita(m_inizio, [this] { return ScriviData(m_inizio, Tabella()); });
    ValidaAllUscita(m_fine, [this] { return ScriviData(m_fine, Tabella()); });
    m_stupefacente->setFocus();
}

bool TfrmModificaAnamnesiAbitudiniDiVita::Valida()
{
    // A drug must be chosen. A null list value means nothing is selected.
    if (ValoreLista(m_stupefacente).isNull()) {
        MessaggioDialogo(QStringLiteral("Selezionare uno stupefacente!"), mtAttenzione, mbOK);
        m_stupefacente->setFocus();
        return false;
    }
    // Both dates are written again because the user can confirm without leaving a date field. The
    // && stops at a bad start date, so the end date is not written.
    return ScriviData(m_inizio, Tabella()) && ScriviData(m_fine, Tabella());
}

TfrmAnamnesiAbitudinivita *ApriAnamnesiAbitudinivita()
{
    // Without a positive current-patient ID the form is not built, and the caller gets nullptr.
    if (TPazienteCorrente::Istanza()->IDPaziente() <= 0) {
        MessaggioDialogo(QStringLiteral("Nessun Paziente Selezionato"), mtAttenzione, mbOK);
        return nullptr;
    }
    return MostraFiglio<TfrmAnamnesiAbitudinivita>([] { return new TfrmAnamnesiAbitudinivita; });
}
