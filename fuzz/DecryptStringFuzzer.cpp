// Enciphered passwords from feeds.xml and params.xml, which a damaged or hand-edited file can turn
// into anything. The input is a flag byte (its low bit: the text is Base64), the key up to the
// first line feed, and the text. Deciphering never fails; a text enciphered under a key
// deciphers under it to itself, as far as Windows-1252 can hold it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/core/CodePage.h"
#include "support/core/clsDES.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tamsik;
    if (size == 0) {
        return 0;
    }
    const bool base64 = (data[0] & 1U) != 0;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t lineFeed = rest.find('\n');
    const std::string_view key =
        lineFeed == std::string_view::npos ? std::string_view() : rest.substr(0, lineFeed);
    const std::string_view text = lineFeed == std::string_view::npos ? rest : rest.substr(lineFeed + 1);

    static clsDES cipher;
    // Any text is a valid outcome; only a crash or a sanitizer report is a finding.
    (void)cipher.DecryptString(text, key, base64);
    (void)cipher.DecryptString(text, std::string_view(), !base64);

    const std::string representable = Windows1252ToUtf8(Utf8ToWindows1252(text));
    if (cipher.DecryptString(cipher.EncryptString(text, key, base64), key, base64) != representable) {
        std::abort();
    }
    return 0;
}
