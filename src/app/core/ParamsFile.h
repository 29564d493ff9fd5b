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

// The key the mail password is enciphered under in params.xml: the installation's password key
// prefix followed by "mails". Like every key text, only its first 8 characters reach the cipher.
std::string MailPasswordKey(std::string_view passwordKeyPrefix);
// The key of the synchronisation password: the prefix followed by "sync", cut to 8 characters
// by the cipher the same way.
std::string SyncPasswordKey(std::string_view passwordKeyPrefix);

// Reads params.xml, creating it from the built-in document when it does not exist. Nothing
// when the file cannot be created or parsed, when a required element or attribute is missing,
// or when a value does not convert; the file is then left as it was and the program must end.
// The mail password is deciphered under `MailPasswordKey(passwordKeyPrefix)`, the sync password
// under `SyncPasswordKey(passwordKeyPrefix)`; a password that does not decipher reads as none.
[[nodiscard]] std::optional<Settings> LoadParams(const std::filesystem::path& paramsFile,
                                                 std::string_view defaultSoundPath,
                                                 std::string_view passwordKeyPrefix);

// Writes `settings` into the params.xml on disk, keeping whatever else the file holds and
// creating the elements and attributes it lacks; the mail password is enciphered under
// `MailPasswordKey(passwordKeyPrefix)`, the sync password under `SyncPasswordKey`. The `sync`
// element is there only while `settings.syncAccount` is. False, with the file untouched, when the file cannot
// be read or parsed as a settings file or the new file cannot be written. The file, created or rewritten, is
// readable by its owner alone: it holds the enciphered password.
[[nodiscard]] bool SaveParams(const std::filesystem::path& paramsFile, const Settings& settings,
                              std::string_view passwordKeyPrefix);

// The same under the built-in password key prefix, for an installation that keeps the default.
[[nodiscard]] std::optional<Settings> LoadParams(const std::filesystem::path& paramsFile,
                                                 std::string_view defaultSoundPath);
[[nodiscard]] bool SaveParams(const std::filesystem::path& paramsFile, const Settings& settings);

} // namespace tamsik
