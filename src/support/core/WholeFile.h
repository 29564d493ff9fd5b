#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tamsik {

// Writes `bytes` into `path` whole or not at all: the bytes go into a new file in the same
// directory, which is flushed to the disk and then renamed over `path`. A crash or a full disk
// leaves either the old file or the new one, never a mixture. On failure `error` (when given)
// receives the system's reason and the old file is untouched. The temporary files that saves of
// the same file killed midway left behind are removed first.
[[nodiscard]] bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes,
                                  std::string* error = nullptr);

// As WriteWholeFile, but the file ends up readable and writable by its owner alone (mode 0600 on
// POSIX systems), whatever mode it had: for files that hold enciphered passwords. The temporary
// file has that mode from its creation, so the bytes are never readable by others, not even
// before the rename.
[[nodiscard]] bool WriteWholeFileForOwner(const std::filesystem::path& path, std::string_view bytes,
                                          std::string* error = nullptr);

// The file's bytes, or nothing when it cannot be read.
[[nodiscard]] std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

} // namespace tamsik
