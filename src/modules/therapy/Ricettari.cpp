/*
 * Prints the two prescription pads. The SSN form is filled by the caller's callback onto a
 * PageWriter, and the personal pad is composed into a QTextDocument. Both go to ProduciStampa with
 * the printer configured for that pad.
 */
#include "modules/therapy/Ricettari.h"

#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "print/PageWriter.h"
#include "print/RicettaSSN.h"
#include "print/RicettarioPersonale.h"
#include "print/UModuli.h"

#include <QTextDocument>

EsitoStampa StampaRicettarioSSN(const std::function<void(TUscitaSSN &)> &riempi, UscitaStampa uscita, QString *errore)
{
    PageWriter pagine;
    TUscitaModuloSSN modulo(Modulo(tmRicettaSSN), pagine);
    // riempi writes every page through modulo into pagine before any output starts.
    riempi(modulo);
    // Without a Config, an empty printer name is passed.
    return ProduciStampa(uscita, Config ? Config->StampanteRicettarioSSN : QString(), pagine, errore);
}

EsitoStampa StampaRicettarioPersonale(const QStringList &pagine, UscitaStampa uscita, QString *errore)
{
    QTextDocument documento;
    // Installa runs before Componi, and a failure of either returns Fallita without reaching
    // ProduciStampa.
    if (!RicettarioPersonale::Installa(errore) || !RicettarioPersonale::Componi(documento, pagine, errore))
        return EsitoStampa::Fallita;
    return ProduciStampa(uscita, Config ? Config->StampanteRicettarioPersonale : QString(),
                         [&documento](QPagedPaintDevice &d) {
                             // The painting callback always reports success.
                             RicettarioPersonale::Stampa(documento, d);
                             return true;
                         },
                         errore);
}
