#pragma once
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <source_location>

// The windows still awaited. One that the program ends without fails it too, though
// no test function is left to carry the failure.
inline QStringList &ModaliAttesi()
{
    static QStringList attesi;
    static const bool controllo = [] {
        qAddPostRoutine([] {
            if (attesi.isEmpty())
                return;
            for (const QString &a : attesi)
                std::fprintf(stderr, "FAIL!  : %s non si è aperto\n", qPrintable(a));
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
        });
        return true;
    }();
    Q_UNUSED(controllo);
    return attesi;
}

// Forms open their editors, pickers and the start-up windows with exec(): a test
// says beforehand what the user does in the modal window it expects, then starts
// what opens it. The action runs once, inside the window's own event loop, as soon
// as a visible modal window that `riconosci` accepts is up; other modal windows
// shown before it (the splash) are waited out. A dialog the action leaves open (a
// failed check returned early) is closed so that exec() comes back.
// A window that never opens fails the test, at the line that asked for it: after
// attesaMs without it (whatever modal window is up is closed, so that a test
// waiting for the wrong window fails instead of hanging), or as soon as the test
// that asked for it is over (so that a later test's window is not taken for it).
inline void QuandoModale(std::function<bool(QWidget *)> riconosci, std::function<void(QWidget *)> azione,
                         const QString &descrizione, int attesaMs = 20000,
                         std::source_location dove = std::source_location::current())
{
    const auto provaCorrente = [] {
        const QByteArray riga(QTest::currentDataTag());
        return QByteArray(QTest::currentTestFunction()) + (riga.isEmpty() ? QByteArray() : "(" + riga + ")");
    };
    const QByteArray prova = provaCorrente();
    const QString attesa = QStringLiteral("%1, atteso da %2 (%3:%4),")
                               .arg(descrizione, QString::fromUtf8(prova), QString::fromUtf8(dove.file_name()))
                               .arg(dove.line());
    ModaliAttesi() << attesa;
    auto *timer = new QTimer;
    timer->setInterval(10);
    auto giri = std::make_shared<int>(attesaMs / 10);
    QObject::connect(timer, &QTimer::timeout, [timer, riconosci, azione, descrizione, attesa, attesaMs, giri, dove,
                                               provaCorrente, prova] {
        const bool provaFinita = provaCorrente() != prova;
        QWidget *w = QApplication::activeModalWidget();
        const bool aperto = !provaFinita && w && w->isVisible() && riconosci(w);
        if (!aperto && !provaFinita && --*giri > 0)
            return;
        timer->stop();
        timer->deleteLater();
        ModaliAttesi().removeOne(attesa);
        if (aperto) {
            QPointer<QWidget> finestra(w);
            azione(w);
            if (auto *d = qobject_cast<QDialog *>(finestra.data()); d && d->isVisible())
                d->done(QDialog::Rejected);
            return;
        }
        const QString perche = provaFinita
            ? QStringLiteral("%1 non si è aperto durante %2").arg(descrizione, QString::fromUtf8(prova))
            : QStringLiteral("%1 non si è aperto entro %2 ms").arg(descrizione).arg(attesaMs);
        QTest::qFail(qPrintable(perche), dove.file_name(), int(dove.line()));
        if (provaFinita)
            return;   // the window up, if any, belongs to the test now running
        if (auto *d = qobject_cast<QDialog *>(w))
            d->done(QDialog::Rejected);
        else if (w)
            w->close();
    });
    timer->start();
}

// The modal dialog of class T.
template <class T>
void QuandoAperto(std::function<void(T *)> azione, int attesaMs = 20000,
                  std::source_location dove = std::source_location::current())
{
    static_assert(std::is_base_of_v<QDialog, T>);
    QuandoModale([](QWidget *w) { return qobject_cast<T *>(w) != nullptr; },
                 [azione](QWidget *w) { azione(static_cast<T *>(w)); },
                 QString::fromLatin1(T::staticMetaObject.className()), attesaMs, dove);
}

// The modal window with that objectName.
inline void QuandoAppare(const QString &nome, std::function<void(QWidget *)> azione, int attesaMs = 20000,
                         std::source_location dove = std::source_location::current())
{
    QuandoModale([nome](QWidget *w) { return w->objectName() == nome; }, azione, nome, attesaMs, dove);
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
