#pragma once
#include "ui/USelezioneSemplice.h"

// Picks an active principle of the drug catalogue by a part of its name.
class TfrmSelezionaPrincipioAttivo : public TfrmSelezioneSemplice
{
    Q_OBJECT
public:
    // Starts on the principle codice or, without one, searching for testo.
    TfrmSelezionaPrincipioAttivo(int codice, const QString &testo, QWidget *parent = nullptr);
    int Codice() const { return Chiave().toInt(); }
    QString Nome() const { return Descrizione().trimmed(); }
};

// True when a principle was chosen (codice and nome take it).
bool SelezionaPrincipioAttivo(int &codice, QString &nome, QWidget *parent = nullptr);
