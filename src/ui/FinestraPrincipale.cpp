/*
 * Keeps the registered main window in one file-level pointer, which the accessors read.
 * TSospensioneTimer suspends that window's timers for its own lifetime and does nothing when none
 * is registered.
 */
#include "ui/FinestraPrincipale.h"

#include <QMainWindow>

namespace {
TFinestraPrincipale *finestraPrincipale = nullptr;
}

TFinestraPrincipale *FinestraPrincipale() { return finestraPrincipale; }

void RegistraFinestraPrincipale(TFinestraPrincipale *finestra) { finestraPrincipale = finestra; }

QWidget *WidgetPrincipale() { return finestraPrincipale ? finestraPrincipale->Finestra() : nullptr; }

TSospensioneTimer::TSospensioneTimer()
{
    if (finestraPrincipale)
        finestraPrincipale->SospendiTimer();
}

TSospensioneTimer::~TSospensioneTimer()
{
    if (finestraPrincipale)
        finestraPrincipale->RiprendiTimer();
}
