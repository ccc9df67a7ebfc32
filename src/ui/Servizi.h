#pragma once
#include <QString>

// What one module offers the others and the main window. The program's module
// registry installs the implementations at start; a service of a module not built
// yet is nullptr, and its callers leave the action out.

class TServiziPazienti
{
public:
    virtual ~TServiziPazienti() = default;
    virtual void MostraGestionePazienti() = 0;
    virtual bool GestionePazientiAperta() const = 0;
    // Closes the patient list at once (before the archive under it is replaced); false
    // when it stayed open.
    virtual bool ChiudiGestionePazienti() = 0;
    // The current patient's demographics opened on a page.
    virtual void ApriAnagraficaPagina(int pagina) = 0;
    // The new-municipality form for a typed name: the new IDComune, 0 when cancelled.
    virtual int NuovoComune(const QString &nome) = 0;
};

class TServiziDocumenti
{
public:
    virtual ~TServiziDocumenti() = default;
    // Prints the consent form of the current patient; false (with the reason in
    // errore) when it could not be printed.
    virtual bool StampaConsenso(QString *errore) = 0;
};

class TServiziScadenze
{
public:
    virtual ~TServiziScadenze() = default;
    virtual void ApriScadenza(int IDScadenza) = 0;
};

class TServiziAppuntamenti
{
public:
    virtual ~TServiziAppuntamenti() = default;
    virtual void MostraAvvisiAppuntamenti() = 0;
};

// The drug catalogue: the picker for therapies, allergies and statistics.
class TServiziFarmaci
{
public:
    virtual ~TServiziFarmaci() = default;
    // True when a product was chosen, with its code (AIC) and formatted name.
    virtual bool SelezionaFarmaco(const QString &testo, qint64 *codiceProdotto, QString *nome) = 0;
    virtual void ApriProntuario() = 0;
};

namespace Servizi {
TServiziPazienti *Pazienti();
TServiziDocumenti *Documenti();
TServiziScadenze *Scadenze();
TServiziAppuntamenti *Appuntamenti();
TServiziFarmaci *Farmaci();
// The registry does not own the services; nullptr takes one back.
void Registra(TServiziPazienti *servizio);
void Registra(TServiziDocumenti *servizio);
void Registra(TServiziScadenze *servizio);
void Registra(TServiziAppuntamenti *servizio);
void Registra(TServiziFarmaci *servizio);
}
