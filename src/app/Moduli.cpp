#include "app/Moduli.h"

#include "core/UGlobal.h"
#include "app/UPrincipale.h"

#include <QAction>
#include "data/UDatiStile.h"
#include "modules/patients/Anagrafica.h"
#include "modules/patients/UAnagrafica.h"
#include "modules/patients/PannelloPazienti.h"
#include "modules/patients/UGestionePazienti.h"
#include "modules/patients/UNuovoComune.h"
#include "modules/record/UAnamnesiLavorativa.h"
#include "modules/record/UAnamnesiRemota.h"
#include "modules/record/UAnamnesiSport.h"
#include "modules/record/UAnamnesihandicap.h"
#include "modules/record/UProblemiCorrenti.h"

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

    // Clinical record: problems and anamnesis lists.
    principale->RegistraVoce(VoceCartella::Problemi, [] { ApriProblemiCorrenti(0); });
    principale->RegistraProblema([](int id) { ApriProblemiCorrenti(id); });
    principale->RegistraVoce(VoceCartella::PatologicaRemota, [] { ApriAnamnesiRemota(); });
    principale->RegistraVoce(VoceCartella::Lavorativa, [] { ApriAnamnesiLavorativa(); });
    principale->RegistraVoce(VoceCartella::Sportiva, [] { ApriAnamnesiSport(); });
    principale->RegistraVoce(VoceCartella::Handicap, [] { ApriAnamnesiHandicap(); });

    // Patient list (Ctrl+P), shown after the start and whenever a patient is needed.
    principale->MostraGestionePazienti = [principale] {
        principale->MostraFiglio<TfrmGestionePazienti>([] { return new TfrmGestionePazienti; });
    };
    ApriSchedaAnagraficaHook = ApriSchedaAnagrafica;
    principale->GestionePazientiAperta = [] { return TfrmGestionePazienti::Aperta() != nullptr; };
    principale->CollegaAzione(QStringLiteral("acGestionePazienti"), [principale] { principale->MostraGestionePazienti(); });
}
