/*
 * A form for the current doctor's own row and that doctor's specialisations. The row (TabMedici)
 * is opened by apriMedico before the FormModifica base is built; the specialisations are a second
 * record set shown in an editable grid. CaricaCampi fills the boxes from the row. Valida checks
 * the name, surname, municipality, degree date and an optional new password and copies them into
 * the row. Salva writes both record sets with one ScriviTabelle call, and Scarta discards the
 * pending changes of both. Adding or editing a specialisation marks the form as modified, just as
 * the bound fields do.
 */
#include "modules/users/UDatiMedico.h"
#include "data/MedicoCorrente.h"
#include "ui_UDatiMedico.h"

#include "modules/users/Password.h"
#include "modules/users/DatiUtenti.h"
#include "ui/CampiCollegati.h"
#include "ui/Griglia.h"
#include "ui/ListaDettaglio.h"
#include "ui/MessaggioDialogo.h"
#include "core/UCommon.h"
#include "ui/UCommonUI.h"
#include "core/UGlobal.h"
#include "data/RecordSet.h"
#include "data/RecordSetModel.h"
#include "data/UDatiStile.h"

TfrmDatiMedico::TfrmDatiMedico(const QSqlDatabase &db, QWidget *parent)
    : FormModifica(apriMedico(db), false, parent), ui(new Ui::TfrmDatiMedico), m_db(db),
      m_specializzazioni(new RecordSet(this))
{
    // apriMedico runs before the form exists, so its record set is created without a parent;
    // making this form its parent ties the set's lifetime to the form.
    Tabella()->setParent(this);
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmDatiMedico"));
    ui->gbSSN->setVisible(!EdizioneOrlanda());

    m_specializzazioni->setObjectName(QStringLiteral("TabSpecializzazioni"));
    LetturaRiuscita(Utenti::ApriSpecializzazioni(m_specializzazioni, m_db, IDMedicoCorrente), m_specializzazioni);
    // Newest specialisation first; every new row also gets the current doctor's key by default.
    m_specializzazioni->setSort(QStringLiteral("Data DESC"));
    m_specializzazioni->setDefaultValue(QStringLiteral("IDMedico"), IDMedicoCorrente);

    m_modelloSpecializzazioni = new RecordSetModel(m_specializzazioni, this);
    m_modelloSpecializzazioni->addColumn(QStringLiteral("Data"), QStringLiteral("Data"), RecordSetModel::Kind::Date);
    m_modelloSpecializzazioni->addColumn(QStringLiteral("Descrizione"), QStringLiteral("Descrizione"));
    PreparaGriglia(ui->grSpecializzazioni, m_modelloSpecializzazioni, {}, true);

    riempiProvince();
    ImpostaCompletamentoComuni(ui->edComune);
    // An empty set means the doctor's row was not read. The form is still built, but Valida
    // refuses to confirm it.
    if (Tabella()->isEmpty())
        MessaggioDialogo(QStringLiteral("errore nuovo medico"), mtPersonalizzato, mbOK);

    connect(ui->DBFlagConvenzionatoSSN, &QCheckBox::toggled, this, &TfrmDatiMedico::abilitaSSN);
    connect(m_specializzazioni, &RecordSet::modificato, this, [this] { SegnaModificato(); });
    connect(ui->edComune, &QLineEdit::textChanged, this, [this](const QString &nome) {
        ui->lbProvComune->setText(SiglaProvinciaComune(nome));
    });
    // A specialisation is typed in the grid itself: "Nuova" adds the row to type into.
    auto *dettaglio = new ListaDettaglio(this, m_specializzazioni,
                                         [this](bool) {
                                             // Adds the empty grid row the user types into; the
                                             // callback's result is whether the doctor's key could
                                             // be set on that row.
                                             m_specializzazioni->append();
                                             return m_specializzazioni->setValue(QStringLiteral("IDMedico"), IDMedicoCorrente);
                                         },
                                         [this] { SegnaModificato(); },
                                         {QString(), QStringLiteral("Vuoi eliminare la Specializzazione selezionata?")});
    dettaglio->Collega(this, "btNuovaSpecializzazione", nullptr, "btEliminaSpecializzazione");
    Prepara();
    // Each field is checked on its own as the focus leaves it, not only on confirm.
    ValidaAllUscita(ui->edComune, [this] { return controllaComune(); });
    ValidaAllUscita(ui->edDataLaurea, [this] { return controllaData(); });
    ui->btAnnulla->setMouseTracking(true);
}

TfrmDatiMedico::~TfrmDatiMedico() { delete ui; }

RecordSet *TfrmDatiMedico::apriMedico(const QSqlDatabase &db)
{
    auto *medici = new RecordSet;
    medici->setObjectName(QStringLiteral("TabMedici"));
    LetturaRiuscita(Utenti::ApriMedico(medici, db, IDMedicoCorrente), medici);
    return medici;
}

void TfrmDatiMedico::riempiProvince()
{
    QString errore;
    const std::optional<Elenco> province = ElencoProvince(&errore);
    // Both province combos start with an empty item of value 0 for "no choice". The list is read
    // once and fills both combos, and a failed read is reported only once, after the loop.
    for (QComboBox *c : {ui->cbProvinciaOrdine, ui->cbProvinciaASL}) {
        c->addItem(QString(), 0);
        if (province)
            RiempiElenco(c, province, {}, {});
    }
    LetturaRiuscita(province.has_value(), QStringLiteral("le province"), errore);
    ui->cbRegione->addItem(QString(), 0);
    RiempiElenco(ui->cbRegione, ElencoRegioni(&errore), QStringLiteral("le regioni"), errore);
}

void TfrmDatiMedico::abilitaSSN(bool convenzionato)
{
    for (QWidget *w : {static_cast<QWidget *>(ui->cbRegione), static_cast<QWidget *>(ui->DBNumeroConvenzionato),
                       static_cast<QWidget *>(ui->DBCodiceASL), static_cast<QWidget *>(ui->DBCodiceINAIL),
                       static_cast<QWidget *>(ui->DBCodiceINPS)})
        w->setEnabled(convenzionato);
}

void TfrmDatiMedico::CaricaCampi()
{
    RecordSet *medico = Tabella();
    if (medico->isEmpty())
        return;
    FormModifica::CaricaCampi();
    // toggled is emitted only when the state changes. A row loaded unchecked into a box that is
    // already unchecked would leave the SSN boxes enabled, so their state is set here from the
    // loaded value.
    abilitaSSN(ui->DBFlagConvenzionatoSSN->isChecked());
    const int idCitta = medico->value(QStringLiteral("IDCitta")).toInt();
    MostraComune(idCitta, ui->edComune, ui->lbProvComune);
    // Shows the user name followed by the role name in brackets.
    ui->lbNomeUtente->setText(medico->value(QStringLiteral("UserName")).toString() + QStringLiteral(" (")
                              + Utenti::NomeRuolo(medico->value(QStringLiteral("TipoUtente")).toInt()) + QLatin1Char(')'));
    // The stored password is a hash: the box stays empty and an empty box keeps it.
    ui->edPassword->clear();
}

// Leaving the municipality or the degree date checks that field alone; a wrong one
// takes the focus back.
bool TfrmDatiMedico::controllaComune()
{
    int idComune = 0;
    // Without frmDatiStile there is no municipality check, and leaving the box always passes.
    if (!frmDatiStile || ControllaComune(ui->edComune, ui->lbProvComune, idComune))
        return true;
    // The focus is given back through the event queue, so that it runs after the focus change that
    // triggered this check has completed.
    QMetaObject::invokeMethod(ui->edComune, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    return false;
}

bool TfrmDatiMedico::controllaData()
{
    if (ImpostaCampoData(ui->edDataLaurea, {}, false))
        return true;
    QMetaObject::invokeMethod(ui->edDataLaurea, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    return false;
}

bool TfrmDatiMedico::Valida()
{
    // With no doctor's row there is nothing to confirm.
    if (Tabella()->isEmpty())
        return false;
    if (ui->DBNome->text().trimmed().isEmpty()) {
        MessaggioDialogo(QStringLiteral("Non è stato inserito il nome del medico."), mtPersonalizzato, mbOK);
        ui->DBNome->setFocus();
        return false;
    }
    if (ui->DBCognome->text().trimmed().isEmpty()) {
        MessaggioDialogo(QStringLiteral("Non è stato inserito il cognome del medico."), mtPersonalizzato, mbOK);
        ui->DBCognome->setFocus();
        return false;
    }
    if (frmDatiStile) {
        int idComune = 0;
        if (!ControllaComune(ui->edComune, ui->lbProvComune, idComune)) {
            ui->edComune->setFocus();
            return false;
        }
        // Only a municipality that passed the check is stored, as its id in IDCitta.
        ImpostaCampo(Tabella(), QStringLiteral("IDCitta"), idComune);
    }
    if (!ScriviData(ui->edDataLaurea, Tabella()))
        return false;
    const QString password = ui->edPassword->text();
    if (!password.isEmpty()) {
        // A new password needs at least 5 characters: "abcd" (4) is refused, "abcde" passes. Only
        // its hash goes into the row.
        if (password.size() <= 4) {
            MessaggioDialogo(QStringLiteral("E' necessario specificare una password di almeno 5 caratteri."),
                             mtPersonalizzato, mbOK);
            ui->edPassword->setFocus();
            return false;
        }
        Tabella()->setValue(QStringLiteral("Password"), Password::Hash(password));
    }
    return true;
}

bool TfrmDatiMedico::Salva()
{
    // The doctor's row and the specialisations are written together or not at all.
    if (!ScriviTabelle({Tabella(), m_specializzazioni}))
        return false;
    // After the write, the current doctor's data is selected again so that it holds the row just
    // saved.
    if (frmDatiStile) {
        QString errore;
        LetturaRiuscita(DatiMedico().SelezionaMedico(IDMedicoCorrente, &errore), QStringLiteral("i dati del medico"), errore);
    }
    return true;
}

void TfrmDatiMedico::Scarta()
{
    // Both sets drop their pending changes, matching Salva, which writes both.
    Tabella()->discard();
    m_specializzazioni->discard();
}
