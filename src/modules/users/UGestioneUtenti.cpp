/*
 * Two forms for user management that share one record set. TfrmGestioneUtenti lists every user in
 * a read-only grid, with the role name computed from TipoUtente. New users from TfrmNuovoUtente
 * and deletions stay pending in that set until Salva writes them with ScriviTabelle, or Scarta
 * discards them. TfrmNuovoUtente checks the name and the passwords against the names already in
 * the set, then appends a row holding the password's hash.
 */
#include "modules/users/UGestioneUtenti.h"
#include "ui_UGestioneUtenti.h"
#include "ui_UNuovoUtente.h"

#include "modules/users/Password.h"
#include "modules/users/DatiUtenti.h"
#include "ui/Griglia.h"
#include "ui/MessaggioDialogo.h"
#include "ui/UCommonUI.h"
#include "core/UGlobal.h"
#include "data/RecordSet.h"
#include "data/RecordSetModel.h"
#include "ui/CampiCollegati.h"

TfrmGestioneUtenti::TfrmGestioneUtenti(const QSqlDatabase &db, QWidget *parent)
    : FormModifica(nullptr, false, parent), m_utenti(new RecordSet(this))
{
    // The generated ui is a local object. After setupUi the widgets belong to the form, and only
    // the constructor uses them.
    Ui::TfrmGestioneUtenti ui;
    ui.setupUi(this);
    setObjectName(QStringLiteral("frmGestioneUtenti"));

    m_utenti->setObjectName(QStringLiteral("TABUtenti"));
    m_utenti->setTable(QStringLiteral("Medici"), QStringLiteral("IDMedico"));
    LetturaRiuscita(Utenti::ApriMedici(m_utenti, db), m_utenti);
    // "Tipo" is not a column of the table: it is computed for each row from TipoUtente, only for
    // the grid.
    m_utenti->addCalculatedField(QStringLiteral("Tipo"), [](const RecordSet::Row &r) {
        return QVariant(Utenti::NomeRuolo(r.value(QStringLiteral("TipoUtente")).toInt()));
    });
    m_modello = new RecordSetModel(m_utenti, this);
    m_modello->addColumn(QStringLiteral("UserName"), QStringLiteral("Nome Utente"));
    m_modello->addColumn(QStringLiteral("Tipo"), QStringLiteral("Tipo"));
    m_modello->setReadOnly(true);
    PreparaGriglia(ui.grUtenti, m_modello);

    connect(ui.btNuovo, &QPushButton::clicked, this, &TfrmGestioneUtenti::Nuovo);
    connect(ui.btElimina, &QPushButton::clicked, this, &TfrmGestioneUtenti::Elimina);
    // Only "Nuovo" and "Elimina" change the users.
    Prepara(Modifiche::DalForm);
}

TfrmGestioneUtenti::~TfrmGestioneUtenti() = default;

void TfrmGestioneUtenti::Nuovo()
{
    TfrmNuovoUtente f(m_utenti, this);
    CentraForm(&f);
    f.exec();
    // Aggiunto is the child's confirmation, given only after its Salva has appended the row.
    if (f.Aggiunto())
        SegnaModificato();
}

void TfrmGestioneUtenti::Elimina()
{
    if (!m_utenti->hasCurrent())
        return;
    // An administrator row can never be deleted from here.
    if (m_utenti->value(QStringLiteral("TipoUtente")).toInt() == tuAmministratore) {
        MessaggioDialogo(QStringLiteral("L'Amministratore non può essere cancellato"), mtConferma, mbOK);
        return;
    }
    if (MessaggioDialogo(QStringLiteral("Vuoi eliminare l'Utente selezionato?"), mtConferma, mbYesNo) == mrYes) {
        // The deletion stays pending in the record set until the form is confirmed.
        m_utenti->deleteCurrent();
        SegnaModificato();
    }
}

bool TfrmGestioneUtenti::Salva()
{
    return ScriviTabelle({m_utenti});
}

void TfrmGestioneUtenti::Scarta() { m_utenti->discard(); }

TfrmNuovoUtente::TfrmNuovoUtente(RecordSet *utenti, QWidget *parent)
    : FormModifica(nullptr, false, parent), ui(new Ui::TfrmNuovoUtente), m_utenti(utenti)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmNuovoUtente"));
    ui->cbTipoUtente->setCurrentIndex(0);
    // Leaving it adds nobody and asks nothing.
    Prepara(Modifiche::DalForm);
}

TfrmNuovoUtente::~TfrmNuovoUtente() { delete ui; }

bool TfrmNuovoUtente::Valida()
{
    QLineEdit *nome = ui->edNomeUtente;
    QLineEdit *password = ui->edPassword;
    QLineEdit *ripeti = ui->edRipetiPassword;
    QStringList esistenti;
    // Existing names come from every row the set holds, so a name added in this session but not
    // yet written also counts as taken.
    for (int i = 0; i < m_utenti->count(); ++i)
        esistenti << m_utenti->rowAt(i).value(QStringLiteral("UserName")).toString();
    int campo = 0;
    const QString errore = Utenti::ControllaNuovoUtente(nome->text(), password->text(), ripeti->text(), esistenti, &campo);
    if (errore.isEmpty())
        return true;
    MessaggioDialogo(errore, mtAttenzione, mbOK);
    (campo == 0 ? nome : campo == 1 ? password : ripeti)->setFocus();
    return false;
}

bool TfrmNuovoUtente::Salva()
{
    const QString hash = Password::Hash(ui->edPassword->text());
    // An empty hash is treated as a failure, and no row is appended then.
    if (hash.isEmpty() || !m_utenti->append()) {
        MessaggioDialogo(QStringLiteral("Impossibile aggiungere l'utente."), mtErrore, mbOK);
        return false;
    }
    m_utenti->setValue(QStringLiteral("UserName"), ui->edNomeUtente->text());
    m_utenti->setValue(QStringLiteral("Password"), hash);
    // Combo index 1 is stored as TipoUtente 2, any other index as 1.
    m_utenti->setValue(QStringLiteral("TipoUtente"), ui->cbTipoUtente->currentIndex() == 1 ? 2 : 1);
    return true;
}
