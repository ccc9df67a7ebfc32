#include "ui/ListaCartella.h"
#include "ui_ListaCartella.h"

#include "ui/Aiuto.h"
#include "ui/MessaggioDialogo.h"
#include "core/UCommon.h"
#include "ui/UCommonUI.h"
#include "core/UGlobal.h"
#include "ui/FinestraPrincipale.h"
#include "ui/PazienteCorrente.h"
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
