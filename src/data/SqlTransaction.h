#pragma once
#include <QSqlDatabase>
#include <QString>

// A transaction that ends however the scope is left: begun by the constructor,
// rolled back by the destructor unless commit() succeeded. Inside another one on
// the same connection it is a savepoint, so that work which keeps its own
// transaction (a table's rows) can also be one step of a larger whole.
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
    // How many transactions are open on the named connection now (0: none).
    static int Livello(const QString &nomeConnessione);

private:
    bool esegui(const QString &sql);
    void chiudi();

    QSqlDatabase m_db;
    bool m_attiva = false;
    QString m_puntoSalvataggio;   // empty for the outermost transaction
    QString m_errore;
};
