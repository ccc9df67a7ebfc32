#pragma once
#include <QDate>
#include <QDialog>

namespace Ui { class TfrmCodiceFiscale; }

// Shows the inputs of a tax code and the code computed from them; "Accetta"
// hands the code to the demographics.
class TfrmCodiceFiscale : public QDialog
{
    Q_OBJECT
public:
    // luogo and codiceLuogo: the municipality of birth and its cadastral code, or
    // the country of birth and its Z code.
    TfrmCodiceFiscale(const QString &cognome, const QString &nome, bool maschio, const QDate &nascita,
                      const QString &luogo, const QString &codiceLuogo, QWidget *parent = nullptr);
    ~TfrmCodiceFiscale() override;

    QString Codice() const;

private:
    Ui::TfrmCodiceFiscale *ui;
};
