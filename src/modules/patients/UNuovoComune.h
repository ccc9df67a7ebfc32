#pragma once
#include <QDialog>

namespace Ui { class TfrmNuovoComune; }

// Adds a municipality the reference table lacks, with its province (chosen
// through its region, or none under "Altro").
class TfrmNuovoComune : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNuovoComune(const QString &nome, QWidget *parent = nullptr);
    ~TfrmNuovoComune() override;

    bool Conferma();   // saves the municipality; false keeps the form open
    bool Confermato() const { return m_IDComune > 0; }
    int IDComune() const { return m_IDComune; }
    QString Provincia() const { return m_provincia; }
    QString Nome() const { return m_nome; }

    // The form for CheckComune: the new IDComune, 0 when the user gives up.
    static int Esegui(const QString &nome);

private:
    void elencaProvince();

    Ui::TfrmNuovoComune *ui;
    int m_IDComune = 0;
    QString m_provincia;
    QString m_nome;
};
