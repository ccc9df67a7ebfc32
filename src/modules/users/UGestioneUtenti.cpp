#include "modules/users/UGestioneUtenti.h"
#include "ui_UGestioneUtenti.h"
#include "ui_UNuovoUtente.h"

#include "modules/users/Password.h"
#include "modules/users/Utenti.h"
#include "ui/MessaggioDialogo.h"
#include "core/UCommon.h"
#include "ui/UCommonUI.h"
#include "core/UGlobal.h"
#include "data/RecordSet.h"
#include "data/RecordSetModel.h"

#include <QHeaderView>

TfrmGestioneUtenti::TfrmGestioneUtenti(const QSqlDatabase &db, QWidget *parent)
    : QDialog(parent), m_utenti(new RecordSet(this))
{
    Ui::TfrmGestioneUtenti ui;
    ui.setupUi(this);
    setObjectName(QStringLiteral("frmGestioneUtenti"));
    adjustSize();
    CentraForm(this);
    m_griglia = ui.grUtenti;

    m_utenti->setObjectName(QStringLiteral("TABUtenti"));
    m_utenti->setTable(QStringLiteral("Medici"), QStringLiteral("IDMedico"));
    m_utenti->open(db, QStringLiteral("SELECT * FROM \"Medici\" ORDER BY \"IDMedico\""));
    m_utenti->addCalculatedField(QStringLiteral("Tipo"), [](const RecordSet::Row &r) {
        return QVariant(Utenti::NomeRuolo(r.value(QStringLiteral("TipoUtente")).toInt()));
    });
    m_modello = new RecordSetModel(m_utenti, this);
    m_modello->addColumn(QStringLiteral("UserName"), QStringLiteral("Nome Utente"));
    m_modello->addColumn(QStringLiteral("Tipo"), QStringLiteral("Tipo"));
    m_modello->setReadOnly(true);
    m_griglia->setModel(m_modello);
    m_griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    m_griglia->horizontalHeader()->setStretchLastSection(true);
    m_modello->attachSelection(m_griglia->selectionModel());

    connect(ui.btNuovo, &QPushButton::clicked, this, &TfrmGestioneUtenti::Nuovo);
    connect(ui.btElimina, &QPushButton::clicked, this, &TfrmGestioneUtenti::Elimina);
    connect(ui.btConferma, &QPushButton::clicked, this, [this] {
        if (Conferma()) {
            m_chiusuraDecisa = true;
            accept();
        }
    });
    connect(ui.btAnnulla, &QPushButton::clicked, this, [this] {
        Annulla();
        m_chiusuraDecisa = true;
        QDialog::reject();
    });
}

TfrmGestioneUtenti::~TfrmGestioneUtenti() = default;

void TfrmGestioneUtenti::Nuovo()
{
    TfrmNuovoUtente f(m_utenti, this);
    CentraForm(&f);
    f.exec();
    if (f.Aggiunto())
        m_modificato = true;
}

void TfrmGestioneUtenti::Elimina()
{
    if (!m_utenti->hasCurrent())
        return;
    if (m_utenti->value(QStringLiteral("TipoUtente")).toInt() == tuAmministratore) {
        MessaggioDialogo(QStringLiteral("L'Amministratore non può essere cancellato"), mtConferma, mbOK);
        return;
    }
    if (MessaggioDialogo(QStringLiteral("Vuoi eliminare l'Utente selezionato?"), mtConferma, mbYesNo) == mrYes) {
        m_utenti->deleteCurrent();
        m_modificato = true;
    }
}

bool TfrmGestioneUtenti::Conferma()
{
    if (!m_utenti->commit()) {
        MessaggioDialogo(m_utenti->lastError(), mtErrore, mbOK);
        return false;
    }
    m_modificato = false;
    return true;
}

void TfrmGestioneUtenti::Annulla()
{
    m_utenti->discard();
    m_modificato = false;
}

void TfrmGestioneUtenti::reject()
{
    if (!m_chiusuraDecisa && m_modificato && !DomandaSalvataggio([this] { return Conferma(); }, [this] { Annulla(); }))
        return;
    QDialog::reject();
}

TfrmNuovoUtente::TfrmNuovoUtente(RecordSet *utenti, QWidget *parent)
    : QDialog(parent), ui(new Ui::TfrmNuovoUtente), m_utenti(utenti)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmNuovoUtente"));
    ui->cbTipoUtente->setCurrentIndex(0);
    connect(ui->btConferma, &QPushButton::clicked, this, &TfrmNuovoUtente::conferma);
    connect(ui->btAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmNuovoUtente::~TfrmNuovoUtente() { delete ui; }

void TfrmNuovoUtente::conferma()
{
    QLineEdit *nome = ui->edNomeUtente;
    QLineEdit *password = ui->edPassword;
    QLineEdit *ripeti = ui->edRipetiPassword;
    QComboBox *tipo = ui->cbTipoUtente;

    QStringList esistenti;
    for (int i = 0; i < m_utenti->count(); ++i)
        esistenti << m_utenti->rowAt(i).value(QStringLiteral("UserName")).toString();
    int campo = 0;
    const QString errore = Utenti::ControllaNuovoUtente(nome->text(), password->text(), ripeti->text(), esistenti, &campo);
    if (!errore.isEmpty()) {
        MessaggioDialogo(errore, mtAttenzione, mbOK);
        (campo == 0 ? nome : campo == 1 ? password : ripeti)->setFocus();
        return;
    }
    const QString hash = Password::Hash(password->text());
    if (hash.isEmpty() || !m_utenti->append()) {
        MessaggioDialogo(QStringLiteral("Impossibile aggiungere l'utente."), mtErrore, mbOK);
        return;
    }
    m_utenti->setValue(QStringLiteral("UserName"), nome->text());
    m_utenti->setValue(QStringLiteral("Password"), hash);
    m_utenti->setValue(QStringLiteral("TipoUtente"), tipo->currentIndex() == 1 ? 2 : 1);
    m_aggiunto = true;
    accept();
}
