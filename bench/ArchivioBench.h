#pragma once
// The archive the benchmarks measure on: a copy of the empty archive the build wrote
// (or one made from the reference data) in a temporary folder, its connections open
// in a data module of its own.
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "data/ArchivioVuoto.h"
#include "data/UDatiStile.h"

#include <QFileInfo>
#include <QTemporaryDir>

// False with the reason in errore.
inline bool ApriArchivioBench(const QTemporaryDir &cartella, TfrmDatiStile *&dati, QString *errore)
{
    Config = new TConfig;
    Config->Archivi = cartella.filePath(QStringLiteral("Archivio"));
    const QString costruito = qEnvironmentVariable("VELMORA_BUILD_DIR") + QStringLiteral("/Archivio Vuoto");
    const bool creato = QFileInfo::exists(costruito + QStringLiteral("/CartellaClinica.db"))
                            ? CopiaArchivioVuoto(costruito, Config->Archivi, errore)
                            : CreaArchivioVuoto(Config->Archivi, CartellaRiferimentiPredefinita(), errore);
    dati = new TfrmDatiStile;
    if (creato && dati->ApriConnessioni())
        return true;
    if (errore)
        *errore += QLatin1Char(' ') + dati->UltimoErrore();
    return false;
}
