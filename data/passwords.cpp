/*
 * Hashes and checks passwords in libsodium's Argon2 string format, initialising the library once
 * per process. verify() also accepts an older clear-text value by plain comparison.
 */
#include "data/passwords.h"

#include <sodium.h>

namespace data::passwords {

namespace {
bool ready()
{
    // A function-local static, so sodium_init runs on the first call only; a failure is kept, and
    // every later hash() or verify() then fails too.
    static const bool ok = sodium_init() >= 0;
    return ok;
}
} // namespace

QString hash(const QString &password)
{
    if (!ready())
        return {};
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Interactive limits: a login stays well under a second on a desk machine.
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    // The encoded hash is plain ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(out);
}

bool isHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2id$")) || stored.startsWith(QLatin1String("$argon2i$"));
}

bool verify(const QString &stored, const QString &password)
{
    // A value that lacks the Argon2 prefix is compared as clear text and never reaches libsodium.
    if (!isHash(stored))
        return stored == password;
    if (!ready())
        return false;
    const QByteArray s = stored.toLatin1();
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), pw.constData(),
                                    static_cast<unsigned long long>(pw.size())) == 0;
}

} // namespace data::passwords
