#pragma once
#include <QByteArray>
#include <QString>

// Stored-text cipher: DES (FIPS 46) in ECB mode, and the "triplet" rendering of cipher
// bytes as groups of three decimal digits (each byte as a signed 8-bit value plus 256,
// so every group lies in 128..383).

// The built-in 8-byte key, used until SetEncryptKey installs the key from the settings.
inline constexpr char kDefaultEncryptKey[] = "Vd7kQ2pX";

// DES in ECB mode. Keeps no state between calls; bits are taken most significant first.
class DES {
public:
    // Runs DES-ECB over `length` bytes of `in` into `out` under the 8-byte `key`.
    // Mode 0 enciphers, any other mode deciphers. Returns 1 when it ran, 0 when it did
    // nothing: a null pointer, a length of 0 or less, or deciphering a length that is
    // not a multiple of 8. Enciphering completes a last partial block with zero bytes,
    // so `out` must have room for `length` rounded up to the next multiple of 8.
    // `in` and `out` may be the same buffer.
    int Run(const unsigned char* in, unsigned char* out, int length, const unsigned char* key,
            int mode);

private:
    using SubKeys = unsigned char[16][48];

    static void BytesToBits(const unsigned char* bytes, int byteCount, unsigned char* bits);
    static void BitsToBytes(const unsigned char* bits, int bitCount, unsigned char* bytes);
    static void MakeSubKeys(const unsigned char* key, SubKeys& subKeys);
    static void CipherFunction(const unsigned char* r, const unsigned char* subKey,
                               unsigned char* out);
    static void RunBlock(const unsigned char* in, unsigned char* out, const SubKeys& subKeys,
                         bool decipher);
};

// The triplet text of `count` bytes: 3 * count digits, no separators (empty for 0).
QString BytesToTriplets(const unsigned char* bytes, int count);

// Reads `count` groups of three characters from the start of `text`, each a decimal
// number whose low 8 bits become the next byte, then stores a zero byte after them
// (`out` needs count + 1 bytes). Returns false, with `out` holding only a zero byte,
// when the text is too short or a group is not three decimal digits.
bool TripletsToBytes(unsigned char* out, int count, const QString& text);

// Enciphers the text's code page 936 bytes (zero-padded to whole blocks) under the
// current key and returns their triplet text; the empty text stays empty.
QString EncryptText(const QString& text);

// True when EncryptText keeps the text whole: every character has a code page 936
// byte form and none is a zero character (which would end the text when it is read
// back). Stored passwords are refused rather than stored altered when this is false.
bool IsStorableText(const QString& text);

// Reverses EncryptText. Characters beyond the last whole group are ignored; a text that
// is not a well-formed triplet text of whole blocks gives the empty text. Never throws.
QString DecryptText(const QString& text);

// The process-wide 8-byte key of EncryptText and DecryptText. SetEncryptKey throws
// std::invalid_argument for a key that is not exactly 8 bytes.
void SetEncryptKey(const QByteArray& key8);
QByteArray GetEncryptKey();
