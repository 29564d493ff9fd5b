#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include <QObject>
#include <QString>
#include <QTimer>

#include "exchange/core/ImportFolders.h"
#include "exchange/core/ImportSummary.h"
#include "exchange/core/OpmlReader.h"
#include "subscriptions/core/DownloadStatus.h"

class QTreeWidgetItem;

namespace tamsik {

class Downloader;
class SubscriptionTree;

// The import itself: downloads the ticked feeds one after the other with the wizard's `dwlFeed`
// and subscribes each one that loads through the tree, into the folder selected there or into
// the folder made for its group of the list (see FoldersForImport). A folder is made when the
// first of its feeds is subscribed, so that feeds that fail leave no empty folder behind.
//
// A feed whose address is subscribed already is passed over without a download. One that fails
// to download, that is no usable feed, or that gives no answer within kFeedPasses waits of
// kPassInterval is given up, and the next one starts; the tally tells them apart at the end.
//
// The wait is a timer, not a loop: the window stays alive between passes, and a download's end
// is taken up at the pass that follows it, as each feed got one pass at least before.
//
// Stops early only when the subscription tree refuses a folder or a subscription (feeds.xml
// unreadable at start, no key left, the file not written): the tree has told the user why, and
// every further feed would get the same message.
//
// Owns the list of feeds and the wait timer; the downloader belongs to the wizard, the tree and
// its nodes to the main window, which the modal wizard keeps from being edited meanwhile.
class ImportRun : public QObject {
    Q_OBJECT
public:
    static constexpr int kPassInterval = 100; // ms
    static constexpr int kFeedPasses = 100;

    ImportRun(Downloader& dwlFeed, SubscriptionTree& tree, std::filesystem::path dataDirectory,
              QObject* parent = nullptr);

    // Starts with the first feed; `finished` comes from the event loop, at once for none.
    void start(std::vector<OpmlFeed> feeds);
    // Drops the running download; no further feed is downloaded and `finished` does not come.
    void cancel();
    bool isRunning() const { return m_running; }
    // Whether a feed download runs, the one the wait is for.
    bool isDownloading() const { return m_bDownloading; }
    // Whether the tree refused a folder or a subscription, which ended the run.
    bool refused() const { return m_refused; }
    // What became of the feeds so far.
    const ImportTally& tally() const { return m_tally; }

signals:
    // The download of the feed named `text` starts.
    void feedStarted(const QString& text);
    // `done` of the feeds are over, whether subscribed, passed over or given up.
    void feedDone(int done);
    // Every feed is over, or the tree refused one.
    void finished();

private:
    enum class Subscription { Added, Unusable, Refused };

    // Not tmp.xml: that file holds the feed on display, which the user may still subscribe to.
    std::filesystem::path downloadFile() const { return m_dataDirectory / "tmpimport.xml"; }
    void StartNext();
    void timWait_Timer();
    void dwlFeed_DownloadComplete(DownloadStatus status);
    Subscription Subscribe();
    // The node of the folder made for `folder`, made with the folders around it when it is not
    // there yet; null when the tree refused one.
    QTreeWidgetItem* FolderNode(std::size_t folder);
    void GiveUp();

    Downloader& m_dwlFeed;
    SubscriptionTree& m_tree;
    std::filesystem::path m_dataDirectory;
    QTimer m_timWait;
    std::vector<OpmlFeed> m_feeds;
    ImportFolders m_folders;
    // The nodes made for m_folders.folders so far; null for those not made yet.
    std::vector<QTreeWidgetItem*> m_folderNodes;
    // The tree's selected node at the start: where the feeds and folders outside any group go.
    QTreeWidgetItem* m_target = nullptr;
    ImportTally m_tally;
    std::size_t m_next = 0;
    int m_passes = 0;
    QString m_sFeedURL;
    bool m_bDownloading = false;
    bool m_running = false;
    bool m_refused = false;
};

} // namespace tamsik
