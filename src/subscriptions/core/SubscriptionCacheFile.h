#pragma once

#include <filesystem>
#include <string_view>

namespace tamsik {

// feeds/<key>.xml in the data directory: the subscription's items as they accumulate.
std::filesystem::path CacheFilePath(const std::filesystem::path& dataDirectory, std::string_view key);

// A new subscription's cache file starts as a copy of the feed just downloaded (tmp.xml), in
// place of any file of that name, readable by the user alone like feeds.xml. False when the
// downloaded file cannot be read, the copy cannot be written or `key` is no feed key.
[[nodiscard]] bool CopyIntoCacheFile(const std::filesystem::path& downloadedFeed,
                                     const std::filesystem::path& dataDirectory, std::string_view key);

// A cache file holding a channel with `title` and `link` and no item yet, for a subscription
// whose items come from elsewhere than its address (the synchronisation account's). False when it
// cannot be written or `key` is no feed key.
[[nodiscard]] bool CreateEmptyCacheFile(const std::filesystem::path& dataDirectory, std::string_view key,
                                        std::string_view title, std::string_view link);

// Deletes a deleted subscription's cache file, also when it is read-only. True when no such
// file is left, also when there was none; false for a text that is no feed key.
[[nodiscard]] bool DeleteCacheFile(const std::filesystem::path& dataDirectory, std::string_view key);

} // namespace tamsik
