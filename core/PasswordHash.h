#pragma once
#include <QByteArray>
#include <QString>

// Login passwords are kept as salted PBKDF2-HMAC-SHA256 hashes:
//   pbkdf2-sha256$<iterations>$<salt hex>$<key hex>
// HashPassword uses 60000 iterations, 16 random salt bytes and a 32-byte key; a stored
// text with other (sane) parameters still verifies, so the cost can be raised later.

inline constexpr int kPasswordIterations = 60000;
inline constexpr int kPasswordSaltBytes = 16;
inline constexpr int kPasswordKeyBytes = 32;

// A new hash of the password's UTF-8 bytes under a fresh random salt.
QString HashPassword(const QString& plain);

// True when `stored` is a well-formed hash and `plain` hashes to it. The key comparison
// takes the same time wherever the first difference lies. A stored text that is not
// such a hash (empty included) never verifies.
bool VerifyPassword(const QString& plain, const QString& stored);

// True when `stored` has the form of a hash that VerifyPassword can check.
bool IsPasswordHash(const QString& stored);

// PBKDF2 (RFC 8018) with HMAC-SHA256. Exposed for the known-answer tests.
QByteArray Pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations,
                            int keyLength);

// Compares two byte strings in time that depends only on their lengths.
bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b);
