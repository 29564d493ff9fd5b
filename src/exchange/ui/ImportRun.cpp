#include "exchange/ui/ImportRun.h"

#include <cstdint>
#include <utility>

#include "exchange/core/OpmlReader.h"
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

void ImportRun::start(std::vector<ImportedFeed> feeds) {
    m_feeds = std::move(feeds);
    m_next = 0;
    m_running = true;
    m_refused = false;
    if (m_feeds.empty()) {
        // The first pass finds nothing to wait for and ends the run.
        m_timWait.start();
        return;
    }
    DownloadNext();
}

void ImportRun::cancel() {
    m_timWait.stop();
    m_dwlFeed.cancel();
    m_bDownloading = false;
    m_running = false;
    m_feeds.clear();
}

void ImportRun::DownloadNext() {
    const ImportedFeed& feed = m_feeds[m_next];
    emit feedStarted(feed.text);
    m_bDownloading = true;
    m_sFeedURL = QString::fromStdString(ImportAddress(feed.xmlUrl.toStdString()));
    m_passes = 0;
    m_dwlFeed.download(m_sFeedURL, 0, ToQString(downloadFile()), QString(), QString());
    m_timWait.start();
}

void ImportRun::timWait_Timer() {
    if (m_bDownloading && ++m_passes < kFeedPasses) {
        return;
    }
    m_timWait.stop();
    if (m_bDownloading) {
        // The feed gave no answer in time; the next one does not wait for it.
        m_dwlFeed.cancel();
        m_bDownloading = false;
    }
    if (!m_feeds.empty()) {
        ++m_next;
        emit feedDone(static_cast<int>(m_next));
    }
    if (m_refused || m_next >= m_feeds.size()) {
        m_running = false;
        m_feeds.clear();
        emit finished();
        return;
    }
    DownloadNext();
}

void ImportRun::dwlFeed_DownloadComplete(DownloadStatus status) {
    if (!m_bDownloading) {
        return;
    }
    // Subscribing may show the tree's message box; the wait does not count the time it is open.
    m_timWait.stop();
    if (status == DownloadStatus::Complete) {
        m_refused = !Subscribe();
    }
    m_bDownloading = false;
    if (m_running) {
        m_timWait.start();
    }
}

bool ImportRun::Subscribe() {
    FeedDocument document;
    if (LoadFeedDocument(document, downloadFile()) != FeedLoad::Loaded) {
        return true;
    }
    const std::int16_t key = m_tree.keys().NextKey();
    m_tree.AddFeed(&document, m_sFeedURL);
    return key > 0 && m_tree.dicNodes().Contains(FeedKeyText(key));
}

} // namespace tamsik
