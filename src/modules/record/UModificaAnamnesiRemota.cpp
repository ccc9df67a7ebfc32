/*
 * Edit form for one row of the remote history. The constructor wires the CIM code field, the state
 * and ward lists, the town box with its completion and province label, and the month clamp, then
 * hooks four controls so that leaving them runs Valida. CaricaCampi loads the code before the base
 * fields and the town after them. Valida checks the code, the months, both dates and a town typed
 * by hand. ScriviCampi sets Flag_Ricovero from which stay details are filled in.
 */
#include "modules/record/UModificaAnamnesiRemota.h"
#include "ui_UModificaAnamnesiRemota.h"

#include "modules/record/Cartella.h"
#include "modules/record/CampiCartella.h"
#include "core/UGlobal.h"
#include "data/UDatiStile.h"

#include <QIntValidator>

TfrmModificaAnamnesiRemota::TfrmModificaAnamnesiRemota(RecordSet *remota, bool nuovo, QWidget *parent)
    : FormModifica(remota, nuovo, parent), ui(new Ui::TfrmModificaAnamnesiRemota)
{
    ui->setupUi(this);
    ui->DBEta_insorgenza_AA->setValidator(new QIntValidator(0, 999, this));
    ui->DBEta_insorgenza_MM->setValidator(new QIntValidator(0, 99, this));
    m_codice = new CampoCodiceCIM(this, ui->edCodiceCIM, ui->btCodiceCIM, QStringLiteral("Codice_CIM"));
    RiempiLista(ui->cbStato, QStringLiteral("ListaStatoPatologia"), false);
    RiempiLista(ui->cbReparto, QStringLiteral("ListaReparti"), true);
    ImpostaCompletamentoComuni(ui->edComune);
    connect(ui->DBEta_insorgenza_MM, &QLineEdit::editingFinished, this, &TfrmModificaAnamnesiRemota::limitaMesi);
    // textEdited fires only on typing, not on setText, so a town shown by CaricaCampi is not
    // looked up again.
    connect(ui->edComune, &QLineEdit::textEdited, this, [this] { m_comuneDaControllare = true; });
    connect(ui->edComune, &QLineEdit::textChanged, this, [this](const QString &nome) {
        ui->lbProvComune->setText(SiglaProvinciaComune(nome));
    });
    Prepara();
    for (QWidget *w : {static_cast<QWidget *>(ui->edCodiceCIM), static_cast<QWidget *>(ui->edDataIngresso),
                       static_cast<QWidget *>(ui->edDataDimissioni), static_cast<QWidget *>(ui->edComune)})
        ValidaAllUscita(w);
    ui->edCodiceCIM->setFocus();
}

TfrmModificaAnamnesiRemota::~TfrmModificaAnamnesiRemota() { delete ui; }

void TfrmModificaAnamnesiRemota::CaricaCampi()
{
    m_codice->Carica();
    FormModifica::CaricaCampi();
    MostraComune(Tabella()->value(QStringLiteral("ID_Comune")).toInt(), ui->edComune, ui->lbProvComune);
}

// Only the high side is clamped, so 15 becomes 12; the validator already keeps the input within 0
// to 99.
void TfrmModificaAnamnesiRemota::limitaMesi()
{
    if (ui->DBEta_insorgenza_MM->text().toInt() > 12)
        ui->DBEta_insorgenza_MM->setText(QStringLiteral("12"));
}

bool TfrmModificaAnamnesiRemota::Valida()
{
    if (!m_codice->Controlla())
        return false;
    limitaMesi();
    if (!ScriviData(ui->edDataIngresso, Tabella()) || !ScriviData(ui->edDataDimissioni, Tabella()))
        return false;
    // The town is checked only when it was typed and frmDatiStile exists. On success its id goes
    // into ID_Comune and the flag is cleared, so the next Valida skips the lookup.
    if (m_comuneDaControllare && frmDatiStile) {
        int comune = 0;
        if (!ControllaComune(ui->edComune, ui->lbProvComune, comune)) {
            ui->edComune->setFocus();
            return false;
        }
        Tabella()->setValue(QStringLiteral("ID_Comune"), comune);
        m_comuneDaControllare = false;
    }
    return true;
}

void TfrmModificaAnamnesiRemota::ScriviCampi()
{
    FormModifica::ScriviCampi();
    DatiRicovero r;
    r.dataIngresso = !ui->edDataIngresso->vuoto();
    r.dataDimissioni = !ui->edDataDimissioni->vuoto();
    r.comune = ui->edComune->text();
    r.diagnosi = ui->DBDiagnosi->toPlainText();
    r.nomeMedico = ui->DBNome_medico_referente->text();
    r.cognomeMedico = ui->DBCognome_medico_referente->text();
    r.telefono = ui->DBTelefono->text();
    r.reparto = ValoreLista(ui->cbReparto);
    r.letteraDimissioni = ui->DBLettera_dimissioni->toPlainText();
    Tabella()->setBool(QStringLiteral("Flag_Ricovero"), FlagRicovero(r));
}
