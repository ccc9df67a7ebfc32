#pragma once
#include <QString>

// The archive, the settings and the crash reports hold patients' data and secrets:
// they are the user's alone (files 0600, folders 0700), whatever the system's default.

// From now on every file and folder this process creates is private to the user.
void ImpostaCreazioneRiservata();

// Makes a file private, or a folder and everything under it, walked once: files 0600,
// folders 0700; links under it are left alone and not followed. A missing path is nothing to
// do. False when a permission could not be changed (a file of another user), with the
// first such path in errore; the rest of the tree is still done.
bool RendiRiservato(const QString &percorso, QString *errore = nullptr);
