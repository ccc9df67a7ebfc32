/*
 * Edits one row of a RecordSet in a dialog. The constructor appends a row when nuovo is set and a
 * record set is given, and snapshots the current row. Prepara loads the controls and wires the
 * standard buttons, and unless the form reports its own changes, any user edit marks it modified.
 * Conferma validates, writes the controls and saves, while Annulla, or a close with no decision,
 * restores the snapshot or removes the new row. m_chiusuraDecisa stops reject and done from asking
 * or discarding twice, and showEvent resets it.
 */
#include "ui/FormModifica.h"

#include "core/UGlobal.h"
#include "ui/AperturaForm.h"
#include "ui/CampiCollegati.h"
#include "ui/MessaggioDialogo.h"
#include "ui/SalvataggioForm.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTextEdit>

FormModifica::FormModifica(RecordSet *tabella, bool nuovo, QWidget *parent)
    : QDialog(parent), m_tabella(tabella), m_nuovo(nuovo && tabella)
{
    if (m_nuovo) {
        m_tabella->append();
        // A new row counts as modified from the start, so closing it without "Conferma" asks or
        // discards.
        m_modificato = true;
    }
    if (m_tabella)
        m_originale = m_tabella->rowSnapshot();
}

void FormModifica::Prepara(Modifiche modifiche)
{
    CaricaCampi();
    // The form starts clean after loading, except for a new row.
    m_modificato = m_nuovo;
    for (const char *nome : {"btConferma", "SBConferma"})
        if (auto *b = findChild<QAbstractButton *>(QString::fromLatin1(nome)))
            connect(b, &QAbstractButton::clicked, this, [this] { Conferma(); });
    for (const char *nome : {"btAnnulla", "SBAnnulla"})
        if (auto *b = findChild<QAbstractButton *>(QString::fromLatin1(nome))) {
            // When several cancel buttons exist, the last one found is the one VersoAnnulla
            // watches.
            m_btAnnulla = b;
            connect(b, &QAbstractButton::clicked, this, [this] { Annulla(); });
        }
    if (modifiche == Modifiche::DalForm)
        return;
    auto segna = [this] { m_modificato = true; };
    for (auto *w : findChildren<QLineEdit *>())
        if (!qobject_cast<QAbstractSpinBox *>(w->parentWidget()) && !qobject_cast<QComboBox *>(w->parentWidget()))
            connect(w, &QLineEdit::textEdited, this, segna);
    for (auto *w : findChildren<QPlainTextEdit *>())
        connect(w, &QPlainTextEdit::textChanged, this, segna);
    for (auto *w : findChildren<QTextEdit *>())
        connect(w, &QTextEdit::textChanged, this, segna);
    for (auto *w : findChildren<QComboBox *>()) {
        // activated fires only on a user choice, not on setCurrentIndex from code.
        connect(w, &QComboBox::activated, this, segna);
        if (w->isEditable())
            connect(w, &QComboBox::editTextChanged, this, segna);
    }
    for (auto *w : findChildren<QAbstractButton *>())
        if (w->isCheckable())
            connect(w, &QAbstractButton::clicked, this, segna);
    for (auto *w : findChildren<QSpinBox *>())
        connect(w, &QSpinBox::valueChanged, this, segna);
    for (auto *w : findChildren<QDoubleSpinBox *>())
        connect(w, &QDoubleSpinBox::valueChanged, this, segna);
    for (auto *w : findChildren<QDateEdit *>())
        connect(w, &QDateEdit::dateChanged, this, segna);
}

void FormModifica::CaricaCampi()
{
    if (m_tabella && m_tabella->hasCurrent())
        CaricaControlli(this, m_tabella);
}

void FormModifica::ScriviCampi()
{
    if (m_tabella && m_tabella->hasCurrent())
        ScriviControlli(this, m_tabella);
}

void FormModifica::ValidaAllUscita(QWidget *campo, std::function<bool()> controllo)
{
    m_controlliValidati.insert(campo, std::move(controllo));
    campo->installEventFilter(this);
}

// Focus that leaves towards the cancel button (pointer over it, or pressed) skips the field check,
// so a wrong value does not block cancelling.
bool FormModifica::VersoAnnulla() const { return m_btAnnulla && (m_btAnnulla->underMouse() || m_btAnnulla->isDown()); }

bool FormModifica::eventFilter(QObject *o, QEvent *e)
{
    // Leaving for a completion list or another window (a message box) is not leaving the field.
    if (e->type() == QEvent::FocusOut && !m_inValidazione && !m_chiusuraDecisa
        && static_cast<QFocusEvent *>(e)->reason() != Qt::PopupFocusReason
        && static_cast<QFocusEvent *>(e)->reason() != Qt::ActiveWindowFocusReason
        && m_controlliValidati.contains(static_cast<QWidget *>(o)) && !VersoAnnulla() && isVisible()) {
        const std::function<bool()> controllo = m_controlliValidati.value(static_cast<QWidget *>(o));
        // The flags stop re-entry: the FocusOut caused by the check's own message box starts no
        // second check.
        m_inValidazione = m_inUscita = true;
        // An empty check falls back to the whole form's Valida.
        const bool ok = controllo ? controllo() : Valida();
        m_inValidazione = m_inUscita = false;
        Q_UNUSED(ok);
    }
    return QDialog::eventFilter(o, e);
}

bool FormModifica::Conferma()
{
    // This flag is held during Valida and Salva so that focus moved by their messages does not
    // trigger a field's exit check.
    m_inValidazione = true;
    bool ok = Valida();
    if (ok) {
        ScriviCampi();
        ok = Salva();
    }
    m_inValidazione = false;
    if (!ok)
        return false;
    m_confermato = true;
    m_chiusuraDecisa = true;
    // accept reaches done with m_chiusuraDecisa already set, so nothing is discarded.
    accept();
    return true;
}

void FormModifica::Scarta()
{
    if (!m_tabella)
        return;
    // A new row is removed. An existing one goes back to the snapshot taken at construction or at
    // the last reload.
    if (m_nuovo)
        m_tabella->deleteCurrent();
    else
        m_tabella->restoreRow(m_originale);
}

bool FormModifica::ScriviTabelle(const QList<RecordSet *> &tabelle, const RecordSet::CommitHook &dopo)
{
    return SalvaTabelle(tabelle, dopo, [this, tabelle] { Ricarica(tabelle); });
}

QString FormModifica::MessaggioNonTrovato() const
{
    return QStringLiteral("I dati non sono più presenti nell'archivio: sono stati eliminati da un'altra postazione.");
}

bool FormModifica::Ricarica(const QList<RecordSet *> &tabelle)
{
    const bool riga = m_tabella && tabelle.contains(m_tabella);
    const QString chiave = riga ? m_tabella->keyField() : QString();
    // The key is read before requery replaces the rows. A new row has none and stays null.
    const QVariant id = riga && m_tabella->hasCurrent() && !m_nuovo ? m_tabella->value(chiave) : QVariant();
    for (RecordSet *t : tabelle)
        if (!LetturaRiuscita(t->requery(RecordSet::Pending::Discard), t))
            return false;
    m_modificato = false;
    if (riga) {
        // What "Annulla" puts back is now the row as read again (a new row went with the reload).
        m_nuovo = false;
        m_originale = {};
        // A null id, or a key no longer found, means the row is gone, so the user is told and the
        // form closes through Annulla.
        if (id.isNull() || !m_tabella->locate(chiave, id)) {
            MessaggioDialogo(MessaggioNonTrovato(), mtAttenzione, mbOK);
            Annulla();
            return false;
        }
        m_originale = m_tabella->rowSnapshot();
    }
    CaricaCampi();
    m_modificato = false;
    return true;
}

void FormModifica::Annulla()
{
    Scarta();
    m_confermato = false;
    m_chiusuraDecisa = true;
    QDialog::reject();
}

void FormModifica::reject()
{
    if (m_chiusuraDecisa) {
        QDialog::reject();
        return;
    }
    // With nothing changed, the form closes through Annulla without a question.
    if (!m_modificato) {
        Annulla();
        return;
    }
    // While the forms close for a change of patient or the end of the program
    // (ChiusuraInCorso), the edit is kept as "Conferma" keeps it, without asking.
    if (ChiusuraInCorso) {
        Conferma();
        return;
    }
    // Yes closes through Conferma (or stays open when it fails), No through Annulla.
    DomandaSalvataggio([this] { return Conferma(); }, [this] { Annulla(); });
}

void FormModifica::done(int risultato)
{
    // A close not decided by Conferma or Annulla, such as accept or done called from code,
    // discards the edit.
    if (!m_chiusuraDecisa) {
        m_chiusuraDecisa = true;
        Scarta();
        m_confermato = false;
    }
    QDialog::done(risultato);
}

void FormModifica::showEvent(QShowEvent *e)
{
    // A form shown again starts a new round of editing.
    if (!e->spontaneous())
        m_chiusuraDecisa = false;
    QDialog::showEvent(e);
}

void FormModifica::setVisible(bool visibile)
{
    // Sized and placed before the window appears, once.
    if (visibile && !m_aperto) {
        m_aperto = true;
        ApriForm(this);
    }
    QDialog::setVisible(visibile);
}
