#include "ui/ListaCartella.h"
#include "ui_ListaCartella.h"

#include "modules/record/Cartella.h"
#include "modules/record/CatalogoCIM.h"
#include "modules/record/UPatologieCIM.h"
#include "ui/Aiuto.h"
#include "ui/MessaggioDialogo.h"
#include "core/UCommon.h"
#include "core/UGlobal.h"
#include "app/UPrincipale.h"
#include "data/UDatiStile.h"

#include "ui/CampoData.h"
#include "ui/LimiteColonna.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStringListModel>
#include <QTableView>

QSqlDatabase DBCartella() { return QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica, false); }
QSqlDatabase DBStandards() { return QSqlDatabase::database(TfrmDatiStile::cnStandards, false); }
QSqlDatabase DBLookups() { return QSqlDatabase::database(TfrmDatiStile::cnLookups, false); }

// --- Grid ------------------------------------------------------------------------------

ModelloCartella::ModelloCartella(RecordSet *recordSet, const QString &campoStato, QObject *parent)
    : RecordSetModel(recordSet, parent), m_campoStato(campoStato)
{
    setReadOnly(true);
}

QVariant ModelloCartella::data(const QModelIndex &index, int role) const
{
    if (role == Qt::ForegroundRole && index.isValid() && !m_campoStato.isEmpty())
        return ColoreStato(recordSet()->rowAt(index.row()).value(m_campoStato).toString());
    return RecordSetModel::data(index, role);
}

bool ApriRighePaziente(RecordSet *rs, const QString &tabella, const QString &chiave)
{
    const int paziente = InfoPaziente ? InfoPaziente->IDPaziente : 0;
    rs->setTable(tabella, chiave);
    rs->setDefaultValue(QStringLiteral("IDPaziente"), paziente);
    if (rs->open(DBCartella(), QStringLiteral("SELECT * FROM \"%1\" WHERE \"IDPaziente\" = ?").arg(tabella), {paziente}))
        return true;
    MessaggioDialogo(QStringLiteral("Impossibile leggere i dati: ") + rs->lastError(), mtErrore, mbOK);
    return false;
}

void AggiungiDescrizioneLista(RecordSet *rs, const QString &nome, const QString &campoChiave, const QString &tabella)
{
    rs->addLookupField(nome, campoChiave, DBLookups(),
                       QStringLiteral("SELECT \"Descrizione\" FROM \"%1\" WHERE \"ID\" = ?").arg(tabella));
}

void AggiungiProblemaCIM(RecordSet *rs, const QString &campoChiave)
{
    rs->addLookupField(QStringLiteral("Problema"), campoChiave, DBStandards(),
                       QStringLiteral("SELECT ' (' || \"Cod_CIM\" || ') ' || \"Descrizione\" FROM \"PatologieCIM\" "
                                      "WHERE \"ID\" = ?"));
}

// --- Drop-downs ----------------------------------------------------------------------------

void RiempiLista(QComboBox *combo, const QString &tabella, bool voceVuota)
{
    combo->clear();
    if (voceVuota)
        combo->addItem(QString(), QVariant());
    if (!RiempiElenco(combo, DBLookups(), QStringLiteral("SELECT \"ID\", \"Descrizione\" FROM \"%1\" ORDER BY \"ID\"").arg(tabella)))
        MessaggioDialogo(QStringLiteral("Impossibile leggere la lista \"%1\".").arg(tabella), mtErrore, mbOK);
}

void ImpostaLista(QComboBox *combo, const QVariant &id)
{
    int indice = -1;
    if (!id.isNull())
        for (int i = 0; i < combo->count() && indice < 0; ++i)
            if (!combo->itemData(i).isNull() && combo->itemData(i).toInt() == id.toInt())
                indice = i;
    if (indice < 0)
        indice = combo->findData(QVariant());
    combo->setCurrentIndex(indice);
}

QVariant ValoreLista(const QComboBox *combo)
{
    const QVariant v = combo->currentIndex() >= 0 ? combo->currentData() : QVariant();
    return v.isNull() ? QVariant() : QVariant(v.toInt());
}

void ImpostaCompletamentoComuni(QLineEdit *edit)
{
    if (!ElencoComuni)
        return;
    auto *completamento = new QCompleter(*ElencoComuni, edit);
    completamento->setCaseSensitivity(Qt::CaseInsensitive);
    edit->setCompleter(completamento);
}

// --- Bound controls ----------------------------------------------------------------------

QString CampoControllo(const QWidget *controllo)
{
    const QString campo = controllo->property("campo").toString();
    if (!campo.isEmpty())
        return campo;
    const QString nome = controllo->objectName();
    return nome.startsWith(QLatin1String("DB")) ? nome.mid(2) : QString();
}

void CaricaControlli(QWidget *form, const RecordSet *rs)
{
    for (QWidget *w : form->findChildren<QWidget *>()) {
        const QString campo = CampoControllo(w);
        if (campo.isEmpty() || !rs->hasField(campo))
            continue;
        const QVariant v = rs->value(campo);
        if (auto *d = qobject_cast<CampoData *>(w))
            d->impostaData(RecordSet::toDate(v));
        else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            e->setText(v.isNull() ? QString() : v.toString());
            LimitaAllaColonna(e, DBCartella(), rs->table(), campo);
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            m->setPlainText(v.toString());
        else if (auto *n = qobject_cast<QSpinBox *>(w))
            n->setValue(v.toInt());
        else if (auto *c = qobject_cast<QComboBox *>(w))
            ImpostaLista(c, v);
    }
}

void ScriviControlli(QWidget *form, RecordSet *rs)
{
    for (QWidget *w : form->findChildren<QWidget *>()) {
        const QString campo = CampoControllo(w);
        if (campo.isEmpty() || !rs->hasField(campo) || qobject_cast<CampoData *>(w))
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            bool numero = false;
            const int n = e->text().trimmed().toInt(&numero);
            if (e->validator())
                rs->setValue(campo, numero ? QVariant(n) : QVariant());
            else
                rs->setValue(campo, e->text());
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
            rs->setValue(campo, m->toPlainText());
        } else if (auto *n = qobject_cast<QSpinBox *>(w)) {
            rs->setValue(campo, n->value());
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            rs->setValue(campo, ValoreLista(c));
        }
    }
}

bool ScriviData(CampoData *data, RecordSet *rs)
{
    const QString campo = CampoControllo(data);
    return ImpostaCampoData(data, [rs, campo](const QVariant &v) { return rs->setValue(campo, v); });
}

// --- List ----------------------------------------------------------------------------------

ListaCartella::ListaCartella(QWidget *parent) : FormLista(parent) {}

RecordSet *ListaCartella::CreaStandard(const QString &nomeForm, const QString &titolo, int argomentoAiuto,
                                       const QString &tabella, const QString &nomeTabella, const QString &chiave)
{
    Ui::ListaCartella ui;
    ui.setupUi(this);
    m_griglia = ui.grLista;
    setObjectName(nomeForm);
    setWindowTitle(titolo);
    if (argomentoAiuto > 0)
        Aiuto::ImpostaArgomento(this, argomentoAiuto);
    auto *rs = new RecordSet(this);
    rs->setObjectName(nomeTabella);
    ApriRighePaziente(rs, tabella, chiave);
    ImpostaTabelle({rs});
    return rs;
}

void ListaCartella::Prepara(RecordSetModel *modello, const Testi &testi, QTableView *griglia)
{
    if (griglia)
        m_griglia = griglia;
    griglia = m_griglia;
    m_testi = testi;
    griglia->setModel(modello);
    griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    // The first column names the row (problem, job, sport...): it takes the room the
    // others, fitted to their contents, leave; a patient's rows are few.
    griglia->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    griglia->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    griglia->setWordWrap(false);
    griglia->verticalHeader()->hide();
    modello->attachSelection(griglia->selectionModel());
    connect(griglia, &QTableView::doubleClicked, this, [this] { Apri(); });
    auto collega = [this](const char *nome, void (ListaCartella::*azione)()) {
        if (auto *b = findChild<QAbstractButton *>(QString::fromLatin1(nome)))
            connect(b, &QAbstractButton::clicked, this, azione);
    };
    collega("SBNuovo", &ListaCartella::Nuovo);
    collega("SBApri", &ListaCartella::Apri);
    collega("SBEdit", &ListaCartella::Apri);
    collega("SBElimina", &ListaCartella::Elimina);
    CollegaPulsantiStandard();
}

void ListaCartella::Nuovo() { modifica(true); }

void ListaCartella::Apri()
{
    if (!Tabella()->hasCurrent()) {
        MessaggioDialogo(m_testi.nessunoSelezionato, mtInformazione, mbOK);
        return;
    }
    modifica(false);
}

void ListaCartella::Elimina()
{
    if (!Tabella()->hasCurrent())
        return;
    if (MessaggioDialogo(m_testi.eliminare, mtConferma, mbYesNo) != mrYes)
        return;
    Tabella()->deleteCurrent();
    if (m_segnaDopoModifica)
        SegnaModificato();
}

void ListaCartella::modifica(bool nuovo)
{
    FormModifica *f = CreaModifica(nuovo);
    if (!f)
        return;
    CentraForm(f);
    f->exec();
    const bool confermato = f->Confermato();
    delete f;
    if (confermato && m_segnaDopoModifica)
        SegnaModificato();
    DopoModifica(confermato);
}

void ListaCartella::DopoSalvataggio() { RicaricaDiarioClinico(); }

// --- ICD-9-CM code box ------------------------------------------------------------------------

CampoCodiceCIM::CampoCodiceCIM(FormModifica *form, QLineEdit *casella, QAbstractButton *ellissi, const QString &campo)
    : QObject(form), m_form(form), m_casella(casella), m_campo(campo)
{
    connect(casella, &QLineEdit::textEdited, this, [this] { m_daControllare = true; });
    connect(ellissi, &QAbstractButton::clicked, this, &CampoCodiceCIM::ScegliDalCatalogo);
}

void CampoCodiceCIM::Carica()
{
    const auto voce = CatalogoCIM::Voce(DBStandards(), m_form->Tabella()->value(m_campo).toInt());
    m_casella->setText(voce ? voce->Problema() : QString());
    m_daControllare = m_form->Nuovo();
}

bool CampoCodiceCIM::Controlla()
{
    if (!m_daControllare)
        return true;
    // A word is not a wrong code: the user is looking for a diagnosis by its name.
    const QString codice = CatalogoCIM::CodiceDaTesto(m_casella->text());
    if (!codice.isEmpty() && !CatalogoCIM::SembraCodice(codice)) {
        if (scegli(m_casella->text().trimmed()))
            return true;
        m_casella->setFocus();
        return false;
    }
    const auto voce = CatalogoCIM::CercaCodice(DBStandards(), codice);
    if (!voce) {
        m_casella->clear();
        m_casella->setFocus();
        MessaggioDialogo(QStringLiteral("Il codice CIM inserito non è valido!"), mtAttenzione, mbOK);
        return false;
    }
    m_casella->setText(voce->Problema());
    m_form->Tabella()->setValue(m_campo, voce->ID);
    m_daControllare = false;
    return true;
}

void CampoCodiceCIM::ScegliDalCatalogo() { scegli(QString()); }

bool CampoCodiceCIM::scegli(const QString &cerca)
{
    int id = m_form->Tabella()->value(m_campo).toInt();
    QString codice, descrizione;
    if (!SelezionaCodiceCIM(id, codice, descrizione, m_form, cerca))
        return false;
    m_form->Tabella()->setValue(m_campo, id);
    VoceCIM scelta;
    scelta.Cod_CIM = codice;
    scelta.Descrizione = descrizione;
    m_casella->setText(scelta.Problema());
    m_daControllare = false;
    m_form->SegnaModificato();
    return true;
}
