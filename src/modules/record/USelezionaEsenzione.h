#pragma once
#include "ui/USelezioneSemplice.h"

// Picks an entry of the exemption catalogue by a part of its description.
class TfrmSelezionaEsenzione : public TfrmSelezioneSemplice
{
    Q_OBJECT
public:
    explicit TfrmSelezionaEsenzione(int IDEsenzione, QWidget *parent = nullptr);
};

// True when an entry was chosen, with its key, code and description.
bool SelezionaEsenzione(int &IDEsenzione, QString &codice, QString &descrizione, QWidget *parent = nullptr);
