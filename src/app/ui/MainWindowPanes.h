#pragma once

#include <filesystem>

#include "support/core/InstallationSettings.h"

namespace tamsik {

class BrowserPane;
class CommandBars;
class CommandDispatch;
class FeedOnDisplay;
class FeedOpener;
class ItemList;
class MailCommand;
class MarkAllRead;
class NextUnread;
class SearchCommands;
class SitePictures;
class SubscriptionTree;
class SubscriptionUpdater;
class SyncSchedule;
class UpdateScheduler;
class clsDES;
class frmPrinc;
struct Settings;

// The panes of the main window put together: each is given the widgets, commands and settings it
// uses, and they are wired to one another here once. The only place, with Application, that
// knows them all. The panes are children of `window`; everything else given outlives them.
struct MainWindowPanes {
    // None yet.
    MainWindowPanes() = default;
    MainWindowPanes(frmPrinc& window, CommandBars& commands, CommandDispatch& dispatch, Settings& settings,
                    FeedOnDisplay& feed, clsDES& DESCrypt, const std::filesystem::path& dataDirectory,
                    const InstallationSettings& installation);

    // The feed on display: the browser pane shows its pages, the item list its items, the opener
    // puts a feed there from an address or a file.
    BrowserPane* browserPane = nullptr;
    ItemList* itemList = nullptr;
    FeedOpener* feedOpener = nullptr;
    // The subscriptions, their updates and when they run.
    SubscriptionTree* subscriptionTree = nullptr;
    SubscriptionUpdater* subscriptionUpdater = nullptr;
    UpdateScheduler* updateScheduler = nullptr;
    // Each subscription's site icon in the tree.
    SitePictures* sitePictures = nullptr;
    // Getting through what is unread: a node's items all marked read, the next unread item.
    MarkAllRead* markAllRead = nullptr;
    NextUnread* nextUnread = nullptr;
    // The commands with a dialog of their own.
    SearchCommands* searchCommands = nullptr;
    MailCommand* mailCommand = nullptr;
    // The synchronisation account kept in step with its server; started once the window shows.
    SyncSchedule* syncSchedule = nullptr;
};

} // namespace tamsik
