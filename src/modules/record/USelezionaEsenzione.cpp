/*
 * Builds the exemption picker on TfrmSelezioneSemplice from ListaEsenzioni, showing description
 * and code ordered by code, and reads back the key, code and description of the chosen row.
 */
#include "modules/record/USelezionaEsenzione.h"

#include "data/RecordSet.h"
#include "data/UDatiStile.h"

namespace {
TImpostazioniSelezione impostazioni(int IDEsenzione)
{
    TImpostazioniSelezione i;
    i.Connessione = DBCartella();
    i.Tabella = QStringLiteral("ListaEsenzioni");
    i.Didascalia = QStringLiteral("Seleziona Esenzione");
    i.DidascaliaDescrizione = QStringLiteral("Descrizione");
    i.CampoDescrizione = QStringLiteral("Descrizione");
    i.DidascaliaSecondo = QStringLiteral("Codice");
    i.CampoSecondo = QStringLiteral("Codice");
    i.CampoChiave = QStringLiteral("IDEsenzione");
    i.CampoOrdine = QStringLiteral("Codice");
    i.Contiene = true;
    // A key of 0 or below starts with no value.
    if (IDEsenzione > 0)
        i.ValoreIniziale = QString::number(IDEsenzione);
    i.Larghezza = 640;
    return i;
}
}

TfrmSelezionaEsenzione::TfrmSelezionaEsenzione(int IDEsenzione, QWidget *parent)
    : TfrmSelezioneSemplice(impostazioni(IDEsenzione), parent)
{
    setObjectName(QStringLiteral("frmSelezionaEsenzione"));
}

bool SelezionaEsenzione(int &IDEsenzione, QString &codice, QString &descrizione, QWidget *parent)
{
    TfrmSelezionaEsenzione f(IDEsenzione, parent);
    f.exec();
    // Without a choice, the outputs are left unchanged; otherwise the code and description come
    // back trimmed.
    if (!f.Selezionato())
        return false;
    IDEsenzione = f.Chiave().toInt();
    codice = f.Valori()->value(QStringLiteral("Codice")).toString().trimmed();
    descrizione = f.Descrizione().trimmed();
    return true;
}
