#pragma once
#include <QString>

// The archive, the settings and the crash reports hold patients' data and secrets:
// they are the user's alone (files 0600, folders 0700), whatever the system's default.

// From now on every file and folder this process creates is private to the user.
void ImpostaCreazioneRiservata();

// Makes a file private, or a folder and the files directly in it (its subfolders are
// behind it). A missing path is nothing to do. False when a permission could not be
// changed (a file of another user), with the reason in errore.
bool RendiRiservato(const QString &percorso, QString *errore = nullptr);
