/*
 * Edits a print layout (TModulo) in place through a scaled preview with one TPanelCampo per field,
 * a checkable field list, and spin boxes for the selected field and for the module. Every change
 * is written straight into m_modulo, and reject copies back m_copia, which the constructor fills.
 * seleziona, mostraCampo and aggiornaAnteprima keep the three views in step. While code is setting
 * widgets, m_inAggiornamento is raised so their change signals do not write back. Panels report
 * presses and drops; these select a field, and Scala turns the pixel positions back into
 * centimetres.
 */
#include "modules/documents/UEditorDiModuli.h"

#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "ui/MessaggioDialogo.h"

#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Shared by every editor instance; while empty, carica and salva fall back to QFileDialog.
TfrmEditorDiModuli::SceltaFile sceltaFile;

// Rounds to hundredths of a centimetre, e.g. 3.456 gives 345.6, rounded to 346, then 3.46.
double dueDecimali(double v) { return std::round(v * 100) / 100; }

// Spin box for centimetres from 0 to massimo, stepping 0.1 with two decimals, the same precision
// dueDecimali keeps.
QDoubleSpinBox *centimetri(const char *nome, double massimo, QWidget *parent)
{
    auto *s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(nome));
    s->setRange(0, massimo);
    s->setSingleStep(0.1);
    s->setDecimals(2);
    return s;
}

// Checkable, so its toggled signal carries the style's on/off state.
QToolButton *stile(const char *nome, const QString &testo, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(nome));
    b->setText(testo);
    b->setCheckable(true);
    return b;
}
}

// ---- TPanelCampo ----

TPanelCampo::TPanelCampo(int indice, QWidget *parent) : QWidget(parent), m_indice(indice)
{
    setObjectName(QStringLiteral("PanelCampo%1").arg(indice));
    // paintEvent fills every pixel white, so Qt can skip clearing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPanelCampo::Mostra(const TCampo &campo, double scala)
{
    m_campo = campo;
    m_scala = scala;
    // Pixels are centimetres times scala; each side is at least 2 pixels, so even a zero-sized
    // field stays visible and can be grabbed. E.g. a 3 cm wide field at scala 25 is 75 pixels.
    setGeometry(qRound(campo.MargineSx * scala), qRound(campo.MargineSup * scala),
                qMax(2, qRound(campo.Larghezza * scala)), qMax(2, qRound(campo.Altezza * scala)));
    setVisible(true);
    setToolTip(campo.Nome);
    update();
}

void TPanelCampo::ImpostaSelezionato(bool selezionato)
{
    m_selezionato = selezionato;
    // Raising puts the selected panel above any overlapping ones, so the next press reaches it.
    if (selezionato)
        raise();
    update();
}

void TPanelCampo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(m_selezionato ? Qt::red : Qt::blue);
    // The -1 keeps the right and bottom edges inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // NumQuadretti below 1 counts as one box; separators fall at i·width/n, e.g. width 100 and n 4
    // give x = 25, 50, 75.
    const int n = qMax(1, m_campo.NumQuadretti);
    for (int i = 1; i < n; ++i) {
        const int x = qRound(i * double(width()) / n);
        p.drawLine(x, 0, x, height() - 1);
    }
    // The font at the preview's scale: points to centimetres to pixels.
    QFont f = m_campo.Font.toQFont();
    // Points times 2.54/72 give centimetres, and times m_scala give pixels: 12 pt at scala 25 is
    // 12·2.54/72·25 ≈ 10.58, drawn at 11 pixels, never below 1.
    f.setPixelSize(qMax(1, qRound(m_campo.Font.size * 2.54 / 72 * m_scala)));
    p.setFont(f);
    p.setPen(m_campo.Font.color);
    // A single box shows the whole sample text, left-aligned with a 2-pixel indent.
    if (n == 1) {
        p.drawText(rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_campo.TestodiProva);
        return;
    }
    // With several boxes, each box gets one character of the sample, centred; characters beyond n
    // are not drawn, and boxes past the text's end stay empty.
    for (int i = 0; i < qMin<int>(n, m_campo.TestodiProva.size()); ++i)
        p.drawText(QRectF(i * double(width()) / n, 0, double(width()) / n, height()), Qt::AlignCenter,
                   QString(m_campo.TestodiProva[i]));
}

void TPanelCampo::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // The grip point is kept in panel coordinates, so the same spot of the panel stays under the
    // cursor while dragging.
    m_presa = e->position().toPoint();
    m_trascina = true;
    // Emitted on press, so the field is selected before any drag.
    emit Premuto(m_indice);
}

void TPanelCampo::mouseMoveEvent(QMouseEvent *e)
{
    if (m_trascina)
        move(mapToParent(e->position().toPoint()) - m_presa);
}

void TPanelCampo::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !m_trascina)
        return;
    m_trascina = false;
    // Reports the final top-left in preview pixels; a click without movement reports the unchanged
    // position.
    emit Spostato(m_indice, pos());
}

// ---- TfrmEditorDiModuli ----

TfrmEditorDiModuli::TfrmEditorDiModuli(TModulo &modulo, QWidget *parent)
    : QDialog(parent), m_modulo(modulo), m_copia(modulo.Tipo())
{
    setObjectName(QStringLiteral("frmEditorDiModuli"));
    setWindowTitle(QStringLiteral("Editor di Moduli"));
    // m_copia is built from the type and then filled by CopiaDa; this is the state reject puts
    // back.
    m_copia.CopiaDa(modulo);
    // Starting point for the save dialog until a file is loaded or saved.
    m_ultimoFile = TConfig::FileModulo(modulo.Tipo());
    costruisci();
    creaPannelli();
    // Selects field 0; with no fields seleziona returns and m_selezionato stays -1, which
    // campoCambiato, mostraCampo and the font handler all check.
    seleziona(0);
}

double TfrmEditorDiModuli::Scala() const
{
    const double lato = qMax(m_modulo.Larghezza, m_modulo.Altezza);
    // E.g. a 21×29.7 module gives 500/29.7 ≈ 16.8 pixels per centimetre; a module with no size
    // gives 1.
    return lato > 0 ? 500 / lato : 1;
}

void TfrmEditorDiModuli::costruisci()
{
    m_campi = new QListWidget(this);
    m_campi->setObjectName(QStringLiteral("clbCampi"));
    m_campi->setMinimumWidth(200);
    // One list row per field in the order of Campi, so the row index and the field index coincide.
    for (const TCampo &c : m_modulo.Campi) {
        auto *voce = new QListWidgetItem(c.Nome, m_campi);
        voce->setFlags(voce->flags() | Qt::ItemIsUserCheckable);
        voce->setCheckState(c.Visibile ? Qt::Checked : Qt::Unchecked);
    }
    // Ignored while seleziona itself sets the row, which would otherwise call seleziona again.
    connect(m_campi, &QListWidget::currentRowChanged, this, [this](int riga) {
        if (!m_inAggiornamento)
            seleziona(riga);
    });
    // Check boxes write Visibile directly; carica sets check states under m_inAggiornamento, so
    // those are not echoed back.
    connect(m_campi, &QListWidget::itemChanged, this, [this](QListWidgetItem *voce) {
        const int i = m_campi->row(voce);
        if (m_inAggiornamento || i < 0 || i >= m_modulo.Campi.size())
            return;
        m_modulo.Campi[i].Visibile = voce->checkState() == Qt::Checked;
    });
    auto *gruppoCampi = new QGroupBox(QStringLiteral("Campi"), this);
    (new QVBoxLayout(gruppoCampi))->addWidget(m_campi);

    auto *gruppoAnteprima = new QGroupBox(QStringLiteral("Anteprima modulo"), this);
    m_anteprima = new QWidget(gruppoAnteprima);
    m_anteprima->setObjectName(QStringLiteral("pnlAnteprima"));
    m_anteprima->setAutoFillBackground(true);
    QPalette pal = m_anteprima->palette();
    pal.setColor(QPalette::Window, QColor(0xF0, 0xE8, 0xE8));
    m_anteprima->setPalette(pal);
    auto *la = new QVBoxLayout(gruppoAnteprima);
    // Aligned top-left and not stretched, so the preview keeps the fixed size that
    // aggiornaAnteprima gives it.
    la->addWidget(m_anteprima, 0, Qt::AlignLeft | Qt::AlignTop);
    la->addStretch();

    auto *gruppoCampo = new QGroupBox(QString::fromUtf8("Proprietà del campo"), this);
    m_sx = centimetri("seMargineSinistro", 30, gruppoCampo);
    m_sup = centimetri("seMargineSuperiore", 30, gruppoCampo);
    m_larghezza = centimetri("seLarghezza", 30, gruppoCampo);
    m_altezza = centimetri("seAltezza", 30, gruppoCampo);
    m_quadretti = new QSpinBox(gruppoCampo);
    m_quadretti->setObjectName(QStringLiteral("seNumeroQuadretti"));
    m_quadretti->setRange(1, 99);
    m_font = new QFontComboBox(gruppoCampo);
    m_font->setObjectName(QStringLiteral("cbFont"));
    m_dimensione = new QSpinBox(gruppoCampo);
    m_dimensione->setObjectName(QStringLiteral("seDimensione"));
    // Font sizes from 6 to 16; a stored size outside that range is clamped when shown, and the
    // next field change writes the clamped value back.
    m_dimensione->setRange(6, 16);
    m_grassetto = stile("btGrassetto", QStringLiteral("B"), gruppoCampo);
    m_corsivo = stile("btCorsivo", QStringLiteral("I"), gruppoCampo);
    m_sottolineato = stile("btSottolineato", QStringLiteral("S"), gruppoCampo);
    auto *fc = new QFormLayout(gruppoCampo);
    fc->addRow(QStringLiteral("Margine sinistro"), m_sx);
    fc->addRow(QStringLiteral("Margine superiore"), m_sup);
    fc->addRow(QStringLiteral("Larghezza"), m_larghezza);
    fc->addRow(QStringLiteral("Altezza"), m_altezza);
    fc->addRow(QStringLiteral("Numero quadretti"), m_quadretti);
    fc->addRow(QStringLiteral("Font"), m_font);
    auto *rigaStile = new QHBoxLayout;
    rigaStile->addWidget(m_dimensione);
    rigaStile->addWidget(m_grassetto);
    rigaStile->addWidget(m_corsivo);
    rigaStile->addWidget(m_sottolineato);
    fc->addRow(QStringLiteral("Dim."), rigaStile);
    // Any field spin box or style button runs campoCambiato, which rewrites the whole selected
    // field from all the widgets.
    for (QDoubleSpinBox *s : {m_sx, m_sup, m_larghezza, m_altezza})
        connect(s, &QDoubleSpinBox::valueChanged, this, &TfrmEditorDiModuli::campoCambiato);
    for (QSpinBox *s : {m_quadretti, m_dimensione})
        connect(s, &QSpinBox::valueChanged, this, &TfrmEditorDiModuli::campoCambiato);
    // The family changes only when the user picks one: the list may show a layout's
    // Windows font under its metric twin's name.
    connect(m_font, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        // Skipped while mostraCampo sets the font, so showing a field never rewrites its stored
        // family.
        if (m_inAggiornamento || m_selezionato < 0)
            return;
        m_modulo.Campi[m_selezionato].Font.family = f.family();
        campoCambiato();
    });
    for (QToolButton *b : {m_grassetto, m_corsivo, m_sottolineato})
        connect(b, &QToolButton::toggled, this, &TfrmEditorDiModuli::campoCambiato);

    auto *gruppoModulo = new QGroupBox(QString::fromUtf8("Proprietà Modulo"), this);
    m_msx = centimetri("seMargineSxModulo", 30, gruppoModulo);
    m_msup = centimetri("seMargineSupModulo", 30, gruppoModulo);
    // The module's width is capped at 24 cm and its height at 28 cm, while field spin boxes allow
    // up to 30.
    m_mlarghezza = centimetri("seLarghezzaModulo", 24, gruppoModulo);
    m_maltezza = centimetri("seAltezzaModulo", 28, gruppoModulo);
    auto *fm = new QFormLayout(gruppoModulo);
    fm->addRow(QStringLiteral("Margine sinistro"), m_msx);
    fm->addRow(QStringLiteral("Margine superiore"), m_msup);
    fm->addRow(QStringLiteral("Larghezza"), m_mlarghezza);
    fm->addRow(QStringLiteral("Altezza"), m_maltezza);
    // Set before the connections below, so these starting values do not trigger moduloCambiato.
    m_msx->setValue(m_modulo.MargineSx);
    m_msup->setValue(m_modulo.MargineSup);
    m_mlarghezza->setValue(m_modulo.Larghezza);
    m_maltezza->setValue(m_modulo.Altezza);
    for (QDoubleSpinBox *s : {m_msx, m_msup, m_mlarghezza, m_maltezza})
        connect(s, &QDoubleSpinBox::valueChanged, this, &TfrmEditorDiModuli::moduloCambiato);

    const auto pulsante = [this](const char *nome, const QString &testo) {
        auto *b = new QPushButton(testo, this);
        b->setObjectName(QLatin1String(nome));
        // Not auto-default, so a button does not become the dialog's default when it takes focus.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *btCarica = pulsante("btCarica", QStringLiteral("Carica"));
    QPushButton *btSalva = pulsante("btSalva", QStringLiteral("Salva"));
    QPushButton *btTest = pulsante("btTest", QStringLiteral("Test"));
    QPushButton *btConferma = pulsante("btConferma", QStringLiteral("Conferma"));
    QPushButton *btAnnulla = pulsante("btAnnulla", QStringLiteral("Annulla"));
    connect(btCarica, &QPushButton::clicked, this, &TfrmEditorDiModuli::carica);
    connect(btSalva, &QPushButton::clicked, this, &TfrmEditorDiModuli::salva);
    connect(btTest, &QPushButton::clicked, this, &TfrmEditorDiModuli::prova);
    // Conferma only accepts: the edits are already in m_modulo.
    connect(btConferma, &QPushButton::clicked, this, &QDialog::accept);
    // Annulla goes through the overridden reject, which restores m_copia.
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmEditorDiModuli::reject);

    auto *destra = new QVBoxLayout;
    destra->addWidget(gruppoCampo);
    destra->addWidget(gruppoModulo);
    destra->addStretch();
    auto *sopra = new QHBoxLayout;
    sopra->addWidget(gruppoCampi);
    sopra->addWidget(gruppoAnteprima, 1);
    sopra->addLayout(destra);
    auto *pulsanti = new QHBoxLayout;
    for (QPushButton *b : {btCarica, btSalva, btTest})
        pulsanti->addWidget(b);
    pulsanti->addStretch();
    pulsanti->addWidget(btConferma);
    pulsanti->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(sopra);
    layout->addLayout(pulsanti);
}

void TfrmEditorDiModuli::creaPannelli()
{
    for (int i = 0; i < m_modulo.Campi.size(); ++i) {
        // Each panel is a child of the preview and carries its field index, which its signals send
        // back.
        auto *p = new TPanelCampo(i, m_anteprima);
        connect(p, &TPanelCampo::Premuto, this, &TfrmEditorDiModuli::seleziona);
        connect(p, &TPanelCampo::Spostato, this, &TfrmEditorDiModuli::fineSpostamento);
        m_pannelli << p;
    }
    aggiornaAnteprima();
}

void TfrmEditorDiModuli::aggiornaAnteprima()
{
    const double s = Scala();
    // The preview is the module's size times the scale, so its longer side is 500 pixels.
    m_anteprima->setFixedSize(qRound(m_modulo.Larghezza * s), qRound(m_modulo.Altezza * s));
    // Bounded by both sizes, so panels and fields are paired only where both exist.
    for (int i = 0; i < m_pannelli.size() && i < m_modulo.Campi.size(); ++i)
        m_pannelli[i]->Mostra(m_modulo.Campi[i], s);
}

void TfrmEditorDiModuli::seleziona(int indice)
{
    // Out-of-range indices, such as -1 from an emptied list, are ignored.
    if (indice < 0 || indice >= m_modulo.Campi.size())
        return;
    m_selezionato = indice;
    // Only the matching panel is marked and raised; the others are unmarked.
    for (TPanelCampo *p : m_pannelli)
        p->ImpostaSelezionato(p->Indice() == indice);
    // The flag stops the list's currentRowChanged from calling seleziona again.
    m_inAggiornamento = true;
    m_campi->setCurrentRow(indice);
    m_inAggiornamento = false;
    mostraCampo();
}

void TfrmEditorDiModuli::mostraCampo()
{
    if (m_selezionato < 0)
        return;
    const TCampo &c = m_modulo.Campi[m_selezionato];
    m_inAggiornamento = true;
    m_sx->setValue(c.MargineSx);
    m_sup->setValue(c.MargineSup);
    m_larghezza->setValue(c.Larghezza);
    m_altezza->setValue(c.Altezza);
    m_quadretti->setValue(c.NumQuadretti);
    // The family goes through MapFontFamily before it is shown, which is why the font handler
    // writes back only on a user choice.
    m_font->setCurrentFont(QFont(MapFontFamily(c.Font.family)));
    // Rounded to the spin box's whole points.
    m_dimensione->setValue(qRound(c.Font.size));
    m_grassetto->setChecked(c.Font.bold);
    m_corsivo->setChecked(c.Font.italic);
    m_sottolineato->setChecked(c.Font.underline);
    m_inAggiornamento = false;
}

void TfrmEditorDiModuli::campoCambiato()
{
    if (m_inAggiornamento || m_selezionato < 0)
        return;
    // Every property is rewritten from the widgets, not only the one that changed; the family is
    // left to the font handler.
    TCampo &c = m_modulo.Campi[m_selezionato];
    c.MargineSx = dueDecimali(m_sx->value());
    c.MargineSup = dueDecimali(m_sup->value());
    c.Larghezza = dueDecimali(m_larghezza->value());
    c.Altezza = dueDecimali(m_altezza->value());
    c.NumQuadretti = m_quadretti->value();
    c.Font.size = m_dimensione->value();
    c.Font.bold = m_grassetto->isChecked();
    c.Font.italic = m_corsivo->isChecked();
    c.Font.underline = m_sottolineato->isChecked();
    // Only this panel is redrawn: the module's size is unchanged, so the scale is the same.
    m_pannelli[m_selezionato]->Mostra(c, Scala());
}

void TfrmEditorDiModuli::moduloCambiato()
{
    if (m_inAggiornamento)
        return;
    m_modulo.MargineSx = dueDecimali(m_msx->value());
    m_modulo.MargineSup = dueDecimali(m_msup->value());
    m_modulo.Larghezza = dueDecimali(m_mlarghezza->value());
    m_modulo.Altezza = dueDecimali(m_maltezza->value());
    // A new module size changes the scale, so every panel is laid out again.
    aggiornaAnteprima();
}

void TfrmEditorDiModuli::fineSpostamento(int indice, QPoint posizione)
{
    if (indice < 0 || indice >= m_modulo.Campi.size())
        return;
    TCampo &c = m_modulo.Campi[indice];
    // Pixels are turned back into centimetres, e.g. x = 84 at scale 16.8 gives 5.00 cm; drops
    // above or left of the preview clamp to 0.
    const double s = Scala();
    // Only a real move counts: a click must not round the stored margins to the preview's pixels.
    if (posizione.x() != qRound(c.MargineSx * s))
        c.MargineSx = qMax(0.0, std::round(posizione.x() / s * 100) / 100);
    if (posizione.y() != qRound(c.MargineSup * s))
        c.MargineSup = qMax(0.0, std::round(posizione.y() / s * 100) / 100);
    // Redrawn from the stored values, which snaps the panel to the rounded position.
    m_pannelli[indice]->Mostra(c, s);
    // The spin boxes show only the selected field; mostraCampo raises m_inAggiornamento, so
    // refreshing them does not feed back into campoCambiato.
    if (indice == m_selezionato)
        mostraCampo();
}

// Static: the chooser applies to every editor until it is replaced, and an empty function brings
// back the file dialogs.
void TfrmEditorDiModuli::ImpostaSceltaFile(SceltaFile scelta) { sceltaFile = std::move(scelta); }

void TfrmEditorDiModuli::carica()
{
    const QString titolo = QStringLiteral("Carica lo schema");
    // An installed chooser gets true (open) and the layouts folder as its starting point.
    const QString file = sceltaFile
        ? sceltaFile(true, titolo, CartellaModuli)
        : QFileDialog::getOpenFileName(this, titolo, CartellaModuli, QStringLiteral("Scm file (*.Scm)"));
    if (file.isEmpty())
        return;
    QString errore;
    // On failure nothing in the dialog is refreshed and m_ultimoFile keeps its value.
    if (!m_modulo.CaricaDaFile(file, &errore)) {
        MessaggioDialogo(errore, mtErrore, mbOK);
        return;
    }
    m_ultimoFile = file;
    // Widgets are set under the flag, so moduloCambiato and the check handler do not write the
    // loaded values back one at a time.
    m_inAggiornamento = true;
    m_msx->setValue(m_modulo.MargineSx);
    m_msup->setValue(m_modulo.MargineSup);
    m_mlarghezza->setValue(m_modulo.Larghezza);
    m_maltezza->setValue(m_modulo.Altezza);
    // Only the check states are refreshed; the row names and panels stay the ones built in the
    // constructor.
    for (int i = 0; i < m_campi->count(); ++i)
        m_campi->item(i)->setCheckState(m_modulo.Campi[i].Visibile ? Qt::Checked : Qt::Unchecked);
    m_inAggiornamento = false;
    // The preview and the selected field's boxes are then rebuilt from the loaded values.
    aggiornaAnteprima();
    mostraCampo();
}

void TfrmEditorDiModuli::salva()
{
    const QString titolo = QStringLiteral("Salva il modulo");
    QString file;
    if (sceltaFile) {
        // The chooser gets false (save) and the last file as its starting point.
        file = sceltaFile(false, titolo, m_ultimoFile);
    } else {
        QFileDialog dlg(this, titolo, m_ultimoFile, QStringLiteral("Scm file (*.Scm)"));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(QStringLiteral("Scm"));
        // The overwrite question is ours, in Italian.
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
        // A cancelled dialog leaves file empty, and salva returns below.
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            file = dlg.selectedFiles().first();
    }
    if (file.isEmpty())
        return;
    // The overwrite question is asked for any existing file, whichever chooser gave it; any answer
    // but Yes stops.
    if (QFileInfo::exists(file)
        && MessaggioDialogo(QString::fromUtf8("Il file esiste già. Vuoi sovrascriverlo ? "), mtConferma, mbYesNo)
               != mrYes)
        return;
    if (!m_modulo.SalvaSuFile(file)) {
        MessaggioDialogo(QStringLiteral("Impossibile salvare il file ") + file, mtErrore, mbOK);
        return;
    }
    // The file is remembered only after a successful save.
    m_ultimoFile = file;
}

void TfrmEditorDiModuli::prova()
{
    // A failed print still falls through to the preview refresh.
    if (!m_modulo.StampaProva())
        MessaggioDialogo(QStringLiteral("Impossibile stampare la prova del modulo"), mtErrore, mbOK);
    // The test print fills the pack and note boxes of the prescription form.
    aggiornaAnteprima();
}

void TfrmEditorDiModuli::reject()
{
    // Puts the layout back to the copy taken on opening before closing; Escape reaches this too.
    m_modulo.CopiaDa(m_copia);
    QDialog::reject();
}

bool TfrmEditorDiModuli::Esegui(TModulo &modulo, QWidget *parent)
{
    // Edits land in modulo directly; the result only tells whether Conferma was chosen.
    TfrmEditorDiModuli dlg(modulo, parent);
    return dlg.exec() == QDialog::Accepted;
}
