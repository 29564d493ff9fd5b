#include "subscriptions/ui/SubscriptionUpdater.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include <QAction>
#include <QDir>
#include <QNetworkInformation>
#include <QTreeWidgetItem>

#include "subscriptions/core/DownloadStatus.h"
#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/FeedMerge.h"
#include "subscriptions/core/NewItemsNotice.h"
#include "subscriptions/core/SubscriptionCacheFile.h"
#include "subscriptions/core/SubscriptionPassword.h"
#include "subscriptions/core/UnreadCount.h"
#include "subscriptions/ui/FavoritesTree.h"
#include "subscriptions/ui/FeedLoading.h"
#include "subscriptions/ui/FeedOnDisplay.h"
#include "subscriptions/ui/SubscriptionTree.h"
#include "support/core/GeneralDate.h"
#include "support/core/modTimeZone.h"
#include "support/ui/CommandDispatch.h"
#include "support/ui/CommandKeys.h"
#include "support/ui/CommandSet.h"
#include "support/ui/FilePaths.h"
#include "support/ui/Pictures.h"

namespace tamsik {
namespace {

// A cache file left empty (by another program on a full disk, or by hand) holds nothing to keep.
bool IsEmptyFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) == 0 &&
           !error;
}

const QString kFeedScheme = QStringLiteral("feed://");
const QString kHttpScheme = QStringLiteral("http://");

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Servers that ration their clients (429) or are overloaded (503) may say when to come back.
bool AsksToWait(DownloadStatus status) {
    return status == DownloadStatusFromHttp(429) || status == DownloadStatusFromHttp(503);
}

} // namespace

bool IsConnected() {
    // Asked once: a platform without a reachability backend does not grow one while running.
    static const bool reported =
        QNetworkInformation::instance() != nullptr ||
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (!reported || QNetworkInformation::instance() == nullptr) {
        return true;
    }
    // A feed on the local network is still in reach without a way out to the Internet.
    return QNetworkInformation::instance()->reachability() != QNetworkInformation::Reachability::Disconnected;
}

SubscriptionUpdater::SubscriptionUpdater(QObject& owner, StatusLine statusLine, CommandSet& commands,
                                         CommandDispatch& dispatch, FeedOnDisplay& feed,
                                         SubscriptionTree& tree, const NewItemsNotice& notice,
                                         std::filesystem::path dataDirectory, std::string passwordKeyPrefix,
                                         clsDES& DESCrypt)
    : QObject(&owner)
    , m_status(statusLine)
    , m_commands(commands)
    , m_dispatch(dispatch)
    , m_feed(feed)
    , m_tree(tree)
    , m_notice(notice)
    , m_dataDirectory(std::move(dataDirectory))
    , m_passwordKeyPrefix(std::move(passwordKeyPrefix))
    , m_DESCrypt(DESCrypt)
    , m_dwlUpdate(new Downloader(this)) {
    setObjectName(QStringLiteral("SubscriptionUpdater"));
    m_dwlUpdate->setObjectName(QStringLiteral("dwlUpdate"));
    connect(m_dwlUpdate, &Downloader::downloadComplete, this, [this](DownloadStatus status) {
        WhenNoFeedLoads(this, [this, status] { dwlUpdate_DownloadComplete(status); });
    });
    m_queue = new UpdateQueue(
        *this, m_dataDirectory,
        [this]() -> std::optional<FeedRequest> {
            QTreeWidgetItem* node = m_nextInTurn ? m_nextInTurn() : nullptr;
            if (node == nullptr) {
                return std::nullopt;
            }
            return RequestOf(node);
        },
        [this](const std::string& key) { return m_tree.dicNodes().Contains(key); },
        [this] { return !m_bUpdating; });
    // Shown as being updated while in touch with its server and while merged, as a single update
    // is: a download that ended early and waits for its turn leaves its subscription free to be
    // shown, moved or deleted meanwhile.
    connect(m_queue, &UpdateQueue::downloadStarted, this,
            [this](const QString& key) { m_tree.setUpdating(key.toStdString(), true); });
    connect(m_queue, &UpdateQueue::downloadEnded, this,
            [this](const QString& key) { m_tree.setUpdating(key.toStdString(), false); });
    connect(m_queue, &UpdateQueue::turnCame, this, &SubscriptionUpdater::TakeTurn);
    connect(m_queue, &UpdateQueue::passedOver, this, &SubscriptionUpdater::passedOver);
    connect(m_queue, &UpdateQueue::settled, this, &SubscriptionUpdater::OnQueueSettled);
    connect(m_dwlUpdate, &Downloader::downloadProgress, this,
            [this](double progress) { dwlUpdate_DownloadProgress(progress); });
    m_dispatch.on(command::kRefresh, [this] { UpdateSelectedNode(); });
    m_dispatch.on(command::kRefreshNode, [this] { UpdateSelectedNode(); });
}

SubscriptionUpdater::~SubscriptionUpdater() {
    m_dispatch.on(command::kRefresh, {});
    m_dispatch.on(command::kRefreshNode, {});
}

std::filesystem::path SubscriptionUpdater::downloadPath() const {
    return m_dataDirectory / "tmpupd.xml";
}

void SubscriptionUpdater::setValidators(const std::string& key, const DownloadValidators& validators) {
    m_validators.Set(key, validators);
}

void SubscriptionUpdater::RequestSync() {
    emit syncRequested();
}

void SubscriptionUpdater::UpdateSelectedNode() {
    QTreeWidgetItem* node = m_tree.selectedNode();
    if (FavoritesTree::InSyncAccount(node)) {
        RequestSync();
    } else if (FavoritesTree::IsNode(node, ListPicture::Folder)) {
        emit folderUpdateRequested(node);
    } else {
        UpdateFeed(node);
    }
}

FeedRequest SubscriptionUpdater::RequestOf(QTreeWidgetItem* node) const {
    FeedRequest request;
    request.key = FavoritesTree::NodeKey(node).toStdString();
    request.name = FavoritesTree::NodeName(node);
    // Only this one scheme is rewritten: "feed:http://..." goes to the download as it is.
    request.address = FavoritesTree::NodeUrl(node);
    if (request.address.startsWith(kFeedScheme)) {
        request.address.replace(0, kFeedScheme.size(), kHttpScheme);
    }
    const SubscriptionTables& tables = m_tree.tables();
    if (const std::string* stored = tables.usernames.Find(request.key)) {
        request.userName = Text(*stored);
        request.password = Text(DecipherPassword(m_DESCrypt, m_passwordKeyPrefix, request.key,
                                                 tables.passwords.Get(request.key).value_or(std::string())));
    }
    if (const DownloadValidators* validators = m_validators.Find(request.key)) {
        request.validators = *validators;
    }
    return request;
}

void SubscriptionUpdater::UpdateFeed(QTreeWidgetItem* node) {
    // While a feed is parsed, nothing else may load or merge one.
    if (FavoritesTree::IsNode(node, ListPicture::Subscription) && FavoritesTree::InSyncAccount(node)) {
        RequestSync();
        return;
    }
    if (!isConnected() || !FavoritesTree::IsNode(node, ListPicture::Subscription) || isUpdating() ||
        FeedLoadsWaiting()) {
        return;
    }
    const FeedRequest request = RequestOf(node);
    m_updateKey = request.key;
    m_updateName = request.name;
    m_tree.setUpdating(m_updateKey, true);
    m_bUpdating = true;
    if (QAction* refresh = m_commands.action(command::kRefresh)) {
        refresh->setEnabled(false);
    }
    ShowState(QStringLiteral("Mise à jour de ") + m_updateName);
    m_status.showProgress();
    m_dwlUpdate->download(request.address, 0, ToQString(downloadPath()), request.userName, request.password,
                          request.validators);
}

void SubscriptionUpdater::UpdateInTurn() {
    m_queue->TopUp();
}

void SubscriptionUpdater::dwlUpdate_DownloadProgress(double progress) {
    m_status.setProgress(progress);
}

void SubscriptionUpdater::dwlUpdate_DownloadComplete(DownloadStatus status) {
    m_status.hideProgress();
    m_updateFile = downloadPath();
    m_updateAnswer = m_dwlUpdate->answer();
    CompleteUpdate(status);
}

// As a single update does from its start, without the progress of a download that has ended.
void SubscriptionUpdater::TakeTurn(const FinishedDownload& download) {
    m_bUpdating = true;
    if (QAction* refresh = m_commands.action(command::kRefresh)) {
        refresh->setEnabled(false);
    }
    m_updateKey = download.key;
    m_updateName = download.name;
    WhenNoFeedLoads(this, [this, download, stops = m_stops] {
        if (stops != m_stops) {
            return;
        }
        m_updateFile = download.file;
        m_updateAnswer = download.answer;
        m_tree.setUpdating(m_updateKey, true);
        ShowState(QStringLiteral("Mise à jour de ") + m_updateName);
        CompleteUpdate(download.status);
        m_queue->EndTurn();
    });
}

// "actualiser" is off while updates in turn are under way, since UpdateFeed refuses then.
void SubscriptionUpdater::OnQueueSettled() {
    const bool running = m_queue->isRunning();
    QAction* refresh = m_commands.action(command::kRefresh);
    if (refresh != nullptr && running && !m_queueWasRunning) {
        refresh->setEnabled(false);
    } else if (refresh != nullptr && !running && m_queueWasRunning && !m_bUpdating && !m_bUpdatingAll) {
        refresh->setEnabled(true);
    }
    m_queueWasRunning = running;
    emit updatesInTurnSettled();
}

void SubscriptionUpdater::CompleteUpdate(DownloadStatus status) {
    std::optional<int> newItems = 0;
    std::filesystem::path cacheFile;
    // A subscription deleted during its download has no cache file left to merge into.
    if (m_tree.dicNodes().Contains(m_updateKey)) {
        cacheFile = CacheFilePath(m_dataDirectory, m_updateKey);
        if (status == DownloadStatus::Complete) {
            newItems = MergeIntoCache(cacheFile);
        } else if (status == DownloadStatus::NotModified) {
            ExpireCache(cacheFile);
        } else if (AsksToWait(status) && m_updateAnswer.retryAfter) {
            m_postponements.Postpone(m_updateKey, *m_updateAnswer.retryAfter);
        }
    }
    if (newItems) {
        EndUpdate(*newItems, QStringLiteral(" terminée (") + QString::number(*newItems) +
                                 QStringLiteral(" nouveaux messages)"));
    } else {
        EndUpdate(0, QStringLiteral(" : le fichier ") + QDir::toNativeSeparators(ToQString(cacheFile)) +
                         QStringLiteral(" n'a pas pu être enregistré"));
    }
}

std::optional<int> SubscriptionUpdater::MergeIntoCache(const std::filesystem::path& cacheFile) {
    FeedDocument download;
    if (LoadFeedDocument(download, m_updateFile) != FeedLoad::Loaded) {
        return 0;
    }
    // The read and deletion marks the user gave the items meanwhile are in the file the merge reads.
    const bool onDisplay = SaveFeedOnDisplayInto(cacheFile);
    FeedDocument cache;
    const FeedLoad loaded = LoadFeedDocument(cache, cacheFile);
    int newItems = 0;
    if (loaded == FeedLoad::FileNotFound || IsEmptyFile(cacheFile)) {
        // The file could not be written at subscription, or was deleted or emptied: it starts
        // again from the feed as it is now, every item of it new.
        if (!CopyIntoCacheFile(m_updateFile, m_dataDirectory, m_updateKey)) {
            return std::nullopt;
        }
        newItems = download.itemCount();
        m_tree.ShowUnread(m_updateKey, CountUnread(download));
    } else if (loaded == FeedLoad::Loaded) {
        const MergeResult result = MergeDownload(download, cache, ExpiryPassNow());
        // Unsaved, the new items are not in the file. The validators of this answer are not
        // kept, so that the next update downloads it whole and finds them new again.
        if (!cache.save()) {
            return std::nullopt;
        }
        MarkExpiryPassDone();
        newItems = result.addedCount();
        m_tree.ShowUnread(m_updateKey, CountUnread(cache));
    } else {
        // A damaged cache file stays as it is for the user to repair or delete.
        return 0;
    }
    KeepValidators();
    if (newItems > 0 && m_notice.notifyNew) {
        emit newItemsAnnounced(Text(download.title()), newItems);
    }
    if (onDisplay) {
        RefreshFeedOnDisplay(cacheFile, newItems);
    }
    return newItems;
}

void SubscriptionUpdater::ExpireCache(const std::filesystem::path& cacheFile) {
    const bool onDisplay = SaveFeedOnDisplayInto(cacheFile);
    FeedDocument cache;
    if (LoadFeedDocument(cache, cacheFile) != FeedLoad::Loaded) {
        // What the server confirmed is not on disk any more: the next request asks for all of it.
        m_validators.Remove(m_updateKey);
        return;
    }
    KeepValidators();
    const ExpiryPass pass = ExpiryPassNow();
    if (ExpireItems(cache, pass).empty()) {
        MarkExpiryPassDone();
        m_tree.ShowUnread(m_updateKey, CountUnread(cache));
        return;
    }
    if (!cache.save()) {
        return;
    }
    MarkExpiryPassDone();
    m_tree.ShowUnread(m_updateKey, CountUnread(cache));
    if (onDisplay) {
        RefreshFeedOnDisplay(cacheFile, 0);
    }
}

ExpiryPass SubscriptionUpdater::ExpiryPassNow() const {
    const SubscriptionTables& tables = m_tree.tables();
    const std::string* havecache = tables.havecache.Find(m_updateKey);
    const std::string* updatecache = tables.updatecache.Find(m_updateKey);
    ExpiryPass pass;
    pass.due = havecache != nullptr && *havecache == "0";
    pass.periodDays = CachePeriodDays(updatecache != nullptr ? *updatecache : std::string());
    pass.today = modTimeZone::LocalNow();
    return pass;
}

void SubscriptionUpdater::MarkExpiryPassDone() {
    SubscriptionTable<std::string>& havecache = m_tree.tables().havecache;
    if (havecache.Contains(m_updateKey)) {
        havecache.Set(m_updateKey, "1");
    }
}

bool SubscriptionUpdater::SaveFeedOnDisplayInto(const std::filesystem::path& cacheFile) {
    const FeedDocument& current = m_feed.m_cCurrentFeed;
    if (!current.isLoaded() || !SamePath(current.path(), cacheFile)) {
        return false;
    }
    m_feed.saveMarks();
    return true;
}

// Also when another node is selected: a copy of the old file left loaded would otherwise be
// saved over the merge when the next subscription is shown.
void SubscriptionUpdater::RefreshFeedOnDisplay(const std::filesystem::path& cacheFile, int newItems) {
    const QTreeWidgetItem* selected = m_tree.selectedNode();
    const bool listed = selected != nullptr && FavoritesTree::NodeKey(selected) == Text(m_updateKey) &&
                        !m_feed.m_bUnsubscribed;
    m_feed.reload(cacheFile, listed, newItems);
}

// An answer without validators leaves the ones kept; one with either replaces both, so that an
// ETag the server stopped sending is not sent back with its new Last-Modified.
void SubscriptionUpdater::KeepValidators() {
    const DownloadValidators& answered = m_updateAnswer.validators;
    if (!answered.entityTag.isEmpty() || !answered.lastModified.isEmpty()) {
        m_validators.Set(m_updateKey, answered);
    }
}

void SubscriptionUpdater::EndUpdate(int newItems, const QString& outcome) {
    m_tree.setUpdating(m_updateKey, false);
    // Updates in turn leave it off until the last of them has ended.
    if (QAction* refresh = m_commands.action(command::kRefresh);
        refresh != nullptr && !m_bUpdatingAll && !m_queue->isRunning()) {
        refresh->setEnabled(true);
    }
    m_bUpdating = false;
    // An update in turn that ended its download meanwhile may now be merged.
    m_queue->HandOnWhenReady();
    // Joined rather than filled in, so that a name holding "%2" stays as it is.
    ShowState(QStringLiteral("Mise à jour de ") + m_updateName + outcome);
    // A failed update waits a whole interval too, so that a broken feed is not fetched every minute.
    SubscriptionTables& tables = m_tree.tables();
    if (tables.updatedate.Contains(m_updateKey)) {
        tables.updatedate.Set(m_updateKey, FormatGeneralDate(modTimeZone::LocalNow()));
    }
    emit updateEnded(Text(m_updateKey), newItems);
}

void SubscriptionUpdater::ShowState(const QString& text) {
    m_status.setText(text);
}

void SubscriptionUpdater::Stop() {
    m_dwlUpdate->cancel();
    for (const std::string& key : m_queue->startedKeys()) {
        m_tree.setUpdating(key, false);
    }
    m_queue->Stop();
    m_queueWasRunning = false;
    ++m_stops;
    if (m_bUpdating) {
        m_tree.setUpdating(m_updateKey, false);
        m_status.hideProgress();
        m_bUpdating = false;
    }
}

} // namespace tamsik
