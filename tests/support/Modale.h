#pragma once
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Forms open their editors, pickers and the start-up windows with exec(): a test
// says beforehand what the user does in the modal window it expects, then starts
// what opens it. The action runs once, inside the window's own event loop, as soon
// as a visible modal window that `riconosci` accepts is up; other modal windows
// shown before it (the splash) are waited out. A dialog the action leaves open (a
// failed check returned early) is closed so that exec() comes back. After attesaMs
// without the window, whatever modal window is up is closed, so that a test
// waiting for the wrong window fails instead of hanging.
inline void QuandoModale(std::function<bool(QWidget *)> riconosci, std::function<void(QWidget *)> azione,
                         const QString &descrizione, int attesaMs = 20000)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    auto giri = std::make_shared<int>(attesaMs / 10);
    QObject::connect(timer, &QTimer::timeout, [timer, riconosci, azione, descrizione, giri] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w->isVisible() && riconosci(w)) {
            timer->stop();
            timer->deleteLater();
            QPointer<QWidget> aperto(w);
            azione(w);
            if (auto *d = qobject_cast<QDialog *>(aperto.data()); d && d->isVisible())
                d->done(QDialog::Rejected);
        } else if (--*giri <= 0) {
            timer->stop();
            timer->deleteLater();
            qWarning("%s non si è aperto", qPrintable(descrizione));
            if (auto *d = qobject_cast<QDialog *>(w))
                d->done(QDialog::Rejected);
            else if (w)
                w->close();
        }
    });
    timer->start();
}

// The modal dialog of class T.
template <class T>
void QuandoAperto(std::function<void(T *)> azione, int attesaMs = 20000)
{
    static_assert(std::is_base_of_v<QDialog, T>);
    QuandoModale([](QWidget *w) { return qobject_cast<T *>(w) != nullptr; },
                 [azione](QWidget *w) { azione(static_cast<T *>(w)); },
                 QString::fromLatin1(T::staticMetaObject.className()), attesaMs);
}

// The modal window with that objectName.
inline void QuandoAppare(const QString &nome, std::function<void(QWidget *)> azione, int attesaMs = 20000)
{
    QuandoModale([nome](QWidget *w) { return w->objectName() == nome; }, azione, nome, attesaMs);
}

// The child of a form with that objectName; a missing one stops the test with its name.
template <class T>
T *Figlio(QWidget *form, const char *nome)
{
    T *w = form ? form->findChild<T *>(QString::fromLatin1(nome)) : nullptr;
    if (!w)
        qFatal("manca il controllo %s", nome);
    return w;
}
