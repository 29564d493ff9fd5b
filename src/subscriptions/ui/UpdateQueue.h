#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QTimer>

#include "subscriptions/core/DownloadStatus.h"
#include "subscriptions/core/ParallelDownloads.h"
#include "subscriptions/ui/Downloader.h"

namespace tamsik {

// What the download of one subscription's feed sends, read when the subscription is taken into
// the queue.
struct FeedRequest {
    std::string key;
    // As the tree showed it then: the status texts name the subscription so even once deleted.
    QString name;
    QString address;
    QString userName;
    QString password;
    DownloadValidators validators;
};

// A subscription's download as it ended, whatever its outcome, for its merge.
struct FinishedDownload {
    std::string key;
    QString name;
    DownloadStatus status = DownloadStatus::Complete;
    DownloadAnswer answer;
    // Written whole when `status` is Complete; removed once the turn has ended.
    std::filesystem::path file;
};

// The downloads of an update of many subscriptions. Subscriptions are taken from `next` in their
// order, a few ahead of the downloads, as room comes; their downloads run side by side within
// `limits`, each into a temporary file of its own in the data directory (tmpupd-1.xml to
// tmpupd-6.xml, the owner's alone), and are handed on with `turnCame` one at a time in the order
// the subscriptions came, however early each one ended: a download that ends before the ones
// before it waits for its turn, and keeps its file meanwhile. The receiver merges it, then calls
// EndTurn, which removes the file and hands on the next one once `mayHand` allows it.
//
// A subscription deleted after it was taken and before its download started is dropped with
// `passedOver`; one deleted while its download runs still gets its turn, for the receiver to
// drop. Owns its downloaders and is a child of `parent`.
class UpdateQueue : public QObject {
    Q_OBJECT
public:
    // The next subscription to update, in order; nothing when there is none for now.
    using Next = std::function<std::optional<FeedRequest>()>;
    // Whether the subscription of a key is still in the tree.
    using Exists = std::function<bool(const std::string& key)>;
    // Whether the receiver can take a turn now; the next one waits for HandOnWhenReady otherwise.
    using MayHand = std::function<bool()>;

    UpdateQueue(QObject& parent, std::filesystem::path dataDirectory, Next next, Exists exists,
                MayHand mayHand, ParallelDownloadLimits limits = {});
    ~UpdateQueue() override;

    // Takes from `next` what may be downloaded now and starts it.
    void TopUp();
    // The receiver is done with the turn it was handed.
    void EndTurn();
    // `mayHand` may have turned true: the next turn is handed on if it is ready.
    void HandOnWhenReady();
    // Drops every download, running or waiting for its turn, and their files; nothing is handed on.
    void Stop();

    // While any subscription taken is not through its turn.
    bool isRunning() const { return !m_entries.empty(); }
    // The subscriptions whose download started and whose turn has not ended, in order.
    std::vector<std::string> startedKeys() const;
    // The temporary file of each download slot, from 0.
    std::filesystem::path slotFile(std::size_t slot) const;

signals:
    void downloadStarted(const QString& key);
    // Before its turn: the download has ended, whatever its outcome.
    void downloadEnded(const QString& key);
    void turnCame(const tamsik::FinishedDownload& download);
    void passedOver(const QString& key);
    // After each step: a download or a turn ended, or subscriptions were taken. Not emitted from
    // within `next`.
    void settled();

private:
    enum class State { Waiting, Downloading, Downloaded };

    struct Entry {
        FeedRequest request;
        std::string host;
        State state = State::Waiting;
        std::size_t slot = 0;
        DownloadStatus status = DownloadStatus::Complete;
        DownloadAnswer answer;
    };

    struct Slot {
        Downloader* downloader = nullptr;
        bool taken = false;
    };

    void Fill();
    void PassOverDeleted();
    void TakeFromNext();
    bool Start(Entry& entry);
    void OnDownloaded(std::size_t slot, DownloadStatus status);
    void HandOn();
    void RemoveSlotFile(std::size_t slot) const;

    std::filesystem::path m_dataDirectory;
    Next m_next;
    Exists m_exists;
    MayHand m_mayHand;
    ParallelDownloadLimits m_limits;
    std::vector<Slot> m_slots;
    std::deque<Entry> m_entries;
    // The first entry was handed on and its turn has not ended.
    bool m_handed = false;
    // Turns are handed on from the event loop, so that a receiver ending its turn at once does not
    // take the next one within the call.
    QTimer m_handTimer;
};

} // namespace tamsik
