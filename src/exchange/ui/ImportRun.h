#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include <QObject>
#include <QString>
#include <QTimer>

#include "subscriptions/core/DownloadStatus.h"

namespace tamsik {

class Downloader;
class SubscriptionTree;

// One ticked feed of the list: the name shown while it downloads and its address in the list.
struct ImportedFeed {
    QString text;
    QString xmlUrl;
};

// The import itself: downloads the ticked feeds one after the other into tmp.xml with the
// wizard's `dwlFeed` and subscribes each one that loads through `AddFeed`. A feed that fails to
// download, that is no usable feed, or that gives no answer within kFeedPasses waits of
// kPassInterval is skipped without a word, and the next one starts.
//
// The wait is a timer, not a loop: the window stays alive between passes, and a download's end
// is taken up at the pass that follows it, as each feed got one pass at least before.
//
// Stops early only when the subscription tree refuses a subscription (feeds.xml unreadable at
// start, no key left, the file not written): the tree has told the user why, and every further
// feed would get the same message.
//
// Owns the list of feeds and the wait timer; the downloader belongs to the wizard, the tree to
// the main window.
class ImportRun : public QObject {
    Q_OBJECT
public:
    static constexpr int kPassInterval = 100; // ms
    static constexpr int kFeedPasses = 100;

    ImportRun(Downloader& dwlFeed, SubscriptionTree& tree, std::filesystem::path dataDirectory,
              QObject* parent = nullptr);

    // Starts with the first feed; `finished` comes at once, from the event loop, for none.
    void start(std::vector<ImportedFeed> feeds);
    // Drops the running download; no further feed is downloaded and `finished` does not come.
    void cancel();
    bool isRunning() const { return m_running; }
    // Whether a feed download runs, the one the wait is for.
    bool isDownloading() const { return m_bDownloading; }

signals:
    // The download of the feed named `text` starts.
    void feedStarted(const QString& text);
    // `done` of the feeds are over, whether subscribed or skipped.
    void feedDone(int done);
    // Every feed is over, or the tree refused one.
    void finished();

private:
    // Not tmp.xml: that file holds the feed on display, which the user may still subscribe to.
    std::filesystem::path downloadFile() const { return m_dataDirectory / "tmpimport.xml"; }
    void DownloadNext();
    void timWait_Timer();
    void dwlFeed_DownloadComplete(DownloadStatus status);
    // False when the tree did not take the feed.
    bool Subscribe();

    Downloader& m_dwlFeed;
    SubscriptionTree& m_tree;
    std::filesystem::path m_dataDirectory;
    QTimer m_timWait;
    std::vector<ImportedFeed> m_feeds;
    std::size_t m_next = 0;
    int m_passes = 0;
    QString m_sFeedURL;
    bool m_bDownloading = false;
    bool m_running = false;
    bool m_refused = false;
};

} // namespace tamsik
