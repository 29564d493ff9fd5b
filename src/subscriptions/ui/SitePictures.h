#pragma once

#include <deque>
#include <filesystem>
#include <string>

#include <QIcon>
#include <QObject>
#include <QString>
#include <QTimer>

#include "subscriptions/core/SitePictureFiles.h"
#include "subscriptions/ui/Downloader.h"

class QByteArray;

namespace tamsik {

class SubscriptionTree;

// The site's own icon for each subscription in place of the generic subscription picture. At
// subscribe, and then at most once a week (kSitePictureInterval), it reads the home page the
// channel's link names, takes the icon the page announces, else /favicon.ico of that host, and
// keeps it as feeds/<key>.ico or .png beside the cache file. One fetch runs at a time, in the
// background, never with the subscription's login: that is for its feed, not for another host.
// A fetch that fails in any way leaves the picture shown as it was, and is not tried again
// before the week is over.
//
// A child of `tree`; owns its downloader and the queue of subscriptions waiting.
class SitePictures : public QObject {
    Q_OBJECT
public:
    SitePictures(SubscriptionTree& tree, std::filesystem::path dataDirectory);
    ~SitePictures() override;

    // Shows the pictures kept from earlier runs; nothing is fetched.
    void ShowStoredPictures();
    // Fetches the pictures that are due, one after the other, and looks again every hour for
    // those whose week ends while the program runs.
    void Start();
    // Fetches the subscription's picture whatever its week says, after those waiting.
    void Fetch(const std::string& key);

    // The limits of the home page and icon downloads: the downloader's own, with a size limit of
    // 1 MiB: no site icon comes near it.
    static DownloadLimits Limits();
    // In place of Limits(), from the next download on.
    void setLimits(const DownloadLimits& limits) { m_downloader.setLimits(limits); }

signals:
    // A fetch ended, whatever came of it; `shown` when a new picture is shown.
    void fetchEnded(const QString& key, bool shown);

private:
    enum class Stage { Idle, HomePage, Icon };

    void QueueDue();
    void FetchNext();
    void FetchHomePage(const std::string& homePage);
    void FetchIcon(const std::string& address);
    void OnDownloadComplete(DownloadStatus status);
    void OnHomePage(DownloadStatus status);
    void OnIcon(DownloadStatus status);
    // Keeps the bytes when Qt can read them as a picture, and shows it; false otherwise.
    bool KeepPicture(const QByteArray& bytes);
    // Records the attempt, so that the week counts from now, and goes on with the next one.
    void End(bool shown);
    bool Show(const std::string& key, const QIcon& icon) const;
    std::filesystem::path DownloadPath() const;

    SubscriptionTree& m_tree;
    std::filesystem::path m_dataDirectory;
    Downloader m_downloader;
    QTimer m_recheck;
    std::deque<std::string> m_queue;
    Stage m_stage = Stage::Idle;
    // The fetch running: its subscription, its record as it goes, the home page read and the
    // icon address asked for.
    std::string m_key;
    SitePictureRecord m_record;
    std::string m_homePage;
    std::string m_iconAddress;
};

} // namespace tamsik
