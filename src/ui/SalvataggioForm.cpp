/*
 * Writes a form's record sets in one commit and turns a failure into the user's message or a
 * reload question.
 */
#include "ui/SalvataggioForm.h"

#include "ui/MessaggioDialogo.h"

bool SalvaTabelle(const QList<RecordSet *> &tabelle, const RecordSet::CommitHook &dopo,
                  const std::function<void()> &ricarica)
{
    if (tabelle.isEmpty())
        return true;
    QString errore;
    if (RecordSet::commitAll(tabelle, dopo, &errore))
        return true;
    // Only the first set's last error decides whether the failure was a conflict.
    if (tabelle.first()->lastCommitError() != RecordSet::CommitError::Conflict)
        MessaggioDialogo(QStringLiteral("Impossibile salvare le modifiche: ") + errore, mtErrore, mbOK);
    else if (DomandaRicaricaDati(errore) && ricarica)
        ricarica();
    return false;
}
