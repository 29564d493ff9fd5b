#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamsik {

// How many feed downloads an update of many subscriptions runs at once: a few side by side
// shorten the wait on slow servers, and no more than two on one host spare the servers.
struct ParallelDownloadLimits {
    // Downloads that hold a temporary file: running, or done and waiting for their merge.
    std::size_t atOnce = 6;
    // Downloads running on one host at the same time.
    std::size_t perHost = 2;
};

// Host names compare without regard to case: "LocalHost" and "localhost" are one host.
bool IsSameHost(std::string_view first, std::string_view second);

// Which of the downloads waiting, in their order, may start now: their positions in
// `waitingHosts`, the earliest first. `runningHosts` are the hosts of the downloads running and
// `slotsTaken` the downloads that hold a file (running or waiting for their merge). A download
// whose host already has `limits.perHost` running is passed over for later ones on other hosts;
// none starts once `limits.atOnce` slots are taken.
std::vector<std::size_t> DownloadsToStart(std::span<const std::string> waitingHosts,
                                          std::span<const std::string> runningHosts, std::size_t slotsTaken,
                                          const ParallelDownloadLimits& limits);

} // namespace tamsik
