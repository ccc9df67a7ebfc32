/*
 * Main window of a rich-text editor for .rvf documents and templates, built on a QTextEdit.
 * Loading, saving and finding fields go through ModelliTesto. InserisciCampo marks a field in the
 * document, and evidenziaCampi repaints every field as a yellow extra selection after each text
 * change. The document's modified flag drives the window title and puoLasciare, which asks about
 * saving before New, Open and closing. Printing and PDF export both print the same QTextDocument,
 * and the format buttons follow the character format at the cursor.
 */
#include "modules/documents/UWordProcessor.h"

#include "print/ModelliTesto.h"
#include "ui/MessaggioDialogo.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenuBar>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTextEdit>
#include <QToolBar>

namespace {
// Prefix of every window title.
const QString nomeProgramma = QStringLiteral("VelmoraWordProcessor");
// Filter shared by the open and save-as dialogs; salvaConNome adds .rvf when no suffix is typed.
const QString filtro = QStringLiteral("Documenti (*.rvf)");
}

TfrmWordProcessor::TfrmWordProcessor(QWidget *parent) : QMainWindow(parent), m_testo(new QTextEdit(this))
{
    setObjectName(QStringLiteral("frmWordProcessor"));
    m_testo->setObjectName(QStringLiteral("reTesto"));
    m_testo->setAcceptRichText(true);
    setCentralWidget(m_testo);
    creaAzioni();
    // Highlighting is redone after every text change, loads included.
    connect(m_testo, &QTextEdit::textChanged, this, &TfrmWordProcessor::evidenziaCampi);
    // The title's trailing asterisk follows the document's modified flag.
    connect(m_testo->document(), &QTextDocument::modificationChanged, this, &TfrmWordProcessor::aggiornaTitolo);
    // A page's height where the screen has it; on a low screen (768) the window and
    // its title bar stay inside the work area.
    QSize dimensione(820, 900);
    if (const QScreen *schermo = screen()) {
        const QRect area = schermo->availableGeometry();
        // The height is limited to the work area minus MargineTitolo and the width to the work
        // area; the window is then centred horizontally at the area's top.
        dimensione = dimensione.boundedTo(area.size() - QSize(0, MargineTitolo));
        move(area.topLeft() + QPoint(qMax(0, (area.width() - dimensione.width()) / 2), 0));
    }
    resize(dimensione);
    aggiornaTitolo();
}

void TfrmWordProcessor::creaAzioni()
{
    // Builds a menu action with an object name and shortcut; funzione may be a member pointer or a
    // lambda, and connect takes either with this as context.
    auto azione = [this](QMenu *menu, const char *nome, const QString &testo, QKeySequence tasti, auto funzione) {
        auto *a = menu->addAction(testo);
        a->setObjectName(QString::fromLatin1(nome));
        a->setShortcut(tasti);
        connect(a, &QAction::triggered, this, funzione);
        return a;
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    azione(file, "acNuovo", QStringLiteral("&Nuovo"), QKeySequence::New, [this] {
        // The editor is cleared only after puoLasciare agrees; the result is nameless and
        // unmodified.
        if (puoLasciare()) {
            m_testo->clear();
            m_file.clear();
            m_testo->document()->setModified(false);
            aggiornaTitolo();
        }
    });
    azione(file, "acApri", QStringLiteral("&Apri..."), QKeySequence::Open, &TfrmWordProcessor::apriFile);
    azione(file, "acSalva", QStringLiteral("&Salva"), QKeySequence::Save, &TfrmWordProcessor::Salva);
    azione(file, "acSalvaConNome", QStringLiteral("Salva con &nome..."), QKeySequence::SaveAs,
           &TfrmWordProcessor::salvaConNome);
    file->addSeparator();
    azione(file, "acStampa", QStringLiteral("S&tampa..."), QKeySequence::Print, &TfrmWordProcessor::stampa);
    azione(file, "acEsportaPDF", QStringLiteral("Esporta in &PDF..."), QKeySequence(), &TfrmWordProcessor::esportaPDF);
    file->addSeparator();
    // Esci closes the window, so closeEvent asks about unsaved changes.
    azione(file, "acEsci", QStringLiteral("&Esci"), QKeySequence::Quit, &QWidget::close);

    QMenu *formato = menuBar()->addMenu(QStringLiteral("F&ormato"));
    QToolBar *barra = addToolBar(QStringLiteral("Formato"));
    barra->setObjectName(QStringLiteral("tbFormato"));
    auto stile = [&](const char *nome, const QString &testo, QKeySequence tasti, auto applica) {
        // Each style action merges only its own property into the selection or the cursor's
        // format, leaving the other properties as they are.
        QAction *a = azione(formato, nome, testo, tasti, [this, applica](bool attivo) {
            QTextCharFormat f;
            applica(f, attivo);
            m_testo->mergeCurrentCharFormat(f);
        });
        // Checkable, so triggered carries the new state into applica.
        a->setCheckable(true);
        barra->addAction(a);
    };
    stile("acGrassetto", QStringLiteral("&Grassetto"), QKeySequence::Bold,
          [](QTextCharFormat &f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    stile("acCorsivo", QStringLiteral("&Corsivo"), QKeySequence::Italic,
          [](QTextCharFormat &f, bool on) { f.setFontItalic(on); });
    stile("acSottolineato", QStringLiteral("&Sottolineato"), QKeySequence::Underline,
          [](QTextCharFormat &f, bool on) { f.setFontUnderline(on); });
    formato->addSeparator();
    barra->addSeparator();
    const QList<std::pair<const char *, std::pair<QString, Qt::Alignment>>> allineamenti = {
        {"acSinistra", {QStringLiteral("Allinea a sinistra"), Qt::AlignLeft}},
        {"acCentro", {QStringLiteral("Centra"), Qt::AlignHCenter}},
        {"acDestra", {QStringLiteral("Allinea a destra"), Qt::AlignRight}},
        {"acGiustifica", {QStringLiteral("Giustifica"), Qt::AlignJustify}}};
    for (const auto &[nome, voce] : allineamenti) {
        // The alignment is copied into each action's lambda; these actions are not checkable.
        const Qt::Alignment allinea = voce.second;
        barra->addAction(azione(formato, nome, voce.first, QKeySequence(), [this, allinea] { m_testo->setAlignment(allinea); }));
    }
    // Keeps the style buttons in step with the text at the cursor; setChecked does not emit
    // triggered, so this never reapplies a format.
    connect(m_testo, &QTextEdit::currentCharFormatChanged, this, [this](const QTextCharFormat &f) {
        findChild<QAction *>(QStringLiteral("acGrassetto"))->setChecked(f.fontWeight() >= QFont::Bold);
        findChild<QAction *>(QStringLiteral("acCorsivo"))->setChecked(f.fontItalic());
        findChild<QAction *>(QStringLiteral("acSottolineato"))->setChecked(f.fontUnderline());
    });

    QMenu *inserisci = menuBar()->addMenu(QStringLiteral("&Inserisci"));
    barra->addSeparator();
    // Ctrl+K opens the field chooser.
    barra->addAction(azione(inserisci, "acInserisciCampo", QStringLiteral("&Campo..."), QKeySequence(Qt::CTRL | Qt::Key_K),
                            &TfrmWordProcessor::scegliCampo));
}

bool TfrmWordProcessor::Modificato() const { return m_testo->document()->isModified(); }

void TfrmWordProcessor::aggiornaTitolo()
{
    // The program is recognised by its windows' title.
    const QString nome = m_file.isEmpty() ? QStringLiteral("Senza nome") : QFileInfo(m_file).fileName();
    setWindowTitle(nomeProgramma + QStringLiteral(" - ") + nome + (Modificato() ? QStringLiteral(" *") : QString()));
}

void TfrmWordProcessor::evidenziaCampi()
{
    // Shown, never stored: the highlight is not part of the document.
    QList<QTextEdit::ExtraSelection> selezioni;
    // Fields are found afresh in the document each time, so editing or deleting one updates the
    // highlight.
    for (const CampoTesto &campo : ModelliTesto::Campi(*m_testo->document())) {
        QTextEdit::ExtraSelection s;
        // Each selection spans the field's start position plus its length in the document.
        s.cursor = QTextCursor(m_testo->document());
        s.cursor.setPosition(campo.Inizio);
        s.cursor.setPosition(campo.Inizio + campo.Lunghezza, QTextCursor::KeepAnchor);
        s.format.setBackground(QColor(255, 243, 176));
        s.format.setToolTip(campo.Nome);
        selezioni.append(s);
    }
    m_testo->setExtraSelections(selezioni);
}

bool TfrmWordProcessor::Apri(const QString &file)
{
    QTextDocument *documento = m_testo->document();
    // A missing file is not an error: it opens an empty document bound to that name, which the
    // first save creates.
    if (QFileInfo::exists(file)) {
        QString errore;
        if (!ModelliTesto::Carica(*documento, file, &errore)) {
            MessaggioDialogo(QStringLiteral("Impossibile aprire il documento \"%1\": %2").arg(file, errore), mtErrore, mbOK);
            return false;
        }
    } else {
        documento->clear();
    }
    // The absolute path is stored for the title and for later saves.
    m_file = QFileInfo(file).absoluteFilePath();
    documento->setModified(false);
    // Highlight and title are refreshed after the modified flag is reset, so the title shows no
    // asterisk.
    evidenziaCampi();
    aggiornaTitolo();
    return true;
}

bool TfrmWordProcessor::Salva()
{
    // Without a name, Salva asks for one; success is read from the modified flag, which only a
    // completed SalvaCome clears.
    if (m_file.isEmpty()) {
        salvaConNome();
        return !Modificato();
    }
    return SalvaCome(m_file);
}

bool TfrmWordProcessor::SalvaCome(const QString &file)
{
    QString errore;
    // On failure the stored name and the modified flag stay as they were.
    if (!ModelliTesto::Salva(*m_testo->document(), file, &errore)) {
        MessaggioDialogo(QStringLiteral("Impossibile salvare il documento \"%1\": %2").arg(file, errore), mtErrore, mbOK);
        return false;
    }
    m_file = QFileInfo(file).absoluteFilePath();
    m_testo->document()->setModified(false);
    aggiornaTitolo();
    return true;
}

bool TfrmWordProcessor::EsportaPDF(const QString &file)
{
    // Prints the document onto an A4 PDF whose title is the document's base name, or the target's
    // when the document is unnamed.
    QPdfWriter pdf(file);
    pdf.setTitle(QFileInfo(m_file.isEmpty() ? file : m_file).completeBaseName());
    pdf.setPageSize(QPageSize(QPageSize::A4));
    m_testo->document()->print(&pdf);
    // Success is judged only by the written file having a non-zero size.
    const bool scritto = QFileInfo(file).size() > 0;
    if (!scritto)
        MessaggioDialogo(QStringLiteral("Impossibile scrivere il file \"%1\".").arg(file), mtErrore, mbOK);
    return scritto;
}

void TfrmWordProcessor::InserisciCampo(const QString &tag)
{
    // The visible text is the field's name in square brackets; SegnaCampo records the tag over
    // exactly those characters.
    const QString testo = QLatin1Char('[') + ModelliTesto::NomeCampo(tag) + QLatin1Char(']');
    QTextCursor c = m_testo->textCursor();
    // One edit block, so replacing the selection and inserting the field undo as a single step.
    c.beginEditBlock();
    c.removeSelectedText();
    const int inizio = c.position();
    QTextCharFormat formato = c.charFormat();
    // The anchor is cleared so the field does not inherit a link from the text around the cursor.
    formato.setAnchor(false);
    formato.setAnchorHref(QString());
    c.insertText(testo, formato);
    ModelliTesto::SegnaCampo(*m_testo->document(), inizio, int(testo.size()), tag);
    // What is typed after the field is plain text again.
    c.setCharFormat(formato);
    c.endEditBlock();
    // The moved cursor is handed back to the editor, so typing continues after the field.
    m_testo->setTextCursor(c);
    m_testo->setCurrentCharFormat(formato);
}

bool TfrmWordProcessor::puoLasciare()
{
    if (!Modificato())
        return true;
    // Yes leaves only if the save succeeds, No discards the changes, and Cancel or dismissing the
    // question stays.
    switch (MessaggioDialogo(QStringLiteral("Vuoi Salvare le modifiche ?"), mtConferma, mbYesNoCancel)) {
    case mrYes: return Salva();
    case mrNo: return true;
    default: return false;
    }
}

void TfrmWordProcessor::closeEvent(QCloseEvent *e)
{
    // Ignoring the event keeps the window open.
    if (puoLasciare())
        e->accept();
    else
        e->ignore();
}

void TfrmWordProcessor::apriFile()
{
    if (!puoLasciare())
        return;
    // The dialog starts in the current document's folder.
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Apri"), QFileInfo(m_file).absolutePath(), filtro);
    if (!file.isEmpty())
        Apri(file);
}

void TfrmWordProcessor::salvaConNome()
{
    QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Salva con nome"), m_file, filtro);
    if (file.isEmpty())
        return;
    // E.g. lettera becomes lettera.rvf, while lettera.txt keeps its suffix.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".rvf");
    SalvaCome(file);
}

void TfrmWordProcessor::stampa()
{
    // High resolution, so the text is laid out at the printer's resolution.
    QPrinter stampante(QPrinter::HighResolution);
    stampante.setDocName(QFileInfo(m_file).fileName());
    QPrintDialog dialogo(&stampante, this);
    // Prints only if the dialog is accepted.
    if (dialogo.exec() == QDialog::Accepted)
        m_testo->document()->print(&stampante);
}

void TfrmWordProcessor::esportaPDF()
{
    // Suggests the document's name with .pdf in its own folder; unnamed documents get no
    // suggestion.
    const QString proposto = m_file.isEmpty() ? QString() : QFileInfo(m_file).path() + QLatin1Char('/')
                                                                + QFileInfo(m_file).completeBaseName() + QStringLiteral(".pdf");
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Esporta in PDF"), proposto,
                                                      QStringLiteral("PDF (*.pdf)"));
    if (!file.isEmpty())
        EsportaPDF(file);
}

void TfrmWordProcessor::scegliCampo()
{
    bool scelto = false;
    // An editable list of known fields, so a name can also be typed.
    const QString tag = QInputDialog::getItem(this, QStringLiteral("Inserisci campo"), QStringLiteral("Campo"),
                                              ModelliTesto::CampiNoti(), 0, true, &scelto);
    if (!scelto || tag.trimmed().isEmpty())
        return;
    // A name typed by hand becomes a field asked at compilation.
    const QString nome = tag.trimmed();
    // A value starting with « is taken as a complete tag; any other is wrapped in « and », e.g.
    // Dose becomes «Dose».
    InserisciCampo(nome.startsWith(QChar(0x00AB)) ? nome : QChar(0x00AB) + nome + QChar(0x00BB));
}
