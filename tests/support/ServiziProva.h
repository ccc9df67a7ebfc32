/*
 * Test versions of the patient, document and image services. Each constructor saves whichever
 * service is registered and registers itself, and its destructor registers the saved one again, so
 * fakes that nest are undone in reverse order. The patient and document fakes forward each call to
 * a std::function the test sets, falling back to doing nothing, false or 0 when it is unset. The
 * image fake only records its calls.
 */
#pragma once
#include "ui/Servizi.h"

#include <QStringList>
#include <functional>

// Stand-ins for the services the program's module registry installs: each answers
// through the function a test gives it, and is registered for as long as it lives.
class ServiziPazientiProva : public TServiziPazienti
{
public:
    // The member initialiser reads the current service before the body registers this one; in the
    // other order the fake would save itself.
    ServiziPazientiProva() : m_precedente(Servizi::Pazienti()) { Servizi::Registra(this); }
    ~ServiziPazientiProva() override { Servizi::Registra(m_precedente); }

    std::function<void()> mostraGestionePazienti;
    std::function<bool()> gestionePazientiAperta;
    std::function<void(int)> apriAnagraficaPagina;
    std::function<int(const QString &)> nuovoComune;
    std::function<int(int, int, QWidget *)> apriSchedaAnagrafica;

    void MostraGestionePazienti() override { if (mostraGestionePazienti) mostraGestionePazienti(); }
    // An unset function answers false, so the patient management counts as closed.
    bool GestionePazientiAperta() const override { return gestionePazientiAperta && gestionePazientiAperta(); }
    // Closing always succeeds without calling any test function.
    bool ChiudiGestionePazienti() override { return true; }
    void ApriAnagraficaPagina(int pagina) override { if (apriAnagraficaPagina) apriAnagraficaPagina(pagina); }
    // When unset it answers 0 for every name.
    int NuovoComune(const QString &nome) override { return nuovoComune ? nuovoComune(nome) : 0; }
    int ApriSchedaAnagrafica(int IDPaziente, int pagina, QWidget *parent) override
    {
        return apriSchedaAnagrafica ? apriSchedaAnagrafica(IDPaziente, pagina, parent) : 0;
    }

private:
    TServiziPazienti *m_precedente;
};

class ServiziDocumentiProva : public TServiziDocumenti
{
public:
    ServiziDocumentiProva() : m_precedente(Servizi::Documenti()) { Servizi::Registra(this); }
    ~ServiziDocumentiProva() override { Servizi::Registra(m_precedente); }

    std::function<bool(QString *)> stampaConsenso;
    // When unset it answers false and leaves errore untouched.
    bool StampaConsenso(QString *errore) override { return stampaConsenso ? stampaConsenso(errore) : false; }
    std::function<bool(const QString &, QString *)> salvaConsensoPDF;
    bool SalvaConsensoPDF(const QString &file, QString *errore) override
    {
        return salvaConsensoPDF ? salvaConsensoPDF(file, errore) : false;
    }

private:
    TServiziDocumenti *m_precedente;
};

class ServiziImmaginiProva : public TServiziImmagini
{
public:
    ServiziImmaginiProva() : m_precedente(Servizi::Immagini()) { Servizi::Registra(this); }
    ~ServiziImmaginiProva() override { Servizi::Registra(m_precedente); }

    // AcquisisciFoto("a.jpg", w) appends "acquisisci a.jpg"; the widget is not recorded.
    QStringList chiamate;   // "acquisisci <file>" / "modifica <file>"
    void AcquisisciFoto(const QString &file, QWidget *) override { chiamate << QStringLiteral("acquisisci ") + file; }
    void ModificaFoto(const QString &file, QWidget *) override { chiamate << QStringLiteral("modifica ") + file; }

private:
    TServiziImmagini *m_precedente;
};
