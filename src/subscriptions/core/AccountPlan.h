#pragma once

#include <string>
#include <vector>

#include "subscriptions/core/AccountSubscription.h"

namespace tamsik {

// A label of the account's folder as the tree holds it.
struct LocalAccountLabel {
    std::string key;
    std::string name;

    bool operator==(const LocalAccountLabel&) const = default;
};

// A subscription of the account's folder as the tree holds it: `labelKey` is the key of the
// label it lies in, empty when it lies directly in the account's folder. Its `subscription.label`
// is not read.
struct LocalAccountSubscription {
    std::string key;
    AccountSubscription subscription;
    std::string labelKey;

    bool operator==(const LocalAccountSubscription&) const = default;
};

struct AccountMove {
    std::string key;
    std::string label; // the label's name; empty: directly into the account's folder

    bool operator==(const AccountMove&) const = default;
};

struct AccountChange {
    std::string key;
    std::string value; // the new title, or the new address

    bool operator==(const AccountChange&) const = default;
};

// What makes the account's folder match the server's lists. Applied in this order: labels added,
// subscriptions removed, added, moved, renamed and readdressed, labels removed, so that a
// removed label is empty by then.
struct AccountPlan {
    std::vector<std::string> labelsToAdd;           // names, in the server's order
    std::vector<std::string> subscriptionsToRemove; // keys
    std::vector<AccountSubscription> subscriptionsToAdd;
    std::vector<AccountMove> moves;
    std::vector<AccountChange> renames;
    std::vector<AccountChange> readdresses;
    std::vector<std::string> labelsToRemove; // keys

    bool empty() const {
        return labelsToAdd.empty() && subscriptionsToRemove.empty() && subscriptionsToAdd.empty() &&
               moves.empty() && renames.empty() && readdresses.empty() && labelsToRemove.empty();
    }
    bool operator==(const AccountPlan&) const = default;
};

// Compares the account's folder with the server's lists by stream id: a subscription the server
// lists and the folder lacks is added; one the folder holds and the server no longer lists is
// removed; one in both keeps its key and cache file and moves, or takes the server's title or
// address, where they differ. The labels kept are the server's and those its subscriptions name;
// a label is found by its name, the first of a name when a hand-edited file holds two, and the
// others go. The first of a stream id listed twice counts, on either side; a local duplicate
// goes.
[[nodiscard]] AccountPlan PlanAccountMatch(const std::vector<LocalAccountLabel>& localLabels,
                                           const std::vector<LocalAccountSubscription>& local,
                                           const std::vector<std::string>& serverLabels,
                                           const std::vector<AccountSubscription>& server);

} // namespace tamsik
