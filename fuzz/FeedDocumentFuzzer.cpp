// Feed files as downloads and cache files bring them: every format, any encoding, ill-formed or
// hostile. Beyond not crashing, what the updater relies on must hold: a cache file written by
// `save` loads again with the same items, each with the same identity (else the next merge would
// announce old items as new), the same read and deletion marks and the same download date; items
// copied into a document of another format, as a merge does, survive its save too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ScratchFile.h"
#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/FeedXml.h"
#include "support/core/WholeFile.h"
#include "support/core/Xml.h"
#include "support/core/modTimeZone.h"

namespace {

using namespace tamsik;

constexpr std::string_view kRssCache = R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>C</title><item><title>un</title></item></channel></rss>)";
constexpr std::string_view kAtomCache = R"(<?xml version="1.0"?>
<feed xmlns="http://www.w3.org/2005/Atom"><title>C</title><entry><title>un</title></entry></feed>)";

// The line of the broken property goes into the report with the input.
void Require(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "property of line %d broken\n", line);
        std::abort();
    }
}

struct ItemSnapshot {
    std::string identity;
    bool read = false;
    bool deleted = false;
    std::string downloadDate;

    bool operator==(const ItemSnapshot&) const = default;
};

// Everything the list, the pages and the merge read from a document.
std::vector<ItemSnapshot> ReadAll(const FeedDocument& feed) {
    // What is read is not checked here: only a crash or a sanitizer report is a finding.
    FeedImage image;
    (void)feed.image(image);
    std::vector<ItemSnapshot> items;
    for (int i = -1; i <= feed.itemCount(); ++i) {
        const ParsedItem& item = feed.item(i);
        (void)item.title.size();
        (void)item.link.size();
        (void)feed.itemDescription(i).size();
        (void)modTimeZone::ParseFeedDate(item.pubDate);
        (void)(item.source ? item.source->url.size() : 0);
        (void)(item.enclosure ? item.enclosure->url.size() : 0);
        if (i >= 0 && i < feed.itemCount()) {
            items.push_back(
                {feed.itemIdentity(i), feed.itemRead(i), feed.itemDeleted(i), feed.itemDownloadDate(i)});
        }
    }
    return items;
}

// A feed that needed recovery can come out of libxml2 as a tree whose text is no well-formed XML
// (an "<?xml" declaration in the middle of it): reading it back needs recovery again, which may
// cut it differently. The cache file must still load; only a well-formed one must load the same.
bool SavedWellFormed(const std::filesystem::path& path) {
    const std::optional<std::string> bytes = ReadWholeFile(path);
    return bytes && ParseXml(*bytes) != nullptr;
}

std::vector<ItemSnapshot> Reloaded(const std::filesystem::path& path) {
    FeedDocument again;
    Require(again.load(path) == FeedLoad::Loaded);
    return ReadAll(again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Loaded from the bytes; the path is where the saves below go and are loaded back from.
    const std::filesystem::path path = fuzz::ScratchDirectory() / "feed.xml";
    FeedDocument feed;
    if (feed.loadBytes(std::string_view(reinterpret_cast<const char*>(data), size), path) !=
        FeedLoad::Loaded) {
        return 0;
    }
    ReadAll(feed);

    // Reading marks items read, the delete command hides them.
    for (int i = 0; i < feed.itemCount(); ++i) {
        feed.setItemRead(i, i % 2 == 1);
        if (i % 3 == 0) {
            feed.deleteItem(i);
        }
    }
    const std::vector<ItemSnapshot> before = ReadAll(feed);
    Require(feed.save());
    const std::vector<ItemSnapshot> after = Reloaded(path);
    Require(!SavedWellFormed(path) || after == before);

    // A merge copies the new items in front of the cache's, whatever format each one has.
    const bool isAtom = feed.format() >= static_cast<int>(FeedFormat::Atom03);
    const std::string_view cacheText = isAtom ? kRssCache : kAtomCache;
    const std::filesystem::path cachePath = fuzz::ScratchDirectory() / "cache.xml";
    FeedDocument cache;
    Require(cache.loadBytes(cacheText, cachePath) == FeedLoad::Loaded);
    for (int i = 0; i < feed.itemCount() && i < 8; ++i) {
        cache.appendItemNode(feed.itemNode(i));
        feed.appendItemNode(feed.itemNode(i));
    }
    cache.removeItem(cache.itemCount() - 1);
    feed.removeItem(0);
    const std::vector<ItemSnapshot> merged = ReadAll(cache);
    Require(cache.save());
    const std::size_t cacheCount = Reloaded(cachePath).size();
    Require(!SavedWellFormed(cachePath) || cacheCount == merged.size());
    Require(feed.save());
    const std::size_t feedCount = Reloaded(path).size();
    Require(!SavedWellFormed(path) || feedCount == static_cast<std::size_t>(feed.itemCount()));
    return 0;
}
