/*
 * Runs at start-up, before the archive is used. An interrupted restore is finished first. Then,
 * only if the folder exists and the exclusive lock is taken, leftovers of a compaction and of a
 * drug catalogue rebuild are removed, and a missing Farmaci.db is put back from its previous copy.
 * The messages for the user are joined one per line.
 */
#include "data/OperazioniInterrotte.h"

#include "data/BloccoArchivio.h"
#include "data/Compattazione.h"
#include "data/CopiaArchivio.h"
#include "data/ImportaFarmadati.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString CompletaOperazioniInterrotte(const QString &cartella, bool conDatabase)
{
    QString detto = CopiaArchivio::CompletaRipristinoInterrotto(cartella, conDatabase);
    // A restore that removed or never made the folder leaves nothing else to repair.
    if (!QFileInfo(cartella).isDir())
        return detto;
    const TBloccoEsclusivo blocco(cartella);
    if (blocco.Preso()) {
        Compattazione::RimuoviAvanzi(cartella);
        const QString farmaci = QDir(cartella).filePath(QStringLiteral("Farmaci.db"));
        Farmadati::Ricostruzione::RimuoviAvanzi(farmaci);
        // An older version renamed the catalogue away before the new one came: the
        // catalogue of before goes back (a copy stays under the second name).
        const QString precedente = Farmadati::Ricostruzione::NomePrecedente(farmaci);
        // A copy rather than a rename, so the earlier catalogue stays under its second name.
        // Nothing happens when Farmaci.db is already there.
        if (!QFileInfo::exists(farmaci) && QFileInfo(precedente).isFile() && QFile::copy(precedente, farmaci)) {
            // The restored catalogue is made readable and writable by its owner.
            QFile::setPermissions(farmaci, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            detto += (detto.isEmpty() ? QString() : QStringLiteral("\n"))
                     + QStringLiteral("Un aggiornamento dei farmaci era stato interrotto: è stato rimesso al suo posto "
                                      "l'archivio dei farmaci di prima dell'aggiornamento.");
        }
    }
    return detto;
}
