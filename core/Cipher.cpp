/*
 * Implements single-key DES over 8-byte blocks, each block enciphered on its own with the same
 * subkeys, and wraps it into a text cipher. EncryptText encodes a string as GBK, pads it with zero
 * bytes to whole blocks, enciphers it under the process-wide key and writes each cipher byte as
 * three decimal digits. DecryptText reverses each step and stops at the first zero byte. The key
 * lives in one static array that SetEncryptKey replaces and every later call uses. IsStorableText
 * tells whether a string survives that round trip unchanged.
 */
#include "core/Cipher.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// DES tables, 1-based bit positions as published in FIPS 46.

const unsigned char kInitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7,
};

const unsigned char kFinalPermutation[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25,
};

const unsigned char kExpansion[48] = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,
    8,  9,  10, 11, 12, 13, 12, 13, 14, 15, 16, 17,
    16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25,
    24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1,
};

const unsigned char kPermutation[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25,
};

const unsigned char kPermutedChoice1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4,
};

const unsigned char kPermutedChoice2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
    23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32,
};

const unsigned char kKeyShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

const unsigned char kSBoxes[8][4][16] = {
    {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
     {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
     {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
     {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
    {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
     {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
     {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
     {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
    {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
     {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
     {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
     {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
    {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
     {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
     {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
     {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
    {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
     {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
     {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
     {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
    {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
     {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
     {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
     {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
    {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
     {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
     {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
     {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
    {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
     {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
     {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
     {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}},
};

// out[i] = in[table[i] - 1] for i < n.
void Permute(const unsigned char* in, unsigned char* out, const unsigned char* table, int n)
{
    // Tables hold 1-based positions, hence the minus one. n is the output length, so a table can
    // shrink its input (56 bits in, 48 out for kPermutedChoice2) or grow it (32 in, 48 out for
    // kExpansion).
    for (int i = 0; i < n; ++i)
        out[i] = in[table[i] - 1];
}

// Rotates a 28-bit half left by `count` places.
void RotateLeft(unsigned char* half, int count)
{
    // first holds the bits that wrap round, so count must not exceed 2.
    unsigned char first[2];
    std::memcpy(first, half, count);
    // memmove, since source and destination overlap within the half.
    std::memmove(half, half + count, 28 - count);
    std::memcpy(half + 28 - count, first, count);
}

std::array<unsigned char, 8>& CurrentKey()
{
    // One key for the whole process, filled from kDefaultEncryptKey on first use. SetEncryptKey
    // overwrites it in place, so every later cipher call uses the new key.
    static std::array<unsigned char, 8> key = [] {
        std::array<unsigned char, 8> k{};
        std::memcpy(k.data(), kDefaultEncryptKey, 8);
        return k;
    }();
    return key;
}

// Parses `count` groups of three decimal digits from the start of `text` into `out`.
// With `strict`, only values 128..383 (the ones a byte can give) are accepted.
bool ParseTriplets(unsigned char* out, int count, const QString& text, bool strict)
{
    // Text may be longer than count triplets; characters after them are not read.
    if (count < 0 || text.size() < qsizetype(count) * 3)
        return false;
    for (int i = 0; i < count; ++i) {
        int value = 0;
        for (int j = 0; j < 3; ++j) {
            const char16_t c = text.at(i * 3 + j).unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        // BytesToTriplets writes each signed byte plus 256, which lies in 128..383, so strict mode
        // rejects anything it cannot have written. Masking then restores the byte: 255 gives 0xFF
        // and 261 gives 5.
        if (strict && (value < 128 || value > 383))
            return false;
        out[i] = static_cast<unsigned char>(value & 0xFF);
    }
    return true;
}

} // namespace

// ---- DES ----------------------------------------------------------------------------

void DES::BytesToBits(const unsigned char* bytes, int byteCount, unsigned char* bits)
{
    // Most significant bit first: byte 0x80 gives bits 1,0,0,0,0,0,0,0.
    for (int i = 0; i < byteCount * 8; ++i)
        bits[i] = (bytes[i / 8] >> (7 - i % 8)) & 1;
}

void DES::BitsToBytes(const unsigned char* bits, int bitCount, unsigned char* bytes)
{
    // Cleared first because the loop below only ORs bits in.
    std::memset(bytes, 0, (bitCount + 7) / 8);
    for (int i = 0; i < bitCount; ++i)
        bytes[i / 8] |= static_cast<unsigned char>(bits[i] << (7 - i % 8));
}

void DES::MakeSubKeys(const unsigned char* key, SubKeys& subKeys)
{
    unsigned char keyBits[64];
    BytesToBits(key, 8, keyBits);
    // Permuted choice 1 drops the parity bits (every eighth bit) and splits the rest
    // into the halves C (cd[0..27]) and D (cd[28..55]).
    unsigned char cd[56];
    Permute(keyBits, cd, kPermutedChoice1, 56);
    // Each round rotates C and D by that round's shift and picks the round's 48-bit subkey from
    // the rotated 56 bits; the rotations accumulate from round to round.
    for (int round = 0; round < 16; ++round) {
        RotateLeft(cd, kKeyShifts[round]);
        RotateLeft(cd + 28, kKeyShifts[round]);
        Permute(cd, subKeys[round], kPermutedChoice2, 48);
    }
}

void DES::CipherFunction(const unsigned char* r, const unsigned char* subKey, unsigned char* out)
{
    unsigned char expanded[48];
    Permute(r, expanded, kExpansion, 48);
    for (int i = 0; i < 48; ++i)
        expanded[i] ^= subKey[i];

    unsigned char substituted[32];
    for (int box = 0; box < 8; ++box) {
        const unsigned char* six = expanded + box * 6;
        // Row from the outer two of the six bits, column from the inner four: bits 1,0,1,1,0,1
        // give row 3 and column 6.
        const int row = (six[0] << 1) | six[5];
        const int column = (six[1] << 3) | (six[2] << 2) | (six[3] << 1) | six[4];
        const unsigned char value = kSBoxes[box][row][column];
        // Each S-box gives four bits, most significant first, so the eight boxes fill 32 bits.
        for (int j = 0; j < 4; ++j)
            substituted[box * 4 + j] = (value >> (3 - j)) & 1;
    }
    Permute(substituted, out, kPermutation, 32);
}

void DES::RunBlock(const unsigned char* in, unsigned char* out, const SubKeys& subKeys,
                   bool decipher)
{
    unsigned char bits[64];
    BytesToBits(in, 8, bits);
    unsigned char lr[64];  // L = lr[0..31], R = lr[32..63]
    Permute(bits, lr, kInitialPermutation, 64);

    unsigned char* l = lr;
    unsigned char* r = lr + 32;
    unsigned char f[32];
    for (int round = 0; round < 16; ++round) {
        // Deciphering runs the same steps with the subkeys in reverse order.
        const unsigned char* subKey = subKeys[decipher ? 15 - round : round];
        CipherFunction(r, subKey, f);
        // L' = R, R' = L xor f(R, K): keep R in place as the new L by swapping roles.
        for (int i = 0; i < 32; ++i)
            l[i] ^= f[i];
        std::swap(l, r);
    }
    // After the last round the halves are not exchanged: the pre-output is R16 L16.
    unsigned char preOutput[64];
    std::memcpy(preOutput, r, 32);
    std::memcpy(preOutput + 32, l, 32);
    Permute(preOutput, bits, kFinalPermutation, 64);
    BitsToBytes(bits, 64, out);
}

int DES::Run(const unsigned char* in, unsigned char* out, int length, const unsigned char* key,
             int mode)
{
    if (!in || !out || !key || length <= 0)
        return 0;
    // Any nonzero mode deciphers.
    const bool decipher = mode != 0;
    // Ciphertext must be whole blocks; plaintext need not be.
    if (decipher && length % 8 != 0)
        return 0;

    SubKeys subKeys;
    MakeSubKeys(key, subKeys);

    const int wholeBlocks = length / 8;
    unsigned char block[8];
    for (int b = 0; b < wholeBlocks; ++b) {
        std::memcpy(block, in + b * 8, 8);
        RunBlock(block, out + b * 8, subKeys, decipher);
    }
    const int rest = length % 8;
    // A trailing partial block is padded with zeros and still written as 8 bytes, so out needs
    // room for length rounded up to a multiple of 8: length 10 writes 16 bytes.
    if (rest != 0) {
        std::memset(block, 0, 8);
        std::memcpy(block, in + wholeBlocks * 8, rest);
        RunBlock(block, out + wholeBlocks * 8, subKeys, decipher);
    }
    // Returns 1 on success, and 0 on a null pointer, a non-positive length or ciphertext that is
    // not whole blocks.
    return 1;
}

// ---- Triplet text ---------------------------------------------------------------------

QString BytesToTriplets(const unsigned char* bytes, int count)
{
    QString text;
    if (!bytes || count <= 0)
        return text;
    text.reserve(qsizetype(count) * 3);
    for (int i = 0; i < count; ++i) {
        // Through signed char every byte lands in 128..383, always three digits: 0x05 gives 261,
        // 0x80 gives 128 and 0xFF gives 255.
        const int value = static_cast<signed char>(bytes[i]) + 256;
        text += QString::number(value);
    }
    return text;
}

bool TripletsToBytes(unsigned char* out, int count, const QString& text)
{
    // out needs count + 1 bytes, since a zero is written after the bytes; on failure only out[0]
    // is zeroed.
    if (!out || count < 0)
        return false;
    if (!ParseTriplets(out, count, text, false)) {
        out[0] = 0;
        return false;
    }
    out[count] = 0;
    return true;
}

// ---- Text operations ------------------------------------------------------------------

QString EncryptText(const QString& text)
{
    QStringEncoder encoder("GBK");
    QByteArray bytes = encoder.encode(text);
    // Text that encodes to no bytes gives empty text, not a cipher of zero blocks.
    if (bytes.isEmpty())
        return QString();
    // Zero-padded to whole blocks: 5 bytes become 8 and 9 become 16, and each byte then becomes
    // three digits, so 9 bytes give 48 characters.
    const qsizetype padded = (bytes.size() + 7) / 8 * 8;
    bytes.append(QByteArray(padded - bytes.size(), '\0'));

    std::vector<unsigned char> cipher(padded);
    DES des;
    des.Run(reinterpret_cast<const unsigned char*>(bytes.constData()), cipher.data(),
            int(padded), CurrentKey().data(), 0);
    return BytesToTriplets(cipher.data(), int(padded));
}

bool IsStorableText(const QString& text)
{
    // DecryptText stops at the first zero byte, so a NUL would cut the text short.
    if (text.contains(QChar(0)))
        return false;
    QStringEncoder encoder("GBK");
    const QByteArray bytes = encoder.encode(text);
    // A character GBK cannot encode, or one whose decoding differs, would not come back unchanged.
    if (encoder.hasError())
        return false;
    QStringDecoder decoder("GBK");
    return QString(decoder.decode(bytes)) == text;
}

QString DecryptText(const QString& text)
{
    const qsizetype count = text.size() / 3;
    // Each byte is three characters and ciphertext is whole blocks, so 24 characters give 8 bytes;
    // any other count, or more than 1 << 24 bytes, gives empty text.
    if (count == 0 || count % 8 != 0 || count > (1 << 24))
        return QString();

    std::vector<unsigned char> cipher(count + 1);
    // Strict parsing rejects any triplet BytesToTriplets could not have written.
    if (!ParseTriplets(cipher.data(), int(count), text, true))
        return QString();

    std::vector<unsigned char> plain(count);
    DES des;
    if (des.Run(cipher.data(), plain.data(), int(count), CurrentKey().data(), 1) != 1)
        return QString();

    qsizetype length = 0;
    // The zero padding EncryptText added is cut at the first zero byte.
    while (length < count && plain[length] != 0)
        ++length;
    QStringDecoder decoder("GBK");
    return decoder.decode(QByteArrayView(reinterpret_cast<const char*>(plain.data()), length));
}

// ---- Key ------------------------------------------------------------------------------

void SetEncryptKey(const QByteArray& key8)
{
    // Exactly 8 bytes, as DES::Run reads 8 key bytes; any other size throws and leaves the key
    // unchanged.
    if (key8.size() != 8)
        throw std::invalid_argument("the cipher key must be exactly 8 bytes");
    std::memcpy(CurrentKey().data(), key8.constData(), 8);
}

QByteArray GetEncryptKey()
{
    // A copy, so changing it does not touch the key in use.
    return QByteArray(reinterpret_cast<const char*>(CurrentKey().data()), 8);
}
