#pragma once
#include <QDialog>

namespace Ui { class TfrmTelefono; }

// One phone number of a patient: its type (from ListaDescrizioniTelefono), the
// number and when it can be reached. "Conferma" hands the three back.
class TfrmTelefono : public QDialog
{
    Q_OBJECT
public:
    TfrmTelefono(const QString &numero, const QString &tipo, const QString &reperibile, QWidget *parent = nullptr);
    ~TfrmTelefono() override;

    bool Confermato() const { return result() == QDialog::Accepted; }
    QString Numero() const;
    QString Tipo() const;
    int IdTipo() const;          // 0 when the list is empty
    QString Reperibile() const;

private:
    Ui::TfrmTelefono *ui;
};
