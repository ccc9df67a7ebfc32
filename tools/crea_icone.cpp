// Writes the desktop menu's icons: velmora-crea-icone FOLDER PROGRAM...
// For each program name, FOLDER/<side>x<side>/apps/<program>.png at every size of the
// window icon, drawn by the same code; the name picks the edition as it does at start.
#include "core/UGlobal.h"
#include "ui/IconaProgramma.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // Drawing needs no screen: the build may run without one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList argomenti = QCoreApplication::arguments();
    QTextStream errori(stderr);
    if (argomenti.size() < 3) {
        errori << "Uso: velmora-crea-icone CARTELLA PROGRAMMA...\n";
        return 1;
    }
    for (const QString &programma : argomenti.mid(2)) {
        ImpostaPercorsoEseguibile(programma);
        const QIcon icona = IconaProgramma();
        for (const QSize &lato : icona.availableSizes()) {
            const QString cartella = QStringLiteral("%1/%2x%3/apps").arg(argomenti.at(1)).arg(lato.width()).arg(lato.height());
            const QString file = cartella + QLatin1Char('/') + QFileInfo(programma).fileName() + QStringLiteral(".png");
            if (!QDir().mkpath(cartella) || !icona.pixmap(lato).save(file, "PNG")) {
                errori << "Impossibile scrivere l'icona \"" << file << "\".\n";
                return 1;
            }
        }
    }
    return 0;
}
