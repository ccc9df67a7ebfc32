#pragma once
#include "ui/AnteprimaStampa.h"

#include <QString>
#include <QStringList>
#include <functional>

class TUscitaSSN;

// The two pads as outputs: the SSN form's layout on the page writer, the personal pad's
// template; each to the printer of its settings, to the preview or to PDF.

// riempi fills the SSN forms on the layout; then they go out.
EsitoStampa StampaRicettarioSSN(const std::function<void(TUscitaSSN &)> &riempi, UscitaStampa uscita,
                                QString *errore = nullptr);
// One page of the personal pad per text.
EsitoStampa StampaRicettarioPersonale(const QStringList &pagine, UscitaStampa uscita, QString *errore = nullptr);
