#pragma once

class QApplication;

// Italian texts for Qt's own dialogs and menus (file and print dialogs, print
// preview, colour dialog, the context menu of text boxes), from the Qt catalogues
// of the system. Answers false when the Italian catalogue is not installed.
bool InstallaTraduzioni(QApplication &app);

// Italian dates, month and day names and texts whatever the system's language is,
// also where Qt takes them from the system (file dialogs): the process's locale
// variables, set before the application object reads them. Qt's default locale is
// set with the process's start. Numbers of the C library stay as C writes them
// (files, SQL, PDF).
void ImpostaLocaleItaliano();
