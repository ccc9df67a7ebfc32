/*
 * Edit form for one job of the work history. The constructor fills the shift and commitment lists,
 * then hooks every control so that leaving it runs Valida. Valida writes both dates into the row
 * and asks for a profession only on a real confirmation.
 */
#include "modules/record/UModificaAnamnesiLavorativa.h"
#include "ui_UModificaAnamnesiLavorativa.h"

#include "ui/CampiCollegati.h"
#include "ui/MessaggioDialogo.h"

#include <QIntValidator>

TfrmModificaAnamnesiLavorativa::TfrmModificaAnamnesiLavorativa(RecordSet *tabella, bool nuovo, QWidget *parent)
    : FormModifica(tabella, nuovo, parent), ui(new Ui::TfrmModificaAnamnesiLavorativa)
{
    ui->setupUi(this);
    // Unknown hours stay empty (not 0).
    ui->DBOreSettimanali->setValidator(new QIntValidator(0, 168, this));
    RiempiLista(ui->cbTurno, QStringLiteral("ListaTurni"), true);
    RiempiLista(ui->cbImpegno, QStringLiteral("ListaImpegnoLavorativo"), true);
    Prepara();
    // The dates are checked whenever any control is left.
    for (QWidget *w : {static_cast<QWidget *>(ui->DBProfessione), static_cast<QWidget *>(ui->DBAzienda),
                       static_cast<QWidget *>(ui->DBOreSettimanali), static_cast<QWidget *>(ui->edDataInizio),
                       static_cast<QWidget *>(ui->edDataFine), static_cast<QWidget *>(ui->cbTurno),
                       static_cast<QWidget *>(ui->cbImpegno), static_cast<QWidget *>(ui->DBNote)})
        ValidaAllUscita(w);
    ui->DBProfessione->setFocus();
}

TfrmModificaAnamnesiLavorativa::~TfrmModificaAnamnesiLavorativa() { delete ui; }

bool TfrmModificaAnamnesiLavorativa::Valida()
{
    // If writing either date fails, validation stops here, both when leaving a control and when
    // confirming; the end date is not written when the start date fails.
    if (!ScriviData(ui->edDataInizio, Tabella()) || !ScriviData(ui->edDataFine, Tabella()))
        return false;
    // Leaving a control skips the profession check, so moving on from an empty profession box
    // never pops up a message.
    if (InUscita() || !ui->DBProfessione->text().trimmed().isEmpty())
        return true;
    MessaggioDialogo(QStringLiteral("Specificare la professione!"), mtAttenzione, mbOK);
    ui->DBProfessione->setFocus();
    return false;
}
