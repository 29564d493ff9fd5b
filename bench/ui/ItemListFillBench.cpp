#include <QApplication>
#include <QHeaderView>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/core/Settings.h"
#include "app/ui/CommandBars.h"
#include "app/ui/CommandDispatch.h"
#include "app/ui/frmPrinc.h"
#include "reading/ui/ItemList.h"
#include "subscriptions/core/FeedDocument.h"

namespace {

constexpr int kItems = 10'000;

std::filesystem::path LargeFeed() {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "tamsik_item_list_bench.xml";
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

struct NoPages : tamsik::ItemPageDisplay {
    void ShowChannelPage() override {}
    void ShowItemPage(int) override {}
};

// The main window with a 10,000-item feed on display, shown on the offscreen platform.
struct Window {
    Window()
        : settings(Defaults())
        , window(settings)
        , bars(window, settings, dispatch) {
        feed.load(LargeFeed());
        list = new tamsik::ItemList(window, bars, dispatch, feed, settings, pages);
        window.resize(1000, 700);
        window.show();
        QCoreApplication::processEvents();
    }

    static tamsik::Settings Defaults() {
        tamsik::Settings defaults;
        defaults.columnWidth = tamsik::Settings::defaultColumnWidth;
        return defaults;
    }

    tamsik::Settings settings;
    tamsik::CommandDispatch dispatch;
    tamsik::frmPrinc window;
    tamsik::CommandBars bars;
    tamsik::FeedDocument feed;
    NoPages pages;
    tamsik::ItemList* list = nullptr;
};

Window& TheWindow() {
    static Window* window = new Window; // lives until the process ends, with the application
    return *window;
}

// FillItemList and the layout and paint that follow it.
void FillItemListOfALargeFeed(benchmark::State& state) {
    Window& window = TheWindow();
    for (auto _ : state) {
        window.list->FillItemList();
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(FillItemListOfALargeFeed)->Unit(benchmark::kMillisecond);

// A click on a header: by publication date, each click reversing the order of the one before.
void HeaderSortOfALargeFeed(benchmark::State& state) {
    Window& window = TheWindow();
    window.list->FillItemList();
    QHeaderView* header = window.window.lvwItems()->header();
    const auto column = static_cast<int>(state.range(0));
    for (auto _ : state) {
        emit header->sectionClicked(column);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(HeaderSortOfALargeFeed)
    ->Arg(tamsik::kColumnPublicationDate)
    ->Arg(tamsik::kColumnTitle)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
