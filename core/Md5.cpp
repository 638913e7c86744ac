/*
 * Computes MD5. Md5Init sets the state, Md5Update gathers bytes in Buffer and runs Transform on
 * every full 64-byte block, and Md5Final pads, appends the bit count, writes the state
 * little-endian and wipes the context. Md5Bytes and Md5Text run these three in order over the low
 * byte of each UTF-16 unit of a text.
 */
#include "core/Md5.h"

#include <QByteArray>
#include <QStringList>

#include <cstring>

namespace {

// Per-round shift amounts.
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// The additive constants: the integer part of 2^32 * |sin(i + 1)|.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n comes from kShift, always 4 to 23, so neither shift is by 32 or more.
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline uint32_t ReadLE(const uint8_t* p)
{
    // Little-endian: the bytes 01 02 03 04 give 0x04030201.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void WriteLE(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// One 64-byte block through the four rounds.
void Transform(uint32_t state[4], const uint8_t block[64])
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = ReadLE(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        // Each step picks its function and message word g; for example i = 17 gives g = (85 + 1) %
        // 16 = 6, and i = 33 gives (99 + 5) % 16 = 8.
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const uint32_t next = b + RotateLeft(a + f + kSine[i] + x[g], kShift[i]);
        // The four registers rotate one place per step, and the new value goes to b.
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Adding back the block's starting state makes the result depend on the chain value as well as
    // on the block.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

QByteArray LowBytes(const QString& text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = char(text.at(i).unicode() & 0xFF);
    return bytes;
}

} // namespace

void Md5Init(Md5Context& ctx)
{
    ctx.State[0] = 0x67452301;
    ctx.State[1] = 0xefcdab89;
    ctx.State[2] = 0x98badcfe;
    ctx.State[3] = 0x10325476;
    ctx.Count[0] = ctx.Count[1] = 0;
    std::memset(ctx.Buffer, 0, sizeof ctx.Buffer);
}

void Md5Update(Md5Context& ctx, const uint8_t* input, size_t length)
{
    if (length == 0)
        return;
    // This is the number of bytes already in Buffer: the bit count over 8, mod 64. After 70 bytes
    // Count[0] is 560, which gives 6.
    size_t index = (ctx.Count[0] >> 3) & 0x3F;
    // Bit count: length * 8, carried into the high word (64-bit arithmetic).
    const uint64_t bits = (uint64_t(ctx.Count[1]) << 32 | ctx.Count[0]) + uint64_t(length) * 8u;
    ctx.Count[0] = uint32_t(bits);
    ctx.Count[1] = uint32_t(bits >> 32);

    const size_t room = 64 - index;
    size_t i = 0;
    // With index 6 and 100 new bytes, 58 bytes fill the buffer for one Transform, the loop runs no
    // whole block, and the last 42 bytes go to the start of Buffer.
    if (length >= room) {
        std::memcpy(ctx.Buffer + index, input, room);
        Transform(ctx.State, ctx.Buffer);
        for (i = room; i + 63 < length; i += 64)
            Transform(ctx.State, input + i);
        index = 0;
    }
    std::memcpy(ctx.Buffer + index, input + i, length - i);
}

void Md5Final(Md5Context& ctx, uint8_t digest[16])
{
    uint8_t bits[8];
    // The length is captured before padding, because the padding Update below adds to Count.
    WriteLE(bits, ctx.Count[0]);
    WriteLE(bits + 4, ctx.Count[1]);
    const size_t index = (ctx.Count[0] >> 3) & 0x3F;
    // Padding brings the length to 56 mod 64, which leaves 8 bytes for the count: index 0 pads 56
    // bytes, index 55 pads 1, and index 56 pads a whole 64.
    const size_t padLength = index < 56 ? 56 - index : 120 - index;
    static const uint8_t padding[64] = {0x80};
    Md5Update(ctx, padding, padLength);
    Md5Update(ctx, bits, 8);
    for (int i = 0; i < 4; ++i)
        WriteLE(digest + 4 * i, ctx.State[i]);
    // The wiped context must go through Md5Init again before it is reused.
    std::memset(&ctx, 0, sizeof ctx);
}

void Md5Bytes(uint8_t digest[16], const QString& text)
{
    const QByteArray bytes = LowBytes(text);
    Md5Context ctx;
    Md5Init(ctx);
    Md5Update(ctx, reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    Md5Final(ctx, digest);
}

QString Md5Text(const QString& text)
{
    uint8_t digest[16];
    Md5Bytes(digest, text);
    QStringList parts;
    for (uint8_t b : digest)
        parts << QString::asprintf("%02x", unsigned(b));
    return parts.join(QLatin1Char('-'));
}
