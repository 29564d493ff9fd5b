#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "exchange/core/OpmlReader.h"

namespace tamsik {

// A folder the import makes for one group of the list.
struct ImportFolder {
    // The group's name.
    std::string name;
    // The folder it goes into, as an index into ImportFolders::folders; nothing for the folder the
    // import subscribes into.
    std::optional<std::size_t> parent;

    bool operator==(const ImportFolder&) const = default;
};

// Where the import puts the feeds ticked in a list: one folder for each group that holds one of
// them, nested as the groups are, and each feed in the folder of its innermost group. Groups
// holding no ticked feed get no folder, and two groups of the same name stay two folders.
struct ImportFolders {
    // In the order the feeds first need them; each one after the folder it goes into.
    std::vector<ImportFolder> folders;
    // One for each ticked feed, in their order: its folder, or nothing for the folder the import
    // subscribes into.
    std::vector<std::optional<std::size_t>> feedFolders;

    bool operator==(const ImportFolders&) const = default;
};

ImportFolders FoldersForImport(const std::vector<OpmlFeed>& tickedFeeds);

} // namespace tamsik
