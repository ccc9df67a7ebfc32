#include "app/Traduzioni.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool InstallaTraduzioni(QApplication &app)
{
    // The program speaks Italian whatever the system's language is.
    const QString cartella = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *traduttore = new QTranslator(&app);
    // "qt_it" gathers the modules' catalogues; "qtbase_it" alone covers the dialogs.
    if (traduttore->load(QStringLiteral("qt_it"), cartella)
        || traduttore->load(QStringLiteral("qtbase_it"), cartella)) {
        if (app.installTranslator(traduttore))
            return true;
    }
    qWarning("Traduzioni italiane di Qt non trovate in %s", qPrintable(cartella));
    delete traduttore;
    return false;
}
