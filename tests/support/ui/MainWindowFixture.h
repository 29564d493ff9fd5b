#pragma once

#include <filesystem>
#include <utility>

#include <QAction>
#include <QLatin1String>

#include "app/core/Settings.h"
#include "app/ui/CommandBars.h"
#include "app/ui/MainWindowPanes.h"
#include "app/ui/frmPrinc.h"
#include "subscriptions/ui/FeedOnDisplay.h"
#include "support/core/InstallationSettings.h"
#include "support/core/clsDES.h"
#include "support/ui/CommandDispatch.h"

namespace tamsik::test {

// The main window with its menus and every pane, put together as the program puts them
// together, on `dataDirectory`. The settings, the dispatch, the feed on display and the cipher
// outlive the window, as the application's do; the panes are the window's children.
struct MainWindowFixture {
    explicit MainWindowFixture(const std::filesystem::path& dataDirectory, Settings start = {},
                               const InstallationSettings& installation = {})
        : settings(std::move(start))
        , window(settings)
        , bars(window, settings, dispatch)
        , panes(window, bars, dispatch, settings, feed, DESCrypt, dataDirectory, installation) {}

    QAction* action(const char* key) const { return bars.action(QLatin1String(key)); }

    Settings settings;
    CommandDispatch dispatch;
    FeedOnDisplay feed;
    clsDES DESCrypt;
    frmPrinc window;
    CommandBars bars;
    MainWindowPanes panes;
};

} // namespace tamsik::test
