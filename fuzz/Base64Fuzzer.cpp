// Stored passwords in Base64, which users edit by hand. Decoding takes any text; bytes encoded
// and decoded again come back unchanged, line breaks and all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "support/core/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tamsik;
    const std::vector<std::uint8_t> decoded =
        DecodeBase64(std::string_view(reinterpret_cast<const char*>(data), size));
    if (decoded.size() > size) {
        std::abort();
    }
    const std::span<const std::uint8_t> bytes(data, size);
    if (DecodeBase64(EncodeBase64(bytes)) != std::vector<std::uint8_t>(bytes.begin(), bytes.end())) {
        std::abort();
    }
    return 0;
}
