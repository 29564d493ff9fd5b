#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include "sync/core/Continuation.h"
#include "sync/core/GoogleReaderData.h"
#include "sync/core/GoogleReaderRequests.h"
#include "sync/core/ItemId.h"
#include "sync/core/SyncOutcome.h"

class QNetworkReply;

namespace tamsik {

// Who the client speaks for, and where.
struct GoogleReaderAccount {
    // "https://rss.example.org/api/greader.php" (see ParseApiRoot); http is allowed, the caller
    // warns when it leaves the machine.
    QUrl apiRoot;
    QString login;
    // The API password (FreshRSS keeps one apart from the web password).
    QString password;
};

// The client of a feed server's Google Reader API, on the event loop of the thread that makes it.
//
// Every call returns at once and ends with its reply called exactly once, from the event loop,
// never from within the call: the parsed result, or a `SyncFailure` whose `SyncFailureMessage`
// is the status bar's sentence. A reply that is still due when the client is destroyed is never
// called, so the client is best owned by the object its replies touch; do not destroy it from
// within a reply (deleteLater does).
//
// The client logs in when it first needs to (ClientLogin), and fetches the write token before
// its first write. A read answered 401 logs in again and is sent once more. A write answered 401
// (FreshRSS says the same of a stale token and of an expired login) fetches a new write token,
// logging in again if the token is refused too, and is sent once more; refused again, it logs in
// afresh with a new token and is sent a last time. A refusal after that is `WrongLogin`.
// Calls may overlap; they share one login. Credentials go only to the API root's host: a
// redirect elsewhere, or from https to http, is not followed (`SyncFailure::Kind::RedirectRefused`).
// Neither the password nor the tokens are ever logged or put in a message.
//
// Owns its network access manager and the requests in flight.
class GoogleReaderClient : public QObject {
    Q_OBJECT
public:
    template <typename Value>
    using Reply = std::function<void(const SyncOutcome<Value>&)>;

    // How long a request may go without a byte of answer before it fails as `TimedOut`.
    static constexpr std::chrono::milliseconds kDefaultTimeout{30'000};

    explicit GoogleReaderClient(GoogleReaderAccount account, QObject* parent = nullptr);
    ~GoogleReaderClient() override;

    const GoogleReaderAccount& account() const { return m_account; }
    // For the requests sent from now on.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    // The requests sent since the client was made, logins, token fetches and the ones sent again
    // after a refused login included. The network layer may send one again by itself on a new
    // connection when the server closed the one it used: the server counts those, not this.
    std::size_t requestsSent() const { return m_requestsSent; }

    // The dialog's "Tester": logs in afresh and fetches a write token, which proves both the
    // login and the right to write. `ConnectionTestMessage` words the outcome.
    void testConnection(Reply<SyncDone> reply);

    // --- Reads --------------------------------------------------------------------------------
    void subscriptions(Reply<std::vector<Subscription>> reply);
    // Labels (type "folder" or "tag") and the states the server lists.
    void tags(Reply<std::vector<Tag>> reply);
    // Per subscription, per label and for the reading list.
    void unreadCounts(Reply<std::vector<UnreadCount>> reply);
    // One page of the ids `query` selects, newest first, with the continuation of the next.
    void itemIds(const StreamQuery& query, Reply<ItemIdsPage> reply);
    // Every page of them, from `query`'s continuation on (`query.count` per page).
    void allItemIds(const StreamQuery& query, Reply<std::vector<ItemId>> reply);
    // One page of the items of `query.streamId`, with the continuation of the next.
    void streamContents(const StreamQuery& query, Reply<ItemsPage> reply);
    // The items named, in one POST; the server leaves out those it does not know.
    void itemContents(const std::vector<ItemId>& ids, Reply<std::vector<Item>> reply);

    // --- Writes -------------------------------------------------------------------------------
    // Adds the states or labels `add` to the items `ids` and removes `remove`, in one request.
    void editTags(const std::vector<ItemId>& ids, const std::vector<std::string>& add,
                  const std::vector<std::string>& remove, Reply<SyncDone> reply);
    // editTags with kReadState added (`read`) or removed.
    void markRead(const std::vector<ItemId>& ids, bool read, Reply<SyncDone> reply);
    // Subscribes to the feed at `address`, titled `title` and in the label named `label` when
    // given. The server fetches the feed at once and refuses (400 on FreshRSS) one it cannot
    // fetch; the new subscription's id is read back from `subscriptions`.
    void subscribe(const std::string& address, const std::optional<std::string>& title,
                   const std::optional<std::string>& label, Reply<SyncDone> reply);
    // Renames the subscription and moves it between labels.
    void editSubscription(const SubscriptionChange& edit, Reply<SyncDone> reply);
    void unsubscribe(const std::string& streamId, Reply<SyncDone> reply);
    // Marks read the items of `streamId` the server received up to `upToMicroseconds`, or all.
    void markAllAsRead(const std::string& streamId, std::optional<std::int64_t> upToMicroseconds,
                       Reply<SyncDone> reply);
    // Renames a label: both are stream ids ("user/-/label/<name>").
    void renameTag(const std::string& from, const std::string& to, Reply<SyncDone> reply);
    // Deletes a label (a stream id): its subscriptions stay, out of it.
    void disableTag(const std::string& streamId, Reply<SyncDone> reply);

signals:
    // Items of `streamContents` or `itemContents` were read, just before the call's reply.
    void itemsReceived(const std::vector<tamsik::Item>& items);

private:
    struct Exchange;
    using ExchangePtr = std::shared_ptr<Exchange>;

    template <typename Value, typename Parse>
    void call(ApiRequest request, Parse parse, Reply<Value> reply);
    void write(ApiRequest request, Reply<SyncDone> reply);
    struct IdsWalk;
    void walkItemIds(const std::shared_ptr<IdsWalk>& walk);

    void start(const ExchangePtr& exchange);
    void send(const ExchangePtr& exchange);
    void onFinished(const ExchangePtr& exchange, QNetworkReply* reply);
    void onRedirected(const ExchangePtr& exchange, QNetworkReply* reply, const QUrl& target);
    void whenLoggedIn(std::function<void(const SyncFailure*)> then);
    void whenWriteTokenKnown(std::function<void(const SyncFailure*)> then);
    SyncFailure failure(SyncFailure::Kind kind) const;

    GoogleReaderAccount m_account;
    std::chrono::milliseconds m_timeout = kDefaultTimeout;
    std::size_t m_requestsSent = 0;
    QNetworkAccessManager m_network;
    // Empty until a login succeeded, and again once the server refuses it.
    std::string m_auth;
    std::string m_writeToken;
    std::vector<std::function<void(const SyncFailure*)>> m_loginWaiters;
    std::vector<std::function<void(const SyncFailure*)>> m_tokenWaiters;
    std::vector<QNetworkReply*> m_inFlight;
};

} // namespace tamsik
