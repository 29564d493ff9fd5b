#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "subscriptions/core/SubscriptionEdits.h"

namespace tamsik {

struct SubscriptionTables;

// Whether each folder of the tree is open, by the folder's key.
using FolderOpenStates = std::map<std::string, bool, std::less<>>;

// At shutdown, puts what changed while running into feeds.xml: each folder's `visible` ("1" open,
// "0" closed) from `openFolders`, and each subscription's `ttl`, `cache` and `lastupdate` from
// the tables, adding those it lacks after its other attributes, and likewise `etag` and
// `lastmodified` and the `unread` count when the tables hold them; the `username` and `password` it
// has are set from the tables when the tables hold credentials for it. Folders and subscriptions
// the tree and tables do not know, and elements left out of the tree, keep what they have. Only
// Written, FileUnusable (nothing written, and no message either at shutdown) and WriteFailed
// come back.
[[nodiscard]] SubscriptionEdit SaveTreeState(const std::filesystem::path& feedsXml,
                                             const FolderOpenStates& openFolders,
                                             const SubscriptionTables& tables);

} // namespace tamsik
