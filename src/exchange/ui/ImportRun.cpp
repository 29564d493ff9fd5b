/*
 * Works through the ticked feeds one at a time, with m_next as the index of the current one.
 * StartNext() passes over subscribed addresses and begins a download, dwlFeed_DownloadComplete()
 * subscribes or gives up the result, and timWait_Timer() then moves on or ends the run. The timer
 * and the completion share m_bDownloading: while it is set, passes only count towards the time
 * limit; once it is clear, the next pass advances. Folder nodes are made on demand and kept in
 * m_folderNodes, index for index with m_folders.folders.
 */
#include "exchange/ui/ImportRun.h"

#include <cstdint>
#include <utility>

#include <QTreeWidgetItem>

#include "subscriptions/core/DownloadStatus.h"
#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/SubscriptionKeys.h"
#include "subscriptions/ui/Downloader.h"
#include "subscriptions/ui/FeedLoading.h"
#include "subscriptions/ui/SubscriptionTree.h"
#include "support/ui/FilePaths.h"

namespace tamsik {

ImportRun::ImportRun(Downloader& dwlFeed, SubscriptionTree& tree, std::filesystem::path dataDirectory,
                     QObject* parent)
    : QObject(parent)
    , m_dwlFeed(dwlFeed)
    , m_tree(tree)
    , m_dataDirectory(std::move(dataDirectory)) {
    m_timWait.setObjectName(QStringLiteral("timWait"));
    m_timWait.setInterval(kPassInterval);
    connect(&m_timWait, &QTimer::timeout, this, &ImportRun::timWait_Timer);
    connect(&m_dwlFeed, &Downloader::downloadComplete, this, [this](DownloadStatus status) {
        WhenNoFeedLoads(this, [this, status] { dwlFeed_DownloadComplete(status); });
    });
}

void ImportRun::start(std::vector<OpmlFeed> feeds) {
    m_feeds = std::move(feeds);
    m_folders = FoldersForImport(m_feeds);
    m_folderNodes.assign(m_folders.folders.size(), nullptr);
    // Read once, so top-level folders are all added with the same parent even if the selection
    // moves during the run.
    m_target = m_tree.selectedNode();
    m_tally = {};
    m_next = 0;
    m_running = true;
    m_refused = false;
    StartNext();
}

void ImportRun::cancel() {
    m_timWait.stop();
    m_dwlFeed.cancel();
    m_bDownloading = false;
    m_running = false;
    m_feeds.clear();
}

void ImportRun::StartNext() {
    // Each address subscribed already, this import's own included, is counted and passed over.
    while (m_next < m_feeds.size() &&
           m_tree.FindSubscription(ImportAddress(m_feeds[m_next].xmlUrl)) != nullptr) {
        ++m_tally.present;
        ++m_next;
        emit feedDone(static_cast<int>(m_next));
    }
    if (m_next < m_feeds.size()) {
        const OpmlFeed& feed = m_feeds[m_next];
        emit feedStarted(QString::fromStdString(feed.text));
        m_bDownloading = true;
        m_sFeedURL = QString::fromStdString(ImportAddress(feed.xmlUrl));
        m_passes = 0;
        m_dwlFeed.download(m_sFeedURL, 0, ToQString(downloadFile()), QString(), QString());
    }
    // With nothing left to download, the first pass ends the run.
    m_timWait.start();
}

void ImportRun::timWait_Timer() {
    // Passes 1 to 99 return here; the 100th, after about ten seconds at 100 ms each, gives the
    // feed up.
    if (m_bDownloading && ++m_passes < kFeedPasses) {
        return;
    }
    m_timWait.stop();
    if (m_bDownloading) {
        // The feed gave no answer in time; the next one does not wait for it.
        m_dwlFeed.cancel();
        m_bDownloading = false;
        GiveUp();
    }
    // Already at the end when StartNext() passed over the last feeds, which have reported feedDone
    // themselves.
    if (m_next < m_feeds.size()) {
        ++m_next;
        emit feedDone(static_cast<int>(m_next));
    }
    if (m_refused || m_next >= m_feeds.size()) {
        // Settled before the signal, so a slot that calls start() again does not have its new run
        // undone.
        m_running = false;
        m_feeds.clear();
        emit finished();
        return;
    }
    StartNext();
}

void ImportRun::dwlFeed_DownloadComplete(DownloadStatus status) {
    // After cancel() m_feeds is empty, and GiveUp() indexing it at m_next would throw.
    if (!m_bDownloading) {
        return;
    }
    // Subscribing may show the tree's message box; the wait does not count the time it is open.
    m_timWait.stop();
    switch (status == DownloadStatus::Complete ? Subscribe() : Subscription::Unusable) {
    case Subscription::Added:
        ++m_tally.added;
        break;
    case Subscription::Unusable:
        GiveUp();
        break;
    case Subscription::Refused:
        m_refused = true;
        break;
    }
    m_bDownloading = false;
    // If cancel() ran while a message box was open, restarting the timer would emit finished()
    // after all.
    if (m_running) {
        m_timWait.start();
    }
}

ImportRun::Subscription ImportRun::Subscribe() {
    FeedDocument document;
    if (LoadFeedDocument(document, downloadFile()) != FeedLoad::Loaded) {
        return Subscription::Unusable;
    }
    QTreeWidgetItem* folder = nullptr;
    if (const std::optional<std::size_t> group = m_folders.feedFolders.at(m_next)) {
        folder = FolderNode(*group);
        if (folder == nullptr) {
            return Subscription::Refused;
        }
    }
    // Noted before adding, because success is judged by whether this key is among the tree's nodes
    // afterwards.
    const std::int16_t key = m_tree.keys().NextKey();
    if (folder != nullptr) {
        m_tree.AddFeedInto(folder, document, m_sFeedURL);
    } else {
        m_tree.AddFeed(&document, m_sFeedURL);
    }
    return key > 0 && m_tree.dicNodes().Contains(FeedKeyText(key)) ? Subscription::Added
                                                                   : Subscription::Refused;
}

// The recursion ends because a parent's index is lower than its child's. For B inside A, with
// neither made yet, A is added under m_target first, then B under A.
QTreeWidgetItem* ImportRun::FolderNode(std::size_t folder) {
    if (m_folderNodes.at(folder) != nullptr) {
        return m_folderNodes.at(folder);
    }
    const ImportFolder& made = m_folders.folders.at(folder);
    QTreeWidgetItem* parent = made.parent ? FolderNode(*made.parent) : m_target;
    if (made.parent && parent == nullptr) {
        return nullptr;
    }
    m_folderNodes.at(folder) = m_tree.AddFolder(parent, QString::fromStdString(made.name));
    return m_folderNodes.at(folder);
}

// Has to run before m_next moves on, as it names the current feed.
void ImportRun::GiveUp() {
    m_tally.failed.push_back(m_feeds.at(m_next).text);
}

} // namespace tamsik
