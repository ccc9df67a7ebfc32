/*
 * Sets up the simple selection dialog for the active principle table and hands back the chosen
 * code and description. With a code it starts on that principle; without one it fills the search
 * box with the given text. SelezionaPrincipioAttivo runs the dialog modally and writes both
 * outputs only when a choice was made.
 */
#include "modules/therapy/USelezionaPrincipioAttivo.h"

#include "data/UDatiStile.h"

#include <QLineEdit>

namespace {
TImpostazioniSelezione impostazioni(int codice)
{
    // The principles are read where the drug catalogue keeps them.
    TImpostazioniSelezione i;
    i.Connessione = DBCartella();
    i.Tabella = QStringLiteral("[Principi Attivi]");
    i.Didascalia = QStringLiteral("Seleziona Principio Attivo");
    i.DidascaliaDescrizione = QStringLiteral("Principio Attivo");
    i.CampoDescrizione = QStringLiteral("Descrizione");
    i.CampoChiave = QStringLiteral("Codice");
    i.CampoOrdine = QStringLiteral("Codice");
    i.Contiene = true;
    i.NessunaSelezione = QStringLiteral("Nessune principio attivo selezionato");
    // Only a positive code preselects a row; zero or less leaves the initial value empty.
    if (codice > 0)
        i.ValoreIniziale = QString::number(codice);
    i.Larghezza = 420;
    return i;
}
}

TfrmSelezionaPrincipioAttivo::TfrmSelezionaPrincipioAttivo(int codice, const QString &testo, QWidget *parent)
    : TfrmSelezioneSemplice(impostazioni(codice), parent)
{
    setObjectName(QStringLiteral("frmSelezionaPrincipioAttivo"));
    // The text only seeds the search when no code was given, so a known code is never hidden by a
    // search.
    if (codice <= 0)
        Cerca()->setText(testo.trimmed());
}

bool SelezionaPrincipioAttivo(int &codice, QString &nome, QWidget *parent)
{
    TfrmSelezionaPrincipioAttivo f(codice, nome, parent);
    f.exec();
    // On cancel codice and nome keep the values the caller passed in.
    if (!f.Selezionato())
        return false;
    codice = f.Codice();
    nome = f.Nome();
    return true;
}
