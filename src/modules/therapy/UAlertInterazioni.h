#pragma once
#include "modules/therapy/ControlliTerapia.h"

#include <QDialog>

// The warning of possible interactions of a new prescription with the drugs the
// patient takes: one row per drug, with its principle and the interaction.
class TfrmAlertInterazioni : public QDialog
{
    Q_OBJECT
public:
    TfrmAlertInterazioni(const FarmacoInEsame &farmaco, const QString &paziente, const QList<RigaInterazione> &righe,
                         QWidget *parent = nullptr);
};
