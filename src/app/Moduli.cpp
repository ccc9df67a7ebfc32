#include "Moduli.h"

#include "UPrincipale.h"
#include "record/UAnamnesiLavorativa.h"
#include "record/UAnamnesiRemota.h"
#include "record/UAnamnesiSport.h"
#include "record/UAnamnesihandicap.h"
#include "record/UProblemiCorrenti.h"

void RegistraModuli(TfrmPrincipale *principale)
{
    // Clinical record: problems and anamnesis lists.
    principale->RegistraVoce(VoceCartella::Problemi, [] { ApriProblemiCorrenti(0); });
    principale->RegistraProblema([](int id) { ApriProblemiCorrenti(id); });
    principale->RegistraVoce(VoceCartella::PatologicaRemota, [] { ApriAnamnesiRemota(); });
    principale->RegistraVoce(VoceCartella::Lavorativa, [] { ApriAnamnesiLavorativa(); });
    principale->RegistraVoce(VoceCartella::Sportiva, [] { ApriAnamnesiSport(); });
    principale->RegistraVoce(VoceCartella::Handicap, [] { ApriAnamnesiHandicap(); });
}
