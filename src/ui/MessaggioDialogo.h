#pragma once
#include <QString>
#include <functional>

// Italian message box. Kinds: 0 "Attenzione", 1 "Errore", 2 "Informazione",
// 3 "Conferma", 4 the application title without icon.
enum TipoMessaggio { mtAttenzione = 0, mtErrore = 1, mtInformazione = 2, mtConferma = 3, mtPersonalizzato = 4 };

enum PulsanteMessaggio : unsigned {
    mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3, mbAbort = 1u << 4,
    mbRetry = 1u << 5, mbIgnore = 1u << 6, mbAll = 1u << 7, mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9, mbHelp = 1u << 10,
};
using PulsantiMessaggio = unsigned;
constexpr PulsantiMessaggio mbYesNo = mbYes | mbNo;
constexpr PulsantiMessaggio mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr PulsantiMessaggio mbOKCancel = mbOK | mbCancel;

enum RisultatoMessaggio {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
    mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10,
};

struct MessaggioMostrato
{
    QString testo;
    int tipo = mtAttenzione;
    PulsantiMessaggio pulsanti = mbOK;
    QString titolo;
};

// Shows the message and answers the pressed button's result.
int MessaggioDialogo(const QString &testo, int tipo, PulsantiMessaggio pulsanti, int contestoAiuto = 0);

// Closing with unsaved changes: asks "Vuoi Salvare le modifiche ?" (Yes/No/Cancel).
// Yes runs salva, No runs scarta; answers whether the form may close.
bool DomandaSalvataggio(const std::function<bool()> &salva, const std::function<void()> &scarta);

// A write refused because another workstation changed the data after they were read:
// tells why (conflitto) and asks whether to reload them (Yes/No); answers true for Yes.
// On No the form keeps the user's changes, and writing them again is refused again.
bool DomandaRicaricaDati(const QString &conflitto);

namespace Messaggi {
QString Titolo(int tipo);                       // the caption of a kind
QString Didascalia(PulsanteMessaggio pulsante);  // "&Sì", "&No", ...
int Risultato(PulsanteMessaggio pulsante);
int RisultatoPredefinito(PulsantiMessaggio pulsanti);  // OK, else Yes, else Retry
int RisultatoAnnulla(PulsantiMessaggio pulsanti);      // Cancel, else No, else OK

// Tests replace the dialog with a responder that answers instead of the user.
using Risponditore = std::function<int(const MessaggioMostrato &)>;
void ImpostaRisponditore(Risponditore r);
void RimuoviRisponditore();

// Opens a help topic (installed by the main window when help exists).
extern std::function<void(int contesto)> ApriAiuto;
}
