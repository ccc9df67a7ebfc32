/*
 * A record-editing form for a handicap anamnesis: it fills a cause list and focuses the
 * description. Valida refuses to accept a blank description.
 */
#include "UModificaAnamnesiHandicap.h"
#include "ui_UModificaAnamnesiHandicap.h"

#include "app/MessaggioDialogo.h"

TfrmModificaAnamnesiHandicap::TfrmModificaAnamnesiHandicap(RecordSet *tabella, bool nuovo, QWidget *parent)
    : ModificaCartella(tabella, nuovo, parent), ui(new Ui::TfrmModificaAnamnesiHandicap)
{
    ui->setupUi(this);
    RiempiLista(ui->cbCausa, QStringLiteral("ListaCauseHandicap"), true);
    Prepara();
    ui->DBDescrizione->setFocus();
}

TfrmModificaAnamnesiHandicap::~TfrmModificaAnamnesiHandicap() { delete ui; }

// Trimming the text makes a description of blanks only count as empty. In that case the user is
// warned and focus returns to the field.
bool TfrmModificaAnamnesiHandicap::Valida()
{
    if (!ui->DBDescrizione->text().trimmed().isEmpty())
        return true;
    MessaggioDialogo(QStringLiteral("Inserire il nome dell'handicap !"), mtAttenzione, mbOK);
    ui->DBDescrizione->setFocus();
    return false;
}
