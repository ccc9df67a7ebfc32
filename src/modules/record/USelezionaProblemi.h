#pragma once
#include "modules/record/CatalogoCIM.h"

#include <QDialog>

class RecordSet;
class QTableView;

// Picks one of the current patient's problems; "Nuovo" adds a problem and writes it
// at once, so that it can be picked straight away.
class TfrmSelezionaProblemi : public QDialog
{
    Q_OBJECT
public:
    // Opens on the problem coded IDCodiceCIM, when the patient has it.
    explicit TfrmSelezionaProblemi(int IDCodiceCIM, QWidget *parent = nullptr);

    RecordSet *TABProblemi() const { return m_problemi; }
    void Nuovo();
    void Seleziona();

    bool Scelto() const { return m_scelto; }
    int IDScelto() const { return m_scelta.ID; }
    QString CodiceScelto() const { return m_scelta.Cod_CIM; }
    QString DescrizioneScelta() const { return m_scelta.Descrizione; }

private:
    RecordSet *m_problemi;
    QTableView *m_griglia;
    bool m_scelto = false;
    VoceCIM m_scelta;
};

// Opens the selector on the problem coded ID; on a choice answers true with its
// catalogue key, code and description.
bool SelezionaProblemaPaziente(int &ID, QString &codice, QString &descrizione, QWidget *parent = nullptr);
