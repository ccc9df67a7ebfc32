#include "Moduli.h"

#include "UGlobal.h"
#include "UPrincipale.h"
#include "data/UDatiStile.h"
#include "patients/Anagrafica.h"
#include "patients/UAnagrafica.h"
#include "patients/UNuovoComune.h"

void RegistraModuli(TfrmPrincipale *principale)
{
    // Demographics; unknown municipalities are added through the new-municipality form
    // (also by a data module created before the main window).
    principale->CollegaAzione(QStringLiteral("acAnagrafe"), [] { ApriAnagrafica(); });
    principale->RegistraVoce(VoceCartella::Anagrafe, [] { ApriAnagrafica(); });
    principale->ApriAnagraficaPagina = [principale](int pagina) {
        if (InfoPaziente && InfoPaziente->IDPaziente > 0)
            ApriSchedaAnagrafica(InfoPaziente->IDPaziente, pagina, principale);
    };
    TfrmDatiStile::NuovoComunePredefinito = [](const QString &nome) { return TfrmNuovoComune::Esegui(nome); };
    if (frmDatiStile && !frmDatiStile->NuovoComune)
        frmDatiStile->NuovoComune = TfrmDatiStile::NuovoComunePredefinito;
}
