#pragma once
#include <QDialog>
#include <QSqlDatabase>
#include <memory>

namespace Ui { class TfrmCambioPassword; }

// After a login with the initial password, which every installation shares: the user
// chooses a personal one (typed twice, different from the initial one) before going
// on. Accepted once the new password is stored.
class TfrmCambioPassword : public QDialog
{
    Q_OBJECT
public:
    TfrmCambioPassword(const QSqlDatabase &db, int idMedico, const QString &nomeUtente, const QString &iniziale,
                       QWidget *parent = nullptr);
    ~TfrmCambioPassword() override;

private:
    void conferma();

    std::unique_ptr<Ui::TfrmCambioPassword> ui;
    QSqlDatabase m_db;
    int m_idMedico;
    QString m_iniziale;
};
