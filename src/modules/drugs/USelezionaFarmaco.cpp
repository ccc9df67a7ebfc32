/*
 * Implements the drug search dialog with five tabs: name, ATC/GMP tree, active principles, makers
 * and notes, each feeding its own ModelloFarmaci grid. Every search builds a
 * CatalogoFarmaci::Criteri and goes through esegui, which adds the shared SoloInCommercio flag and
 * reports failed reads. Nothing is queried until the first show. The list pages and the tree are
 * filled when their tab first opens, and tree branches load when they are expanded. The tab index,
 * the order of m_griglie and the model list in ModelloVisibile must stay aligned, because all
 * three are indexed by the current tab.
 */
#include "modules/drugs/USelezionaFarmaco.h"

#include "ui/Aiuto.h"
#include "core/UGlobal.h"
#include "data/UDatiStile.h"
#include "modules/drugs/UDettaglioFarmaco.h"
#include "ui/CampiCollegati.h"
#include "ui/Griglia.h"
#include "ui/MessaggioDialogo.h"
#include "ui/UCommonUI.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

// Read by esegui for every query rather than the checkbox itself, so one value applies to all five
// pages and to later dialogs.
bool TfrmSelezionaFarmaco::SoloInCommercio = true;

namespace {
// The hourglass while a query runs.
struct Clessidra
{
    // Restoring in the destructor puts the cursor back on every exit path, including early returns
    // after a failed read.
    Clessidra() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Clessidra() { QApplication::restoreOverrideCursor(); }
};

QIcon iconaNodo(QStyle *stile, int tipo)
{
    // 0 closed with children, 1 expanded, 2 leaf.
    return stile->standardIcon(tipo == 0 ? QStyle::SP_DirClosedIcon : tipo == 1 ? QStyle::SP_DirOpenIcon : QStyle::SP_FileIcon);
}

// A list of a search page (code, name), read when the page first opens; a read that
// failed is said and tried again the next time.
template <class Lettura>
void riempiLista(QListWidget *lista, bool &aperta, const QString &cosa, Lettura leggi)
{
    if (aperta)
        return;
    QString errore;
    // The immediately invoked lambda limits the hourglass to the read itself, so the cursor is
    // already restored when LetturaRiuscita shows an error.
    const auto voci = [&] {
        Clessidra clessidra;
        return leggi(&errore);
    }();
    if (!LetturaRiuscita(voci.has_value(), cosa, errore))
        return;
    // Marked open only after a successful read; on failure the list stays empty and the next visit
    // to the tab tries again.
    aperta = true;
    for (const auto &[codice, nome] : *voci) {
        auto *voce = new QListWidgetItem(nome, lista);
        // The code goes in Qt::UserRole; cercaPrincipio reads it back as an int and cercaDitta as
        // a string.
        voce->setData(Qt::UserRole, codice);
    }
}

QLineEdit *casella(const QString &nome, const QString &suggerimento)
{
    auto *e = new QLineEdit;
    e->setObjectName(nome);
    e->setPlaceholderText(suggerimento);
    // The clear button empties the box, which emits textChanged like typing does and so re-runs
    // the connected search or filter.
    e->setClearButtonEnabled(true);
    return e;
}
}

TfrmSelezionaFarmaco::TfrmSelezionaFarmaco(QSqlDatabase db, Modo modo, const QString &testo, QWidget *parent)
    : QDialog(parent), m_db(db), m_modo(modo)
{
    setObjectName(QStringLiteral("frmSelezionaFarmaco"));
    Aiuto::ImpostaArgomento(this, 73);
    QString errore;
    // A failed load is reported, but the dialog is still built.
    LetturaRiuscita(m_tabelle.Carica(m_db, &errore), QStringLiteral("le tabelle del catalogo dei farmaci"), errore);
    // All five models get the same m_tabelle pointer.
    for (ModelloFarmaci **m : {&m_mDescrizione, &m_mATC, &m_mPrincipio, &m_mDitta, &m_mNota}) {
        *m = new ModelloFarmaci(this);
        (*m)->ImpostaTabelle(&m_tabelle);
    }
    m_mATC->MostraATC(true);
    costruisci(testo);
    setWindowTitle(modo == Modo::Consultazione ? QStringLiteral("Prontuario Farmaci") : QStringLiteral("Seleziona Farmaco"));
    // Without Seleziona and Annulla the dialog closes only through the window or Escape, and
    // activating a row opens its details (see nuovaGriglia).
    if (modo == Modo::Consultazione) {
        m_btSeleziona->hide();
        m_btAnnulla->hide();
    }
    resize(860, 600);
}

QTableView *TfrmSelezionaFarmaco::nuovaGriglia(ModelloFarmaci *modello, const QString &nome)
{
    auto *g = new QTableView;
    g->setObjectName(nome);
    // The callback passed to PreparaGriglia picks by mode: selection in Selezione, details in
    // Consultazione.
    PreparaGriglia(g, modello, [this] {
        if (m_modo == Modo::Selezione)
            seleziona();
        else
            dettagli();
    });
    // The name takes the room; the short columns are as wide as their contents.
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    g->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Rows are the font height plus 6 pixels, e.g. 16 + 6 = 22 for a 16-pixel font.
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
    // Appended in creation order, so m_griglie[i] is the grid of tab i; GrigliaVisibile relies on
    // this order.
    m_griglie << g;
    return g;
}

void TfrmSelezionaFarmaco::costruisci(const QString &testo)
{
    auto *layout = new QVBoxLayout(this);
    m_pagine = new QTabWidget;
    m_pagine->setObjectName(QStringLiteral("pcRicerca"));
    layout->addWidget(m_pagine);

    // 1. Name.
    {
        auto *p = new QWidget;
        p->setObjectName(QStringLiteral("tsDescrizione"));
        auto *v = new QVBoxLayout(p);
        auto *riga = new QHBoxLayout;
        m_edRicerca = casella(QStringLiteral("edRicerca"), QStringLiteral("Nome del farmaco"));
        m_edRicerca->setText(testo);
        riga->addWidget(new QLabel(QStringLiteral("Cerca:")));
        riga->addWidget(m_edRicerca, 1);
        auto *filtri = new QGroupBox(QStringLiteral("Filtri"));
        filtri->setObjectName(QStringLiteral("gbFiltri"));
        auto *hf = new QHBoxLayout(filtri);
        m_rbFarmaci = new QRadioButton(QStringLiteral("Farmaci"));
        m_rbFarmaci->setObjectName(QStringLiteral("rbFarmaci"));
        m_rbParafarmaci = new QRadioButton(QStringLiteral("Parafarmaci"));
        m_rbParafarmaci->setObjectName(QStringLiteral("rbParafarmaci"));
        m_rbOmeopatici = new QRadioButton(QStringLiteral("Omeopatici"));
        m_rbOmeopatici->setObjectName(QStringLiteral("rbOmeopatici"));
        // Checked before the toggled connections exist, so this does not start a search.
        m_rbFarmaci->setChecked(true);
        for (QRadioButton *r : {m_rbFarmaci, m_rbParafarmaci, m_rbOmeopatici}) {
            hf->addWidget(r);
            // Switching filter toggles two buttons; only the one turned on searches, so a switch
            // runs one query, not two.
            connect(r, &QRadioButton::toggled, this, [this](bool acceso) {
                if (acceso)
                    cercaDescrizione();
            });
        }
        riga->addWidget(filtri);
        v->addLayout(riga);
        v->addWidget(nuovaGriglia(m_mDescrizione, QStringLiteral("gridFarmaci")));
        // Each keystroke in the name box re-runs the name search.
        connect(m_edRicerca, &QLineEdit::textChanged, this, &TfrmSelezionaFarmaco::cercaDescrizione);
        m_pagine->addTab(p, QStringLiteral("Descrizione"));
    }
    // 2. ATC/GMP tree.
    {
        auto *p = new QWidget;
        p->setObjectName(QStringLiteral("tsATC"));
        auto *v = new QVBoxLayout(p);
        auto *riga = new QHBoxLayout;
        m_rbATC = new QRadioButton(QStringLiteral("ATC"));
        m_rbATC->setObjectName(QStringLiteral("rbATC"));
        m_rbGMP = new QRadioButton(QStringLiteral("GMP"));
        m_rbGMP->setObjectName(QStringLiteral("rbGMP"));
        m_rbATC->setChecked(true);
        // Makes ATC and GMP mutually exclusive as one pair.
        auto *gruppo = new QButtonGroup(p);
        gruppo->addButton(m_rbATC);
        gruppo->addButton(m_rbGMP);
        riga->addWidget(m_rbATC);
        riga->addWidget(m_rbGMP);
        m_edRicercaATC = casella(QStringLiteral("edRicercaATC"), QStringLiteral("Nome del farmaco"));
        riga->addWidget(m_edRicercaATC, 1);
        v->addLayout(riga);
        auto *divisore = new QSplitter(Qt::Horizontal);
        m_albero = new QTreeWidget;
        m_albero->setObjectName(QStringLiteral("tvATC"));
        m_albero->setHeaderHidden(true);
        divisore->addWidget(m_albero);
        divisore->addWidget(nuovaGriglia(m_mATC, QStringLiteral("gridFarmaciATC")));
        divisore->setSizes({330, 500});
        v->addWidget(divisore, 1);
        // toggled fires in both directions, so switching either way rebuilds. Off the ATC tab the
        // rebuild waits for apriPagina, which compares m_alberoGMP with the button.
        connect(m_rbGMP, &QRadioButton::toggled, this, [this] {
            if (m_pagine->currentIndex() == 1)
                costruisciAlbero();
        });
        connect(m_albero, &QTreeWidget::itemExpanded, this, &TfrmSelezionaFarmaco::espandi);
        // Collapsing sets the closed icon; espandi sets the open one.
        connect(m_albero, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *n) { n->setIcon(0, iconaNodo(style(), 0)); });
        // Both a new current node and new text in the box re-run the ATC search.
        connect(m_albero, &QTreeWidget::currentItemChanged, this, &TfrmSelezionaFarmaco::cercaATC);
        connect(m_edRicercaATC, &QLineEdit::textChanged, this, &TfrmSelezionaFarmaco::cercaATC);
        m_pagine->addTab(p, QStringLiteral("ATC/GMP"));
    }
    // 3. Active principles; 4. makers; 5. notes: a list beside the drugs.
    auto paginaElenco = [&](const QString &nome, const QString &titolo, QLineEdit *cercaElenco, QListWidget *&elenco,
                            const QString &nomeElenco, QLineEdit *cercaFarmaco, ModelloFarmaci *modello, const QString &nomeGriglia) {
        // elenco is a reference, so the list created here is stored in m_principi, m_ditte or
        // m_note, which the connects below need. A null search box is simply left out: Principi
        // has no drug box and Nota has no list box.
        auto *p = new QWidget;
        p->setObjectName(nome);
        auto *h = new QHBoxLayout(p);
        auto *sinistra = new QVBoxLayout;
        if (cercaElenco)
            sinistra->addWidget(cercaElenco);
        elenco = new QListWidget;
        elenco->setObjectName(nomeElenco);
        sinistra->addWidget(elenco, 1);
        auto *destra = new QVBoxLayout;
        if (cercaFarmaco)
            destra->addWidget(cercaFarmaco);
        destra->addWidget(nuovaGriglia(modello, nomeGriglia), 1);
        h->addLayout(sinistra, 1);
        // List and grid share the page width 1:2.
        h->addLayout(destra, 2);
        m_pagine->addTab(p, titolo);
    };
    m_edPrincipio = casella(QStringLiteral("edCercaPrincipio"), QStringLiteral("Cerca principio attivo"));
    paginaElenco(QStringLiteral("tsPrincipi"), QStringLiteral("Principi Attivi"), m_edPrincipio, m_principi,
                 QStringLiteral("lbPrincipi"), nullptr, m_mPrincipio, QStringLiteral("gridFarmaciPA"));
    m_edDitta = casella(QStringLiteral("edCercaDitta"), QStringLiteral("Cerca ditta"));
    m_edFarmacoDitta = casella(QStringLiteral("edCercaFarmacoDitta"), QStringLiteral("Cerca farmaco"));
    paginaElenco(QStringLiteral("tsDitta"), QStringLiteral("Ditta"), m_edDitta, m_ditte, QStringLiteral("lbDitte"),
                 m_edFarmacoDitta, m_mDitta, QStringLiteral("gridFarmaciDitta"));
    m_edFarmacoNota = casella(QStringLiteral("edCercaFarmacoNota"), QStringLiteral("Cerca farmaco"));
    paginaElenco(QStringLiteral("tsNota"), QStringLiteral("Nota"), nullptr, m_note, QStringLiteral("lbNote"), m_edFarmacoNota,
                 m_mNota, QStringLiteral("gridFarmaciCUF"));

    // The boxes above the principle and maker lists only hide list entries; they run no query.
    connect(m_edPrincipio, &QLineEdit::textChanged, this, [this](const QString &t) { filtraLista(m_principi, t); });
    connect(m_edDitta, &QLineEdit::textChanged, this, [this](const QString &t) { filtraLista(m_ditte, t); });
    connect(m_principi, &QListWidget::currentRowChanged, this, &TfrmSelezionaFarmaco::cercaPrincipio);
    connect(m_ditte, &QListWidget::currentRowChanged, this, &TfrmSelezionaFarmaco::cercaDitta);
    connect(m_note, &QListWidget::currentRowChanged, this, &TfrmSelezionaFarmaco::cercaNota);
    // Changing the drug text re-runs the maker or note search for the entry already selected.
    connect(m_edFarmacoDitta, &QLineEdit::textChanged, this, &TfrmSelezionaFarmaco::cercaDitta);
    connect(m_edFarmacoNota, &QLineEdit::textChanged, this, &TfrmSelezionaFarmaco::cercaNota);
    // Opening a tab fills its list or tree the first time (see apriPagina).
    connect(m_pagine, &QTabWidget::currentChanged, this, &TfrmSelezionaFarmaco::apriPagina);

    auto *basso = new QHBoxLayout;
    m_soloInCommercio = new QCheckBox(QStringLiteral("Solo Farmaci in commercio"));
    m_soloInCommercio->setObjectName(QStringLiteral("cbSoloInCommercio"));
    m_soloInCommercio->setChecked(SoloInCommercio);
    // Changing the flag re-runs only the visible page; the other pages keep their old results
    // until their next search.
    connect(m_soloInCommercio, &QCheckBox::toggled, this, [this](bool acceso) {
        SoloInCommercio = acceso;
        rieseguiVisibile();
    });
    basso->addWidget(m_soloInCommercio);
    basso->addStretch(1);
    m_btDettagli = new QPushButton(QStringLiteral("Dettagli"));
    m_btDettagli->setObjectName(QStringLiteral("btDettagli"));
    m_btSeleziona = new QPushButton(QStringLiteral("Seleziona"));
    m_btSeleziona->setObjectName(QStringLiteral("btSeleziona"));
    m_btAnnulla = new QPushButton(QStringLiteral("Annulla"));
    m_btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    for (QPushButton *b : {m_btDettagli, m_btSeleziona, m_btAnnulla}) {
        // With no default button, Enter in a search box does not press Dettagli, Seleziona or
        // Annulla.
        b->setAutoDefault(false);
        basso->addWidget(b);
    }
    connect(m_btDettagli, &QPushButton::clicked, this, &TfrmSelezionaFarmaco::dettagli);
    connect(m_btSeleziona, &QPushButton::clicked, this, &TfrmSelezionaFarmaco::seleziona);
    connect(m_btAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(basso);
}

void TfrmSelezionaFarmaco::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Only the first show centres the form and runs the first query; a later hide and show keeps
    // the user's state.
    if (m_mostrato)
        return;
    m_mostrato = true;
    CentraForm(this);
    // setCurrentIndex emits nothing when tab 0 is already current, hence the explicit search
    // below.
    m_pagine->setCurrentIndex(0);
    m_edRicerca->setFocus();
    cercaDescrizione();
}

void TfrmSelezionaFarmaco::esegui(ModelloFarmaci *m, const CatalogoFarmaci::Criteri &c)
{
    Clessidra clessidra;
    CatalogoFarmaci::Criteri criteri = c;
    // The checkbox value overrides whatever the caller set, so every page obeys it.
    criteri.soloInCommercio = SoloInCommercio;
    QString errore;
    LetturaRiuscita(m->Esegui(m_db, criteri, &errore), QStringLiteral("i farmaci cercati"), errore);
}

void TfrmSelezionaFarmaco::cercaDescrizione()
{
    if (!m_mostrato)
        return;   // nothing runs before the form has been shown once
    CatalogoFarmaci::Criteri c;
    c.ricerca = CatalogoFarmaci::Ricerca::Descrizione;
    // Parafarmaci maps to "2", Omeopatici to "3", and otherwise Farmaci to "1".
    c.tipoFarmaco = m_rbParafarmaci->isChecked() ? QStringLiteral("2") : m_rbOmeopatici->isChecked() ? QStringLiteral("3")
                                                                                                        : QStringLiteral("1");
    c.testo = m_edRicerca->text();
    esegui(m_mDescrizione, c);
}

void TfrmSelezionaFarmaco::costruisciAlbero()
{
    // The flag stops cercaATC while clear and the insertions change the current item; it is reset
    // on both exits.
    m_costruendoAlbero = true;
    m_albero->clear();
    // Emptying the grid keeps the drugs of the old tree from staying visible.
    m_mATC->Svuota();
    // Records which tree is built, so apriPagina can tell when the GMP choice has changed.
    m_alberoGMP = m_rbGMP->isChecked();
    QString errore;
    const auto radici = CatalogoFarmaci::RadiciATC(m_db, m_alberoGMP, &errore);
    // On failure the tree stays empty, which makes apriPagina try again the next time tab 1 opens.
    if (!LetturaRiuscita(radici.has_value(), QStringLiteral("le classi ATC"), errore)) {
        m_costruendoAlbero = false;
        return;
    }
    for (const CatalogoFarmaci::NodoATC &n : *radici) {
        auto *nodo = new QTreeWidgetItem(m_albero, {n.Testo()});
        nodo->setToolTip(0, n.Testo());
        nodo->setIcon(0, iconaNodo(style(), n.Intermedio ? 0 : 2));
        // A node with children gets a single "@" child so that the tree shows an expander; espandi
        // swaps it for the real children.
        if (n.Intermedio)
            new QTreeWidgetItem(nodo, {QStringLiteral("@")});
    }
    m_costruendoAlbero = false;
}

void TfrmSelezionaFarmaco::espandi(QTreeWidgetItem *nodo)
{
    nodo->setIcon(0, iconaNodo(style(), 1));
    // Only a node still holding just the "@" marker is loaded; a branch already loaded re-expands
    // without a query.
    if (nodo->childCount() != 1 || nodo->child(0)->text(0) != QLatin1String("@"))
        return;
    Clessidra clessidra;
    // The previous value is saved and restored rather than cleared, so an expansion during a build
    // does not end the build's guard early.
    const bool prima = m_costruendoAlbero;
    m_costruendoAlbero = true;
    QString errore;
    const auto figli = CatalogoFarmaci::FigliATC(m_db, CatalogoFarmaci::CodiceDaTestoNodo(nodo->text(0)), &errore);
    // On failure the marker stays, so expanding the node again retries the read.
    if (!LetturaRiuscita(figli.has_value(), QStringLiteral("le classi ATC"), errore)) {
        m_costruendoAlbero = prima;
        return;
    }
    // takeChild detaches the marker and delete frees it before the real children are added.
    delete nodo->takeChild(0);
    for (const CatalogoFarmaci::NodoATC &n : *figli) {
        auto *figlio = new QTreeWidgetItem(nodo, {n.Testo()});
        figlio->setToolTip(0, n.Testo());
        figlio->setIcon(0, iconaNodo(style(), n.Intermedio ? 0 : 2));
        if (n.Intermedio)
            new QTreeWidgetItem(figlio, {QStringLiteral("@")});
    }
    m_costruendoAlbero = prima;
}

void TfrmSelezionaFarmaco::cercaATC()
{
    QTreeWidgetItem *nodo = m_albero->currentItem();
    // Skipped during a build and for the marker node, which carries no code.
    if (m_costruendoAlbero || !nodo || nodo->text(0) == QLatin1String("@"))
        return;
    CatalogoFarmaci::Criteri c;
    c.ricerca = CatalogoFarmaci::Ricerca::ATC;
    c.atc = CatalogoFarmaci::CodiceDaTestoNodo(nodo->text(0));
    // The text is trimmed, so spaces alone do not narrow the result.
    c.testo = m_edRicercaATC->text().trimmed();
    esegui(m_mATC, c);
}

void TfrmSelezionaFarmaco::apriPagina(int indice)
{
    switch (indice) {
    case 1:
        // Built on the first visit, after a failed build, or when the ATC/GMP choice differs from
        // the tree on screen.
        if (m_albero->topLevelItemCount() == 0 || m_alberoGMP != m_rbGMP->isChecked())
            costruisciAlbero();
        break;
    case 2:
        riempiLista(m_principi, m_principiAperti, QStringLiteral("i principi attivi"),
                    [this](QString *e) { return CatalogoFarmaci::Principi(m_db, e); });
        break;
    case 3:
        riempiLista(m_ditte, m_ditteAperte, QStringLiteral("le ditte produttrici"),
                    [this](QString *e) { return CatalogoFarmaci::Ditte(m_db, e); });
        break;
    case 4:
        // Notes come from m_tabelle, loaded in the constructor, so no query runs here and there is
        // no failure path to retry.
        if (!m_noteAperte) {
            m_noteAperte = true;
            for (const auto &[codice, descrizione] : m_tabelle.NoteAttive()) {
                auto *voce = new QListWidgetItem(TestoPrimaDeiDuePunti(descrizione), m_note);
                voce->setData(Qt::UserRole, codice);
            }
        }
        break;
    default: break;
    }
}

// Case-insensitive prefix match on the trimmed text; empty text shows every entry. E.g. "par"
// shows "Paracetamolo" and hides "Ibuprofene". Entries are only hidden, so the current row and its
// search stay as they were.
void TfrmSelezionaFarmaco::filtraLista(QListWidget *lista, const QString &testo)
{
    const QString t = testo.trimmed();
    for (int i = 0; i < lista->count(); ++i) {
        QListWidgetItem *voce = lista->item(i);
        voce->setHidden(!t.isEmpty() && !voce->text().startsWith(t, Qt::CaseInsensitive));
    }
}

void TfrmSelezionaFarmaco::cercaPrincipio()
{
    // Null before any entry is chosen; nothing is searched then.
    QListWidgetItem *voce = m_principi->currentItem();
    if (!voce)
        return;
    CatalogoFarmaci::Criteri c;
    c.ricerca = CatalogoFarmaci::Ricerca::Principio;
    c.principio = voce->data(Qt::UserRole).toInt();
    esegui(m_mPrincipio, c);
}

void TfrmSelezionaFarmaco::cercaDitta()
{
    QListWidgetItem *voce = m_ditte->currentItem();
    if (!voce)
        return;
    CatalogoFarmaci::Criteri c;
    c.ricerca = CatalogoFarmaci::Ricerca::Ditta;
    c.ditta = voce->data(Qt::UserRole).toString();
    c.testo = m_edFarmacoDitta->text();
    esegui(m_mDitta, c);
}

void TfrmSelezionaFarmaco::cercaNota()
{
    QListWidgetItem *voce = m_note->currentItem();
    if (!voce)
        return;
    CatalogoFarmaci::Criteri c;
    c.ricerca = CatalogoFarmaci::Ricerca::Nota;
    c.nota = voce->data(Qt::UserRole).toString();
    c.testo = m_edFarmacoNota->text();
    esegui(m_mNota, c);
}

void TfrmSelezionaFarmaco::rieseguiVisibile()
{
    // The indices follow the tab order built in costruisci.
    switch (m_pagine->currentIndex()) {
    case 0: cercaDescrizione(); break;
    case 1: cercaATC(); break;
    case 2: cercaPrincipio(); break;
    case 3: cercaDitta(); break;
    case 4: cercaNota(); break;
    default: break;
    }
}

ModelloFarmaci *TfrmSelezionaFarmaco::ModelloVisibile() const
{
    // Same order as the tabs; value returns nullptr for an index outside the list, e.g. -1 when
    // there is no current tab.
    const QList<ModelloFarmaci *> m = {m_mDescrizione, m_mATC, m_mPrincipio, m_mDitta, m_mNota};
    return m.value(m_pagine->currentIndex());
}

QTableView *TfrmSelezionaFarmaco::GrigliaVisibile() const { return m_griglie.value(m_pagine->currentIndex()); }

void TfrmSelezionaFarmaco::seleziona()
{
    ModelloFarmaci *m = ModelloVisibile();
    QTableView *g = GrigliaVisibile();
    // Uses the grid's current row if there is one, otherwise row 0 when the model has rows,
    // otherwise -1. E.g. a result of 5 rows with no row clicked selects row 0.
    const int riga = g && g->currentIndex().isValid() ? g->currentIndex().row() : (m && m->rowCount() > 0 ? 0 : -1);
    // A model that does not report Aperto is refused as well, even if it has rows.
    if (!m || !m->Aperto() || m->rowCount() == 0 || riga < 0) {
        MessaggioDialogo(QStringLiteral("Nessun Farmaco Selezionato!"), mtAttenzione, mbOK);
        return;
    }
    m_codice = m->CodiceProdotto(riga);
    m_descrizione = m->Descrizione(riga);
    // Set before accept, so SelezioneEffettuata is already true when exec returns.
    m_selezionato = true;
    accept();
}

void TfrmSelezionaFarmaco::dettagli()
{
    ModelloFarmaci *m = ModelloVisibile();
    QTableView *g = GrigliaVisibile();
    // Unlike seleziona, details need a row actually chosen; there is no fallback to row 0.
    if (!m || !g || !g->currentIndex().isValid()) {
        MessaggioDialogo(QStringLiteral("Nessun Farmaco Selezionato!"), mtAttenzione, mbOK);
        return;
    }
    TfrmDettaglioFarmaco dettaglio(m_db, m->CodiceProdotto(g->currentIndex().row()), IDMedicoCorrente, this);
    dettaglio.exec();
}

bool SelezionaFarmaco(const QString &testo, qint64 *codiceProdotto, QString *nome, QWidget *parent)
{
    // The false argument tells Qt not to open the connection; the dialog takes it as it is.
    TfrmSelezionaFarmaco f(QSqlDatabase::database(TfrmDatiStile::cnFarmaci, false), TfrmSelezionaFarmaco::Modo::Selezione, testo,
                           parent);
    f.exec();
    // Closing without choosing leaves both outputs untouched.
    if (!f.SelezioneEffettuata())
        return false;
    // Either output pointer may be null when the caller does not want that value.
    if (codiceProdotto)
        *codiceProdotto = f.CodiceProdotto();
    if (nome)
        *nome = FormattaNomeFarmaco(f.Descrizione());
    return true;
}

void ApriProntuario(QWidget *parent)
{
    // Consultation starts with an empty name search.
    TfrmSelezionaFarmaco f(QSqlDatabase::database(TfrmDatiStile::cnFarmaci, false), TfrmSelezionaFarmaco::Modo::Consultazione,
                           QString(), parent);
    f.exec();
}
