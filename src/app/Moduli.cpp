#include "app/Moduli.h"

#include "app/UPrincipale.h"
#include "core/UGlobal.h"
#include "core/UConfig.h"
#include "data/DiarioClinico.h"
#include "modules/documents/Certificati.h"
#include "modules/documents/UCertificatiVari.h"
#include "modules/documents/UConfigStampe.h"
#include "modules/documents/UDocumentiPaziente.h"
#include "print/Stampa.h"
#include "modules/documents/WordProcessor.h"
#include "modules/drugs/USelezionaFarmaco.h"
#include "modules/drugs/UDownloadFarmaciCompleto.h"
#include "modules/drugs/UdownloadFarmaci.h"
#include "modules/maintenance/UBackup.h"
#include "modules/maintenance/UCompattaRispristina.h"
#include "modules/therapy/UAnamnesiAllergologica.h"
#include "modules/therapy/URicetteLibere.h"
#include "modules/therapy/UTerapie.h"
#include "ui/MessaggioDialogo.h"
#include "modules/patients/Anagrafica.h"
#include "modules/patients/PannelloPazienti.h"
#include "modules/patients/RicercaPazienti.h"
#include "modules/patients/UAnagrafica.h"
#include "modules/patients/UGestionePazienti.h"
#include "modules/patients/UNuovoComune.h"
#include "modules/practice/UScadenze.h"
#include "modules/record/UAnamnesiAbitudinivita.h"
#include "modules/record/UEsenzioni.h"
#include "modules/record/UAnamnesiFamiliare.h"
#include "modules/record/UAnamnesiFisiologicaGenerale.h"
#include "modules/record/UAnamnesiLavorativa.h"
#include "modules/record/UAnamnesiRemota.h"
#include "modules/record/UAnamnesiSport.h"
#include "modules/record/UAnamnesihandicap.h"
#include "modules/record/UPatologieCIM.h"
#include "modules/record/UProblemiCorrenti.h"
#include "modules/record/USelezionaProblemi.h"
#include "modules/record/UVaccinazioni.h"
#include "modules/record/UVisite.h"
#include "modules/record/Vaccinazioni.h"
#include "modules/users/UPersTabelle.h"
#include "modules/users/DatiUtenti.h"
#include "ui/FinestraPrincipale.h"
#include "ui/PazienteCorrente.h"
#include "ui/Servizi.h"

#include <QAction>
#include <QPrinter>

namespace {
// The patient register as the other modules and the main window reach it.
class ServiziPazienti : public TServiziPazienti
{
public:
    void MostraGestionePazienti() override
    {
        MostraFiglio<TfrmGestionePazienti>([] { return new TfrmGestionePazienti; });
    }
    bool GestionePazientiAperta() const override { return TfrmGestionePazienti::Aperta() != nullptr; }
    bool ChiudiGestionePazienti() override
    {
        // Gone at once, without the rule that a patient be current: it only reads, and
        // what it read belongs to an archive that is going away.
        if (TfrmGestionePazienti *lista = TfrmGestionePazienti::Aperta())
            delete (lista->parentWidget() ? lista->parentWidget() : lista);
        return TfrmGestionePazienti::Aperta() == nullptr;
    }
    void ApriAnagraficaPagina(int pagina) override
    {
        if (TPazienteCorrente::Istanza()->IDPaziente() > 0)
            ApriSchedaAnagrafica(TPazienteCorrente::Istanza()->IDPaziente(), pagina, WidgetPrincipale());
    }
    int NuovoComune(const QString &nome) override { return TfrmNuovoComune::Esegui(nome); }
    int ApriSchedaAnagrafica(int IDPaziente, int pagina, QWidget *parent) override
    {
        return ::ApriSchedaAnagrafica(IDPaziente, pagina, parent);
    }
};

// The deadlines as ControllaScadenze reaches them.
class ServiziScadenze : public TServiziScadenze
{
public:
    void ApriScadenza(int IDScadenza) override { SegnalaScadenza(IDScadenza); }
};
}

// The consent form on the certificates' printer.
class ServiziDocumenti : public TServiziDocumenti
{
public:
    bool StampaConsenso(QString *errore) override
    {
        SelezionaStampanteCorrente(Config->StampanteCertificati);
        std::unique_ptr<QPrinter> stampante = StampanteScelta();
        if (!stampante) {
            if (errore)
                *errore = QStringLiteral("Impossibile stampare il modulo per il consenso: nessuna stampante installata.");
            return false;
        }
        stampante->setDocName(QStringLiteral("Privacy.rvf"));
        return Certificati::StampaConsenso(stampante.get(), errore);
    }
    bool SalvaConsensoPDF(const QString &file, QString *errore) override { return Certificati::SalvaConsensoPDF(file, errore); }
};

// The drug picker and the formulary as the other modules reach them.
class ServiziFarmaci : public TServiziFarmaci
{
public:
    bool SelezionaFarmaco(const QString &testo, qint64 *codiceProdotto, QString *nome) override
    {
        return ::SelezionaFarmaco(testo, codiceProdotto, nome, WidgetPrincipale());
    }
    void ApriProntuario() override { ::ApriProntuario(WidgetPrincipale()); }
};

// The ICD-9-CM picker and the patient's problems as the other modules reach them.
class ServiziDiagnosi : public TServiziDiagnosi
{
public:
    bool SelezionaCodiceCIM(int &ID, QString &codice, QString &descrizione, QWidget *parent, const QString &cerca) override
    {
        return ::SelezionaCodiceCIM(ID, codice, descrizione, parent, cerca);
    }
    bool SelezionaProblemaPaziente(int &ID, QString &codice, QString &descrizione, QWidget *parent) override
    {
        return ::SelezionaProblemaPaziente(ID, codice, descrizione, parent);
    }
    bool DescrizioneCodiceCIM(int ID, QString &testo, QString &codice, QString &descrizione) override
    {
        return ::DescrizioneCodiceCIM(ID, testo, codice, descrizione);
    }
};

void RegistraModuli(TfrmPrincipale *principale)
{
    // Patient register: the list (Ctrl+P, shown after the start and whenever a patient
    // is needed), the demographics, unknown municipalities added through their form.
    static ServiziPazienti pazienti;
    Servizi::Registra(&pazienti);
    principale->CollegaAzione(QStringLiteral("acAnagrafe"), [] { ApriAnagrafica(); });
    principale->RegistraVoce(VoceCartella::Anagrafe, [] { ApriAnagrafica(); });
    principale->CollegaAzione(QStringLiteral("acGestionePazienti"), [] { pazienti.MostraGestionePazienti(); });

    // Clinical record: problems and anamnesis lists; the diagnosis pickers.
    static ServiziDiagnosi diagnosi;
    Servizi::Registra(&diagnosi);
    principale->RegistraVoce(VoceCartella::Problemi, [] { ApriProblemiCorrenti(0); });
    principale->RegistraProblema([](int id) { ApriProblemiCorrenti(id); });
    principale->RegistraVoce(VoceCartella::PatologicaRemota, [] { ApriAnamnesiRemota(); });
    principale->RegistraVoce(VoceCartella::Lavorativa, [] { ApriAnamnesiLavorativa(); });
    principale->RegistraVoce(VoceCartella::Sportiva, [] { ApriAnamnesiSport(); });
    principale->RegistraVoce(VoceCartella::Handicap, [] { ApriAnamnesiHandicap(); });
    principale->RegistraVoce(VoceCartella::Esenzioni, [] { ApriEsenzioni(); });
    // Vaccinations: the list, Ctrl+Z, an administration of the diary.
    principale->RegistraVoce(VoceCartella::Vaccinazioni, [] { ApriVaccinazioni(); });
    principale->CollegaAzione(QStringLiteral("acVaccinazioni"),
                              [principale] { principale->ApriVoce(VoceCartella::Vaccinazioni); });
    principale->RegistraEvento(ceSomministrazione, [](int id) { ApriVaccinazioni(id); });

    // Deadlines: the list of the current patient, the alarm at a change of patient.
    static ServiziScadenze scadenze;
    Servizi::Registra(&scadenze);
    principale->CollegaAzione(QStringLiteral("acScadenze"), [] {
        if (ControllaSelezionePaziente())
            ApriScadenze();
    });

    // The anamnesis sections kept as one record per patient.
    principale->RegistraVoce(VoceCartella::Generale, [] { ApriAnamnesiFisiologicaGenerale(); });
    principale->RegistraVoce(VoceCartella::Abitudini, [] { ApriAnamnesiAbitudinivita(); });
    principale->RegistraVoce(VoceCartella::GinecOstetrica, [] { ApriAnamnesiOstetricaGinecologica(); });
    principale->RegistraVoce(VoceCartella::Familiare, [] { ApriAnamnesiFamiliare(); });

    // Visits (Ctrl+S) with their charts; a diary entry of a visit opens it.
    principale->RegistraVoce(VoceCartella::Visite, [] { ApriVisite(); });
    principale->CollegaAzione(QStringLiteral("acVisite"), [principale] { principale->ApriVoce(VoceCartella::Visite); });
    principale->RegistraEvento(ceVisita, [](int IDVisita) { ApriVisite(IDVisita); });

    // The user-editable lookup tables.
    principale->CollegaAzione(QStringLiteral("acPersTabelle"), [] { ApriPersTabelle(WidgetPrincipale()); });

    // Documents: the certificate tree for the current patient, the consent form.
    static ServiziDocumenti documenti;
    Servizi::Registra(&documenti);
    principale->CollegaAzione(QStringLiteral("acCertificatieDoc"), [] { TfrmCertificatiVari::Mostra(WidgetPrincipale()); });
    principale->CollegaAzione(QStringLiteral("acStampe"), [] { TfrmConfigStampe::Mostra(WidgetPrincipale()); });
    // The documents issued to the patient: the record tree's "Documenti", a document of the diary.
    principale->RegistraVoce(VoceCartella::Documenti, [] { ApriDocumentiPaziente(); });
    principale->RegistraEvento(ceDocumento, [](int id) { ApriDocumentiPaziente(id); });
    principale->CollegaAzione(QStringLiteral("acWordProcessor"), [] {
        if (QString errore; !WordProcessor::Avvia(QString(), nullptr, &errore))
            MessaggioDialogo(errore, mtErrore, mbOK);
    });

    // Drugs: the formulary (Ctrl+F), the picker, the supplier's updates.
    static ServiziFarmaci farmaci;
    Servizi::Registra(&farmaci);
    principale->RegistraVoce(VoceCartella::Prontuario, [] { ApriProntuario(WidgetPrincipale()); });
    principale->CollegaAzione(QStringLiteral("acProntuario"), [principale] { principale->ApriVoce(VoceCartella::Prontuario); });
    principale->CollegaAzione(QStringLiteral("acAggiornamentoFarmaci"), [] { TfrmdownloadFarmaci::Esegui(WidgetPrincipale()); });
    principale->CollegaAzione(QStringLiteral("acAggiornamentoFarmaciCompleto"),
                              [] { TfrmDownloadFarmaciCompleto::Esegui(WidgetPrincipale()); });
    principale->CollegaAzione(QStringLiteral("acAggiornamentoSoftware"), [] { ControllaAggiornamentoSoftware(WidgetPrincipale()); });

    // Therapy (Ctrl+T) with its checks, a therapy of the diary; the allergies they are
    // checked against.
    principale->RegistraVoce(VoceCartella::Terapie, [] { ApriTerapie(); });
    principale->CollegaAzione(QStringLiteral("acTerapie"), [principale] { principale->ApriVoce(VoceCartella::Terapie); });
    principale->RegistraEvento(ceTerapia, [](int id) { ApriTerapie(id); });
    principale->RegistraVoce(VoceCartella::Allergologica, [] { ApriAnamnesiAllergologica(); });
    // Free prescriptions (Ctrl+L), and one of the diary.
    principale->RegistraVoce(VoceCartella::RicettaLibera, [] { ApriRicetteLibere(); });
    principale->CollegaAzione(QStringLiteral("acRicettaLibera"), [principale] { principale->ApriVoce(VoceCartella::RicettaLibera); });
    principale->RegistraEvento(ceRicettaLibera, [](int id) { ApriRicetteLibere(id); });

    // Maintenance: backup and restore of the archive; "Compatta Archivi", after which
    // the program must start again.
    principale->CollegaAzione(QStringLiteral("acBackup"), [] { TfrmBackup::Esegui(WidgetPrincipale()); });
    principale->CollegaAzione(QStringLiteral("acRipristino"), [] { RipristinaArchivio(WidgetPrincipale()); });
    principale->CollegaAzione(QStringLiteral("acCompatta"), [principale] {
        if (CompattaArchivi(WidgetPrincipale()))
            principale->close();
    });
}

void RegistraPassiStruttura()
{
    Utenti::RegistraPassiStruttura();
    RicercaPazienti::RegistraPassiStruttura();
    Vaccinazioni::RegistraPassiStruttura();
}
