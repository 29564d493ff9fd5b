#include "app/ui/MainWindowPanes.h"

#include "app/core/Settings.h"
#include "app/ui/CommandBars.h"
#include "app/ui/SyncSchedule.h"
#include "app/ui/frmPrinc.h"
#include "exchange/ui/SearchCommands.h"
#include "reading/ui/BrowserPane.h"
#include "reading/ui/ItemList.h"
#include "reading/ui/MailCommand.h"
#include "reading/ui/NextUnread.h"
#include "subscriptions/ui/FeedOnDisplay.h"
#include "subscriptions/ui/FeedOpener.h"
#include "subscriptions/ui/MarkAllRead.h"
#include "subscriptions/ui/SitePictures.h"
#include "subscriptions/ui/SubscriptionTree.h"
#include "subscriptions/ui/SubscriptionUpdater.h"
#include "subscriptions/ui/UpdateScheduler.h"

namespace tamsik {

MainWindowPanes::MainWindowPanes(frmPrinc& window, CommandBars& commands, CommandDispatch& dispatch,
                                 Settings& settings, FeedOnDisplay& feed, clsDES& DESCrypt,
                                 const std::filesystem::path& dataDirectory,
                                 const InstallationSettings& installation) {
    browserPane = new BrowserPane(window, *window.WebBrowser1(), *window.txtURL(), window.statusLine(),
                                  commands, dispatch, feed.m_cCurrentFeed, dataDirectory);
    itemList = new ItemList(*window.lvwItems(), *window.itemFilterBar(), commands, dispatch,
                            feed.m_cCurrentFeed, settings, *browserPane);
    browserPane->setItemList(itemList);
    itemList->Follow(feed);
    feedOpener = new FeedOpener(window, *window.txtURL(), *window.Image1(), *window.WebBrowser1(),
                                window.statusLine(), commands, dispatch, feed, dataDirectory);

    subscriptionTree =
        new SubscriptionTree(window, *window.tvwFavoris(), *window.txtURL(), commands, dispatch, feed,
                             *browserPane, dataDirectory, installation.passwordKeyPrefix, DESCrypt);
    subscriptionUpdater =
        new SubscriptionUpdater(window, window.statusLine(), commands, dispatch, feed, *subscriptionTree,
                                settings, dataDirectory, installation.passwordKeyPrefix, DESCrypt);
    QObject::connect(itemList, &ItemList::readMarksChanged, subscriptionTree,
                     &SubscriptionTree::CountFeedOnDisplay);
    updateScheduler =
        new UpdateScheduler(window, commands, dispatch, *subscriptionTree, *subscriptionUpdater);
    sitePictures = new SitePictures(*subscriptionTree, dataDirectory);
    QObject::connect(subscriptionTree, &SubscriptionTree::subscriptionAdded, sitePictures,
                     &SitePictures::Fetch);
    markAllRead =
        new MarkAllRead(window, window.statusLine(), dispatch, feed, *subscriptionTree, dataDirectory);
    nextUnread = new NextUnread(window, window.statusLine(), dispatch, *itemList, *subscriptionTree);

    searchCommands = new SearchCommands(window, *window.WebBrowser1(), *window.txtURL(), dispatch,
                                        *feedOpener, feed, installation);
    mailCommand = new MailCommand(window, dispatch, *itemList, feed.m_cCurrentFeed, settings);

    syncSchedule = new SyncSchedule(*subscriptionTree, *subscriptionUpdater, *itemList, *markAllRead, feed,
                                    window.statusLine(), dataDirectory, &window);
}

} // namespace tamsik
