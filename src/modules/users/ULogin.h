#pragma once
#include <QDialog>
#include <QSqlDatabase>

namespace Ui { class TfrmLogin; }

// Login at start: picks the user, checks the password, sets the current user. A user
// who logs in with the initial password chooses a new one first.
class TfrmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLogin(const QSqlDatabase &db, QWidget *parent = nullptr);
    ~TfrmLogin() override;
    bool Preparato() const { return m_preparato; }   // false when the users could not be read

private:
    void accedi();
    Ui::TfrmLogin *ui;
    QSqlDatabase m_db;
    bool m_preparato = false;
};
