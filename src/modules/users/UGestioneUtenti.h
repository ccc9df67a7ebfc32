#pragma once
#include "ui/FormModifica.h"

#include <QSqlDatabase>

class RecordSetModel;
namespace Ui { class TfrmNuovoUtente; }

// User management (administrator only): the users in batch mode, written on "Conferma".
class TfrmGestioneUtenti : public FormModifica
{
    Q_OBJECT
public:
    explicit TfrmGestioneUtenti(const QSqlDatabase &db, QWidget *parent = nullptr);
    ~TfrmGestioneUtenti() override;
    RecordSet *TABUtenti() const { return m_utenti; }

    void Nuovo();
    void Elimina();

protected:
    bool Salva() override;
    void Scarta() override;

private:
    RecordSet *m_utenti;
    RecordSetModel *m_modello;
};

// A new user: checked, then appended to the management form's pending rows.
class TfrmNuovoUtente : public FormModifica
{
    Q_OBJECT
public:
    TfrmNuovoUtente(RecordSet *utenti, QWidget *parent = nullptr);
    ~TfrmNuovoUtente() override;
    bool Aggiunto() const { return Confermato(); }

protected:
    bool Valida() override;
    bool Salva() override;

private:
    Ui::TfrmNuovoUtente *ui;
    RecordSet *m_utenti;
};
