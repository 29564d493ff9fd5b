#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

// Most loaders under test read files, not bytes, and the feed document saves to one: each such
// file is in this process's own directory under the temporary directory (point TMPDIR at a
// memory file system to keep the disk out of it). Workers of one run are separate processes, so
// they never share a file. The directory goes when the process ends through exit; libFuzzer ends
// some runs without it, so scripts/fuzz.sh gives each run a temporary directory of its own and
// removes it afterwards.
namespace tamsik::fuzz {

inline const std::filesystem::path& ScratchDirectory() {
    static const std::filesystem::path directory = [] {
        std::filesystem::path made =
            std::filesystem::temp_directory_path() / ("tamsik-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchDirectory(), ignored);
        });
        return made;
    }();
    return directory;
}

// `name` in the scratch directory, holding exactly `size` bytes from `data`.
inline std::filesystem::path WriteScratchFile(const std::string& name, const std::uint8_t* data,
                                              std::size_t size) {
    const std::filesystem::path path = ScratchDirectory() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        std::abort(); // the harness itself failed: no input may be blamed for it
    }
    return path;
}

} // namespace tamsik::fuzz
