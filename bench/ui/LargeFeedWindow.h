#pragma once

#include <cstdlib>
#include <filesystem>

#include <QCoreApplication>

#include "LargeItemFeed.h"
#include "app/core/Settings.h"
#include "app/ui/CommandBars.h"
#include "app/ui/frmPrinc.h"
#include "reading/ui/ItemList.h"
#include "subscriptions/core/FeedDocument.h"
#include "support/ui/CommandDispatch.h"

namespace tamsik::bench {

struct NoPages : ItemPageDisplay {
    void ShowChannelPage() override {}
    void ShowItemPage(int) override {}
};

// The main window with a 10,000-item feed on display, shown on the offscreen platform.
struct LargeFeedWindow {
    LargeFeedWindow()
        : settings(Defaults())
        , window(settings)
        , bars(window, settings, dispatch) {
        if (feed.load(WriteLargeItemFeed("tamsik_item_list_bench.xml")) != FeedLoad::Loaded) {
            std::abort(); // the generated feed always loads
        }
        list =
            new ItemList(*window.lvwItems(), *window.itemFilterBar(), bars, dispatch, feed, settings, pages);
        window.resize(1000, 700);
        window.show();
        QCoreApplication::processEvents();
    }

    static Settings Defaults() {
        Settings defaults;
        defaults.columnWidth = Settings::defaultColumnWidth;
        return defaults;
    }

    Settings settings;
    CommandDispatch dispatch;
    frmPrinc window;
    CommandBars bars;
    FeedDocument feed;
    NoPages pages;
    ItemList* list = nullptr;
};

// One window for every benchmark of the run.
inline LargeFeedWindow& TheLargeFeedWindow() {
    static auto* window = new LargeFeedWindow; // lives until the process ends, with the application
    return *window;
}

} // namespace tamsik::bench
