/*
 * Shows the inputs of a tax code and computes the code from them when the dialog opens; the code
 * is not recomputed afterwards. Codice returns the code box's text, which the caller reads after
 * "Accetta".
 */
#include "modules/patients/UCodiceFiscale.h"
#include "ui_UCodiceFiscale.h"

#include "modules/patients/CodiceFiscale.h"
#include "core/UCommon.h"
#include "ui/UCommonUI.h"

TfrmCodiceFiscale::TfrmCodiceFiscale(const QString &cognome, const QString &nome, bool maschio, const QDate &nascita,
                                     const QString &luogo, const QString &codiceLuogo, QWidget *parent)
    : QDialog(parent), ui(new Ui::TfrmCodiceFiscale)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmCodiceFiscale"));
    ui->edCognome->setText(cognome);
    ui->edNome->setText(nome);
    ui->edSesso->setText(maschio ? QStringLiteral("M") : QStringLiteral("F"));
    ui->edDataNascita->setText(FormattaData(nascita));
    ui->edComune->setText(luogo);
    ui->edCodiceComune->setText(codiceLuogo);
    // Computed from the sex letter and from the date as FormattaData shows it, so the code uses
    // the same text the user sees.
    ui->edCodiceFiscale->setText(CalcolaCodiceFiscale(cognome, nome, ui->edDataNascita->text(), ui->edSesso->text(),
                                                      codiceLuogo));
    connect(ui->btAccetta, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    CentraForm(this);
}

TfrmCodiceFiscale::~TfrmCodiceFiscale() { delete ui; }

QString TfrmCodiceFiscale::Codice() const { return ui->edCodiceFiscale->text(); }
