#include "Moduli.h"

#include "UPrincipale.h"
#include "patients/UGestionePazienti.h"

#include <QAction>

void RegistraModuli(TfrmPrincipale *principale)
{
    principale->MostraGestionePazienti = [principale] {
        principale->MostraFiglio<TfrmGestionePazienti>([] { return new TfrmGestionePazienti; });
    };
    principale->GestionePazientiAperta = [] { return TfrmGestionePazienti::Aperta() != nullptr; };
    principale->CollegaAzione(QStringLiteral("acGestionePazienti"), [principale] { principale->MostraGestionePazienti(); });
}
