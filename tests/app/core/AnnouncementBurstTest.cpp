/*
 * Feeds rows of announcement times to a fresh AnnouncementBurst and checks which of them are told
 * to sound.
 */
#include "app/core/AnnouncementBurst.h"

#include <vector>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

using std::chrono::milliseconds;

// An announcement sounds only when no burst is running. The first holds the burst for 7000 ms and
// a second adds 5000, so after 0 and 1000 it ends at 12000: 11999 is silent and 12000 sounds.
TEST(AnnouncementBurst, SoundsWhereThePopUpWouldStartABurst) {
    const struct {
        const char* sequence;
        std::vector<int> times; // milliseconds after the first announcement
        std::vector<bool> sounds;
    } rows[] = {
        {"one announcement", {0}, {true}},
        {"three feeds in quick succession", {0, 100, 200}, {true, false, false}},
        {"the first one still showing after its slide", {0, 6999}, {true, false}},
        {"the first one hidden", {0, 7000}, {true, true}},
        {"a second one stays five seconds more", {0, 1000, 11999}, {true, false, false}},
        {"both hidden", {0, 1000, 12000}, {true, false, true}},
        {"a new burst after a quiet hour", {0, 3600000, 3600500}, {true, true, false}},
    };
    for (const auto& row : rows) {
        AnnouncementBurst burst;
        // Times are passed in, so the test never waits.
        const AnnouncementBurst::Clock::time_point start{std::chrono::hours(100)};
        std::vector<bool> sounds;
        for (const int time : row.times) {
            sounds.push_back(burst.Announce(start + milliseconds(time)));
        }
        EXPECT_EQ(sounds, row.sounds) << row.sequence;
    }
}

} // namespace
} // namespace tamsik
