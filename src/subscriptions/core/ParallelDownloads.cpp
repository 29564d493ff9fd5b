/*
 * Picks, in one pass over the waiting downloads, those that may start now, counting each chosen
 * one against both limits as it goes. Nothing is kept between calls, so the caller passes the
 * current hosts and slots each time.
 */
#include "subscriptions/core/ParallelDownloads.h"

#include <algorithm>

namespace tamsik {
namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool IsSameHost(std::string_view first, std::string_view second) {
    return std::ranges::equal(first, second, [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

std::vector<std::size_t> DownloadsToStart(std::span<const std::string> waitingHosts,
                                          std::span<const std::string> runningHosts, std::size_t slotsTaken,
                                          const ParallelDownloadLimits& limits) {
    // The hosts running once the ones chosen so far have started.
    std::vector<std::string_view> running(runningHosts.begin(), runningHosts.end());
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < waitingHosts.size() && slotsTaken + chosen.size() < limits.atOnce; ++i) {
        const std::string& host = waitingHosts[i];
        // With perHost 2, one download running on a host and two more waiting for it, the first
        // raises the count to 2 and the second is passed over.
        const auto onHost = static_cast<std::size_t>(
            std::ranges::count_if(running, [&](std::string_view other) { return IsSameHost(host, other); }));
        if (onHost < limits.perHost) {
            chosen.push_back(i);
            running.push_back(host);
        }
    }
    return chosen;
}

} // namespace tamsik
