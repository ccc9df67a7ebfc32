#pragma once
#include <QString>

// User passwords are kept only as Argon2id hashes (libsodium's string format,
// which carries its own salt and cost parameters).
namespace Password {
QString Hash(const QString &password);                         // empty on failure
bool Verifica(const QString &hash, const QString &password);   // exact, case-sensitive
bool EHash(const QString &valore);                            // looks like a stored hash
}
