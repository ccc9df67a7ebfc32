#include "ui/ColoreFuoco.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
const QColor giallo(0xFF, 0xFF, 0xCC);

// The line edit inside a spin box or a combo box stands for its owner.
QWidget *proprietario(QWidget *w)
{
    if (qobject_cast<QLineEdit *>(w) && w->parentWidget()
        && (qobject_cast<QAbstractSpinBox *>(w->parentWidget()) || qobject_cast<QComboBox *>(w->parentWidget())))
        return w->parentWidget();
    return w;
}

void coloraSfondo(QWidget *campo, const QColor &colore)
{
    QPalette p = campo->palette();
    p.setColor(QPalette::Base, colore);
    campo->setPalette(p);
}
}

bool CampoDiTesto(const QWidget *campo)
{
    if (!campo)
        return false;
    if (const auto *combo = qobject_cast<const QComboBox *>(campo))
        return combo->isEditable();
    return qobject_cast<const QLineEdit *>(campo) || qobject_cast<const QTextEdit *>(campo)
           || qobject_cast<const QPlainTextEdit *>(campo) || qobject_cast<const QAbstractSpinBox *>(campo);
}

void EvidenziaCampo(QWidget *campo)
{
    if (CampoDiTesto(campo))
        coloraSfondo(campo, giallo);
}

void RipristinaCampo(QWidget *campo)
{
    if (CampoDiTesto(campo))
        coloraSfondo(campo, QApplication::palette(campo).color(QPalette::Base));
}

void ColoreFuoco::Installa(QApplication *app)
{
    if (!app || app->findChild<ColoreFuoco *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new ColoreFuoco(app));
}

bool ColoreFuoco::eventFilter(QObject *oggetto, QEvent *evento)
{
    const auto tipo = evento->type();
    if ((tipo == QEvent::FocusIn || tipo == QEvent::FocusOut) && oggetto->isWidgetType()) {
        // A context menu or a drop-down list does not take the field away from the user,
        // nor does another window (a message, a dialog): the field is still the one the
        // user returns to, and the window system may not give the focus back at once.
        const auto motivo = static_cast<QFocusEvent *>(evento)->reason();
        if (motivo != Qt::PopupFocusReason && !(tipo == QEvent::FocusOut && motivo == Qt::ActiveWindowFocusReason)) {
            QWidget *campo = proprietario(static_cast<QWidget *>(oggetto));
            if (tipo == QEvent::FocusIn)
                EvidenziaCampo(campo);
            else
                RipristinaCampo(campo);
        }
    }
    return false;
}
