/*
 * Stores passwords as "pbkdf2-sha256$iterations$salt$key", with the salt and key in hex.
 * HashPassword derives a key under a fresh random salt. VerifyPassword parses a stored string with
 * Parse, derives the key again with that string's iterations, salt and key length, and compares
 * every byte of the two keys.
 */
#include "core/PasswordHash.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");

// Bounds for parameters read back from the database: a damaged or crafted row must not
// make a login check run for minutes or allocate without limit.
constexpr int kMaxIterations = 10'000'000;
constexpr int kMaxSaltBytes = 1024;
constexpr int kMaxKeyBytes = 1024;

struct ParsedHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

bool IsLowerHex(const QString& s)
{
    // Either letter case passes. The length must be even and non-zero, so fromHex yields whole
    // bytes and the salt and key are at least one byte each.
    if (s.isEmpty() || s.size() % 2 != 0)
        return false;
    for (const QChar c : s) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

bool Parse(const QString& stored, ParsedHash& out)
{
    // A text with any other number of '$' fields, such as one with no '$' at all, fails here.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    // toInt fails on non-digits, and the bounds keep a stored count between 1 and kMaxIterations.
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    if (!IsLowerHex(parts.at(2)) || !IsLowerHex(parts.at(3)))
        return false;
    out.iterations = iterations;
    out.salt = QByteArray::fromHex(parts.at(2).toLatin1());
    out.key = QByteArray::fromHex(parts.at(3).toLatin1());
    return out.salt.size() <= kMaxSaltBytes && !out.key.isEmpty() && out.key.size() <= kMaxKeyBytes;
}

} // namespace

QByteArray Pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations,
                            int keyLength)
{
    constexpr int hashLength = 32;
    QByteArray derived;
    // Zero or negative parameters give an empty key. An empty key never equals a parsed key,
    // because parsed keys are non-empty.
    if (iterations < 1 || keyLength < 1)
        return derived;
    derived.reserve(keyLength);
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    // Block numbers start at 1 and are added big-endian after the salt. Each block yields 32
    // bytes, so keyLength 40 takes two blocks, and the second is cut to 8 bytes.
    for (quint32 block = 1; derived.size() < keyLength; ++block) {
        const char counter[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
        // reset keeps the password as the HMAC key and drops only the data.
        mac.reset();
        mac.addData(salt);
        mac.addData(counter, 4);
        QByteArray u = mac.result();
        QByteArray t = u;
        // Each further round hashes the previous output and XORs it into t.
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int j = 0; j < hashLength; ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        derived += t.left(keyLength - derived.size());
    }
    return derived;
}

bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    // There is no early exit on a differing byte: the loop always runs over the full length.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QString HashPassword(const QString& plain)
{
    static_assert(kPasswordSaltBytes % 4 == 0);
    // The salt comes from the system generator as 32-bit words, which is why the size must be a
    // multiple of 4.
    quint32 words[kPasswordSaltBytes / 4];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray salt(reinterpret_cast<const char*>(words), kPasswordSaltBytes);
    const QByteArray key = Pbkdf2HmacSha256(plain.toUtf8(), salt, kPasswordIterations, kPasswordKeyBytes);
    return kScheme + QLatin1Char('$') + QString::number(kPasswordIterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toHex()) + QLatin1Char('$') + QString::fromLatin1(key.toHex());
}

bool IsPasswordHash(const QString& stored)
{
    ParsedHash parsed;
    return Parse(stored, parsed);
}

bool VerifyPassword(const QString& plain, const QString& stored)
{
    ParsedHash parsed;
    if (!Parse(stored, parsed))
        return false;
    // Using the stored iteration count and key length keeps older hashes verifiable if the
    // constants change.
    const QByteArray key = Pbkdf2HmacSha256(plain.toUtf8(), parsed.salt, parsed.iterations, int(parsed.key.size()));
    return ConstantTimeEquals(key, parsed.key);
}
