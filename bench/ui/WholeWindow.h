#pragma once

#include <filesystem>

#include "app/core/Settings.h"
#include "app/ui/CommandBars.h"
#include "app/ui/MainWindowPanes.h"
#include "app/ui/frmPrinc.h"
#include "subscriptions/ui/FeedOnDisplay.h"
#include "subscriptions/ui/SubscriptionTree.h"
#include "support/core/clsDES.h"
#include "support/ui/CommandDispatch.h"

namespace tamsik::bench {

// The main window with every pane, put together as the program does, on `dataDirectory`, its
// subscription tree loaded. Not shown.
struct WholeWindow {
    explicit WholeWindow(const std::filesystem::path& dataDirectory)
        : window(settings)
        , bars(window, settings, dispatch)
        , panes(window, bars, dispatch, settings, feed, DESCrypt, dataDirectory, {}) {
        panes.subscriptionTree->LoadTree();
    }

    Settings settings;
    CommandDispatch dispatch;
    FeedOnDisplay feed;
    clsDES DESCrypt;
    frmPrinc window;
    CommandBars bars;
    MainWindowPanes panes;
};

} // namespace tamsik::bench
