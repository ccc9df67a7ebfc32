/*
 * Wraps libsodium's crypto_pwhash string API: Hash makes Argon2id strings carrying their own salt
 * and costs, and Verifica checks a password against one.
 */
#include "modules/users/Password.h"

#include <sodium.h>

namespace {
bool pronto()
{
    // sodium_init runs once, on the first call; later calls reuse its result.
    static const bool ok = sodium_init() >= 0;
    return ok;
}
}

namespace Password {

QString Hash(const QString &password)
{
    if (!pronto())
        return {};
    const QByteArray chiaro = password.toUtf8();
    char risultato[crypto_pwhash_STRBYTES];
    // Interactive limits: a login must answer quickly on an ordinary practice PC.
    if (crypto_pwhash_str(risultato, chiaro.constData(), quint64(chiaro.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    // The libsodium output is a NUL-terminated ASCII string, so Latin-1 keeps it byte for byte.
    return QString::fromLatin1(risultato);
}

bool Verifica(const QString &hash, const QString &password)
{
    // A value not in Argon2id form, such as a password left as typed, never matches.
    if (!pronto() || !EHash(hash))
        return false;
    const QByteArray h = hash.toLatin1();
    const QByteArray chiaro = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), chiaro.constData(), quint64(chiaro.size())) == 0;
}

bool EHash(const QString &valore) { return valore.startsWith(QLatin1String("$argon2id$")); }
}
