#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/FeedMerge.h"
#include "support/core/WholeFile.h"
#include "support/core/modTimeZone.h"

// The merge of one update: a 10,000-item download into a 10,000-item cache should take under
// 20 ms however many of its items are new, and one whole update of an ordinary 50-item feed
// (both loads, the merge, the save) is the cost every subscription pays at every interval.

namespace {

using tamsik::ExpiryPass;
using tamsik::FeedDocument;
using tamsik::FeedLoad;
using tamsik::MergeDownload;

std::string Item(const std::string& title, bool deleted) {
    const std::string state = deleted ? " tamsik:deleted=\"1\"" : "";
    return "<item" + state + ">\n<title>" + title + "</title>\n<link>http://bench.example/" + title +
           "</link>\n<guid>http://bench.example/" + title +
           "</guid>\n<pubDate>Sat, 07 Sep 2002 10:00:00 +0200</pubDate>\n<description>&lt;p&gt;" +
           std::string(200, 'x') + "&lt;/p&gt;</description>\n</item>\n";
}

// Items "Article <first>" to "Article <first + count - 1>", newest first; every twentieth one
// marked deleted when `withDeletions`.
std::string Feed(int first, int count, bool withDeletions) {
    std::string feed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\" "
                       "xmlns:tamsik=\"urn:tamsik:item-state\">\n<channel>\n<title>Banc</title>\n"
                       "<link>http://bench.example/</link>\n<description>d</description>\n";
    for (int i = first + count - 1; i >= first; --i) {
        feed += Item("Article " + std::to_string(i), withDeletions && i % 20 == 0);
    }
    return feed + "</channel>\n</rss>\n";
}

std::filesystem::path BenchDirectory() {
    static const std::filesystem::path directory = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() / "tamsik-bench-merge";
        std::filesystem::create_directories(path);
        return path;
    }();
    return directory;
}

// The cache holds articles 0 to cacheItems - 1; the download the `newItems` after them and the
// newest of the cache's, so that the cache's oldest left the feed, deleted ones among them when
// `withDeletions`.
struct UpdateFiles {
    std::filesystem::path cache;
    std::filesystem::path download;
};

UpdateFiles WriteUpdate(const std::string& name, int cacheItems, int downloadItems, int newItems,
                        bool withDeletions) {
    const std::filesystem::path directory = BenchDirectory();
    UpdateFiles files{directory / (name + "-cache.xml"), directory / (name + "-download.xml")};
    // A file that could not be written fails to load, which the benchmark reports.
    (void)tamsik::WriteWholeFile(files.cache, Feed(0, cacheItems, withDeletions));
    (void)tamsik::WriteWholeFile(files.download,
                                 Feed(cacheItems + newItems - downloadItems, downloadItems, false));
    return files;
}

// The first update of a run: the expiry pass walks every item's date.
ExpiryPass FirstUpdateOfTheRun() {
    return {.due = true, .periodDays = 7, .today = tamsik::modTimeZone::LocalNow()};
}

void BM_MergeLargeDownload(benchmark::State& state) {
    const int newItems = static_cast<int>(state.range(0));
    const bool withDeletions = state.range(1) != 0;
    const UpdateFiles files =
        WriteUpdate("large-" + std::to_string(newItems) + "-" + std::to_string(state.range(1)), 10'000,
                    10'000, newItems, withDeletions);
    const ExpiryPass expiry = FirstUpdateOfTheRun();
    std::int64_t added = 0;
    std::int64_t removed = 0;
    for (auto _ : state) {
        // The merge takes the new items out of the download. Only the merge is timed, by hand:
        // paused timers still counted part of the loads and frees around it.
        auto download = std::make_unique<FeedDocument>();
        auto cache = std::make_unique<FeedDocument>();
        if (download->load(files.download) != FeedLoad::Loaded ||
            cache->load(files.cache) != FeedLoad::Loaded) {
            state.SkipWithError("the feeds do not load");
            return;
        }

        const auto start = std::chrono::steady_clock::now();
        const tamsik::MergeResult result = MergeDownload(*download, *cache, expiry);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());

        added = result.addedCount();
        removed = static_cast<std::int64_t>(result.removed.size());
    }
    state.counters["added"] = static_cast<double>(added);
    state.counters["removed"] = static_cast<double>(removed);
}
// With deletions, every twentieth cache item is deleted: those that left the feed are removed
// one by one, and each removal moves the items behind it.
BENCHMARK(BM_MergeLargeDownload)
    ->ArgNames({"new", "deletions"})
    ->Args({0, 1})
    ->Args({100, 1})
    ->Args({10'000, 0})
    ->Args({10'000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Load the download and the cache, merge, save the cache: 5 of the 50 items are new.
void BM_WholeUpdateOfA50ItemFeed(benchmark::State& state) {
    const UpdateFiles files = WriteUpdate("small", 50, 50, 5, true);
    const std::filesystem::path cachePath = BenchDirectory() / "small-cache-in-use.xml";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(files.cache, cachePath, std::filesystem::copy_options::overwrite_existing);
        state.ResumeTiming();

        FeedDocument download;
        FeedDocument cache;
        if (download.load(files.download) == tamsik::FeedLoad::Loaded &&
            cache.load(cachePath) == tamsik::FeedLoad::Loaded) {
            benchmark::DoNotOptimize(MergeDownload(download, cache, FirstUpdateOfTheRun()));
            benchmark::DoNotOptimize(cache.save());
        }
    }
}
BENCHMARK(BM_WholeUpdateOfA50ItemFeed)->Unit(benchmark::kMicrosecond);

} // namespace
