#include "data/SqlTransaction.h"

#include <QSqlError>

SqlTransaction::SqlTransaction(QSqlDatabase db) : m_db(std::move(db))
{
    m_attiva = m_db.transaction();
    if (!m_attiva)
        m_errore = m_db.lastError().text();
}

SqlTransaction::~SqlTransaction() { rollback(); }

bool SqlTransaction::commit()
{
    if (!m_attiva)
        return false;
    if (m_db.commit()) {
        m_attiva = false;
        return true;
    }
    m_errore = m_db.lastError().text();
    rollback();
    return false;
}

void SqlTransaction::rollback()
{
    if (m_attiva)
        m_db.rollback();
    m_attiva = false;
}
