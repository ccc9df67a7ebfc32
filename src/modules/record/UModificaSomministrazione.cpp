/*
 * Edit form for one administration of a vaccination. A new one starts with the given vaccine name,
 * today's date and InserisciInScadenze off. The dose and reaction lists get an empty first entry
 * before the archive's items. Valida requires the administration date, a dose and, when the
 * deadline box is checked, the next date, then writes the other dates. CaricaCampi and ScriviCampi
 * map ReazioneLocale to and from a pair of radio buttons.
 */
#include "modules/record/UModificaSomministrazione.h"

#include "modules/record/DatiCartella.h"
#include "ui_UModificaSomministrazione.h"

#include "core/Orologio.h"
#include "data/UDatiStile.h"
#include "ui/Aiuto.h"
#include "ui/CampiCollegati.h"
#include "ui/MessaggioDialogo.h"
#include "ui/UCommonUI.h"

TfrmModificaSomministrazione::TfrmModificaSomministrazione(RecordSet *somministrazioni, bool nuovo,
                                                           const QString &nomeVaccino, QWidget *parent)
    : FormModifica(somministrazioni, nuovo, parent), ui(new Ui::TfrmModificaSomministrazione)
{
    ui->setupUi(this);
    Aiuto::ImpostaArgomento(this, 21);
    // Only a new row gets these defaults; an existing one keeps its stored name and date.
    if (nuovo) {
        somministrazioni->setValue(QStringLiteral("NomeVaccino"), nomeVaccino);
        somministrazioni->setDate(QStringLiteral("DataSomministrazione"), Orologio::Oggi());
        somministrazioni->setBool(QStringLiteral("InserisciInScadenze"), false);
    }
    // The lists with an empty entry first: no dose chosen yet, no reaction.
    QString errore;
    ui->cbDose->addItem(QString(), QVariant());
    RiempiElenco(ui->cbDose, DatiCartella::DosiVaccinazione(&errore), QStringLiteral("le dosi delle vaccinazioni"), errore);
    ui->cbReazione->addItem(QString(), QVariant());
    RiempiElenco(ui->cbReazione, DatiCartella::ReazioniVaccinazione(&errore),
                 QStringLiteral("le reazioni alle vaccinazioni"), errore);
    Prepara();
    // Typing in a date box marks the form as modified. The connection uses textEdited, so dates
    // set by code do not count.
    for (CampoData *d : {ui->edDataSomministrazione, ui->edDataPreparazione, ui->edDataScadenza,
                         ui->edDataSuccessivaSomministrazione})
        connect(d, &QLineEdit::textEdited, this, [this] { SegnaModificato(); });
    ui->DBNomeVaccino->setFocus();
}

TfrmModificaSomministrazione::~TfrmModificaSomministrazione() { delete ui; }

void TfrmModificaSomministrazione::CaricaCampi()
{
    FormModifica::CaricaCampi();
    // "Locale" is stored as true, as the column's name and the record printout read it.
    const bool locale = Tabella()->value(QStringLiteral("ReazioneLocale")).toInt() != 0;
    ui->rbLocale->setChecked(locale);
    // Exactly one button is checked, so a row with no reaction value (toInt gives 0) shows
    // Generale.
    ui->rbGenerale->setChecked(!locale);
}

bool TfrmModificaSomministrazione::Valida()
{
    // The date is written before it is tested for emptiness; if writing fails, no message about a
    // missing date follows.
    if (!ScriviData(ui->edDataSomministrazione, Tabella()))
        return false;
    if (ui->edDataSomministrazione->vuoto()) {
        MessaggioDialogo(QStringLiteral("E' necessario inserire la data di somministrazione."), mtPersonalizzato, mbOK);
        ui->edDataSomministrazione->setFocus();
        return false;
    }
    if (ValoreLista(ui->cbDose).isNull()) {
        MessaggioDialogo(QStringLiteral("E' necessario indicare la dose somministrata."), mtPersonalizzato, mbOK);
        ui->cbDose->setFocus();
        return false;
    }
    if (ui->DBInserisciInScadenze->isChecked() && ui->edDataSuccessivaSomministrazione->vuoto()) {
        MessaggioDialogo(QStringLiteral("E' necessario inserire la data della successiva somministrazione."),
                         mtPersonalizzato, mbOK);
        ui->edDataSuccessivaSomministrazione->setFocus();
        return false;
    }
    // These three dates are optional and are only written, each one after the previous write
    // succeeded.
    return ScriviData(ui->edDataPreparazione, Tabella()) && ScriviData(ui->edDataScadenza, Tabella())
           && ScriviData(ui->edDataSuccessivaSomministrazione, Tabella());
}

void TfrmModificaSomministrazione::ScriviCampi()
{
    FormModifica::ScriviCampi();
    ImpostaCampo(Tabella(), QStringLiteral("ReazioneLocale"), ui->rbLocale->isChecked());
}
