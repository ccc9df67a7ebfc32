#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// Numbers that must stay unique when several workstations write at once (invoice
// numbers, for one): the next number is read and the row written in one short
// transaction, and a unique index on the number column refuses a number another
// workstation took in between; then the next one is tried.
namespace Numerazione {

// Inserts a row of tabella with colonnaNumero set to the next number after the
// highest one among the rows where the filter columns hold the filter values (the
// year of an invoice, for example) and the other columns set to valori. Answers the
// number, or an invalid value with errore set. Works inside a larger transaction too.
QVariant InserisciNumerato(QSqlDatabase &db, const QString &tabella, const QString &colonnaNumero,
                           const QStringList &colonne, const QVariantList &valori,
                           const QStringList &filtro = {}, const QVariantList &valoriFiltro = {},
                           QString *errore = nullptr);
}
