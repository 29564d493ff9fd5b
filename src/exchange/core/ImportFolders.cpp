#include "exchange/core/ImportFolders.h"

#include <functional>
#include <map>

namespace tamsik {

ImportFolders FoldersForImport(const std::vector<OpmlFeed>& tickedFeeds) {
    ImportFolders result;
    // Groups are told apart by their place in the list, never by their names.
    std::map<std::string, std::size_t, std::less<>> folderOfGroup;
    for (const OpmlFeed& feed : tickedFeeds) {
        std::optional<std::size_t> folder;
        for (const OpmlGroup& group : feed.groups) {
            const auto [found, added] = folderOfGroup.try_emplace(group.key, result.folders.size());
            if (added) {
                result.folders.push_back({group.name, folder});
            }
            folder = found->second;
        }
        result.feedFolders.push_back(folder);
    }
    return result;
}

} // namespace tamsik
