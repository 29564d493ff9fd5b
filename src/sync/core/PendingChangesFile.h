#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "sync/core/PendingChanges.h"

namespace tamsik {

// sync-queue.xml in the data directory: the changes still to send, in their order, one element
// each below <pendingChanges version="1">:
//
//   <markRead><item id="tag:google.com,2005:reader/item/00066412797673de"/>...</markRead>
//   <markUnread><item id="..."/>...</markUnread>
//   <markAllAsRead stream="feed/12" upTo="1772532000000000"/>   (upTo left out: all of them)
//   <subscribe address="https://example.org/feed" title="..." label="..."/>
//   <unsubscribe stream="feed/12"/>
//   <editSubscription stream="feed/12" title="...">
//     <addLabel stream="user/-/label/..."/><removeLabel stream="user/-/label/..."/>
//   </editSubscription>
//   <renameLabel from="Ancien" to="Nouveau"/>
//   <deleteLabel name="Ancien"/>
//
// An optional attribute that is left out is no value; one that is there but empty is an empty
// text. Item ids are written in the long form and read in either.
inline constexpr std::string_view kPendingChangesFileName = "sync-queue.xml";

std::string PendingChangesDocument(const PendingChanges& changes);
// Nothing for a document that does not parse or holds anything the program would not write: a
// change it cannot read is a change it cannot send, and guessing could send another.
std::optional<PendingChanges> ParsePendingChanges(std::string_view bytes);

// Writes the whole queue, readable by its owner alone, in place of the file or not at all. False,
// with the system's reason in `error` when given, when it could not be written.
[[nodiscard]] bool SavePendingChanges(const std::filesystem::path& file, const PendingChanges& changes,
                                      std::string* error = nullptr);

struct LoadedPendingChanges {
    PendingChanges changes;
    // Empty when the file read, or did not exist. Else the French sentence for the user.
    std::string problem;
    // Where an unreadable file was moved to; empty when it was not.
    std::filesystem::path keptAside;
};

// Reads the queue at start. A missing file is an empty queue. A file that cannot be read or
// parsed is renamed beside itself (sync-queue.xml.broken, then .broken-2, ...: never over an
// earlier one), so that nothing is deleted and the next save does not overwrite it, and the
// queue starts empty.
LoadedPendingChanges LoadPendingChanges(const std::filesystem::path& file);

} // namespace tamsik
