#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <QApplication>
#include <QHeaderView>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include "LargeItemFeed.h"
#include "app/core/Settings.h"
#include "app/ui/CommandBars.h"
#include "app/ui/frmPrinc.h"
#include "reading/ui/ItemList.h"
#include "subscriptions/core/FeedDocument.h"
#include "support/ui/CommandDispatch.h"

namespace {

constexpr int kItems = tamsik::bench::kLargeFeedItems;

std::filesystem::path LargeFeed() {
    return tamsik::bench::WriteLargeItemFeed("tamsik_item_list_bench.xml");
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
        if (feed.load(LargeFeed()) != tamsik::FeedLoad::Loaded) {
            std::abort(); // the generated feed always loads
        }
        list = new tamsik::ItemList(*window.lvwItems(), bars, dispatch, feed, settings, pages);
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
