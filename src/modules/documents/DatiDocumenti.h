#pragma once
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

// The documents issued to a patient (certificates and letters filled from the
// templates): each is a file of the patient's own folder among the archive's
// documents, a row of "DocumentiPaziente" and an entry of the clinical diary.
namespace DatiDocumenti {

struct Documento
{
    int ID = 0;
    QDate Data;
    QString Descrizione;
    QString File;   // the file's name in the patient's folder
};

// The patient's folder: "Pazienti/<IDPaziente>" under the archive's documents.
QString CartellaPaziente(int IDPaziente);
// The file of a document; empty for a name that is no plain file name of the folder.
QString PercorsoDocumento(int IDPaziente, const QString &file);

// Writes a new document of the patient: the row and the diary entry, then the file
// through scrivi (given the path, which no file holds yet: a document is never
// written over); all of it or nothing. The new document, or nothing with the reason.
using ScriviFile = std::function<bool(const QString &percorso, QString *errore)>;
std::optional<Documento> Registra(const QSqlDatabase &db, int IDPaziente, const QString &descrizione, const QDate &data,
                                  const ScriviFile &scrivi, QString *errore = nullptr);

// The patient's documents, newest first.
std::optional<QList<Documento>> Documenti(const QSqlDatabase &db, int IDPaziente, QString *errore = nullptr);
// One document of the patient, by its key (nothing when it is not the patient's).
std::optional<Documento> DocumentoPaziente(const QSqlDatabase &db, int IDPaziente, int IDDocumento, QString *errore = nullptr);
}
