#include <array>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "support/core/GeneralDate.h"
#include "support/core/modTimeZone.h"

namespace {

// The local conversion costs more in a zone with daylight saving time than in UTC, so the figures
// are taken on the Paris clock whatever the machine's zone; the zone is put back afterwards.
std::optional<std::string> g_previousZone;

void UseParisClock(const benchmark::State&) {
    if (const char* previous = std::getenv("TZ")) {
        g_previousZone = previous;
    }
    ::setenv("TZ", "Europe/Paris", 1);
    ::tzset();
}

void RestoreClock(const benchmark::State&) {
    if (g_previousZone) {
        ::setenv("TZ", g_previousZone->c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    g_previousZone.reset();
    ::tzset();
}

// A mix as an item list of RSS and Atom feeds holds it, with some of the rarer forms.
constexpr std::array<std::string_view, 12> kFeedDates = {
    "Sat, 07 Sep 2002 00:00:01 GMT",
    "Sat, 07 Sep 2002 10:00:00 +0200",
    "Mon, 7 Dec 2009 18:30:00 -0500",
    "07 Sep 2002 10:00:00 EST",
    "2002-09-07T10:00:00Z",
    "2002-09-07T10:00:00+02:00",
    "2009-12-07T18:30:00.250-05:00",
    "\n      2002-09-07T10:00:00+05:30\n    ",
    "lun., 14 déc. 2026 10:00:00 CET",
    "Thu Aug 30 2012 17:26:16 GMT+0200 (CEST)",
    "Sun Jan  4 16:29:06 2004",
    "20031231T235959Z",
};

void BM_ParseFeedDate(benchmark::State& state) {
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tamsik::modTimeZone::ParseFeedDate(kFeedDates[next]));
        next = (next + 1) % kFeedDates.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseFeedDate)->Setup(UseParisClock)->Teardown(RestoreClock);

// The share of the above that goes to the C library's local conversion: winter and summer instants
// of the years feeds carry.
void BM_UTCToLocal(benchmark::State& state) {
    using namespace std::chrono;
    constexpr std::array<sys_seconds, 4> kInstants = {
        sys_days{2002y / 9 / 7} + 10h,
        sys_days{2002y / 12 / 7} + 10h,
        sys_days{2024y / 3 / 31} + 1h,
        sys_days{2024y / 10 / 27} + 59min,
    };
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tamsik::modTimeZone::UTCToLocal(kInstants[next]));
        next = (next + 1) % kInstants.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UTCToLocal)->Setup(UseParisClock)->Teardown(RestoreClock);

void BM_FormatGeneralDate(benchmark::State& state) {
    constexpr std::array<tamsik::LocalDateTime, 2> kDates = {
        tamsik::LocalDateTime{2002, 9, 7, 2, 0, 1},
        tamsik::LocalDateTime{2002, 9, 7, 0, 0, 0},
    };
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tamsik::FormatGeneralDate(kDates[next]));
        next ^= 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatGeneralDate);

} // namespace
