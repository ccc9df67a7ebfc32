/*
 * Stores the documents issued to patients as one row of DocumentiPaziente, one entry in "Diario
 * Clinico" and one private file in the patient's folder, all written in a single transaction by
 * Registra and read back by Documenti and DocumentoPaziente. PercorsoDocumento turns a stored name
 * into a path and refuses anything but a plain file name.
 */
#include "modules/documents/DatiDocumenti.h"

#include "core/Riservatezza.h"
#include "core/UGlobal.h"
#include "data/Connessione.h"
#include "data/DiarioClinico.h"
#include "data/SqlTransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

namespace DatiDocumenti {

namespace {
bool fallisci(QString *errore, const QString &testo)
{
    if (errore)
        *errore = testo;
    return false;
}

// Columns in the order of both SELECTs: key, date, description, file. Only the first ten
// characters of the date, its yyyy-MM-dd part, are parsed, so a stored time is ignored.
Documento leggi(const QSqlQuery &q)
{
    return {q.value(0).toInt(), QDate::fromString(q.value(1).toString().left(10), Qt::ISODate), q.value(2).toString(),
            q.value(3).toString()};
}
}

QString CartellaPaziente(int IDPaziente)
{
    return CartellaDocumentiArchivio() + QStringLiteral("/Pazienti/") + QString::number(IDPaziente);
}

QString PercorsoDocumento(int IDPaziente, const QString &file)
{
    // The name comes from the archive: it must stay a plain name of the patient's folder.
    if (file.isEmpty() || file != QFileInfo(file).fileName() || file.startsWith(QLatin1Char('.')) || IDPaziente <= 0)
        return QString();
    return CartellaPaziente(IDPaziente) + QLatin1Char('/') + file;
}

std::optional<Documento> Registra(const QSqlDatabase &db, int IDPaziente, const QString &descrizione, const QDate &data,
                                  const ScriviFile &scrivi, QString *errore)
{
    // The folder is made before the transaction opens and stays even when the registration later
    // fails.
    if (!CreaCartella(CartellaPaziente(IDPaziente), errore))
        return std::nullopt;
    SqlTransaction t(db);
    if (!t.attiva()) {
        fallisci(errore, t.errore());
        return std::nullopt;
    }
    QSqlQuery q(db);
    // The row goes in with an empty File, since the name depends on the key this insert produces;
    // the text appended by RestituisciChiave lets ChiaveInserita read IDDocumento afterwards.
    if (!q.prepare(QStringLiteral("INSERT INTO \"DocumentiPaziente\" (\"IDPaziente\", \"Data\", \"Descrizione\", \"File\") "
                                  "VALUES (?, ?, ?, '')")
                   + Connessione::RestituisciChiave(db, QStringLiteral("IDDocumento")))
        || !Connessione::Esegui(q, {IDPaziente, data.toString(Qt::ISODate), descrizione.left(255)}, errore))
        return std::nullopt;
    // Descriptions are cut to 255 characters, here and in the diary entry.
    Documento d{Connessione::ChiaveInserita(q).toInt(), data, descrizione.left(255), QString()};
    // The patient's files are named by the patient and a number never used again.
    d.File = QStringLiteral("%1_%2.rvf").arg(IDPaziente).arg(d.ID);
    // Patient 12 with key 34 gives "12_34.rvf" under Pazienti/12.
    const QString percorso = PercorsoDocumento(IDPaziente, d.File);
    // A leftover file with that name stops the registration, so nothing is written over.
    if (QFileInfo::exists(percorso)) {
        fallisci(errore, QStringLiteral("Il documento \"%1\" esiste già e non viene sovrascritto.").arg(QDir::toNativeSeparators(percorso)));
        return std::nullopt;
    }
    QSqlQuery u(db);
    if (!u.prepare(QStringLiteral("UPDATE \"DocumentiPaziente\" SET \"File\" = ? WHERE \"IDDocumento\" = ?"))
        || !Connessione::Esegui(u, {d.File, d.ID}, errore))
        return std::nullopt;
    QSqlQuery v(db);
    // The diary entry points back to the document through ceDocumento and its key, with a zero ICD
    // code.
    if (!v.prepare(QStringLiteral("INSERT INTO \"Diario Clinico\" (\"IDPaziente\", \"Data\", \"Descrizione\", \"CodiceEvento\", "
                                  "\"IDRecordEvento\", \"IDCodiceCIM\") VALUES (?, ?, ?, ?, ?, 0)"))
        || !Connessione::Esegui(v, {IDPaziente, data.toString(Qt::ISODate), (QStringLiteral("Documento : ") + descrizione).left(255),
                                    int(ceDocumento), d.ID},
                                errore))
        return std::nullopt;
    // The file is written last, inside the open transaction; any return before commit leaves the
    // transaction uncommitted.
    if (!scrivi(percorso, errore))
        return std::nullopt;
    RendiRiservato(percorso);
    if (!t.commit()) {
        // The row could not be written: the file it would name goes with it.
        QFile::remove(percorso);
        fallisci(errore, t.errore());
        return std::nullopt;
    }
    return d;
}

std::optional<QList<Documento>> Documenti(const QSqlDatabase &db, int IDPaziente, QString *errore)
{
    // Newest date first, ties broken by the higher key, so documents of the same day show the
    // latest issued first.
    QSqlQuery q = Connessione::Lettura(db);
    if (!Connessione::Esegui(q, QStringLiteral("SELECT \"IDDocumento\", \"Data\", \"Descrizione\", \"File\" FROM \"DocumentiPaziente\" "
                                               "WHERE \"IDPaziente\" = ? ORDER BY \"Data\" DESC, \"IDDocumento\" DESC"),
                             {IDPaziente}, errore))
        return std::nullopt;
    QList<Documento> documenti;
    while (q.next())
        documenti << leggi(q);
    return documenti;
}

std::optional<Documento> DocumentoPaziente(const QSqlDatabase &db, int IDPaziente, int IDDocumento, QString *errore)
{
    QSqlQuery q = Connessione::Lettura(db);
    if (!Connessione::Esegui(q, QStringLiteral("SELECT \"IDDocumento\", \"Data\", \"Descrizione\", \"File\" FROM \"DocumentiPaziente\" "
                                               "WHERE \"IDPaziente\" = ? AND \"IDDocumento\" = ?"),
                             {IDPaziente, IDDocumento}, errore))
        return std::nullopt;
    // Both keys must match, so another patient's document is not returned; no row gives a default
    // Documento with ID 0 rather than an empty optional.
    return q.next() ? leggi(q) : Documento();
}
}
