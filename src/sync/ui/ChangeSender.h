#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>

#include <QObject>
#include <QString>
#include <QTimer>

#include "sync/core/PendingChanges.h"
#include "sync/core/SyncOutcome.h"

namespace tamsik {

class GoogleReaderClient;

// Sends the changes made here to the feed server, one request at a time and in their order,
// through a client it does not own (which must outlive it). Owns the queue of pending changes
// and keeps it in its file (sync-queue.xml), rewritten whole after every change added and every
// change sent, so that a program closed, killed or cut off from the server loses none of them.
//
// A kill at any moment leaves the file as it was before the step or after it. A change whose
// request went out but whose success was not written yet is sent again at the next start: the
// writes of the Google Reader API are idempotent where it counts (marking an item read twice
// leaves it read, renaming to the same title or label again changes nothing); a subscription
// made twice, an unsubscription from a stream already gone, and the renaming or deletion of a
// label already renamed or deleted are refused by the server (400 on FreshRSS), and a refused
// change is dropped.
//
// After a failure that may pass (no network, a time-out, a 5xx) the queue waits and tries again
// after a delay that doubles from kFirstRetryDelay up to kLongestRetryDelay; SendNow tries at
// once. A refused login stops the sending until SendNow. A change the server refuses by itself
// (a 4xx) is dropped, reported, and the next one goes.
class ChangeSender : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFirstRetryDelay{60'000};
    static constexpr std::chrono::milliseconds kLongestRetryDelay{30 * 60'000};

    // Reads the queue `queueFile` holds (see LoadPendingChanges; `loadProblem` says what went
    // wrong) and sends it at once.
    ChangeSender(std::filesystem::path queueFile, GoogleReaderClient& client, QObject* parent = nullptr);
    ~ChangeSender() override;

    // Queues `change` behind the others, merged with them where that sends less for the same
    // result (see PendingChanges), writes the file, and sends unless a request is on its way or
    // the sending waits after a failure.
    void Add(PendingChange change);
    // A sync starts: sends what is waiting now, whatever failed before.
    void SendNow();

    // The changes not yet taken by the server, the one being sent included.
    std::size_t pendingCount() const { return m_queue.size(); }
    const PendingChanges& pending() const { return m_queue; }
    // A request is on its way.
    bool sending() const { return m_sending; }
    // Nothing waits and nothing is on its way: what the server holds now includes every change
    // made here.
    bool settled() const { return m_queue.empty() && !m_sending; }
    // The French sentence about the file's state at start; empty when it read well or was missing.
    const QString& loadProblem() const { return m_loadProblem; }
    // For the tests: the first retry delay and the longest.
    void setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest);

signals:
    // The server took the front change.
    void sent();
    // The server refused the front change, which is dropped; the status bar's sentence.
    void dropped(const QString& message);
    // Sending stopped or waits: the client's sentence for the status bar. Also when the file
    // could not be written.
    void failed(const QString& message);
    // Every pending change reached the server.
    void emptied();

private:
    void sendFront();
    void onAnswer(const SyncOutcome<SyncDone>& outcome);
    void save();

    std::filesystem::path m_queueFile;
    GoogleReaderClient& m_client;
    PendingChanges m_queue;
    QString m_loadProblem;
    bool m_sending = false;
    // After a refused login: nothing goes until SendNow.
    bool m_stopped = false;
    QTimer m_retry;
    std::chrono::milliseconds m_firstRetryDelay = kFirstRetryDelay;
    std::chrono::milliseconds m_longestRetryDelay = kLongestRetryDelay;
    std::chrono::milliseconds m_nextRetryDelay = kFirstRetryDelay;
};

} // namespace tamsik
