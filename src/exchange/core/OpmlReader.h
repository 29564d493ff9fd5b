#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamsik {

// An outline that holds other outlines, a folder of the list.
struct OpmlGroup {
    // Its place, as an OpmlFeed's key.
    std::string key;
    // Its `text`, else its `title`.
    std::string name;

    bool operator==(const OpmlGroup&) const = default;
};

// One feed of a subscription list, as the import wizard lists it.
struct OpmlFeed {
    // The outline's place: its position among the outline children of its parent, counted from 0
    // over all of them (those not listed too), from the body down, joined by "/" ("3", "1/0/2").
    std::string key;
    // The outline's `text`, else its `title` (some readers write only that), else its address.
    std::string text;
    // The `xmlUrl` as the file writes it, blanks around it dropped.
    std::string xmlUrl;
    // Nothing when the outline has no `description` attribute.
    std::optional<std::string> description;
    // The groups the outline lies in, the outermost first; none at the body's top level. A group
    // with neither `text` nor `title` is left out: it has no name a folder could show, and its
    // feeds belong to the group around it.
    std::vector<OpmlGroup> groups;

    bool operator==(const OpmlFeed&) const = default;
};

// What the import wizard reads from an OPML subscription list.
struct OpmlList {
    // The text of head/title; empty when the file has none.
    std::string title;
    // Every outline with an importable `xmlUrl`, at any depth, in document order: the feeds of
    // folder outlines are listed too, which is how most readers (and our own export with its
    // folders) write them.
    std::vector<OpmlFeed> feeds;
};

// The largest list file read, as for feeds.
inline constexpr std::uintmax_t kMaximumOpmlSize = std::uintmax_t{32} * 1024 * 1024;

// True for the addresses a list may hand to the import: "http://", "https://", and the
// "feed:" texts the address box would download. Anything else (file:, javascript:, a bare
// name) is left out of the list.
bool IsImportableAddress(std::string_view address);

// What the import downloads and subscribes for an importable address: the address itself, or
// the one a "feed:" text names ("feed://H/P" and "feed:H/P" give "http://H/P"), so that the
// subscription's updates fetch it as it is.
std::string ImportAddress(std::string_view address);

// Reads the bytes of an OPML file. Nothing when they are not well-formed XML or the document
// element is not `opml`; a file without head or body is a list with no title or no feed.
// Windows-1252 text is read under an ISO-8859-1 label or where UTF-8 was meant but is not there.
// Nothing is fetched: no network, no DTD, no external entity.
[[nodiscard]] std::optional<OpmlList> ReadOpml(std::string_view bytes);

// The same for a file; nothing also when it cannot be read or is larger than kMaximumOpmlSize.
[[nodiscard]] std::optional<OpmlList> ReadOpmlFile(const std::filesystem::path& path);

} // namespace tamsik
