/*
 * Encodes names and values byte by byte and adds '=' and '&' raw afterwards, so that those
 * characters inside a value cannot be taken for separators.
 */
#include "sync/core/FormEncoding.h"

namespace tamsik {
namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

} // namespace

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        // Unsigned, or a non-ASCII byte could shift to a negative index: 0xC3 gives 12 and 3,
        // hence "%C3".
        const auto byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0f];
        }
    }
    return encoded;
}

std::string FormEncode(const FormFields& fields) {
    std::string encoded;
    for (const auto& [name, value] : fields) {
        // Each pair adds at least '=', so only the first finds this empty.
        if (!encoded.empty()) {
            encoded += '&';
        }
        encoded += PercentEncode(name);
        encoded += '=';
        encoded += PercentEncode(value);
    }
    return encoded;
}

} // namespace tamsik
