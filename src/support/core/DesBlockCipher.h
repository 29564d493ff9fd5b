#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tamsik {

// The Data Encryption Standard block cipher of FIPS 46-3, one 8-byte block at a time. DES is long
// broken (a 56-bit key); it is here only because stored passwords were enciphered with it. Bit 1 of
// a block or key is the most significant bit of its first byte.
class DesBlockCipher {
public:
    static constexpr std::size_t kBlockSize = 8;
    using Block = std::span<std::uint8_t, kBlockSize>;
    using KeyBytes = std::span<const std::uint8_t, kBlockSize>;

    // All round keys zero, which is what a key of eight zero bytes gives.
    DesBlockCipher() = default;
    explicit DesBlockCipher(KeyBytes key) { SetKey(key); }

    // The low bit of each byte is the standard's parity bit: it is dropped unchecked.
    void SetKey(KeyBytes key);

    void EncryptBlock(Block block) const;
    void DecryptBlock(Block block) const;

private:
    void Crypt(Block block, bool decrypt) const;

    std::array<std::uint64_t, 16> m_roundKeys{}; // 48 bits each, in the low bits
};

} // namespace tamsik
