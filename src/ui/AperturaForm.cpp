#include "ui/AperturaForm.h"

#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "ui/FinestraPrincipale.h"
#include "ui/Griglia.h"
#include "ui/UCommonUI.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTableView>
#include <QTimer>

namespace {
const char *const proprietaFissa = "dimensioneFissa";
const char *const proprietaApertura = "dimensioneApertura";
const char *const proprietaInizio = "mostraInizio";

QMdiSubWindow *cornice(const QWidget *form) { return qobject_cast<QMdiSubWindow *>(form->parentWidget()); }

// What the window adds around the form: the MDI frame, or the decorations of a
// window, as the main window has them.
QSize bordo(const QWidget *form)
{
    if (const QMdiSubWindow *c = cornice(form)) {
        const QMargins m = c->contentsMargins();
        return {m.left() + m.right(), m.top() + m.bottom()};
    }
    if (const QWidget *principale = WidgetPrincipale(); principale && principale->isVisible())
        return principale->frameGeometry().size() - principale->size();
    return {};
}

QList<QTableView *> griglie(QWidget *form)
{
    QList<QTableView *> elenco;
    for (QTableView *g : form->findChildren<QTableView *>())
        if (!g->isHidden() && g->model())
            elenco.append(g);
    return elenco;
}

// Layouts keep what they measured: after a change deep inside, each level measures again.
void rimisura(QWidget *da, const QWidget *fino)
{
    for (QWidget *w = da; w; w = w->parentWidget()) {
        if (QLayout *l = w->layout()) {
            l->invalidate();
            l->activate();
        }
        if (w == fino)
            return;
    }
}

// The size that shows every column of the form's grids: each grid is held at the
// width its columns need while the form measures itself.
QSize dimensioneAdatta(QWidget *form)
{
    QList<QPair<QTableView *, int>> minimi;
    for (QTableView *g : griglie(form)) {
        minimi.append({g, g->minimumWidth()});
        g->setMinimumWidth(qMax(g->minimumWidth(), AdattaColonne(g)));
        rimisura(g->parentWidget(), form);
    }
    const QSize dimensione = form->sizeHint().expandedTo(form->size());
    for (const auto &[g, minimo] : std::as_const(minimi)) {
        g->setMinimumWidth(minimo);
        rimisura(g->parentWidget(), form);
    }
    return dimensione;
}

// Hidden for good (closed, confirmed, cancelled): the size the user gave it is kept.
class OsservaChiusura : public QObject
{
public:
    explicit OsservaChiusura(QWidget *form) : QObject(form) { form->installEventFilter(this); }
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Hide && !evento->spontaneous())
            ChiudiForm(static_cast<QWidget *>(oggetto));
        return false;
    }
};

// Entering a box by the keyboard selects all its text and shows its end: the text
// stays selected (typing replaces it) but is seen from its start.
class InizioAllIngresso : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (evento->type() != QEvent::FocusIn)
            return false;
        auto *e = static_cast<QLineEdit *>(oggetto);
        e->event(evento);
        const qsizetype n = e->text().size();
        if (!e->isModified() && e->hasSelectedText() && e->selectedText().size() == n)
            e->setSelection(int(n), -int(n));
        return true;
    }
};

// The window moved, if needed, to lie inside the area.
void dentroArea(QWidget *finestra, const QRect &area)
{
    const QRect r = finestra->frameGeometry();
    finestra->move(qMax(area.left(), qMin(r.x(), area.right() + 1 - r.width())),
                   qMax(area.top(), qMin(r.y(), area.bottom() + 1 - r.height())));
}
}

QRect AreaDiLavoro(const QWidget *form)
{
    if (const QMdiSubWindow *c = cornice(form)) {
        const QMdiArea *area = c->mdiArea();
        // An area not on screen yet has no size to speak of.
        return area && area->isVisible() ? QRect(QPoint(0, 0), area->viewport()->size()) : QRect();
    }
    const QWidget *riferimento = form->parentWidget() ? form->parentWidget()->window() : WidgetPrincipale();
    const QScreen *schermo = riferimento ? riferimento->screen() : form->screen();
    return schermo ? schermo->availableGeometry() : QRect();
}

void ApriForm(QWidget *form)
{
    MostraInizioTesti(form);
    QMdiSubWindow *c = cornice(form);
    QWidget *finestra = c ? static_cast<QWidget *>(c) : form;
    const QRect area = AreaDiLavoro(form);
    const QSize margine = bordo(form);
    if (form->property(proprietaFissa).toBool()) {
        finestra->setFixedSize(form->size() + (c ? margine : QSize()));
    } else {
        QSize dimensione = Config ? Config->DimensioneForm(form->objectName()) : QSize();
        if (!dimensione.isValid())
            dimensione = dimensioneAdatta(form);
        else
            // At the size the user gave the form, the columns still fit their rows.
            for (QTableView *g : griglie(form))
                AdattaColonne(g);
        if (area.isValid())
            dimensione = dimensione.boundedTo(area.size() - margine);
        finestra->resize(dimensione + (c ? margine : QSize()));
        for (QWidget *w : {finestra, form})
            rimisura(w, w);
        for (QTableView *g : griglie(form))
            StringiColonne(g);
    }
    CentraForm(form);
    if (area.isValid())
        dentroArea(finestra, area);
    // What the user does to the size from now on is the user's: kept at closing.
    QTimer::singleShot(0, form, [form] { form->setProperty(proprietaApertura, form->size()); });
    new OsservaChiusura(form);
}

void ChiudiForm(QWidget *form)
{
    const QSize apertura = form->property(proprietaApertura).toSize();
    const QMdiSubWindow *c = cornice(form);
    if (!Config || !apertura.isValid() || form->size() == apertura || (c && (c->isMaximized() || c->isMinimized())))
        return;
    if (Config->SalvaDimensioneForm(form->objectName(), form->size()))
        form->setProperty(proprietaApertura, form->size());
}

void DimensioneFissa(QWidget *form) { form->setProperty(proprietaFissa, true); }

void MostraInizioTesti(QWidget *form)
{
    auto *ingresso = new InizioAllIngresso(form);
    for (QLineEdit *e : form->findChildren<QLineEdit *>()) {
        if (qobject_cast<QAbstractSpinBox *>(e->parentWidget()) || e->property(proprietaInizio).toBool())
            continue;
        e->setProperty(proprietaInizio, true);
        e->installEventFilter(ingresso);
        // A text put there by the program (not one being typed) shows from its start.
        const auto inizio = [e] {
            if (!e->isModified())
                e->setCursorPosition(0);
        };
        inizio();
        QObject::connect(e, &QLineEdit::textChanged, e, inizio);
    }
}
