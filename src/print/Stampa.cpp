/*
 * Keeps one print document at a time in module state, along with the name of the chosen printer
 * and an optional replacement for the list of installed printers. IniziaStampa creates the
 * document and Scrittore exposes it; StampaSuStampante or PrendiDocumento then take it over,
 * leaving none behind. StanteScelta turns the stored name into a high-resolution QPrinter.
 */
#include "print/Stampa.h"

#include "print/PageRenderer.h"
#include "core/UCommon.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

namespace {
std::unique_ptr<PageWriter> scrittore;
QString stampante;
std::function<QStringList()> stampantiInstallate;
}

std::unique_ptr<QPrinter> StampanteScelta()
{
    // An empty name, or a name that is no longer installed, both fall back to the system default;
    // with no printers at all, the result is nullptr.
    QPrinterInfo info = stampante.isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(stampante);
    if (info.isNull())
        info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

// After this call the module holds no document, and Scrittore returns nullptr.
std::unique_ptr<PageWriter> PrendiDocumento() { return std::move(scrittore); }

void IniziaStampa() { scrittore = std::make_unique<PageWriter>(); }

PageWriter *Scrittore() { return scrittore.get(); }

bool SelezionaStampanteCorrente(const QString &nome)
{
    const QString cercato = nome.trimmed().toUpper();
    const QStringList nomi = QPrinterInfo::availablePrinterNames();
    for (const QString &n : nomi) {
        if (n.trimmed().toUpper() == cercato) {
            // The installed spelling is stored rather than the caller's, so later lookups by exact
            // name succeed.
            stampante = n;
            return true;
        }
    }
    return false;
}

QString StampanteCorrente() { return stampante; }

bool SelezionaStampante(QPrinter &stampante, const QString &nome)
{
    const QStringList nomi = QPrinterInfo::availablePrinterNames();
    const int i = IndiceStampante(nomi, nome);
    if (i < 0)
        return false;
    stampante.setPrinterName(nomi[i]);
    return true;
}

QString StampantePredefinitaSistema()
{
    // The default name is asked for only when at least one printer exists.
    return QPrinterInfo::availablePrinterNames().isEmpty() ? QString() : QPrinterInfo::defaultPrinterName();
}

bool StampaSuStampante(bool stampa)
{
    // The document is moved out first, so it is freed whether printing is skipped, fails or
    // succeeds.
    const std::unique_ptr<PageWriter> documento = std::move(scrittore);
    if (!stampa)
        return true;
    if (!documento)
        return false;
    const auto printer = StampanteScelta();
    return printer && PrintDocument(*documento, *printer);
}

namespace Stampa {
QStringList StampantiInstallate()
{
    // Only this list honours the replacement; the printer selection and lookup above always query
    // QPrinterInfo.
    return stampantiInstallate ? stampantiInstallate() : QPrinterInfo::availablePrinterNames();
}

void ImpostaStampantiInstallate(std::function<QStringList()> elenco) { stampantiInstallate = std::move(elenco); }
}
