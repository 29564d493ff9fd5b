/*
 * Moves subscriptions through Waiting, Downloading and Downloaded in a deque that keeps the order
 * `next` gave them in, so downloads may end in any order while only the front entry is handed on.
 * TopUp, EndTurn and OnDownloaded each run Fill, then HandOnWhenReady, then emit settled. A slot,
 * meaning one downloader and its temporary file, belongs to an entry from Start until EndTurn or
 * Stop, not merely until the download ends. A slow front entry can therefore hold back new
 * downloads, as the finished ones behind it keep their slots.
 */
#include "subscriptions/ui/UpdateQueue.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include <QUrl>

#include "support/ui/FilePaths.h"

namespace tamsik {

UpdateQueue::UpdateQueue(QObject& parent, std::filesystem::path dataDirectory, Next next, Exists exists,
                         MayHand mayHand, ParallelDownloadLimits limits)
    : QObject(&parent)
    , m_dataDirectory(std::move(dataDirectory))
    , m_next(std::move(next))
    , m_exists(std::move(exists))
    , m_mayHand(std::move(mayHand))
    , m_limits(limits) {
    setObjectName(QStringLiteral("UpdateQueue"));
    // A zero interval fires on the next pass of the event loop, and starting the timer again while
    // it is pending still gives one timeout.
    m_handTimer.setSingleShot(true);
    m_handTimer.setInterval(0);
    connect(&m_handTimer, &QTimer::timeout, this, &UpdateQueue::HandOn);
    m_slots.resize(m_limits.atOnce);
    for (std::size_t slot = 0; slot < m_slots.size(); ++slot) {
        auto* downloader = new Downloader(this);
        downloader->setObjectName(QStringLiteral("dwlUpdate%1").arg(slot + 1));
        connect(downloader, &Downloader::downloadComplete, this,
                [this, slot](DownloadStatus status) { OnDownloaded(slot, status); });
        m_slots[slot].downloader = downloader;
    }
}

// The downloaders are children, deleted by QObject's destructor only once the members are gone, so
// they are cancelled while slots and entries still exist.
UpdateQueue::~UpdateQueue() {
    Stop();
}

std::filesystem::path UpdateQueue::slotFile(std::size_t slot) const {
    return m_dataDirectory / ("tmpupd-" + std::to_string(slot + 1) + ".xml");
}

std::vector<std::string> UpdateQueue::startedKeys() const {
    std::vector<std::string> keys;
    for (const Entry& entry : m_entries) {
        if (entry.state != State::Waiting) {
            keys.push_back(entry.request.key);
        }
    }
    return keys;
}

void UpdateQueue::TopUp() {
    Fill();
    HandOnWhenReady();
    emit settled();
}

void UpdateQueue::EndTurn() {
    if (!m_handed || m_entries.empty()) {
        return;
    }
    m_handed = false;
    // Only the front is handed on and PassOverDeleted drops Waiting entries alone, so the front is
    // still the one handed. Its slot is read before the pop, and the file goes before the slot is
    // freed, because Fill may at once start a download into the same path.
    const std::size_t slot = m_entries.front().slot;
    m_entries.pop_front();
    RemoveSlotFile(slot);
    m_slots[slot].taken = false;
    Fill();
    HandOnWhenReady();
    emit settled();
}

void UpdateQueue::HandOnWhenReady() {
    if (!m_handed && !m_entries.empty() && m_entries.front().state == State::Downloaded) {
        m_handTimer.start();
    }
}

void UpdateQueue::Stop() {
    m_handTimer.stop();
    for (std::size_t slot = 0; slot < m_slots.size(); ++slot) {
        m_slots[slot].downloader->cancel();
        if (m_slots[slot].taken) {
            RemoveSlotFile(slot);
        }
        m_slots[slot].taken = false;
    }
    m_entries.clear();
    // An EndTurn that comes after this finds nothing handed and returns.
    m_handed = false;
}

// Starts what the limits allow, taking more subscriptions while room is left, until nothing
// more can start. Every round starts at least one download, and a download never ends within
// the call that starts it, so this ends once the slots are taken or nothing is left to take.
void UpdateQueue::Fill() {
    for (;;) {
        PassOverDeleted();
        TakeFromNext();
        std::vector<std::string> waitingHosts;
        std::vector<Entry*> waiting;
        std::vector<std::string> runningHosts;
        std::size_t slotsTaken = 0;
        for (Entry& entry : m_entries) {
            if (entry.state == State::Waiting) {
                waitingHosts.push_back(entry.host);
                waiting.push_back(&entry);
            } else {
                // An entry that waits for its turn still occupies its slot, but its host is no
                // longer busy and does not count as running.
                ++slotsTaken;
                if (entry.state == State::Downloading) {
                    runningHosts.push_back(entry.host);
                }
            }
        }
        // The positions returned index `waiting`, which is filled in step with waitingHosts; its
        // pointers would dangle if entries were erased before the starts.
        const std::vector<std::size_t> toStart =
            DownloadsToStart(waitingHosts, runningHosts, slotsTaken, m_limits);
        const auto started =
            std::ranges::count_if(toStart, [&](std::size_t position) { return Start(*waiting[position]); });
        if (started == 0) {
            return;
        }
    }
}

void UpdateQueue::PassOverDeleted() {
    std::vector<std::string> deleted;
    std::erase_if(m_entries, [&](const Entry& entry) {
        if (entry.state != State::Waiting || m_exists(entry.request.key)) {
            return false;
        }
        deleted.push_back(entry.request.key);
        return true;
    });
    for (const std::string& key : deleted) {
        emit passedOver(QString::fromStdString(key));
    }
}

// No more than one subscription waiting per slot: the walks snapshot a folder and check a key
// when they give out what follows, so they are not run far ahead of the downloads.
void UpdateQueue::TakeFromNext() {
    const auto waiting = [this] {
        return static_cast<std::size_t>(std::ranges::count_if(
            m_entries, [](const Entry& entry) { return entry.state == State::Waiting; }));
    };
    // With atOnce at 3, two entries started and one waiting, this takes two more and stops at
    // three waiting; with three started it takes none.
    while (m_entries.size() - waiting() < m_limits.atOnce && waiting() < m_limits.atOnce) {
        std::optional<FeedRequest> request = m_next();
        if (!request) {
            return;
        }
        Entry entry;
        entry.host = QUrl(request->address).host().toStdString();
        entry.request = std::move(*request);
        m_entries.push_back(std::move(entry));
    }
}

bool UpdateQueue::Start(Entry& entry) {
    const auto free = std::ranges::find_if(m_slots, [](const Slot& slot) { return !slot.taken; });
    if (free == m_slots.end()) {
        return false;
    }
    // Slot and state are set before the signal and the download, so startedKeys already lists the
    // key when downloadStarted arrives.
    free->taken = true;
    entry.slot = static_cast<std::size_t>(free - m_slots.begin());
    entry.state = State::Downloading;
    const FeedRequest& request = entry.request;
    emit downloadStarted(QString::fromStdString(request.key));
    free->downloader->download(request.address, 0, ToQString(slotFile(entry.slot)), request.userName,
                               request.password, request.validators);
    return true;
}

void UpdateQueue::OnDownloaded(std::size_t slot, DownloadStatus status) {
    // After Stop no entry matches, so a late completion is ignored.
    const auto found = std::ranges::find_if(m_entries, [slot](const Entry& entry) {
        return entry.state == State::Downloading && entry.slot == slot;
    });
    if (found == m_entries.end()) {
        return;
    }
    found->state = State::Downloaded;
    found->status = status;
    found->answer = m_slots[slot].downloader->answer();
    emit downloadEnded(QString::fromStdString(found->request.key));
    Fill();
    HandOnWhenReady();
    emit settled();
}

// Tests everything again, since the queue may have changed between the timer's start and its
// timeout. When mayHand refuses, the timer is not armed again here: the turn waits for the next
// HandOnWhenReady.
void UpdateQueue::HandOn() {
    if (m_handed || m_entries.empty() || m_entries.front().state != State::Downloaded || !m_mayHand()) {
        return;
    }
    // Set before the signal, as a receiver may call EndTurn from within it. The download passed
    // holds copies, so it outlives the entry that EndTurn pops.
    m_handed = true;
    const Entry& first = m_entries.front();
    emit turnCame(FinishedDownload{first.request.key, first.request.name, first.status, first.answer,
                                   slotFile(first.slot)});
}

void UpdateQueue::RemoveSlotFile(std::size_t slot) const {
    // The overload with an error code does not throw; a file that cannot be removed is left
    // behind.
    std::error_code ignored;
    std::filesystem::remove(slotFile(slot), ignored);
}

} // namespace tamsik
