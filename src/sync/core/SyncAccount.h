#pragma once

#include <string>

namespace tamsik {

// The one feed server the subscriptions are kept in step with, as the account dialog made it.
struct SyncAccount {
    static constexpr int kDefaultIntervalMinutes = 30;
    static constexpr int kMinimumIntervalMinutes = 1;
    static constexpr int kMaximumIntervalMinutes = 1440; // once a day

    // The API root made whole by ParseApiRoot: "https://rss.example.org/api/greader.php".
    std::string apiRoot;
    std::string login;
    std::string password; // in the clear here; whoever stores it enciphers it
    // Minutes between two synchronisations.
    int intervalMinutes = kDefaultIntervalMinutes;

    static constexpr bool IsInterval(long long minutes) {
        return minutes >= kMinimumIntervalMinutes && minutes <= kMaximumIntervalMinutes;
    }
    bool operator==(const SyncAccount&) const = default;
};

} // namespace tamsik
