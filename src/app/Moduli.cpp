#include "Moduli.h"

#include "UPrincipale.h"

void RegistraModuli(TfrmPrincipale *principale)
{
    Q_UNUSED(principale);
}
