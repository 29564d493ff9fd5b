#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "subscriptions/core/FeedLoad.h"
#include "subscriptions/core/ParsedFeed.h"
#include "support/core/LocalDateTime.h"

// libxml2's own tag names, so that this header does not need libxml2's.
struct _xmlDoc;  // NOLINT(bugprone-reserved-identifier)
struct _xmlNode; // NOLINT(bugprone-reserved-identifier)

namespace tamsik {

inline constexpr std::uintmax_t kMaximumFeedFileSize = std::uintmax_t{32} * 1024 * 1024;

class FeedDocument;

// An item element of one document, to be copied into another by `appendItemNode`, with the
// fields its document read from it. Valid while its document holds the item.
class FeedItemNode {
public:
    FeedItemNode() = default;
    bool isNull() const { return m_node == nullptr; }

private:
    friend class FeedDocument;
    FeedItemNode(_xmlNode* node, FeedFormat format, const ParsedItem& fields,
                 const FeedExtensions& extensions)
        : m_node(node)
        , m_format(format)
        , m_fields(&fields)
        , m_extensions(&extensions) {}

    _xmlNode* m_node = nullptr;
    FeedFormat m_format = FeedFormat::Rss20;
    const ParsedItem* m_fields = nullptr;
    const FeedExtensions* m_extensions = nullptr; // of the item's document
};

// One feed file (RSS 0.91, 0.92, 2.0, RDF 1.0, Atom 0.3, Atom 1.0) with its channel data, its
// items and each item's state. Item fields are read once at load, but for the descriptions,
// read from the document when asked for so that they are not held twice. The document it was loaded from is
// kept whole, so that a save writes back the feed as it came plus the item state: the read mark, the deletion
// mark and the date the item entered the document live as attributes in our own namespace on each item
// element, and the file stays a feed other programs can read. Items carry 16-bit indexes; a
// feed with more than 32767 items keeps its first 32767. Indexes out of range read as an empty
// item and change nothing.
class FeedDocument {
public:
    FeedDocument();
    ~FeedDocument();
    FeedDocument(const FeedDocument&) = delete;
    FeedDocument& operator=(const FeedDocument&) = delete;

    // Loads the feed file at `path`. A failed load leaves the
    // document held before as it was.
    [[nodiscard]] FeedLoad load(const std::filesystem::path& path);
    // The same from the bytes of a feed file; a save writes them to `path` (without one, a save
    // fails).
    [[nodiscard]] FeedLoad loadBytes(std::string_view bytes, const std::filesystem::path& path = {});
    // Exchanges everything with `other`: a document loaded elsewhere takes this one's place.
    void swap(FeedDocument& other) noexcept;
    // Writes the document, item state included, whole to the path it came from. True when
    // there is nothing to save.
    [[nodiscard]] bool save() const;
    // Lets the document go unsaved, as if nothing had been loaded: for a feed whose file was
    // deleted, which a later save must not bring back.
    void release();
    bool isLoaded() const;
    const std::filesystem::path& path() const { return m_path; }

    int format() const { return static_cast<int>(m_format); }
    const std::string& title() const { return m_channel.title; }
    const std::string& link() const { return m_channel.link; }
    const std::string& description() const { return m_channel.description; } // HTML
    // The xml:base the feed sets for the addresses inside the description; empty when none.
    std::string descriptionBase() const;
    const std::string& language() const { return m_channel.language; }
    const std::string& copyright() const { return m_channel.copyright; }
    const std::string& managingEditor() const { return m_channel.managingEditor; }
    const std::string& webMaster() const { return m_channel.webMaster; }
    const std::string& ttl() const { return m_channel.ttl; }
    [[nodiscard]] bool image(FeedImage& record) const;
    bool usesContentModule() const { return m_extensions.content; }
    bool usesWellFormedWeb() const { return m_extensions.wellFormedWeb; }
    bool usesDublinCore() const { return m_extensions.dublinCore; }
    bool usesItunes() const { return m_extensions.itunes; }

    std::int16_t itemCount() const { return static_cast<std::int16_t>(m_items.size()); }
    // Item `i`'s fields as read at load, its source and enclosure among them (nothing when the
    // item has none); an empty item for an index out of range. The description is not kept
    // there: itemDescription reads it from the document.
    const ParsedItem& item(int i) const;
    const std::string& itemTitle(int i) const { return item(i).title; }
    const std::string& itemLink(int i) const { return item(i).link; }
    const std::string& itemCategory(int i) const { return item(i).category; }
    const std::string& itemAuthor(int i) const { return item(i).author; }
    const std::string& itemComments(int i) const { return item(i).comments; }
    const std::string& itemPubDate(int i) const { return item(i).pubDate; }
    std::string itemDescription(int i) const;     // HTML
    std::string itemDescriptionBase(int i) const; // as descriptionBase
    const std::string& itemGuid(int i) const { return item(i).guid; }
    // What makes the item the same item in another document (see ItemIdentity).
    std::string itemIdentity(int i) const;

    FeedItemNode itemNode(int i) const;
    // Adds a copy of `node`, its state included, in front of the items already there, which move
    // down by one. A document that is full lets its last item go.
    void appendItemNode(const FeedItemNode& node);
    // Moves items `indexes` of `other`, their state included, in front of the items already
    // there, in the order given; `other` no longer has them. Cheaper than copying, for a download
    // that is thrown away after the update. A document that is full lets its last items go.
    // Returns how many were added.
    int takeItems(FeedDocument& other, const std::vector<int>& indexes);

    bool itemRead(int i) const;
    void setItemRead(int i, bool read);
    bool itemDeleted(int i) const;
    void deleteItem(int i); // hidden, kept
    void removeItem(int i); // gone for good
    // Removes all of `indexes` in one pass over the items; out-of-range ones are ignored.
    void removeItems(const std::vector<int>& indexes);
    // When the item entered a document, in the general date form ("07/09/2002 02:00:01").
    std::string itemDownloadDate(int i) const;
    // The same date as a value; nothing for an index out of range.
    std::optional<LocalDateTime> itemDownloadTime(int i) const;

private:
    struct Item {
        _xmlNode* node = nullptr;
        ParsedItem fields;
        bool read = false;
        bool deleted = false;
        LocalDateTime downloadDate;
    };
    struct DocDeleter {
        void operator()(_xmlDoc* doc) const;
    };

    bool valid(int i) const { return i >= 0 && static_cast<std::size_t>(i) < m_items.size(); }
    Item ReadItem(_xmlNode* node, const LocalDateTime& now);
    Item ItemWithState(_xmlNode* node, ParsedItem fields, const LocalDateTime& now);
    _xmlNode* ItemContainerMade();
    _xmlNode* CopyItemElement(const FeedItemNode& node, _xmlNode* container);
    void PlaceInFront(std::vector<Item>& items, _xmlNode* container);
    void ForgetItems(const std::vector<bool>& gone, bool freeElements);

    std::unique_ptr<_xmlDoc, DocDeleter> m_doc;
    std::filesystem::path m_path;
    FeedFormat m_format = FeedFormat::Rss20;
    ParsedChannel m_channel;
    FeedExtensions m_extensions;
    std::deque<Item> m_items;
};

} // namespace tamsik
