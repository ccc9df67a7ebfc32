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

void ImpostaLocaleItaliano()
{
    // The variables Qt reads the system's locale from, most binding first: LC_ALL
    // would override the others, so it goes.
    qunsetenv("LC_ALL");
    for (const char *variabile : {"LANG", "LANGUAGE", "LC_TIME", "LC_MESSAGES", "LC_MONETARY", "LC_COLLATE"})
        qputenv(variabile, "it_IT.UTF-8");
    qputenv("LC_NUMERIC", "C");
}
