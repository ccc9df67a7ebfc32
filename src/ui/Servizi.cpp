/*
 * Keeps one pointer per service interface in file-local variables: each Registra overwrites its
 * pointer, nullptr clearing it, and each getter returns whatever was registered last. Nothing here
 * owns or deletes the services.
 */
#include "ui/Servizi.h"

namespace {
// All start as nullptr, so a getter called before registration answers nullptr and callers must
// check it.
TServiziPazienti *pazienti = nullptr;
TServiziDocumenti *documenti = nullptr;
TServiziScadenze *scadenze = nullptr;
TServiziAppuntamenti *appuntamenti = nullptr;
TServiziFarmaci *farmaci = nullptr;
TServiziDiagnosi *diagnosi = nullptr;
TServiziImmagini *immagini = nullptr;
}

namespace Servizi {
TServiziPazienti *Pazienti() { return pazienti; }
TServiziDocumenti *Documenti() { return documenti; }
TServiziScadenze *Scadenze() { return scadenze; }
TServiziAppuntamenti *Appuntamenti() { return appuntamenti; }
TServiziFarmaci *Farmaci() { return farmaci; }
TServiziDiagnosi *Diagnosi() { return diagnosi; }
TServiziImmagini *Immagini() { return immagini; }
void Registra(TServiziPazienti *servizio) { pazienti = servizio; }
void Registra(TServiziDocumenti *servizio) { documenti = servizio; }
void Registra(TServiziScadenze *servizio) { scadenze = servizio; }
void Registra(TServiziAppuntamenti *servizio) { appuntamenti = servizio; }
void Registra(TServiziFarmaci *servizio) { farmaci = servizio; }
void Registra(TServiziDiagnosi *servizio) { diagnosi = servizio; }
void Registra(TServiziImmagini *servizio) { immagini = servizio; }
}
