#pragma once
#include "data/RecordSet.h"

#include <functional>

// The one write of the forms (list forms and edit forms alike): the record sets of one
// connection in one transaction, in the order given, dopo inside it. When another
// workstation changed or deleted the rows since they were read, the user is told and
// asked whether to read them again (ricarica runs on Yes); any other failure is shown.
// False: nothing was written and every change is still pending.
bool SalvaTabelle(const QList<RecordSet *> &tabelle, const RecordSet::CommitHook &dopo,
                  const std::function<void()> &ricarica);
