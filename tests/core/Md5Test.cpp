// The MD5 digest against RFC 1321's test suite and against Qt's own MD5 for lengths
// around the padding boundaries and for input fed in pieces.
#include "core/Md5.h"

#include <QCryptographicHash>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Turns 32 hex digits into 16 pairs joined by 15 dashes, 47 characters, the form Md5Text is
// expected to return.
QString Dashed(const QByteArray& hex)
{
    QStringList parts;
    for (int i = 0; i < hex.size(); i += 2)
        parts << QString::fromLatin1(hex.mid(i, 2));
    return parts.join(QLatin1Char('-'));
}

// Lower-case hex of the 16 digest bytes, comparable with the RFC vectors.
QByteArray Hex(const uint8_t d[16]) { return QByteArray(reinterpret_cast<const char*>(d), 16).toHex(); }

TEST(Md5Test, Rfc1321TestSuite)
{
    const struct {
        const char* input;
        const char* digest;
    } suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : suite) {
        const QString text = QString::fromLatin1(c.input);
        uint8_t d[16];
        Md5Bytes(d, text);
        EXPECT_EQ(Hex(d), QByteArray(c.digest)) << c.input;
        const QString dashed = Md5Text(text);
        EXPECT_EQ(dashed, Dashed(QByteArray(c.digest))) << c.input;
        // 16 bytes as two digits each plus 15 dashes make 47.
        EXPECT_EQ(dashed.size(), 47);
    }
}

TEST(Md5Test, LengthsAroundThePaddingBoundariesMatchAnIndependentDigest)
{
    // MD5 pads to 56 bytes mod 64 before an 8-byte length. So 55 bytes fit one block while 56 need
    // two, and likewise at 119 and 120; 64 and 128 end exactly on a block.
    for (int n : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000}) {
        QString text;
        for (int i = 0; i < n; ++i)
            text += QLatin1Char(char('a' + (i * 7) % 26));
        const QByteArray expected = QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toHex();
        uint8_t d[16];
        Md5Bytes(d, text);
        EXPECT_EQ(Hex(d), expected) << n;
    }
}

TEST(Md5Test, PiecewiseUpdatesGiveTheSameDigest)
{
    QByteArray data;
    for (int i = 0; i < 300; ++i)
        data += char(i * 31 + 7);
    const QByteArray expected = QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
    // Piece sizes below, at and above the 64-byte block, so pieces split and straddle blocks.
    for (int piece : {1, 3, 63, 64, 65, 200}) {
        Md5Context ctx;
        Md5Init(ctx);
        for (int i = 0; i < data.size(); i += piece)
            Md5Update(ctx, reinterpret_cast<const uint8_t*>(data.constData()) + i, size_t(std::min<int>(piece, int(data.size()) - i)));
        uint8_t d[16];
        Md5Final(ctx, d);
        EXPECT_EQ(Hex(d), expected) << piece;
        // The context is cleared after the final step.
        EXPECT_EQ(ctx.Count[0], 0u);
        EXPECT_EQ(ctx.State[0], 0u);
    }
}

TEST(Md5Test, OneBytePerCharacterFromTheLowEightBits)
{
    // U+4E2D has low byte 0x2D ('-'); U+00E9 is one byte 0xE9.
    uint8_t wide[16], narrow[16];
    // Only the low 8 bits of each character are hashed, so U+4E2D must digest like '-'.
    Md5Bytes(wide, QString(QChar(0x4E2D)));
    Md5Bytes(narrow, QStringLiteral("-"));
    EXPECT_EQ(Hex(wide), Hex(narrow));
    Md5Bytes(wide, QString(QChar(0x00E9)));
    EXPECT_EQ(Hex(wide), QCryptographicHash::hash(QByteArray(1, char(0xE9)), QCryptographicHash::Md5).toHex());
}

} // namespace
