#pragma once
#include <QString>

// Italian tax code from surname, name, birth date ("dd/mm/yyyy"), sex ("M"/"F")
// and the four-character cadastral code of the birthplace (a Z code abroad).
// Accented letters count as their plain letter. Malformed input gives an empty code.
QString CalcolaCodiceFiscale(const QString &cognome, const QString &nome, const QString &dataNascita,
                             const QString &sesso, const QString &codiceComune);
