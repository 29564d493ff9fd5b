#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "subscriptions/core/SubscriptionNode.h"

namespace tamsik {

// The owner's details written into the head of an exported file, as UTF-8; each may be empty.
struct OpmlHead {
    std::string title;
    std::string ownerName;
    std::string ownerEmail;
};

enum class OpmlOutlines {
    Flat,        // every subscription at the level of the body, depth first in display order
    WithFolders, // each folder an outline holding its own, an empty folder included
};

// The subscriptions as an OPML 1.1 file, the bytes to write: ISO-8859-1 (see OpmlEscaping),
// every line ended by CR LF, no indentation, the three head elements always present. A
// subscription is `<outline text="{name}" xmlUrl="{url}" />` and nothing more; a folder opens
// with `<outline text="{name}" >` and closes with `</outline>`.
std::string BuildOpml(const std::vector<SubscriptionNode>& subscriptions, const OpmlHead& head,
                      OpmlOutlines outlines);

// The same from feeds.xml as it is on disk, with the folders and subscriptions the tree shows.
// Nothing when the file cannot be used (see LoadSubscriptionFile).
[[nodiscard]] std::optional<std::string> BuildOpmlFromFile(const std::filesystem::path& feedsXml,
                                                           const OpmlHead& head, OpmlOutlines outlines);

} // namespace tamsik
