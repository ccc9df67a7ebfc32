/*
 * Helpers that read and write whole files, run a program for its standard output, and turn a PDF
 * into per-page word boxes. leggiPdf runs pdftotext -bbox with output to standard output and walks
 * the XHTML with a stream reader. Each page element opens a PaginaPdf, and each word element after
 * it is added to that page, where cerca can find it by exact text.
 */
#include "support/FileProva.h"

#include <QFile>
#include <QProcess>
#include <QXmlStreamReader>

QByteArray leggi(const QString &file)
{
    QFile f(file);
    // An unreadable file and an empty file both give an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool scrivi(const QString &file, const QByteArray &dati)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(dati) == dati.size();
}

const Parola *PaginaPdf::cerca(const QString &t) const
{
    // Returns the first word whose text matches exactly, or nullptr; the pointer stays valid only
    // while parole is left unchanged.
    for (const auto &p : parole)
        if (p.testo == t)
            return &p;
    return nullptr;
}

QString esegui(const QString &programma, const QStringList &argomenti)
{
    QProcess p;
    p.start(programma, argomenti);
    // A program that cannot start, runs past 60 seconds or exits non-zero gives an empty string,
    // which leggiPdf reads as a PDF with no pages.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QList<PaginaPdf> leggiPdf(const QString &file)
{
    QList<PaginaPdf> pagine;
    QXmlStreamReader xml(esegui(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")}));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("page"))
            pagine.append({a.value("width").toDouble(), a.value("height").toDouble(), {}});
        else if (xml.name() == QLatin1String("word") && !pagine.isEmpty()) {
            const Parola p{QString(), a.value("xMin").toDouble(), a.value("yMin").toDouble(),
                           a.value("xMax").toDouble(), a.value("yMax").toDouble()};
            pagine.last().parole.append(p);
            // The box comes from the start tag's attributes before readElementText moves the
            // reader past the element.
            pagine.last().parole.last().testo = xml.readElementText();
        }
    }
    return pagine;
}
