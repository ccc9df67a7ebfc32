/*
 * Holds the logged-in doctor's two open queries in one function-local static. SelezionaMedico
 * first closes both, then opens the doctor's row and then the specialisations on the folder
 * connection. The && stops at the first failure, leaving the second query closed. Chiudi releases
 * both by assigning empty queries.
 */
#include "data/MedicoCorrente.h"

#include "data/Elenchi.h"
#include "data/UDatiStile.h"

TDatiMedico &DatiMedico()
{
    static TDatiMedico dati;
    return dati;
}

bool TDatiMedico::SelezionaMedico(int IDMedico, QString *errore)
{
    Chiudi();
    return ApriDataset(qMedici, DBCartella(), QStringLiteral("SELECT * FROM \"Medici\" WHERE \"IDMedico\" = ?"), {IDMedico},
                       errore)
           && ApriDataset(qSpecMedico, DBCartella(),
                          QStringLiteral("SELECT * FROM \"MediciSpecializzazione\" WHERE \"IDMedico\" = ?"), {IDMedico},
                          errore);
}

void TDatiMedico::Chiudi()
{
    qSpecMedico = QSqlQuery();
    qMedici = QSqlQuery();
}
