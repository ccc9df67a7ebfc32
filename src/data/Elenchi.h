#pragma once
// What the forms' drop-downs and the patient's lists read, shared by every area:
// the entries of a statement, the fixed lists of the lookups database, the looked-up
// description of a fixed list's key and a clinical table's rows of one patient.
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <optional>

class RecordSet;

// One entry of a drop-down: its key and its text.
struct VoceElenco
{
    QVariant chiave;
    QString testo;
};
using Elenco = QList<VoceElenco>;

// The entries a statement answers, the key from its first column and the text from
// its second, in the statement's order; nothing when it could not be read (errore
// says why).
std::optional<Elenco> LeggiElenco(const QSqlDatabase &db, const QString &sql, const QVariantList &valori = {},
                                  QString *errore = nullptr);

// The texts of a statement's first column, in the statement's order; nothing when
// they could not be read.
std::optional<QStringList> LeggiTesti(const QSqlDatabase &db, const QString &sql, const QVariantList &valori = {},
                                      QString *errore = nullptr);

// The first column of a statement's first row (invalid when there is none); nothing
// when the statement failed (errore says why).
std::optional<QVariant> LeggiValore(const QSqlDatabase &db, const QString &sql, const QVariantList &valori = {},
                                    QString *errore = nullptr);

// Opens a dataset that stays open on the statement's rows: they are read to the end,
// so that SQLite holds no read transaction open behind it, and the query stands on the
// first row. False (errore says why) when the statement failed.
bool ApriDataset(QSqlQuery &q, const QSqlDatabase &db, const QString &sql, const QVariantList &valori = {},
                 QString *errore = nullptr);

// A fixed list of the lookups database ("ID", "Descrizione"), in key order.
std::optional<Elenco> ListaFissa(const QString &tabella, QString *errore = nullptr);

// The provinces (key, initials) and the regions (key, name) of the reference data,
// by initials and by name.
std::optional<Elenco> ElencoProvince(QString *errore = nullptr);
std::optional<Elenco> ElencoRegioni(QString *errore = nullptr);
// The practice's doctors (key, "surname name"), by name.
std::optional<Elenco> ElencoMedici(QString *errore = nullptr);

// A looked-up column "nome" of the record set: the description of the fixed list's key
// held in campoChiave.
void AggiungiDescrizioneLista(RecordSet *rs, const QString &nome, const QString &campoChiave, const QString &tabella);

// Opens rs over one patient's rows of a clinical table, ready for new rows of that
// patient; false with the record set's error when it could not be read.
[[nodiscard]] bool ApriTabellaPaziente(RecordSet *rs, const QString &tabella, int IDPaziente,
                                       const QString &chiave = QStringLiteral("ID"));
