/*
 * Checks the password-hashing layer against fixed expectations. Pbkdf2HmacSha256 must reproduce
 * known keys, and HashPassword must produce a four-field text separated by '$'. VerifyPassword
 * must accept only the exact password and reject every malformed stored text, and
 * ConstantTimeEquals must tell equal arrays from ones that differ in a byte or in length. The
 * tests share no state; the only variation between runs is the salt HashPassword draws on each
 * call.
 */
#include "core/PasswordHash.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Known answers computed with Python's hashlib.pbkdf2_hmac('sha256', ...); the first
// three are also the published RFC 7914 / common PBKDF2-SHA256 vectors.
struct Vector {
    // Password bytes are passed as they are; the non-ASCII case is encoded to UTF-8 before it is
    // stored here.
    QByteArray password;
    // The salt is kept as hex text and turned into bytes with QByteArray::fromHex just before the
    // call.
    QByteArray saltHex;
    int iterations;
    // Requested key length in bytes; the expected hex key has twice as many digits, so 32 bytes
    // give 64 hex characters.
    int length;
    const char* keyHex;
};

TEST(PasswordHash, Pbkdf2MatchesHashlib)
{
    // Covers one and two iterations, a 64-byte key spanning two 32-byte SHA-256 blocks, the
    // 60000-iteration cost with a 16-byte salt, and a 40-byte key that ends part-way through its
    // second block.
    const Vector vectors[] = {
        {"password", "73616c74", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "73616c74", 2, 32, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
        // Two blocks.
        {"passwd", "73616c74", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
        // The parameters HashPassword uses, with a non-ASCII password in UTF-8.
        {QStringLiteral("密码Ünïcode").toUtf8(), "00112233445566778899aabbccddeeff", 60000, 32,
         "40df0a0a86b29c89dffdcab797b24bf9d2ef56b40ded47d58c189732e7e6fec1"},
        // Empty password, a length that is not a whole block.
        {"", "73616c74", 1000, 40, "94fb56af3ea22e5d3ed1b054085b136ca301b75d8b406c802c489479f27387c628667d54b1ac5de2"},
    };
    for (const Vector& v : vectors) {
        const QByteArray key = Pbkdf2HmacSha256(v.password, QByteArray::fromHex(v.saltHex), v.iterations, v.length);
        // Comparing lowercase hex prints readable digits on a mismatch, and the streamed password
        // and iteration count name the failing vector.
        EXPECT_EQ(key.toHex(), QByteArray(v.keyHex)) << v.password.constData() << " c=" << v.iterations;
    }
}

TEST(PasswordHash, HashFormatAndVerification)
{
    const QString stored = HashPassword(QStringLiteral("s3cret"));
    const QStringList parts = stored.split(QLatin1Char('$'));
    // ASSERT rather than EXPECT, because indexing parts below would go out of range if the split
    // gave fewer than four fields.
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("pbkdf2-sha256"));
    EXPECT_EQ(parts[1], QStringLiteral("60000"));
    // Hex doubles each length: 16 salt bytes become 32 characters, and 32 key bytes become 64.
    EXPECT_EQ(parts[2].size(), 32);  // 16 salt bytes
    EXPECT_EQ(parts[3].size(), 64);  // 32 key bytes
    EXPECT_TRUE(IsPasswordHash(stored));

    // Verification is exact: a changed case, a trailing space or an empty password must each fail.
    EXPECT_TRUE(VerifyPassword(QStringLiteral("s3cret"), stored));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("S3cret"), stored));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("s3cret "), stored));
    EXPECT_FALSE(VerifyPassword(QString(), stored));

    // A fresh salt every time.
    EXPECT_NE(HashPassword(QStringLiteral("s3cret")), stored);
}

TEST(PasswordHash, ShippedAdministratorHashVerifies)
{
    // The hash of the first administrator's password "admin" in the shipped seed rows.
    const QString seed = QStringLiteral(
        "pbkdf2-sha256$60000$1577679ef6cb817192d1d89a87623a29$"
        "6c551379abda901b8f88c39a51f8548cc8f9605c7fd295693ce230d7fdffd775");
    // Only the exact lowercase password verifies against the seed hash.
    EXPECT_TRUE(VerifyPassword(QStringLiteral("admin"), seed));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("Admin"), seed));
}

TEST(PasswordHash, MalformedStoredTextsNeverVerify)
{
    // A minimal well-formed text with one iteration; most bad entries below alter a single field
    // of it.
    const QString good = QStringLiteral("pbkdf2-sha256$1$73616c74$1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af");
    EXPECT_TRUE(VerifyPassword(QStringLiteral("password"), good));
    // The bad entries use the wrong algorithm name, a zero, negative or oversized cost, non-hex
    // salt, an empty or odd-length key, an extra field, or a text with no '$' at all.
    const QString bad[] = {
        QString(), QStringLiteral("password"),
        QStringLiteral("pbkdf2-sha1$1$73616c74$1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"),
        QStringLiteral("pbkdf2-sha256$0$73616c74$120fb6cf"),
        QStringLiteral("pbkdf2-sha256$-5$73616c74$120fb6cf"),
        QStringLiteral("pbkdf2-sha256$999999999$73616c74$120fb6cf"),  // absurd cost refused, not run
        QStringLiteral("pbkdf2-sha256$1$7361zz74$120fb6cf"),
        QStringLiteral("pbkdf2-sha256$1$73616c74$"),
        QStringLiteral("pbkdf2-sha256$1$73616c74$120fb6c"),
        QStringLiteral("pbkdf2-sha256$1$73616c74$120fb6cf$extra"),
        // A triplet text as the stored-text cipher writes it.
        QStringLiteral("300301302303304305306307"),
    };
    // Each text goes through both entry points, since a text the format check refuses must also
    // never verify.
    for (const QString& s : bad) {
        EXPECT_FALSE(IsPasswordHash(s)) << s.toStdString();
        EXPECT_FALSE(VerifyPassword(QStringLiteral("password"), s)) << s.toStdString();
    }
}

TEST(PasswordHash, ConstantTimeEquals)
{
    // Covers equal, empty, last-byte and first-byte differences and a length difference; timing
    // itself is not measured.
    EXPECT_TRUE(ConstantTimeEquals(QByteArray("abc"), QByteArray("abc")));
    EXPECT_TRUE(ConstantTimeEquals(QByteArray(), QByteArray()));
    EXPECT_FALSE(ConstantTimeEquals(QByteArray("abc"), QByteArray("abd")));
    EXPECT_FALSE(ConstantTimeEquals(QByteArray("abc"), QByteArray("xbc")));
    EXPECT_FALSE(ConstantTimeEquals(QByteArray("abc"), QByteArray("abcd")));
}

} // namespace
