#pragma once
#include <QSqlDatabase>
#include <QString>

// A transaction that ends however the scope is left: begun by the constructor,
// rolled back by the destructor unless commit() succeeded.
class SqlTransaction
{
public:
    explicit SqlTransaction(QSqlDatabase db);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;

    // False when the transaction could not begin (errore() tells why).
    bool attiva() const { return m_attiva; }
    // Commits; on failure rolls back and answers false with the database's message.
    [[nodiscard]] bool commit();
    void rollback();
    QString errore() const { return m_errore; }

private:
    QSqlDatabase m_db;
    bool m_attiva = false;
    QString m_errore;
};
