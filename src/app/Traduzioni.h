#pragma once

class QApplication;

// Italian texts for Qt's own dialogs and menus (file and print dialogs, print
// preview, colour dialog, the context menu of text boxes), from the Qt catalogues
// of the system. Answers false when the Italian catalogue is not installed.
bool InstallaTraduzioni(QApplication &app);
