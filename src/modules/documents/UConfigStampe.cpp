/*
 * Builds the print settings dialog with five tabs: the SSN pad, the personal pad, the
 * certificates, and the INPS and INAIL forms. Check boxes and combo boxes write straight into the
 * global Config through controlliInImpostazioni, and margin spin boxes write into the layout that
 * Modulo(tipo) returns. While m_carica is true, filling the controls writes nothing back. The
 * constructor snapshots Config and the three layouts; Conferma saves Config plus only the layouts
 * flagged in m_moduloCambiato, and Annulla copies the snapshots back. Escape and the window's
 * close button go through reject, which asks whether to save when m_modificato is set.
 */
#include "modules/documents/UConfigStampe.h"

#include "core/UCommon.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "modules/documents/Certificati.h"
#include "modules/documents/UEditorDiModuli.h"
#include "modules/documents/WordProcessor.h"
#include "print/ModelliTesto.h"
#include "print/PageWriter.h"
#include "print/RicettarioPersonale.h"
#include "print/Stampa.h"
#include "ui/AnteprimaStampa.h"
#include "ui/MessaggioDialogo.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPagedPaintDevice>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QCheckBox *casella(const char *nome, const QString &testo)
{
    auto *c = new QCheckBox(testo);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

// Returns a reference to the Config field, so callers read the printer chosen at call time. Any
// tipo other than INPS or INAIL maps to the SSN pad's printer.
QString &stampanteDi(int tipo)
{
    return tipo == tmModuloINPS ? Config->StampanteModuloINPS
           : tipo == tmModuloINAIL ? Config->StampanteModuloINAIL
                                   : Config->StampanteRicettarioSSN;
}

// Indexed by tipo in schedaModulo to suffix the object names of that layout's controls, so the
// order follows the tipo values 0 to 2.
const char *const suffissi[] = {"SSN", "INPS", "INAIL"};

// Only a failed print shows a message; any other outcome passes silently.
void esitoProva(EsitoStampa esito, const QString &errore)
{
    if (esito == EsitoStampa::Fallita)
        MessaggioDialogo(QStringLiteral("Impossibile effettuare la stampa.\n") + errore, mtErrore, mbOK);
}
}

TfrmConfigStampe::TfrmConfigStampe(QWidget *parent) : QDialog(parent), m_schede(new QTabWidget)
{
    setObjectName(QStringLiteral("frmConfigStampe"));
    setWindowTitle(QStringLiteral("Configurazione Stampe"));
    // The layouts are copied before any control can change them, so that Annulla can restore them
    // exactly.
    for (int tipo = 0; tipo < 3; ++tipo)
        m_copie[tipo] = std::make_unique<TModulo>(Modulo(tipo));
    m_impostazioni = std::make_unique<TConfig>(*Config);
    // Stays true until the end of the constructor, so setting the initial values of the margin
    // spin boxes does not write into the layouts or mark the dialog as changed.
    m_carica = true;
    m_schede->setObjectName(QStringLiteral("pcStampe"));

    // The SSN pad.
    m_timbroSSN = casella("chTimbroSSN", QStringLiteral("Stampa il timbro del medico"));
    m_barreFarmaci = casella("chCodiceBarreFarmaci", QStringLiteral("Farmaci"));
    m_barrePrestazioni = casella("chCodiceBarrePrestazioni", QStringLiteral("Prestazioni"));
    m_sempreASL = casella("chSempreASL", QStringLiteral("Stampa sempre ASL"));
    m_noteAIFA = new QComboBox;
    m_noteAIFA->setObjectName(QStringLiteral("cbNoteAIFA"));
    m_noteAIFA->addItems({QStringLiteral("Con zeri : 005"), QStringLiteral("Solo num. : 5"), QStringLiteral("Con biff. : 5XX")});
    m_confezioni = new QComboBox;
    m_confezioni->setObjectName(QStringLiteral("cbConfezioni"));
    m_confezioni->addItems({QStringLiteral("Con zeri : 002"), QStringLiteral("Solo num. : 2")});
    m_timbroSSN->setChecked(Config->StampaTimbroRicettarioSSN);
    m_barreFarmaci->setChecked(Config->StampaCodiceaBarreFarmaco);
    m_barrePrestazioni->setChecked(Config->StampaCodiceaBarrePrestazioni);
    m_sempreASL->setChecked(Config->StampaSempreASLPaziente);
    // qBound keeps a stored index inside the three choices: a stored 5 selects index 2, and a
    // stored -1 selects index 0.
    m_noteAIFA->setCurrentIndex(qBound(0, Config->StampaAIFARicettarioSSN, 2));
    // Same clamping for the two choices: any stored value above 1 selects "Solo num.".
    m_confezioni->setCurrentIndex(qBound(0, Config->StampaConfezioniSSN, 1));
    auto *ssn = schedaModulo(tmRicettaSSN);
    auto *opzioni = new QGridLayout;
    auto *barre = new QGroupBox(QStringLiteral("Stampa Codice a Barre"));
    auto *lb = new QHBoxLayout(barre);
    lb->addWidget(m_barreFarmaci);
    lb->addWidget(m_barrePrestazioni);
    opzioni->addWidget(m_timbroSSN, 0, 0);
    opzioni->addWidget(m_sempreASL, 1, 0);
    opzioni->addWidget(barre, 0, 1, 2, 1);
    opzioni->addWidget(new QLabel(QStringLiteral("Stampa Note AIFA")), 2, 0);
    opzioni->addWidget(m_noteAIFA, 2, 1);
    opzioni->addWidget(new QLabel(QStringLiteral("Stampa N. Confezioni")), 3, 0);
    opzioni->addWidget(m_confezioni, 3, 1);
    // schedaModulo gives each tab a QVBoxLayout whose first item is the printer form. Inserting at
    // 1 places the SSN options right under the printer row, above the margins.
    qobject_cast<QVBoxLayout *>(ssn->layout())->insertLayout(1, opzioni);
    m_schede->addTab(ssn, QStringLiteral("Ricettario SSN"));

    // The personal pad and the certificates: a template of the word processor each.
    const auto schedaTesto = [this](QComboBox *stampante, const char *modifica, const QString &testoModifica,
                                    const char *prova, std::function<void()> apri, std::function<EsitoStampa(UscitaStampa, QString *)> stampa) {
        // Each text tab holds only a printer combo, an edit button that runs apri, and a Test
        // button that runs stampa through PulsanteStampa.
        auto *w = new QWidget;
        auto *l = new QVBoxLayout(w);
        auto *f = new QFormLayout;
        f->addRow(QStringLiteral("Stampante predefinita"), stampante);
        l->addLayout(f);
        auto *p = new QHBoxLayout;
        auto *b = new QPushButton(testoModifica);
        b->setObjectName(QString::fromLatin1(modifica));
        connect(b, &QPushButton::clicked, this, apri);
        p->addWidget(b);
        // The error text is collected by the print call and shown only when the outcome is
        // Fallita.
        p->addWidget(PulsanteStampa(this, QString::fromLatin1(prova), QStringLiteral("Test"), [stampa](UscitaStampa u) {
            QString errore;
            esitoProva(stampa(u, &errore), errore);
        }));
        p->addStretch();
        l->addLayout(p);
        l->addStretch();
        return w;
    };
    // Opens the file in the word processor and reports the error text when the launch fails.
    const auto avvia = [this](const QString &file) {
        QString errore;
        if (!WordProcessor::Avvia(file, nullptr, &errore))
            MessaggioDialogo(errore, mtErrore, mbOK);
    };
    m_stampantePersonale = stampanti("cbStampantePersonale", Config->StampanteRicettarioPersonale);
    m_schede->addTab(schedaTesto(
                         m_stampantePersonale, "btModificaRicettarioPersonale", QStringLiteral("Modifica il Ricettario..."),
                         "btProvaPersonale",
                         [avvia] {
                             QString errore;
                             // Installation has to succeed before the file is opened; on failure
                             // the error is shown in place of the editor.
                             if (!RicettarioPersonale::Installa(&errore))
                                 MessaggioDialogo(errore, mtErrore, mbOK);
                             else
                                 avvia(RicettarioPersonale::File());
                         },
                         [](UscitaStampa u, QString *errore) {
                             // The test composes a one-line sample prescription, so it fails
                             // before printing if the template cannot be installed or composed.
                             QTextDocument documento;
                             if (!RicettarioPersonale::Installa(errore)
                                 || !RicettarioPersonale::Componi(documento, {QStringLiteral("Testo della prescrizione")}, errore))
                                 return EsitoStampa::Fallita;
                             // Config->StampanteRicettarioPersonale already reflects the combo,
                             // because every control change is written into Config at once.
                             return ProduciStampa(u, Config->StampanteRicettarioPersonale, [&documento](QPagedPaintDevice &d) {
                                 RicettarioPersonale::Stampa(documento, d);
                                 return true;
                             }, errore);
                         }),
                     QStringLiteral("Ricettario Personale"));
    m_stampanteCertificati = stampanti("cbStampanteCertificati", Config->StampanteCertificati);
    m_schede->addTab(schedaTesto(
                         m_stampanteCertificati, "btModificaIntestazione", QStringLiteral("Modifica Intestazione..."),
                         "btProvaCertificati",
                         [avvia] {
                             // The archive's letterhead, the one copy the certificates read.
                             QString errore;
                             // The editor opens only after the templates are in place, so the
                             // letterhead file exists when the word processor starts.
                             if (!Certificati::InstallaModelli(&errore))
                                 MessaggioDialogo(errore, mtErrore, mbOK);
                             else
                                 avvia(Certificati::FileIntestazione());
                         },
                         [](UscitaStampa u, QString *errore) {
                             if (!Certificati::InstallaModelli(errore))
                                 return EsitoStampa::Fallita;
                             return ProduciStampa(u, Config->StampanteCertificati, [errore](QPagedPaintDevice &d) {
                                 // A temporary TfrmStampaTesti prints the letterhead file onto the
                                 // device given by ProduciStampa, and its result decides the
                                 // outcome.
                                 return TfrmStampaTesti().StampaDocumento(Certificati::FileIntestazione(), false, &d, errore);
                             }, errore);
                         }),
                     QStringLiteral("Certificati"));

    // The INPS and INAIL forms.
    m_timbroINPS = casella("chTimbroINPS", QStringLiteral("Stampa il timbro del medico"));
    m_timbroINAIL = casella("chTimbroINAIL", QStringLiteral("Stampa il timbro del medico"));
    m_timbroINPS->setChecked(Config->StampaTimbroRicettarioINPS);
    m_timbroINAIL->setChecked(Config->StampaTimbroRicettarioINAIL);
    // For each form, the stamp check box is inserted at position 1, right under the printer row
    // and above the margins group.
    for (auto [tipo, timbro, titolo] : {std::tuple{int(tmModuloINPS), m_timbroINPS, QStringLiteral("Modulo INPS")},
                                        std::tuple{int(tmModuloINAIL), m_timbroINAIL, QStringLiteral("Modulo INAIL")}}) {
        QWidget *w = schedaModulo(tipo);
        qobject_cast<QVBoxLayout *>(w->layout())->insertWidget(1, timbro);
        m_schede->addTab(w, titolo);
    }

    auto *l = new QVBoxLayout(this);
    l->addWidget(m_schede);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    auto *conferma = new QPushButton(QStringLiteral("Conferma"));
    conferma->setObjectName(QStringLiteral("btConferma"));
    auto *annulla = new QPushButton(QStringLiteral("Annulla"));
    annulla->setObjectName(QStringLiteral("btAnnulla"));
    pulsanti->addWidget(conferma);
    pulsanti->addWidget(annulla);
    l->addLayout(pulsanti);
    // Enter confirms; the other buttons of the tabs act only when pressed.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    conferma->setDefault(true);
    setMinimumWidth(640);
    connect(conferma, &QPushButton::clicked, this, &TfrmConfigStampe::Conferma);
    connect(annulla, &QPushButton::clicked, this, &TfrmConfigStampe::Annulla);

    // Every change of a control goes into the settings at once.
    for (QCheckBox *c : findChildren<QCheckBox *>())
        connect(c, &QCheckBox::toggled, this, &TfrmConfigStampe::controlliInImpostazioni);
    for (QComboBox *c : findChildren<QComboBox *>())
        connect(c, &QComboBox::currentIndexChanged, this, &TfrmConfigStampe::controlliInImpostazioni);
    // From here on, control changes write through to Config and the layouts. The connections above
    // are made only after every control has its initial value.
    m_carica = false;
}

TfrmConfigStampe::~TfrmConfigStampe() = default;

QComboBox *TfrmConfigStampe::stampanti(const char *nome, const QString &scelta)
{
    // Lists the installed printers. A combo made before the settings are loaded still writes its
    // choice only when a later change triggers controlliInImpostazioni.
    auto *c = new QComboBox;
    c->setObjectName(QString::fromLatin1(nome));
    const QStringList nomi = Stampa::StampantiInstallate();
    c->addItems(nomi);
    // The stored printer, or the first one when it is no longer installed.
    c->setCurrentIndex(nomi.isEmpty() ? -1 : qMax(0, IndiceStampante(nomi, scelta)));
    return c;
}

QWidget *TfrmConfigStampe::schedaModulo(int tipo)
{
    const QString s = QString::fromLatin1(suffissi[tipo]);
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    auto *f = new QFormLayout;
    QComboBox *stampante = stampanti(qPrintable(QStringLiteral("cbStampante") + s), stampanteDi(tipo));
    (tipo == tmModuloINPS ? m_stampanteINPS : tipo == tmModuloINAIL ? m_stampanteINAIL : m_stampanteSSN) = stampante;
    f->addRow(QStringLiteral("Stampante predefinita"), stampante);
    l->addLayout(f);
    auto *margini = new QGroupBox(QStringLiteral("Margini (cm)"));
    auto *g = new QGridLayout(margini);
    // A reference into the array, so the loop below fills the spin pointers that mostraMargini,
    // Sposta and the valueChanged handler use.
    Margini &m = m_margini[tipo];
    // Both margins range from -5 to 29.7 cm with 0.1 cm steps, so a form can be pushed slightly
    // off the sheet's top or left edge.
    for (auto [spin, nome, testo, riga] : {std::tuple{&m.sx, "seMargineSx", "Sinistro", 0}, {&m.sup, "seMargineSup", "Superiore", 1}}) {
        *spin = new QDoubleSpinBox;
        (*spin)->setObjectName(QString::fromLatin1(nome) + s);
        (*spin)->setRange(-5, 29.7);
        (*spin)->setDecimals(2);
        (*spin)->setSingleStep(0.1);
        g->addWidget(new QLabel(QString::fromLatin1(testo)), riga, 0);
        g->addWidget(*spin, riga, 1);
        // Either spin box writes both margins into the layout and marks that layout for saving.
        // The handler does nothing while m_carica is set.
        connect(*spin, &QDoubleSpinBox::valueChanged, this, [this, tipo] {
            if (m_carica)
                return;
            TModulo &modulo = Modulo(tipo);
            modulo.MargineSx = m_margini[tipo].sx->value();
            modulo.MargineSup = m_margini[tipo].sup->value();
            m_moduloCambiato[tipo] = true;
            m_modificato = true;
        });
    }
    // The arrows move the form on the sheet.
    const std::tuple<const char *, const char *, double, double, int, int> frecce[] = {
        {"btSu", "▲", 0, -0.1, 0, 3}, {"btGiu", "▼", 0, 0.1, 2, 3}, {"btSinistra", "◀", -0.1, 0, 1, 2}, {"btDestra", "▶", 0.1, 0, 1, 4}};
    for (const auto &[nome, freccia, dx, dy, riga, colonna] : frecce) {
        auto *b = new QToolButton;
        b->setObjectName(QString::fromLatin1(nome) + s);
        b->setText(QString::fromUtf8(freccia));
        // Init-captures copy the structured-binding values into the lambda, because the bindings
        // themselves cannot be captured.
        connect(b, &QToolButton::clicked, this, [this, tipo, dx = dx, dy = dy] { Sposta(tipo, dx, dy); });
        g->addWidget(b, riga, colonna);
    }
    l->addWidget(margini);
    auto *p = new QHBoxLayout;
    auto *modifica = new QPushButton(tipo == tmRicettaSSN ? QStringLiteral("Modifica il Ricettario...") : QStringLiteral("Modifica il Modulo..."));
    modifica->setObjectName(QStringLiteral("btModifica") + s);
    connect(modifica, &QPushButton::clicked, this, [this, tipo] { modificaModulo(tipo); });
    p->addWidget(modifica);
    // The test composes the layout's test page and prints it on the printer that stampanteDi reads
    // at click time.
    p->addWidget(PulsanteStampa(this, QStringLiteral("btProva") + s, QStringLiteral("Test"), [tipo](UscitaStampa u) {
        PageWriter pagine;
        Modulo(tipo).StampaProva(pagine);
        QString errore;
        esitoProva(ProduciStampa(u, stampanteDi(tipo), pagine, &errore), errore);
    }));
    p->addStretch();
    l->addLayout(p);
    l->addStretch();
    // Fills the spin boxes from the layout without triggering the write-back handler.
    mostraMargini(tipo);
    return w;
}

void TfrmConfigStampe::mostraMargini(int tipo)
{
    // Saves and restores m_carica rather than clearing it. During construction it is already true
    // and must stay true after this call.
    const bool carica = m_carica;
    m_carica = true;
    m_margini[tipo].sx->setValue(Modulo(tipo).MargineSx);
    m_margini[tipo].sup->setValue(Modulo(tipo).MargineSup);
    m_carica = carica;
}

void TfrmConfigStampe::Sposta(int tipo, double dx, double dy)
{
    // setValue fires the spin box handler, which writes the layout. Values are clamped to the spin
    // range, so a left margin of 29.65 moved by 0.1 stops at 29.7.
    m_margini[tipo].sx->setValue(m_margini[tipo].sx->value() + dx);
    m_margini[tipo].sup->setValue(m_margini[tipo].sup->value() + dy);
}

void TfrmConfigStampe::modificaModulo(int tipo)
{
    // The editor changes the layout in place. The spin boxes are then refreshed from it, and the
    // layout is marked for saving even if nothing was changed.
    TfrmEditorDiModuli::Esegui(Modulo(tipo), this);
    mostraMargini(tipo);
    m_moduloCambiato[tipo] = true;
    m_modificato = true;
}

void TfrmConfigStampe::controlliInImpostazioni()
{
    // Skipped during construction, when the initial values are being set.
    if (m_carica)
        return;
    Config->StampanteRicettarioSSN = m_stampanteSSN->currentText();
    Config->StampanteRicettarioPersonale = m_stampantePersonale->currentText();
    Config->StampanteCertificati = m_stampanteCertificati->currentText();
    Config->StampanteModuloINPS = m_stampanteINPS->currentText();
    Config->StampanteModuloINAIL = m_stampanteINAIL->currentText();
    Config->StampaTimbroRicettarioSSN = m_timbroSSN->isChecked();
    Config->StampaCodiceaBarreFarmaco = m_barreFarmaci->isChecked();
    Config->StampaCodiceaBarrePrestazioni = m_barrePrestazioni->isChecked();
    Config->StampaSempreASLPaziente = m_sempreASL->isChecked();
    Config->StampaAIFARicettarioSSN = m_noteAIFA->currentIndex();
    Config->StampaConfezioniSSN = m_confezioni->currentIndex();
    Config->StampaTimbroRicettarioINPS = m_timbroINPS->isChecked();
    Config->StampaTimbroRicettarioINAIL = m_timbroINAIL->isChecked();
    // Set even when a control returns to its earlier value, so closing will still ask whether to
    // save.
    m_modificato = true;
}

bool TfrmConfigStampe::Conferma()
{
    controlliInImpostazioni();
    QStringList falliti;
    // Every failed file is collected instead of stopping at the first failure, so a single message
    // lists all of them.
    if (!Config->Salva())
        falliti << Config->NomeFile();
    for (int tipo = 0; tipo < 3; ++tipo)
        if (m_moduloCambiato[tipo] && !Config->SalvaModulo(tipo))
            falliti << TConfig::FileModulo(tipo);
    // On failure the dialog stays open with its flags unchanged, so the user can retry or cancel.
    if (!falliti.isEmpty()) {
        MessaggioDialogo(QStringLiteral("Impossibile salvare le impostazioni di stampa:\n") + falliti.join(QLatin1Char('\n')),
                         mtErrore, mbOK);
        return false;
    }
    m_modificato = false;
    m_chiuso = true;
    accept();
    return true;
}

void TfrmConfigStampe::ripristinaModuli()
{
    // Restores every layout, whether or not it was changed, from the copies taken in the
    // constructor.
    for (int tipo = 0; tipo < 3; ++tipo)
        Modulo(tipo).CopiaDa(*m_copie[tipo]);
}

void TfrmConfigStampe::Annulla()
{
    // The settings as on opening: what the file held then, nothing else touched.
    *Config = *m_impostazioni;
    // Config is replaced as a whole. Any setting changed elsewhere while the dialog was open is
    // also reverted.
    ripristinaModuli();
    m_modificato = false;
    // Lets the closeEvent that follows pass through. QDialog::reject is called directly so this
    // override's question is not asked again.
    m_chiuso = true;
    QDialog::reject();
}

void TfrmConfigStampe::reject()
{
    // With nothing changed, Escape or the close button simply cancels.
    if (!m_modificato) {
        Annulla();
        return;
    }
    switch (MessaggioDialogo(QStringLiteral("Vuoi Salvare le modifiche ?"), mtConferma, mbYesNoCancel)) {
    // If saving fails, Conferma keeps the dialog open. Choosing Cancel also leaves it open.
    case mrYes: Conferma(); break;
    case mrNo: Annulla(); break;
    default: break;
    }
}

void TfrmConfigStampe::closeEvent(QCloseEvent *e)
{
    // m_chiuso is set only by Conferma or Annulla, after the outcome has been decided.
    if (m_chiuso) {
        QDialog::closeEvent(e);
        return;
    }
    // Any other close is turned into the same save, discard or cancel question that Escape asks.
    e->ignore();
    reject();
}

void TfrmConfigStampe::Mostra(QWidget *parent)
{
    // Runs modally on the stack and is destroyed when exec returns, after Conferma or Annulla has
    // finished with Config.
    TfrmConfigStampe f(parent);
    f.exec();
}
