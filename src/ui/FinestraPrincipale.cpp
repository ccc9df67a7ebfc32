#include "ui/FinestraPrincipale.h"

#include <QMainWindow>

namespace {
TFinestraPrincipale *finestraPrincipale = nullptr;
}

TFinestraPrincipale *FinestraPrincipale() { return finestraPrincipale; }

void RegistraFinestraPrincipale(TFinestraPrincipale *finestra) { finestraPrincipale = finestra; }

QWidget *WidgetPrincipale() { return finestraPrincipale ? finestraPrincipale->Finestra() : nullptr; }
