/*
 * Edits one phone entry. The type box is filled from `TipiTelefono` and the given type is
 * preselected. The two text boxes are limited to the widths of their `AnagraficaTelefono` columns.
 * The accessors read the widgets directly, so they give the edited values after `exec()` for as
 * long as the dialog lives.
 */
#include "modules/patients/UTelefono.h"
#include "ui_UTelefono.h"

#include "modules/patients/DatiAnagrafici.h"
#include "ui/CampiCollegati.h"
#include "core/UCommon.h"
#include "ui/UCommonUI.h"
#include "data/UDatiStile.h"
#include "ui/LimiteColonna.h"

TfrmTelefono::TfrmTelefono(const QString &numero, const QString &tipo, const QString &reperibile, QWidget *parent)
    : QDialog(parent), ui(new Ui::TfrmTelefono)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmTelefono"));
    QString errore;
    RiempiElenco(ui->cbTipo, TipiTelefono(&errore), QStringLiteral("i tipi di telefono"), errore);
    // The box offers only the list's types, so the type stored is always one of them.
    const int i = ui->cbTipo->findText(tipo, Qt::MatchFixedString);
    // An unknown type falls back to the first entry; on an empty box index 0 does not exist and
    // nothing is selected.
    ui->cbTipo->setCurrentIndex(i >= 0 ? i : 0);
    ui->edNumero->setText(numero);
    ui->edReperibile->setText(reperibile);
    const QSqlDatabase clinica = QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica, false);
    LimitaAllaColonna(ui->edNumero, clinica, QStringLiteral("AnagraficaTelefono"), QStringLiteral("Numero"));
    LimitaAllaColonna(ui->edReperibile, clinica, QStringLiteral("AnagraficaTelefono"), QStringLiteral("Reperibile"));
    connect(ui->btConferma, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    CentraForm(this);
}

TfrmTelefono::~TfrmTelefono() { delete ui; }

QString TfrmTelefono::Numero() const { return ui->edNumero->text(); }
QString TfrmTelefono::Tipo() const { return ui->cbTipo->currentText(); }
// With nothing selected, `currentData()` is an invalid QVariant and `toInt()` gives 0.
int TfrmTelefono::IdTipo() const { return ui->cbTipo->currentData().toInt(); }
QString TfrmTelefono::Reperibile() const { return ui->edReperibile->text(); }
