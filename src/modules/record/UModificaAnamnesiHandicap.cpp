/*
 * Edit form for one handicap row: the constructor sets up the age-at-onset box and the cause list
 * before Prepara, and Valida lets confirmation through only once a name is typed.
 */
#include "modules/record/UModificaAnamnesiHandicap.h"
#include "ui_UModificaAnamnesiHandicap.h"

#include "ui/CampiCollegati.h"
#include "ui/MessaggioDialogo.h"

#include <QIntValidator>

TfrmModificaAnamnesiHandicap::TfrmModificaAnamnesiHandicap(RecordSet *tabella, bool nuovo, QWidget *parent)
    : FormModifica(tabella, nuovo, parent), ui(new Ui::TfrmModificaAnamnesiHandicap)
{
    ui->setupUi(this);
    // An unknown age at onset stays empty: 0 would mean "from birth".
    ui->DBEtaInsorgenza->setValidator(new QIntValidator(0, 999, this));
    RiempiLista(ui->cbCausa, QStringLiteral("ListaCauseHandicap"), true);
    Prepara();
    ui->DBDescrizione->setFocus();
}

TfrmModificaAnamnesiHandicap::~TfrmModificaAnamnesiHandicap() { delete ui; }

bool TfrmModificaAnamnesiHandicap::Valida()
{
    // A name of spaces alone counts as empty, because the text is trimmed before the test.
    if (!ui->DBDescrizione->text().trimmed().isEmpty())
        return true;
    MessaggioDialogo(QStringLiteral("Inserire il nome dell'handicap !"), mtAttenzione, mbOK);
    ui->DBDescrizione->setFocus();
    return false;
}
