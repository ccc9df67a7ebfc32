// Builds the installation's empty archive: velmora-crea-archivio FOLDER [REFERENCE_DATA_FOLDER]
#include "data/ArchivioVuoto.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList argomenti = QCoreApplication::arguments();
    QTextStream errori(stderr);
    // The argument list includes the program name, so two or three entries mean a folder and an
    // optional reference-data folder.
    if (argomenti.size() < 2 || argomenti.size() > 3) {
        errori << "Uso: velmora-crea-archivio CARTELLA [CARTELLA_DATI_DI_RIFERIMENTO]\n";
        return 1;
    }
    const QString riferimenti = argomenti.size() == 3 ? argomenti.at(2) : CartellaRiferimentiPredefinita();
    // An existing archive is refused with exit code 2, kept apart from code 1 for usage and
    // creation failures.
    if (ContieneArchivio(argomenti.at(1))) {
        errori << "La cartella \"" << argomenti.at(1) << "\" contiene già un archivio.\n";
        return 2;
    }
    QString errore;
    // On failure the message placed in errore is printed after the fixed prefix.
    if (!CreaArchivioVuoto(argomenti.at(1), riferimenti, &errore)) {
        errori << "Impossibile creare l'archivio vuoto: " << errore << '\n';
        return 1;
    }
    return 0;
}
