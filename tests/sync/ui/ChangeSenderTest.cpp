/*
 * Runs ChangeSender against a FreshRSS server and checks three things: the signals it emits, what
 * its queue file holds, and what the server ends up with. FreshRSS, the loopback server of feeds
 * and the client are made once and shared by the tests, while each test gets an empty directory
 * for its queue file. A test reads item ids through the shared client, queues changes that use
 * them, waits on the event loop for a signal, then reads the server and the file back. A restart
 * is played by letting one sender go out of scope and building another on the same file.
 */
#include "sync/ui/ChangeSender.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "support/ui/FreshRssServer.h"
#include "support/ui/LoopbackHttpServer.h"
#include "sync/core/PendingChangesFile.h"
#include "sync/core/StreamIds.h"
#include "sync/ui/AwaitReply.h"
#include "sync/ui/GoogleReaderClient.h"

using tamsik::ChangeSender;
using tamsik::FeedStreamId;
using tamsik::FeedSubscribed;
using tamsik::GoogleReaderAccount;
using tamsik::GoogleReaderClient;
using tamsik::ItemId;
using tamsik::ItemsMarked;
using tamsik::kPendingChangesFileName;
using tamsik::kReadState;
using tamsik::LabelRenamed;
using tamsik::LabelStreamId;
using tamsik::LoadPendingChanges;
using tamsik::PendingChange;
using tamsik::StreamMarkedRead;
using tamsik::StreamQuery;
using tamsik::StreamUnsubscribed;
using tamsik::Subscription;
using tamsik::SubscriptionChange;
using tamsik::test::Await;
using tamsik::test::FreshRssServer;
using tamsik::test::LoopbackHttpServer;
using namespace std::chrono_literals;

namespace {

// One feed the loopback server serves. Each test has its own, so that the tests do not depend on
// their order; those with a label are subscribed to at the start.
struct TestFeed {
    // Must be unique: the feed's path, its links and its item guids are all built from it.
    std::string name;
    // Without a value, initTestCase serves the feed but does not subscribe to it.
    std::optional<std::string> label;
    int items;
};

// The item counts are checked by the tests that use them. The labels differ from each other
// because two of them get renamed, which would move any other feed under the same label.
const std::vector<TestFeed> kFeeds{
    {"alpha", "Lus et non lus", 3}, {"beta", "Ancien libellé", 1}, {"gamma", std::nullopt, 1},
    {"delta", "Relancés", 2},       {"epsilon", "Refusés", 2},     {"zeta", "Bloqués", 2},
    {"eta", "Patience", 2},
};

// Compared word for word with what the sender emits. The message names the host without its port,
// so it stays the same whichever port was picked.
const QString kUnreachable =
    QStringLiteral("Synchronisation impossible : le serveur 127.0.0.1 ne répond pas.");
const QString kWrongLogin =
    QStringLiteral("Synchronisation impossible : identifiant ou mot de passe refusé par le serveur.");

// Used both to serve a feed and to look up its subscription, which is found by comparing whole
// addresses.
std::string FeedPath(const std::string& name) {
    return "/" + name + ".xml";
}

// Nothing is escaped here, so a feed's name has to be plain text that XML takes as it is. For
// alpha, item 2 has the title "alpha 2", a link ending in "/alpha/2" and the guid "alpha2".
std::string Rss(const LoopbackHttpServer& server, const TestFeed& feed) {
    const std::string site = server.url("/" + feed.name + "/").toStdString();
    std::string rss =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>Flux " + feed.name +
        "</title><link>" + site + "</link>";
    for (int item = 1; item <= feed.items; ++item) {
        const std::string number = std::to_string(item);
        rss += "<item><title>" + feed.name + " " + number + "</title><link>" + site + number +
               "</link><guid isPermaLink=\"false\">" + feed.name + number + "</guid><description>Texte " +
               number + "</description></item>";
    }
    return rss + "</channel></rss>\n";
}

// A port nothing listens on now: a server that is down.
int UnusedPort() {
    // Port 0 lets the system choose a free port, which is released when the probe goes out of
    // scope on return. Port 1 stands in when listening fails.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 1;
}

} // namespace

// Qt Test runs initTestCase once before the tests, init before each of them, and cleanupTestCase
// at the end.
class ChangeSenderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void changesQueuedWhileTheServerIsDownAreSentInOrderOnceItAnswers();
    void aSenderGoneWithoutShuttingDownLeavesItsChangesToTheNext();
    void aChangeTheServerRefusesIsDroppedAndTheNextOnesGoThrough();
    void aRefusedPasswordStopsTheSendingAndKeepsTheQueue();
    void aServerThatAsksForTimeIsTriedAgainAfterDelaysThatDouble();

private:
    std::filesystem::path queueFile() const;
    GoogleReaderAccount account() const;
    std::optional<Subscription> subscriptionTo(const std::string& name);
    // With both tags left out the whole stream is listed. The tests pass kReadState first to get
    // the unread items, or second to get the read ones.
    std::vector<ItemId> idsOf(const std::string& streamId, std::string_view onlyWithout = {},
                              std::string_view onlyWith = {});
    std::vector<ItemId> idsOfFeed(const std::string& name);

    std::unique_ptr<FreshRssServer> m_freshRss;
    // Has to be serving before a subscription is made, since FreshRSS fetches the feed from it.
    std::unique_ptr<LoopbackHttpServer> m_feeds;
    std::unique_ptr<GoogleReaderClient> m_client;
    // Replacing it deletes the previous test's directory along with its queue file.
    std::unique_ptr<QTemporaryDir> m_dataDirectory;
};

void ChangeSenderTest::initTestCase() {
    TAMSIK_REQUIRE_FRESHRSS_SCRIPT();
    m_freshRss = std::make_unique<FreshRssServer>();
    QVERIFY2(m_freshRss->start(), qPrintable(m_freshRss->error()));
    m_feeds = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_feeds->isListening());
    // The feeds are served before the first subscription: the tests count on the items being there
    // without asking for a refresh.
    for (const TestFeed& feed : kFeeds) {
        // The handler holds a plain pointer to the server it is registered on, and its own copy of
        // the feed.
        m_feeds->handle(FeedPath(feed.name),
                        [server = m_feeds.get(), feed](const httplib::Request&, httplib::Response& response) {
                            response.set_content(Rss(*server, feed), "application/rss+xml");
                        });
    }
    m_client = std::make_unique<GoogleReaderClient>(account());
    for (const TestFeed& feed : kFeeds) {
        // This leaves out gamma, which the first test subscribes to through the queue.
        if (!feed.label) {
            continue;
        }
        const auto subscribed = Await<tamsik::SyncDone>([&](auto reply) {
            m_client->subscribe(m_feeds->url(FeedPath(feed.name)).toStdString(), std::nullopt, feed.label,
                                reply);
        });
        QVERIFY_SUCCEEDED(subscribed);
    }
}

// FreshRSS goes before the feeds it reads. Resetting an empty pointer does nothing, so this also
// works when initTestCase stopped early.
void ChangeSenderTest::cleanupTestCase() {
    m_client.reset();
    m_freshRss.reset();
    m_feeds.reset();
}

void ChangeSenderTest::init() {
    m_dataDirectory = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dataDirectory->isValid());
}

std::filesystem::path ChangeSenderTest::queueFile() const {
    return std::filesystem::path(m_dataDirectory->path().toStdString()) / kPendingChangesFileName;
}

// Each call returns a new value, so a test can change the port, the password or the address
// without touching the shared client.
GoogleReaderAccount ChangeSenderTest::account() const {
    return {m_freshRss->apiRoot(), m_freshRss->user(), m_freshRss->apiPassword()};
}

// Empty also when the list could not be read, so callers check it before use.
std::optional<Subscription> ChangeSenderTest::subscriptionTo(const std::string& name) {
    return tamsik::test::ListedSubscription(*m_client, m_feeds->url(FeedPath(name)).toStdString());
}

// The ids come back sorted, so that ids[0] and ids[1] name the same items from one call to the
// next and lists can be compared directly.
std::vector<ItemId> ChangeSenderTest::idsOf(const std::string& streamId, std::string_view onlyWithout,
                                            std::string_view onlyWith) {
    StreamQuery query;
    query.streamId = streamId;
    query.excludeTag = onlyWithout;
    query.includeTag = onlyWith;
    const auto walked = Await<std::vector<ItemId>>([&](auto reply) { m_client->allItemIds(query, reply); });
    // A failed read gives one id of 0 rather than an empty list. Several tests expect no unread
    // items, and an empty list would let them pass when the server had not answered.
    std::vector<ItemId> ids = walked.succeeded() ? walked.value() : std::vector<ItemId>{ItemId{0}};
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<ItemId> ChangeSenderTest::idsOfFeed(const std::string& name) {
    const std::optional<Subscription> subscription = subscriptionTo(name);
    return subscription ? idsOf(subscription->id) : std::vector<ItemId>{};
}

void ChangeSenderTest::changesQueuedWhileTheServerIsDownAreSentInOrderOnceItAnswers() {
    const std::optional<Subscription> alpha = subscriptionTo("alpha");
    const std::optional<Subscription> beta = subscriptionTo("beta");
    QVERIFY(alpha && beta);
    const std::vector<ItemId> ids = idsOf(alpha->id);
    QCOMPARE(ids.size(), std::size_t{3});
    const std::string gamma = m_feeds->url(FeedPath("gamma")).toStdString();
    // The ampersand, angle brackets, quotes and accents check that a label reaches the server and
    // comes back unchanged.
    const std::string renamedLabel = "Nouveau & <libellé> \"été\"";
    // Read, then one of them unread again: sent in the other order, all three would end read.
    const std::vector<PendingChange> changes{
        ItemsMarked{true, ids},
        ItemsMarked{false, {ids[1]}},
        FeedSubscribed{gamma, "Gamma été", "Arrivées & départs"},
        // A subscription made here has no server id yet; the server knows it by its address.
        SubscriptionChange{FeedStreamId(gamma),
                           "Gamma renommé",
                           {LabelStreamId("Rangés")},
                           {LabelStreamId("Arrivées & départs")}},
        LabelRenamed{"Ancien libellé", renamedLabel},
    };
    {
        // Only the port differs from the working account, so the failure comes from the connection
        // and not from the login.
        GoogleReaderAccount down = account();
        down.apiRoot.setPort(UnusedPort());
        GoogleReaderClient deadClient(down);
        ChangeSender offline(queueFile(), deadClient);
        QSignalSpy failed(&offline, &ChangeSender::failed);
        for (const PendingChange& change : changes) {
            offline.Add(change);
        }
        // One failure is enough: the change that could not be sent stays in the queue with the
        // four behind it.
        QVERIFY(failed.wait(10'000));
        QCOMPARE(failed.takeFirst().at(0).toString(), kUnreachable);
        QCOMPARE(offline.pendingCount(), changes.size());
        // Read while the sender is still alive, which shows that the file is kept up to date as
        // changes are added and not just at the end.
        QCOMPARE(LoadPendingChanges(queueFile()).changes, offline.pending());
    }

    // The next start, with the server back.
    ChangeSender online(queueFile(), *m_client);
    // The new sender has loaded the five changes in its constructor and sends them without being
    // asked. The spies can be attached afterwards because replies arrive through the event loop,
    // which first runs in the wait below.
    QCOMPARE(online.pendingCount(), changes.size());
    QSignalSpy sent(&online, &ChangeSender::sent);
    QSignalSpy emptied(&online, &ChangeSender::emptied);
    QSignalSpy failed(&online, &ChangeSender::failed);
    QVERIFY(emptied.wait(20'000));
    // One signal for each change, so nothing was sent twice or skipped.
    QCOMPARE(sent.count(), static_cast<int>(changes.size()));
    QCOMPARE(failed.count(), 0);
    QVERIFY(online.settled());
    QVERIFY(LoadPendingChanges(queueFile()).changes.empty());

    // Of the three items marked read, the middle one was marked unread again and is the one left.
    QCOMPARE(idsOf(alpha->id, kReadState), std::vector<ItemId>{ids[1]});
    // The extra parentheses keep the comma between the braces from splitting the macro's argument.
    QCOMPARE(idsOf(alpha->id, {}, kReadState), (std::vector<ItemId>{ids[0], ids[2]}));
    const std::optional<Subscription> subscribed = subscriptionTo("gamma");
    QVERIFY(subscribed);
    QCOMPARE(QString::fromStdString(subscribed->title), QStringLiteral("Gamma renommé"));
    // One label alone: the change that added "Rangés" also took away the one given at
    // subscription.
    QCOMPARE(subscribed->categories.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(subscribed->categories[0].label), QStringLiteral("Rangés"));
    const std::optional<Subscription> relabelled = subscriptionTo("beta");
    QVERIFY(relabelled);
    QCOMPARE(relabelled->categories.size(), std::size_t{1});
    QCOMPARE(relabelled->categories[0].label, renamedLabel);
}

void ChangeSenderTest::aSenderGoneWithoutShuttingDownLeavesItsChangesToTheNext() {
    const std::vector<ItemId> ids = idsOfFeed("delta");
    QCOMPARE(ids.size(), std::size_t{2});
    const PendingChange change = ItemsMarked{true, ids};
    {
        // Gone while its request is on its way, before the answer is written down: as a kill.
        ChangeSender killed(queueFile(), *m_client);
        killed.Add(change);
        // Adding to an idle queue starts a request at once, before the event loop turns.
        QVERIFY(killed.sending());
    }
    QCOMPARE(LoadPendingChanges(queueFile()).changes.changes(), std::deque<PendingChange>{change});

    // The first request may or may not have reached the server, so this change may be applied
    // twice. Marking the same items read again leaves them in the same state.
    ChangeSender next(queueFile(), *m_client);
    QCOMPARE(next.pendingCount(), std::size_t{1});
    QSignalSpy sent(&next, &ChangeSender::sent);
    QSignalSpy emptied(&next, &ChangeSender::emptied);
    QVERIFY(emptied.wait(20'000));
    QCOMPARE(sent.count(), 1);
    const std::optional<Subscription> delta = subscriptionTo("delta");
    QVERIFY(delta);
    QCOMPARE(idsOf(delta->id, kReadState), std::vector<ItemId>{});
    QVERIFY(LoadPendingChanges(queueFile()).changes.empty());
}

void ChangeSenderTest::aChangeTheServerRefusesIsDroppedAndTheNextOnesGoThrough() {
    const std::optional<Subscription> epsilon = subscriptionTo("epsilon");
    QVERIFY(epsilon);
    const std::vector<ItemId> ids = idsOf(epsilon->id);
    QCOMPARE(ids.size(), std::size_t{2});
    ChangeSender sender(queueFile(), *m_client);
    QSignalSpy dropped(&sender, &ChangeSender::dropped);
    QSignalSpy sent(&sender, &ChangeSender::sent);
    QSignalSpy emptied(&sender, &ChangeSender::emptied);
    // FreshRSS answers 400 to an unsubscription from a stream it does not have.
    sender.Add(StreamUnsubscribed{"feed/999999"});
    // Queued behind the refused change on purpose: they get through only if that one is dropped
    // and does not block the queue.
    sender.Add(ItemsMarked{true, ids});
    // The items are already read by the time this is sent, so it is the count of sent changes that
    // shows it went through.
    sender.Add(StreamMarkedRead{epsilon->id, std::nullopt});
    QVERIFY(emptied.wait(20'000));
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(
        dropped.at(0).at(0).toString(),
        QStringLiteral("Synchronisation impossible : le serveur 127.0.0.1 a refusé la demande (erreur 400). "
                       "Cette modification est abandonnée."));
    // A dropped change is not counted as sent: three were added, one dropped and two sent.
    QCOMPARE(sent.count(), 2);
    QCOMPARE(idsOf(epsilon->id, kReadState), std::vector<ItemId>{});
    // The refused unsubscription named another stream, so this feed must still be listed.
    QVERIFY(subscriptionTo("epsilon"));
    QVERIFY(LoadPendingChanges(queueFile()).changes.empty());
}

void ChangeSenderTest::aRefusedPasswordStopsTheSendingAndKeepsTheQueue() {
    const std::optional<Subscription> zeta = subscriptionTo("zeta");
    QVERIFY(zeta);
    const std::vector<ItemId> ids = idsOf(zeta->id);
    QCOMPARE(ids.size(), std::size_t{2});
    const std::vector<PendingChange> changes{ItemsMarked{true, {ids[0]}},
                                             LabelRenamed{"Bloqués", "Débloqués"}};
    {
        GoogleReaderAccount wrong = account();
        wrong.password = QStringLiteral("pas-le-bon");
        GoogleReaderClient refusedClient(wrong);
        ChangeSender refused(queueFile(), refusedClient);
        QSignalSpy failed(&refused, &ChangeSender::failed);
        QSignalSpy sent(&refused, &ChangeSender::sent);
        refused.Add(changes[0]);
        QVERIFY(failed.wait(10'000));
        QCOMPARE(failed.at(0).at(0).toString(), kWrongLogin);
        // Stopped: a change added now waits with the others.
        refused.Add(changes[1]);
        // Unlike an addition to an idle queue, one made after a refused login starts no request.
        QVERIFY(!refused.sending());
        QCOMPARE(refused.pendingCount(), changes.size());
        // A sync that starts tries again, and is refused again.
        refused.SendNow();
        QVERIFY(refused.sending());
        // Waits for a new signal, not the one already recorded, hence the count of 2 below.
        QVERIFY(failed.wait(10'000));
        QCOMPARE(failed.count(), 2);
        QCOMPARE(failed.at(1).at(0).toString(), kWrongLogin);
        QCOMPARE(sent.count(), 0);
        QCOMPARE(LoadPendingChanges(queueFile()).changes.changes(),
                 std::deque<PendingChange>(changes.begin(), changes.end()));
    }

    // The right password, at the next start: nothing was lost.
    ChangeSender accepted(queueFile(), *m_client);
    // Neither Add nor SendNow is called on this sender: the changes it loaded are enough to start
    // it.
    QSignalSpy emptied(&accepted, &ChangeSender::emptied);
    QVERIFY(emptied.wait(20'000));
    // The item marked under the wrong password is now read, and the other one is still unread.
    QCOMPARE(idsOf(zeta->id, {}, kReadState), std::vector<ItemId>{ids[0]});
    const std::optional<Subscription> moved = subscriptionTo("zeta");
    QVERIFY(moved);
    QCOMPARE(moved->categories.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(moved->categories[0].label), QStringLiteral("Débloqués"));
}

void ChangeSenderTest::aServerThatAsksForTimeIsTriedAgainAfterDelaysThatDouble() {
    const std::optional<Subscription> eta = subscriptionTo("eta");
    QVERIFY(eta);
    const std::vector<ItemId> ids = idsOf(eta->id);
    QCOMPARE(ids.size(), std::size_t{2});

    // In front of FreshRSS, a relay that answers its first two writes "503 Service Unavailable",
    // as a server does while it is updated.
    auto refusalsLeft = std::make_shared<std::atomic<int>>(2);
    LoopbackHttpServer relay;
    QVERIFY(relay.isListening());
    // Copied into plain values, so that the handlers do not reach into the test's members while
    // they run.
    const std::string upstreamHost = m_freshRss->apiRoot().host().toStdString();
    const int upstreamPort = m_freshRss->apiRoot().port();
    const std::string apiPath = m_freshRss->apiRoot().path().toStdString();
    const std::string editTag = apiPath + "/reader/api/0/edit-tag";
    // The login and the token are relayed from the start, so the two refusals fall on the write
    // itself.
    for (const std::string& path :
         {apiPath + "/accounts/ClientLogin", apiPath + "/reader/api/0/token", editTag}) {
        relay.handle(path, [=](const httplib::Request& request, httplib::Response& response) {
            // The path is tested first, so other requests use up no refusal. fetch_sub returns the
            // value before the subtraction: the writes see 2, then 1, and are refused, and the
            // third sees 0 and goes through. The counter is atomic because handlers run outside
            // the test's thread, and shared because each handler holds a copy of the pointer.
            if (request.path == editTag && refusalsLeft->fetch_sub(1) > 0) {
                response.status = 503;
                response.set_content("Maintenance", "text/plain");
                return;
            }
            httplib::Client upstream(upstreamHost, upstreamPort);
            httplib::Headers headers;
            if (request.has_header("Authorization")) {
                headers.emplace("Authorization", request.get_header_value("Authorization"));
            }
            // The target is passed on rather than the path, because it keeps the query string.
            const httplib::Result answer = request.method == "POST"
                                               ? upstream.Post(request.target, headers, request.body,
                                                               request.get_header_value("Content-Type"))
                                               : upstream.Get(request.target, headers);
            // A status other than 503, so that a relay that cannot reach FreshRSS shows up in the
            // messages compared below.
            if (!answer) {
                response.status = 502;
                return;
            }
            response.status = answer->status;
            response.set_content(answer->body, answer->get_header_value("Content-Type"));
        });
    }
    GoogleReaderAccount relayed = account();
    // The relay keeps FreshRSS's own path, which lets it forward each target unchanged.
    relayed.apiRoot = relay.url(apiPath);
    GoogleReaderClient relayedClient(relayed);

    constexpr auto kFirstDelay = 150ms;
    ChangeSender sender(queueFile(), relayedClient);
    // The waits expected are 150 ms, then 300 ms, both under the 1500 ms given second.
    sender.setRetryDelays(kFirstDelay, 10 * kFirstDelay);
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> failedAt;
    QStringList messages;
    connect(&sender, &ChangeSender::failed, this, [&](const QString& message) {
        failedAt.push_back(clock.elapsed());
        messages << message;
    });
    // Negative until the signal comes, since 0 is a time the clock can give.
    qint64 emptiedAt = -1;
    connect(&sender, &ChangeSender::emptied, this, [&] { emptiedAt = clock.elapsed(); });
    sender.Add(ItemsMarked{true, ids});
    QTRY_VERIFY_WITH_TIMEOUT(emptiedAt >= 0, 20'000);

    const QString busy =
        QStringLiteral("Synchronisation impossible : le serveur 127.0.0.1 a refusé la demande (erreur 503).");
    // Also guards the indexing below: with fewer than two failures the test returns here, before
    // failedAt[1] is read.
    QCOMPARE(messages, QStringList({busy, busy}));
    // Two refused writes and the one that went through.
    QCOMPARE(relay.requestsTo(editTag).size(), std::size_t{3});
    // Each try waits at least its delay, and the second delay is twice the first.
    const qint64 firstWait = failedAt[1] - failedAt[0];
    // The last try succeeds, so its wait ends at the emptied signal. With failures at 40 and 210
    // ms and the queue empty at 530 ms, the waits are 170 and 320 ms, against minimums of 150 and
    // 300. There is no upper limit, because requests and a busy machine add time of their own.
    const qint64 secondWait = emptiedAt - failedAt[1];
    QVERIFY2(firstWait >= kFirstDelay.count(), qPrintable(QString::number(firstWait)));
    QVERIFY2(secondWait >= 2 * kFirstDelay.count(), qPrintable(QString::number(secondWait)));
    QCOMPARE(idsOf(eta->id, kReadState), std::vector<ItemId>{});
}

// Runs the tests on a QCoreApplication: they need an event loop but no display.
QTEST_GUILESS_MAIN(ChangeSenderTest)
#include "ChangeSenderTest.moc"
