/*
 * Turns calls on a Google Reader server into HTTP requests and hands back parsed values or a
 * SyncFailure. Apart from testConnection, the public calls end in call, which ties a request, its
 * parser and its reply together in an Exchange. start first obtains the login or write token the
 * exchange lacks, send puts it on the network, and onFinished either finishes it or passes it
 * through start again. m_auth and m_writeToken are shared by the exchanges, and emptying one
 * forces a new fetch. Everything runs from Qt's event loop, and several requests may be in flight
 * together.
 */
#include "sync/ui/GoogleReaderClient.h"

#include <algorithm>
#include <utility>

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>

#include "support/core/Version.h"
#include "sync/core/ClientLoginAnswer.h"
#include "sync/core/FormEncoding.h"
#include "sync/core/StreamIds.h"
#include "sync/ui/GoogleReaderJson.h"

namespace tamsik {
namespace {

// Enough for a server moved to a new path on the same host; a loop ends here.
constexpr int kRedirectsAllowed = 5;

// A 200 status is not enough for a write: the body must be OK, with white space around it allowed.
// A web page answered with 200 thus becomes UnexpectedAnswer in call.
bool IsWriteAccepted(const QByteArray& body) {
    return body.trimmed() == "OK";
}

} // namespace

// One request, from its first sending to its reply, through the login and token fetches and the
// one retry each it may take.
struct GoogleReaderClient::Exchange {
    // Left unchanged by send, so that start can send it again with a newer login or token.
    ApiRequest request;
    // Called once: with a failure, or with nullptr and the body of a 200 answer.
    std::function<void(const SyncFailure*, const QByteArray&)> finish;
    // Each flag is set before its retry and never cleared, which bounds the number of times one
    // exchange is sent.
    bool loggedInAgain = false;
    bool tokenFetchedAgain = false;
    // Why the client aborted the request in flight, if it did.
    bool timedOut = false;
    // Set just before the abort; onFinished looks at it before the status, which says nothing
    // useful after an abort.
    std::optional<std::string> refusedRedirectHost;
    // Why TLS refused the server, in the TLS layer's words.
    std::string tlsError;
};

// What a walk through the pages of ids carries from one request to the next. The callback of the
// page on its way holds it by shared pointer, so it lives as long as the walk does.
struct GoogleReaderClient::IdsWalk {
    StreamQuery query;
    ContinuationWalk pages;
    std::vector<ItemId> ids;
    Reply<std::vector<ItemId>> reply;
};

GoogleReaderClient::GoogleReaderClient(GoogleReaderAccount account, QObject* parent)
    : QObject(parent)
    , m_account(std::move(account))
    , m_network(this) {
    // The API authenticates by its header alone. A session cookie the server may set would be a
    // second credential, kept past a failed login; none is kept.
    m_network.setCookieJar(nullptr);
}

GoogleReaderClient::~GoogleReaderClient() {
    // Replies due are dropped: nothing of this client may run once it is gone.
    for (QNetworkReply* reply : std::exchange(m_inFlight, {})) {
        // abort emits finished, which would lead through onFinished to the callers' replies; the
        // disconnect must come before it.
        reply->disconnect();
        reply->abort();
        delete reply;
    }
}

// Fills in the kind and the host; callers add the field that belongs to a kind, such as httpStatus
// or redirectHost.
SyncFailure GoogleReaderClient::failure(SyncFailure::Kind kind) const {
    SyncFailure made;
    made.kind = kind;
    made.host = m_account.apiRoot.host().toStdString();
    return made;
}

// --- Calls --------------------------------------------------------------------------------------

template <typename Value, typename Parse>
void GoogleReaderClient::call(ApiRequest request, Parse parse, Reply<Value> reply) {
    // The exchange's finish calls the reply with one of three results: the failure it was given,
    // UnexpectedAnswer when the parser returns nothing, or the parsed value. It captures this
    // bare, which holds because the destructor cuts the replies off before the client goes.
    auto exchange = std::make_shared<Exchange>();
    exchange->request = std::move(request);
    exchange->finish = [this, parse = std::move(parse), reply = std::move(reply)](const SyncFailure* failed,
                                                                                  const QByteArray& body) {
        if (failed) {
            reply(*failed);
            return;
        }
        std::optional<Value> value = parse(body);
        if (!value) {
            reply(failure(SyncFailure::Kind::UnexpectedAnswer));
            return;
        }
        reply(std::move(*value));
    };
    start(exchange);
}

void GoogleReaderClient::write(ApiRequest request, Reply<SyncDone> reply) {
    call<SyncDone>(
        std::move(request),
        [](const QByteArray& body) {
            return IsWriteAccepted(body) ? std::optional(SyncDone{}) : std::nullopt;
        },
        std::move(reply));
}

void GoogleReaderClient::testConnection(Reply<SyncDone> reply) {
    // A test proves the login as it stands now, not one made earlier.
    m_auth.clear();
    // The token was obtained under the login just forgotten, so it goes too.
    m_writeToken.clear();
    whenLoggedIn([this, reply = std::move(reply)](const SyncFailure* failed) {
        if (failed) {
            reply(*failed);
            return;
        }
        // The token request carries the new login, so its answer shows that the server accepts it,
        // without changing anything there.
        whenWriteTokenKnown([reply](const SyncFailure* tokenFailed) {
            if (tokenFailed) {
                reply(*tokenFailed);
                return;
            }
            reply(SyncDone{});
        });
    });
}

void GoogleReaderClient::subscriptions(Reply<std::vector<Subscription>> reply) {
    call<std::vector<Subscription>>(SubscriptionListRequest(), ParseSubscriptionList, std::move(reply));
}

void GoogleReaderClient::tags(Reply<std::vector<Tag>> reply) {
    call<std::vector<Tag>>(TagListRequest(), ParseTagList, std::move(reply));
}

void GoogleReaderClient::unreadCounts(Reply<std::vector<UnreadCount>> reply) {
    call<std::vector<UnreadCount>>(UnreadCountRequest(), ParseUnreadCounts, std::move(reply));
}

void GoogleReaderClient::itemIds(const StreamQuery& query, Reply<ItemIdsPage> reply) {
    call<ItemIdsPage>(ItemIdsRequest(query), ParseItemIdsPage, std::move(reply));
}

// Gives the ids of all pages in one reply, or a failure: when a page fails or the walk breaks, the
// ids gathered so far are not handed over.
void GoogleReaderClient::allItemIds(const StreamQuery& query, Reply<std::vector<ItemId>> reply) {
    auto walk = std::make_shared<IdsWalk>();
    walk->query = query;
    walk->reply = std::move(reply);
    walkItemIds(walk);
}

// Asks for one page and, from its answer, for the next. The inner call returns once its request is
// posted, so a long walk does not deepen the stack.
void GoogleReaderClient::walkItemIds(const std::shared_ptr<IdsWalk>& walk) {
    itemIds(walk->query, [this, walk](const SyncOutcome<ItemIdsPage>& page) {
        if (!page.ok()) {
            walk->reply(page.failure());
            return;
        }
        walk->ids.insert(walk->ids.end(), page.value().ids.begin(), page.value().ids.end());
        switch (walk->pages.afterPage(page.value().continuation)) {
        case ContinuationWalk::Step::NextPage:
            // Only the continuation changes between pages; the rest of the query must stay the
            // same for it to go on in the same list.
            walk->query.continuation = walk->pages.continuation();
            walkItemIds(walk);
            return;
        case ContinuationWalk::Step::Done:
            walk->reply(std::move(walk->ids));
            return;
        case ContinuationWalk::Step::Broken:
            walk->reply(failure(SyncFailure::Kind::UnexpectedAnswer));
            return;
        }
    });
}

void GoogleReaderClient::streamContents(const StreamQuery& query, Reply<ItemsPage> reply) {
    call<ItemsPage>(
        StreamContentsRequest(query),
        [this](const QByteArray& body) {
            std::optional<ItemsPage> page = ParseItemsPage(body);
            // Emitted while parsing, hence before the reply runs: listeners have seen the items
            // when the caller gets them. A body that cannot be read emits nothing.
            if (page) {
                emit itemsReceived(page->items);
            }
            return page;
        },
        std::move(reply));
}

void GoogleReaderClient::itemContents(const std::vector<ItemId>& ids, Reply<std::vector<Item>> reply) {
    call<std::vector<Item>>(
        ItemContentsRequest(ids),
        [this](const QByteArray& body) -> std::optional<std::vector<Item>> {
            std::optional<ItemsPage> page = ParseItemsPage(body);
            if (page) {
                // Has to precede the move below, which empties the page's items.
                emit itemsReceived(page->items);
            }
            return page ? std::optional(std::move(page->items)) : std::nullopt;
        },
        std::move(reply));
}

void GoogleReaderClient::editTags(const std::vector<ItemId>& ids, const std::vector<std::string>& add,
                                  const std::vector<std::string>& remove, Reply<SyncDone> reply) {
    write(EditTagRequest(ids, add, remove), std::move(reply));
}

void GoogleReaderClient::markRead(const std::vector<ItemId>& ids, bool read, Reply<SyncDone> reply) {
    const std::vector<std::string> state{std::string(kReadState)};
    // Read is a tag on the item: marking read adds it, marking unread removes the same one.
    write(read ? EditTagRequest(ids, state, {}) : EditTagRequest(ids, {}, state), std::move(reply));
}

void GoogleReaderClient::subscribe(const std::string& address, const std::optional<std::string>& title,
                                   const std::optional<std::string>& label, Reply<SyncDone> reply) {
    write(SubscribeRequest(address, title, label), std::move(reply));
}

void GoogleReaderClient::editSubscription(const SubscriptionChange& edit, Reply<SyncDone> reply) {
    write(EditSubscriptionRequest(edit), std::move(reply));
}

void GoogleReaderClient::unsubscribe(const std::string& streamId, Reply<SyncDone> reply) {
    write(UnsubscribeRequest(streamId), std::move(reply));
}

void GoogleReaderClient::markAllAsRead(const std::string& streamId,
                                       std::optional<std::int64_t> upToMicroseconds, Reply<SyncDone> reply) {
    write(MarkAllAsReadRequest(streamId, upToMicroseconds), std::move(reply));
}

// Takes whole stream ids, not bare label names; ChangeSender makes them with LabelStreamId.
void GoogleReaderClient::renameTag(const std::string& from, const std::string& to, Reply<SyncDone> reply) {
    write(RenameTagRequest(from, to), std::move(reply));
}

void GoogleReaderClient::disableTag(const std::string& streamId, Reply<SyncDone> reply) {
    write(DisableTagRequest(streamId), std::move(reply));
}

// --- Login and write token ----------------------------------------------------------------------

void GoogleReaderClient::whenLoggedIn(std::function<void(const SyncFailure*)> then) {
    // Callers that need a login while one is being fetched share it. If three exchanges start with
    // m_auth empty, the first makes the list one long and sends the request; the others make it
    // two and three and return. Nothing here checks whether a login is already held: that is up to
    // the caller, as in start.
    m_loginWaiters.push_back(std::move(then));
    if (m_loginWaiters.size() > 1) {
        return; // joins the login already on its way
    }
    auto exchange = std::make_shared<Exchange>();
    exchange->request = ClientLoginRequest(m_account.login.toStdString(), m_account.password.toStdString());
    exchange->finish = [this](const SyncFailure* failed, const QByteArray& body) {
        std::optional<SyncFailure> outcome;
        if (failed) {
            outcome = *failed;
        } else if (std::optional<std::string> auth = ParseClientLoginAuth(body.toStdString())) {
            // Stored before the waiters run, since those that go back to start would find m_auth
            // empty and ask for another login.
            m_auth = std::move(*auth);
        } else {
            outcome = failure(SyncFailure::Kind::UnexpectedAnswer);
        }
        // The list is emptied first, so a waiter that needs a login again starts a new request
        // instead of joining the one that just ended, and the loop's vector is not changed under
        // it. The failure is a local: a waiter must copy it to keep it.
        for (const auto& waiter : std::exchange(m_loginWaiters, {})) {
            waiter(outcome ? &*outcome : nullptr);
        }
    };
    start(exchange);
}

void GoogleReaderClient::whenWriteTokenKnown(std::function<void(const SyncFailure*)> then) {
    // Shares one token fetch among its waiters in the same way as whenLoggedIn. It fetches even
    // when a token is held.
    m_tokenWaiters.push_back(std::move(then));
    if (m_tokenWaiters.size() > 1) {
        return;
    }
    auto exchange = std::make_shared<Exchange>();
    // Goes through start like any other request, so with m_auth empty the login comes first.
    exchange->request = WriteTokenRequest();
    exchange->finish = [this](const SyncFailure* failed, const QByteArray& body) {
        std::optional<SyncFailure> outcome;
        if (failed) {
            outcome = *failed;
        } else if (std::optional<std::string> token = ParseWriteToken(body.toStdString())) {
            m_writeToken = std::move(*token);
        } else {
            outcome = failure(SyncFailure::Kind::UnexpectedAnswer);
        }
        for (const auto& waiter : std::exchange(m_tokenWaiters, {})) {
            waiter(outcome ? &*outcome : nullptr);
        }
    };
    start(exchange);
}

// --- Sending ------------------------------------------------------------------------------------

void GoogleReaderClient::start(const ExchangePtr& exchange) {
    // Goes back to start rather than to send, so what is still lacking is checked again. A write
    // with neither login nor token passes through start three times: it fetches the login, then
    // the token, then is sent.
    const auto thenStart = [this, exchange](const SyncFailure* failed) {
        if (failed) {
            exchange->finish(failed, {});
            return;
        }
        start(exchange);
    };
    // The login request itself must pass, or it would wait for its own answer.
    if (exchange->request.kind != ApiRequest::Kind::Login && m_auth.empty()) {
        whenLoggedIn(thenStart);
        return;
    }
    if (exchange->request.kind == ApiRequest::Kind::Write && m_writeToken.empty()) {
        whenWriteTokenKnown(thenStart);
        return;
    }
    send(exchange);
}

void GoogleReaderClient::send(const ExchangePtr& exchange) {
    // Counts logins, token fetches and repeated sendings too, but not the redirects Qt follows
    // within one request.
    ++m_requestsSent;
    const ApiRequest& request = exchange->request;
    // Joined as encoded bytes, so the escapes FormEncode made are not escaped a second time. The
    // root's trailing slash is stripped first: a root ending in /api/ and one ending in /api give
    // the same address.
    QByteArray address =
        m_account.apiRoot.toEncoded(QUrl::StripTrailingSlash) + '/' + QByteArray::fromStdString(request.path);
    if (!request.query.empty()) {
        address += '?' + QByteArray::fromStdString(FormEncode(request.query));
    }
    QNetworkRequest outgoing(QUrl::fromEncoded(address, QUrl::StrictMode));
    outgoing.setHeader(QNetworkRequest::UserAgentHeader,
                       QByteArray("Tamsik/") + QByteArray(kShortVersion.data(), kShortVersion.size()));
    // Under this policy Qt holds each redirect until redirectAllowed is emitted, which leaves the
    // choice to onRedirected.
    outgoing.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          QNetworkRequest::UserVerifiedRedirectPolicy);
    outgoing.setMaximumRedirectsAllowed(kRedirectsAllowed);
    if (request.kind != ApiRequest::Kind::Login) {
        outgoing.setRawHeader("Authorization",
                              QByteArray("GoogleLogin auth=") + QByteArray::fromStdString(m_auth));
    }
    QNetworkReply* reply = nullptr;
    if (request.method == ApiRequest::Method::Post) {
        // A copy: the token is added at each sending, so a repeated write carries the new one and
        // not the stale one beside it.
        FormFields form = request.form;
        if (request.kind == ApiRequest::Kind::Write) {
            form.emplace_back("T", m_writeToken);
        }
        outgoing.setHeader(QNetworkRequest::ContentTypeHeader,
                           QByteArray("application/x-www-form-urlencoded"));
        reply = m_network.post(outgoing, QByteArray::fromStdString(FormEncode(form)));
    } else {
        reply = m_network.get(outgoing);
    }
    // The list tells onFinished which replies are still to be treated, and the destructor which to
    // abort.
    m_inFlight.push_back(reply);

    // The time-out counts from the last sign of life: a large answer that keeps coming is not cut.
    auto* silence = new QTimer(reply);
    silence->setSingleShot(true);
    silence->setInterval(m_timeout);
    connect(silence, &QTimer::timeout, reply, [exchange, reply] {
        // Set before the abort, which may run onFinished before it returns.
        exchange->timedOut = true;
        reply->abort();
    });
    const auto alive = [silence] { silence->start(); };
    connect(reply, &QNetworkReply::downloadProgress, silence, alive);
    connect(reply, &QNetworkReply::uploadProgress, silence, alive);
    connect(reply, &QNetworkReply::redirected, this,
            [this, exchange, reply](const QUrl& target) { onRedirected(exchange, reply, target); });
    connect(reply, &QNetworkReply::sslErrors, this, [exchange](const QList<QSslError>& errors) {
        // Keeps the first error only. Nothing here tells Qt to ignore it, so the request then
        // fails and onFinished puts this text in the failure's detail.
        if (!errors.isEmpty() && exchange->tlsError.empty()) {
            exchange->tlsError = errors.first().errorString().toStdString();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, exchange, reply] { onFinished(exchange, reply); });
    // Started by hand the first time, so that a server that never sends anything is timed out as
    // well.
    silence->start();
}

// Follows a redirect only on the account's own host and never from https to anything else, because
// the request carries the login, and a write its token as well. An http root may be sent on to
// https.
void GoogleReaderClient::onRedirected(const ExchangePtr& exchange, QNetworkReply* reply, const QUrl& target) {
    const QUrl& root = m_account.apiRoot;
    const bool sameHost = target.host().compare(root.host(), Qt::CaseInsensitive) == 0;
    const bool downgrade =
        root.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https");
    if (sameHost && !downgrade) {
        emit reply->redirectAllowed();
        return;
    }
    exchange->refusedRedirectHost = target.host().toStdString();
    reply->abort();
}

void GoogleReaderClient::onFinished(const ExchangePtr& exchange, QNetworkReply* reply) {
    // Finishing an exchange twice would call its reply twice; the reply's place in m_inFlight is
    // what allows it once.
    const auto found = std::find(m_inFlight.begin(), m_inFlight.end(), reply);
    if (found == m_inFlight.end()) {
        return; // finished twice: once by an abort
    }
    m_inFlight.erase(found);
    // Deferred because this runs from the reply's own signal, and its status, error and body are
    // still read below.
    reply->deleteLater();

    const ApiRequest::Kind kind = exchange->request.kind;
    // A reply that never got an HTTP answer has no such attribute, and toInt gives 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The client's own aborts are looked at before anything else: Qt would report them as a
    // cancelled operation, without their reason.
    if (exchange->timedOut) {
        const SyncFailure timedOut = failure(SyncFailure::Kind::TimedOut);
        exchange->finish(&timedOut, {});
        return;
    }
    if (exchange->refusedRedirectHost) {
        SyncFailure refused = failure(SyncFailure::Kind::RedirectRefused);
        refused.redirectHost = *exchange->refusedRedirectHost;
        exchange->finish(&refused, {});
        return;
    }
    // Too many redirects is named apart since the reply may then hold the status of the last
    // redirect. It matches no case below and stays UnexpectedAnswer.
    if (status == 0 || reply->error() == QNetworkReply::TooManyRedirectsError) {
        SyncFailure failed = failure(SyncFailure::Kind::UnexpectedAnswer);
        switch (reply->error()) {
        case QNetworkReply::HostNotFoundError:
            failed.kind = SyncFailure::Kind::HostNotFound;
            break;
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
            failed.kind = SyncFailure::Kind::Unreachable;
            break;
        case QNetworkReply::TimeoutError:
            failed.kind = SyncFailure::Kind::TimedOut;
            break;
        case QNetworkReply::SslHandshakeFailedError:
            failed.kind = SyncFailure::Kind::SecureConnectionFailed;
            failed.detail =
                exchange->tlsError.empty() ? reply->errorString().toStdString() : exchange->tlsError;
            break;
        default:
            break;
        }
        exchange->finish(&failed, {});
        return;
    }
    // A 403 counts as a wrong login only in answer to the login itself; for other requests it ends
    // as Refused below. A write that keeps getting 401 is sent three times: once as it is, once
    // with a new token, once after a new login, and then fails with WrongLogin. A read is sent at
    // most twice.
    if (status == 401 || (status == 403 && kind == ApiRequest::Kind::Login)) {
        if (kind == ApiRequest::Kind::Write && !exchange->tokenFetchedAgain) {
            // A stale write token; fetching a new one also logs in again when the login expired.
            exchange->tokenFetchedAgain = true;
            m_writeToken.clear();
            start(exchange);
            return;
        }
        if (kind != ApiRequest::Kind::Login && !exchange->loggedInAgain) {
            exchange->loggedInAgain = true;
            m_auth.clear();
            // Without this a write would go out again with a token from the old login.
            m_writeToken.clear();
            start(exchange);
            return;
        }
        SyncFailure wrongLogin = failure(SyncFailure::Kind::WrongLogin);
        exchange->finish(&wrongLogin, {});
        return;
    }
    // Any other status ends here, a 204 included. A 400 and a 503 are both Refused, and httpStatus
    // tells them apart.
    if (status != 200) {
        SyncFailure refused = failure(SyncFailure::Kind::Refused);
        refused.httpStatus = status;
        exchange->finish(&refused, {});
        return;
    }
    exchange->finish(nullptr, reply->readAll());
}

} // namespace tamsik
