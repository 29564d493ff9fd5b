#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "support/ui/StatusLine.h"
#include "sync/core/GoogleReaderData.h"
#include "sync/core/SyncAccount.h"
#include "sync/core/SyncState.h"
#include "sync/ui/ChangeSender.h"
#include "sync/ui/GoogleReaderClient.h"

namespace tamsik {

class AccountEdits;
class FeedDocument;
class FeedOnDisplay;
class SubscriptionTree;

// Keeps the account's folder of the tree in step with the account's server: its labels and
// subscriptions, their items in the cache files, and the read marks both ways. Owns the client
// and the queue of the changes made here (sync-queue.xml); keeps what the last synchronisation
// agreed on in sync-state.xml (see SyncState). The tree, the feed on display and the status
// bar's widgets outlive it.
//
// A run first sends what waits in the queue, then reads the server for the whole account at once:
// its subscriptions and labels, its unread counts (for when its newest item arrived), the ids of the reading
// list's items received since the last run and of its unread items, then the items no cache file holds, in
// batches. A run that finds nothing new makes the same few requests however many subscriptions there are. The
// items are merged into the cache files by their server ids, one subscription after the other; a file that
// changes in nothing is not written. A local mark that changed since the last agreement goes to the server
// and stays; any other takes the server's. A failure ends the run with the client's sentence in the status
// bar: what was merged before it stays, the queue keeps its changes, and the next run starts from the last
// complete one.
class AccountSync : public QObject {
    Q_OBJECT
public:
    // Items asked for in one POST of `itemContents`.
    static constexpr std::size_t kContentsBatch = 100;
    // Ids asked for in one page of `stream/items/ids`: as many as servers give at once.
    static constexpr int kIdsPerPage = 10'000;
    // The ids asked for with `ot=` go back that far before the last run began, for a clock that
    // differs a little from the server's; the items already cached are not fetched again.
    static constexpr std::int64_t kNewerThanMarginSeconds = 300;

    AccountSync(const SyncAccount& account, SubscriptionTree& tree, FeedOnDisplay& feed, StatusLine status,
                std::filesystem::path dataDirectory, QObject* parent = nullptr);
    ~AccountSync() override;

    // Starts a synchronisation; nothing while one runs.
    void Run();
    bool running() const { return m_running; }

    // The read marks of the feed on display changed: when it is one of the account's
    // subscriptions, the marks the user changed go into the queue at once.
    void QueueMarksOfFeedOnDisplay();
    // Marks given here while a run goes on, sent or on their way: what the run read of those
    // items on the server is older than them, and it leaves them as they are.
    void KeepMarksGivenDuringTheRun(const std::vector<ItemId>& ids);

    GoogleReaderClient& client() { return *m_client; }
    ChangeSender& sender() { return *m_sender; }
    const SyncState& state() const { return m_state; }
    // What the user does in the account's folder, on its way to the server.
    AccountEdits& edits() { return *m_edits; }

signals:
    // The end of every run; the status bar says how it went.
    void finished(bool succeeded);
    // The status bar shows `text` now: the run's progress, its end, or why it failed.
    void said(const QString& text);

private:
    void WhenQueueSettled();
    void ReadSubscriptions();
    void MatchFolder(const std::vector<Subscription>& subscriptions, const std::vector<Tag>& tags);
    void ReadUnreadCount();
    void FetchNewIds();
    void FetchWholeStreams(std::size_t next);
    void FetchUnreadIds();
    void FetchContents(std::vector<ItemId> missing, std::size_t asked);
    void MergeNext();
    void MergeIntoCache(const Subscription& subscription, const std::string& key,
                        const std::vector<Item>& items);
    // The marks of the cache file of the subscription `streamId`.
    void AgreeOnMarks(FeedDocument& cache, const std::string& streamId, const std::set<ItemId>& unread);
    void Finish();
    void Fail(const QString& message);
    void Say(const QString& text);
    void SaveState();

    std::filesystem::path m_dataDirectory;
    SubscriptionTree& m_tree;
    FeedOnDisplay& m_feed;
    StatusLine m_status;
    std::unique_ptr<GoogleReaderClient> m_client;
    std::unique_ptr<ChangeSender> m_sender;
    SyncState m_state;
    std::unique_ptr<AccountEdits> m_edits;
    QString m_host;
    bool m_running = false;
    bool m_waitingForQueue = false;
    std::int64_t m_runStartSeconds = 0;
    // What the run learnt of the server, in its order of steps.
    std::vector<Subscription> m_subscriptions;
    // Subscriptions new here since the last run, whose older items the reading list's new ones
    // leave out.
    std::vector<std::string> m_wholeStreams;
    std::int64_t m_newestItemMicroseconds = 0;
    std::set<ItemId> m_newIds;
    std::set<ItemId> m_unread;
    std::map<std::string, std::vector<Item>> m_itemsByStream;
    std::size_t m_next = 0;
    // The server's ids the account's cache files hold, as the merge found them.
    std::set<ItemId> m_idsHere;
    bool m_everyCacheRead = true;
    // See KeepMarksGivenDuringTheRun.
    std::set<ItemId> m_markedDuringRun;
    // Marks changed here that the run found, sent once it ends.
    std::vector<ItemId> m_toMarkRead;
    std::vector<ItemId> m_toMarkUnread;
};

} // namespace tamsik
