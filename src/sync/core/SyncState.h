#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "sync/core/ItemId.h"

namespace tamsik {

inline constexpr const char* kSyncStateFileName = "sync-state.xml";

// What the last synchronisation with the account left behind, kept in sync-state.xml in the data
// directory between runs:
//
//   <syncstate account="https://rss.example.org/api/greader.php login" lastsync="1700000000"
//              newest="1772532000123456">
//     <item id="00066412797673de" read="1"/>
//     <stream id="feed/12" newest="1772532000123456"/>
//     <label name="À lire"/>
//   </syncstate>
//
// `lastsync` is when the last complete synchronisation began (seconds since 1970); `newest`, by the
// server's own clock, when the newest item of its reading list had arrived then (microseconds
// since 1970, absent when the server did not say). The next synchronisation asks for the items
// that arrived since `newest`, or since `lastsync` less a margin for a clock that differs. Each item of the
// account's cache files has the read mark it had once the last synchronisation, or a change sent since,
// brought both sides into agreement: a local mark that differs from it was given here since then and goes to
// the server.
//
// Each `stream` is a subscription with the instant the server received the newest of its items
// that reached its cache file (microseconds since 1970): "mark all as read" here marks read on
// the server what the user could have seen, and nothing that arrived since. Each `label` was made
// here and its server does not list it yet (the API cannot make an empty one): the account's
// folder keeps it meanwhile. A file written before these were kept reads without them.
struct SyncState {
    // The API root and the login, a space between: a state of another account is not used.
    std::string account;
    std::int64_t lastSyncSeconds = 0;
    std::int64_t newestItemMicroseconds = 0;
    std::map<ItemId, bool> agreedMarks;
    std::map<std::string, std::int64_t> newestReceived;
    std::set<std::string> labelsMadeHere;

    bool operator==(const SyncState&) const = default;
};

std::string SyncStateAccount(const std::string& apiRoot, const std::string& login);

// The state of `account` the file holds; an empty state of `account` when the file is missing,
// does not parse or belongs to another account, so that the next synchronisation fetches
// everything again and takes the server's marks.
SyncState LoadSyncState(const std::filesystem::path& file, const std::string& account);
// Written whole or not at all.
[[nodiscard]] bool SaveSyncState(const std::filesystem::path& file, const SyncState& state);

// One item's read mark after a synchronisation, and whether the server is to be told.
struct MarkAgreement {
    bool read = false;
    bool tellServer = false;

    bool operator==(const MarkAgreement&) const = default;
};

// The local mark wins when the user changed it since the agreed mark; else the server's does. An
// item without an agreed mark takes the server's.
MarkAgreement AgreeOnMark(std::optional<bool> agreed, bool local, bool server);

} // namespace tamsik
