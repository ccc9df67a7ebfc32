#pragma once
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

// Acts on the next modal dialog of type T once it is on screen: a test that opens
// a form with exec() sets this up first. The action runs once; a dialog it leaves
// open (a failed check returned early) is closed, so that exec() comes back. The
// watch gives up after a while so that a dialog that never comes leaves no timer.
template <class T>
void QuandoAperto(std::function<void(T *)> azione)
{
    static_assert(std::is_base_of_v<QDialog, T>);
    auto *timer = new QTimer;
    auto giri = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, azione, giri] {
        T *dialogo = qobject_cast<T *>(QApplication::activeModalWidget());
        if (dialogo && dialogo->isVisible()) {
            timer->stop();
            timer->deleteLater();
            QPointer<T> aperto(dialogo);
            azione(dialogo);
            if (aperto && aperto->isVisible())
                aperto->done(QDialog::Rejected);
        } else if (++*giri > 3000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}
