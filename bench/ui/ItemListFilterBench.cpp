#include <string>
#include <vector>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QString>
#include <benchmark/benchmark.h>

#include "LargeItemFeed.h"
#include "reading/ui/ItemFilterBar.h"
#include "ui/LargeFeedWindow.h"

namespace {

using tamsik::bench::LargeFeedWindow;
using tamsik::bench::TheLargeFeedWindow;

// Every text the filter box holds while "Article 42 auteur3" is typed and then erased, one key at
// a time: each step is one keystroke, with the layout and paint that follow it.
std::vector<QString> KeystrokesOfTypingAndErasing() {
    const QString typed = QStringLiteral("Article 42 auteur3");
    std::vector<QString> texts;
    for (qsizetype length = 1; length <= typed.size(); ++length) {
        texts.push_back(typed.left(length));
    }
    for (qsizetype length = typed.size() - 1; length >= 0; --length) {
        texts.push_back(typed.left(length));
    }
    return texts;
}

void FilterKeystrokeOnALargeFeed(benchmark::State& state) {
    LargeFeedWindow& window = TheLargeFeedWindow();
    window.list->FillItemList();
    QCoreApplication::processEvents();
    QLineEdit* box = window.window.itemFilterBar()->txtFiltre();
    const std::vector<QString> keystrokes = KeystrokesOfTypingAndErasing();
    std::size_t next = 0;
    for (auto _ : state) {
        box->setText(keystrokes[next]);
        QCoreApplication::processEvents();
        next = (next + 1) % keystrokes.size();
    }
    box->clear();
    state.SetItemsProcessed(state.iterations() * tamsik::bench::kLargeFeedItems);
}
BENCHMARK(FilterKeystrokeOnALargeFeed)->Unit(benchmark::kMillisecond);

// The first keystroke after a fill also folds every row's title, author and category.
void FirstFilterKeystrokeAfterAFill(benchmark::State& state) {
    LargeFeedWindow& window = TheLargeFeedWindow();
    QLineEdit* box = window.window.itemFilterBar()->txtFiltre();
    for (auto _ : state) {
        state.PauseTiming();
        box->clear();
        window.list->FillItemList();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        box->setText(QStringLiteral("a"));
        QCoreApplication::processEvents();
    }
    box->clear();
}
BENCHMARK(FirstFilterKeystrokeAfterAFill)->Unit(benchmark::kMillisecond);

// The worst keystroke: one that hides every row, then one that shows them all again.
void FilterHidingOrShowingEveryRow(benchmark::State& state) {
    LargeFeedWindow& window = TheLargeFeedWindow();
    window.list->FillItemList();
    QCoreApplication::processEvents();
    QLineEdit* box = window.window.itemFilterBar()->txtFiltre();
    bool hideAll = true;
    for (auto _ : state) {
        box->setText(hideAll ? QStringLiteral("zz") : QString());
        QCoreApplication::processEvents();
        hideAll = !hideAll;
    }
    box->clear();
}
BENCHMARK(FilterHidingOrShowingEveryRow)->Unit(benchmark::kMillisecond);

// "Non lus seulement" ticked and unticked in turn, every other item read so that a tick hides
// half the list.
void UnreadOnlyToggleOnALargeFeed(benchmark::State& state) {
    LargeFeedWindow& window = TheLargeFeedWindow();
    for (int i = 0; i < tamsik::bench::kLargeFeedItems; i += 2) {
        window.feed.setItemRead(i, true);
    }
    window.list->FillItemList();
    QCoreApplication::processEvents();
    QCheckBox* unreadOnly = window.window.itemFilterBar()->chkNonLus();
    for (auto _ : state) {
        unreadOnly->toggle();
        QCoreApplication::processEvents();
    }
    unreadOnly->setChecked(false);
}
BENCHMARK(UnreadOnlyToggleOnALargeFeed)->Unit(benchmark::kMillisecond);

} // namespace
