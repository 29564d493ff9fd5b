#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include "subscriptions/core/SubscriptionTable.h"
#include "subscriptions/core/UpdateSchedule.h"
#include "subscriptions/ui/Downloader.h"
#include "subscriptions/ui/UpdateQueue.h"
#include "support/ui/StatusLine.h"

class QTreeWidgetItem;

namespace tamsik {

class CommandDispatch;
class CommandSet;
class FeedOnDisplay;
class SubscriptionTree;
class clsDES;
struct ExpiryPass;
struct NewItemsNotice;

// True unless the system reports that no network is reachable. Where the platform has no report
// of its own this answers true: a feed that cannot be fetched then ends its update as any failed
// download does.
bool IsConnected();

// The update of one subscription at a time: its download `dwlUpdate` into tmpupd.xml, with the
// subscription's credentials and the validators of its last answer, then the merge of the new
// items into its cache file, the status texts, the announcement of the new items, and the refresh
// of the list when the subscription is on display. A request made while an update runs is
// dropped, not queued.
//
// The updates in turn, for the scheduler's walks, download several subscriptions side by side
// (UpdateQueue) and merge them one at a time in the order they were given, each as a single
// update ends: its status texts, its merge, its announcement and its refresh. Each shows as being
// updated in the tree while its download runs and while it is merged, not while it waits for its
// turn in between.
//
// Keeps per subscription what its server said about the copy the cache file holds (the ETag and
// Last-Modified of the last answer) and how long a server asked to be left alone (Retry-After of
// a 429 or 503). Registers the commands "actualiser" and "mnuRafraichir" and empties them when
// destroyed. Owns the download and these two tables and is a child of `owner`, the main window,
// whose status line it reports in; `commands`, `dispatch`, `feed`, `tree`, `notice` and
// `DESCrypt` outlive it.
class SubscriptionUpdater : public QObject {
    Q_OBJECT
public:
    SubscriptionUpdater(QObject& owner, StatusLine statusLine, CommandSet& commands,
                        CommandDispatch& dispatch, FeedOnDisplay& feed, SubscriptionTree& tree,
                        const NewItemsNotice& notice, std::filesystem::path dataDirectory,
                        std::string passwordKeyPrefix, clsDES& DESCrypt);
    ~SubscriptionUpdater() override;

    // Starts the update of a subscription node and returns at once. Does nothing without a
    // connection, for a node that is not a subscription waiting to be updated, or while an update
    // runs, updates in turn included.
    void UpdateFeed(QTreeWidgetItem* node);

    // Where the updates in turn take their subscriptions: the next node to update, a
    // subscription not being updated, or null when there is none for now.
    void setNextInTurn(std::function<QTreeWidgetItem*()> next) { m_nextInTurn = std::move(next); }
    // Takes from that source what may be downloaded now. Each node given ends with `updateEnded`,
    // or with `passedOver` when it is deleted before its download starts.
    void UpdateInTurn();

    // From the start of an update until its completion handler has ended, and while updates in
    // turn are under way.
    bool isUpdating() const { return m_bUpdating || m_queue->isRunning(); }
    // While the update of all subscriptions runs the end of one update leaves "actualiser" off.
    bool isUpdatingAll() const { return m_bUpdatingAll; }
    void setUpdatingAll(bool updatingAll) { m_bUpdatingAll = updatingAll; }

    // IsConnected unless replaced, for a machine whose network comes and goes.
    bool isConnected() const { return m_isConnected(); }
    void setConnectionCheck(std::function<bool()> check) { m_isConnected = std::move(check); }

    // The validators each subscription's next request sends, by feed key: filled from feeds.xml
    // at start, then from the answers that brought or confirmed the cache file. They belong in
    // feeds.xml with the other per-subscription values at shutdown.
    const SubscriptionTable<DownloadValidators>& validators() const { return m_validators; }
    void setValidators(const std::string& key, const DownloadValidators& validators);
    // The subscriptions whose servers asked not to be asked again for a while.
    const UpdatePostponements& postponements() const { return m_postponements; }

    Downloader* dwlUpdate() const { return m_dwlUpdate; }
    // tmpupd.xml in the data directory.
    std::filesystem::path downloadPath() const;

    // At shutdown: the running downloads are dropped and their subscriptions left as they were.
    void Stop();

    // The synchronisation account's subscriptions are never fetched from their addresses: their
    // update is a synchronisation with the account's server, asked for with `syncRequested`.
    void RequestSync();

signals:
    // A subscription brought new items and the user wants to hear of them: the download's channel
    // title and the number of new items, for the pop-up.
    void newItemsAnnounced(const QString& title, int count);
    // The end of every update, successful or not, once the status text is written.
    void updateEnded(const QString& key, int newItems);
    // "actualiser" or "mnuRafraichir" on a folder: the scheduler updates what it holds.
    void folderUpdateRequested(QTreeWidgetItem* folder);
    // "actualiser" or "mnuRafraichir" on the account's folder or a node inside it, an update of
    // one of its subscriptions, or a walk or check of the scheduler that met them: whoever
    // synchronises the account does so now.
    void syncRequested();
    // A subscription given for an update in turn was deleted before its download started.
    void passedOver(const QString& key);
    // The updates in turn took a step: a download or an update ended, or subscriptions were taken.
    void updatesInTurnSettled();

private:
    void UpdateSelectedNode();
    // What the download of a subscription node sends.
    FeedRequest RequestOf(QTreeWidgetItem* node) const;
    void dwlUpdate_DownloadComplete(DownloadStatus status);
    // An update in turn: its download has ended and the updates before it are done.
    void TakeTurn(const FinishedDownload& download);
    void OnQueueSettled();
    // The download of `m_updateKey` has ended, into `m_updateFile` with `m_updateAnswer`.
    void CompleteUpdate(DownloadStatus status);
    void dwlUpdate_DownloadProgress(double progress);
    // The merge of a download into the cache file; the number of new items.
    // The number of new items; nothing when the cache file could not be written.
    [[nodiscard]] std::optional<int> MergeIntoCache(const std::filesystem::path& cacheFile);
    // A 304: the cache file is the feed as it is; only the expiry pass may change it.
    void ExpireCache(const std::filesystem::path& cacheFile);
    // Whether the feed on display is this cache file; its marks are saved into it then.
    [[nodiscard]] bool SaveFeedOnDisplayInto(const std::filesystem::path& cacheFile);
    // The feed on display reloaded from the cache file just written, its list refilled with the
    // selected item kept selected `newItems` rows further down.
    void RefreshFeedOnDisplay(const std::filesystem::path& cacheFile, int newItems);
    // The expiry pass of the running update: due once per subscription per run.
    ExpiryPass ExpiryPassNow() const;
    void MarkExpiryPassDone();
    void KeepValidators();
    // `outcome` follows "Mise à jour de NAME" in the status bar.
    void EndUpdate(int newItems, const QString& outcome);
    void ShowState(const QString& text);

    StatusLine m_status;
    CommandSet& m_commands;
    CommandDispatch& m_dispatch;
    FeedOnDisplay& m_feed;
    SubscriptionTree& m_tree;
    const NewItemsNotice& m_notice;
    std::filesystem::path m_dataDirectory;
    std::string m_passwordKeyPrefix;
    clsDES& m_DESCrypt;
    Downloader* m_dwlUpdate = nullptr;
    UpdateQueue* m_queue = nullptr;
    std::function<QTreeWidgetItem*()> m_nextInTurn;
    // Counts the stops, so that a turn put off until no feed loads is dropped after one.
    unsigned m_stops = 0;
    bool m_queueWasRunning = false;
    std::function<bool()> m_isConnected = IsConnected;

    SubscriptionTable<DownloadValidators> m_validators;
    UpdatePostponements m_postponements;

    // The subscription being updated, by key and name: its node may be deleted meanwhile.
    std::string m_updateKey;
    QString m_updateName;
    // Its download's file and answer.
    std::filesystem::path m_updateFile;
    DownloadAnswer m_updateAnswer;
    bool m_bUpdating = false;
    bool m_bUpdatingAll = false;
};

} // namespace tamsik
