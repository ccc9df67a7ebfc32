#pragma once
#include <QString>

class QWidget;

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
    // The demographics card of a patient (0: a new one) opened on a page, modal: the
    // patient's key once saved, 0 when cancelled.
    virtual int ApriSchedaAnagrafica(int IDPaziente, int pagina, QWidget *parent) = 0;
};

// Pictures: the patient's photo taken (scanner, camera, file) or edited.
class TServiziImmagini
{
public:
    virtual ~TServiziImmagini() = default;
    // Takes a new picture into file (the photo's path, its extension the picture format).
    virtual void AcquisisciFoto(const QString &file, QWidget *parent) = 0;
    virtual void ModificaFoto(const QString &file, QWidget *parent) = 0;
};

class TServiziDocumenti
{
public:
    virtual ~TServiziDocumenti() = default;
    // Prints the consent form of the current patient; false (with the reason in
    // errore) when it could not be printed.
    virtual bool StampaConsenso(QString *errore) = 0;
    // Writes the consent form of the current patient to a PDF file, for a practice
    // without a printer; false (with the reason in errore) when it could not.
    virtual bool SalvaConsensoPDF(const QString &file, QString *errore) = 0;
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

// The clinical record's diagnoses: the ICD-9-CM picker and the picker of the current
// patient's problems, for the therapies and the other modules.
class TServiziDiagnosi
{
public:
    virtual ~TServiziDiagnosi() = default;
    // The catalogue opened on ID, or on its search list with the word cerca: true on a
    // choice, with the entry's key, code and description.
    virtual bool SelezionaCodiceCIM(int &ID, QString &codice, QString &descrizione, QWidget *parent,
                                    const QString &cerca = QString()) = 0;
    // The current patient's problems, opened on the problem coded ID ("Nuovo" there adds
    // one): true on a choice, with its catalogue key, code and description.
    virtual bool SelezionaProblemaPaziente(int &ID, QString &codice, QString &descrizione, QWidget *parent) = 0;
    // The display text " (code) description", the code and the description of a catalogue
    // key; false, all three empty, when there is no such entry.
    virtual bool DescrizioneCodiceCIM(int ID, QString &testo, QString &codice, QString &descrizione) = 0;
};

namespace Servizi {
TServiziPazienti *Pazienti();
TServiziDocumenti *Documenti();
TServiziScadenze *Scadenze();
TServiziAppuntamenti *Appuntamenti();
TServiziFarmaci *Farmaci();
TServiziDiagnosi *Diagnosi();
TServiziImmagini *Immagini();
// The registry does not own the services; nullptr takes one back.
void Registra(TServiziPazienti *servizio);
void Registra(TServiziDocumenti *servizio);
void Registra(TServiziScadenze *servizio);
void Registra(TServiziAppuntamenti *servizio);
void Registra(TServiziFarmaci *servizio);
void Registra(TServiziDiagnosi *servizio);
void Registra(TServiziImmagini *servizio);
}
