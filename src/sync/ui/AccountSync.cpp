#include "sync/ui/AccountSync.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>
#include <variant>

#include <QTimer>
#include <QUrl>

#include "subscriptions/core/AccountSubscription.h"
#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/FeedMerge.h"
#include "subscriptions/core/SubscriptionCacheFile.h"
#include "subscriptions/core/UnreadCount.h"
#include "subscriptions/ui/AccountFolder.h"
#include "subscriptions/ui/FavoritesTree.h"
#include "subscriptions/ui/FeedLoading.h"
#include "subscriptions/ui/FeedOnDisplay.h"
#include "subscriptions/ui/SubscriptionTree.h"
#include "support/ui/FilePaths.h"
#include "sync/core/PendingChangesFile.h"
#include "sync/core/StreamIds.h"
#include "sync/core/SyncedFeed.h"
#include "sync/ui/AccountEdits.h"

namespace tamsik {
namespace {

QString Message(const SyncFailure& failure) {
    return QString::fromStdString(SyncFailureMessage(failure));
}

// The label a subscription is shown under: its first, empty for none.
std::string LabelOf(const Subscription& subscription) {
    for (const Category& category : subscription.categories) {
        if (const std::optional<std::string> name = LabelName(category.id)) {
            return *name;
        }
        if (!category.label.empty()) {
            return category.label;
        }
    }
    return {};
}

std::int64_t SecondsNow() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// The server's id an item of the account's cache file carries as its guid.
std::optional<ItemId> ServerIdOf(const FeedDocument& cache, int index) {
    return ParseItemId(cache.itemGuid(index));
}

std::vector<bool> ReadMarks(const FeedDocument& cache) {
    std::vector<bool> marks;
    for (int i = 0; i < cache.itemCount(); ++i) {
        marks.push_back(cache.itemRead(i));
    }
    return marks;
}

} // namespace

AccountSync::AccountSync(const SyncAccount& account, SubscriptionTree& tree, FeedOnDisplay& feed,
                         StatusLine status, std::filesystem::path dataDirectory, QObject* parent)
    : QObject(parent)
    , m_dataDirectory(std::move(dataDirectory))
    , m_tree(tree)
    , m_feed(feed)
    , m_status(status) {
    const QUrl apiRoot(QString::fromStdString(account.apiRoot));
    m_host = apiRoot.host();
    m_client = std::make_unique<GoogleReaderClient>(
        GoogleReaderAccount{apiRoot, QString::fromStdString(account.login),
                            QString::fromStdString(account.password)},
        this);
    m_sender = std::make_unique<ChangeSender>(m_dataDirectory / kPendingChangesFileName, *m_client, this);
    m_state =
        LoadSyncState(m_dataDirectory / kSyncStateFileName, SyncStateAccount(account.apiRoot, account.login));
    m_edits = std::make_unique<AccountEdits>(
        *this, m_tree, m_state, [this] { SaveState(); }, m_status, m_dataDirectory);
    connect(&m_feed, &FeedOnDisplay::marksChanged, this, &AccountSync::QueueMarksOfFeedOnDisplay);
    connect(m_sender.get(), &ChangeSender::emptied, this, [this] {
        if (m_waitingForQueue) {
            m_waitingForQueue = false;
            ReadSubscriptions();
        }
    });
    connect(m_sender.get(), &ChangeSender::failed, this, [this](const QString& message) {
        if (m_waitingForQueue) {
            m_waitingForQueue = false;
            Fail(message);
        }
    });
}

// The queue goes before the client that sends it, and what watches the queue before the queue.
AccountSync::~AccountSync() {
    m_edits.reset();
    m_sender.reset();
}

void AccountSync::Run() {
    if (m_running) {
        return;
    }
    m_running = true;
    m_runStartSeconds = SecondsNow();
    m_toMarkRead.clear();
    m_toMarkUnread.clear();
    m_markedDuringRun.clear();
    m_subscriptions.clear();
    m_wholeStreams.clear();
    m_newestItemMicroseconds = 0;
    m_idsHere.clear();
    m_everyCacheRead = true;
    m_newIds.clear();
    m_unread.clear();
    m_itemsByStream.clear();
    m_next = 0;
    Say(QStringLiteral("Synchronisation en cours"));
    // What the server is about to say must already include every change made here.
    QueueMarksOfFeedOnDisplay();
    WhenQueueSettled();
}

void AccountSync::WhenQueueSettled() {
    if (m_sender->settled()) {
        ReadSubscriptions();
        return;
    }
    m_waitingForQueue = true;
    m_sender->SendNow();
}

void AccountSync::ReadSubscriptions() {
    m_client->subscriptions([this](const SyncOutcome<std::vector<Subscription>>& listed) {
        if (!listed.ok()) {
            Fail(Message(listed.failure()));
            return;
        }
        m_client->tags([this, subscriptions = listed.value()](const SyncOutcome<std::vector<Tag>>& tags) {
            if (!tags.ok()) {
                Fail(Message(tags.failure()));
                return;
            }
            MatchFolder(subscriptions, tags.value());
        });
    });
}

void AccountSync::MatchFolder(const std::vector<Subscription>& subscriptions, const std::vector<Tag>& tags) {
    std::vector<std::string> labels;
    for (const Tag& tag : tags) {
        if (std::optional<std::string> name = LabelName(tag.id)) {
            labels.push_back(std::move(*name));
        }
    }
    AccountFolder folder(m_tree);
    std::vector<AccountSubscription> server;
    for (const Subscription& subscription : subscriptions) {
        server.push_back({subscription.id, subscription.title, subscription.url, LabelOf(subscription)});
        // The first run reads every item of the reading list anyway.
        if (m_state.lastSyncSeconds > 0 && !folder.KeyOfStream(subscription.id)) {
            m_wholeStreams.push_back(subscription.id);
        }
    }
    // The folder warns of a feeds.xml it could not write, as the tree's edits do.
    if (folder.Create(m_host) == nullptr || !folder.Match(labels, server)) {
        Fail(QStringLiteral("Synchronisation impossible : le dossier du compte n'a pas pu être enregistré."));
        return;
    }
    m_subscriptions = subscriptions;
    ReadUnreadCount();
}

// The counts say, by the server's clock, when the newest item it holds arrived: where the next run
// starts.
void AccountSync::ReadUnreadCount() {
    m_client->unreadCounts([this](const SyncOutcome<std::vector<UnreadCount>>& counts) {
        if (!counts.ok()) {
            Fail(Message(counts.failure()));
            return;
        }
        for (const UnreadCount& count : counts.value()) {
            if (count.id == kReadingListStream) {
                m_newestItemMicroseconds = count.newestItemMicroseconds;
            }
        }
        FetchNewIds();
    });
}

void AccountSync::FetchNewIds() {
    StreamQuery query;
    query.streamId = kReadingListStream;
    query.count = kIdsPerPage;
    // By the server's clock when it gave its own, else by this one.
    if (m_state.lastSyncSeconds > 0 && m_state.newestItemMicroseconds > 0) {
        query.newerThan = m_state.newestItemMicroseconds / 1'000'000;
    } else if (m_state.lastSyncSeconds > 0) {
        query.newerThan = std::max<std::int64_t>(0, m_state.lastSyncSeconds - kNewerThanMarginSeconds);
    }
    m_client->allItemIds(query, [this](const SyncOutcome<std::vector<ItemId>>& ids) {
        if (!ids.ok()) {
            Fail(Message(ids.failure()));
            return;
        }
        m_newIds.insert(ids.value().begin(), ids.value().end());
        FetchWholeStreams(0);
    });
}

void AccountSync::FetchWholeStreams(std::size_t next) {
    if (next >= m_wholeStreams.size()) {
        FetchUnreadIds();
        return;
    }
    StreamQuery query;
    query.streamId = m_wholeStreams[next];
    query.count = kIdsPerPage;
    m_client->allItemIds(query, [this, next](const SyncOutcome<std::vector<ItemId>>& ids) {
        if (!ids.ok()) {
            Fail(Message(ids.failure()));
            return;
        }
        m_newIds.insert(ids.value().begin(), ids.value().end());
        FetchWholeStreams(next + 1);
    });
}

void AccountSync::FetchUnreadIds() {
    StreamQuery query;
    query.streamId = kReadingListStream;
    query.excludeTag = kReadState;
    query.count = kIdsPerPage;
    m_client->allItemIds(query, [this](const SyncOutcome<std::vector<ItemId>>& unreadIds) {
        if (!unreadIds.ok()) {
            Fail(Message(unreadIds.failure()));
            return;
        }
        m_unread = std::set<ItemId>(unreadIds.value().begin(), unreadIds.value().end());
        // Only the items no cache file holds are fetched.
        for (const LocalAccountSubscription& subscription : AccountFolder(m_tree).Subscriptions()) {
            FeedDocument cache;
            if (LoadFeedDocument(cache, CacheFilePath(m_dataDirectory, subscription.key)) !=
                FeedLoad::Loaded) {
                continue;
            }
            for (int i = 0; i < cache.itemCount(); ++i) {
                if (const std::optional<ItemId> id = ServerIdOf(cache, i)) {
                    m_newIds.erase(*id);
                }
            }
        }
        FetchContents(std::vector<ItemId>(m_newIds.rbegin(), m_newIds.rend()), 0);
    });
}

void AccountSync::FetchContents(std::vector<ItemId> missing, std::size_t asked) {
    if (asked >= missing.size()) {
        MergeNext();
        return;
    }
    Say(QStringLiteral("Synchronisation : %1 / %2 articles").arg(asked).arg(missing.size()));
    const auto batchStart = missing.begin() + static_cast<std::ptrdiff_t>(asked);
    const std::size_t batchSize = std::min(kContentsBatch, missing.size() - asked);
    const std::vector<ItemId> batch(batchStart, batchStart + static_cast<std::ptrdiff_t>(batchSize));
    m_client->itemContents(batch, [this, missing = std::move(missing), asked = asked + batchSize](
                                      const SyncOutcome<std::vector<Item>>& items) mutable {
        if (!items.ok()) {
            Fail(Message(items.failure()));
            return;
        }
        // The server leaves out the items it does not know any more.
        for (const Item& item : items.value()) {
            m_itemsByStream[item.originStreamId].push_back(item);
        }
        FetchContents(std::move(missing), asked);
    });
}

void AccountSync::MergeNext() {
    Say(QStringLiteral("Synchronisation : %1 / %2 abonnements").arg(m_next).arg(m_subscriptions.size()));
    if (m_next >= m_subscriptions.size()) {
        Finish();
        return;
    }
    const Subscription& subscription = m_subscriptions[m_next++];
    const std::optional<std::string> key = AccountFolder(m_tree).KeyOfStream(subscription.id);
    if (key) {
        // The items go once merged: a first run holds the whole account's.
        std::vector<Item> items;
        if (const auto sent = m_itemsByStream.find(subscription.id); sent != m_itemsByStream.end()) {
            items = std::move(sent->second);
            m_itemsByStream.erase(sent);
        }
        MergeIntoCache(subscription, *key, items);
        if (!m_running) {
            return;
        }
    }
    // One subscription at a time, so that the window lives and the status bar shows the count.
    QTimer::singleShot(0, this, &AccountSync::MergeNext);
}

void AccountSync::MergeIntoCache(const Subscription& subscription, const std::string& key,
                                 const std::vector<Item>& items) {
    const std::filesystem::path cacheFile = CacheFilePath(m_dataDirectory, key);
    // The marks the user gave the feed on display are in the file the merge reads.
    const FeedDocument& current = m_feed.m_cCurrentFeed;
    const bool onDisplay = current.isLoaded() && SamePath(current.path(), cacheFile);
    if (onDisplay) {
        m_feed.saveMarks();
    }
    FeedDocument cache;
    const FeedLoad loaded = LoadFeedDocument(cache, cacheFile);
    if (loaded == FeedLoad::FileNotFound) {
        if (!CreateEmptyCacheFile(m_dataDirectory, key, subscription.title, subscription.htmlUrl) ||
            LoadFeedDocument(cache, cacheFile) != FeedLoad::Loaded) {
            Fail(QStringLiteral("Synchronisation impossible : le fichier %1 n'a pas pu être enregistré.")
                     .arg(ToQString(cacheFile)));
            return;
        }
    } else if (loaded != FeedLoad::Loaded) {
        // A damaged cache file stays as it is for the user to repair or delete, and the marks
        // agreed for its items with it.
        m_everyCacheRead = false;
        return;
    }
    int newItems = 0;
    if (!items.empty()) {
        FeedDocument download;
        if (download.loadBytes(SyncedItemsRss(subscription, items)) == FeedLoad::Loaded) {
            newItems = MergeDownload(download, cache, ExpiryPass{}, MergeSource::ServerItems).addedCount();
        }
    }
    const std::vector<bool> marksBefore = ReadMarks(cache);
    AgreeOnMarks(cache, subscription.id, m_unread);
    for (int i = 0; i < cache.itemCount(); ++i) {
        if (const std::optional<ItemId> id = ServerIdOf(cache, i)) {
            m_idsHere.insert(*id);
        }
    }
    // An unchanged subscription costs no write.
    if (newItems == 0 && ReadMarks(cache) == marksBefore) {
        return;
    }
    if (!cache.save()) {
        Fail(QStringLiteral("Synchronisation impossible : le fichier %1 n'a pas pu être enregistré.")
                 .arg(ToQString(cacheFile)));
        return;
    }
    m_tree.ShowUnread(key, CountUnread(cache));
    if (onDisplay) {
        const QTreeWidgetItem* selected = m_tree.selectedNode();
        const bool listed = selected != nullptr && FavoritesTree::NodeKey(selected).toStdString() == key &&
                            !m_feed.m_bUnsubscribed;
        m_feed.reload(cacheFile, listed, newItems);
    }
}

void AccountSync::AgreeOnMarks(FeedDocument& cache, const std::string& streamId,
                               const std::set<ItemId>& unread) {
    // A mark given while the run goes on, on its way or sent already: what the server said of it
    // is older than the mark.
    std::set<ItemId> onTheirWay = m_markedDuringRun;
    for (const PendingChange& change : m_sender->pending().changes()) {
        if (const auto* marked = std::get_if<ItemsMarked>(&change)) {
            onTheirWay.insert(marked->ids.begin(), marked->ids.end());
        }
    }
    // So are the marks of a whole subscription marked read.
    m_edits->NoteMerged(streamId, cache);
    const bool streamOnItsWay = m_edits->StreamMarkOnItsWay(streamId);
    for (int i = 0; i < cache.itemCount(); ++i) {
        const std::optional<ItemId> id = ServerIdOf(cache, i);
        if (!id || streamOnItsWay || onTheirWay.contains(*id)) {
            continue;
        }
        const auto agreed = m_state.agreedMarks.find(*id);
        const MarkAgreement agreement =
            AgreeOnMark(agreed != m_state.agreedMarks.end() ? std::optional(agreed->second) : std::nullopt,
                        cache.itemRead(i), !unread.contains(*id));
        if (agreement.tellServer) {
            (agreement.read ? m_toMarkRead : m_toMarkUnread).push_back(*id);
        }
        if (cache.itemRead(i) != agreement.read) {
            cache.setItemRead(i, agreement.read);
        }
        m_state.agreedMarks[*id] = agreement.read;
    }
}

void AccountSync::QueueMarksOfFeedOnDisplay() {
    const FeedDocument& current = m_feed.m_cCurrentFeed;
    if (!current.isLoaded() || m_feed.m_bFromTempFile) {
        return;
    }
    // A cache file is named for its subscription's key.
    const std::string key = current.path().stem().string();
    if (!AccountFolder(m_tree).StreamOfKey(key) ||
        !SamePath(current.path(), CacheFilePath(m_dataDirectory, key))) {
        return;
    }
    ItemsMarked read{true, {}};
    ItemsMarked unread{false, {}};
    for (int i = 0; i < current.itemCount(); ++i) {
        const std::optional<ItemId> id = ServerIdOf(current, i);
        const auto agreed = id ? m_state.agreedMarks.find(*id) : m_state.agreedMarks.end();
        if (agreed == m_state.agreedMarks.end() || agreed->second == current.itemRead(i)) {
            continue;
        }
        agreed->second = current.itemRead(i);
        (agreed->second ? read : unread).ids.push_back(*id);
    }
    if (read.ids.empty() && unread.ids.empty()) {
        return;
    }
    // The queue is written before the agreement that counts on it.
    for (ItemsMarked* change : {&read, &unread}) {
        if (!change->ids.empty()) {
            KeepMarksGivenDuringTheRun(change->ids);
            m_sender->Add(std::move(*change));
        }
    }
    SaveState();
}

void AccountSync::KeepMarksGivenDuringTheRun(const std::vector<ItemId>& ids) {
    if (m_running) {
        m_markedDuringRun.insert(ids.begin(), ids.end());
    }
}

void AccountSync::Finish() {
    for (auto [ids, read] : {std::pair{&m_toMarkRead, true}, std::pair{&m_toMarkUnread, false}}) {
        if (!ids->empty()) {
            m_sender->Add(ItemsMarked{read, std::move(*ids)});
            ids->clear();
        }
    }
    m_state.lastSyncSeconds = m_runStartSeconds;
    m_state.newestItemMicroseconds = m_newestItemMicroseconds;
    // What no cache file holds any more needs no agreement.
    if (m_everyCacheRead) {
        std::erase_if(m_state.agreedMarks,
                      [this](const auto& mark) { return !m_idsHere.contains(mark.first); });
    }
    SaveState();
    Say(QStringLiteral("Synchronisation terminée : %1 abonnements").arg(m_subscriptions.size()));
    m_running = false;
    emit finished(true);
}

void AccountSync::Fail(const QString& message) {
    // Marks found changed here are agreed on only once the server is told: they count as
    // changed again next time.
    for (const std::vector<ItemId>* ids : {&m_toMarkRead, &m_toMarkUnread}) {
        for (const ItemId id : *ids) {
            m_state.agreedMarks[id] = !m_state.agreedMarks[id];
        }
    }
    m_toMarkRead.clear();
    m_toMarkUnread.clear();
    // A run that failed before it merged anything agreed on nothing: the file stays as it was,
    // whatever the account (a mistyped address must not leave its empty state in its place).
    if (m_next > 0) {
        SaveState();
    }
    Say(message);
    m_running = false;
    emit finished(false);
}

void AccountSync::Say(const QString& text) {
    m_status.setText(text);
    emit said(text);
}

void AccountSync::SaveState() {
    if (!SaveSyncState(m_dataDirectory / kSyncStateFileName, m_state)) {
        Say(QStringLiteral("Synchronisation : le fichier %1 n'a pas pu être enregistré")
                .arg(ToQString(m_dataDirectory / kSyncStateFileName)));
    }
}

} // namespace tamsik
