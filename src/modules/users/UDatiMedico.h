#pragma once
#include <QDialog>
#include <QSqlDatabase>

namespace Ui { class TfrmDatiMedico; }
class RecordSet;
class RecordSetModel;

// The logged-in user's own data: professional data, practice address, SSN codes,
// stamp, password and specialisations. Written on "Conferma" in one transaction.
class TfrmDatiMedico : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDatiMedico(const QSqlDatabase &db, QWidget *parent = nullptr);
    ~TfrmDatiMedico() override;

    bool Valida();
    bool Conferma();
    void Annulla();
    bool Modificato() const { return m_modificato; }
    RecordSet *TabMedici() const { return m_medici; }
    RecordSet *TabSpecializzazioni() const { return m_specializzazioni; }

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void caricaCampi();
    void scriviCampi();
    void ricarica();   // the user's row and specialisations as the archive holds them now
    void riempiProvince();
    bool versoAnnulla() const;
    bool controllaComune(int &idComune);

    Ui::TfrmDatiMedico *ui;
    QSqlDatabase m_db;
    RecordSet *m_medici;
    RecordSet *m_specializzazioni;
    RecordSetModel *m_modelloSpecializzazioni;
    bool m_modificato = false;
    bool m_caricamento = false;
    bool m_inVerifica = false;
    bool m_chiusuraDecisa = false;
};
