/*
 * Builds the next-number read and the insert once, then tries both up to 50 times, each try in its
 * own SqlTransaction. A busy database or a duplicate number (another workstation took it first)
 * makes the loop wait and try again. Any other error stops at once and is reported through errore.
 */
#include "data/Numerazione.h"

#include "data/Connessione.h"
#include "data/SqlTransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace Numerazione {

QVariant InserisciNumerato(QSqlDatabase &db, const QString &tabella, const QString &colonnaNumero,
                           const QStringList &colonne, const QVariantList &valori, const QStringList &filtro,
                           const QVariantList &valoriFiltro, QString *errore)
{
    QString dove;
    for (const QString &c : filtro)
        dove += (dove.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + Connessione::Identificatore(c)
                + QStringLiteral(" = ?");
    // COALESCE turns an empty selection into 0, so the first row for a new filter value, such as a
    // new year, gets 1.
    const QString leggi = QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2").arg(Connessione::Identificatore(colonnaNumero),
                                                                                        Connessione::Identificatore(tabella))
                          + dove;
    // The number column comes first in the column list, which is why the number is bound before
    // valori below.
    QStringList nomi{Connessione::Identificatore(colonnaNumero)};
    for (const QString &c : colonne)
        nomi << Connessione::Identificatore(c);
    const QString scrivi = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(Connessione::Identificatore(tabella), nomi.join(QStringLiteral(", ")),
                                    QStringList(nomi.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    QString ultimo;
    // Each try is its own transaction (a savepoint inside a larger one), so that a
    // refused number leaves the connection usable for the next try.
    for (int tentativo = 0; tentativo < 50; ++tentativo) {
        if (tentativo > 0)
            QThread::msleep(quint64(2 * tentativo));   // let the other workstation finish its write
        // The statements end after the transaction, once a failed one is rolled back.
        QSqlQuery q(db);
        QSqlQuery inserimento(db);
        SqlTransaction transazione(db);
        if (!transazione.attiva()) {
            ultimo = transazione.errore();
            continue;
        }
        q.prepare(leggi);
        for (const QVariant &v : valoriFiltro)
            q.addBindValue(v);
        if (!q.exec() || !q.next()) {
            ultimo = Connessione::TestoErrore(q.lastError());
            if (Connessione::Tipo(q.lastError()) == Connessione::TipoErrore::Occupato)
                continue;
            break;
        }
        const QVariant numero = q.value(0);
        // Releases the read's result before the write on the same connection.
        q.finish();
        inserimento.prepare(scrivi);
        inserimento.addBindValue(numero);
        for (const QVariant &v : valori)
            inserimento.addBindValue(v);
        if (inserimento.exec() && transazione.commit())
            return numero;
        // An invalid error here means the insert ran but the commit failed. That case takes the
        // transaction's text and is retried like a busy database.
        const QSqlError e = inserimento.lastError().isValid() ? inserimento.lastError() : QSqlError();
        ultimo = e.isValid() ? Connessione::TestoErrore(e) : transazione.errore();
        const Connessione::TipoErrore tipo = e.isValid() ? Connessione::Tipo(e) : Connessione::TipoErrore::Occupato;
        if (tipo != Connessione::TipoErrore::Duplicato && tipo != Connessione::TipoErrore::Occupato)
            break;
    }
    if (errore)
        *errore = ultimo;
    return {};
}
}
