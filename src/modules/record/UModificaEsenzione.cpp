/*
 * Edit form for one exemption, with its controls laid out in code. The exemption and the
 * associated ICD IX-CM problem are picked through dialogs and held as ids in m_idEsenzione and
 * m_idProblema, while read-only boxes show only their descriptions. CaricaCampi reads both ids
 * from the row, and ScriviCampi writes them back after the base fields. The Limitata box enables
 * the expiry date and clears it when unchecked. Valida checks the assigned code against the
 * archive's length, and Salva refuses a row with no exemption.
 */
#include "modules/record/UModificaEsenzione.h"

#include "modules/record/DatiCartella.h"

#include "data/UDatiStile.h"
#include "modules/record/Esenzioni.h"
#include "modules/record/UPatologieCIM.h"
#include "modules/record/USelezionaEsenzione.h"
#include "ui/CampiCollegati.h"
#include "ui/CampoData.h"
#include "ui/MessaggioDialogo.h"
#include "ui/UCommonUI.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmModificaEsenzione::TfrmModificaEsenzione(RecordSet *esenzioni, bool nuovo, QWidget *parent)
    : FormModifica(esenzioni, nuovo, parent), m_esenzione(new QLineEdit(this)), m_codice(new QLineEdit(this)),
      m_problema(new QLineEdit(this)), m_limitata(new QCheckBox(QStringLiteral("Limitata"), this)),
      m_scadenza(new CampoData(this))
{
    setObjectName(QStringLiteral("frmModificaEsenzione"));
    setWindowTitle(nuovo ? QStringLiteral("Nuova Esenzione") : QStringLiteral("Modifica Esenzione"));
    m_esenzione->setObjectName(QStringLiteral("edEsenzione"));
    m_esenzione->setReadOnly(true);
    m_codice->setObjectName(QStringLiteral("DBCodiceAssegnato"));
    m_codice->setMaxLength(9);
    auto *numero = new QLineEdit(this);
    numero->setObjectName(QStringLiteral("DBNumero"));
    numero->setMaxLength(9);
    // Nine digits reach at most 999999999, which matches the maximum length and fits in an int.
    numero->setValidator(new QIntValidator(0, 999999999, numero));
    m_limitata->setObjectName(QStringLiteral("DBLimitata"));
    m_scadenza->setObjectName(QStringLiteral("edScadenza"));
    m_scadenza->setProperty("campo", QStringLiteral("DataScadenza"));
    m_problema->setObjectName(QStringLiteral("edProblema"));
    m_problema->setReadOnly(true);
    auto *btEsenzione = Pulsante(this, "btEsenzione", QStringLiteral("..."));
    auto *btProblema = Pulsante(this, "btProblema", QStringLiteral("..."));
    auto *btTogli = Pulsante(this, "btTogliProblema", QStringLiteral("X"));
    btTogli->setToolTip(QStringLiteral("Nessun problema associato"));
    for (QPushButton *b : {btEsenzione, btProblema, btTogli})
        b->setFixedWidth(30);

    auto *f = new QFormLayout;
    auto *r1 = new QHBoxLayout;
    r1->addWidget(m_esenzione);
    r1->addWidget(btEsenzione);
    f->addRow(QStringLiteral("Esenzione"), r1);
    f->addRow(QStringLiteral("Codice"), m_codice);
    f->addRow(QStringLiteral("Numero"), numero);
    f->addRow(QString(), m_limitata);
    f->addRow(QStringLiteral("Scadenza"), m_scadenza);
    auto *r2 = new QHBoxLayout;
    r2->addWidget(m_problema);
    r2->addWidget(btProblema);
    r2->addWidget(btTogli);
    f->addRow(QStringLiteral("Problema ICD IX-CM associato"), r2);
    auto *l = new QVBoxLayout(this);
    l->addLayout(f);
    l->addLayout(PulsantiConfermaAnnulla(this));

    connect(btEsenzione, &QPushButton::clicked, this, &TfrmModificaEsenzione::ScegliEsenzione);
    connect(btProblema, &QPushButton::clicked, this, &TfrmModificaEsenzione::ScegliProblema);
    connect(btTogli, &QPushButton::clicked, this, &TfrmModificaEsenzione::TogliProblema);
    connect(m_limitata, &QCheckBox::toggled, this, &TfrmModificaEsenzione::limitata);
    Prepara();
    ValidaAllUscita(m_scadenza);
    // The width is fixed at 560 and the height comes from the layout's minimum hint, so the rows
    // are not stretched.
    resize(560, minimumSizeHint().height());
}

void TfrmModificaEsenzione::CaricaCampi()
{
    FormModifica::CaricaCampi();
    m_idEsenzione = Tabella()->value(QStringLiteral("IDEsenzione")).toInt();
    m_idProblema = Tabella()->value(QStringLiteral("IDCodiceCIM")).toInt();
    QString errore;
    // A failed read is reported through LetturaRiuscita, and the box then shows empty text through
    // value_or.
    const std::optional<QString> esenzione = DatiCartella::DescrizioneEsenzione(m_idEsenzione, &errore);
    LetturaRiuscita(esenzione.has_value(), QStringLiteral("l'esenzione"), errore);
    m_esenzione->setText(esenzione.value_or(QString()).trimmed());
    QString testo, codice, descrizione;
    DescrizioneCodiceCIM(m_idProblema, testo, codice, descrizione);
    m_problema->setText(testo.trimmed());
    // Calling limitata with the loaded check state enables or disables the expiry to match the
    // row; an unchecked row also gets its date box cleared.
    limitata(m_limitata->isChecked());
    // The whole code shows, even one longer than the archive keeps: cut by the box it
    // would silently become another code; the check on "Conferma" says so instead.
    m_codice->setMaxLength(9);
}

void TfrmModificaEsenzione::limitata(bool attiva)
{
    m_scadenza->setEnabled(attiva);
    // An empty QDate clears the box, so turning the limit off throws away any expiry already
    // typed.
    if (!attiva)
        m_scadenza->impostaData(QDate());
}

void TfrmModificaEsenzione::ScegliEsenzione()
{
    int id = m_idEsenzione;
    QString codice, descrizione;
    // On cancel the current choice stays. On a pick, the catalogue code is copied into the
    // assigned-code box, which takes the focus.
    if (!SelezionaEsenzione(id, codice, descrizione, this))
        return;
    m_idEsenzione = id;
    m_esenzione->setText(descrizione);
    m_codice->setText(codice);
    m_codice->setFocus();
    SegnaModificato();
}

void TfrmModificaEsenzione::ScegliProblema()
{
    int id = m_idProblema;
    QString codice, descrizione;
    if (!SelezionaCodiceCIM(id, codice, descrizione, this))
        return;
    m_idProblema = id;
    m_problema->setText(QStringLiteral("(") + codice + QStringLiteral(") ") + descrizione);
    SegnaModificato();
}

void TfrmModificaEsenzione::TogliProblema()
{
    // With no problem linked there is nothing to clear, and the form is not marked as modified.
    if (m_idProblema == 0)
        return;
    m_idProblema = 0;
    m_problema->clear();
    SegnaModificato();
}

bool TfrmModificaEsenzione::Valida()
{
    const QString errore = Esenzioni::ControllaCodiceAssegnato(m_codice->text(), Esenzioni::LunghezzaCodiceAssegnato(DBCartella()));
    // When a control is left, a code error is ignored and only the expiry is written; on
    // confirming, the error blocks with a message.
    if (!errore.isEmpty() && !InUscita()) {
        MessaggioDialogo(errore, mtAttenzione, mbOK);
        m_codice->setFocus();
        return false;
    }
    return ScriviData(m_scadenza, Tabella());
}

void TfrmModificaEsenzione::ScriviCampi()
{
    FormModifica::ScriviCampi();
    // Zero means no exemption was picked, so IDEsenzione is left as it was rather than set to 0.
    if (m_idEsenzione > 0)
        ImpostaCampo(Tabella(), QStringLiteral("IDEsenzione"), m_idEsenzione);
    // A problem taken away leaves no link behind.
    ImpostaCampo(Tabella(), QStringLiteral("IDCodiceCIM"), m_idProblema);
    // Without the limit, the expiry is stored as null whatever the date box holds.
    if (!m_limitata->isChecked())
        Tabella()->setValue(QStringLiteral("DataScadenza"), QVariant());
}

bool TfrmModificaEsenzione::Salva()
{
    // The check looks at the description text, not the id: a row whose catalogue entry could not
    // be read shows empty text and cannot be saved.
    if (m_esenzione->text().trimmed().isEmpty()) {
        MessaggioDialogo(QStringLiteral("Inserire l'esenzione"), mtAttenzione, mbOK);
        return false;
    }
    return true;
}
