/*
 * Runs the ICD-9-CM picker. The tree is built on first show from the chapters, and a node gets its
 * children only when first opened, by swapping a placeholder child for rows from CatalogoCIM. The
 * search page loads the whole catalogue once, on its first visit, into ModelloRicercaCIM, and
 * refilters on every change of word, mode or notes option. Seleziona takes the entry under the
 * cursor on whichever page is showing and closes the dialog only for a selectable diagnosis.
 * SelezionaCodiceCIM wraps all this for callers, and DescrizioneCodiceCIM turns a key into its
 * texts without any dialog.
 */
#include "modules/record/UPatologieCIM.h"
#include "ui_UPatologieCIM.h"

#include "data/UDatiStile.h"
#include "ui/Griglia.h"
#include "ui/MessaggioDialogo.h"
#include "core/UCommon.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>

namespace {
// Text of the dummy child that gives a node not yet loaded its expand arrow.
const QString segnaposto = QStringLiteral("@");

// A null node, or one without data, gives the default: ID 0, not selectable, no note.
TInfoNodo info(const QTreeWidgetItem *nodo)
{
    return nodo ? nodo->data(0, Qt::UserRole).value<TInfoNodo>() : TInfoNodo();
}

// Looks for ID among the top-level rows when padre is null, else among padre's children; nullptr
// when it is absent.
QTreeWidgetItem *figlioConID(QTreeWidget *albero, QTreeWidgetItem *padre, int ID)
{
    const int n = padre ? padre->childCount() : albero->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem *f = padre ? padre->child(i) : albero->topLevelItem(i);
        if (info(f).IDPatologia == ID)
            return f;
    }
    return nullptr;
}
}

TfrmPatologieCIM::TfrmPatologieCIM(QWidget *parent)
    : QDialog(parent), ui(new Ui::TfrmPatologieCIM), m_modello(new ModelloRicercaCIM(this))
{
    ui->setupUi(this);
    m_modello->ImpostaIcone(style()->standardIcon(QStyle::SP_DirClosedIcon), style()->standardIcon(QStyle::SP_FileIcon));
    ui->btSeleziona->setEnabled(false);

    connect(ui->tvPatologie, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *nodo) {
        nodo->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
        // Only the first opening finds the placeholder, so the children are loaded once.
        if (nodo->childCount() > 0 && nodo->child(0)->text(0) == segnaposto) {
            delete nodo->takeChild(0);
            caricaFigli(nodo);
        }
    });
    connect(ui->tvPatologie, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem *nodo) { nodo->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon)); });
    connect(ui->tvPatologie, &QTreeWidget::currentItemChanged, this, [this] { selezioneAlbero(); });
    connect(ui->pcPatologie, &QTabWidget::currentChanged, this, &TfrmPatologieCIM::paginaCambiata);

    connect(ui->edRicerca, &QLineEdit::textChanged, this, [this] { applicaFiltro(); });
    // Changing the mode or the notes option reruns the search only when there is a word; an edit
    // of the word itself always reruns it, even when the box is emptied.
    auto cambioOpzione = [this] {
        if (!ui->edRicerca->text().trimmed().isEmpty())
            applicaFiltro();
    };
    connect(ui->cbModoRicerca, &QComboBox::currentIndexChanged, this, cambioOpzione);
    connect(ui->cbCercaNote, &QCheckBox::toggled, this, cambioOpzione);

    connect(ui->btSeleziona, &QPushButton::clicked, this, &TfrmPatologieCIM::Seleziona);
    connect(ui->btAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmPatologieCIM::~TfrmPatologieCIM() { delete ui; }

void TfrmPatologieCIM::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Built on the first show only, so showing the dialog again keeps the tree as it was.
    if (m_costruito)
        return;
    m_costruito = true;
    for (const VoceCIM &capitolo : CatalogoCIM::Capitoli(DBStandards()))
        aggiungiNodo(nullptr, capitolo);
    ui->btSeleziona->setEnabled(false);
    posiziona(m_idIniziale);
    // Setting the text triggers applicaFiltro, which returns while the list is not ready; it is
    // the switch to the list page, through paginaCambiata, that prepares the list and filters with
    // this word.
    if (!m_ricercaIniziale.isEmpty()) {
        ui->edRicerca->setText(m_ricercaIniziale);
        ui->pcPatologie->setCurrentWidget(ui->tsLista);
        ui->edRicerca->setFocus();
    }
}

QTreeWidgetItem *TfrmPatologieCIM::aggiungiNodo(QTreeWidgetItem *padre, const VoceCIM &voce)
{
    auto *nodo = padre ? new QTreeWidgetItem(padre) : new QTreeWidgetItem(ui->tvPatologie);
    nodo->setText(0, CatalogoCIM::TestoNodo(voce));
    nodo->setData(0, Qt::UserRole, QVariant::fromValue(TInfoNodo{voce.ID, voce.Selezionabile(), voce.Note}));
    // Chapters always open; below them only rows with children do.
    if (voce.Livello() == 1 || voce.HaFigli) {
        nodo->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
        new QTreeWidgetItem(nodo, QStringList(segnaposto));
    } else {
        nodo->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    }
    return nodo;
}

void TfrmPatologieCIM::caricaFigli(QTreeWidgetItem *nodo)
{
    const auto voce = CatalogoCIM::Voce(DBStandards(), info(nodo).IDPatologia);
    // An entry that is not found leaves the node without children, since its placeholder is
    // already gone.
    if (!voce)
        return;
    for (const VoceCIM &figlio : CatalogoCIM::Figli(DBStandards(), *voce))
        aggiungiNodo(nodo, figlio);
}

void TfrmPatologieCIM::posiziona(int ID)
{
    const auto voce = ID > 0 ? CatalogoCIM::Voce(DBStandards(), ID) : std::nullopt;
    if (!voce)
        return;
    // Percorso gives the keys from the chapter down to the entry, and each is sought among the
    // children of the one before. Expanding a step loads its children through itemExpanded, which
    // the next step needs; the entry itself stays closed. A step not found stops without selecting
    // anything.
    const QList<int> percorso = CatalogoCIM::Percorso(*voce);
    QTreeWidgetItem *nodo = nullptr;
    for (int i = 0; i < percorso.size(); ++i) {
        QTreeWidgetItem *trovato = figlioConID(ui->tvPatologie, nodo, percorso.at(i));
        if (!trovato)
            return;
        nodo = trovato;
        if (i + 1 < percorso.size())
            nodo->setExpanded(true);
    }
    ui->tvPatologie->setCurrentItem(nodo);
    ui->tvPatologie->scrollToItem(nodo);
    ui->tvPatologie->setFocus();
}

void TfrmPatologieCIM::selezioneAlbero()
{
    const TInfoNodo i = info(ui->tvPatologie->currentItem());
    ui->mmNota->setPlainText(i.Nota);
    ui->btSeleziona->setEnabled(i.Selezionabile);
}

void TfrmPatologieCIM::paginaCambiata(int pagina)
{
    if (pagina == ui->pcPatologie->indexOf(ui->tsAlbero)) {
        selezioneAlbero();
        return;
    }
    // A catalogue that cannot be read leaves the page unfiltered; m_listaPronta stays false, so
    // the next visit tries again.
    if (!m_listaPronta && !preparaLista())
        return;
    applicaFiltro();
}

bool TfrmPatologieCIM::preparaLista()
{
    QString errore;
    auto catalogo = RicercaCIM::Condivisa(DBStandards(), &errore);
    if (!catalogo) {
        MessaggioDialogo(QStringLiteral("Impossibile leggere il catalogo ICD-9-CM: ") + errore, mtErrore, mbOK);
        return false;
    }
    m_modello->ImpostaCatalogo(std::move(catalogo));
    PreparaGriglia(ui->grLista, m_modello, [this] { Seleziona(); });
    // The catalogue has thousands of rows: its columns have widths of their own, the
    // notes taking what is left.
    QHeaderView *intestazione = ui->grLista->horizontalHeader();
    intestazione->setSectionResizeMode(QHeaderView::Interactive);
    intestazione->setSectionResizeMode(0, QHeaderView::Fixed);
    intestazione->setStretchLastSection(true);
    ui->grLista->verticalHeader()->setDefaultSectionSize(ui->grLista->fontMetrics().height() + 6);
    ui->grLista->setColumnWidth(0, 24);
    ui->grLista->setColumnWidth(1, 70);
    ui->grLista->setColumnWidth(2, 420);
    // Index 0 is the contains mode. Any change signal this sends is ignored by applicaFiltro,
    // because m_listaPronta is set only afterwards.
    ui->cbModoRicerca->setCurrentIndex(0);
    m_listaPronta = true;
    return true;
}

void TfrmPatologieCIM::applicaFiltro()
{
    if (!m_listaPronta)
        return;
    const auto modo = ui->cbModoRicerca->currentIndex() == 1 ? ModoRicercaCIM::IniziaPer : ModoRicercaCIM::Contiene;
    m_modello->ImpostaRisultati(m_modello->Catalogo()->Cerca(ui->edRicerca->text(), modo, ui->cbCercaNote->isChecked()));
    const int n = m_modello->rowCount();
    ui->lbRisultati->setText(QStringLiteral("Risultati ") + QString::number(n));
    // The first result becomes current, and Seleziona is enabled only when there is a result:
    // Risultati 0 disables it.
    if (n > 0)
        ui->grLista->setCurrentIndex(m_modello->index(0, 2));
    ui->btSeleziona->setEnabled(n > 0);
}

void TfrmPatologieCIM::Seleziona()
{
    std::optional<VoceCIM> voce;
    if (ui->pcPatologie->currentWidget() == ui->tsLista) {
        if (const VoceCIM *v = m_modello->VoceRiga(ui->grLista->currentIndex().row()))
            voce = *v;
    } else {
        const TInfoNodo i = info(ui->tvPatologie->currentItem());
        // From the tree, the entry is read afresh by key, and only for a node marked selectable.
        if (i.Selezionabile)
            voce = CatalogoCIM::Voce(DBStandards(), i.IDPatologia);
    }
    // Only diagnoses are ever chosen.
    if (!voce || !voce->Selezionabile())
        return;
    m_scelta = *voce;
    m_scelto = true;
    accept();
}

bool SelezionaCodiceCIM(int &ID, QString &codice, QString &descrizione, QWidget *parent, const QString &cerca)
{
    // Without a parent, the active window is used.
    TfrmPatologieCIM f(parent ? parent : QApplication::activeWindow());
    f.ImpostaIDIniziale(ID);
    f.ImpostaRicerca(cerca);
    return EseguiSelettore(f, ID, codice, descrizione);
}

bool DescrizioneCodiceCIM(int ID, QString &testo, QString &codice, QString &descrizione)
{
    testo.clear();
    codice.clear();
    descrizione.clear();
    const std::optional<VoceCIM> voce = CatalogoCIM::Voce(DBStandards(), ID);
    if (!voce)
        return false;
    testo = QLatin1Char(' ') + voce->Problema();
    codice = voce->Cod_CIM;
    descrizione = voce->Descrizione;
    return true;
}
