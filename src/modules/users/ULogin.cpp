/*
 * Runs the startup login. The constructor makes sure the user table has an administrator, fills
 * the combo box with user names keyed by doctor ID, prefills the password box while the password
 * is still the initial one, and preselects the last user. accedi checks the password through
 * Utenti::Accedi and makes a user who typed the initial password choose a new one. Only then does
 * it set the global current user and type, select the doctor's data and store the user for the
 * next start. m_preparato becomes true only when the constructor reaches its end; each early
 * return leaves Preparato() false.
 */
#include "modules/users/ULogin.h"
#include "data/MedicoCorrente.h"
#include "ui_ULogin.h"

#include "modules/users/UCambioPassword.h"
#include "modules/users/DatiUtenti.h"
#include "ui/CampiCollegati.h"
#include "ui/MessaggioDialogo.h"
#include "core/UCommon.h"
#include "ui/UCommonUI.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "data/UDatiStile.h"

TfrmLogin::TfrmLogin(const QSqlDatabase &db, QWidget *parent) : QDialog(parent), ui(new Ui::TfrmLogin), m_db(db)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmLogin"));
    adjustSize();
    CentraForm(this);

    QString errore;
    // This runs before Elenco, so the list read next already includes whatever it creates; a
    // failure returns with the dialog not prepared.
    if (!Utenti::CreaAmministratoreSeVuoto(m_db, Config->PasswordIniziale, &errore)) {
        MessaggioDialogo(QStringLiteral("Impossibile leggere gli utenti: ") + errore, mtErrore, mbOK);
        return;
    }
    bool ok = false;
    const QList<Utenti::Utente> utenti = Utenti::Elenco(m_db, &ok, &errore);
    if (!LetturaRiuscita(ok, QStringLiteral("gli utenti"), errore))
        return;
    // An empty list also returns unprepared: utenti.first() below needs at least one entry.
    if (utenti.isEmpty()) {
        MessaggioDialogo(QStringLiteral("Impossibile leggere gli utenti."), mtErrore, mbOK);
        return;
    }
    for (const Utenti::Utente &u : utenti)
        ui->cbUtenti->addItem(u.UserName, u.IDMedico);
    // A false answer with an empty errore is simply a changed password and shows nothing; a
    // non-empty errore is reported as a reading failure.
    if (Utenti::PasswordAncoraIniziale(m_db, Config->PasswordIniziale, &errore))
        ui->edPassword->setText(Config->PasswordIniziale);
    else
        LetturaRiuscita(errore.isEmpty(), QStringLiteral("gli utenti"), errore);
    // Example: with IDUltimoUtente 0 the first user's ID is preselected; a saved ID no longer in
    // the list makes findData answer -1, and row 0 is used.
    const int preselezionato = Config->IDUltimoUtente > 0 ? Config->IDUltimoUtente : utenti.first().IDMedico;
    const int indice = ui->cbUtenti->findData(preselezionato);
    ui->cbUtenti->setCurrentIndex(indice >= 0 ? indice : 0);
    ui->edPassword->setFocus();
    m_preparato = true;

    // Enter in the password box reaches "Accedi" as the form's default button; a
    // second handler on the box would try the same password twice.
    connect(ui->btAccedi, &QPushButton::clicked, this, &TfrmLogin::accedi);
    connect(ui->btAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmLogin::~TfrmLogin() { delete ui; }

void TfrmLogin::accedi()
{
    // The item data is the IDMedico stored when the combo box was filled.
    const int idMedico = ui->cbUtenti->currentData().toInt();
    int tipo = 0;
    QString errore;
    // On failure errore tells the two cases apart: non-empty is a reading error, empty means name
    // and password do not match.
    if (!Utenti::Accedi(m_db, idMedico, ui->edPassword->text(), &tipo, &errore)) {
        // A user that could not be read is not a wrong password.
        if (!LetturaRiuscita(errore.isEmpty(), QStringLiteral("l'utente"), errore))
            return;
        MessaggioDialogo(QStringLiteral("Impossibile accedere, Nome Utente o Password non validi !"), mtAttenzione, mbOK);
        ui->edPassword->setFocus();
        return;
    }
    // The initial password is the same in every installation: whoever still uses it
    // chooses a personal one before going on.
    if (ui->edPassword->text() == Config->PasswordIniziale) {
        TfrmCambioPassword cambio(m_db, idMedico, ui->cbUtenti->currentText(), Config->PasswordIniziale, this);
        if (cambio.exec() != QDialog::Accepted) {
            MessaggioDialogo(QStringLiteral("Per accedere è necessario scegliere una nuova password."), mtInformazione,
                             mbOK);
            ui->edPassword->setFocus();
            return;
        }
    }
    // The global user state is set only after the password check and any required change have
    // succeeded; a cancelled change returns before this point.
    IDMedicoCorrente = idMedico;
    TipoUtente = tipo;
    // Without frmDatiStile no doctor data is selected; a failed selection is reported but the
    // login still goes on.
    if (frmDatiStile)
        LetturaRiuscita(DatiMedico().SelezionaMedico(idMedico, &errore), QStringLiteral("i dati del medico"), errore);
    // Saved at once so the next start preselects this user.
    Config->IDUltimoUtente = idMedico;
    Config->Salva();
    accept();
}
