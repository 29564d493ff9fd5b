#pragma once

#include <string>

namespace tamsik {

// One subscription of the synchronisation account as its server lists it, in plain values.
struct AccountSubscription {
    std::string streamId; // "feed/12"
    std::string title;
    std::string url;
    // The label it is shown under, a sub-folder of the account's folder; empty: directly in it.
    std::string label;

    bool operator==(const AccountSubscription&) const = default;
};

} // namespace tamsik
