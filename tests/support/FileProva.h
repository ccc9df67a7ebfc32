#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Files as the tests write and read them back: whole contents, and PDF files as
// the words of each page with their boxes, through poppler's pdftotext.

// The whole file; empty when it cannot be read.
QByteArray leggi(const QString &file);
// Writes the whole file; false when it cannot be written.
bool scrivi(const QString &file, const QByteArray &dati);

struct Parola
{
    QString testo;
    double xMin, yMin, xMax, yMax;   // points from the page's top-left corner
};

struct PaginaPdf
{
    double larghezza = 0, altezza = 0;
    QList<Parola> parole;
    const Parola *cerca(const QString &t) const;
};

// The standard output of a program that ended well; empty otherwise.
QString esegui(const QString &programma, const QStringList &argomenti);
QList<PaginaPdf> leggiPdf(const QString &file);
