/*
 * Builds an enciphered record from a text and takes it apart again, in place in one byte vector.
 * The string methods convert the character set and Base64 around EncryptByte and DecryptByte,
 * which set the key if one is given and then chain the blocks. Key text, key schedule and random
 * engine stay in the instance, so a call with an empty key depends on the last call that named
 * one. DecryptByte finds the text only through the length that EncryptByte put into the header, so
 * both must agree on the offsets.
 */
#include "support/core/clsDES.h"

#include <algorithm>
#include <array>

#include "support/core/Base64.h"
#include "support/core/CodePage.h"

namespace tamsik {
namespace {

constexpr std::size_t kBlockSize = DesBlockCipher::kBlockSize;
// Bytes 0 to 7 are random, 8 to 11 hold the text length, and the text starts at 12.
constexpr std::size_t kSizeOffset = 8;
constexpr std::size_t kTextOffset = 12;
// A record is 12 header bytes, the text and 0 to 7 bytes of padding: anything else is not one.
constexpr std::size_t kLargestOverhead = kTextOffset + kBlockSize - 1;

std::mt19937 SeededEngine() {
    std::random_device device;
    // Several device values are mixed into the engine's large state instead of a single 32-bit
    // seed.
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937(seed);
}

// Low byte first whatever the machine's own order: 300 becomes 2C 01 00 00.
void StoreLittleEndian32(std::uint32_t value, std::span<std::uint8_t, 4> bytes) {
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(value);
        value >>= 8;
    }
}

std::uint32_t LoadLittleEndian32(std::span<const std::uint8_t, 4> bytes) {
    std::uint32_t value = 0;
    // Runs from the last byte to the first. The test comes before the decrement, so the unsigned
    // index never wraps inside the loop.
    for (std::size_t i = bytes.size(); i-- > 0;) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

std::vector<std::uint8_t> ToBytes(std::string_view text) {
    return {text.begin(), text.end()};
}

std::string ToText(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

} // namespace

clsDES::clsDES()
    : m_cRandom(SeededEngine()) {
}

std::string clsDES::EncryptString(std::string_view Text, std::string_view Key, bool OutputIn64) {
    // Converted before the record is built, so the stored length counts Windows-1252 bytes, not
    // UTF-8 ones.
    std::vector<std::uint8_t> bytes = ToBytes(Utf8ToWindows1252(Text));
    EncryptByte(bytes, Key);
    return OutputIn64 ? EncodeArray64(bytes) : Windows1252ToUtf8(ToText(bytes));
}

std::string clsDES::DecryptString(std::string_view Text, std::string_view Key, bool IsTextIn64) {
    // IsTextIn64 must match the OutputIn64 the text was enciphered with.
    std::vector<std::uint8_t> bytes = IsTextIn64 ? DecodeArray64(Text) : ToBytes(Utf8ToWindows1252(Text));
    DecryptByte(bytes, Key);
    return Windows1252ToUtf8(ToText(bytes));
}

void clsDES::EncryptByte(std::vector<std::uint8_t>& byteArray, std::string_view Key) {
    if (!Key.empty()) {
        // The parameter hides the method of the same name, hence the explicit this.
        this->Key(Key);
    }
    const std::size_t textLength = byteArray.size();
    // Rounds up to whole blocks: 5 text bytes need 17, so the record has 24; 4 text bytes fill 16
    // exactly; an empty text also takes 16.
    const std::size_t recordLength = (kTextOffset + textLength + kBlockSize - 1) / kBlockSize * kBlockSize;
    // Growing fills the padding with zeros; the text then moves up behind the header.
    byteArray.resize(recordLength);
    // Taken after the resize, which may move the storage. The copy runs backwards because the
    // ranges overlap once the text is longer than 12 bytes.
    const auto text = byteArray.begin();
    std::copy_backward(text, text + static_cast<std::ptrdiff_t>(textLength),
                       text + static_cast<std::ptrdiff_t>(kTextOffset + textLength));
    const std::span<std::uint8_t> record(byteArray);
    // The header overwrites the place where the text began, so it is written only after the move.
    StoreLittleEndian32(RandomNumber(), record.subspan<0, 4>());
    StoreLittleEndian32(RandomNumber(), record.subspan<4, 4>());
    StoreLittleEndian32(static_cast<std::uint32_t>(textLength), record.subspan<kSizeOffset, 4>());

    // The zero vector leaves the first block as it is. Its random bytes then spread through the
    // chaining, so equal texts under one key give different records.
    std::array<std::uint8_t, kBlockSize> previous{};
    for (std::size_t offset = 0; offset < recordLength; offset += kBlockSize) {
        const DesBlockCipher::Block block = record.subspan(offset).first<kBlockSize>();
        std::transform(block.begin(), block.end(), previous.begin(), block.begin(),
                       [](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(a ^ b); });
        m_cCipher.EncryptBlock(block);
        std::copy(block.begin(), block.end(), previous.begin());
    }
}

void clsDES::DecryptByte(std::vector<std::uint8_t>& byteArray, std::string_view Key) {
    if (!Key.empty()) {
        this->Key(Key);
    }
    const std::span<std::uint8_t> record(byteArray);
    const std::size_t wholeBlocks = record.size() / kBlockSize * kBlockSize;
    std::array<std::uint8_t, kBlockSize> previous{};
    for (std::size_t offset = 0; offset < wholeBlocks; offset += kBlockSize) {
        const DesBlockCipher::Block block = record.subspan(offset).first<kBlockSize>();
        // The enciphered block is saved before it is deciphered in place, because the next block
        // is combined with it.
        std::array<std::uint8_t, kBlockSize> enciphered{};
        std::copy(block.begin(), block.end(), enciphered.begin());
        m_cCipher.DecryptBlock(block);
        std::transform(block.begin(), block.end(), previous.begin(), block.begin(),
                       [](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(a ^ b); });
        previous = enciphered;
    }

    // A wrong key or foreign data gives a size that does not fit; the caller then gets the whole
    // deciphered record back, as stored passwords have always behaved.
    if (record.size() < kTextOffset) {
        return;
    }
    const std::uint32_t textLength = LoadLittleEndian32(record.subspan<kSizeOffset, 4>());
    // The first test keeps the second subtraction from wrapping. A record of 24 bytes accepts
    // lengths 5 to 12: with 4, the overhead would be 20, above the limit of 19.
    if (textLength > record.size() - kTextOffset || record.size() - textLength > kLargestOverhead) {
        return;
    }
    const auto text = byteArray.begin() + static_cast<std::ptrdiff_t>(kTextOffset);
    // The text moves down, so a forward copy is right despite the overlap; the resize then drops
    // header and padding.
    std::copy(text, text + static_cast<std::ptrdiff_t>(textLength), byteArray.begin());
    byteArray.resize(textLength);
}

void clsDES::Key(std::string_view New_Value) {
    // The whole text is compared, so a change after the eighth character runs the schedule again
    // with the same key bytes.
    if (New_Value == m_sKey) {
        return;
    }
    m_sKey = New_Value;
    // Only the first 8 characters count; a shorter key is filled up with zero bytes.
    const std::string bytes = Utf8ToWindows1252(New_Value);
    // The eight bytes are counted after the conversion; "abc" gives 61 62 63 and five zeros.
    std::array<std::uint8_t, DesBlockCipher::kBlockSize> key{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), key.size()), key.begin());
    m_cCipher.SetKey(key);
}

// Encoding only: neither this nor Decode64 uses the key.
std::string clsDES::Encode64(std::string_view sInput) const {
    return EncodeBase64(ToBytes(Utf8ToWindows1252(sInput)));
}

std::string clsDES::Decode64(std::string_view sInput) const {
    return Windows1252ToUtf8(ToText(DecodeBase64(sInput)));
}

std::string clsDES::EncodeArray64(std::span<const std::uint8_t> bytInput) const {
    return EncodeBase64(bytInput);
}

std::vector<std::uint8_t> clsDES::DecodeArray64(std::string_view sInput) const {
    return DecodeBase64(sInput);
}

std::uint32_t clsDES::RandomNumber() {
    return std::uniform_int_distribution<std::uint32_t>(0, 2147483647)(m_cRandom);
}

} // namespace tamsik
