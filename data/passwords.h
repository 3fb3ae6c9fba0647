#pragma once

#include <QString>

// Password storage: Argon2id hashes (libsodium's crypto_pwhash_str); never the clear text.
namespace data::passwords {

// A new hash of `password`, or an empty text when hashing fails (out of memory).
QString hash(const QString &password);
// True when `stored` is a hash produced by hash().
bool isHash(const QString &stored);
// Checks `password` against a stored hash. A stored value that is not a hash (an older database
// that kept passwords in clear) is compared as text; the caller then re-hashes it.
bool verify(const QString &stored, const QString &password);

} // namespace data::passwords
