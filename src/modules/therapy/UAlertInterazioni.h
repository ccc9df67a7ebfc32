#pragma once
#include "modules/therapy/ControlliTerapia.h"

#include <QDialog>

// The warning of possible interactions of a new prescription with the drugs the
// patient takes: one row per drug, with its principle and the interaction (and, from
// the starting table, its severity and source); the table checked is named.
class TfrmAlertInterazioni : public QDialog
{
    Q_OBJECT
public:
    TfrmAlertInterazioni(const FarmacoInEsame &farmaco, const QString &paziente, const QList<RigaInterazione> &righe,
                         const QString &tabella, QWidget *parent = nullptr);
};
