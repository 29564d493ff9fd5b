/*
 * Checks DesBlockCipher against a table of published key, plaintext and ciphertext triples, and
 * against OpenSSL on pseudo-random input. The cipher changes its eight-byte block in place, so a
 * test that goes both ways either decrypts the block it has just encrypted or resets it first. The
 * table pins exact results, while the random comparison reaches keys and blocks the table lacks.
 */
#include "support/core/DesBlockCipher.h"

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
// OpenSSL is the reference the cipher is checked against; its DES interface is a deprecated one.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

namespace tamsik {
namespace {

using Bytes8 = std::array<std::uint8_t, 8>;

// Reads two digits per byte, first pair first: "133457799BBCDFF1" gives 0x13, 0x34, 0x57 and so
// on. The text should hold exactly 16 hexadecimal digits, since whatever follows the 16th is
// ignored without an error.
Bytes8 FromHex(std::string_view hex) {
    Bytes8 bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(std::stoul(std::string(hex.substr(2 * i, 2)), nullptr, 16));
    }
    return bytes;
}

struct KnownAnswer {
    const char* what;
    const char* key;
    const char* plaintext;
    const char* ciphertext;
};

// FIPS 46-3 worked example, NIST SP 800-17 known-answer rows, and two classic published pairs.
constexpr KnownAnswer kKnownAnswers[] = {
    {"worked example", "133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"worked example, parity bits flipped", "123556789ABDDEF0", "0123456789ABCDEF", "85E813540F0AB405"},
    {"Now is t", "0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"enciphers to zero", "0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
    {"variable plaintext, bit 1", "0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"variable plaintext, bit 2", "0101010101010101", "4000000000000000", "DD7F121CA5015619"},
    {"variable plaintext, bit 3", "0101010101010101", "2000000000000000", "2E8653104F3834EA"},
    {"variable plaintext, bit 64", "0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
    {"variable plaintext, zero key", "0000000000000000", "8000000000000000", "95F8A5E5DD31D900"},
    {"variable key, bit 1", "8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"variable key, bit 2", "4001010101010101", "0000000000000000", "0EEC1487DD8C26D5"},
    {"variable key, bit 3", "2001010101010101", "0000000000000000", "7AD16FFB79C45926"},
    {"variable key, bit 63", "0101010101010102", "0000000000000000", "869EFD7F9F265A09"},
    {"permutation, row 1", "1046913489980131", "0000000000000000", "88D55E54F54C97B4"},
    {"permutation, row 2", "1007103489988020", "0000000000000000", "0C0CC00C83EA48FD"},
    {"substitution, row 1", "7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
    {"substitution, row 2", "0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271"},
};

TEST(DesBlockCipher, EnciphersAndDeciphersThePublishedKnownAnswers) {
    for (const KnownAnswer& row : kKnownAnswers) {
        SCOPED_TRACE(row.what);
        // DES ignores the lowest bit of each key byte, so the first two rows, whose keys begin
        // with 0x13 and 0x12, must give the same ciphertext.
        const DesBlockCipher cipher(FromHex(row.key));
        Bytes8 block = FromHex(row.plaintext);
        cipher.EncryptBlock(block);
        EXPECT_EQ(block, FromHex(row.ciphertext));
        // Starts from the computed ciphertext, not the table's, so after a wrong encryption this
        // only shows whether the two directions undo each other.
        cipher.DecryptBlock(block);
        EXPECT_EQ(block, FromHex(row.plaintext));
    }
}

// The expected value is that of the zero key row in the table, so a cipher is usable before any
// SetKey.
TEST(DesBlockCipher, ADefaultCipherActsAsTheAllZeroKey) {
    const DesBlockCipher cipher;
    Bytes8 block = FromHex("8000000000000000");
    cipher.EncryptBlock(block);
    EXPECT_EQ(block, FromHex("95F8A5E5DD31D900"));
}

TEST(DesBlockCipher, AgreesWithOpenSslOnRandomKeysAndBlocksBothWays) {
    std::mt19937 random(20240611);
    // The distribution draws unsigned values because the standard does not allow an eight-bit type
    // there.
    std::uniform_int_distribution<unsigned> byteValue(0, 255);
    const auto randomBytes = [&] {
        Bytes8 bytes{};
        for (std::uint8_t& byte : bytes) {
            byte = static_cast<std::uint8_t>(byteValue(random));
        }
        return bytes;
    };
    // One object re-keyed every time: a new key must replace the whole schedule.
    DesBlockCipher cipher;
    for (int i = 0; i < 300; ++i) {
        const Bytes8 key = randomBytes();
        const Bytes8 input = randomBytes();
        cipher.SetKey(key);
        DES_cblock opensslKey;
        std::copy(key.begin(), key.end(), opensslKey);
        DES_key_schedule schedule;
        // Random keys rarely have the odd parity that DES_set_key_checked demands, so the
        // unchecked call takes them as they are.
        DES_set_key_unchecked(&opensslKey, &schedule);

        DES_cblock in;
        DES_cblock expected;
        std::copy(input.begin(), input.end(), in);

        Bytes8 block = input;
        cipher.EncryptBlock(block);
        DES_ecb_encrypt(&in, &expected, &schedule, DES_ENCRYPT);
        ASSERT_TRUE(std::equal(block.begin(), block.end(), expected)) << "encrypting, iteration " << i;

        // Decrypts the raw input, not the ciphertext from above, so an error shared by both
        // directions cannot cancel out.
        block = input;
        cipher.DecryptBlock(block);
        DES_ecb_encrypt(&in, &expected, &schedule, DES_DECRYPT);
        ASSERT_TRUE(std::equal(block.begin(), block.end(), expected)) << "decrypting, iteration " << i;
    }
}

} // namespace
} // namespace tamsik
