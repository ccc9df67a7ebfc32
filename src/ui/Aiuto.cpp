/*
 * Runs the program's help: a table maps topic numbers to HTML pages in resources, and a single
 * help window shows a contents tree next to a browser. Pages exist only when the configured help
 * file's name is one of the two known ones; otherwise PaginaArgomento answers an empty URL and
 * MostraArgomento reports an error. The window is tracked by a QPointer, is destroyed when closed,
 * and is created again on the next request. While a modal dialog runs, the window is reparented
 * under that dialog. Widgets carry a topic number as a property, which F1 finds by walking up from
 * the focused widget.
 */
#include "ui/Aiuto.h"

#include "ui/MessaggioDialogo.h"
#include "core/UGlobal.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The dynamic property that holds a widget's topic number. ImpostaArgomento sets it and
// ArgomentoDi reads it.
const char *const proprietaArgomento = "argomentoAiuto";
// The item data role that carries a contents entry's page URL. Section headers leave it unset.
const int ruoloPagina = Qt::UserRole + 1;

// The help files of the two editions; both are the pages shipped with the program.
struct FileAiuto
{
    const char *nome;
    const char *edizione;
};
const FileAiuto fileNoti[] = {{"VelmoraKestral.chm", "Velmora Kestral"},
                              {"VelmoraOrlanda.chm", "Velmora Orlanda"}};

// Set by ImpostaFile. When empty, File falls back to the current edition's name.
QString fileImpostato;

// Only the file name part is compared, without case, so a known name in any folder counts. The
// answer is nullptr otherwise, which leaves CartellaPagine empty and the help unavailable.
const FileAiuto *fileCorrente()
{
    const QString nome = QFileInfo(Aiuto::File()).fileName();
    for (const FileAiuto &f : fileNoti)
        if (nome.compare(QLatin1String(f.nome), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

class FinestraGuida : public QWidget
{
public:
    // WA_DeleteOnClose destroys the window when it is closed. The QPointer then becomes null and
    // MostraArgomento builds a new one.
    FinestraGuida()
    {
        setObjectName(QStringLiteral("frmAiuto"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowFlag(Qt::Window);
        setWindowTitle(Aiuto::TitoloFinestra());
        resize(900, 620);

        auto *pulsanti = new QHBoxLayout;
        auto pulsante = [&](const char *nome, const QString &testo, QStyle::StandardPixmap icona) {
            auto *b = new QToolButton;
            b->setObjectName(QLatin1String(nome));
            b->setText(testo);
            b->setIcon(style()->standardIcon(icona));
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            b->setAutoRaise(true);
            pulsanti->addWidget(b);
            return b;
        };
        auto *btIndietro = pulsante("btIndietro", QStringLiteral("Indietro"), QStyle::SP_ArrowBack);
        auto *btAvanti = pulsante("btAvanti", QStringLiteral("Avanti"), QStyle::SP_ArrowForward);
        auto *btSommario = pulsante("btSommario", QStringLiteral("Sommario"), QStyle::SP_DirHomeIcon);
        pulsanti->addStretch();

        m_sommario = new QTreeWidget;
        m_sommario->setObjectName(QStringLiteral("tvSommario"));
        m_sommario->header()->hide();
        QTreeWidgetItem *sezione = nullptr;
        // A new section item starts only when the section name differs from the previous entry. A
        // section's topics must therefore stay together in the table, or the section shows up
        // twice.
        for (const Aiuto::Argomento &a : Aiuto::Argomenti()) {
            const QString nomeSezione = QString::fromUtf8(a.sezione);
            if (!sezione || sezione->text(0) != nomeSezione) {
                sezione = new QTreeWidgetItem(m_sommario, {nomeSezione});
                sezione->setExpanded(true);
            }
            auto *voce = new QTreeWidgetItem(sezione, {QString::fromUtf8(a.titolo)});
            voce->setData(0, ruoloPagina, Aiuto::PaginaArgomento(a.numero));
        }

        m_pagina = new QTextBrowser;
        m_pagina->setObjectName(QStringLiteral("tbPagina"));
        m_pagina->setOpenExternalLinks(true);

        auto *divisore = new QSplitter;
        divisore->addWidget(m_sommario);
        divisore->addWidget(m_pagina);
        divisore->setStretchFactor(1, 1);
        divisore->setSizes({280, 620});

        auto *layout = new QVBoxLayout(this);
        layout->addLayout(pulsanti);
        layout->addWidget(divisore, 1);

        // Both buttons start disabled. The browser's backwardAvailable and forwardAvailable
        // signals enable them once there is history.
        btIndietro->setEnabled(false);
        btAvanti->setEnabled(false);
        connect(btIndietro, &QToolButton::clicked, m_pagina, &QTextBrowser::backward);
        connect(btAvanti, &QToolButton::clicked, m_pagina, &QTextBrowser::forward);
        connect(btSommario, &QToolButton::clicked, this,
                [this] { Vai(Aiuto::PaginaArgomento(Aiuto::ArgomentoSommario)); });
        connect(m_pagina, &QTextBrowser::backwardAvailable, btIndietro, &QToolButton::setEnabled);
        connect(m_pagina, &QTextBrowser::forwardAvailable, btAvanti, &QToolButton::setEnabled);
        // Section headers carry no URL, so clicking them does nothing, and clicking the page
        // already shown does not reload it.
        connect(m_sommario, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *voce) {
            const QUrl pagina = voce->data(0, ruoloPagina).toUrl();
            if (pagina.isValid() && pagina != m_pagina->source())
                Vai(pagina);
        });
        // Keeps the tree selection in step with links followed inside the pages.
        connect(m_pagina, &QTextBrowser::sourceChanged, this, &FinestraGuida::segnaNelSommario);
    }

    void Vai(const QUrl &pagina) { m_pagina->setSource(pagina); }

private:
    // The fragment is removed because the tree's URLs have none. The first matching entry is
    // selected, and a page not in the tree leaves the selection as it was.
    void segnaNelSommario(const QUrl &pagina)
    {
        QUrl senzaAncora = pagina;
        senzaAncora.setFragment({});
        for (QTreeWidgetItemIterator it(m_sommario); *it; ++it)
            if ((*it)->data(0, ruoloPagina).toUrl() == senzaAncora) {
                m_sommario->setCurrentItem(*it);
                return;
            }
    }

    QTreeWidget *m_sommario;
    QTextBrowser *m_pagina;
};

QPointer<FinestraGuida> finestra;

// A window shown while a modal dialog runs would be blocked by it: the help window
// then lives inside the dialog and moves out again when the dialog is done.
void poniSotto(QWidget *padre)
{
    // The caller must have created the window. Reparenting under the same parent is skipped, which
    // also avoids a second finished connection.
    if (finestra->parentWidget() == padre)
        return;
    const QRect geometria = finestra->geometry();
    // Qt hides a widget when its parent changes, and the move may shift it. The geometry is saved
    // beforehand and restored, and callers show the window again.
    finestra->setParent(padre, Qt::Window);
    finestra->setGeometry(geometria);
    if (auto *dialogo = qobject_cast<QDialog *>(padre))
        QObject::connect(dialogo, &QDialog::finished, finestra, [dialogo] {
            // Acts only if the window still exists, is still under this dialog and is visible. A
            // window closed meanwhile or moved elsewhere is left alone.
            if (finestra && finestra->parentWidget() == dialogo && finestra->isVisible()) {
                poniSotto(nullptr);
                finestra->show();
            }
        });
}
}

namespace Aiuto {

// Each entry gives the number, page, title and section. Numbers are in no order, and lookup scans
// the table.
const QList<Argomento> &Argomenti()
{
    static const QList<Argomento> tabella = {
        {38, "sommario.html", "Sommario", "Generale"},
        {28, "finestra_principale.html", "La finestra principale", "Generale"},
        {30, "gestione_pazienti.html", "Gestione pazienti", "Pazienti"},
        {4, "anagrafe.html", "Anagrafe del paziente", "Pazienti"},
        {26, "esenzioni.html", "Esenzioni", "Pazienti"},
        {32, "importa_asl.html", "Importazione dal Disco ASL", "Pazienti"},
        {12, "anamnesi_remota.html", "Anamnesi patologica remota", "Cartella clinica"},
        {8, "anamnesi_fisiologica.html", "Anamnesi fisiologica generale", "Cartella clinica"},
        {5, "anamnesi_abitudini.html", "Anamnesi abitudini di vita", "Cartella clinica"},
        {13, "anamnesi_sportiva.html", "Anamnesi sportiva", "Cartella clinica"},
        {9, "anamnesi_ginecologica.html", "Anamnesi ginecologica-ostetrica", "Cartella clinica"},
        {10, "anamnesi_handicap.html", "Anamnesi handicap", "Cartella clinica"},
        {11, "anamnesi_lavorativa.html", "Anamnesi lavorativa", "Cartella clinica"},
        {6, "anamnesi_allergologica.html", "Anamnesi allergologica", "Cartella clinica"},
        {7, "anamnesi_familiare.html", "Anamnesi familiare", "Cartella clinica"},
        {71, "problemi.html", "Problemi del paziente", "Cartella clinica"},
        {70, "visite.html", "Visite", "Cartella clinica"},
        {66, "vaccinazioni.html", "Vaccinazioni", "Cartella clinica"},
        {21, "somministrazioni.html", "Dati della vaccinazione e somministrazioni", "Cartella clinica"},
        {60, "stampa_cartella.html", "Stampa della cartella clinica", "Cartella clinica"},
        {1, "acquisizione_multimediale.html", "Acquisizione di elementi multimediali", "Esami e immagini"},
        {24, "modifica_immagine.html", "Modifica delle immagini", "Esami e immagini"},
        {2, "registrazione_video.html", "Registrazione video", "Esami e immagini"},
        {72, "terapie.html", "Terapie", "Farmaci"},
        {73, "prontuario.html", "Prontuario farmaci", "Farmaci"},
        {74, "certificati_vari.html", "Certificati e documenti vari", "Certificati"},
        {61, "certificati.html", "Certificati INAIL e INPS", "Certificati"},
        {29, "appuntamenti.html", "Gestione appuntamenti", "Studio"},
        {46, "impostazioni_appuntamenti.html", "Personalizzazione degli appuntamenti", "Studio"},
        {55, "scadenze.html", "Scadenze del paziente", "Studio"},
        {49, "preferenze.html", "Preferenze", "Impostazioni"},
        {20, "dati_medico.html", "Dati del medico", "Impostazioni"},
        {48, "personalizzazione_tabelle.html", "Personalizzazione tabelle", "Impostazioni"},
        {75, "backup.html", "Backup e ripristino", "Archivio"},
    };
    return tabella;
}

// Returns the first entry with that number, or nullptr when none has it.
const Argomento *CercaArgomento(int numero)
{
    for (const Argomento &a : Argomenti())
        if (a.numero == numero)
            return &a;
    return nullptr;
}

// Also installs the hook through which message dialogs open a topic, and retitles a window that is
// already open.
void ImpostaFile(const QString &file)
{
    fileImpostato = file;
    Messaggi::ApriAiuto = [](int argomento) { MostraArgomento(argomento); };
    if (finestra)
        finestra->setWindowTitle(TitoloFinestra());
}

QString NomeFileEdizione() { return QLatin1String(fileNoti[EdizioneOrlanda() ? 1 : 0].nome); }

QString File() { return fileImpostato.isEmpty() ? NomeFileEdizione() : fileImpostato; }

// All pages come from the ":/help" resource folder. The folder is empty when the help file is not
// a known one.
QString CartellaPagine() { return fileCorrente() ? QStringLiteral(":/help") : QString(); }

QString TitoloFinestra()
{
    const FileAiuto *f = fileCorrente();
    return QStringLiteral("Guida di ") + (f ? QLatin1String(f->edizione) : NomeEdizione());
}

// An unknown number falls back to the contents topic, which must be in the table. Number 4 gives
// "qrc" + ":/help" + "/" + "anagrafe.html", that is "qrc:/help/anagrafe.html".
QUrl PaginaArgomento(int numero)
{
    const QString cartella = CartellaPagine();
    if (cartella.isEmpty())
        return {};
    const Argomento *a = CercaArgomento(numero);
    if (!a)
        a = CercaArgomento(ArgomentoSommario);
    return QUrl(QStringLiteral("qrc") + cartella + QLatin1Char('/') + QLatin1String(a->pagina));
}

bool MostraArgomento(int numero)
{
    const QUrl pagina = PaginaArgomento(numero);
    if (pagina.isEmpty()) {
        MessaggioDialogo(QStringLiteral("Impossibile aprire la guida \"%1\".").arg(File()), mtErrore, mbOK);
        return false;
    }
    if (!finestra)
        finestra = new FinestraGuida;
    // With no modal dialog active this passes nullptr, which moves the window back to top level
    // before it is shown.
    poniSotto(QApplication::activeModalWidget());
    finestra->Vai(pagina);
    finestra->show();
    finestra->raise();
    finestra->activateWindow();
    return true;
}

// Null while no help window exists.
QWidget *FinestraAiuto() { return finestra; }

// Every widget gets the property, but only a window gets an F1 shortcut, and only once: an
// existing "scAiuto" child stops a second one being added.
void ImpostaArgomento(QWidget *w, int numero)
{
    w->setProperty(proprietaArgomento, numero);
    // In the main window F1 belongs to its own action; a separate window gets its own key.
    if (!w->isWindow() || w->findChild<QShortcut *>(QStringLiteral("scAiuto"), Qt::FindDirectChildrenOnly))
        return;
    auto *f1 = new QShortcut(QKeySequence::HelpContents, w);
    f1->setObjectName(QStringLiteral("scAiuto"));
    // The focused widget's chain is tried first, then the window's own topic. If both give 0,
    // PaginaArgomento falls back to the contents.
    QObject::connect(f1, &QShortcut::activated, w, [w] {
        const int argomento = ArgomentoDi(QApplication::focusWidget());
        MostraArgomento(argomento > 0 ? argomento : ArgomentoDi(w));
    });
}

// Walks up the parents, and the first positive topic wins. It answers 0 when none is set or when w
// is null.
int ArgomentoDi(const QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        const int n = w->property(proprietaArgomento).toInt();
        if (n > 0)
            return n;
    }
    return 0;
}
}
