#pragma once
#include "modules/record/SchedaAnamnesi.h"

// "Anamnesi fisiologica generale": bowel, continence, diuresis, digestion and sleep as
// choice lists (bit sets) with their notes, and the blood group of the patient and of
// the partner.
class TfrmAnamnesiFisiologicaGenerale : public SchedaAnamnesi
{
    Q_OBJECT
public:
    explicit TfrmAnamnesiFisiologicaGenerale(QWidget *parent = nullptr);
};

// "Anamnesi Ginecologica-Ostetrica": menarche, cycle (a choice list), contraception,
// menopause, pregnancies and births.
class TfrmAnamnesiOstetricaGinecologica : public SchedaAnamnesi
{
    Q_OBJECT
public:
    explicit TfrmAnamnesiOstetricaGinecologica(QWidget *parent = nullptr);
};

TfrmAnamnesiFisiologicaGenerale *ApriAnamnesiFisiologicaGenerale();
TfrmAnamnesiOstetricaGinecologica *ApriAnamnesiOstetricaGinecologica();
