#include "print/RicettarioPersonale.h"

#include "core/UGlobal.h"
#include "print/ModelliTesto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace RicettarioPersonale {
namespace {
constexpr double MargineCm = 1.5;
}

QString File() { return CartellaDocumenti() + QStringLiteral("/RicettarioPersonale.rvf"); }

bool Installa(QString *errore)
{
    if (QFileInfo::exists(File()))
        return true;
    if (!CreaCartella(CartellaDocumenti(), errore))
        return false;
    if (!QFile::copy(QStringLiteral(":/modelli/RicettarioPersonale.rvf"), File())) {
        if (errore)
            *errore = QStringLiteral("Impossibile scrivere il modello \"%1\".").arg(QDir::toNativeSeparators(File()));
        return false;
    }
    // The copy of a compiled-in file comes out read-only; the doctor edits it.
    QFile::setPermissions(File(), QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

void Stampa(QTextDocument &documento, QPagedPaintDevice &dispositivo)
{
    // Laid out on the device's own page, the document prints as it is: no page numbers
    // of the copy Qt would make of a document without pages.
    documento.setPageSize(dispositivo.pageLayout().paintRect(QPageLayout::Point).size());
    documento.setDocumentMargin(MargineCm * 72 / 2.54);
    documento.print(&dispositivo);
}

bool Componi(QTextDocument &documento, const QStringList &pagine, QString *errore)
{
    documento.clear();
    QTextCursor fine(&documento);
    const QString testoPrima = TCampiTesti::Testo;
    bool riuscito = true;
    for (qsizetype i = 0; i < pagine.size() && riuscito; ++i) {
        QTextDocument pagina;
        if (!ModelliTesto::Carica(pagina, File(), errore)) {
            riuscito = false;
            break;
        }
        TfrmStampaTesti riempimento;
        riempimento.FillFields(pagina, nullptr, false);
        // The fields without a value print nothing rather than their tags.
        const QList<CampoTesto> rimasti = ModelliTesto::Campi(pagina);
        for (auto it = rimasti.crbegin(); it != rimasti.crend(); ++it) {
            QTextCursor c(&pagina);
            c.setPosition(it->Inizio);
            c.setPosition(it->Inizio + it->Lunghezza, QTextCursor::KeepAnchor);
            if (c.selectedText().startsWith(QChar(0x00AB)))
                c.removeSelectedText();
        }
        // One paragraph for the whole text: its lines keep together, as typed.
        QString testo = pagine[i];
        testo.replace(QLatin1Char('\n'), QChar::LineSeparator);
        TCampiTesti::Testo = testo;
        riempimento.InserisciTesto();
        fine.movePosition(QTextCursor::End);
        if (i > 0)
            fine.insertBlock();
        const int inizio = fine.position();
        fine.insertFragment(QTextDocumentFragment(&pagina));
        if (i > 0) {
            // The page's first paragraph keeps its own look and opens a new sheet.
            QTextCursor primo(&documento);
            primo.setPosition(inizio);
            QTextBlockFormat formato = pagina.begin().blockFormat();
            formato.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            primo.setBlockFormat(formato);
        }
    }
    TCampiTesti::Testo = testoPrima;
    return riuscito;
}
}
