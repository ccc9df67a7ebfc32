#pragma once
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QTextDocument;

// The doctor's personal pad: the template "RicettarioPersonale.rvf" of the documents
// folder, whose body field («Testo 1») takes the text of one page.
namespace RicettarioPersonale {
QString File();
// Puts the shipped template in place when the documents folder has none.
bool Installa(QString *errore = nullptr);
// One filled copy of the template a page, each after a page break, in documento.
bool Componi(QTextDocument &documento, const QStringList &pagine, QString *errore = nullptr);
// Prints the composed document on the device's pages, with no page numbers added.
void Stampa(QTextDocument &documento, QPagedPaintDevice &dispositivo);
}
