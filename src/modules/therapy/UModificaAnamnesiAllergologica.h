#pragma once
#include "ui/FormModifica.h"

class CampoData;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// One allergy: its category (drug, principle, ATC class, or a list of other
// allergens), the allergen, the reaction, allergy or intolerance, onset and end.
class TfrmModificaAnamnesiAllergologica : public FormModifica
{
    Q_OBJECT
public:
    TfrmModificaAnamnesiAllergologica(RecordSet *allergie, bool nuovo, QWidget *parent = nullptr);
    void ScegliAllergene();

protected:
    void CaricaCampi() override;
    bool Valida() override;
    void ScriviCampi() override;

private:
    void cambioCategoria();
    void mostraAllergene();
    QComboBox *m_categoria, *m_allergeni, *m_reazione;
    QLineEdit *m_allergene;
    QPushButton *m_ellissi;
    QRadioButton *m_allergia, *m_intolleranza;
    CampoData *m_insorgenza, *m_fine;
};
