#pragma once
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Acts on a modal dialog once it is shown: forms open their edit forms and pickers
// with exec(), so a test says beforehand what to do in the dialog of type T. The
// action runs inside the dialog's own event loop and must close it.
template <class T>
void QuandoModale(std::function<void(T *)> azione, int tentativi = 500)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    auto restanti = std::make_shared<int>(tentativi);
    QObject::connect(timer, &QTimer::timeout, [timer, azione, restanti] {
        T *dialogo = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialogo && --*restanti > 0)
            return;
        timer->stop();
        timer->deleteLater();
        if (dialogo) {
            azione(dialogo);
            return;
        }
        // Another dialog would keep the test waiting for ever.
        qWarning("QuandoModale: nessun dialogo %s", T::staticMetaObject.className());
        if (QWidget *altro = QApplication::activeModalWidget())
            altro->close();
    });
    timer->start();
}
