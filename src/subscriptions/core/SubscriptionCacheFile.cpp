/*
 * Creates a subscription's cache file, from a download or as a channel without items, and deletes
 * it again. These operations refuse a key that ParseFeedKey does not accept before they touch the
 * disk, and take their path from CacheFilePath, which makes no check of its own.
 */
#include "subscriptions/core/SubscriptionCacheFile.h"

#include <optional>
#include <string>
#include <system_error>

#include "subscriptions/core/SubscriptionKeys.h"
#include "support/core/WholeFile.h"
#include "support/core/Xml.h"

namespace tamsik {

std::filesystem::path CacheFilePath(const std::filesystem::path& dataDirectory, std::string_view key) {
    return dataDirectory / "feeds" / (std::string(key) + ".xml");
}

bool CopyIntoCacheFile(const std::filesystem::path& downloadedFeed,
                       const std::filesystem::path& dataDirectory, std::string_view key) {
    if (!ParseFeedKey(key)) {
        return false;
    }
    // The download is read whole before the target is written, so an unreadable download leaves an
    // existing cache file as it was.
    const std::optional<std::string> bytes = ReadWholeFile(downloadedFeed);
    return bytes && WriteWholeFileForOwner(CacheFilePath(dataDirectory, key), *bytes);
}

bool CreateEmptyCacheFile(const std::filesystem::path& dataDirectory, std::string_view key,
                          std::string_view title, std::string_view link) {
    if (!ParseFeedKey(key)) {
        return false;
    }
    // Title and link go into markup as text, so they are escaped: a bare & in "A & B" would make
    // the file ill-formed XML.
    const std::string bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\">\n"
                              "  <channel>\n    <title>" +
                              EscapeXmlText(title) + "</title>\n    <link>" + EscapeXmlText(link) +
                              "</link>\n    <description></description>\n  </channel>\n</rss>\n";
    return WriteWholeFileForOwner(CacheFilePath(dataDirectory, key), bytes);
}

bool DeleteCacheFile(const std::filesystem::path& dataDirectory, std::string_view key) {
    // A key from anywhere but the tree could name a file outside the feeds directory.
    if (!ParseFeedKey(key)) {
        return false;
    }
    const std::filesystem::path path = CacheFilePath(dataDirectory, key);
    std::error_code ignored;
    // Where read-only files cannot be deleted (Windows), the mark goes first.
    std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ignored);
    std::error_code code;
    std::filesystem::remove(path, code);
    // remove sets no error for a missing file, so a second deletion succeeds too. A failed
    // permission change was ignored because this check decides the result.
    return !code && !std::filesystem::exists(path, ignored);
}

} // namespace tamsik
