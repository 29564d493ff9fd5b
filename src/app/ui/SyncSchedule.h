#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include <QObject>
#include <QTimer>

#include "support/ui/StatusLine.h"
#include "sync/core/SyncAccount.h"

namespace tamsik {

class AccountSync;
class FeedOnDisplay;
class ItemList;
class MarkAllRead;
class SubscriptionTree;
class SubscriptionUpdater;

// When the synchronisation account is synchronised: at start, every `intervalMinutes`, when the
// updater meets the account's folder, and when the account is set up or changed; a deleted
// account takes its folder, its state and its queue with it. The user's deletion of the account's
// folder deletes the account from this computer, its server untouched. The panes, the feed on
// display and the status bar's widgets outlive it.
class SyncSchedule : public QObject {
    Q_OBJECT
public:
    SyncSchedule(SubscriptionTree& tree, SubscriptionUpdater& updater, ItemList& itemList,
                 MarkAllRead& markAllRead, FeedOnDisplay& feed, StatusLine status,
                 std::filesystem::path dataDirectory, QObject* parent = nullptr);
    ~SyncSchedule() override;

    // Synchronises `account` now and from then on every interval; none: the account was deleted.
    void Follow(const std::optional<SyncAccount>& account);

    // Null while there is no account.
    AccountSync* accountSync() const { return m_sync.get(); }
    const QTimer& timer() const { return m_timer; }

signals:
    // The user deleted the account's folder: the account is followed no more, and the settings
    // are to forget it.
    void accountDeletedHere();

private:
    void Run();

    SubscriptionTree& m_tree;
    ItemList& m_itemList;
    MarkAllRead& m_markAllRead;
    FeedOnDisplay& m_feed;
    StatusLine m_status;
    std::filesystem::path m_dataDirectory;
    std::optional<SyncAccount> m_account;
    std::unique_ptr<AccountSync> m_sync;
    QTimer m_timer;
};

} // namespace tamsik
