/*
 * Checks the records clsDES writes and reads, with OpenSSL's DES as the independent second
 * opinion. A record is eight random bytes, the text's size in four bytes with the lowest first,
 * the text in Windows-1252, and zeros up to a whole block of eight. Some tests decipher with
 * OpenSslCbc what clsDES wrote and look at its parts; others encipher a PlainRecord and give it to
 * clsDES, which allows sizes that it would not write itself. An object keeps its key from call to
 * call, so tests that do not study this pass a key each time.
 */
#include "support/core/clsDES.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
// OpenSSL is the reference the records are checked against; its DES interface is a deprecated one.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

#include "support/core/Base64.h"
#include "support/core/CodePage.h"

namespace tamsik {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The default password key prefix and a feed key.
const std::string kPasswordKey = "##K8-Tr61" + std::string("12");
// What reaches the cipher of it.
constexpr std::string_view kCipherKey = "##K8-Tr6";

Bytes ToBytes(std::string_view text) {
    return {text.begin(), text.end()};
}

std::string ToText(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

// DES in CBC mode from a zero vector over whole blocks, by OpenSSL; the key is zero-filled to 8 bytes.
Bytes OpenSslCbc(const Bytes& input, std::string_view windows1252Key, int direction) {
    DES_cblock key = {};
    std::copy_n(windows1252Key.begin(), std::min<std::size_t>(8, windows1252Key.size()), key);
    DES_key_schedule schedule;
    // The unchecked form takes any eight bytes. The checked one refuses keys without odd parity
    // and weak keys, and keys made from text seldom have the right parity.
    DES_set_key_unchecked(&key, &schedule);
    // DES_ncbc_encrypt overwrites the vector with the last cipher block, so each call needs its
    // own zeroed one.
    DES_cblock vector = {};
    Bytes output(input.size());
    // The input has to be whole blocks, because the output has no room for a last block filled up
    // to eight bytes.
    DES_ncbc_encrypt(input.data(), output.data(), static_cast<long>(input.size()), &schedule, &vector,
                     direction);
    return output;
}

// A record as it is before enciphering: fixed bytes where the random numbers go, the size
// descriptor, then letters.
Bytes PlainRecord(std::size_t length, std::uint32_t sizeDescriptor) {
    // `length` must be at least 12, since the size descriptor is written to bytes 8 to 11 whatever
    // the length.
    Bytes record(length);
    for (std::size_t i = 0; i < length; ++i) {
        // Bytes 0 to 7 become 0xA0 to 0xA7 and the letters start with 'a' at byte 12. For bytes 8
        // to 11 the unsigned i - 12 wraps round, which does not matter because the next loop
        // overwrites them.
        record[i] = static_cast<std::uint8_t>(i < 8 ? 0xA0 + i : 'a' + (i - 12) % 26);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        // Lowest byte first: 0x80000004 is stored as 04 00 00 80.
        record[8 + i] = static_cast<std::uint8_t>(sizeDescriptor >> (8 * i));
    }
    return record;
}

Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t to) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
            bytes.begin() + static_cast<std::ptrdiff_t>(to)};
}

Bytes Joined(Bytes front, const Bytes& back) {
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

TEST(clsDES, EnciphersTheTextInARecordOfWholeBlocksUnderTheFirstEightKeyCharacters) {
    struct Row {
        std::string text;
        std::string windows1252;
        std::size_t recordLength;
        std::size_t base64Characters;
    };
    // The record length is 12 plus the size of the text, rounded up to a multiple of 8: 44
    // characters give exactly 56 bytes, 45 give 57 and so 64. Base64 turns each 3 bytes begun into
    // 4 characters, so 56 bytes make 76 and 64 make 88.
    const Row rows[] = {
        {"", "", 16, 24},
        {"abc", "abc", 16, 24},
        {"Noël 20 €", "No\xEBl 20 \x80", 24, 32},
        {std::string(44, 'x'), std::string(44, 'x'), 56, 76},
        {std::string(45, 'x'), std::string(45, 'x'), 64, 88},
    };
    clsDES des;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const std::string base64 = des.EncryptString(row.text, kPasswordKey, true);
        // A line holds 76 characters. The 56-byte record fills one exactly and gets no break; the
        // 64-byte one is split by a CR LF, 90 characters in all.
        const bool twoLines = row.base64Characters > 76;
        EXPECT_EQ(base64.size(), row.base64Characters + (twoLines ? 2 : 0));
        EXPECT_EQ(base64.find("\r\n"), twoLines ? std::size_t{76} : std::string::npos);

        const Bytes record = DecodeBase64(base64);
        // Has to stop the test when the length is wrong, as the slices below rely on it.
        ASSERT_EQ(record.size(), row.recordLength);
        const Bytes plain = OpenSslCbc(record, kCipherKey, DES_DECRYPT);
        // Bytes 0 to 3 and 4 to 7 are two numbers with the lowest byte first, so bytes 3 and 7
        // hold the sign bits.
        EXPECT_LT(plain[3], 0x80) << "the random numbers lie in 0..2147483647";
        EXPECT_LT(plain[7], 0x80) << "the random numbers lie in 0..2147483647";
        const std::size_t n = row.windows1252.size();
        // The size counts Windows-1252 bytes: "Noël 20 €" has 9 there but 12 in UTF-8. The other
        // three bytes are zero as long as the texts in the table are shorter than 256.
        EXPECT_EQ(Slice(plain, 8, 12), (Bytes{static_cast<std::uint8_t>(n), 0, 0, 0}));
        EXPECT_EQ(ToText(Slice(plain, 12, 12 + n)), row.windows1252);
        EXPECT_TRUE(std::all_of(plain.begin() + static_cast<std::ptrdiff_t>(12 + n), plain.end(),
                                [](std::uint8_t byte) { return byte == 0; }))
            << "zero padding";
    }
}

TEST(clsDES, TextsInTheCodePageComeBackUnchangedInBothForms) {
    // Covers all 256 byte values, also the few to which Windows-1252 assigns no character; these
    // too must survive the way to UTF-8 and back.
    std::string everyByte;
    for (int value = 0; value < 256; ++value) {
        everyByte.push_back(static_cast<char>(value));
    }
    const std::string texts[] = {
        "",
        "motdepasse",
        "Été à Noël : 20 € — «œuvre» ‘Š’",
        std::string(200, 'p'),
        Windows1252ToUtf8(everyByte),
    };
    for (const bool inBase64 : {true, false}) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(testing::PrintToString(text) + (inBase64 ? " in Base64" : " as text"));
            // Two objects, so that nothing but the enciphered text and the key passes from writer
            // to reader.
            clsDES writer;
            clsDES reader;
            EXPECT_EQ(reader.DecryptString(writer.EncryptString(text, kPasswordKey, inBase64), kPasswordKey,
                                           inBase64),
                      text);
        }
    }
}

// The random bytes fill the first block, and CBC chaining carries their difference into every
// later block.
TEST(clsDES, TwoEncryptionsOfTheSameTextDifferAndBothDecipher) {
    clsDES des;
    const std::string first = des.EncryptString("motdepasse", kPasswordKey, true);
    const std::string second = des.EncryptString("motdepasse", kPasswordKey, true);
    EXPECT_NE(first, second);
    EXPECT_EQ(des.DecryptString(first, kPasswordKey, true), "motdepasse");
    EXPECT_EQ(des.DecryptString(second, kPasswordKey, true), "motdepasse");
}

TEST(clsDES, KeyTextsGivingTheSameCipherKeyAreInterchangeable) {
    struct Row {
        std::string encipherUnder;
        std::string decipherUnder;
        bool interchangeable;
    };
    // DES ignores the lowest bit of each key byte. 'a' and 'c' (0x61 and 0x63) differ in the next
    // bit, so the last row has two different keys. In the two rows before it, a zero filling byte
    // stands against a letter.
    const Row rows[] = {
        {"##K8-Tr6112", "##K8-Tr6134", true},           // equal in the first 8 characters
        {"abcdefgh", "abcdefghijklm", true},            // characters past the eighth do not count
        {"abcdefgh", "`bcdefgi", true},                 // a, h and `, i differ in the parity bit
        {"clé", "clè", true},                           // so do é and è in the code page
        {"abc", std::string("abc\0\0\0\0\0", 8), true}, // short keys are zero-filled
        {"abc", "abcd", false},
        {"abcdefg", "abcdefgh", false},
        {"abcdefgh", "cbcdefgh", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.encipherUnder) + " / " +
                     testing::PrintToString(row.decipherUnder));
        clsDES des;
        const std::string enciphered = des.EncryptString("s3cret!", row.encipherUnder, true);
        // A wrong key raises no error, it only gives another text, so the comparison itself is
        // held against the flag.
        EXPECT_EQ(des.DecryptString(enciphered, row.decipherUnder, true) == "s3cret!", row.interchangeable);
    }
}

TEST(clsDES, APasswordDeciphersOnlyUnderThePrefixItWasStoredWith) {
    clsDES des;
    const std::string stored = des.EncryptString("s3cret", "##K8-Tr61" + std::string("12"), true);
    EXPECT_EQ(des.DecryptString(stored, "##K8-Tr61" + std::string("12"), true), "s3cret");

    // Under another prefix the whole deciphered record comes back as garbage, without an error.
    const std::string garbage = des.DecryptString(stored, "XXK8-Tr61" + std::string("12"), true);
    EXPECT_EQ(garbage, Windows1252ToUtf8(ToText(OpenSslCbc(DecodeBase64(stored), "XXK8-Tr6", DES_DECRYPT))));
    // "s3cret" takes 12 + 6 = 18 bytes, filled up to 24. The garbage is converted back first
    // because its characters can take several bytes each in UTF-8.
    EXPECT_EQ(Utf8ToWindows1252(garbage).size(), 24U);
}

TEST(clsDES, AnEmptyKeyKeepsTheKeySetBefore) {
    clsDES reader;

    clsDES des;
    des.Key(kPasswordKey);
    Bytes bytes = ToBytes("un");
    // The empty key leaves the one set by Key in force. The reader is given that key outright and
    // so shows which one was used.
    des.EncryptByte(bytes, "");
    reader.DecryptByte(bytes, kPasswordKey);
    EXPECT_EQ(ToText(bytes), "un");

    // The key given to the last call stays in force, deciphering included: this call is made for
    // the key it leaves, not for its text.
    static_cast<void>(des.DecryptString("", "autre clé", true));
    const std::string two = des.EncryptString("deux", "", true);
    EXPECT_EQ(reader.DecryptString(two, "autre clé", true), "deux");
    EXPECT_EQ(des.DecryptString(two, "", true), "deux");

    // Before any key is set, the key is eight zero bytes.
    const std::string three = clsDES().EncryptString("trois", "", true);
    EXPECT_EQ(reader.DecryptString(three, std::string(8, '\0'), true), "trois");
    // Setting the empty key text, unlike passing it to a call, replaces the key.
    des.Key("");
    const std::string four = des.EncryptString("quatre", "", true);
    EXPECT_EQ(reader.DecryptString(four, std::string(8, '\0'), true), "quatre");
}

TEST(clsDES, DecipheredBytesAreCutToTheTextOnlyWhenTheSizeDescriptorFits) {
    struct Row {
        std::size_t recordLength;
        std::uint32_t sizeDescriptor;
        bool cut; // the record length less the size lies in 12..19
    };
    // The last three sizes are -1, -2147483644 and -4 when read as signed numbers.
    const Row rows[] = {
        {16, 0, true},           {16, 4, true},           {16, 5, false},  {24, 5, true},
        {24, 4, false},          {64, 52, true},          {64, 53, false}, {16, 0xFFFFFFFF, false},
        {16, 0x80000004, false}, {16, 0xFFFFFFFC, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.recordLength << " bytes, size " << row.sizeDescriptor);
        const Bytes plain = PlainRecord(row.recordLength, row.sizeDescriptor);
        Bytes bytes = OpenSslCbc(plain, kCipherKey, DES_ENCRYPT);
        clsDES().DecryptByte(bytes, kPasswordKey);
        // Between 12 and 19 bytes may be left over: the 12 before the text and up to 7 of padding.
        // So 24 bytes with size 5 are cut (19 left) and with size 4 are not (20 left). The
        // difference alone does not settle it: 16 less a size of -1 is 17, yet that record must
        // stay whole.
        EXPECT_EQ(bytes, row.cut ? Slice(plain, 12, 12 + row.sizeDescriptor) : plain);
    }
}

TEST(clsDES, OnlyWholeBlocksAreDecipheredAndNothingOutsideTheBytesIsTouched) {
    const Bytes record = OpenSslCbc(PlainRecord(16, 100), kCipherKey, DES_ENCRYPT);
    const Bytes firstBlock = Slice(record, 0, 8);
    const Bytes firstBlockDeciphered = Slice(PlainRecord(16, 100), 0, 8);
    // A size of 9 does not fit 16 bytes, where 7 would be left over. With five more bytes behind
    // the record it does, 21 - 9 = 12, and the text then runs from the last four deciphered bytes
    // into the five that were never enciphered.
    const Bytes shortRecord = OpenSslCbc(PlainRecord(16, 9), kCipherKey, DES_ENCRYPT);
    struct Row {
        const char* what;
        Bytes input;
        Bytes expected;
    };
    const Row rows[] = {
        {"empty", {}, {}},
        {"shorter than a block", ToBytes("ABC"), ToBytes("ABC")},
        {"one block: no size descriptor to read", firstBlock, firstBlockDeciphered},
        {"a size of -1 in an undeciphered tail", Joined(firstBlock, {0xFF, 0xFF, 0xFF, 0xFF}),
         Joined(firstBlockDeciphered, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"a size of 0 in an undeciphered tail", Joined(firstBlock, {0, 0, 0, 0}), {}},
        {"a partial block after a record whose size does not fit", Joined(record, ToBytes("WXYZ")),
         Joined(PlainRecord(16, 100), ToBytes("WXYZ"))},
        {"a size reaching into a partial block", Joined(shortRecord, ToBytes("VWXYZ")),
         Joined(Slice(PlainRecord(16, 9), 12, 16), ToBytes("VWXYZ"))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // DecryptByte changes and shortens its argument in place, so it gets a copy of the row's
        // input.
        Bytes bytes = row.input;
        clsDES().DecryptByte(bytes, kPasswordKey);
        EXPECT_EQ(bytes, row.expected);
    }
}

TEST(clsDES, DamagedBase64GivesWhatItsBytesDecipherTo) {
    const Bytes plain = PlainRecord(24, 6);
    const Bytes record = OpenSslCbc(plain, kCipherKey, DES_ENCRYPT);
    const std::string base64 = EncodeBase64(record);
    // 24 bytes give 32 characters with neither "=" nor a line break. The cuts below count on that,
    // as does the row that appends a character.
    ASSERT_EQ(base64.size(), 32U);
    // Each character carries 6 bits, and bits that do not make up a whole byte are dropped: a
    // single "Q" gives nothing, whether alone or after the full record. The undamaged record is
    // cut to 6 bytes, since 24 - 6 = 18 is within the limits.
    const std::pair<std::string, Bytes> rows[] = {
        {"", {}},
        {"====", {}},
        {"\r\n", {}},
        {"Q", {}},
        {"QUJD", ToBytes("ABC")},
        // 22 characters give 16 bytes; the size descriptor 6 does not fit them.
        {base64.substr(0, 22), Slice(plain, 0, 16)},
        // 13 characters give 9 bytes, the first block and one byte as it was.
        {base64.substr(0, 13), Joined(Slice(plain, 0, 8), Slice(record, 8, 9))},
        {base64 + "Q", Slice(plain, 12, 18)},
    };
    for (const auto& [text, expected] : rows) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(clsDES().DecryptString(text, kPasswordKey, true), Windows1252ToUtf8(ToText(expected)));
    }
}

TEST(clsDES, Base64OfTextGoesThroughTheCodePage) {
    const clsDES des;
    EXPECT_EQ(des.Encode64("abc"), "YWJj");
    // The two characters become the bytes E9 and 80 before encoding; their UTF-8 form would have
    // five bytes and a longer Base64 text.
    EXPECT_EQ(des.Encode64("é€"), "6YA=");
    EXPECT_EQ(des.Decode64("6YA="), "é€");
    EXPECT_EQ(des.Encode64(""), "");
    EXPECT_EQ(des.Decode64(""), "");
    // The array forms take and give the bytes as they are, with no conversion between code pages.
    EXPECT_EQ(des.EncodeArray64(Bytes{0xE9, 0x80}), "6YA=");
    EXPECT_EQ(des.DecodeArray64("6YA="), (Bytes{0xE9, 0x80}));
}

} // namespace
} // namespace tamsik
