/*
 * Tests of the DES block routine and of the text cipher built on it. DES::Run is checked against a
 * table of key, plaintext and ciphertext rows in both directions, then on repeated, partial and
 * in-place blocks, and on refused arguments, which must leave the output untouched.
 * BytesToTriplets and TripletsToBytes turn bytes into three-digit decimal groups and back.
 * EncryptText and DecryptText join code page 936 bytes, DES under a process-wide key and these
 * groups. SetUp saves the key and TearDown restores it, so a test that changes the key does not
 * affect the others.
 */
#include "core/Cipher.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Builds raw bytes from a hex literal, two digits per byte; for example "0102" gives the bytes
// 0x01 and 0x02.
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// Gives the unsigned view DES::Run takes; the pointer stays valid only while `bytes` lives and is
// not changed.
const unsigned char* U(const QByteArray& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

// Restores the process-wide key after each test.
class CipherTest : public ::testing::Test {
protected:
    // Any test may call SetEncryptKey; TearDown puts the saved key back, so later tests see the
    // same key.
    void SetUp() override { m_savedKey = GetEncryptKey(); }
    void TearDown() override { SetEncryptKey(m_savedKey); }

private:
    QByteArray m_savedKey;
};

// One known-answer row: key, plaintext and ciphertext, each eight bytes written as sixteen hex
// digits.
struct KnownAnswer {
    const char* key;
    const char* plain;
    const char* cipher;
};

// Published DES known answers (FIPS 46 worked example, NIST SP 800-17 tables).
const KnownAnswer kKnownAnswers[] = {
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    // variable plaintext
    {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
    {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
    // variable key
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"4001010101010101", "0000000000000000", "0EEC1487DD8C26D5"},
    {"0101010101010102", "0000000000000000", "869EFD7F9F265A09"},
    // permutation operation
    {"1046913489980131", "0000000000000000", "88D55E54F54C97B4"},
    {"1007103489988020", "0000000000000000", "0C0CC00C83EA48FD"},
    // substitution tables
    {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271"},
    {"07A1133E4A0B2686", "0248D43806F67172", "868EBB51CAB4599A"},
    {"3849674C2602319E", "51454B582DDF440A", "7178876E01F19B2A"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "AF37FB421F8C4095"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "86A560F10EC6D85B"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "0CD3DA020021DC09"},
    {"43297FAD38E373FE", "762514B829BF486A", "EA676B2CB7DB2B7A"},
    {"07A7137045DA2A16", "3BDD119049372802", "DFD64A815CAF1A0F"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "5C513C9C4886C088"},
    {"37D06BB516CB7546", "164D5E404F275232", "0A2AEEAE3FF4AB77"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "EF1BF03E5DFA575A"},
    {"584023641ABA6176", "004BD6EF09176062", "88BF0DB6D70DEE56"},
    {"025816164629B007", "480D39006EE762F2", "A1F9915541020B56"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "6FBF1CAFCFFD0556"},
    {"4FB05E1515AB73A7", "072D43A077075292", "2F22E49BAB7CA1AC"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "5A6B612CC26CCE4A"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "5F4C038ED12B2E41"},
    {"1C587F1C13924FEF", "305532286D6F295A", "63FAC0D034D9F793"},
};

TEST_F(CipherTest, DesMatchesPublishedKnownAnswersBothWays)
{
    DES des;
    for (const KnownAnswer& kat : kKnownAnswers) {
        SCOPED_TRACE(kat.key);
        const QByteArray key = Hex(kat.key), plain = Hex(kat.plain), cipher = Hex(kat.cipher);
        unsigned char out[8] = {};
        // The last argument selects the direction, 0 to encipher and 1 to decipher; Run returns 1
        // when it ran.
        ASSERT_EQ(des.Run(U(plain), out, 8, U(key), 0), 1);
        // Compared as upper-case hex, so a mismatch prints readable digits rather than raw bytes.
        EXPECT_EQ(QByteArray(reinterpret_cast<char*>(out), 8).toHex().toUpper(),
                  cipher.toHex().toUpper());
        ASSERT_EQ(des.Run(U(cipher), out, 8, U(key), 1), 1);
        EXPECT_EQ(QByteArray(reinterpret_cast<char*>(out), 8), plain);
    }
}

TEST_F(CipherTest, DesRunsBlocksIndependentlyAndPadsTheLastOne)
{
    DES des;
    const QByteArray key = Hex("133457799BBCDFF1");
    // ECB: the same block twice gives the same cipher block twice.
    const QByteArray twice = Hex("0123456789ABCDEF0123456789ABCDEF");
    unsigned char out[16] = {};
    ASSERT_EQ(des.Run(U(twice), out, 16, U(key), 0), 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(out), 16).toHex().toUpper(),
              QByteArray("85E813540F0AB40585E813540F0AB405"));

    // A partial last block is completed with zero bytes.
    const QByteArray partial = Hex("0123456789ABCDEF0102");
    const QByteArray padded = Hex("0123456789ABCDEF0102000000000000");
    // Run with a length of 10 still writes two whole blocks, so both outputs need 16 bytes.
    unsigned char fromPartial[16] = {};
    unsigned char fromPadded[16] = {};
    ASSERT_EQ(des.Run(U(partial), fromPartial, 10, U(key), 0), 1);
    ASSERT_EQ(des.Run(U(padded), fromPadded, 16, U(key), 0), 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(fromPartial), 16),
              QByteArray(reinterpret_cast<char*>(fromPadded), 16));

    // In place, and the parity bits of the key make no difference.
    unsigned char buffer[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    // Differs from the key above only in the lowest bit of each byte, the bit DES ignores.
    const QByteArray keyOtherParity = Hex("123556789ABDDEF0");
    ASSERT_EQ(des.Run(buffer, buffer, 8, U(keyOtherParity), 0), 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buffer), 8), Hex("85E813540F0AB405"));
}

TEST_F(CipherTest, DesRefusesWhatItCannotRun)
{
    DES des;
    const QByteArray key = Hex("133457799BBCDFF1");
    const QByteArray in(16, '\x11');
    unsigned char out[16];
    // The 0xAA fill makes any byte written by a refused call show up in the loop at the end.
    std::fill(std::begin(out), std::end(out), 0xAA);
    EXPECT_EQ(des.Run(nullptr, out, 8, U(key), 0), 0);
    EXPECT_EQ(des.Run(U(in), nullptr, 8, U(key), 0), 0);
    EXPECT_EQ(des.Run(U(in), out, 8, nullptr, 0), 0);
    // Zero and negative lengths are refused in either direction.
    EXPECT_EQ(des.Run(U(in), out, 0, U(key), 0), 0);
    EXPECT_EQ(des.Run(U(in), out, -8, U(key), 1), 0);
    EXPECT_EQ(des.Run(U(in), out, 12, U(key), 1), 0);  // deciphering needs whole blocks
    for (unsigned char b : out)
        EXPECT_EQ(b, 0xAA);
}

TEST_F(CipherTest, TripletsRenderEachByteAsThreeDigits)
{
    const unsigned char bytes[] = {0x00, 0x7F, 0x80, 0xFF};
    // Bytes below 0x80 are written with 256 added and the others as they are: 0x00 gives 256 and
    // 0x7F (127) gives 383, while 0x80 and 0xFF stay 128 and 255.
    EXPECT_EQ(BytesToTriplets(bytes, 4), QStringLiteral("256383128255"));
    EXPECT_EQ(BytesToTriplets(bytes, 0), QString());

    unsigned char back[5] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    // `back` holds one byte more than asked for; the expected value shows a zero written after the
    // four bytes.
    ASSERT_TRUE(TripletsToBytes(back, 4, QStringLiteral("256383128255")));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(back), 5), Hex("007F80FF00"));

    // Only the requested groups are read; the low 8 bits of each number are kept.
    unsigned char two[3] = {0xAA, 0xAA, 0xAA};
    // Only the groups 300 and 001 are read, so the trailing "xyz" never fails the call; 300 keeps
    // its low 8 bits, which is 44.
    ASSERT_TRUE(TripletsToBytes(two, 2, QStringLiteral("300001xyz")));
    EXPECT_EQ(two[0], 300 & 0xFF);
    EXPECT_EQ(two[1], 1);
    EXPECT_EQ(two[2], 0);
}

TEST_F(CipherTest, TripletsToBytesReportsGroupsThatAreNotNumbers)
{
    // A letter, a space, a minus sign, a full-width digit, and a text holding only two of the four
    // groups asked for.
    for (const QString& text : {QStringLiteral("25638x128255"), QStringLiteral("256 83128255"),
                                QStringLiteral("256-83128255"), QStringLiteral("256383１28255"),
                                QStringLiteral("256383")}) {
        SCOPED_TRACE(text.toStdString());
        unsigned char out[5] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
        EXPECT_FALSE(TripletsToBytes(out, 4, text));
        // On failure the first byte is still set to zero, so the buffer reads as an empty result.
        EXPECT_EQ(out[0], 0);
    }
}

TEST_F(CipherTest, EncryptTextPadsToWholeBlocksOfCodePage936Bytes)
{
    struct Case {
        QString text;
        int digits;
    };
    // Three digits per byte and eight bytes per block give 24 digits per block. Nine bytes need
    // two blocks, so 48 digits.
    const Case cases[] = {
        {QString(), 0},
        {QStringLiteral("a"), 24},
        {QStringLiteral("abcdefgh"), 24},      // exactly one block, no extra zero block
        {QStringLiteral("abcdefghi"), 48},
        {QStringLiteral("管理员密"), 24},      // four Chinese characters = 8 bytes
        {QStringLiteral("管理员密码"), 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString cipher = EncryptText(c.text);
        EXPECT_EQ(cipher.size(), c.digits);
        for (const QChar ch : cipher)
            EXPECT_TRUE(ch >= u'0' && ch <= u'9');
        // The round trip shows the zero padding of the last block is dropped again.
        EXPECT_EQ(DecryptText(cipher), c.text);
    }
}

TEST_F(CipherTest, EncryptTextGivesStableValuesUnderAKey)
{
    // Values stored by earlier runs (and the shipped database) must keep deciphering.
    EXPECT_EQ(QByteArray(kDefaultEncryptKey), QByteArray("Vd7kQ2pX"));
    // These expected digits are fixed values under a fixed key; any change in encoding, padding or
    // triplet form shows up here.
    SetEncryptKey(QByteArray(kDefaultEncryptKey, 8));
    EXPECT_EQ(EncryptText(QStringLiteral("管理员")), QStringLiteral("305366283226364315158270"));
    EXPECT_EQ(EncryptText(QStringLiteral("abc12345")), QStringLiteral("246317286255302133254372"));
    EXPECT_EQ(DecryptText(QStringLiteral("272190212186161281318239222311257285354369311143")),
              QStringLiteral("Vendrel 进销存 9"));

    // A second key checks one whole block both ways with no padding.
    SetEncryptKey(Hex("0123456789ABCDEF"));
    EXPECT_EQ(EncryptText(QStringLiteral("Now is t")), QStringLiteral("319164270138152333328277"));
    EXPECT_EQ(DecryptText(QStringLiteral("319164270138152333328277")), QStringLiteral("Now is t"));
}

TEST_F(CipherTest, DecryptTextToleratesWhatStoredFieldsHold)
{
    // Three Chinese characters take two bytes each, and "123" takes three, so nine bytes would
    // need two blocks. Only 24 digits are asserted here, so the test relies on this size.
    const QString cipher = EncryptText(QStringLiteral("密码123"));
    ASSERT_EQ(cipher.size(), 24);
    // Trailing characters after the whole groups are ignored: 25 or 26 characters still read as
    // eight groups.
    EXPECT_EQ(DecryptText(cipher + QStringLiteral("9")), QStringLiteral("密码123"));
    EXPECT_EQ(DecryptText(cipher + QStringLiteral("xy")), QStringLiteral("密码123"));
    // Texts shorter than one three-digit group decrypt to empty.
    for (const QString& shortText : {QString(), QStringLiteral("0"), QStringLiteral("25")})
        EXPECT_EQ(DecryptText(shortText), QString());

    // Everything behind a zero byte disappears.
    const QString withZero = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    // The zero byte ends the text when it is decrypted, so "cd" is lost even though it was
    // enciphered.
    EXPECT_EQ(DecryptText(EncryptText(withZero)), QStringLiteral("ab"));
}

TEST_F(CipherTest, DecryptTextOfMalformedTripletsIsEmpty)
{
    const QString good = EncryptText(QStringLiteral("secret"));
    ASSERT_EQ(good.size(), 24);
    QString nonDigit = good;
    nonDigit[4] = u'a';
    QString below = good;
    // Valid groups run from 128 to 383, so 127 and 384 are each just outside the range.
    below.replace(0, 3, QStringLiteral("127"));
    QString above = good;
    above.replace(21, 3, QStringLiteral("384"));
    // Each case must give an empty string: a bad digit, a group out of range, a text too short for
    // a group, a byte count that is not a multiple of eight, and full-width digits.
    const QString cases[] = {
        nonDigit,
        below,
        above,
        QStringLiteral("abc"),
        good.left(21),               // 7 bytes: not a whole block
        good + good.left(3),         // 9 bytes
        QString(24, QChar(u'１')),   // digits, but not ASCII ones
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        // A malformed input gives an empty string rather than an exception.
        EXPECT_NO_THROW(EXPECT_EQ(DecryptText(text), QString()));
    }
}

TEST_F(CipherTest, KeyIsProcessWideAndMustBeEightBytes)
{
    SetEncryptKey(QByteArray(kDefaultEncryptKey, 8));
    const QString underDefault = EncryptText(QStringLiteral("口令"));
    SetEncryptKey(QByteArray("12345678"));
    EXPECT_EQ(GetEncryptKey(), QByteArray("12345678"));
    const QString underOther = EncryptText(QStringLiteral("口令"));
    EXPECT_NE(underOther, underDefault);
    EXPECT_EQ(DecryptText(underOther), QStringLiteral("口令"));
    // Deciphering with a different key than the one used to encipher must not give back the
    // original text.
    EXPECT_NE(DecryptText(underDefault), QStringLiteral("口令"));

    // Keys of seven or nine bytes throw, and the key set before stays in force.
    EXPECT_THROW(SetEncryptKey(QByteArray("1234567")), std::invalid_argument);
    EXPECT_THROW(SetEncryptKey(QByteArray("123456789")), std::invalid_argument);
    EXPECT_EQ(GetEncryptKey(), QByteArray("12345678"));
}

} // namespace
