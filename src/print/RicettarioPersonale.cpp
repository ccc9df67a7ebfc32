#include "print/RicettarioPersonale.h"

#include "core/UGlobal.h"
#include "print/ModelliTesto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace RicettarioPersonale {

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
        TCampiTesti::Testo = pagine[i];
        riempimento.InserisciTesto();
        fine.movePosition(QTextCursor::End);
        if (i > 0) {
            QTextBlockFormat salto;
            salto.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            fine.insertBlock(salto);
        }
        fine.insertFragment(QTextDocumentFragment(&pagina));
    }
    TCampiTesti::Testo = testoPrima;
    return riuscito;
}
}
