#pragma once
#include <QDialog>
#include <QSqlDatabase>

class QTableView;
class RecordSet;
class RecordSetModel;
namespace Ui { class TfrmNuovoUtente; }

// User management (administrator only): the users in batch mode, written on "Conferma".
class TfrmGestioneUtenti : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGestioneUtenti(const QSqlDatabase &db, QWidget *parent = nullptr);
    ~TfrmGestioneUtenti() override;
    RecordSet *TABUtenti() const { return m_utenti; }
    bool Modificato() const { return m_modificato; }

    void Nuovo();
    void Elimina();
    bool Conferma();
    void Annulla();

public slots:
    void reject() override;

private:
    RecordSet *m_utenti;
    RecordSetModel *m_modello;
    QTableView *m_griglia;
    bool m_modificato = false;
    bool m_chiusuraDecisa = false;
};

// A new user: checked, then appended to the management form's pending rows.
class TfrmNuovoUtente : public QDialog
{
    Q_OBJECT
public:
    TfrmNuovoUtente(RecordSet *utenti, QWidget *parent = nullptr);
    ~TfrmNuovoUtente() override;
    bool Aggiunto() const { return m_aggiunto; }

private:
    void conferma();
    Ui::TfrmNuovoUtente *ui;
    RecordSet *m_utenti;
    bool m_aggiunto = false;
};
