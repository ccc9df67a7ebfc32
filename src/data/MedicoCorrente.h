#pragma once
// The logged-in user's rows, kept open for the main window and the printouts (the
// doctor's name, stamp and specialisations).
#include <QSqlQuery>
#include <QString>

class TDatiMedico
{
public:
    QSqlQuery qMedici;       // the user's row
    QSqlQuery qSpecMedico;   // the user's specialisations

    // Both datasets on the user's rows; false (errore says why) when unread.
    bool SelezionaMedico(int IDMedico, QString *errore = nullptr);
    // Both closed (before their connection goes).
    void Chiudi();
};

// The logged-in user's data.
TDatiMedico &DatiMedico();
