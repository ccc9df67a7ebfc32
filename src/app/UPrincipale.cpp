/*
 * Builds and runs the main window: an MDI area in the centre, a fixed left dock with three
 * navigation trees, menus, a toolbar and a status bar of patient panels. The trees hold the record
 * sections, the diary of events grouped by date, and the current problems. The commands of
 * creaAzioni are named QActions created disabled; modules enable them through CollegaAzione and
 * register openers for sections, diary events and problems, which tree clicks reach through
 * signals. The start sequence runs once from the first show, and three single-shot timers,
 * suspendable in nested pairs, drive the patients list, appointment reminders and deadline checks.
 */
#include "app/UPrincipale.h"

#include "app/Avvio.h"
#include "app/UArchivioMancante.h"
#include "data/AvvisiAppuntamenti.h"
#include "data/MedicoCorrente.h"
#include "data/PazienteAperto.h"
#include "ui/Archivio.h"
#include "core/Orologio.h"
#include "core/UCommon.h"
#include "ui/PazienteCorrente.h"
#include "ui/Servizi.h"
#include "ui/Aiuto.h"
#include "ui/BarraNavigazione.h"
#include "ui/CampiCollegati.h"
#include "ui/MessaggioDialogo.h"
#include "app/Moduli.h"
#include "app/UAbout.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "app/UIntro.h"
#include "app/UTips.h"
#include "data/OperazioniInterrotte.h"
#include "data/UDatiStile.h"
#include "modules/users/UDatiMedico.h"
#include "modules/users/UGestioneUtenti.h"
#include "modules/users/UImpostazioni.h"
#include "modules/users/ULogin.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSessionManager>
#include <QSqlQuery>
#include <QUrl>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <memory>

// Set by the constructor and cleared by the destructor only while it still points at this window.
TfrmPrincipale *frmPrincipale = nullptr;
// Off by default: showEvent starts Avvia only when this has been set before the window is first
// shown.
bool TfrmPrincipale::AvvioAlPrimoShow = false;

namespace {
// Indices of the navigation groups, in the order creaNavigazione adds them.
enum { GruppoCartella = 0, GruppoDiario = 1, GruppoProblemi = 2 };

// Clicks on the navigation trees act only on a node's caption (picture and text):
// a click on the empty rest of a row, right of the caption, is not a click on the
// node. The branch arrows left of the caption keep working.
class SoloSuDidascalia : public QObject
{
public:
    explicit SoloSuDidascalia(QTreeWidget *albero) : QObject(albero), m_albero(albero)
    {
        // The filter sits on the viewport, where the rows' mouse events arrive; the tree owns it
        // as its QObject parent.
        albero->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *e) override
    {
        const auto tipo = e->type();
        // Other events, keyboard ones included, pass through untouched.
        if (tipo != QEvent::MouseButtonPress && tipo != QEvent::MouseButtonRelease && tipo != QEvent::MouseButtonDblClick)
            return false;
        const QPoint p = static_cast<QMouseEvent *>(e)->position().toPoint();
        const QTreeWidgetItem *nodo = m_albero->itemAt(p);
        // Returning true swallows the event. Example: with a caption ending at x = 120, a press at
        // x = 100 goes through and one at x = 200 is eaten; a press below the last row finds no
        // item and passes.
        return nodo && p.x() > FineDidascalia(m_albero, nodo);
    }

private:
    QTreeWidget *m_albero;
};
}

// Estimates where a node's caption ends, in viewport coordinates: the row's left edge plus the
// text width, 8 pixels of margin and, with an icon, the icon width and 4 more. A 60-pixel text
// with a 16-pixel icon on a row starting at 20 ends at 20 + 60 + 8 + 16 + 4 = 108.
int FineDidascalia(const QTreeWidget *albero, const QTreeWidgetItem *nodo)
{
    const QRect r = albero->visualItemRect(nodo);
    int larghezza = albero->fontMetrics().horizontalAdvance(nodo->text(0)) + 8;
    if (!nodo->icon(0).isNull())
        larghezza += albero->iconSize().isValid() ? albero->iconSize().width() + 4
                                                  : albero->style()->pixelMetric(QStyle::PM_SmallIconSize) + 4;
    return r.left() + larghezza;
}

// Maps a tree caption back to its section, whatever shortcut suffix it has or short caption
// AdattaAlloSchermo gave it. "Anagrafe (Ctrl+A)" cuts to "Anagrafe" and matches exactly.
// "Richieste ed Accert. (Ctrl+R)" matches nothing exactly and is caught by its "Rich" start, and
// "Gin.-Ostetrica" by containing "Ostetrica". "Anamnesi" gives Nessuna.
VoceCartella VoceDaDidascalia(const QString &didascalia)
{
    // The caption before its first "(" names the node; a few match by their start.
    const QString nome = didascalia.section(QLatin1Char('('), 0, 0).trimmed();
    static const QList<QPair<QString, VoceCartella>> esatti = {
        {QStringLiteral("Anagrafe"), VoceCartella::Anagrafe},
        {QStringLiteral("Generale"), VoceCartella::Generale},
        {QStringLiteral("Familiare"), VoceCartella::Familiare},
        {QStringLiteral("Lavorativa"), VoceCartella::Lavorativa},
        {QStringLiteral("Abitudini"), VoceCartella::Abitudini},
        {QStringLiteral("Sportiva"), VoceCartella::Sportiva},
        {QStringLiteral("Handicap"), VoceCartella::Handicap},
        {QStringLiteral("Visite"), VoceCartella::Visite},
        {QStringLiteral("Terapie"), VoceCartella::Terapie},
        {QStringLiteral("Allergologica"), VoceCartella::Allergologica},
        {QStringLiteral("Ricetta Libera"), VoceCartella::RicettaLibera},
        {QStringLiteral("Documenti"), VoceCartella::Documenti},
        {QStringLiteral("Problemi"), VoceCartella::Problemi},
        {QStringLiteral("Vaccinazioni"), VoceCartella::Vaccinazioni},
        {QStringLiteral("Prontuario Farmaci"), VoceCartella::Prontuario}};
    for (const auto &e : esatti)
        if (nome == e.first)
            return e.second;
    // The prefix tests look at the whole caption, not at the cut name, so "Esenzioni (3)" still
    // matches.
    if (didascalia.startsWith(QLatin1String("Patol")))
        return VoceCartella::PatologicaRemota;
    if (didascalia.startsWith(QLatin1String("Esenzioni")))
        return VoceCartella::Esenzioni;
    if (didascalia.startsWith(QLatin1String("Rich")))
        return VoceCartella::Richieste;
    if (didascalia.contains(QLatin1String("Ostetrica")))
        return VoceCartella::GinecOstetrica;
    return VoceCartella::Nessuna;
}

// Only the exact widths 800 and 1024, and anything wider, have a rule; other widths, such as 900,
// give 0, which leaves the dock as it is.
int LarghezzaNavigazionePerSchermo(int larghezzaSchermo)
{
    if (larghezzaSchermo == 800)
        return 195;
    if (larghezzaSchermo == 1024)
        return 230;
    if (larghezzaSchermo > 1024)
        return 270;
    return 0;
}

namespace {
// The navigation bar's width, kept among the sizes of the windows.
const QString nomeLarghezzaNavigazione = QStringLiteral("BarraNavigazione");
}

// Screens taller than 768 pixels get 100, others 68, the height creaNavigazione starts with.
int AltezzaProblemiPerSchermo(int altezzaSchermo) { return altezzaSchermo > 768 ? 100 : 68; }

TfrmPrincipale::TfrmPrincipale(QWidget *parent)
    : QMainWindow(parent), m_area(new QMdiArea(this)), m_timerPazienti(new QTimer(this)),
      m_timerAppuntamenti(new QTimer(this)), m_timerScadenze(new QTimer(this))
{
    // Set before the menus and modules are built, so anything they run that looks up the main
    // window already finds this one.
    frmPrincipale = this;
    RegistraFinestraPrincipale(this);
    setObjectName(QStringLiteral("frmPrincipale"));
    m_area->setObjectName(QStringLiteral("AreaMDI"));
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_area);

    m_timerPazienti->setObjectName(QStringLiteral("TimerGestionePazienti"));
    // Each timer is single-shot. The patients timer fires once, 100 ms after Avvia starts it. The
    // appointments timer rearms itself in its handler every 30 s, and the deadline timer fires 300
    // ms after each ArmaControlloScadenze.
    m_timerPazienti->setInterval(100);
    m_timerAppuntamenti->setObjectName(QStringLiteral("TimerAppuntamenti"));
    m_timerAppuntamenti->setInterval(30000);
    m_timerScadenze->setObjectName(QStringLiteral("TimerScadenze"));
    m_timerScadenze->setInterval(300);
    for (QTimer *t : {m_timerPazienti, m_timerAppuntamenti, m_timerScadenze})
        t->setSingleShot(true);

    // Order matters: the menus and the toolbar look the actions up by name, so creaAzioni comes
    // first, and the trees must exist before SvuotaAlberiPaziente clears them.
    creaAzioni();
    creaMenu();
    creaBarraStrumenti();
    creaNavigazione();
    creaBarraStato();
    CostruisciMenuPlugin();
    SvuotaAlberiPaziente();
    collegaAzioni();
    // Modules bind their actions and register their openers after the built-in bindings of
    // collegaAzioni.
    RegistraModuli(this);
    connect(m_timerPazienti, &QTimer::timeout, this, &TfrmPrincipale::tickTimerPazienti);
    connect(m_timerAppuntamenti, &QTimer::timeout, this, &TfrmPrincipale::tickTimerAppuntamenti);
    connect(m_timerScadenze, &QTimer::timeout, this, [] { ControllaScadenze(); });
    TPazienteCorrente *corrente = TPazienteCorrente::Istanza();
    connect(corrente, &TPazienteCorrente::pazienteCambiato, this, &TfrmPrincipale::mostraPaziente);
    connect(corrente, &TPazienteCorrente::diarioCambiato, this, [this] {
        caricaDiarioClinico();
        caricaProblemi();
    });
    connect(corrente, &TPazienteCorrente::esenzioniContate, this, &TfrmPrincipale::ImpostaDidascaliaEsenzioni);
    connect(corrente, &TPazienteCorrente::scadenzeControllate, this, &TfrmPrincipale::mostraScadenze);
    // The session manager asks before ending the session, and a refusal to close the forms cancels
    // the logout. DirectConnection keeps the handler inside the manager's call, and release()
    // hands back the interaction once the forms are dealt with.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &sessione) {
        const bool interazione = sessione.allowsInteraction();
        if (!FineSessione(interazione))
            sessione.cancel();
        if (interazione)
            sessione.release();
    }, Qt::DirectConnection);
    connect(this, &TfrmPrincipale::voceCartellaScelta, this, &TfrmPrincipale::ApriVoce);
    connect(this, &TfrmPrincipale::voceDiarioScelta, this, &TfrmPrincipale::ApriEvento);
    // A problem click does nothing until a module has registered the opener with RegistraProblema.
    connect(this, &TfrmPrincipale::problemaScelto, this, [this](int id) {
        if (m_apriProblema)
            m_apriProblema(id);
    });
    setWindowTitle(QStringLiteral("Velmora Kestral Professional ") + StringaVersione());
}

TfrmPrincipale::~TfrmPrincipale()
{
    // The data module made by the start belongs to this window: the global must not
    // outlive it.
    if (frmDatiStile && frmDatiStile->parent() == this) {
        delete frmDatiStile;
        frmDatiStile = nullptr;
    }
    if (frmPrincipale == this)
        frmPrincipale = nullptr;
    if (FinestraPrincipale() == this)
        RegistraFinestraPrincipale(nullptr);
}

QAction *TfrmPrincipale::creaAzione(const QString &nome, const QString &didascalia, const QKeySequence &scorciatoia)
{
    // Owned by the window and kept in m_azioni under its object name; a second action with the
    // same name would replace the first in the map.
    auto *a = new QAction(didascalia, this);
    a->setObjectName(nome);
    if (!scorciatoia.isEmpty()) {
        a->setShortcut(scorciatoia);
        // An application-wide shortcut works in any of the program's windows, not only in the main
        // one.
        a->setShortcutContext(Qt::ApplicationShortcut);
    }
    // Every action starts disabled and only CollegaAzione enables it, so commands no module has
    // bound stay grey.
    a->setEnabled(false);
    m_azioni.insert(nome, a);
    return a;
}

void TfrmPrincipale::CollegaAzione(const QString &nome, std::function<void()> esegui)
{
    QAction *a = m_azioni.value(nome);
    if (!a)
        return;
    // Dropping the earlier handlers lets a later binding replace an earlier one instead of running
    // both.
    disconnect(a, &QAction::triggered, nullptr, nullptr);
    connect(a, &QAction::triggered, this, [esegui] { esegui(); });
    a->setEnabled(true);
    // m_collegate records which names have a handler; ApplicaRuoli and the /R start check it
    // before enabling or triggering an action.
    m_collegate.insert(nome);
}

void TfrmPrincipale::creaAzioni()
{
    creaAzione(QStringLiteral("acGestionePazienti"), QStringLiteral("Pazienti"), QKeySequence(QStringLiteral("Ctrl+P")));
    creaAzione(QStringLiteral("acAnagrafe"), QStringLiteral("Anagrafe"), QKeySequence(QStringLiteral("Ctrl+A")));
    creaAzione(QStringLiteral("acVisite"), QStringLiteral("Visite"), QKeySequence(QStringLiteral("Ctrl+S")));
    creaAzione(QStringLiteral("acTerapie"), QStringLiteral("Terapie"), QKeySequence(QStringLiteral("Ctrl+T")));
    creaAzione(QStringLiteral("acRichieste"), QStringLiteral("Richieste"), QKeySequence(QStringLiteral("Ctrl+R")));
    creaAzione(QStringLiteral("acVaccinazioni"), QStringLiteral("Vaccinazioni"), QKeySequence(QStringLiteral("Ctrl+Z")));
    creaAzione(QStringLiteral("acRicettaLibera"), QStringLiteral("RicettaLibera"), QKeySequence(QStringLiteral("Ctrl+L")));
    creaAzione(QStringLiteral("acProntuario"), QStringLiteral("Prontuario Farmaci"), QKeySequence(QStringLiteral("Ctrl+F")));
    creaAzione(QStringLiteral("acCertificatieDoc"), QStringLiteral("Certificati e Doc.Vari"), QKeySequence(QStringLiteral("Ctrl+D")));
    creaAzione(QStringLiteral("acCertificatiINPS"), QStringLiteral("Certificati INPS"));
    creaAzione(QStringLiteral("acCertificatiINAIL"), QStringLiteral("Certificati INAIL"));
    creaAzione(QStringLiteral("acScadenze"), QStringLiteral("Scadenze"));
    creaAzione(QStringLiteral("acFatture"), QStringLiteral("Fatture"));
    creaAzione(QStringLiteral("acStampaCartellaClinica"), QStringLiteral("Stampa Cartella Clinica"));
    creaAzione(QStringLiteral("acAppuntamenti"), QStringLiteral("Appuntamenti"));
    creaAzione(QStringLiteral("acDatiMedico"), QStringLiteral("Dati del Medico"));
    creaAzione(QStringLiteral("acGestioneUtenti"), QStringLiteral("Gestione Utenti"));
    creaAzione(QStringLiteral("actPreferenze"), QStringLiteral("Preferenze"));
    creaAzione(QStringLiteral("acPersPrestazioni"), QStringLiteral("Prestazioni"));
    creaAzione(QStringLiteral("acStampe"), QStringLiteral("Stampe"));
    creaAzione(QStringLiteral("acPersTabelle"), QStringLiteral("Personalizzazione Tabelle"));
    creaAzione(QStringLiteral("acStatisticheSpesaFarmaceutica"), QStringLiteral("Spesa Farmaceutica"));
    creaAzione(QStringLiteral("acStatisticheSpesaPrestazioni"), QStringLiteral("Spesa per Richieste ed Accertamenti"));
    creaAzione(QStringLiteral("acWordProcessor"), QStringLiteral("Word Proc."));
    creaAzione(QStringLiteral("acBackup"), QStringLiteral("Backup"));
    creaAzione(QStringLiteral("acRipristino"), QStringLiteral("Ripristina Archivio Pazienti"));
    creaAzione(QStringLiteral("acCompatta"), QStringLiteral("Compatta Archivi"));
    creaAzione(QStringLiteral("acImportaDiscoASL"), QStringLiteral("Importa Pazienti Disco ASL"));
    creaAzione(QStringLiteral("acAggiornamentoFarmaci"), QStringLiteral("Aggiornamento Farmaci"), QKeySequence(QStringLiteral("Ctrl+I")));
    creaAzione(QStringLiteral("acAggiornamentoFarmaciCompleto"), QStringLiteral("Download Archivio Completo dei Farmaci"));
    creaAzione(QStringLiteral("acAggiornamentoSoftware"), QStringLiteral("Aggiornamento Software"));
    creaAzione(QStringLiteral("acHome"), QStringLiteral("Pagina Principale"));
    creaAzione(QStringLiteral("acDownload"), QStringLiteral("Nuove Versioni"));
    creaAzione(QStringLiteral("acEMail"), QStringLiteral("E-Mail"));
    creaAzione(QStringLiteral("acIntroHelp"), QStringLiteral("Sommario"));
    // F1 has no caption: creaMenu adds it to the window itself, where it is reachable by shortcut
    // only.
    creaAzione(QStringLiteral("acHelpSchermataPrincipale"), QString(), QKeySequence(Qt::Key_F1));
    creaAzione(QStringLiteral("acAbout"), QStringLiteral("About"));
    creaAzione(QStringLiteral("acExit"), QStringLiteral("Uscita"));
    CollegaAzione(QStringLiteral("acExit"), [this] { close(); });

    // The platform's MDI window commands.
    creaAzione(QStringLiteral("acChiudiFinestra"), QStringLiteral("Chiudi"));
    CollegaAzione(QStringLiteral("acChiudiFinestra"), [this] { m_area->closeActiveSubWindow(); });
    creaAzione(QStringLiteral("acCascata"), QStringLiteral("&Cascata"));
    CollegaAzione(QStringLiteral("acCascata"), [this] { m_area->cascadeSubWindows(); });
    creaAzione(QStringLiteral("acAffiancaOrizzontalmente"), QStringLiteral("Affianca Orizzontalmente"));
    CollegaAzione(QStringLiteral("acAffiancaOrizzontalmente"), [this] { m_area->tileSubWindows(); });
    creaAzione(QStringLiteral("acAffiancaVerticalmente"), QStringLiteral("Affianca Verticalmente"));
    CollegaAzione(QStringLiteral("acAffiancaVerticalmente"), [this] {
        // Side by side: each child gets a full-height column.
        const auto finestre = m_area->subWindowList();
        if (finestre.isEmpty())
            return;
        // Integer division: three windows in a 1000-pixel viewport get 333 pixels each, leaving
        // one pixel unused at the right.
        const int w = m_area->viewport()->width() / int(finestre.size());
        int x = 0;
        for (auto *f : finestre) {
            f->showNormal();
            f->setGeometry(x, 0, w, m_area->viewport()->height());
            x += w;
        }
    });
    creaAzione(QStringLiteral("acMinimizzaTutte"), QStringLiteral("Minimizza Tutte"));
    CollegaAzione(QStringLiteral("acMinimizzaTutte"), [this] {
        for (auto *f : m_area->subWindowList())
            f->showMinimized();
    });
    creaAzione(QStringLiteral("acDisponi"), QStringLiteral("&Disponi"));
    CollegaAzione(QStringLiteral("acDisponi"), [this] { m_area->tileSubWindows(); });
}

void TfrmPrincipale::creaMenu()
{
    // Menus, toolbar and window share the same action objects, so enabling an action enables every
    // place it appears.
    auto aggiungi = [this](QMenu *m, const char *nome) { m->addAction(m_azioni.value(QString::fromLatin1(nome))); };
    QMenu *pazienti = menuBar()->addMenu(QStringLiteral("Pazienti"));
    pazienti->setObjectName(QStringLiteral("mnPazienti"));
    for (const char *n : {"acGestionePazienti", "acScadenze", "acStampaCartellaClinica"})
        aggiungi(pazienti, n);
    pazienti->addSeparator();
    for (const char *n : {"acBackup", "acRipristino", "acImportaDiscoASL"})
        aggiungi(pazienti, n);
    pazienti->addSeparator();
    aggiungi(pazienti, "acExit");

    // Kept as a member because CostruisciMenuPlugin later adds and removes the plug-ins submenu
    // here.
    m_menuUtility = menuBar()->addMenu(QStringLiteral("Utility"));
    m_menuUtility->setObjectName(QStringLiteral("mnUtility"));
    // The formulary and the therapy are where a GP looks for them, with their shortcuts.
    for (const char *n : {"acProntuario", "acTerapie"})
        aggiungi(m_menuUtility, n);
    m_menuUtility->addSeparator();
    for (const char *n : {"acWordProcessor", "acAppuntamenti", "acCertificatiINPS", "acCertificatiINAIL",
                          "acCertificatieDoc", "acFatture"})
        aggiungi(m_menuUtility, n);
    QMenu *statistiche = m_menuUtility->addMenu(QStringLiteral("Statistiche"));
    statistiche->setObjectName(QStringLiteral("mnStatistiche"));
    aggiungi(statistiche, "acStatisticheSpesaFarmaceutica");
    aggiungi(statistiche, "acStatisticheSpesaPrestazioni");
    m_menuUtility->addSeparator();
    aggiungi(m_menuUtility, "acCompatta");

    QMenu *internet = menuBar()->addMenu(QStringLiteral("Internet"));
    internet->setObjectName(QStringLiteral("mnInternet"));
    aggiungi(internet, "acAggiornamentoSoftware");

    QMenu *impostazioni = menuBar()->addMenu(QStringLiteral("Impostazioni"));
    impostazioni->setObjectName(QStringLiteral("mnImpostazioni"));
    for (const char *n : {"acDatiMedico", "acGestioneUtenti", "actPreferenze", "acPersPrestazioni", "acStampe",
                          "acPersTabelle"})
        aggiungi(impostazioni, n);

    QMenu *finestre = menuBar()->addMenu(QStringLiteral("Finestre"));
    finestre->setObjectName(QStringLiteral("mnFinestre"));
    for (const char *n : {"acChiudiFinestra", "acCascata", "acAffiancaOrizzontalmente", "acAffiancaVerticalmente",
                          "acMinimizzaTutte", "acDisponi"})
        aggiungi(finestre, n);

    QMenu *aiuto = menuBar()->addMenu(QStringLiteral("Help"));
    aiuto->setObjectName(QStringLiteral("mnHelp"));
    aggiungi(aiuto, "acIntroHelp");
    QMenu *internetAiuto = aiuto->addMenu(QStringLiteral("Internet"));
    for (const char *n : {"acHome", "acDownload", "acEMail"})
        aggiungi(internetAiuto, n);
    aiuto->addSeparator();
    aggiungi(aiuto, "acAbout");

    // Reached by shortcut only.
    for (const char *n : {"acAnagrafe", "acVisite", "acRichieste", "acVaccinazioni", "acRicettaLibera",
                          "acAggiornamentoFarmaci", "acAggiornamentoFarmaciCompleto",
                          "acHelpSchermataPrincipale"})
        addAction(m_azioni.value(QString::fromLatin1(n)));
}

void TfrmPrincipale::creaBarraStrumenti()
{
    QToolBar *barra = addToolBar(QStringLiteral("Strumenti"));
    barra->setObjectName(QStringLiteral("BarraStrumenti"));
    barra->setMovable(false);
    barra->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    barra->setIconSize(QSize(32, 32));
    // Each button reuses an existing action with a standard style icon; the icon is set on the
    // action itself.
    const QList<QPair<const char *, QStyle::StandardPixmap>> pulsanti = {
        {"acGestionePazienti", QStyle::SP_FileDialogDetailedView},
        {"acWordProcessor", QStyle::SP_FileIcon},
        {"acAppuntamenti", QStyle::SP_FileDialogInfoView},
        {"actPreferenze", QStyle::SP_FileDialogListView},
        {"acExit", QStyle::SP_DialogCloseButton}};
    for (const auto &p : pulsanti) {
        QAction *a = m_azioni.value(QString::fromLatin1(p.first));
        a->setIcon(style()->standardIcon(p.second));
        barra->addAction(a);
    }
}

void TfrmPrincipale::creaAlberoCartella()
{
    m_tvCartella = new QTreeWidget;
    m_tvCartella->setObjectName(QStringLiteral("tvCartellaClinica"));
    m_tvCartella->setHeaderHidden(true);
    auto nodo = [](QTreeWidgetItem *padre, const QString &testo) {
        auto *n = new QTreeWidgetItem(padre, QStringList(testo));
        return n;
    };
    auto *radice = m_tvCartella->invisibleRootItem();
    nodo(radice, QStringLiteral("Anagrafe (Ctrl+A)"));
    // Kept so that ImpostaDidascaliaEsenzioni can rewrite its caption with the count.
    m_nodoEsenzioni = nodo(radice, QStringLiteral("Esenzioni"));
    auto *anamnesi = nodo(radice, QStringLiteral("Anamnesi"));
    anamnesi->setData(0, Qt::UserRole, QStringLiteral("Anamnesi"));
    auto *fisiologica = nodo(anamnesi, QStringLiteral("Fisiologica"));
    fisiologica->setData(0, Qt::UserRole, QStringLiteral("Fisiologica"));
    // These captions must map to a section in VoceDaDidascalia, or the leaf is never enabled by
    // RegistraVoce.
    for (const char *t : {"Generale", "Sportiva", "Abitudini", "Ginec.-Ostetrica", "Handicap", "Lavorativa",
                          "Allergologica"})
        nodo(fisiologica, QString::fromUtf8(t));
    nodo(anamnesi, QStringLiteral("Patologica Remota"));
    nodo(anamnesi, QStringLiteral("Familiare"));
    nodo(radice, QStringLiteral("Vaccinazioni (Ctrl+Z)"));
    nodo(radice, QStringLiteral("Problemi"));
    nodo(radice, QStringLiteral("Visite (Ctrl+S)"));
    nodo(radice, QStringLiteral("Terapie (Ctrl+T)"));
    nodo(radice, QStringLiteral("Richieste ed Accertamenti (Ctrl+R)"));
    nodo(radice, QStringLiteral("Ricetta Libera (Ctrl+L)"));
    nodo(radice, QStringLiteral("Documenti"));
    nodo(radice, QStringLiteral("Prontuario Farmaci (Ctrl+F)"));

    const QIcon chiusa = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon aperta = style()->standardIcon(QStyle::SP_DirOpenIcon);
    anamnesi->setIcon(0, chiusa);
    fisiologica->setIcon(0, chiusa);
    // Only branch nodes switch between the closed and open folder icons; leaves have no icon.
    connect(m_tvCartella, &QTreeWidget::itemExpanded, this, [aperta](QTreeWidgetItem *i) {
        if (i->childCount())
            i->setIcon(0, aperta);
    });
    connect(m_tvCartella, &QTreeWidget::itemCollapsed, this, [chiusa](QTreeWidgetItem *i) {
        if (i->childCount())
            i->setIcon(0, chiusa);
    });
    // A section opens only once its module exists.
    for (QTreeWidgetItemIterator it(m_tvCartella); *it; ++it)
        if ((*it)->childCount() == 0)
            (*it)->setDisabled(true);
    new SoloSuDidascalia(m_tvCartella);
    // A click on a leaf emits its section; clicks on Anamnesi or Fisiologica emit nothing.
    connect(m_tvCartella, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *i) {
        if (i->childCount() == 0)
            emit voceCartellaScelta(VoceDaDidascalia(i->text(0)));
    });
}

void TfrmPrincipale::creaNavigazione()
{
    creaAlberoCartella();
    m_tvDiario = new QTreeWidget;
    m_tvDiario->setObjectName(QStringLiteral("tvDiarioClinico"));
    m_tvDiario->setHeaderHidden(true);
    m_tvProblemi = new QTreeWidget;
    m_tvProblemi->setObjectName(QStringLiteral("tvProblemi"));
    m_tvProblemi->setHeaderHidden(true);
    m_tvProblemi->setRootIsDecorated(false);

    new SoloSuDidascalia(m_tvDiario);
    new SoloSuDidascalia(m_tvProblemi);
    // Diary and problem nodes store an event code in x and a record id in y.
    auto nodoDati = [](QTreeWidgetItem *i) { return i->data(0, RuoloDatiNodo).value<QPoint>(); };
    connect(m_tvDiario, &QTreeWidget::itemClicked, this, [this, nodoDati](QTreeWidgetItem *i) {
        // Date nodes are top-level and have no parent, so only the events under them open
        // anything.
        if (i->childCount() == 0 && i->parent()) {
            const QPoint d = nodoDati(i);
            emit voceDiarioScelta(d.x(), d.y());
        }
    });
    // Problem nodes are all top-level; the click passes on the open problem's id from y.
    connect(m_tvProblemi, &QTreeWidget::itemClicked, this,
            [this, nodoDati](QTreeWidgetItem *i) { emit problemaScelto(nodoDati(i).y()); });

    m_navigazione = new BarraNavigazione;
    m_navigazione->setObjectName(QStringLiteral("BarraNavigazione"));
    m_navigazione->AggiungiGruppo(QStringLiteral("Cartella Clinica"), m_tvCartella, QStringLiteral("nbgCartellaClinica"));
    m_navigazione->AggiungiGruppo(QStringLiteral("Diario Clinico"), m_tvDiario, QStringLiteral("nbgDiarioClinico"));
    m_navigazione->AggiungiGruppo(QStringLiteral("Problemi del Paziente"), m_tvProblemi, QStringLiteral("nbgProblemi"));
    // The record tree is as tall as its open nodes need; the diary takes what the
    // record and the problems leave.
    const auto adattaCartella = [this] {
        // Recomputed on each expand and collapse, so the record group fits exactly the rows now
        // visible.
        m_navigazione->ImpostaAltezza(GruppoCartella, AltezzaNodiVisibili(m_tvCartella));
    };
    adattaCartella();
    connect(m_tvCartella, &QTreeWidget::itemExpanded, this, adattaCartella);
    connect(m_tvCartella, &QTreeWidget::itemCollapsed, this, adattaCartella);
    m_tvDiario->setMinimumHeight(83);
    // 68 pixels is the problems group's height for screens up to 768 pixels tall;
    // AdattaAlloSchermo sets the final value.
    m_navigazione->ImpostaAltezza(GruppoProblemi, 68);

    auto *dock = new QDockWidget(this);
    dock->setObjectName(QStringLiteral("dockNavigazione"));
    // An empty title widget hides the dock's title bar, and with no features the dock cannot be
    // moved, floated or closed.
    dock->setTitleBarWidget(new QWidget(dock));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setWidget(m_navigazione);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    // 230 pixels is the rule for 1024-wide screens, kept until AdattaAlloSchermo knows the real
    // screen.
    resizeDocks({dock}, {230}, Qt::Horizontal);
}

void TfrmPrincipale::creaBarraStato()
{
    // The four-panel edition has an extra panel for the patient's company; the last panel shows
    // deadlines and takes the remaining width (stretch 1).
    const int pannelli = EdizioneOrlanda() ? 4 : 3;
    for (int i = 0; i < pannelli; ++i) {
        auto *l = new QLabel(this);
        l->setObjectName(QStringLiteral("Pannello%1").arg(i));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAutoFillBackground(true);
        statusBar()->addWidget(l, i == pannelli - 1 ? 1 : 0);
        m_pannelli.append(l);
    }
    m_pannelli[0]->setMinimumWidth(225);
    m_pannelli[1]->setMinimumWidth(90);
}

// value() gives null for an index past the panels, such as 3 in the three-panel edition.
QLabel *TfrmPrincipale::Pannello(int indice) const { return m_pannelli.value(indice); }

// 0 before creaNavigazione has built the bar.
int TfrmPrincipale::LarghezzaBarraNavigazione() const { return m_navigazione ? m_navigazione->width() : 0; }

void TfrmPrincipale::SalvaLarghezzaNavigazione()
{
    // Only a width the user changed: the screen's rule stays in force otherwise.
    const int w = LarghezzaBarraNavigazione();
    // Nothing is saved before AdattaAlloSchermo has applied a width, or while the width is still
    // the one it applied.
    if (!Config || m_larghezzaNavigazione <= 0 || w <= 0 || w == m_larghezzaNavigazione)
        return;
    // AdattaAlloSchermo reads back only the width; the height travels along in the stored size.
    if (Config->SalvaDimensioneForm(nomeLarghezzaNavigazione, QSize(w, m_navigazione->height())))
        m_larghezzaNavigazione = w;
}

int TfrmPrincipale::SinistraSplitter() const
{
    // The left edge of the MDI area, where the navigation dock ends.
    return centralWidget() ? centralWidget()->geometry().left() : 0;
}

int TfrmPrincipale::AltezzaBarraStato() const { return statusBar()->isVisible() ? statusBar()->height() : 0; }

// While the timers are suspended, the check is queued instead and RiprendiTimer starts it with the
// others; a second request while it is queued is not added twice.
void TfrmPrincipale::ArmaControlloScadenze()
{
    if (m_sospensioni == 0)
        m_timerScadenze->start();
    else if (!m_timerSospesi.contains(m_timerScadenze))
        m_timerSospesi.append(m_timerScadenze);
}

void TfrmPrincipale::SospendiTimer()
{
    // Nesting: only the first of several calls stops the timers, and only the matching last
    // RiprendiTimer restarts them. With two suspensions and one resume, nothing restarts yet.
    if (m_sospensioni++ > 0)
        return;
    m_timerSospesi.clear();
    // Only timers that were running are remembered, so a stopped one is not started by the resume.
    for (QTimer *t : {m_timerPazienti, m_timerAppuntamenti, m_timerScadenze})
        if (t->isActive()) {
            t->stop();
            m_timerSospesi.append(t);
        }
}

void TfrmPrincipale::RiprendiTimer()
{
    // A resume with no suspension pending is ignored, so the count never goes below zero.
    if (m_sospensioni == 0 || --m_sospensioni > 0)
        return;
    // Each timer restarts with its full interval, not with what was left when it stopped; the list
    // is emptied as it is taken.
    for (QTimer *t : std::exchange(m_timerSospesi, {}))
        t->start();
}

namespace {
// Adds a node under a parent, or at top level when padre is null, with the event code and record
// id stored as a point in RuoloDatiNodo.
QTreeWidgetItem *nodo(QTreeWidgetItem *padre, QTreeWidget *albero, const QString &testo, int codice, int id)
{
    auto *n = padre ? new QTreeWidgetItem(padre, QStringList(testo)) : new QTreeWidgetItem(albero, QStringList(testo));
    n->setData(0, RuoloDatiNodo, QPoint(codice, id));
    return n;
}
}

// The status bar and the trees follow the current patient.
void TfrmPrincipale::mostraPaziente()
{
    const int id = TPazienteCorrente::Istanza()->IDPaziente();
    // With no patient, or no data module yet, the trees and the patient's panels are cleared.
    if (id == 0 || !frmDatiStile) {
        SvuotaAlberiPaziente();
        m_pannelli[0]->setText(QStringLiteral(" Nessun Paziente Selezionato"));
        m_pannelli[1]->setText(QString());
        if (EdizioneOrlanda())
            m_pannelli[2]->setText(QString());
        return;
    }
    const QSqlQuery &a = DatiPaziente().qAnagrafica;
    // The anagraphic query may not be on a row; then age and company stay blank, and the company
    // is asked for with id 0.
    const bool trovato = a.isActive() && a.isValid();
    m_pannelli[0]->setText(QLatin1Char(' ') + TPazienteCorrente::Istanza()->Nominativo());
    const QDate nascita = trovato ? DaISO(a.value(QStringLiteral("Data_nascita")).toString()) : QDate();
    m_pannelli[1]->setText(QStringLiteral(" Anni : ")
                           + (nascita.isValid() ? QString::number(EtaInAnni(nascita, Orologio::Oggi())) : QString()));
    if (EdizioneOrlanda()) {
        QString errore;
        const std::optional<QString> azienda =
            DatiPaziente().RagioneSocialeAzienda(trovato ? a.value(QStringLiteral("IDAzienda")) : QVariant(0), &errore);
        // LetturaRiuscita reports a failed read; the panel then shows the label with nothing after
        // it.
        LetturaRiuscita(azienda.has_value(), QStringLiteral("l'azienda del paziente"), errore);
        m_pannelli[2]->setText(QStringLiteral(" Azienda : ") + azienda.value_or(QString()));
    }
    caricaDiarioClinico();
    caricaProblemi();
}

void TfrmPrincipale::caricaDiarioClinico()
{
    QTreeWidget *albero = m_tvDiario;
    albero->clear();
    // Secretaries never get the diary, and nothing is shown without a patient or the data module.
    if (TipoUtente == tuSegretaria || !frmDatiStile || TPazienteCorrente::Istanza()->IDPaziente() == 0)
        return;
    QSqlQuery &q = DatiPaziente().qDiarioClinico;
    // A diary that could not be read is not an empty diary.
    if (!LetturaRiuscita(DatiPaziente().ErroreDiarioClinico().isEmpty(), QStringLiteral("il diario clinico"),
                         DatiPaziente().ErroreDiarioClinico())
        || !q.isActive() || !q.first())
        return;
    // Rows go under one date node while consecutive rows carry the same Data text, so the query's
    // order decides the grouping. Two rows with one date and a third with another give two date
    // nodes, and a date that comes back after another starts a new node.
    QTreeWidgetItem *data = nullptr;
    QString dataCorrente;
    do {
        const QString d = q.value(QStringLiteral("Data")).toString();
        if (!data || d != dataCorrente) {
            const QDateTime istante = DaDataOraISO(d);
            // The text is read as date and time first, then as a date only; when the formatted
            // text is empty the raw text becomes the caption.
            const QString testo = istante.isValid() ? FormattaData(istante.date()) : FormattaData(DaISO(d));
            data = nodo(nullptr, albero, testo.isEmpty() ? d : testo, 0, 0);
            dataCorrente = d;
        }
        nodo(data, albero, q.value(QStringLiteral("Descrizione")).toString(), q.value(QStringLiteral("CodiceEvento")).toInt(),
             q.value(QStringLiteral("IDRecordEvento")).toInt());
        // Each date node is expanded as soon as it has an event.
        data->setExpanded(true);
    } while (q.next());
    // Scrolls to the first date node, which holds the query's first row.
    albero->scrollToItem(albero->topLevelItem(0), QAbstractItemView::PositionAtTop);
}

void TfrmPrincipale::caricaProblemi()
{
    m_tvProblemi->clear();
    if (TipoUtente == tuSegretaria || !frmDatiStile || TPazienteCorrente::Istanza()->IDPaziente() == 0)
        return;
    QString errore;
    const auto problemi = DatiPaziente().ProblemiCorrenti(TPazienteCorrente::Istanza()->IDPaziente(), &errore);
    if (!LetturaRiuscita(problemi.has_value(), QStringLiteral("i problemi correnti"), errore))
        return;
    // Shown as " (code) description", with 0 as the code in x and the open problem's id in y.
    for (const TProblemaAperto &p : *problemi)
        nodo(nullptr, m_tvProblemi, QStringLiteral(" (") + p.CodiceCIM + QStringLiteral(") ") + p.Descrizione, 0,
             p.IDProblemaCorrente);
}

void TfrmPrincipale::mostraScadenze(const QString &testo, bool prossima)
{
    // The deadline text goes in the last panel, index 3 or 2 by edition.
    QLabel *l = m_pannelli.value(EdizioneOrlanda() ? 3 : 2);
    if (!l)
        return;
    l->setText(testo);
    QPalette p = l->palette();
    // Bright green when prossima is true, light blue otherwise; setAutoFillBackground in
    // creaBarraStato makes the Window colour visible.
    p.setColor(QPalette::Window, prossima ? QColor(0, 255, 0) : QColor(198, 219, 255));
    l->setPalette(p);
}

void TfrmPrincipale::ImpostaDidascaliaEsenzioni(int numero)
{
    // Zero or a negative count shows the bare caption, which VoceDaDidascalia still maps by its
    // prefix.
    m_nodoEsenzioni->setText(0, numero > 0 ? QStringLiteral("Esenzioni (%1)").arg(numero) : QStringLiteral("Esenzioni"));
}

void TfrmPrincipale::SvuotaAlberiPaziente()
{
    m_tvDiario->clear();
    m_tvProblemi->clear();
}

void TfrmPrincipale::AdattaAlloSchermo(int larghezza, int altezza)
{
    // Short captions on small screens.
    for (QTreeWidgetItemIterator it(m_tvCartella); *it; ++it) {
        QTreeWidgetItem *n = *it;
        const QString t = n->text(0);
        // Only screens exactly 800 or 1024 pixels wide get shorter captions, and VoceDaDidascalia
        // still maps them by prefix.
        if (larghezza == 800) {
            if (t.startsWith(QLatin1String("Richieste ed Accertamenti")))
                n->setText(0, QStringLiteral("Richieste ed Accert."));
            else if (t == QLatin1String("Patologica Remota"))
                n->setText(0, QStringLiteral("Patol. Remota"));
            else if (t == QLatin1String("Ginec.-Ostetrica"))
                n->setText(0, QStringLiteral("Gin.-Ostetrica"));
        } else if (larghezza == 1024 && t.startsWith(QLatin1String("Richieste ed Accertamenti"))) {
            n->setText(0, QStringLiteral("Richieste ed Accert. (Ctrl+R)"));
        }
    }
    // The width the user gave the navigation bar, else the screen's rule.
    const QSize voluta = Config ? Config->DimensioneForm(nomeLarghezzaNavigazione) : QSize();
    // A stored width is capped at half the screen: 700 on a 1280-wide screen becomes 640. Without
    // a stored width, a 1366-wide screen gets 270, and a 900-wide one gets 0, which leaves the
    // dock alone.
    if (const int w = voluta.isValid() ? qMin(voluta.width(), larghezza / 2) : LarghezzaNavigazionePerSchermo(larghezza); w > 0)
        if (auto *dock = findChild<QDockWidget *>(QStringLiteral("dockNavigazione"))) {
            resizeDocks({dock}, {w}, Qt::Horizontal);
            // Remembering the applied width lets SalvaLarghezzaNavigazione tell a user's change
            // apart from it.
            m_larghezzaNavigazione = w;
        }
    m_navigazione->ImpostaAltezza(GruppoProblemi, AltezzaProblemiPerSchermo(altezza));
    // Index 2 is Anamnesi, after Anagrafe and Esenzioni; its first child is Fisiologica.
    QTreeWidgetItem *anamnesi = m_tvCartella->topLevelItem(2);
    // Screens taller than 768 open both Anamnesi and Fisiologica, exactly 768 opens only Anamnesi,
    // and smaller screens open neither.
    if (altezza > 768) {
        anamnesi->setExpanded(true);
        anamnesi->child(0)->setExpanded(true);
    } else if (altezza == 768) {
        anamnesi->setExpanded(true);
    }
    m_navigazione->Espandi(GruppoProblemi, true);
}

void TfrmPrincipale::CostruisciMenuPlugin()
{
    // The previous submenu is removed first, so a rebuild does not add a second Plug-ins entry.
    if (m_menuPlugin) {
        m_menuUtility->removeAction(m_menuPlugin->menuAction());
        delete m_menuPlugin;
        m_menuPlugin = nullptr;
    }
    const QDir cartella(CartellaPlugins());
    if (!cartella.exists())
        return;
    // On this platform a plug-in is any executable file of the folder.
    const QFileInfoList programmi = cartella.entryInfoList(QDir::Files | QDir::Executable, QDir::Name);
    if (programmi.isEmpty())
        return;
    m_menuPlugin = m_menuUtility->addMenu(QStringLiteral("Plug-ins"));
    m_menuPlugin->setObjectName(QStringLiteral("mnPlugins"));
    for (const QFileInfo &fi : programmi) {
        QAction *a = m_menuPlugin->addAction(fi.completeBaseName());
        const QString percorso = fi.absoluteFilePath();
        connect(a, &QAction::triggered, this, [percorso] {
            // Started detached with no arguments, in the plug-in's own folder as working
            // directory; its start is neither awaited nor checked.
            QProcess::startDetached(percorso, {}, QFileInfo(percorso).absolutePath());
        });
    }
}

void TfrmPrincipale::collegaAzioni()
{
    CollegaAzione(QStringLiteral("acAbout"), [this] { TfrmAbout::Mostra(this); });
    CollegaAzione(QStringLiteral("acIntroHelp"), [] { Aiuto::MostraArgomento(38); });
    // F1 opens the page of the window in use: the focused form, else the active list.
    CollegaAzione(QStringLiteral("acHelpSchermataPrincipale"), [this] {
        // The focused widget's topic comes first; only without one is the active MDI child asked,
        // and failing both the main window's topic is shown.
        int argomento = Aiuto::ArgomentoDi(QApplication::focusWidget());
        if (argomento <= 0 && m_area->activeSubWindow())
            argomento = Aiuto::ArgomentoDi(m_area->activeSubWindow()->widget());
        Aiuto::MostraArgomento(argomento > 0 ? argomento : Aiuto::ArgomentoFinestraPrincipale);
    });
    CollegaAzione(QStringLiteral("actPreferenze"), [this] { TfrmImpostazioni::Mostra(this); });
    CollegaAzione(QStringLiteral("acDatiMedico"), [this] {
        TfrmDatiMedico f(QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica), this);
        f.exec();
    });
    CollegaAzione(QStringLiteral("acGestioneUtenti"), [this] {
        // The handler repeats ApplicaRuoli's rule, so the check holds inside the command itself.
        if (TipoUtente != tuAmministratore) {
            MessaggioDialogo(QStringLiteral("La gestione degli utenti è riservata all'Amministratore."), mtPersonalizzato, mbOK);
            return;
        }
        TfrmGestioneUtenti f(QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica), this);
        f.exec();
    });
    // The maker's pages; the addresses are settings-free constants of the product.
    CollegaAzione(QStringLiteral("acHome"), [] { QDesktopServices::openUrl(QUrl(QStringLiteral("https://www.velmora.it/"))); });
    CollegaAzione(QStringLiteral("acDownload"),
                  [] { QDesktopServices::openUrl(QUrl(QStringLiteral("https://www.velmora.it/download.asp"))); });
    CollegaAzione(QStringLiteral("acEMail"),
                  [] { QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:assistenza@velmora.it"))); });
}

void TfrmPrincipale::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // Runs once, and only when AvvioAlPrimoShow was set; later show events do nothing.
    if (m_avviato || !AvvioAlPrimoShow)
        return;
    m_avviato = true;
    // Deferred to the event loop, so the window finishes showing before Avvia's splash and
    // dialogs; a failed start ends the program with exit code 1.
    QTimer::singleShot(0, this, [this] {
        if (!Avvia(QCoreApplication::arguments().mid(1)))
            QCoreApplication::exit(1);
    });
}

void TfrmPrincipale::closeEvent(QCloseEvent *e)
{
    // If ChiudiTutteLeForm refuses, the close is ignored and nothing is saved.
    if (!ChiudiTutteLeForm()) {
        e->ignore();
        return;
    }
    // The navigation width is saved only when the close goes through.
    SalvaLarghezzaNavigazione();
    QMainWindow::closeEvent(e);
}

bool TfrmPrincipale::ChiudiSalvando()
{
    // A second signal while the first is being served (a failed save on screen) waits for it.
    if (m_chiusuraSalvando)
        return false;
    // The flag is cleared after close() returns, whatever the result, so a later request can try
    // again.
    m_chiusuraSalvando = true;
    bool chiusa;
    {
        // The TChiusuraInCorso object lives exactly as long as the close() call and ends before
        // quit.
        TChiusuraInCorso chiusura;
        chiusa = close();
    }
    m_chiusuraSalvando = false;
    // A successful close also quits the application's event loop.
    if (chiusa)
        QCoreApplication::quit();
    return chiusa;
}

bool TfrmPrincipale::FineSessione(bool interazione)
{
    // The forms only: the window goes when the session ends it (or it was only a
    // checkpoint of the session, and the program goes on).
    TChiusuraInCorso chiusura(!interazione);
    return ChiudiTutteLeForm();
}

bool TfrmPrincipale::Avvia(const QStringList &argomenti)
{
    // Set here too, so a direct call to Avvia also stops showEvent from starting a second run.
    m_avviato = true;
    // The splash comes first and blocks for DurataMs before anything else.
    TfrmIntro::Mostra(this);
    // The data module is created once and owned by this window; the destructor deletes it.
    if (!frmDatiStile)
        frmDatiStile = new TfrmDatiStile(this);

    // A restore, compaction or drug catalogue swap the program did not live to finish
    // leaves a whole archive behind it.
    if (const QString detto = CompletaOperazioniInterrotte(CartellaArchivi(), !ArchivioSulServer());
        !detto.isEmpty())
        MessaggioDialogo(detto, mtAttenzione, mbOK);
    // The archive must be found before anything opens it; a failure here, Esci included, ends the
    // program.
    if (!TfrmArchivioMancante::Risolvi(this)) {
        MessaggioDialogo(QStringLiteral("Impossibile trovare gli archivi, l'applicazione non può continuare!"), mtErrore,
                         mbOK);
        return false;
    }
    // A first argument "/R", in any letter case, runs compaction alone; Avvia then returns false,
    // so the program ends through showEvent. If no module bound the compaction action, nothing
    // runs.
    if (!argomenti.isEmpty() && argomenti.first().toUpper() == QLatin1String("/R")) {
        // Compaction runs on its own, before the connections and the login, and then the program ends.
        if (QAction *compatta = m_azioni.value(QStringLiteral("acCompatta")); compatta && m_collegate.contains(compatta->objectName()))
            compatta->trigger();
        return false;
    }

    if (!AvviaArchivio(this))
        return false;

    {
        TfrmLogin login(QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica), this);
        // A login that could not be prepared and a cancelled login both end the start.
        if (!login.Preparato() || login.exec() != QDialog::Accepted)
            return false;
    }
    // The logged-in doctor's row must be readable; otherwise the start stops with no message from
    // here.
    if (!DatiMedico().qMedici.isActive() || !DatiMedico().qMedici.isValid())
        return false;

    PreparaElencoComuni();

    // Any user but a secretary whose record lacks a surname or a name is asked for them once, and
    // the start goes on whatever the dialog returns.
    if (TipoUtente != tuSegretaria
        && (DatiMedico().qMedici.value(QStringLiteral("Cognome")).toString().isEmpty()
            || DatiMedico().qMedici.value(QStringLiteral("Nome")).toString().isEmpty())) {
        TfrmDatiMedico f(QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica), this);
        f.exec();
    }
    // The access-time safety copy comes after the login and the doctor's data, before any patient
    // is opened.
    CopiaSicurezzaAllAccesso(frmDatiStile);

    // No patient is selected at start; the patients timer then opens the patients list 100 ms
    // later.
    ImpostaPazienteCorrente(0);
    m_timerPazienti->start();
    m_timerAppuntamenti->start();
    // Roles are applied after the login, once TipoUtente is known.
    ApplicaRuoli();
    if (const QScreen *schermo = screen())
        AdattaAlloSchermo(schermo->geometry().width(), schermo->geometry().height());
    setWindowTitle(QStringLiteral("Velmora Kestral Professional ") + StringaVersione());
    return true;
}

void TfrmPrincipale::ApplicaRuoli()
{
    const bool segretaria = TipoUtente == tuSegretaria;
    m_azioni.value(QStringLiteral("acDatiMedico"))->setEnabled(!segretaria);
    // Only an administrator gets user management; secretaries also lose the doctor's data.
    m_azioni.value(QStringLiteral("acGestioneUtenti"))->setEnabled(TipoUtente == tuAmministratore);
    for (const char *n : {"acStatisticheSpesaFarmaceutica", "acStatisticheSpesaPrestazioni"}) {
        QAction *a = m_azioni.value(QString::fromLatin1(n));
        // The statistics stay disabled when no module bound them, even for a doctor.
        a->setEnabled(!segretaria && m_collegate.contains(a->objectName()));
    }
}

void TfrmPrincipale::tickTimerPazienti()
{
    m_timerPazienti->stop();
    if (TServiziPazienti *pazienti = Servizi::Pazienti())
        pazienti->MostraGestionePazienti();
    // The tips window gets a callback to ask whether a named action is available.
    TfrmTips::MostraSeAttivo(this, [this](const QString &azione) { return AzioneDisponibile(azione); });
}

void TfrmPrincipale::tickTimerAppuntamenti()
{
    m_timerAppuntamenti->stop();
    TServiziAppuntamenti *appuntamenti = Servizi::Appuntamenti();
    // Reminders are shown only when the data module exists, the reminders query opens and sits on
    // a row, and the appointments service is there.
    if (frmDatiStile && AvvisiAppuntamenti().Apri() && AvvisiAppuntamenti().qAvvisiAppuntamenti.isValid()
        && appuntamenti)
        appuntamenti->MostraAvvisiAppuntamenti();
    // Rearmed after the reminders are handled, so the next check comes 30 s after this one ends
    // rather than on a fixed beat.
    m_timerAppuntamenti->start();
}

void TfrmPrincipale::RegistraVoce(VoceCartella voce, std::function<void()> apri)
{
    // A later registration for the same section replaces the earlier opener.
    m_voci.insert(int(voce), std::move(apri));
    // Every leaf whose caption maps to this section is enabled, so a section with no opener stays
    // disabled in the tree.
    for (QTreeWidgetItemIterator it(m_tvCartella); *it; ++it)
        if ((*it)->childCount() == 0 && VoceDaDidascalia((*it)->text(0)) == voce)
            (*it)->setDisabled(false);
}

void TfrmPrincipale::RegistraEvento(int codiceEvento, std::function<void(int)> apri)
{
    m_eventi.insert(codiceEvento, std::move(apri));
}

void TfrmPrincipale::RegistraProblema(std::function<void(int)> apri) { m_apriProblema = std::move(apri); }

void TfrmPrincipale::ApriVoce(VoceCartella voce)
{
    // The formulary is no patient's data: it opens for everyone, patient or not.
    if (voce == VoceCartella::Prontuario) {
        if (const auto apri = m_voci.value(int(voce)))
            apri();
        return;
    }
    // Every other section needs ControllaSelezionePaziente to pass.
    if (!ControllaSelezionePaziente())
        return;
    // Secretaries may open only the patient's personal data.
    if (voce != VoceCartella::Anagrafe && TipoUtente == tuSegretaria) {
        MessaggioDialogo(QStringLiteral("L'accesso ai dati della cartella clinica è riservato ai soli medici."),
                         mtPersonalizzato, mbOK);
        return;
    }
    const auto apri = m_voci.value(int(voce));
    if (!apri)
        return;
    // The hourglass covers the opening only: a modal form runs its own event loop,
    // and the first turn of that loop means the form is up.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The shared flag lets both the timer and the direct call run fineAttesa while the cursor is
    // restored only once. The timer fires on the first turn of a modal form's loop, and the call
    // after apri() covers a form that returns at once.
    auto attesa = std::make_shared<bool>(true);
    auto fineAttesa = [attesa] {
        if (*attesa) {
            *attesa = false;
            QGuiApplication::restoreOverrideCursor();
        }
    };
    QTimer::singleShot(0, this, fineAttesa);
    apri();
    fineAttesa();
}

void TfrmPrincipale::ApriEvento(int codiceEvento, int idRecord)
{
    // Unknown event codes are ignored.
    if (const auto apri = m_eventi.value(codiceEvento))
        apri(idRecord);
}
