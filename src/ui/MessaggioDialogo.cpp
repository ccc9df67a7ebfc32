/*
 * Shows the program's message boxes. MessaggioDialogo builds a modal dialog with an optional
 * standard icon, the wrapped text and one button per requested flag in a fixed order, then answers
 * the code of the button pressed. A responder set with ImpostaRisponditore takes the call instead
 * and answers in place of the user, so no dialog appears. The Messaggi helpers map each button to
 * its caption and result and pick the default and cancel results, and DomandaSalvataggio and
 * DomandaRicaricaDati build the standard questions on top.
 */
#include "ui/MessaggioDialogo.h"
#include "core/UGlobal.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Empty unless ImpostaRisponditore set it; while it is set, every MessaggioDialogo goes to it.
Messaggi::Risponditore risponditore;

// The platform's order of the buttons.
const PulsanteMessaggio ordine[] = {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry,
                                    mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp};

// For an unknown type presente is false, and MessaggioDialogo then shows no icon and ignores the
// value returned.
QStyle::StandardPixmap icona(int tipo, bool &presente)
{
    presente = true;
    switch (tipo) {
    case mtAttenzione: return QStyle::SP_MessageBoxWarning;
    case mtErrore: return QStyle::SP_MessageBoxCritical;
    case mtInformazione: return QStyle::SP_MessageBoxInformation;
    case mtConferma: return QStyle::SP_MessageBoxQuestion;
    default: presente = false; return QStyle::SP_MessageBoxInformation;
    }
}
}

namespace Messaggi {
std::function<void(int)> ApriAiuto;

QString Titolo(int tipo)
{
    switch (tipo) {
    case mtAttenzione: return QStringLiteral("Attenzione");
    case mtErrore: return QStringLiteral("Errore");
    case mtInformazione: return QStringLiteral("Informazione");
    case mtConferma: return QStringLiteral("Conferma");
    default: return NomeEdizione();
    }
}

QString Didascalia(PulsanteMessaggio p)
{
    switch (p) {
    case mbYes: return QStringLiteral("&Sì");
    case mbNo: return QStringLiteral("&No");
    case mbOK: return QStringLiteral("OK");
    case mbCancel: return QStringLiteral("Annulla");
    case mbAbort: return QStringLiteral("&Annulla");
    case mbRetry: return QStringLiteral("&Riprova");
    case mbIgnore: return QStringLiteral("&Ignora");
    case mbAll: return QStringLiteral("&Tutti");
    case mbNoToAll: return QStringLiteral("N&o a tutti");
    case mbYesToAll: return QStringLiteral("Si a tutti");
    case mbHelp: return QStringLiteral("&Aiuto");
    }
    return {};
}

int Risultato(PulsanteMessaggio p)
{
    switch (p) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    // Help answers mrNone because its button never closes the box.
    case mbHelp: return mrNone;
    }
    return mrNone;
}

int RisultatoPredefinito(PulsantiMessaggio p)
{
    // The default button goes by priority: OK, then Yes, then Retry. mbYesNo makes Yes the
    // default, and a set with none of the three has no default button.
    if (p & mbOK) return mrOk;
    if (p & mbYes) return mrYes;
    if (p & mbRetry) return mrRetry;
    return mrNone;
}

int RisultatoAnnulla(PulsantiMessaggio p)
{
    // This is the answer when the box is closed by Esc or the title bar: Cancel, else No, else OK.
    // For example, mbYesNo closed answers mrNo.
    if (p & mbCancel) return mrCancel;
    if (p & mbNo) return mrNo;
    if (p & mbOK) return mrOk;
    return mrCancel;
}

void ImpostaRisponditore(Risponditore r) { risponditore = std::move(r); }
void RimuoviRisponditore() { risponditore = nullptr; }
}

int MessaggioDialogo(const QString &testo, int tipo, PulsantiMessaggio pulsanti, int contestoAiuto)
{
    if (pulsanti == 0)
        pulsanti = mbOK;
    const MessaggioMostrato m{testo, tipo, pulsanti, Messaggi::Titolo(tipo)};
    if (risponditore)
        return risponditore(m);

    // The box is parented to the active window, if there is one, so it opens over the form that
    // raised it.
    QDialog dlg(QApplication::activeWindow());
    dlg.setObjectName(QStringLiteral("MessageForm"));
    dlg.setWindowTitle(m.titolo);
    dlg.setFont(QApplication::font("QMessageBox"));
    auto *principale = new QVBoxLayout(&dlg);
    auto *riga = new QHBoxLayout;
    bool conIcona = false;
    const auto pix = icona(tipo, conIcona);
    if (conIcona) {
        auto *lbIcona = new QLabel;
        lbIcona->setPixmap(dlg.style()->standardIcon(pix).pixmap(32, 32));
        lbIcona->setAlignment(Qt::AlignTop);
        riga->addWidget(lbIcona);
    }
    auto *lbTesto = new QLabel(testo);
    lbTesto->setObjectName(QStringLiteral("Message"));
    lbTesto->setWordWrap(true);
    // The text is always shown as plain text, whatever characters it holds.
    lbTesto->setTextFormat(Qt::PlainText);
    if (QScreen *schermo = QApplication::primaryScreen())
        lbTesto->setMaximumWidth(schermo->availableGeometry().width() / 2);
    riga->addWidget(lbTesto, 1);
    principale->addLayout(riga);

    auto *pulsantiRiga = new QHBoxLayout;
    pulsantiRiga->addStretch();
    const int predefinito = Messaggi::RisultatoPredefinito(pulsanti);
    const int annulla = Messaggi::RisultatoAnnulla(pulsanti);
    const QFontMetrics fm(dlg.font());
    // Every button gets the width of the caption "N&o a tutti" plus 8, or at least 75 px, so the
    // row looks even.
    const int larghezzaMinima = qMax(75, fm.horizontalAdvance(QStringLiteral("N&o a tutti")) + 8);
    for (PulsanteMessaggio p : ordine) {
        if (!(pulsanti & p))
            continue;
        auto *bt = new QPushButton(Messaggi::Didascalia(p));
        bt->setMinimumWidth(larghezzaMinima);
        const int r = Messaggi::Risultato(p);
        // Excluding mrNone keeps Help, which answers mrNone, from becoming the default when no
        // default was found.
        if (r == predefinito && r != mrNone)
            bt->setDefault(true);
        if (p == mbHelp)
            QObject::connect(bt, &QPushButton::clicked, [contestoAiuto] {
                if (Messaggi::ApriAiuto)
                    Messaggi::ApriAiuto(contestoAiuto);
            });
        else
            QObject::connect(bt, &QPushButton::clicked, &dlg, [&dlg, r] { dlg.done(r); });
        pulsantiRiga->addWidget(bt);
    }
    pulsantiRiga->addStretch();
    principale->addLayout(pulsantiRiga);

    const int risultato = dlg.exec();
    // Closing the box (Esc or the title bar) is the cancel button.
    return risultato == QDialog::Rejected ? annulla : risultato;
}

bool DomandaSalvataggio(const std::function<bool()> &salva, const std::function<void()> &scarta)
{
    // Yes answers whatever salva answers, No discards and answers true, and Cancel or closing
    // answers false.
    switch (MessaggioDialogo(QStringLiteral("Vuoi Salvare le modifiche ?"), mtConferma, mbYesNoCancel)) {
    case mrYes:
        return salva();
    case mrNo:
        scarta();
        return true;
    default:
        return false;
    }
}

bool DomandaRicaricaDati(const QString &conflitto)
{
    // The conflict text comes first, then the question. Only Yes answers true, so closing the box
    // counts as No.
    return MessaggioDialogo(conflitto + QStringLiteral("\n\nRicaricare i dati dall'archivio? "
                                                       "Le modifiche fatte qui andranno perse."),
                            mtAttenzione, mbYesNo)
           == mrYes;
}
