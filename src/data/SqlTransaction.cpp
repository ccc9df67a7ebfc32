#include "data/SqlTransaction.h"

#include "data/ConnessioneServer.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// A lost link or a refused server in Italian; any other error as the database gave it,
// for the caller's own message.
QString testoErrore(const QSqlError &e)
{
    return Connessione::Tipo(e) == Connessione::TipoErrore::Altro && Connessione::Causa(e) == Connessione::CausaServer::Nessuna
               ? e.text()
               : Connessione::TestoErrore(e);
}

// How many transactions are open on each connection (one thread uses a connection).
QHash<QString, int> &livelli()
{
    static QHash<QString, int> l;
    return l;
}
}

SqlTransaction::SqlTransaction(QSqlDatabase db) : m_db(std::move(db))
{
    const int livello = livelli().value(m_db.connectionName());
    if (livello == 0) {
        // Nothing is written before the transaction begins: a server link that went (a
        // restart, a network cut) is opened again, before or after a BEGIN that met it.
        if (!Connessione::Ripristina(m_db, &m_errore))
            return;
        m_attiva = m_db.transaction();
        if (!m_attiva && Connessione::ConnessionePersa(m_db) && Connessione::Ripristina(m_db, &m_errore))
            m_attiva = m_db.transaction();
        if (!m_attiva)
            m_errore = testoErrore(m_db.lastError());
    } else {
        m_puntoSalvataggio = QStringLiteral("velmora_%1").arg(livello);
        m_attiva = esegui(QStringLiteral("SAVEPOINT ") + m_puntoSalvataggio);
    }
    if (m_attiva)
        livelli()[m_db.connectionName()] = livello + 1;
}

SqlTransaction::~SqlTransaction() { rollback(); }

int SqlTransaction::Livello(const QString &nomeConnessione) { return livelli().value(nomeConnessione); }

bool SqlTransaction::esegui(const QString &sql)
{
    QSqlQuery q(m_db);
    if (q.exec(sql))
        return true;
    m_errore = testoErrore(q.lastError());
    return false;
}

void SqlTransaction::chiudi()
{
    m_attiva = false;
    const QString nome = m_db.connectionName();
    if (--livelli()[nome] <= 0)
        livelli().remove(nome);
}

bool SqlTransaction::commit()
{
    if (!m_attiva)
        return false;
    const bool riuscito = m_puntoSalvataggio.isEmpty() ? m_db.commit()
                                                       : esegui(QStringLiteral("RELEASE SAVEPOINT ") + m_puntoSalvataggio);
    if (riuscito) {
        chiudi();
        return true;
    }
    if (m_puntoSalvataggio.isEmpty())
        m_errore = testoErrore(m_db.lastError());
    rollback();
    return false;
}

void SqlTransaction::rollback()
{
    if (!m_attiva)
        return;
    if (m_puntoSalvataggio.isEmpty()) {
        m_db.rollback();
    } else {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_puntoSalvataggio);
        q.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_puntoSalvataggio);
    }
    chiudi();
}
