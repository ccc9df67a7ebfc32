/*
 * Produces printed output from a page writer or from a drawing function: a PDF file the user
 * picks, the modal print preview, or straight to a printer. A PDF file name is asked through the
 * replaceable chooser in sceltaFile, so every file prompt here can be answered without a dialog.
 * SalvaPDF and AnteprimaStampa take the pending document from the print module with
 * PrendiDocumento and free it when they return. ProduciStampa picks the output and reports
 * Prodotta, Annullata or Fallita. PulsanteStampa builds the button whose click and menu entries
 * call back with an output.
 */
#include "ui/AnteprimaStampa.h"

#include "core/UGlobal.h"
#include "print/PageRenderer.h"
#include "print/Stampa.h"
#include "ui/MessaggioDialogo.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>

#include <memory>

namespace {
// Empty by default, and then scegliFile shows the save dialog; once set, every PDF prompt in this
// file goes through it.
Stampa::SceltaFile sceltaFile;

QString scegliFile(const QString &titolo, const QString &suffisso, const QString &filtro)
{
    if (sceltaFile)
        return sceltaFile(titolo, suffisso, filtro);
    // The dialog opens in the documents folder, over the active window.
    QFileDialog dlg(QApplication::activeWindow(), titolo, CartellaDocumenti(), filtro);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(suffisso);
    // Overwriting is asked with our own message.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    // A cancelled dialog and an accepted one with no file both give an empty name, which callers
    // read as "nothing chosen".
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().constFirst();
}
}

bool SalvaPDF(const QString &nomeFile)
{
    if (!Scrittore())
        return false;
    // With no name given, ChiediFilePDF asks and already confirms an overwrite; only a name passed
    // in by the caller is confirmed here, so the user is never asked twice.
    const QString nome = nomeFile.isEmpty() ? ChiediFilePDF() : nomeFile;
    if (nome.isEmpty())
        return false;
    if (!nomeFile.isEmpty() && QFileInfo::exists(nome)
        && MessaggioDialogo(QStringLiteral("Il file esiste già. Vuoi sovrascriverlo ? "), mtConferma, mbYesNo) != mrYes)
        return false;
    // The document is taken only once the name is settled, so cancelling or declining leaves it in
    // place.
    const std::unique_ptr<PageWriter> documento = PrendiDocumento();
    if (!WritePdf(*documento, nome)) {
        MessaggioDialogo(QStringLiteral("Impossibile salvare il report in PDF\n") + QDir::toNativeSeparators(nome),
                         mtErrore, mbOK);
        return false;
    }
    return true;
}

QString ChiediFilePDF()
{
    const QString nome = scegliFile(QStringLiteral("Salva in PDF"), QStringLiteral("pdf"), QStringLiteral("Pdf file (*.pdf *.Pdf)"));
    if (nome.isEmpty())
        return {};
    if (QFileInfo::exists(nome)
        && MessaggioDialogo(QStringLiteral("Il file esiste già. Vuoi sovrascriverlo ? "), mtConferma, mbYesNo) != mrYes)
        return {};
    return nome;
}

void AnteprimaStampa()
{
    const std::unique_ptr<PageWriter> documento = PrendiDocumento();
    if (!documento)
        return;
    std::unique_ptr<QPrinter> printer = StampanteScelta();
    if (!printer)
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setFullPage(true);
    // The page layout follows the first page of the document; with full-page set, the printer's
    // margins do not shift the drawing.
    printer->setPageLayout(PageLayoutFor(documento->pages().front()));
    QPrintPreviewDialog dlg(printer.get(), QApplication::activeWindow());
    dlg.setObjectName(QStringLiteral("frmPreview"));
    // The lambda holds a reference to documento, which lives until exec returns. The preview emits
    // paintRequested each time it redraws and again when the user prints from it.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&documento](QPrinter *p) {
        if (!PrintDocument(*documento, *p))
            MessaggioDialogo(QStringLiteral("Impossibile effettuare la stampa."), mtErrore, mbOK);
    });
    // Maximised where the window system allows it; otherwise most of the screen, so
    // that the page can be read.
    if (const QScreen *schermo = dlg.screen())
        dlg.resize(schermo->availableGeometry().size() * 0.85);
    // The resize comes first so the dialog keeps a readable size if the window system refuses to
    // maximise it.
    dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
    dlg.exec();
}

EsitoStampa ProduciStampa(UscitaStampa uscita, const QString &stampante,
                          const std::function<bool(QPagedPaintDevice &)> &disegna, QString *errore)
{
    const auto fallita = [errore](const QString &motivo) {
        if (errore)
            *errore = motivo;
        return EsitoStampa::Fallita;
    };
    switch (uscita) {
    case UscitaStampa::PDF: {
        const QString nome = scegliFile(QStringLiteral("Salva in PDF"), QStringLiteral("pdf"),
                                        QStringLiteral("Pdf file (*.pdf *.Pdf)"));
        if (nome.isEmpty())
            return EsitoStampa::Annullata;
        if (QFileInfo::exists(nome)
            && MessaggioDialogo(QStringLiteral("Il file esiste già. Vuoi sovrascriverlo ? "), mtConferma, mbYesNo) != mrYes)
            return EsitoStampa::Annullata;
        // The pages are rendered in memory before the file is touched; empty data means nothing
        // was drawn.
        const QByteArray dati = PdfData(disegna);
        if (dati.isEmpty())
            return fallita(QStringLiteral("documento vuoto"));
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // or short write leaves an existing file as it was.
        QSaveFile file(nome);
        if (!file.open(QIODevice::WriteOnly) || file.write(dati) != dati.size() || !file.commit())
            return fallita(QDir::toNativeSeparators(nome) + QStringLiteral(": ") + file.errorString());
        return EsitoStampa::Prodotta;
    }
    case UscitaStampa::Anteprima: {
        // The printer named by the caller is selected before StampanteScelta is asked for one.
        SelezionaStampanteCorrente(stampante);
        std::unique_ptr<QPrinter> printer = StampanteScelta();
        if (!printer)
            printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPrintPreviewDialog dlg(printer.get(), QApplication::activeWindow());
        dlg.setObjectName(QStringLiteral("frmPreview"));
        bool riuscita = true;
        QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                         [&](QPrinter *p) { riuscita = disegna(*p) && riuscita; });
        if (const QScreen *schermo = dlg.screen())
            dlg.resize(schermo->availableGeometry().size() * 0.85);
        dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
        // The dialog is accepted once it printed; closed, it printed nothing.
        if (dlg.exec() != QDialog::Accepted)
            return EsitoStampa::Annullata;
        return riuscita ? EsitoStampa::Prodotta : fallita(QStringLiteral("la stampante non ha accettato le pagine"));
    }
    // The direct print runs after the switch.
    case UscitaStampa::Stampante:
        break;
    }
    // With no printers installed this fails at once with a reason, without selecting anything.
    if (Stampa::StampantiInstallate().isEmpty())
        return fallita(QStringLiteral("nessuna stampante installata"));
    SelezionaStampanteCorrente(stampante);
    std::unique_ptr<QPrinter> printer = StampanteScelta();
    if (!printer)
        return fallita(QStringLiteral("nessuna stampante installata"));
    printer->setCreator(NomeProduttore);
    printer->setDocName(NomeProduttore);
    if (!disegna(*printer))
        return fallita(QStringLiteral("la stampante %1 non ha accettato le pagine").arg(printer->printerName()));
    return EsitoStampa::Prodotta;
}

EsitoStampa ProduciStampa(UscitaStampa uscita, const QString &stampante, const PageWriter &pagine, QString *errore)
{
    return ProduciStampa(uscita, stampante,
                         [&pagine](QPagedPaintDevice &d) {
                             // A real printer gets PrintDocument; any other paged device, such as
                             // the PDF writer behind PdfData, gets RenderDocument.
                             if (auto *p = dynamic_cast<QPrinter *>(&d))
                                 return PrintDocument(pagine, *p);
                             return RenderDocument(pagine, d);
                         },
                         errore);
}

QToolButton *PulsanteStampa(QWidget *padre, const QString &nome, const QString &testo,
                            std::function<void(UscitaStampa)> stampa)
{
    auto *b = new QToolButton(padre);
    b->setObjectName(nome);
    b->setText(testo);
    // MenuButtonPopup splits the button: its main part emits clicked, which prints, and its arrow
    // opens the menu.
    b->setPopupMode(QToolButton::MenuButtonPopup);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(130);
    auto *menu = new QMenu(b);
    const std::pair<const char *, UscitaStampa> voci[] = {{"Stampa", UscitaStampa::Stampante},
                                                          {"Anteprima di stampa...", UscitaStampa::Anteprima},
                                                          {"Salva in PDF...", UscitaStampa::PDF}};
    for (const auto &[voce, uscita] : voci) {
        QAction *a = menu->addAction(QString::fromUtf8(voce));
        // The suffix is the enum value: for nome "stampa" the actions are "stampa_0" (Stampante),
        // "stampa_1" (Anteprima) and "stampa_2" (PDF).
        a->setObjectName(nome + QStringLiteral("_") + QString::number(int(uscita)));
        // Each action gets its own copy of stampa and of its output, so the callback outlives this
        // function.
        QObject::connect(a, &QAction::triggered, b, [stampa, u = uscita] { stampa(u); });
    }
    b->setMenu(menu);
    QObject::connect(b, &QToolButton::clicked, b, [stampa] { stampa(UscitaStampa::Stampante); });
    return b;
}

namespace Stampa {
// An empty function makes scegliFile fall back to the save dialog.
void ImpostaSceltaFile(SceltaFile scelta) { sceltaFile = std::move(scelta); }
}
