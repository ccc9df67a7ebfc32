#pragma once
#include <QMdiArea>
#include <QMdiSubWindow>

#include <functional>

class QMainWindow;

// What the forms need of the main window. The main window registers itself when it
// is created and goes away with it; forms never include the main window.
class TFinestraPrincipale
{
public:
    virtual ~TFinestraPrincipale() = default;
    virtual QMainWindow *Finestra() = 0;
    virtual QMdiArea *AreaMDI() const = 0;
    // Room taken on the left by the navigation bar; forms are centred in what is left.
    virtual int LarghezzaBarraNavigazione() const = 0;
    virtual int SinistraSplitter() const = 0;
    virtual int AltezzaBarraStato() const = 0;
    // Arms the deadline check once another patient has been made current.
    virtual void ArmaControlloScadenze() = 0;
    // Stops the timers (patient list, reminders, deadlines) and starts again those
    // that were running: none may reach the databases while the archive is replaced.
    virtual void SospendiTimer() = 0;
    virtual void RiprendiTimer() = 0;
};

TFinestraPrincipale *FinestraPrincipale();   // nullptr while there is no main window
void RegistraFinestraPrincipale(TFinestraPrincipale *finestra);
// The main window as a parent for dialogs (nullptr when none).
QWidget *WidgetPrincipale();

// The main window's timers stand still while it lives (backup, restore, compaction).
class TSospensioneTimer
{
public:
    TSospensioneTimer();
    ~TSospensioneTimer();
    TSospensioneTimer(const TSospensioneTimer &) = delete;
    TSospensioneTimer &operator=(const TSospensioneTimer &) = delete;
};

// Shows an MDI child list, creating it only when none is open. nullptr without a main window.
template <class T>
T *MostraFiglio(const std::function<T *()> &crea)
{
    TFinestraPrincipale *principale = FinestraPrincipale();
    if (!principale)
        return nullptr;
    QMdiArea *area = principale->AreaMDI();
    for (QMdiSubWindow *f : area->subWindowList())
        if (T *figlio = qobject_cast<T *>(f->widget())) {
            f->showNormal();
            area->setActiveSubWindow(f);
            return figlio;
        }
    T *nuovo = crea();
    QMdiSubWindow *cornice = area->addSubWindow(nuovo);
    cornice->setAttribute(Qt::WA_DeleteOnClose);
    nuovo->show();
    // A child wider or taller than the area is placed partly above or left of it,
    // where its title bar and first buttons cannot be reached.
    if (cornice->x() < 0 || cornice->y() < 0)
        cornice->move(qMax(0, cornice->x()), qMax(0, cornice->y()));
    return nuovo;
}

// An open MDI child of the given type, or nullptr.
template <class T>
T *FiglioAperto()
{
    if (TFinestraPrincipale *principale = FinestraPrincipale())
        for (QMdiSubWindow *f : principale->AreaMDI()->subWindowList())
            if (T *figlio = qobject_cast<T *>(f->widget()))
                return figlio;
    return nullptr;
}
