/*
 * Edit form for one sport of the sports history: the sport and level lists, two date boxes that
 * run Valida when left, and a check that a sport is chosen on confirmation.
 */
#include "modules/record/UModificaAnamnesiSport.h"
#include "ui_UModificaAnamnesiSport.h"

#include "ui/CampiCollegati.h"
#include "ui/MessaggioDialogo.h"

TfrmModificaAnamnesiSport::TfrmModificaAnamnesiSport(RecordSet *tabella, bool nuovo, QWidget *parent)
    : FormModifica(tabella, nuovo, parent), ui(new Ui::TfrmModificaAnamnesiSport)
{
    ui->setupUi(this);
    RiempiLista(ui->cbSport, QStringLiteral("ListaSport"), true);
    RiempiLista(ui->cbLivello, QStringLiteral("ListaLivelloSport"), true);
    Prepara();
    ValidaAllUscita(ui->edDataInizio);
    ValidaAllUscita(ui->edDataFine);
    ui->cbSport->setFocus();
}

TfrmModificaAnamnesiSport::~TfrmModificaAnamnesiSport() { delete ui; }

bool TfrmModificaAnamnesiSport::Valida()
{
    // Leaving a date box checks the dates alone.
    if (!InUscita() && ValoreLista(ui->cbSport).isNull()) {
        MessaggioDialogo(QStringLiteral("Selezionare uno sport dalla lista!"), mtAttenzione, mbOK);
        ui->cbSport->setFocus();
        return false;
    }
    // Both dates are written only after the sport check passes; a failing start date leaves the
    // end date unwritten.
    return ScriviData(ui->edDataInizio, Tabella()) && ScriviData(ui->edDataFine, Tabella());
}
