#pragma once
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Acts on the modal window whose objectName is nome once it is the active modal
// widget: a test that starts something which opens a form with exec() says first
// what the user does in it. Other modal windows shown before it (the splash) are
// waited out. The action runs once, inside the form's own event loop; a dialog it
// leaves open (a failed check returned early) is closed so that exec() comes back.
// After attesaMs without the form, whatever modal window is up is closed.
inline void QuandoAppare(const QString &nome, std::function<void(QWidget *)> azione, int attesaMs = 20000)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    auto giri = std::make_shared<int>(attesaMs / 10);
    QObject::connect(timer, &QTimer::timeout, [timer, nome, azione, giri] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w->isVisible() && w->objectName() == nome) {
            timer->stop();
            timer->deleteLater();
            QPointer<QWidget> aperto(w);
            azione(w);
            if (auto *d = qobject_cast<QDialog *>(aperto.data()); d && d->isVisible())
                d->done(QDialog::Rejected);
        } else if (--*giri <= 0) {
            timer->stop();
            timer->deleteLater();
            qWarning("QuandoAppare: %s non si è aperto", qPrintable(nome));
            if (auto *d = qobject_cast<QDialog *>(w))
                d->done(QDialog::Rejected);
        }
    });
    timer->start();
}

// The child of a form with that objectName (nullptr when missing).
template <class T>
T *Figlio(QWidget *form, const char *nome)
{
    return form ? form->findChild<T *>(QString::fromLatin1(nome)) : nullptr;
}
