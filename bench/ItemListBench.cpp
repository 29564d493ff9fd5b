#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "reading/core/ItemRows.h"
#include "subscriptions/core/FeedDocument.h"

namespace {

constexpr int kItems = 10'000;

// A feed of `kItems` items whose dates run backwards and forwards, so that a sort has work to do.
std::filesystem::path LargeFeed() {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "tamsik_item_rows_bench.xml";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << R"(<?xml version="1.0" encoding="UTF-8"?><rss version="2.0"><channel><title>Banc</title>)"
        << "<link>http://banc.example/</link><description>d</description>\n";
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < kItems; ++i) {
        out << "<item><title>Article " << (i * 7919) % kItems << "</title><author>auteur" << i % 37
            << "</author><category>cat" << i % 11 << "</category>";
        if (i % 50 != 0) { // some items carry no date
            std::array<char, 64> date{};
            std::snprintf(date.data(), date.size(), "%02d %s %d %02d:%02d:00 +0200", 1 + i % 28,
                          kMonths[(i / 28) % 12], 1995 + (i * 31) % 30, i % 24, (i * 7) % 60);
            out << "<pubDate>" << date.data() << "</pubDate>";
        }
        out << "</item>\n";
    }
    out << "</channel></rss>\n";
    return path;
}

const tamsik::FeedDocument& Feed() {
    static const tamsik::FeedDocument* feed = [] {
        auto* document = new tamsik::FeedDocument;
        document->load(LargeFeed());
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
