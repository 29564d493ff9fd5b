/*
 * Runs the account's synchronisation from three triggers: the timer, the updater's request and
 * Follow itself. Follow is the single place where the account changes; it drops the old
 * AccountSync and either builds a new one or clears what the account left behind. Whether m_sync
 * is set decides if a trigger does anything.
 */
#include "app/ui/SyncSchedule.h"

#include <chrono>
#include <system_error>

#include "reading/ui/ItemList.h"
#include "subscriptions/ui/AccountFolder.h"
#include "subscriptions/ui/MarkAllRead.h"
#include "subscriptions/ui/SubscriptionTree.h"
#include "subscriptions/ui/SubscriptionUpdater.h"
#include "sync/core/PendingChangesFile.h"
#include "sync/core/SyncState.h"
#include "sync/ui/AccountEdits.h"
#include "sync/ui/AccountSync.h"

namespace tamsik {

SyncSchedule::SyncSchedule(SubscriptionTree& tree, SubscriptionUpdater& updater, ItemList& itemList,
                           MarkAllRead& markAllRead, FeedOnDisplay& feed, StatusLine status,
                           std::filesystem::path dataDirectory, QObject* parent)
    : QObject(parent)
    , m_tree(tree)
    , m_itemList(itemList)
    , m_markAllRead(markAllRead)
    , m_feed(feed)
    , m_status(status)
    , m_dataDirectory(std::move(dataDirectory)) {
    connect(&updater, &SubscriptionUpdater::syncRequested, this, &SyncSchedule::Run);
    connect(&m_timer, &QTimer::timeout, this, &SyncSchedule::Run);
    // Its subscriptions leave this computer alone: nothing was reported for the server.
    connect(&m_tree, &SubscriptionTree::accountFolderDeleted, this, [this] {
        // Follow comes first, so listeners to the signal already find accountSync() null.
        if (m_account) {
            Follow(std::nullopt);
            emit accountDeletedHere();
        }
    });
}

SyncSchedule::~SyncSchedule() = default;

void SyncSchedule::Follow(const std::optional<SyncAccount>& account) {
    m_sync.reset();
    m_timer.stop();
    // Set before the folder is removed below: should that removal report a deleted folder, the
    // handler finds no account and does nothing.
    m_account = account;
    if (!m_account) {
        // The folder, what the last synchronisation agreed on and the changes still to send
        // belong to a server no longer known.
        static_cast<void>(AccountFolder(m_tree).Remove());
        std::error_code ignored;
        std::filesystem::remove(m_dataDirectory / kSyncStateFileName, ignored);
        std::filesystem::remove(m_dataDirectory / kPendingChangesFileName, ignored);
        return;
    }
    m_sync = std::make_unique<AccountSync>(*m_account, m_tree, m_feed, m_status, m_dataDirectory);
    // The connection ends with the AccountSync that receives it, so following another account does
    // not queue marks twice.
    connect(&m_itemList, &ItemList::readMarksChanged, m_sync.get(), &AccountSync::QueueMarksOfFeedOnDisplay);
    connect(&m_markAllRead, &MarkAllRead::cacheFileMarked, &m_sync->edits(), &AccountEdits::QueueMarkAllRead);
    // The first timeout comes a full interval from now, hence the direct Run after it.
    m_timer.start(std::chrono::minutes(m_account->intervalMinutes));
    Run();
}

void SyncSchedule::Run() {
    if (m_sync) {
        m_sync->Run();
    }
}

} // namespace tamsik
