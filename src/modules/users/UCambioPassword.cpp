/*
 * A dialog that replaces the shared initial password with a personal one. conferma checks the two
 * typed passwords and the initial one through Utenti::ControllaNuovaPassword. It then stores the
 * new password with Utenti::CambiaPassword and accepts only when that succeeds; any failure leaves
 * the dialog open.
 */
#include "modules/users/UCambioPassword.h"
#include "ui_UCambioPassword.h"

#include "modules/users/DatiUtenti.h"
#include "ui/MessaggioDialogo.h"
#include "ui/UCommonUI.h"

TfrmCambioPassword::TfrmCambioPassword(const QSqlDatabase &db, int idMedico, const QString &nomeUtente,
                                       const QString &iniziale, QWidget *parent)
    : QDialog(parent), ui(new Ui::TfrmCambioPassword), m_db(db), m_idMedico(idMedico), m_iniziale(iniziale)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmCambioPassword"));
    ui->lbNomeUtente->setText(nomeUtente);
    adjustSize();
    CentraForm(this);
    ui->edNuovaPassword->setFocus();
    connect(ui->btConferma, &QPushButton::clicked, this, &TfrmCambioPassword::conferma);
    connect(ui->btAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmCambioPassword::~TfrmCambioPassword() = default;

void TfrmCambioPassword::conferma()
{
    int campo = 0;
    const QString messaggio = Utenti::ControllaNuovaPassword(ui->edNuovaPassword->text(), ui->edRipetiPassword->text(),
                                                             m_iniziale, &campo);
    if (!messaggio.isEmpty()) {
        MessaggioDialogo(messaggio, mtAttenzione, mbOK);
        (campo == 0 ? ui->edNuovaPassword : ui->edRipetiPassword)->setFocus();
        return;
    }
    QString errore;
    if (!Utenti::CambiaPassword(m_db, m_idMedico, ui->edNuovaPassword->text(), &errore)) {
        MessaggioDialogo(QStringLiteral("Impossibile salvare la nuova password: ") + errore, mtErrore, mbOK);
        return;
    }
    accept();
}
