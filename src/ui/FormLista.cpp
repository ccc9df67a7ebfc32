/*
 * Salva runs PrimaDiScrivere, then writes every record set through SalvaTabelle with DopoScrittura
 * as the in-transaction hook and RicaricaDati as the reload. After that it clears the form's own
 * mark and emits salvato. Conferma and Annulla set m_chiusuraDecisa before close(), so closeEvent
 * does not ask again. Otherwise closeEvent asks, or saves without asking. The first show calls
 * ApriForm.
 */
#include "ui/FormLista.h"

#include "ui/AperturaForm.h"
#include "ui/MessaggioDialogo.h"
#include "core/UGlobal.h"
#include "ui/CampiCollegati.h"
#include "ui/SalvataggioForm.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QShowEvent>

FormLista::FormLista(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_DeleteOnClose); }

// A list still open when the program ends keeps the size the user gave it.
FormLista::~FormLista() { ChiudiForm(this); }

void FormLista::ImpostaTabelle(const QList<RecordSet *> &tabelle) { m_tabelle = tabelle; }

bool FormLista::Modificato() const
{
    // A mark set by SegnaModificato counts even when no record set has pending changes.
    if (m_modificatoExtra)
        return true;
    for (const RecordSet *t : m_tabelle)
        if (t->isModified())
            return true;
    return false;
}

bool FormLista::DopoScrittura(const RecordSet::CommitInfo &, QString *) { return true; }

bool FormLista::Salva()
{
    if (!PrimaDiScrivere())
        return false;
    // RicaricaDati goes to SalvaTabelle as the reload, and the form's own mark is cleared only
    // after a successful write.
    if (!SalvaTabelle(
            m_tabelle, [this](const RecordSet::CommitInfo &info, QString *e) { return DopoScrittura(info, e); },
            [this] { RicaricaDati(); }))
        return false;
    m_modificatoExtra = false;
    DopoSalvataggio();
    emit salvato();
    return true;
}

void FormLista::Scarta()
{
    for (RecordSet *t : m_tabelle)
        t->discard();
    m_modificatoExtra = false;
}

bool FormLista::RicaricaDati()
{
    m_modificatoExtra = false;
    for (RecordSet *t : m_tabelle) {
        // The first record set that fails to read stops the loop with a message, and the later
        // ones and DopoRicarica are skipped.
        if (!LetturaRiuscita(t->requery(RecordSet::Pending::Discard), t))
            return false;
    }
    DopoRicarica();
    return true;
}

bool FormLista::Conferma()
{
    if (!Salva())
        return false;
    m_chiusuraDecisa = true;
    close();
    return true;
}

void FormLista::Annulla()
{
    Scarta();
    m_chiusuraDecisa = true;
    close();
}

void FormLista::CollegaPulsantiStandard()
{
    for (const char *nome : {"btConferma", "SBConferma"})
        if (auto *b = findChild<QAbstractButton *>(QString::fromLatin1(nome)))
            connect(b, &QAbstractButton::clicked, this, [this] { Conferma(); });
    for (const char *nome : {"btAnnulla", "SBAnnulla"})
        if (auto *b = findChild<QAbstractButton *>(QString::fromLatin1(nome)))
            connect(b, &QAbstractButton::clicked, this, [this] { Annulla(); });
}

void FormLista::closeEvent(QCloseEvent *e)
{
    if (!PuoChiudere()) {
        e->ignore();
        return;
    }
    // A close already decided by Conferma or Annulla skips the question.
    if (!m_chiusuraDecisa && Modificato()) {
        // While the patient changes, the changes are saved without asking.
        const bool chiude = ChiusuraInCorso ? Salva()
                                            : DomandaSalvataggio([this] { return Salva(); }, [this] { Scarta(); });
        if (!chiude) {
            e->ignore();
            ChiusuraAnnullata();
            return;
        }
    }
    m_chiusuraDecisa = true;
    // The MDI frame closes with its list.
    if (auto *cornice = qobject_cast<QMdiSubWindow *>(parentWidget()))
        cornice->deleteLater();
    e->accept();
}

void FormLista::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // ApriForm runs only on the first show, so showing the list again does not resize or place it
    // again.
    if (!m_aperto) {
        m_aperto = true;
        ApriForm(this);
    }
}
