#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tamsik {

// What the last attempt to fetch a subscription's site picture left, kept in
// feeds/<key>.picture.xml so that the week between attempts is counted across runs.
struct SitePictureRecord {
    std::chrono::sys_seconds attempted{};
    // The icon address the picture stored came from, and the validators its answer gave; empty
    // when there were none. They are sent back only to that address.
    std::string address;
    std::string entityTag;
    std::string lastModified;

    bool operator==(const SitePictureRecord&) const = default;
};

// The two forms a picture is kept in, by what its bytes are.
enum class SitePictureFormat { Ico, Png };

// feeds/<key>.ico or feeds/<key>.png in the data directory.
std::filesystem::path SitePicturePath(const std::filesystem::path& dataDirectory, std::string_view key,
                                      SitePictureFormat format);

// The subscription's stored picture, or nothing.
std::optional<std::filesystem::path> StoredSitePicture(const std::filesystem::path& dataDirectory,
                                                       std::string_view key);

// Files are written whole, readable by the user alone like everything in the data directory.

// Replaces the subscription's picture by `bytes`, written whole, and drops a picture of the other
// form. False when it could not be written or `key` is no feed key; the old picture then stays.
[[nodiscard]] bool WriteSitePicture(const std::filesystem::path& dataDirectory, std::string_view key,
                                    SitePictureFormat format, std::string_view bytes);

// Nothing when there is no record or it cannot be read: the picture is then due.
std::optional<SitePictureRecord> ReadSitePictureRecord(const std::filesystem::path& dataDirectory,
                                                       std::string_view key);
[[nodiscard]] bool WriteSitePictureRecord(const std::filesystem::path& dataDirectory, std::string_view key,
                                          const SitePictureRecord& record);

// A deleted subscription's picture and record go with it. True when none of them is left.
[[nodiscard]] bool DeleteSitePicture(const std::filesystem::path& dataDirectory, std::string_view key);

} // namespace tamsik
