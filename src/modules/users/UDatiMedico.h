#pragma once
#include "ui/FormModifica.h"

#include <QSqlDatabase>

namespace Ui { class TfrmDatiMedico; }
class RecordSetModel;

// The logged-in user's own data: professional data, practice address, SSN codes,
// stamp, password and specialisations. Written on "Conferma" in one transaction.
class TfrmDatiMedico : public FormModifica
{
    Q_OBJECT
public:
    explicit TfrmDatiMedico(const QSqlDatabase &db, QWidget *parent = nullptr);
    ~TfrmDatiMedico() override;

    bool Valida() override;
    RecordSet *TabMedici() const { return Tabella(); }
    RecordSet *TabSpecializzazioni() const { return m_specializzazioni; }

protected:
    void CaricaCampi() override;
    bool Salva() override;
    void Scarta() override;

private:
    static RecordSet *apriMedico(const QSqlDatabase &db);
    void riempiProvince();
    void abilitaSSN(bool convenzionato);
    bool controllaComune();
    bool controllaData();

    Ui::TfrmDatiMedico *ui;
    QSqlDatabase m_db;
    RecordSet *m_specializzazioni;
    RecordSetModel *m_modelloSpecializzazioni;
};
