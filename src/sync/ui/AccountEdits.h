#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "support/ui/StatusLine.h"
#include "sync/core/GoogleReaderData.h"
#include "sync/core/ItemId.h"
#include "sync/core/SyncState.h"

namespace tamsik {

class AccountSync;
class FeedDocument;
class SubscriptionTree;

// What the user does in the account's folder, put in the account's queue for its server to hear
// of, in the order it was done:
//
// - a subscription dragged between labels: subscription/edit, the old label removed and the new
//   one added (none for the account's folder itself);
// - a subscription deleted: unsubscribed; a label deleted: its subscriptions first, then the label
//   (disable-tag);
// - a label made here: the server cannot make an empty one, so it is kept here (see
//   SyncState::labelsMadeHere) until a subscription goes into it, its server lists it or the user
//   deletes it;
// - a feed subscribed into the folder: sent to the server, and once the server took it, a
//   synchronisation brings it into the folder with its items;
// - "Tout marquer comme lu" on account subscriptions other than the feed on display: each one's
//   items up to the newest the program received (mark-all-as-read with ts=), or the items that
//   changed when that is not known yet.
//
// The feed on display's own marks are AccountSync's. A change the server refuses is named in the
// status bar. Works on the AccountSync that owns it, its tree, and the state it keeps, all of which
// outlive it; `saveState` writes that state.
class AccountEdits : public QObject {
    Q_OBJECT
public:
    AccountEdits(AccountSync& sync, SubscriptionTree& tree, SyncState& state, std::function<void()> saveState,
                 StatusLine status, std::filesystem::path dataDirectory, QObject* parent = nullptr);
    ~AccountEdits() override;

    // A "mark all as read" of the stream waits in the queue: what the server says of its items is
    // older than that.
    bool StreamMarkOnItsWay(const std::string& streamId) const;
    // The items of `cache`, the cache file of `streamId`, were merged: the newest the server
    // received among those this run fetched becomes the stream's "mark all as read" instant.
    void NoteMerged(const std::string& streamId, const FeedDocument& cache);
    // The cache file of the subscription `key` had its items marked read, not as the feed on
    // display: the server hears of it at once.
    void QueueMarkAllRead(const std::string& key);

private:
    void Moved(const std::string& key, const QString& fromLabel, const QString& toLabel);
    void Deleted(const std::string& streamId);
    void LabelAdded(const QString& label);
    void LabelDeleted(const QString& label);
    void SubscriptionRequested(const QString& address, const QString& title, const QString& label);
    // The label has its place on the server now, or none to have.
    void ForgetLabelMadeHere(const std::string& name);
    void ForgetLabelsTheServerLists();
    void Received(const std::vector<Item>& items);
    // The server took the queue's front change, or refused it.
    void FrontChangeDone(bool taken);
    std::size_t SubscriptionsQueued() const;

    AccountSync& m_sync;
    SubscriptionTree& m_tree;
    SyncState& m_state;
    std::function<void()> m_saveState;
    StatusLine m_status;
    std::filesystem::path m_dataDirectory;
    // When the server received each item fetched since the last merge of its subscription.
    std::map<ItemId, std::int64_t> m_receivedAt;
    // The new subscriptions in the queue when it last changed: one fewer was taken or refused.
    std::size_t m_subscriptionsQueued = 0;
    // A subscription was taken while a synchronisation ran past reading the server's list.
    bool m_runAgain = false;
};

} // namespace tamsik
