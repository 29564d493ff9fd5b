#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/Settings.h"

namespace tamsik {

// The document a missing params.xml is created with. `soundPath` is the notification sound
// installed in the data directory.
std::string BuiltInParamsDocument(std::string_view soundPath);

// Reads params.xml, creating it from the built-in document when it does not exist. Nothing
// when the file cannot be created or parsed, when a required element or attribute is missing,
// or when a value does not convert; the file is then left as it was and the program must end.
std::optional<Settings> LoadParams(const std::filesystem::path& paramsFile,
                                   std::string_view defaultSoundPath);

// Writes `settings` into the params.xml on disk, keeping whatever else the file holds and
// creating the elements and attributes it lacks. False, with the file untouched, when the file
// cannot be read or parsed as a settings file or the new file cannot be written.
[[nodiscard]] bool SaveParams(const std::filesystem::path& paramsFile, const Settings& settings);

} // namespace tamsik
