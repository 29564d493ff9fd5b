/*
 * Keeps a subscription's site picture and the record of its last fetch attempt as neighbouring
 * files, named by the subscription's key. The functions that read, write or delete check the key
 * before they touch the disk; SitePicturePath only builds a path and leaves that check to its
 * caller. Picture and record are written by separate calls, so one can exist without the other. No
 * state is held in memory: each call looks at the files again.
 */
#include "subscriptions/core/SitePictureFiles.h"

#include <charconv>
#include <cstdint>
#include <system_error>

#include "subscriptions/core/SubscriptionKeys.h"
#include "support/core/WholeFile.h"
#include "support/core/Xml.h"

namespace tamsik {
namespace {

constexpr std::string_view kRecordElement = "sitepicture";

std::filesystem::path RecordPath(const std::filesystem::path& dataDirectory, std::string_view key) {
    return dataDirectory / "feeds" / (std::string(key) + ".picture.xml");
}

// A key from anywhere but the tree could name a file outside the feeds directory.
bool IsKey(std::string_view key) {
    return ParseFeedKey(key).has_value();
}

// Success means that the file is absent afterwards, so one that was never there counts as removed:
// remove sets no error for it. Failures arrive as error codes, not exceptions. When exists itself
// fails it returns false, and the result then rests on remove's code alone.
bool RemoveFile(const std::filesystem::path& path) {
    std::error_code code;
    std::filesystem::remove(path, code);
    std::error_code ignored;
    return !code && !std::filesystem::exists(path, ignored);
}

} // namespace

std::filesystem::path SitePicturePath(const std::filesystem::path& dataDirectory, std::string_view key,
                                      SitePictureFormat format) {
    return dataDirectory / "feeds" /
           (std::string(key) + (format == SitePictureFormat::Ico ? ".ico" : ".png"));
}

std::optional<std::filesystem::path> StoredSitePicture(const std::filesystem::path& dataDirectory,
                                                       std::string_view key) {
    if (!IsKey(key)) {
        return std::nullopt;
    }
    // The order matters when both forms are on disk: the .ico file is returned.
    for (const SitePictureFormat format : {SitePictureFormat::Ico, SitePictureFormat::Png}) {
        std::filesystem::path path = SitePicturePath(dataDirectory, key, format);
        std::error_code ignored;
        if (std::filesystem::is_regular_file(path, ignored)) {
            return path;
        }
    }
    return std::nullopt;
}

bool WriteSitePicture(const std::filesystem::path& dataDirectory, std::string_view key,
                      SitePictureFormat format, std::string_view bytes) {
    if (!IsKey(key) || !WriteWholeFileForOwner(SitePicturePath(dataDirectory, key, format), bytes)) {
        return false;
    }
    const SitePictureFormat other =
        format == SitePictureFormat::Ico ? SitePictureFormat::Png : SitePictureFormat::Ico;
    // The other form goes only after the new one is written, so a failed write leaves the old
    // picture in place. A failure here does not change the result, since the new bytes are stored
    // by then.
    static_cast<void>(RemoveFile(SitePicturePath(dataDirectory, key, other)));
    return true;
}

std::optional<SitePictureRecord> ReadSitePictureRecord(const std::filesystem::path& dataDirectory,
                                                       std::string_view key) {
    if (!IsKey(key)) {
        return std::nullopt;
    }
    const std::optional<std::string> bytes = ReadWholeFile(RecordPath(dataDirectory, key));
    if (!bytes) {
        return std::nullopt;
    }
    const XmlDocPtr doc = ParseXml(*bytes);
    xmlNode* root = doc ? RootElement(doc.get(), kRecordElement) : nullptr;
    const std::optional<std::string> attempted =
        root != nullptr ? Attribute(root, "attempted") : std::nullopt;
    if (!attempted) {
        return std::nullopt;
    }
    std::int64_t seconds = 0;
    const auto [end, error] =
        std::from_chars(attempted->data(), attempted->data() + attempted->size(), seconds);
    // The whole value must be one number: "123x" stops at the x and is refused, as are an empty
    // value and one too large for 64 bits.
    if (error != std::errc() || end != attempted->data() + attempted->size()) {
        return std::nullopt;
    }
    // Only the time is required; an address or validator missing from the record reads as empty.
    return SitePictureRecord{std::chrono::sys_seconds(std::chrono::seconds(seconds)),
                             Attribute(root, "address").value_or(""), Attribute(root, "etag").value_or(""),
                             Attribute(root, "lastmodified").value_or("")};
}

bool WriteSitePictureRecord(const std::filesystem::path& dataDirectory, std::string_view key,
                            const SitePictureRecord& record) {
    if (!IsKey(key)) {
        return false;
    }
    // Seconds since 1970 in UTC: the week does not depend on the time zone or the locale.
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + std::string(kRecordElement) +
                             " attempted=\"" + std::to_string(record.attempted.time_since_epoch().count()) +
                             "\" address=\"" + EscapeXmlAttribute(record.address) + "\" etag=\"" +
                             EscapeXmlAttribute(record.entityTag) + "\" lastmodified=\"" +
                             EscapeXmlAttribute(record.lastModified) + "\"/>\n";
    return WriteWholeFileForOwner(RecordPath(dataDirectory, key), text);
}

bool DeleteSitePicture(const std::filesystem::path& dataDirectory, std::string_view key) {
    if (!IsKey(key)) {
        return false;
    }
    bool gone = true;
    for (const std::filesystem::path& path :
         {SitePicturePath(dataDirectory, key, SitePictureFormat::Ico),
          SitePicturePath(dataDirectory, key, SitePictureFormat::Png), RecordPath(dataDirectory, key)}) {
        // RemoveFile stands left of && so that it runs for each path; the other way round, the
        // first failure would keep the remaining files from being tried.
        gone = RemoveFile(path) && gone;
    }
    return gone;
}

} // namespace tamsik
