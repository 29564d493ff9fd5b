/*
 * Turns the tree's signals about the account's folder into changes added to the sender's queue,
 * and follows that queue to start a synchronisation once a new subscription is taken. It shares
 * the SyncState with AccountSync by reference, so both see each other's edits at once. Arrival
 * times gathered while items are fetched become, at each merge, the instant a later "mark all as
 * read" is sent with.
 */
#include "sync/ui/AccountEdits.h"

#include <algorithm>
#include <utility>
#include <variant>

#include <QTimer>

#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/SubscriptionCacheFile.h"
#include "subscriptions/ui/AccountFolder.h"
#include "subscriptions/ui/SubscriptionTree.h"
#include "sync/core/PendingChange.h"
#include "sync/core/StreamIds.h"
#include "sync/ui/AccountSync.h"

namespace tamsik {
namespace {

// An empty label stands for the account's folder itself and gives no id, so that side of a move
// changes nothing.
std::vector<std::string> LabelIds(const QString& label) {
    if (label.isEmpty()) {
        return {};
    }
    return {LabelStreamId(label.toStdString())};
}

std::optional<std::string> Given(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional(text.toStdString());
}

} // namespace

// AccountSync must have made its client and sender and loaded the state before this runs, since
// all three are used here.
AccountEdits::AccountEdits(AccountSync& sync, SubscriptionTree& tree, SyncState& state,
                           std::function<void()> saveState, StatusLine status,
                           std::filesystem::path dataDirectory, QObject* parent)
    : QObject(parent)
    , m_sync(sync)
    , m_tree(tree)
    , m_state(state)
    , m_saveState(std::move(saveState))
    , m_status(status)
    , m_dataDirectory(std::move(dataDirectory)) {
    m_tree.setAccountLabelsMadeHere(m_state.labelsMadeHere);
    // Counts what the queue holds already, so that the first subscription to leave it shows as a
    // drop.
    m_subscriptionsQueued = SubscriptionsQueued();
    connect(&m_tree, &SubscriptionTree::accountSubscriptionMoved, this, &AccountEdits::Moved);
    connect(&m_tree, &SubscriptionTree::accountSubscriptionDeleted, this, &AccountEdits::Deleted);
    connect(&m_tree, &SubscriptionTree::accountLabelAdded, this, &AccountEdits::LabelAdded);
    connect(&m_tree, &SubscriptionTree::accountLabelDeleted, this, &AccountEdits::LabelDeleted);
    connect(&m_tree, &SubscriptionTree::accountSubscriptionRequested, this,
            &AccountEdits::SubscriptionRequested);
    connect(&m_sync.client(), &GoogleReaderClient::itemsReceived, this, &AccountEdits::Received);
    connect(&m_sync.sender(), &ChangeSender::sent, this, [this] { FrontChangeDone(true); });
    connect(&m_sync.sender(), &ChangeSender::dropped, this, [this](const QString& message) {
        m_status.setText(message);
        FrontChangeDone(false);
    });
    connect(&m_sync, &AccountSync::finished, this, [this](bool succeeded) {
        // Looked at before the outcome, so a failed run is followed by another too. The labels
        // then wait for that run's own end.
        if (m_runAgain) {
            m_runAgain = false;
            // The new run starts from the event loop, after everything connected to finished has
            // returned.
            QTimer::singleShot(0, &m_sync, &AccountSync::Run);
        } else if (succeeded) {
            ForgetLabelsTheServerLists();
        }
    });
}

// The tree may be gone already (at shutdown, the window's children go in their order); the next
// account's edits give it their own labels.
AccountEdits::~AccountEdits() = default;

// --- Changes to the folder ------------------------------------------------------------------------

void AccountEdits::Moved(const std::string& key, const QString& fromLabel, const QString& toLabel) {
    const std::optional<std::string> stream = AccountFolder(m_tree).StreamOfKey(key);
    if (!stream) {
        return;
    }
    // The new label goes first, the old one second: a move from "A" to the folder itself adds none
    // and removes "A".
    m_sync.sender().Add(SubscriptionChange{*stream, std::nullopt, LabelIds(toLabel), LabelIds(fromLabel)});
    // Adding a subscription to a label makes the label on the server.
    ForgetLabelMadeHere(toLabel.toStdString());
}

void AccountEdits::Deleted(const std::string& streamId) {
    m_sync.sender().Add(StreamUnsubscribed{streamId});
}

void AccountEdits::LabelAdded(const QString& label) {
    // Nothing is queued for the server. The name goes into a set, so adding it twice keeps it
    // once.
    m_state.labelsMadeHere.insert(label.toStdString());
    m_tree.setAccountLabelsMadeHere(m_state.labelsMadeHere);
    m_saveState();
}

void AccountEdits::LabelDeleted(const QString& label) {
    const std::string name = label.toStdString();
    // A label the server never had is deleted here alone.
    if (m_state.labelsMadeHere.contains(name)) {
        ForgetLabelMadeHere(name);
        return;
    }
    // The qualified name is needed because LabelDeleted alone means this method here.
    m_sync.sender().Add(tamsik::LabelDeleted{name});
}

void AccountEdits::SubscriptionRequested(const QString& address, const QString& title, const QString& label) {
    m_sync.sender().Add(FeedSubscribed{address.toStdString(), Given(title), Given(label)});
    // Without this recount the kept number would stay at 0 for a first subscription, and its
    // leaving the queue would not show as a drop.
    m_subscriptionsQueued = SubscriptionsQueued();
    ForgetLabelMadeHere(label.toStdString());
    m_status.setText(
        QStringLiteral("Abonnement envoyé au serveur : %1").arg(title.isEmpty() ? address : title));
}

// Does nothing for a name that is not kept, the empty one included, so callers need not check
// first.
void AccountEdits::ForgetLabelMadeHere(const std::string& name) {
    if (m_state.labelsMadeHere.erase(name) > 0) {
        m_tree.setAccountLabelsMadeHere(m_state.labelsMadeHere);
        m_saveState();
    }
}

void AccountEdits::ForgetLabelsTheServerLists() {
    if (m_state.labelsMadeHere.empty()) {
        return;
    }
    // The answer comes later, and each name is looked up in the set as it stands then.
    m_sync.client().tags([this](const SyncOutcome<std::vector<Tag>>& tags) {
        // Asked again after the next synchronisation.
        if (!tags.ok()) {
            return;
        }
        for (const Tag& tag : tags.value()) {
            if (const std::optional<std::string> name = LabelName(tag.id)) {
                ForgetLabelMadeHere(*name);
            }
        }
    });
}

// --- The queue's new subscriptions ----------------------------------------------------------------

std::size_t AccountEdits::SubscriptionsQueued() const {
    const auto& changes = m_sync.sender().pending().changes();
    return static_cast<std::size_t>(
        std::count_if(changes.begin(), changes.end(), [](const PendingChange& change) {
            return std::holds_alternative<FeedSubscribed>(change);
        }));
}

// The sender's signals do not say which change left, so the fall in the count tells. With two
// subscriptions and a mark queued, the mark's leaving keeps the count at 2, a subscription's makes
// it 1. This relies on the change being out of pending() when the signal arrives.
void AccountEdits::FrontChangeDone(bool taken) {
    const std::size_t queued = SubscriptionsQueued();
    const bool subscriptionDone = queued < m_subscriptionsQueued;
    // Stored before the early return, so that a refused subscription is not taken for a drop at
    // the next change.
    m_subscriptionsQueued = queued;
    // A refused one has nothing to bring, and the server's reason stays in the status bar.
    if (!subscriptionDone || !taken) {
        return;
    }
    if (m_sync.running()) {
        // Run() returns at once while another run goes on, so the request is kept for the finished
        // handler.
        m_runAgain = true;
    } else {
        // Once the sender is done with its answer.
        QTimer::singleShot(0, &m_sync, &AccountSync::Run);
    }
}

// --- Marks ------------------------------------------------------------------------------------------

void AccountEdits::Received(const std::vector<Item>& items) {
    for (const Item& item : items) {
        // An item without an arrival time cannot move a stream's instant.
        if (item.timestampMicroseconds > 0) {
            m_receivedAt[item.id] = item.timestampMicroseconds;
        }
    }
}

bool AccountEdits::StreamMarkOnItsWay(const std::string& streamId) const {
    const auto& changes = m_sync.sender().pending().changes();
    return std::any_of(changes.begin(), changes.end(), [&](const PendingChange& change) {
        const auto* marked = std::get_if<StreamMarkedRead>(&change);
        return marked != nullptr && marked->streamId == streamId;
    });
}

// Must be called after the fetched items are in the cache, because they are found by their guids
// there. The state is not saved here; the run does that when it finishes.
void AccountEdits::NoteMerged(const std::string& streamId, const FeedDocument& cache) {
    std::optional<std::int64_t> newest;
    for (int i = 0; i < cache.itemCount(); ++i) {
        const std::optional<ItemId> id = ParseItemId(cache.itemGuid(i));
        // A guid that is no server id ends up the same as an item not fetched, so one test covers
        // both.
        const auto received = id ? m_receivedAt.find(*id) : m_receivedAt.end();
        if (received != m_receivedAt.end()) {
            newest = std::max(newest.value_or(0), received->second);
            // Each arrival time serves one merge; those of other subscriptions stay for theirs.
            m_receivedAt.erase(received);
        }
    }
    if (newest) {
        // A stream seen for the first time starts at 0. The instant never goes back, even when a
        // run brings only older items.
        std::int64_t& kept = m_state.newestReceived[streamId];
        kept = std::max(kept, *newest);
    }
}

// Reads the marks from the cache file on disk, so they must be saved there before the call.
void AccountEdits::QueueMarkAllRead(const std::string& key) {
    const std::optional<std::string> stream = AccountFolder(m_tree).StreamOfKey(key);
    FeedDocument cache;
    if (!stream || cache.load(CacheFilePath(m_dataDirectory, key)) != FeedLoad::Loaded) {
        return;
    }
    // The items read here whose agreed mark was unread are the ones the user just marked.
    ItemsMarked changed{true, {}};
    for (int i = 0; i < cache.itemCount(); ++i) {
        const std::optional<ItemId> id = ParseItemId(cache.itemGuid(i));
        const auto agreed = id ? m_state.agreedMarks.find(*id) : m_state.agreedMarks.end();
        // Agreed unread and now read goes in the list. An item already agreed read, still unread
        // or without an agreed mark stays out.
        if (agreed != m_state.agreedMarks.end() && !agreed->second && cache.itemRead(i)) {
            changed.ids.push_back(*id);
        }
    }
    if (changed.ids.empty()) {
        return;
    }
    const auto newest = m_state.newestReceived.find(*stream);
    // The queue is written before the agreement that counts on it.
    if (newest != m_state.newestReceived.end()) {
        // One change covers the stream up to that instant; without an instant the items are named
        // one by one.
        m_sync.sender().Add(StreamMarkedRead{*stream, newest->second});
    } else {
        m_sync.sender().Add(changed);
    }
    // During a run the server's list of unread items may be older than these marks. Once the
    // agreed mark is read as well, that list would win and make the items unread again, so the run
    // is told to leave them alone.
    m_sync.KeepMarksGivenDuringTheRun(changed.ids);
    for (const ItemId id : changed.ids) {
        // Agreed now, so that the next run does not find them changed and queue them a second
        // time.
        m_state.agreedMarks[id] = true;
    }
    m_saveState();
}

} // namespace tamsik
