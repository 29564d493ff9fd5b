#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/core/DesBlockCipher.h"

namespace tamsik {

// Enciphers the passwords of password-protected subscriptions for feeds.xml and deciphers them when
// a feed is fetched or its properties are shown. The callers' key text is the password key prefix
// (an installation setting) followed by the feed key's digits, but only the first 8 characters of
// a key text reach the cipher: every password is in fact enciphered under the first 8 characters
// of the prefix. Passwords already stored depend on this, so it must stay so.
//
// A text is wrapped in a record (a random first block, its length, the text, zero padding to whole
// blocks), enciphered with DES in CBC mode from a zero vector, and carried as Base64. Texts are
// UTF-8 here and Windows-1252 in the record, the form earlier installations stored.
//
// The instance keeps the last key between calls: an empty key argument uses it. One instance serves
// the whole program, on the UI thread only; calls must not overlap.
class clsDES {
public:
    clsDES();

    // The record enciphered under `Key`, in Base64 when `OutputIn64` is true, else one character
    // per byte through the code page.
    [[nodiscard]] std::string EncryptString(std::string_view Text, std::string_view Key, bool OutputIn64);
    // The plaintext of a record. A wrong key or damaged text gives garbage (the whole deciphered
    // record), never an error.
    [[nodiscard]] std::string DecryptString(std::string_view Text, std::string_view Key, bool IsTextIn64);

    // `byteArray` becomes the enciphered record. An empty `Key` keeps the key set before.
    void EncryptByte(std::vector<std::uint8_t>& byteArray, std::string_view Key);
    // `byteArray` becomes the plaintext, or stays the whole deciphered record when its size
    // descriptor does not fit. Only whole blocks are deciphered: a trailing partial block, which
    // only damaged data has, stays as it is.
    void DecryptByte(std::vector<std::uint8_t>& byteArray, std::string_view Key);

    // Sets the key text; the key schedule runs only when it differs from the current one.
    void Key(std::string_view New_Value);

    std::string Encode64(std::string_view sInput) const;
    std::string Decode64(std::string_view sInput) const;
    std::string EncodeArray64(std::span<const std::uint8_t> bytInput) const;
    std::vector<std::uint8_t> DecodeArray64(std::string_view sInput) const;

private:
    std::uint32_t RandomNumber();

    std::string m_sKey;
    DesBlockCipher m_cCipher; // an empty key text stands for eight zero bytes, as at creation
    std::mt19937 m_cRandom;
};

} // namespace tamsik
