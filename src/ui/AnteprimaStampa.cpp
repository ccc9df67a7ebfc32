#include "ui/AnteprimaStampa.h"

#include "core/UGlobal.h"
#include "print/PageRenderer.h"
#include "print/Stampa.h"
#include "ui/MessaggioDialogo.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>

#include <memory>

namespace {
Stampa::SceltaFile sceltaFile;

QString scegliFile(const QString &titolo, const QString &suffisso, const QString &filtro)
{
    if (sceltaFile)
        return sceltaFile(titolo, suffisso, filtro);
    QFileDialog dlg(QApplication::activeWindow(), titolo, CartellaDocumenti(), filtro);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(suffisso);
    // Overwriting is asked with our own message.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().constFirst();
}
}

bool SalvaPDF(const QString &nomeFile)
{
    if (!Scrittore())
        return false;
    QString nome = nomeFile;
    if (nome.isEmpty())
        nome = scegliFile(QStringLiteral("Salva in PDF"), QStringLiteral("pdf"), QStringLiteral("Pdf file (*.pdf *.Pdf)"));
    if (nome.isEmpty())
        return false;
    if (QFileInfo::exists(nome)
        && MessaggioDialogo(QStringLiteral("Il file esiste già. Vuoi sovrascriverlo ? "), mtConferma, mbYesNo) != mrYes)
        return false;
    const std::unique_ptr<PageWriter> documento = PrendiDocumento();
    if (!WritePdf(*documento, nome)) {
        MessaggioDialogo(QStringLiteral("Impossibile salvare il report in PDF\n") + QDir::toNativeSeparators(nome),
                         mtErrore, mbOK);
        return false;
    }
    return true;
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
    printer->setPageLayout(PageLayoutFor(documento->pages().front()));
    QPrintPreviewDialog dlg(printer.get(), QApplication::activeWindow());
    dlg.setObjectName(QStringLiteral("frmPreview"));
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&documento](QPrinter *p) {
        if (!PrintDocument(*documento, *p))
            MessaggioDialogo(QStringLiteral("Impossibile effettuare la stampa."), mtErrore, mbOK);
    });
    // Maximised where the window system allows it; otherwise most of the screen, so
    // that the page can be read.
    if (const QScreen *schermo = dlg.screen())
        dlg.resize(schermo->availableGeometry().size() * 0.85);
    dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
    dlg.exec();
}

namespace Stampa {
void ImpostaSceltaFile(SceltaFile scelta) { sceltaFile = std::move(scelta); }
}
