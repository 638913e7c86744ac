#pragma once
#include <QString>

#include <cstddef>
#include <cstdint>

// The MD5 message digest (RFC 1321), our own implementation. Used by the developer test
// window; nothing stores or compares MD5 values.

struct Md5Context {
    uint32_t State[4];    // A, B, C, D
    uint32_t Count[2];    // message length in bits, low word first
    uint8_t Buffer[64];   // the bytes of the block being filled
};

// Sets the four state words to their initial values and the bit count to 0.
void Md5Init(Md5Context& ctx);
// Adds `length` bytes of `input` to the message.
void Md5Update(Md5Context& ctx, const uint8_t* input, size_t length);
// Pads the message, writes the 16-byte digest to `digest` and clears the context.
void Md5Final(Md5Context& ctx, uint8_t digest[16]);

// The digest of a text, one byte per UTF-16 code unit (its low 8 bits: ASCII text gives
// the usual bytes, other characters lose their high byte).
void Md5Bytes(uint8_t digest[16], const QString& text);
// The same digest as 16 two-digit lowercase hex numbers joined by "-" (47 characters).
QString Md5Text(const QString& text);
