/*
 * Times building the item rows of a large feed and sorting them by publication date, with no
 * window involved. Both benchmarks read one document, generated and loaded the first time Feed()
 * is called and then kept, so writing and parsing the file stay outside the timed loops. The sort
 * builds its rows once and from then on only moves pointers to them.
 */
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "LargeItemFeed.h"
#include "reading/core/ItemRows.h"
#include "subscriptions/core/FeedDocument.h"

namespace {

constexpr int kItems = tamsik::bench::kLargeFeedItems;

std::filesystem::path LargeFeed() {
    return tamsik::bench::WriteLargeItemFeed("tamsik_item_rows_bench.xml");
}

const tamsik::FeedDocument& Feed() {
    // The initializer runs once, on the first call. The document is deliberately never deleted, so
    // the reference stays valid until the process ends.
    static const tamsik::FeedDocument* feed = [] {
        auto* document = new tamsik::FeedDocument;
        if (document->load(LargeFeed()) != tamsik::FeedLoad::Loaded) {
            std::abort(); // the generated feed always loads
        }
        return document;
    }();
    return *feed;
}

// Building the rows of the whole feed, both dates converted.
void BuildRowsOfALargeFeed(benchmark::State& state) {
    const tamsik::FeedDocument& feed = Feed();
    for (auto _ : state) {
        std::vector<tamsik::ItemRow> rows = tamsik::BuildItemRows(feed);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * feed.itemCount());
}
BENCHMARK(BuildRowsOfALargeFeed)->Unit(benchmark::kMillisecond);

// Sorting the rows by publication date, as from document order, through pointers as the list does.
void SortALargeFeedByPublicationDate(benchmark::State& state) {
    const std::vector<tamsik::ItemRow> rows = tamsik::BuildItemRows(Feed());
    std::vector<const tamsik::ItemRow*> order(rows.size());
    for (auto _ : state) {
        // Sorting leaves the pointers in order, so without this refill every pass after the first
        // would sort a sorted list. The refill is counted in the measured time.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            order[i] = &rows[i];
        }
        tamsik::StableSortByColumn(order.begin(), order.end(), tamsik::kColumnPublicationDate,
                                   state.range(0) == 0 ? tamsik::SortOrder::Ascending
                                                       : tamsik::SortOrder::Descending,
                                   [](const tamsik::ItemRow* row) -> const tamsik::ItemRow& { return *row; });
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(SortALargeFeedByPublicationDate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
