#include "print/Stampa.h"

#include "print/PageRenderer.h"
#include "ui/MessaggioDialogo.h"
#include "core/UGlobal.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>

#include <memory>

namespace {
std::unique_ptr<PageWriter> scrittore;
QString stampante;
Stampa::SceltaFile sceltaFile;
std::function<QStringList()> stampantiInstallate;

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

std::unique_ptr<QPrinter> stampanteScelta()
{
    QPrinterInfo info = stampante.isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(stampante);
    if (info.isNull())
        info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}
}

void IniziaStampa() { scrittore = std::make_unique<PageWriter>(); }

PageWriter *Scrittore() { return scrittore.get(); }

bool SelezionaStampanteCorrente(const QString &nome)
{
    const QString cercato = nome.trimmed().toUpper();
    const QStringList nomi = QPrinterInfo::availablePrinterNames();
    for (const QString &n : nomi) {
        if (n.trimmed().toUpper() == cercato) {
            stampante = n;
            return true;
        }
    }
    return false;
}

QString StampanteCorrente() { return stampante; }

bool StampaSuStampante(bool stampa)
{
    const std::unique_ptr<PageWriter> documento = std::move(scrittore);
    if (!stampa)
        return true;
    if (!documento)
        return false;
    const auto printer = stampanteScelta();
    return printer && PrintDocument(*documento, *printer);
}

bool SalvaPDF(const QString &nomeFile)
{
    if (!scrittore)
        return false;
    QString nome = nomeFile;
    if (nome.isEmpty())
        nome = scegliFile(QStringLiteral("Salva in PDF"), QStringLiteral("Pdf"), QStringLiteral("Pdf file (*.Pdf *.pdf)"));
    if (nome.isEmpty())
        return false;
    if (QFileInfo::exists(nome)
        && MessaggioDialogo(QStringLiteral("Il file esiste già. Vuoi sovrascriverlo ? "), mtConferma, mbYesNo) != mrYes)
        return false;
    const std::unique_ptr<PageWriter> documento = std::move(scrittore);
    if (!WritePdf(*documento, nome)) {
        MessaggioDialogo(QStringLiteral("Impossibile salvare il report in PDF\n") + QDir::toNativeSeparators(nome),
                         mtErrore, mbOK);
        return false;
    }
    return true;
}

void AnteprimaStampa()
{
    const std::unique_ptr<PageWriter> documento = std::move(scrittore);
    if (!documento)
        return;
    std::unique_ptr<QPrinter> printer = stampanteScelta();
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

QStringList StampantiInstallate()
{
    return stampantiInstallate ? stampantiInstallate() : QPrinterInfo::availablePrinterNames();
}

void ImpostaStampantiInstallate(std::function<QStringList()> elenco) { stampantiInstallate = std::move(elenco); }
}
