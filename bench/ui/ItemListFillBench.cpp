/*
 * Times the item list widget on the large feed: a complete refill, and a sort started from a
 * column header. Each pass drains the event queue, so that pending layout and painting count in
 * its time. The sort benchmark fills the list itself before its loop, so it does not depend on the
 * other having run.
 */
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
#include "ui/LargeFeedWindow.h"

namespace {

constexpr int kItems = tamsik::bench::kLargeFeedItems;

using tamsik::bench::LargeFeedWindow;
using tamsik::bench::TheLargeFeedWindow;

// FillItemList and the layout and paint that follow it.
void FillItemListOfALargeFeed(benchmark::State& state) {
    LargeFeedWindow& window = TheLargeFeedWindow();
    for (auto _ : state) {
        window.list->FillItemList();
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(FillItemListOfALargeFeed)->Unit(benchmark::kMillisecond);

// A click on a header: by publication date, each click reversing the order of the one before.
void HeaderSortOfALargeFeed(benchmark::State& state) {
    LargeFeedWindow& window = TheLargeFeedWindow();
    window.list->FillItemList();
    QHeaderView* header = window.window.lvwItems()->header();
    const auto column = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Since successive passes sort in opposite directions, the figure averages the two.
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
    // Must come before QApplication, which picks its platform plugin on construction. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // QApplication and Initialize have each removed the options they know from argv, so whatever
    // is left is unknown and ends the run with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
