#include "modules/users/UDatiMedico.h"
#include "ui_UDatiMedico.h"

#include "modules/users/Password.h"
#include "modules/users/Utenti.h"
#include "ui/MessaggioDialogo.h"
#include "core/UCommon.h"
#include "ui/UCommonUI.h"
#include "core/UGlobal.h"
#include "data/RecordSet.h"
#include "data/RecordSetModel.h"
#include "data/UDatiStile.h"
#include "ui/Archivio.h"

#include <QCompleter>
#include <QFocusEvent>
#include <QHeaderView>
#include <QStringListModel>

TfrmDatiMedico::TfrmDatiMedico(const QSqlDatabase &db, QWidget *parent)
    : QDialog(parent), ui(new Ui::TfrmDatiMedico), m_db(db), m_medici(new RecordSet(this)),
      m_specializzazioni(new RecordSet(this))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmDatiMedico"));
    ui->gbSSN->setVisible(!EdizioneOrlanda());

    m_medici->setObjectName(QStringLiteral("TabMedici"));
    m_medici->setTable(QStringLiteral("Medici"), QStringLiteral("IDMedico"));
    m_medici->open(m_db, QStringLiteral("SELECT * FROM \"Medici\" WHERE \"IDMedico\" = ?"), {IDMedicoCorrente});
    m_specializzazioni->setObjectName(QStringLiteral("TabSpecializzazioni"));
    m_specializzazioni->setTable(QStringLiteral("MediciSpecializzazione"));
    m_specializzazioni->open(m_db, QStringLiteral("SELECT * FROM \"MediciSpecializzazione\" WHERE \"IDMedico\" = ?"),
                             {IDMedicoCorrente});
    m_specializzazioni->setSort(QStringLiteral("Data DESC"));
    m_specializzazioni->setDefaultValue(QStringLiteral("IDMedico"), IDMedicoCorrente);

    m_modelloSpecializzazioni = new RecordSetModel(m_specializzazioni, this);
    m_modelloSpecializzazioni->addColumn(QStringLiteral("Data"), QStringLiteral("Data"), RecordSetModel::Kind::Date);
    m_modelloSpecializzazioni->addColumn(QStringLiteral("Descrizione"), QStringLiteral("Descrizione"));
    ui->grSpecializzazioni->setModel(m_modelloSpecializzazioni);
    ui->grSpecializzazioni->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->grSpecializzazioni->horizontalHeader()->setStretchLastSection(true);
    m_modelloSpecializzazioni->attachSelection(ui->grSpecializzazioni->selectionModel());

    riempiProvince();
    if (ElencoComuni) {
        auto *completamento = new QCompleter(*ElencoComuni, ui->edComune);
        completamento->setCaseSensitivity(Qt::CaseInsensitive);
        ui->edComune->setCompleter(completamento);
    }

    if (m_medici->isEmpty())
        MessaggioDialogo(QStringLiteral("errore nuovo medico"), mtPersonalizzato, mbOK);
    else
        caricaCampi();

    auto segna = [this] {
        if (!m_caricamento)
            m_modificato = true;
    };
    for (QLineEdit *e : findChildren<QLineEdit *>())
        connect(e, &QLineEdit::textEdited, this, segna);
    for (QComboBox *c : findChildren<QComboBox *>())
        connect(c, &QComboBox::currentIndexChanged, this, segna);
    connect(ui->DBNumeroConvenzionato, &QSpinBox::valueChanged, this, segna);
    connect(ui->DBTimbro, &QPlainTextEdit::textChanged, this, segna);
    connect(ui->DBFlagConvenzionatoSSN, &QCheckBox::toggled, this, [this, segna](bool on) {
        segna();
        for (QWidget *w : {static_cast<QWidget *>(ui->cbRegione), static_cast<QWidget *>(ui->DBNumeroConvenzionato),
                           static_cast<QWidget *>(ui->DBCodiceASL), static_cast<QWidget *>(ui->DBCodiceINAIL),
                           static_cast<QWidget *>(ui->DBCodiceINPS)})
            w->setEnabled(on);
    });
    connect(m_specializzazioni, &RecordSet::modificato, this, segna);
    connect(ui->edComune, &QLineEdit::textChanged, this, [this](const QString &nome) {
        ui->lbProvComune->setText(frmDatiStile ? frmDatiStile->NomeComune2SiglaProvincia(nome) : QString());
    });
    connect(ui->btNuovaSpecializzazione, &QPushButton::clicked, this, [this] {
        m_specializzazioni->append();
        m_specializzazioni->setValue(QStringLiteral("IDMedico"), IDMedicoCorrente);
    });
    connect(ui->btEliminaSpecializzazione, &QPushButton::clicked, this, [this] {
        if (m_specializzazioni->isEmpty() || m_specializzazioni->eof())
            return;
        if (MessaggioDialogo(QStringLiteral("Vuoi eliminare la Specializzazione selezionata?"), mtConferma, mbYesNo) == mrYes)
            m_specializzazioni->deleteCurrent();
    });
    connect(ui->btConferma, &QPushButton::clicked, this, [this] {
        if (Conferma()) {
            m_chiusuraDecisa = true;
            accept();
        }
    });
    connect(ui->btAnnulla, &QPushButton::clicked, this, [this] {
        Annulla();
        m_chiusuraDecisa = true;
        QDialog::reject();
    });
    ui->edComune->installEventFilter(this);
    ui->edDataLaurea->installEventFilter(this);
    ui->btAnnulla->setMouseTracking(true);
}

TfrmDatiMedico::~TfrmDatiMedico() { delete ui; }

void TfrmDatiMedico::riempiProvince()
{
    for (QComboBox *c : {ui->cbProvinciaOrdine, ui->cbProvinciaASL}) {
        c->addItem(QString(), 0);
        RiempiElenco(c, m_db,
                     QStringLiteral("SELECT \"IdProvincia\", \"SiglaProvincia\" FROM \"Provincie\" ORDER BY \"SiglaProvincia\""));
    }
    ui->cbRegione->addItem(QString(), 0);
    RiempiElenco(ui->cbRegione, m_db,
                 QStringLiteral("SELECT \"IDRegione\", \"Regione\" FROM \"Standards\".\"Regioni\" ORDER BY \"Regione\""));
}

void TfrmDatiMedico::caricaCampi()
{
    m_caricamento = true;
    auto testo = [this](const char *campo) { return m_medici->value(QString::fromLatin1(campo)).toString(); };
    ui->DBTitolo->setText(testo("Titolo"));
    ui->DBNome->setText(testo("Nome"));
    ui->DBCognome->setText(testo("Cognome"));
    ui->DBCodiceFiscale->setText(testo("CodiceFiscale"));
    ui->DBPartitaIVA->setText(testo("PartitaIVA"));
    ui->DBIndirizzo->setText(testo("Indirizzo"));
    ui->DBNumero->setText(testo("Numero"));
    ui->DBCAP->setText(testo("CAP"));
    ui->DBTelefono->setText(testo("Telefono"));
    ui->DBEmail->setText(testo("Email"));
    ui->DBFax->setText(testo("Fax"));
    ui->DBNumeroIscrizioneOrdine->setText(testo("NumeroIscrizioneOrdine"));
    ui->DBCodiceASL->setText(testo("CodiceASL"));
    ui->DBCodiceINAIL->setText(testo("CodiceINAIL"));
    ui->DBCodiceINPS->setText(testo("CodiceINPS"));
    ui->DBNumeroConvenzionato->setValue(m_medici->value(QStringLiteral("NumeroConvenzionato")).toInt());
    ui->DBTimbro->setPlainText(testo("Timbro"));
    auto scegli = [](QComboBox *c, const QVariant &id) {
        const int i = c->findData(id.toInt());
        c->setCurrentIndex(i >= 0 ? i : 0);
    };
    scegli(ui->cbProvinciaOrdine, m_medici->value(QStringLiteral("IDProvinciaIscrizioneOrdine")));
    scegli(ui->cbProvinciaASL, m_medici->value(QStringLiteral("IDProvinciaASL")));
    scegli(ui->cbRegione, m_medici->value(QStringLiteral("IDRegioneConvenzionato")));
    const bool convenzionato = m_medici->valueBool(QStringLiteral("FlagConvenzionatoSSN"));
    ui->DBFlagConvenzionatoSSN->setChecked(!convenzionato);
    ui->DBFlagConvenzionatoSSN->setChecked(convenzionato);
    const int idCitta = m_medici->value(QStringLiteral("IDCitta")).toInt();
    if (idCitta > 0 && frmDatiStile) {
        QString nome, regione, sigla;
        if (frmDatiStile->InfoComune(idCitta, nome, regione, sigla)) {
            ui->edComune->setText(nome);
            ui->lbProvComune->setText(sigla);
        }
    }
    ui->lbNomeUtente->setText(testo("UserName") + QStringLiteral(" (")
                              + Utenti::NomeRuolo(m_medici->value(QStringLiteral("TipoUtente")).toInt()) + QLatin1Char(')'));
    // The stored password is a hash: the box stays empty and an empty box keeps it.
    ui->edPassword->clear();
    ui->edDataLaurea->impostaData(m_medici->valueDate(QStringLiteral("DataLaurea")));
    m_caricamento = false;
    m_modificato = false;
}

void TfrmDatiMedico::scriviCampi()
{
    auto scrivi = [this](const char *campo, const QVariant &v) { m_medici->setValue(QString::fromLatin1(campo), v); };
    scrivi("Titolo", ui->DBTitolo->text());
    scrivi("Nome", ui->DBNome->text());
    scrivi("Cognome", ui->DBCognome->text());
    scrivi("CodiceFiscale", ui->DBCodiceFiscale->text());
    scrivi("PartitaIVA", ui->DBPartitaIVA->text());
    scrivi("Indirizzo", ui->DBIndirizzo->text());
    scrivi("Numero", ui->DBNumero->text());
    scrivi("CAP", ui->DBCAP->text());
    scrivi("Telefono", ui->DBTelefono->text());
    scrivi("Email", ui->DBEmail->text());
    scrivi("Fax", ui->DBFax->text());
    scrivi("NumeroIscrizioneOrdine", ui->DBNumeroIscrizioneOrdine->text());
    scrivi("IDProvinciaIscrizioneOrdine", ui->cbProvinciaOrdine->currentData());
    scrivi("FlagConvenzionatoSSN", ui->DBFlagConvenzionatoSSN->isChecked());
    scrivi("IDRegioneConvenzionato", ui->cbRegione->currentData());
    scrivi("NumeroConvenzionato", ui->DBNumeroConvenzionato->value());
    scrivi("CodiceASL", ui->DBCodiceASL->text());
    scrivi("CodiceINAIL", ui->DBCodiceINAIL->text());
    scrivi("CodiceINPS", ui->DBCodiceINPS->text());
    scrivi("IDProvinciaASL", ui->cbProvinciaASL->currentData());
    scrivi("Timbro", ui->DBTimbro->toPlainText());
}

bool TfrmDatiMedico::controllaComune(int &idComune)
{
    // A municipality added on the way joins the shared list; the box's suggestions
    // are a copy of it and must learn it too.
    const qsizetype noti = ElencoComuni ? ElencoComuni->size() : 0;
    if (!CheckComune(ui->edComune, ui->lbProvComune, idComune))
        return false;
    if (ElencoComuni && ElencoComuni->size() != noti)
        if (auto *c = ui->edComune->completer())
            c->setModel(new QStringListModel(*ElencoComuni, c));
    return true;
}

bool TfrmDatiMedico::versoAnnulla() const { return ui->btAnnulla->underMouse() || ui->btAnnulla->isDown(); }

// "Conferma" and the save question always check; only leaving a field for
// "Annulla" does not (see eventFilter).
bool TfrmDatiMedico::Valida()
{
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
    int idComune = 0;
    if (frmDatiStile) {
        if (!controllaComune(idComune)) {
            ui->edComune->setFocus();
            return false;
        }
        m_medici->setValue(QStringLiteral("IDCitta"), idComune);
    }
    if (!ImpostaCampoData(ui->edDataLaurea, [this](const QVariant &v) {
            return m_medici->setValue(QStringLiteral("DataLaurea"), v);
        }, false))
        return false;
    const QString password = ui->edPassword->text();
    if (!password.isEmpty()) {
        if (password.size() <= 4) {
            MessaggioDialogo(QStringLiteral("E' necessario specificare una password di almeno 5 caratteri."),
                             mtPersonalizzato, mbOK);
            ui->edPassword->setFocus();
            return false;
        }
        m_medici->setValue(QStringLiteral("Password"), Password::Hash(password));
    }
    return true;
}

bool TfrmDatiMedico::Conferma()
{
    if (m_medici->isEmpty() || !Valida())
        return false;
    scriviCampi();
    // The doctor's row and the specialisations are written together or not at all.
    QString errore;
    if (!RecordSet::commitAll({m_medici, m_specializzazioni}, {}, &errore)) {
        if (m_medici->lastCommitError() != RecordSet::CommitError::Conflict)
            MessaggioDialogo(errore, mtErrore, mbOK);
        else if (DomandaRicaricaDati(errore))
            ricarica();
        return false;
    }
    if (frmDatiStile)
        frmDatiStile->SelezionaMedico(IDMedicoCorrente);
    m_modificato = false;
    return true;
}

void TfrmDatiMedico::ricarica()
{
    for (RecordSet *t : {m_medici, m_specializzazioni}) {
        if (!t->requery(RecordSet::Pending::Discard)) {
            MessaggioDialogo(QStringLiteral("Impossibile leggere i dati: ") + t->lastError(), mtErrore, mbOK);
            return;
        }
    }
    if (!m_medici->isEmpty())
        caricaCampi();
}

void TfrmDatiMedico::Annulla()
{
    m_medici->discard();
    m_specializzazioni->discard();
    m_modificato = false;
}

void TfrmDatiMedico::reject()
{
    if (!m_chiusuraDecisa && (m_modificato || m_medici->isModified() || m_specializzazioni->isModified())
        && !DomandaSalvataggio([this] { return Conferma(); }, [this] { Annulla(); }))
        return;
    QDialog::reject();
}

bool TfrmDatiMedico::eventFilter(QObject *o, QEvent *e)
{
    // Leaving for a completion list or another window (a message box) is not leaving the field.
    if (e->type() == QEvent::FocusOut && !m_caricamento && !m_inVerifica && !versoAnnulla()
        && static_cast<QFocusEvent *>(e)->reason() != Qt::PopupFocusReason
        && static_cast<QFocusEvent *>(e)->reason() != Qt::ActiveWindowFocusReason) {
        m_inVerifica = true;
        if (o == ui->edComune && frmDatiStile) {
            int idComune = 0;
            if (!controllaComune(idComune))
                QMetaObject::invokeMethod(ui->edComune, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
        } else if (o == ui->edDataLaurea) {
            if (!ImpostaCampoData(ui->edDataLaurea, [](const QVariant &) { return true; }, false))
                QMetaObject::invokeMethod(ui->edDataLaurea, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
        }
        m_inVerifica = false;
    }
    return QDialog::eventFilter(o, e);
}
