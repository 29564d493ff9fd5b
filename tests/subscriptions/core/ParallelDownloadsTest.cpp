#include "subscriptions/core/ParallelDownloads.h"

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

struct StartRow {
    const char* name;
    std::vector<std::string> waiting;
    std::vector<std::string> running;
    std::size_t slotsTaken;
    std::vector<std::size_t> started;
};

TEST(ParallelDownloads, StartsTheEarliestWaitingDownloadsWithinBothLimits) {
    const StartRow rows[] = {
        {"nothing waiting", {}, {}, 0, {}},
        {"one waiting, nothing running", {"a.org"}, {}, 0, {0}},
        {"eight on distinct hosts: the first six",
         {"a", "b", "c", "d", "e", "f", "g", "h"},
         {},
         0,
         {0, 1, 2, 3, 4, 5}},
        {"four on one host: two", {"a", "a", "a", "a"}, {}, 0, {0, 1}},
        {"a full host is passed over for the next hosts",
         {"a", "a", "a", "b", "a", "c"},
         {},
         0,
         {0, 1, 3, 5}},
        {"one running on the host leaves room for one", {"a", "a", "b"}, {"a"}, 1, {0, 2}},
        {"two running on the host leave none", {"a", "a"}, {"a", "a"}, 2, {}},
        {"slots taken by downloads waiting for their merge count", {"a", "b", "c"}, {}, 5, {0}},
        {"every slot taken", {"a", "b"}, {"c"}, 6, {}},
        {"running on other hosts does not count against this one", {"a", "a"}, {"b", "b"}, 2, {0, 1}},
        {"host names compare without case", {"LocalHost", "localhost", "LOCALHOST"}, {}, 0, {0, 1}},
        {"a running host in other case counts", {"Example.ORG", "b"}, {"example.org", "example.org"}, 2, {1}},
        {"127.0.0.1, localhost and 127.0.0.2 are three hosts",
         {"127.0.0.1", "127.0.0.1", "127.0.0.1", "localhost", "localhost", "localhost", "127.0.0.2",
          "127.0.0.2"},
         {},
         0,
         {0, 1, 3, 4, 6, 7}},
        {"an address without a host counts as one host of its own", {"", "", "", "a"}, {}, 0, {0, 1, 3}},
    };
    for (const StartRow& row : rows) {
        EXPECT_EQ(DownloadsToStart(row.waiting, row.running, row.slotsTaken, ParallelDownloadLimits{}),
                  row.started)
            << row.name;
    }
}

struct LimitsRow {
    const char* name;
    ParallelDownloadLimits limits;
    std::vector<std::size_t> started;
};

TEST(ParallelDownloads, OtherLimitsBindTheSameWay) {
    const std::vector<std::string> waiting{"a", "a", "b", "b", "c"};
    const LimitsRow rows[] = {
        {"one at a time", {1, 1}, {0}},
        {"one per host", {6, 1}, {0, 2, 4}},
        {"three at once, two per host", {3, 2}, {0, 1, 2}},
        {"no limit reached", {10, 5}, {0, 1, 2, 3, 4}},
    };
    for (const LimitsRow& row : rows) {
        EXPECT_EQ(DownloadsToStart(waiting, {}, 0, row.limits), row.started) << row.name;
    }
}

TEST(ParallelDownloads, HostsAreTheSameWhateverTheirCase) {
    EXPECT_TRUE(IsSameHost("localhost", "LOCALHOST"));
    EXPECT_TRUE(IsSameHost("", ""));
    EXPECT_FALSE(IsSameHost("127.0.0.1", "localhost"));
    EXPECT_FALSE(IsSameHost("example.org", "example.org."));
    EXPECT_FALSE(IsSameHost("a.example.org", "example.org"));
}

} // namespace
} // namespace tamsik
