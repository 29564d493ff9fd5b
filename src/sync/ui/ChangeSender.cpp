/*
 * Empties a persistent queue of changes into the client, one request at a time. sendFront sends
 * the front change and onAnswer treats the reply; when the change was taken or dropped it calls
 * sendFront again, and so the queue drains. m_sending marks a request on its way, m_retry a wait
 * after a failure, m_stopped a halt; Add respects all three, SendNow overrides the last two. The
 * front change stays in the queue and its file until its answer is known.
 */
#include "sync/ui/ChangeSender.h"

#include <algorithm>
#include <string>
#include <utility>
#include <variant>

#include <QPointer>

#include "sync/core/PendingChangesFile.h"
#include "sync/core/SendFailureEffect.h"
#include "sync/core/StreamIds.h"
#include "sync/ui/GoogleReaderClient.h"

namespace tamsik {
namespace {

// Gathers the call operators of several lambdas in one object, from which std::visit picks by the
// change's type.
template <typename... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};
template <typename... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

} // namespace

ChangeSender::ChangeSender(std::filesystem::path queueFile, GoogleReaderClient& client, QObject* parent)
    : QObject(parent)
    , m_queueFile(std::move(queueFile))
    , m_client(client) {
    LoadedPendingChanges loaded = LoadPendingChanges(m_queueFile);
    m_queue = std::move(loaded.changes);
    // Kept for loadProblem(): nobody can be connected yet to hear a signal from the constructor.
    m_loadProblem = QString::fromStdString(loaded.problem);
    m_retry.setSingleShot(true);
    // The delay is a floor: a server that asked for time gets at least that much.
    m_retry.setTimerType(Qt::PreciseTimer);
    connect(&m_retry, &QTimer::timeout, this, &ChangeSender::sendFront);
    sendFront();
}

ChangeSender::~ChangeSender() = default;

void ChangeSender::setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest) {
    m_firstRetryDelay = first;
    m_longestRetryDelay = longest;
    m_nextRetryDelay = first;
}

void ChangeSender::Add(PendingChange change) {
    // The front change is popped once the server takes it, so while it is on its way the 1 keeps a
    // new change from merging into it and vanishing unsent.
    m_queue.append(std::move(change), m_sending ? 1 : 0);
    save();
    if (!m_sending && !m_stopped && !m_retry.isActive()) {
        sendFront();
    }
}

void ChangeSender::SendNow() {
    // The grown retry delay is kept: a further passing failure waits longer still, until a success
    // resets it.
    m_stopped = false;
    m_retry.stop();
    if (!m_sending) {
        sendFront();
    }
}

void ChangeSender::save() {
    std::string error;
    if (!SavePendingChanges(m_queueFile, m_queue, &error)) {
        // The queue stays in memory and goes on being sent; the next save tries again.
        emit failed(
            QStringLiteral("Les modifications à synchroniser n'ont pas pu être enregistrées dans %1 (%2).")
                .arg(QString::fromStdString(m_queueFile.filename().string()), QString::fromStdString(error)));
    }
}

void ChangeSender::sendFront() {
    // A slot of sent or dropped may call Add, which sends at once; the sendFront that ends
    // onAnswer then returns here.
    if (m_queue.empty() || m_sending) {
        return;
    }
    m_sending = true;
    // The sender may go before the client answers (a kill is simulated so); the answer is then
    // for nobody.
    const QPointer<ChangeSender> self(this);
    auto reply = [self](const SyncOutcome<SyncDone>& outcome) {
        if (self) {
            self->onAnswer(outcome);
        }
    };
    std::visit(
        Overloaded{
            [&](const ItemsMarked& marks) { m_client.markRead(marks.ids, marks.read, reply); },
            [&](const StreamMarkedRead& marked) {
                m_client.markAllAsRead(marked.streamId, marked.upToMicroseconds, reply);
            },
            [&](const FeedSubscribed& subscribed) {
                m_client.subscribe(subscribed.address, subscribed.title, subscribed.label, reply);
            },
            [&](const StreamUnsubscribed& unsubscribed) {
                m_client.unsubscribe(unsubscribed.streamId, reply);
            },
            [&](const SubscriptionChange& edit) { m_client.editSubscription(edit, reply); },
            [&](const LabelRenamed& renamed) {
                m_client.renameTag(LabelStreamId(renamed.from), LabelStreamId(renamed.to), reply);
            },
            [&](const LabelDeleted& deleted) { m_client.disableTag(LabelStreamId(deleted.name), reply); },
        },
        m_queue.front());
}

void ChangeSender::onAnswer(const SyncOutcome<SyncDone>& outcome) {
    m_sending = false;
    if (outcome.ok()) {
        m_nextRetryDelay = m_firstRetryDelay;
        m_queue.popFront();
        save();
        emit sent();
    } else {
        const QString message = QString::fromStdString(SyncFailureMessage(outcome.failure()));
        switch (EffectOf(outcome.failure())) {
        case SendFailureEffect::DropChange:
            m_queue.popFront();
            save();
            emit dropped(message + QStringLiteral(" Cette modification est abandonnée."));
            break;
        case SendFailureEffect::StopUntilAsked:
            m_stopped = true;
            emit failed(message);
            return;
        case SendFailureEffect::RetryLater:
            // The change stays in front. With the default delays the waits are 1, 2, 4, 8, 16,
            // then 30 minutes, as 32 is cut to the longest.
            m_retry.start(m_nextRetryDelay);
            m_nextRetryDelay = std::min(m_nextRetryDelay * 2, m_longestRetryDelay);
            emit failed(message);
            return;
        }
    }
    // Reached after a dropped change as well as a taken one. A queue already empty when SendNow is
    // called emits nothing.
    if (m_queue.empty()) {
        emit emptied();
        return;
    }
    sendFront();
}

} // namespace tamsik
