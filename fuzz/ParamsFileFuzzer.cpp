// params.xml as a user may have edited it by hand, or a crash of some other program left it. A
// file that loads is one the program runs on and writes back at shutdown; what it writes must
// load again, or the next start would end at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "ScratchFile.h"
#include "app/core/ParamsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tamsik;
    const std::filesystem::path path = fuzz::WriteScratchFile("params.xml", data, size);
    const std::optional<Settings> settings = LoadParams(path, "/sons/nouveau.wav");
    if (!settings) {
        return 0;
    }
    if (!SaveParams(path, *settings) || !LoadParams(path, "/sons/nouveau.wav")) {
        std::abort();
    }
    return 0;
}
