/*
 * Dialog that shows the templates' folder as a tree and drives the Certificati functions from its
 * menus and buttons. Every tree node keeps its absolute path and whether it is a folder in two
 * item roles; selection, enabling and every file operation read them, and after any change
 * Aggiorna rebuilds the tree and keeps the selection by path. Opening a template starts the word
 * processor and a timer that waits for it to end before rebuilding. Renaming happens in place
 * through itemChanged, guarded by m_riempimento while the tree is filled.
 */
#include "modules/documents/UCertificatiVari.h"

#include "ui/Aiuto.h"
#include "core/UGlobal.h"
#include "modules/documents/Certificati.h"
#include "modules/documents/URichiestaCampiNonStandard.h"
#include "modules/documents/WordProcessor.h"
#include "ui/AperturaForm.h"
#include "ui/MessaggioDialogo.h"
#include "ui/PazienteCorrente.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Item role holding the node's absolute path, compared as a string by Seleziona.
constexpr int ruoloPercorso = Qt::UserRole;
// Item role telling a folder (true) from a template (false); the root is a folder too.
constexpr int ruoloCartella = Qt::UserRole + 1;

// One node per folder and template below cartella, folders first, by name.
void riempi(QTreeWidgetItem *nodo, const QString &cartella)
{
    // Every folder is listed, empty or not; among files only .rvf ones, in any letter case, become
    // nodes.
    const QFileInfoList voci = QDir(cartella).entryInfoList(
        {QStringLiteral("*")}, QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot,
        QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &voce : voci) {
        if (voce.isFile() && voce.suffix().compare(QLatin1String("rvf"), Qt::CaseInsensitive) != 0)
            continue;
        // A template by its name: the extension is the program's business.
        auto *figlio = new QTreeWidgetItem(nodo, {voce.isDir() ? voce.fileName() : voce.completeBaseName()});
        // The stored path is passed unchanged to Certificati and to the word processor.
        figlio->setData(0, ruoloPercorso, voce.absoluteFilePath());
        figlio->setData(0, ruoloCartella, voce.isDir());
        // Editable, but the tree has no edit triggers: only rinomina opens the editor on a node.
        figlio->setFlags(figlio->flags() | Qt::ItemIsEditable);
        if (voce.isDir())
            riempi(figlio, voce.absoluteFilePath());
    }
}
}

TfrmCertificatiVari::TfrmCertificatiVari(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCertificatiVari"));
    Aiuto::ImpostaArgomento(this, 74);
    setWindowTitle(QStringLiteral("Certificati e Documenti Vari"));

    auto *barra = new QMenuBar(this);
    QMenu *modelli = barra->addMenu(QStringLiteral("Modelli"));
    modelli->setObjectName(QStringLiteral("mnModelli"));
    m_acCompila = azione("acCompila", QStringLiteral("Compila"), &TfrmCertificatiVari::compila);
    m_acApri = azione("acApri", QStringLiteral("Apri"), &TfrmCertificatiVari::apriModello);
    m_acNuovo = azione("acNuovoModello", QStringLiteral("Nuovo"), &TfrmCertificatiVari::nuovoModello);
    m_acElimina = azione("acEliminaModello", QStringLiteral("Elimina"), &TfrmCertificatiVari::eliminaModello);
    m_acRinomina = azione("acRinominaModello", QStringLiteral("Rinomina"), &TfrmCertificatiVari::rinomina);
    modelli->addActions({m_acCompila, m_acApri, m_acNuovo, m_acElimina, m_acRinomina});
    QMenu *categorie = barra->addMenu(QStringLiteral("Categorie"));
    categorie->setObjectName(QStringLiteral("mnCategorie"));
    m_acNuovaCategoria = azione("acNuovaCategoria", QStringLiteral("Nuova"), &TfrmCertificatiVari::nuovaCategoria);
    m_acRinominaCategoria = azione("acRinominaCategoria", QStringLiteral("Rinomina"), &TfrmCertificatiVari::rinomina);
    m_acEliminaCategoria = azione("acEliminaCategoria", QStringLiteral("Elimina"), &TfrmCertificatiVari::eliminaCategoria);
    categorie->addActions({m_acNuovaCategoria, m_acRinominaCategoria, m_acEliminaCategoria});

    m_albero = new QTreeWidget(this);
    m_albero->setObjectName(QStringLiteral("tvModelli"));
    m_albero->setHeaderHidden(true);
    m_albero->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_albero, &QTreeWidget::currentItemChanged, this, [this] { aggiornaStato(); });
    // A double click on a folder only expands it; on a template it compiles.
    connect(m_albero, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (fileSelezionato())
            compila();
    });
    // itemChanged also fires while nodes are filled; rinominato filters those out.
    connect(m_albero, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *nodo) { rinominato(nodo); });

    m_compila = new QPushButton(QStringLiteral("Compila"), this);
    m_compila->setObjectName(QStringLiteral("btCompila"));
    connect(m_compila, &QPushButton::clicked, this, &TfrmCertificatiVari::compila);
    m_apri = new QPushButton(QStringLiteral("Apri modello"), this);
    m_apri->setObjectName(QStringLiteral("btApriModello"));
    connect(m_apri, &QPushButton::clicked, this, &TfrmCertificatiVari::apriModello);
    auto *chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    chiudi->setObjectName(QStringLiteral("btChiudi"));
    connect(chiudi, &QPushButton::clicked, this, &QDialog::accept);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(m_compila);
    pulsanti->addWidget(m_apri);
    pulsanti->addStretch();
    pulsanti->addWidget(chiudi);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(barra);
    layout->addWidget(m_albero);
    layout->addLayout(pulsanti);

    // The word processor is looked for 3 seconds after it started, then twice a second.
    m_controllo.setObjectName(QStringLiteral("tmControllo"));
    connect(&m_controllo, &QTimer::timeout, this, &TfrmCertificatiVari::controllaEditor);
    // The tree is filled once before the dialog is shown.
    Aggiorna();
}

QAction *TfrmCertificatiVari::azione(const char *nome, const QString &testo, void (TfrmCertificatiVari::*esegui)())
{
    // The action is owned by the dialog, so it is destroyed with it.
    auto *a = new QAction(testo, this);
    a->setObjectName(QLatin1String(nome));
    connect(a, &QAction::triggered, this, esegui);
    return a;
}

void TfrmCertificatiVari::Mostra(QWidget *parent)
{
    // Nothing opens without a selected patient, since compiling files the document under that
    // patient.
    if (!ControllaSelezionePaziente())
        return;
    TfrmCertificatiVari form(parent);
    // Room for the caption and for template names as long as "Certificato sportivo non agonistico".
    form.resize(form.sizeHint().expandedTo(QSize(560, 460)));
    ApriForm(&form);
    form.exec();
    ChiudiForm(&form);
}

void TfrmCertificatiVari::Aggiorna()
{
    // The path selected before the rebuild, so the same node can be selected again afterwards.
    const QString prima = Selezionato();
    // Set while nodes are created, so the itemChanged signals raised by setData reach rinominato
    // and are ignored.
    m_riempimento = true;
    m_albero->clear();
    // The root is labelled "Certificati" whatever the folder's name; the actions that rename or
    // delete check for a parent, so it is never touched.
    auto *radice = new QTreeWidgetItem(m_albero, {QStringLiteral("Certificati")});
    radice->setData(0, ruoloPercorso, QDir::cleanPath(CartellaCertificati()));
    radice->setData(0, ruoloCartella, true);
    riempi(radice, CartellaCertificati());
    radice->setExpanded(true);
    m_riempimento = false;
    // A selection that vanished, e.g. a deleted template, falls back to the root.
    if (prima.isEmpty() || !Seleziona(prima))
        m_albero->setCurrentItem(radice);
    aggiornaStato();
}

QString TfrmCertificatiVari::Selezionato() const
{
    const QTreeWidgetItem *nodo = m_albero->currentItem();
    return nodo ? nodo->data(0, ruoloPercorso).toString() : QString();
}

bool TfrmCertificatiVari::Seleziona(const QString &percorso)
{
    // Cleaned and absolute like the nodes' paths, so a path built by concatenation still matches.
    const QString cercato = QDir::cleanPath(QFileInfo(percorso).absoluteFilePath());
    for (QTreeWidgetItemIterator it(m_albero); *it; ++it)
        if ((*it)->data(0, ruoloPercorso).toString() == cercato) {
            // Every ancestor is expanded so the selected node is visible.
            for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
                p->setExpanded(true);
            m_albero->setCurrentItem(*it);
            return true;
        }
    return false;
}

bool TfrmCertificatiVari::fileSelezionato() const
{
    const QTreeWidgetItem *nodo = m_albero->currentItem();
    return nodo && !nodo->data(0, ruoloCartella).toBool();
}

bool TfrmCertificatiVari::categoriaSelezionata() const
{
    const QTreeWidgetItem *nodo = m_albero->currentItem();
    // A parent is required: the root folder is not a category that can be renamed or removed.
    return nodo && nodo->parent() && nodo->data(0, ruoloCartella).toBool();
}

QString TfrmCertificatiVari::cartellaSelezionata() const
{
    const QTreeWidgetItem *nodo = m_albero->currentItem();
    if (!nodo)
        return CartellaCertificati();
    // For a template, its own folder; with no current node, the root. New templates and categories
    // are made there.
    return nodo->data(0, ruoloCartella).toBool() ? Selezionato() : QFileInfo(Selezionato()).absolutePath();
}

void TfrmCertificatiVari::aggiornaStato()
{
    const bool file = fileSelezionato();
    // setProperty reaches the enabled property of both buttons and actions through one loop.
    for (QObject *o : std::initializer_list<QObject *>{m_compila, m_apri, m_acCompila, m_acApri, m_acElimina, m_acRinomina})
        o->setProperty("enabled", file);
    m_acRinominaCategoria->setEnabled(categoriaSelezionata());
    m_acEliminaCategoria->setEnabled(categoriaSelezionata());
}

void TfrmCertificatiVari::compila()
{
    if (!fileSelezionato())
        return;
    const auto chiedi = [this](const QString &nome, QList<TCampoNonStandard> &campi) {
        return TfrmRichiestaCampiNonStandard::Esegui(nome, campi, this);
    };
    QString errore, documento;
    const Certificati::Esito esito = Certificati::Compila(Selezionato(), chiedi, &errore, &documento);
    // A document kept (even when the word processor could not start) is in the diary now.
    if (!documento.isEmpty())
        RicaricaDiarioClinico();
    // Annullato shows nothing; only Errore reaches the user.
    if (esito == Certificati::Esito::Errore)
        MessaggioDialogo(errore, mtErrore, mbOK);
}

void TfrmCertificatiVari::avviaEditor(const QString &file)
{
    QString errore;
    qint64 pid = 0;
    // The process id is kept so controllaEditor can tell when the editor has been closed.
    if (!WordProcessor::Avvia(file, &pid, &errore)) {
        MessaggioDialogo(errore, mtErrore, mbOK);
        return;
    }
    m_editor = pid;
    // A first wait of three seconds, shortened to half a second from the first check on.
    m_controllo.start(3000);
}

void TfrmCertificatiVari::controllaEditor()
{
    // Each tick sets the interval again; only the first tick changes it.
    m_controllo.setInterval(500);
    if (WordProcessor::ProcessoAttivo(m_editor))
        return;
    m_controllo.stop();
    m_editor = 0;
    // The editor may have saved or created templates, so the tree is read again.
    Aggiorna();
}

void TfrmCertificatiVari::apriModello()
{
    if (fileSelezionato())
        avviaEditor(Selezionato());
}

void TfrmCertificatiVari::nuovoModello()
{
    // The path need not exist yet; the new template appears in the tree only if the editor saves
    // it there, once it closes.
    avviaEditor(cartellaSelezionata() + QStringLiteral("/Nuovo certificato.rvf"));
}

void TfrmCertificatiVari::eliminaModello()
{
    if (!fileSelezionato()
        || MessaggioDialogo(QStringLiteral("Sei sicuro di voler eliminare il modello selezionato ?"), mtConferma, mbYesNo)
               != mrYes)
        return;
    // The path comes from the tree built earlier, so it is checked against the templates' folder
    // again before removal.
    if (!Certificati::NellaCartellaModelli(Selezionato()) || !QFile::remove(Selezionato())) {
        MessaggioDialogo(QStringLiteral("Impossibile eliminare il modello selezionato."), mtErrore, mbOK);
        return;
    }
    Aggiorna();
}

void TfrmCertificatiVari::rinomina()
{
    QTreeWidgetItem *nodo = m_albero->currentItem();
    // The root cannot be renamed; the edit ends in itemChanged, handled by rinominato.
    if (nodo && nodo->parent())
        m_albero->editItem(nodo);
}

void TfrmCertificatiVari::rinominato(QTreeWidgetItem *nodo)
{
    if (m_riempimento || !nodo->parent())
        return;
    const QString percorso = nodo->data(0, ruoloPercorso).toString();
    const QString nome = nodo->text(0).trimmed();
    const bool cartella = nodo->data(0, ruoloCartella).toBool();
    // A name equal to the current one, compared without the .rvf suffix for templates, does
    // nothing.
    if (nome == (cartella ? QFileInfo(percorso).fileName() : QFileInfo(percorso).completeBaseName()))
        return;
    // On failure nuovo keeps the old path, so the rebuilt tree selects the unchanged node and
    // shows its old name again.
    QString nuovo = percorso;
    if (!Certificati::Rinomina(percorso, nome, &nuovo))
        MessaggioDialogo(cartella ? QStringLiteral("Il nome della cartella non è valido")
                                  : QStringLiteral("Il nome del modello non è valido"),
                         mtErrore, mbOK);
    // Later, not inside the tree's own signal: the node is rebuilt.
    QMetaObject::invokeMethod(this, [this, nuovo] {
        Aggiorna();
        Seleziona(nuovo);
    }, Qt::QueuedConnection);
}

void TfrmCertificatiVari::nuovaCategoria()
{
    QInputDialog domanda(this);
    domanda.setObjectName(QStringLiteral("dlgNomeCategoria"));
    domanda.setWindowTitle(QStringLiteral("Categoria"));
    domanda.setLabelText(QStringLiteral("Nome della categoria"));
    domanda.setOkButtonText(QStringLiteral("OK"));
    domanda.setCancelButtonText(QStringLiteral("Annulla"));
    if (domanda.exec() != QDialog::Accepted)
        return;
    // Trimmed here, so blanks typed around the name do not make NomeValido refuse it.
    const QString nome = domanda.textValue().trimmed();
    if (!Certificati::CreaCategoria(cartellaSelezionata(), nome)) {
        MessaggioDialogo(QStringLiteral("Il nome della cartella non è valido"), mtErrore, mbOK);
        return;
    }
    // The same folder passed to CreaCategoria, read again before Aggiorna changes the selection.
    const QString nuova = cartellaSelezionata() + QLatin1Char('/') + nome;
    Aggiorna();
    Seleziona(nuova);
}

void TfrmCertificatiVari::eliminaCategoria()
{
    if (!categoriaSelezionata()
        || MessaggioDialogo(QStringLiteral("Sei sicuro di voler eliminare la categoria selezionata ?"), mtConferma,
                            mbYesNo)
               != mrYes)
        return;
    // Refused for a folder that still holds anything, since only an empty one can be removed.
    if (!Certificati::EliminaCategoria(Selezionato())) {
        MessaggioDialogo(QStringLiteral("Impossibile eliminare la cartella. Assicurarsi che non contenga documenti."),
                         mtErrore, mbOK);
        return;
    }
    Aggiorna();
}
