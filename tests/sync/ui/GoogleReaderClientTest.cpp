/*
 * Drives the Google Reader client against a running FreshRSS server whose feeds come from an HTTP
 * server on the loopback address. The set-up starts both, subscribes to the feeds through the
 * client itself, then lets one feed grow and has FreshRSS refresh it. The tests call the client
 * through Await, which turns a reply callback into a value to check, and compare what the server
 * gives back with what the feeds hold. Servers, client and subscriptions are shared by the whole
 * run, so a test that writes does so on a feed whose new state no other test relies on.
 */
#include "sync/ui/GoogleReaderClient.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QTest>

#include "support/ui/FreshRssServer.h"
#include "support/ui/LoopbackHttpServer.h"
#include "sync/core/StreamIds.h"
#include "sync/ui/AwaitReply.h"

using tamsik::GoogleReaderAccount;
using tamsik::GoogleReaderClient;
using tamsik::Item;
using tamsik::ItemId;
using tamsik::ItemIdsPage;
using tamsik::ItemsPage;
using tamsik::kReadingListStream;
using tamsik::kReadState;
using tamsik::LabelStreamId;
using tamsik::StreamQuery;
using tamsik::Subscription;
using tamsik::SubscriptionChange;
using tamsik::SyncDone;
using tamsik::SyncFailure;
using tamsik::Tag;
using tamsik::UnreadCount;
using tamsik::test::Await;
using tamsik::test::FreshRssServer;
using tamsik::test::LoopbackHttpServer;

namespace {

// One feed the loopback server serves and FreshRSS is subscribed to: each test that changes a
// subscription or its items has its own, so that the tests do not depend on their order.
struct TestFeed {
    // Gives the feed's address and site and begins the titles and guids of its items, so two
    // entries of kFeeds cannot share a name.
    std::string name;
    // Without a title the server keeps the one in the feed: beta is then listed as "Flux beta",
    // the channel title Rss writes.
    std::optional<std::string> title;
    // Without a label the server files the subscription under its default one, as eta shows.
    std::optional<std::string> label;
    // The number of items at the first fetch. It stays below 10, because Rss writes "0" before the
    // item's number to make the day of the month.
    int items;
};

// Titles and labels with the characters a form must encode. FreshRSS writes "&" and "/" in a
// title as their full-width forms, so titles leave them out; labels keep them.
const std::vector<TestFeed> kFeeds{
    {"alpha", "Alpha + cie = été", "Actu & vous", 3},
    {"beta", std::nullopt, "Tech & sciences = été", 3},
    {"gamma", "Gamma", "À lire + 1/2", 2},
    {"delta", "Delta", "Tout lire", 3},
    {"epsilon", "Epsilon", "Ancien nom", 1},
    {"zeta", "Zêta", "Départ", 1},
    {"eta", "Êta", std::nullopt, 1},
    {"theta", "Thêta", "Nouveautés", 1},
};
// Theta's items once the subscriptions are made.
constexpr int kThetaItemsLater = 2;

// The handler, the subscription's address and the count of fetches all take the path from here, so
// that they agree: "alpha" gives "/alpha.xml".
std::string FeedPath(const std::string& name) {
    return "/" + name + ".xml";
}

// Ends with a slash because an item's link is this address followed directly by its number, as in
// "/beta/3".
std::string SiteOf(const LoopbackHttpServer& server, const std::string& name) {
    return server.url("/" + name + "/").toStdString();
}

// Writes the names and addresses into the XML as they are, so a feed's name must not hold
// characters that XML escapes. The number of items is passed apart from the feed because theta's
// changes while it is served.
std::string Rss(const LoopbackHttpServer& server, const TestFeed& feed, int items) {
    std::string rss =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>Flux " + feed.name +
        "</title><link>" + SiteOf(server, feed.name) + "</link>";
    // Item n is dated n March 2026 at 10:00 GMT, so a higher number means a later publication; the
    // contents test compares the date of beta 3.
    for (int item = 1; item <= items; ++item) {
        const std::string number = std::to_string(item);
        rss += "<item><title>" + feed.name + " " + number + "</title><link>" + SiteOf(server, feed.name) +
               number + "</link><guid isPermaLink=\"false\">" + feed.name + number +
               "</guid><description>Texte " + number + "</description><pubDate>Mon, 0" + number +
               " Mar 2026 10:00:00 GMT</pubDate></item>";
    }
    return rss + "</channel></rss>\n";
}

// Drops the order and any duplicate. Comparing the size of the set with that of the list therefore
// shows whether an id came twice.
std::set<ItemId> AsSet(const std::vector<ItemId>& ids) {
    return {ids.begin(), ids.end()};
}

// For comparing items with ids when the order of the answer does not matter.
std::set<ItemId> IdsOf(const std::vector<Item>& items) {
    std::set<ItemId> ids;
    for (const Item& item : items) {
        ids.insert(item.id);
    }
    return ids;
}

// Equal titles would collapse into one, but Rss numbers them, so a set of three titles means three
// different items.
std::set<std::string> TitlesOf(const std::vector<Item>& items) {
    std::set<std::string> titles;
    for (const Item& item : items) {
        titles.insert(item.title);
    }
    return titles;
}

} // namespace

// Qt Test runs the slots in the order they are declared, between initTestCase and cleanupTestCase,
// and feeds a slot the rows of the one with the same name and "_data". What one test writes on the
// server is still there for the next.
class GoogleReaderClientTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void theSubscriptionListGivesEachFeedItsTitleAddressSiteAndLabel_data();
    void theSubscriptionListGivesEachFeedItsTitleAddressSiteAndLabel();
    void theLabelsAreListedAsFolders();
    void unreadCountsCountEachSubscriptionItsLabelAndTheReadingList();
    void itemIdsComePageByPageUntilAPageHasNoContinuation_data();
    void itemIdsComePageByPageUntilAPageHasNoContinuation();
    void contentsComePageByPageAndNameTheItemsTheIdsName_data();
    void contentsComePageByPageAndNameTheItemsTheIdsName();
    void theIdsOfALabelAreThoseOfItsSubscriptions();
    void itemContentsAreReadByTheirIds();
    void aRefreshBringsTheItemsAFeedGainedSince();
    void newerThanLeavesOutTheItemsTheServerHadBefore_data();
    void newerThanLeavesOutTheItemsTheServerHadBefore();
    void itemsMarkedReadAndUnreadAreReadBackSo();
    void markAllAsReadUpToAnInstantLeavesTheNewerItemsUnread();
    void renamingALabelKeepsItsSubscriptionsInIt();
    void editingASubscriptionRenamesItAndMovesItBetweenLabels();
    void unsubscribingTakesTheFeedOffTheList();
    void aFeedTheServerCannotFetchIsRefused();
    void theConnectionTestSucceedsWithTheRightLogin();
    void aWrongLoginIsRefused_data();
    void aWrongLoginIsRefused();

private:
    // The server's subscription to `name`, from its list.
    std::optional<Subscription> subscriptionTo(const std::string& name);
    // The ids over all the pages of the query, or the single id 0 when the walk fails.
    std::vector<ItemId> idsOf(const StreamQuery& query);

    // These three stay null until initTestCase fills them, and cleanupTestCase may find some still
    // null if the set-up stopped early.
    std::unique_ptr<FreshRssServer> m_freshRss;
    std::unique_ptr<LoopbackHttpServer> m_feeds;
    std::unique_ptr<GoogleReaderClient> m_client;
    // How many items the theta feed has now; the server's thread reads it.
    std::shared_ptr<std::atomic<int>> m_itemsOfTheta = std::make_shared<std::atomic<int>>(0);
};

// Must leave each feed subscribed and theta grown before the first test. A check that fails here
// returns at once, and Qt Test then runs none of the tests but still calls cleanupTestCase.
void GoogleReaderClientTest::initTestCase() {
    TAMSIK_REQUIRE_FRESHRSS_SCRIPT();
    m_freshRss = std::make_unique<FreshRssServer>();
    QVERIFY2(m_freshRss->start(), qPrintable(m_freshRss->error()));

    // The feeds must be served before the first subscription, since FreshRSS fetches a feed when
    // it is asked to subscribe to it.
    m_feeds = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_feeds->isListening());
    for (const TestFeed& feed : kFeeds) {
        // The handler and the test share this counter. It is atomic because the handler runs on
        // the server's thread while the test may store a new number.
        std::shared_ptr<std::atomic<int>> items = std::make_shared<std::atomic<int>>(feed.items);
        if (feed.name == "theta") {
            m_itemsOfTheta = items;
        }
        // The handler lives inside the server it points to, so the plain pointer lasts as long as
        // the handler can run. The feed is copied and the counter is shared, so that a later store
        // shows in the next answer.
        m_feeds->handle(FeedPath(feed.name), [server = m_feeds.get(), feed,
                                              items](const httplib::Request&, httplib::Response& response) {
            response.set_content(Rss(*server, feed, items->load()), "application/rss+xml");
        });
    }

    m_client = std::make_unique<GoogleReaderClient>(
        GoogleReaderAccount{m_freshRss->apiRoot(), m_freshRss->user(), m_freshRss->apiPassword()});
    for (const TestFeed& feed : kFeeds) {
        // Await returns once the reply has come, so the subscriptions are made one after the other
        // and the first one refused stops the set-up.
        const auto subscribed = Await<SyncDone>([&](auto reply) {
            m_client->subscribe(m_feeds->url(FeedPath(feed.name)).toStdString(), feed.title, feed.label,
                                reply);
        });
        QVERIFY_SUCCEEDED(subscribed);
    }
    // Theta changes after its subscription fetched it; a refresh brings the new item in. FreshRSS
    // fetches again only the feeds it fetched more than a second ago (and fails when there is
    // none), so the refresh is asked for until it has fetched theta.
    const std::size_t thetaFetches = m_feeds->requestsTo(FeedPath("theta")).size();
    // Stored before a refresh is asked for, so that a fetch beyond those counted in thetaFetches
    // is served two items instead of one.
    m_itemsOfTheta->store(kThetaItemsLater);
    // Calls the condition again and again, running the event loop in between, for up to ten
    // seconds. Each try asks for a new refresh.
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     // A refresh that succeeds may still have passed theta over, so the fetches of
                     // its path are counted too: one fetch from the subscription means waiting for
                     // a second.
                     return m_freshRss->refresh() &&
                            m_feeds->requestsTo(FeedPath("theta")).size() > thetaFetches;
                 },
                 10'000),
             qPrintable(m_freshRss->error()));
}

// The client goes before the server it talks to, and FreshRSS before the feeds it fetches.
// Resetting a pointer that was never filled does nothing.
void GoogleReaderClientTest::cleanupTestCase() {
    m_client.reset();
    m_freshRss.reset();
    m_feeds.reset();
}

// Looks the subscription up by the feed's address, which stays the same when a test changes the
// title or the label. The result is empty for a feed that is not on the list.
std::optional<Subscription> GoogleReaderClientTest::subscriptionTo(const std::string& name) {
    return tamsik::test::ListedSubscription(*m_client, m_feeds->url(FeedPath(name)).toStdString());
}

std::vector<ItemId> GoogleReaderClientTest::idsOf(const StreamQuery& query) {
    const auto walked = Await<std::vector<ItemId>>([&](auto reply) { m_client->allItemIds(query, reply); });
    // A failed walk must not look like an empty one: several tests expect no ids at all, and an
    // empty list here would let them pass on an error.
    return walked.succeeded() ? walked.value() : std::vector<ItemId>{ItemId{0}};
}

// The rows use feeds whose title and label no test changes. Eta is unsubscribed in the end, but by
// a slot declared after this one.
void GoogleReaderClientTest::theSubscriptionListGivesEachFeedItsTitleAddressSiteAndLabel_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("label");
    QTest::newRow("a title and a label with form characters")
        << "alpha" << QStringLiteral("Alpha + cie = été") << QStringLiteral("Actu & vous");
    // Beta was subscribed to without a title, so the expected one comes from the channel in Rss.
    QTest::newRow("the feed's own title")
        << "beta" << QStringLiteral("Flux beta") << QStringLiteral("Tech & sciences = été");
    QTest::newRow("a label with an accent")
        << "gamma" << QStringLiteral("Gamma") << QStringLiteral("À lire + 1/2");
    // FreshRSS puts a subscription without a label in its default one.
    QTest::newRow("no label") << "eta" << QStringLiteral("Êta") << QStringLiteral("Uncategorized");
}

void GoogleReaderClientTest::theSubscriptionListGivesEachFeedItsTitleAddressSiteAndLabel() {
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, label);
    const std::optional<Subscription> subscription = subscriptionTo(name.toStdString());
    QVERIFY(subscription);
    // The id is the server's own, so its prefix is checked and not its whole value.
    QVERIFY2(subscription->id.starts_with("feed/"), subscription->id.c_str());
    QCOMPARE(QString::fromStdString(subscription->title), title);
    QCOMPARE(subscription->htmlUrl, SiteOf(*m_feeds, name.toStdString()));
    QCOMPARE(subscription->categories.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(subscription->categories[0].label), label);
    // The id is built here from the expected label, not taken from the answer, which shows that
    // the server's ids and LabelStreamId write the same characters the same way.
    QCOMPARE(subscription->categories[0].id, LabelStreamId(label.toStdString()));
}

// Looks for the labels of alpha, beta and gamma, which no test renames or empties.
void GoogleReaderClientTest::theLabelsAreListedAsFolders() {
    const auto listed = Await<std::vector<Tag>>([&](auto reply) { m_client->tags(reply); });
    QVERIFY_SUCCEEDED(listed);
    for (const char* label : {"Actu & vous", "Tech & sciences = été", "À lire + 1/2"}) {
        const std::string id = LabelStreamId(label);
        // The entry sought carries the type along with the id, so a label listed as something
        // other than a folder is not found.
        QVERIFY2(std::find(listed.value().begin(), listed.value().end(), Tag{id, "folder"}) !=
                     listed.value().end(),
                 label);
    }
}

void GoogleReaderClientTest::unreadCountsCountEachSubscriptionItsLabelAndTheReadingList() {
    const std::optional<Subscription> alpha = subscriptionTo("alpha");
    QVERIFY(alpha);
    const auto counted = Await<std::vector<UnreadCount>>([&](auto reply) { m_client->unreadCounts(reply); });
    QVERIFY_SUCCEEDED(counted);
    std::map<std::string, UnreadCount> byStream;
    for (const UnreadCount& count : counted.value()) {
        // Keyed by stream because the order of the answer is not checked. Asking the map below for
        // a stream the server left out adds a default entry, so the comparison fails without
        // reading past the list.
        byStream[count.id] = count;
    }
    // Alpha's items are never marked read by a test, so its three items stay unread and its label,
    // which holds no other feed, counts the same.
    QCOMPARE(byStream[alpha->id].count, 3);
    QCOMPARE(byStream[LabelStreamId("Actu & vous")].count, 3);
    QVERIFY(byStream[alpha->id].newestItemMicroseconds > 0);
    // The reading list also takes in the other feeds, whose unread items change from test to test,
    // so only the least it can hold is checked.
    QVERIFY(byStream[std::string(kReadingListStream)].count >= 3);
}

// Alpha has three items, so the sizes fall below, on and above the total: one a page takes at
// least three reads, while ten takes one.
void GoogleReaderClientTest::itemIdsComePageByPageUntilAPageHasNoContinuation_data() {
    QTest::addColumn<int>("perPage");
    QTest::newRow("one a page") << 1;
    QTest::newRow("two a page") << 2;
    QTest::newRow("as many as there are") << 3;
    QTest::newRow("more than there are") << 10;
}

// Walks the pages by hand with itemIds, passing on each continuation, then checks that allItemIds
// gives the same ids in the same order.
void GoogleReaderClientTest::itemIdsComePageByPageUntilAPageHasNoContinuation() {
    QFETCH(int, perPage);
    const std::optional<Subscription> alpha = subscriptionTo("alpha");
    QVERIFY(alpha);
    StreamQuery query;
    query.streamId = alpha->id;
    query.count = perPage;
    std::vector<ItemId> pageByPage;
    for (int page = 0;; ++page) {
        // Ends the test if the server keeps giving continuations; three items, even one a page,
        // take far fewer than ten reads.
        QVERIFY2(page < 10, "the pages do not end");
        const auto read = Await<ItemIdsPage>([&](auto reply) { m_client->itemIds(query, reply); });
        QVERIFY_SUCCEEDED(read);
        QVERIFY(read.value().ids.size() <= static_cast<std::size_t>(perPage));
        pageByPage.insert(pageByPage.end(), read.value().ids.begin(), read.value().ids.end());
        // With one or two a page, items are left after the first page, so a continuation must
        // come. With three or more the server may give one or not, and either is accepted.
        if (page == 0 && perPage < 3) {
            QVERIFY(!read.value().continuation.empty());
        }
        if (read.value().continuation.empty()) {
            break;
        }
        query.continuation = read.value().continuation;
    }
    // Three ids in the list and three in the set mean that no item was lost between pages and none
    // came twice.
    QCOMPARE(pageByPage.size(), std::size_t{3});
    QCOMPARE(AsSet(pageByPage).size(), std::size_t{3});
    // Newest first.
    QVERIFY(std::is_sorted(pageByPage.rbegin(), pageByPage.rend()));

    // After several pages the query still holds the continuation of the last one, and a walk begun
    // with it would miss the first items.
    query.continuation.clear();
    QCOMPARE(idsOf(query), pageByPage);
}

void GoogleReaderClientTest::contentsComePageByPageAndNameTheItemsTheIdsName_data() {
    QTest::addColumn<bool>("byLabel");
    QTest::newRow("the subscription") << false;
    // The label's id goes in the address's path, encoded. FreshRSS gives the whole reading list
    // for a label with "+" or "/" in its name, so this one has neither.
    QTest::newRow("its label") << true;
}

// Reads beta's contents two at a time, by the subscription or by its label, and checks them
// against the ids of the same stream.
void GoogleReaderClientTest::contentsComePageByPageAndNameTheItemsTheIdsName() {
    QFETCH(bool, byLabel);
    const std::optional<Subscription> beta = subscriptionTo("beta");
    QVERIFY(beta);
    StreamQuery query;
    query.streamId = byLabel ? LabelStreamId("Tech & sciences = été") : beta->id;
    query.count = 2;
    std::vector<Item> items;
    int pages = 0;
    for (;; ++pages) {
        QVERIFY2(pages < 10, "the pages do not end");
        const auto read = Await<ItemsPage>([&](auto reply) { m_client->streamContents(query, reply); });
        QVERIFY_SUCCEEDED(read);
        QVERIFY(read.value().items.size() <= 2);
        items.insert(items.end(), read.value().items.begin(), read.value().items.end());
        if (read.value().continuation.empty()) {
            break;
        }
        query.continuation = read.value().continuation;
    }
    // The last page breaks off before it is counted. Three items by two give a page of two,
    // counted, then a page of one, not counted, so 1 here means two pages were read.
    QVERIFY(pages >= 1);
    QCOMPARE(TitlesOf(items), (std::set<std::string>{"beta 1", "beta 2", "beta 3"}));
    query.continuation.clear();
    // A page size far above three lets the ids come without paging, as a reference for the
    // contents that were paged.
    query.count = 1000;
    QCOMPARE(IdsOf(items), AsSet(idsOf(query)));
    const auto third =
        std::find_if(items.begin(), items.end(), [](const Item& item) { return item.title == "beta 3"; });
    QVERIFY(third != items.end());
    QCOMPARE(third->html, std::string("Texte 3"));
    QCOMPARE(third->url, SiteOf(*m_feeds, "beta") + "3");
    // The origin is the subscription even when the items were asked for by label.
    QCOMPARE(third->originStreamId, beta->id);
    // This date is in seconds, unlike timestampMicroseconds.
    QCOMPARE(third->published, 1772532000); // Tue, 03 Mar 2026 10:00:00 GMT
    QVERIFY(!third->isRead());
}

// The label has the "+" and "/" that the contents test has to avoid. Neither query filters on the
// read state, so the result is the same before and after gamma's items are marked.
void GoogleReaderClientTest::theIdsOfALabelAreThoseOfItsSubscriptions() {
    const std::optional<Subscription> gamma = subscriptionTo("gamma");
    QVERIFY(gamma);
    StreamQuery bySubscription;
    bySubscription.streamId = gamma->id;
    StreamQuery byLabel;
    byLabel.streamId = LabelStreamId("À lire + 1/2");
    const std::vector<ItemId> ids = idsOf(bySubscription);
    QCOMPARE(ids.size(), std::size_t{2});
    QCOMPARE(idsOf(byLabel), ids);
}

void GoogleReaderClientTest::itemContentsAreReadByTheirIds() {
    const std::optional<Subscription> alpha = subscriptionTo("alpha");
    QVERIFY(alpha);
    StreamQuery query;
    query.streamId = alpha->id;
    const std::vector<ItemId> ids = idsOf(query);
    QCOMPARE(ids.size(), std::size_t{3});
    // Leaves out the middle id, so that an answer with the whole feed or a run of neighbours would
    // not match.
    const std::vector<ItemId> two{ids[0], ids[2]};
    const auto read = Await<std::vector<Item>>([&](auto reply) { m_client->itemContents(two, reply); });
    QVERIFY_SUCCEEDED(read);
    QCOMPARE(IdsOf(read.value()), AsSet(two));
    for (const Item& item : read.value()) {
        QVERIFY2(item.title.starts_with("alpha "), item.title.c_str());
        // The origin title is the one given when subscribing, not the channel's "Flux alpha".
        QCOMPARE(QString::fromStdString(item.originTitle), QStringLiteral("Alpha + cie = été"));
    }
}

// Only reads: the second item was brought in by the refresh at the end of initTestCase.
void GoogleReaderClientTest::aRefreshBringsTheItemsAFeedGainedSince() {
    const std::optional<Subscription> theta = subscriptionTo("theta");
    QVERIFY(theta);
    StreamQuery query;
    query.streamId = theta->id;
    const auto read = Await<ItemsPage>([&](auto reply) { m_client->streamContents(query, reply); });
    QVERIFY_SUCCEEDED(read);
    QCOMPARE(TitlesOf(read.value().items), (std::set<std::string>{"theta 1", "theta 2"}));
}

// The offset is in seconds from the newest item's timestamp; the first row lies more than a day
// before it.
void GoogleReaderClientTest::newerThanLeavesOutTheItemsTheServerHadBefore_data() {
    QTest::addColumn<int>("secondsAfterTheNewest");
    QTest::addColumn<int>("expected");
    QTest::newRow("long before") << -100'000 << 3;
    QTest::newRow("after the newest") << 2 << 0;
}

void GoogleReaderClientTest::newerThanLeavesOutTheItemsTheServerHadBefore() {
    QFETCH(int, secondsAfterTheNewest);
    QFETCH(int, expected);
    const std::optional<Subscription> alpha = subscriptionTo("alpha");
    QVERIFY(alpha);
    StreamQuery query;
    query.streamId = alpha->id;
    const auto read = Await<ItemsPage>([&](auto reply) { m_client->streamContents(query, reply); });
    QVERIFY_SUCCEEDED(read);
    QCOMPARE(read.value().items.size(), std::size_t{3});
    // The bound is taken from the timestamp, not from the publication date. By date, alpha 1 is
    // 172,800 seconds older than alpha 3, and a bound 100,000 seconds back would leave it out, yet
    // three items are expected.
    std::int64_t newest = 0;
    for (const Item& item : read.value().items) {
        newest = std::max(newest, item.timestampMicroseconds);
    }
    // The division drops the fraction: a newest item at 5.9 seconds gives 5, and adding 2 gives 7,
    // which is past it.
    query.newerThan = newest / 1'000'000 + secondsAfterTheNewest;
    QCOMPARE(idsOf(query).size(), static_cast<std::size_t>(expected));
    // The same bound must hold for contents as for ids, which are two different calls.
    const auto contents = Await<ItemsPage>([&](auto reply) { m_client->streamContents(query, reply); });
    QVERIFY_SUCCEEDED(contents);
    QCOMPARE(contents.value().items.size(), static_cast<std::size_t>(expected));
}

void GoogleReaderClientTest::itemsMarkedReadAndUnreadAreReadBackSo() {
    const std::optional<Subscription> gamma = subscriptionTo("gamma");
    QVERIFY(gamma);
    StreamQuery all;
    all.streamId = gamma->id;
    const std::vector<ItemId> ids = idsOf(all);
    QCOMPARE(ids.size(), std::size_t{2});
    // Both filters start from the same stream, so together they must account for its two items
    // after each change.
    StreamQuery unread = all;
    unread.excludeTag = kReadState;
    StreamQuery read = all;
    read.includeTag = kReadState;

    const auto marked = Await<SyncDone>([&](auto reply) { m_client->markRead(ids, true, reply); });
    QVERIFY_SUCCEEDED(marked);
    // An empty list here is a real answer, since idsOf gives the id 0 on failure.
    QCOMPARE(idsOf(unread), std::vector<ItemId>{});
    QCOMPARE(AsSet(idsOf(read)), AsSet(ids));
    const auto contents = Await<std::vector<Item>>([&](auto reply) { m_client->itemContents(ids, reply); });
    QVERIFY_SUCCEEDED(contents);
    QVERIFY(std::all_of(contents.value().begin(), contents.value().end(),
                        [](const Item& item) { return item.isRead(); }));

    // Takes back one of the two, so the checks that follow also show that the other stays read.
    const auto unmarked = Await<SyncDone>([&](auto reply) { m_client->markRead({ids[1]}, false, reply); });
    QVERIFY_SUCCEEDED(unmarked);
    QCOMPARE(idsOf(unread), std::vector<ItemId>{ids[1]});
    QCOMPARE(idsOf(read), std::vector<ItemId>{ids[0]});
    const auto counted = Await<std::vector<UnreadCount>>([&](auto reply) { m_client->unreadCounts(reply); });
    QVERIFY_SUCCEEDED(counted);
    const auto count = std::find_if(counted.value().begin(), counted.value().end(),
                                    [&](const UnreadCount& entry) { return entry.id == gamma->id; });
    QVERIFY(count != counted.value().end());
    QCOMPARE(count->count, 1);
}

void GoogleReaderClientTest::markAllAsReadUpToAnInstantLeavesTheNewerItemsUnread() {
    const std::optional<Subscription> delta = subscriptionTo("delta");
    QVERIFY(delta);
    StreamQuery unread;
    unread.streamId = delta->id;
    unread.excludeTag = kReadState;
    const auto page = Await<ItemsPage>([&](auto reply) { m_client->streamContents(unread, reply); });
    QVERIFY_SUCCEEDED(page);
    std::vector<Item> items = page.value().items;
    QCOMPARE(items.size(), std::size_t{3});
    // Sorted by the value that bounds the marking, so that "the middle one" does not depend on the
    // order of the answer. The three timestamps must differ for exactly one item to stay unread.
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.timestampMicroseconds < b.timestampMicroseconds; });

    // Up to the middle one, itself included.
    const auto upTo = Await<SyncDone>(
        [&](auto reply) { m_client->markAllAsRead(delta->id, items[1].timestampMicroseconds, reply); });
    QVERIFY_SUCCEEDED(upTo);
    QCOMPARE(idsOf(unread), std::vector<ItemId>{items[2].id});

    // Without an instant there is no bound, and the item left unread by the first call is marked
    // as well.
    const auto all =
        Await<SyncDone>([&](auto reply) { m_client->markAllAsRead(delta->id, std::nullopt, reply); });
    QVERIFY_SUCCEEDED(all);
    QCOMPARE(idsOf(unread), std::vector<ItemId>{});
}

void GoogleReaderClientTest::renamingALabelKeepsItsSubscriptionsInIt() {
    const std::string renamed = "Nouveau nom, été & co = 1/2";
    const auto done = Await<SyncDone>(
        [&](auto reply) { m_client->renameTag(LabelStreamId("Ancien nom"), LabelStreamId(renamed), reply); });
    QVERIFY_SUCCEEDED(done);
    const std::optional<Subscription> epsilon = subscriptionTo("epsilon");
    QVERIFY(epsilon);
    QCOMPARE(epsilon->categories.size(), std::size_t{1});
    QCOMPARE(epsilon->categories[0].label, renamed);
    const auto listed = Await<std::vector<Tag>>([&](auto reply) { m_client->tags(reply); });
    QVERIFY_SUCCEEDED(listed);
    // Compares ids alone, whatever the type of the tag.
    const auto named = [&](const std::string& label) {
        return std::any_of(listed.value().begin(), listed.value().end(),
                           [&](const Tag& tag) { return tag.id == LabelStreamId(label); });
    };
    QVERIFY(named(renamed));
    QVERIFY(!named("Ancien nom"));
}

void GoogleReaderClientTest::editingASubscriptionRenamesItAndMovesItBetweenLabels() {
    const std::optional<Subscription> zeta = subscriptionTo("zeta");
    QVERIFY(zeta);
    // One change carries the id, the new title, the labels to add and those to take away, in that
    // order.
    const SubscriptionChange change{
        zeta->id, "Zêta + renommé", {LabelStreamId("Arrivée")}, {LabelStreamId("Départ")}};
    const auto done = Await<SyncDone>([&](auto reply) { m_client->editSubscription(change, reply); });
    QVERIFY_SUCCEEDED(done);
    const std::optional<Subscription> moved = subscriptionTo("zeta");
    QVERIFY(moved);
    QCOMPARE(moved->id, zeta->id);
    QCOMPARE(QString::fromStdString(moved->title), QStringLiteral("Zêta + renommé"));
    // A single label left shows that the old one was removed and not just joined by the new one.
    QCOMPARE(moved->categories.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(moved->categories[0].label), QStringLiteral("Arrivée"));
}

void GoogleReaderClientTest::unsubscribingTakesTheFeedOffTheList() {
    const std::optional<Subscription> eta = subscriptionTo("eta");
    QVERIFY(eta);
    const auto done = Await<SyncDone>([&](auto reply) { m_client->unsubscribe(eta->id, reply); });
    QVERIFY_SUCCEEDED(done);
    QVERIFY(!subscriptionTo("eta"));
    // Alpha must still be found; otherwise a list that came back empty would pass for a successful
    // unsubscription.
    QVERIFY(subscriptionTo("alpha"));
}

void GoogleReaderClientTest::aFeedTheServerCannotFetchIsRefused() {
    const auto refused = Await<SyncDone>([&](auto reply) {
        // The set-up registers no handler for this path, so there is no feed to fetch. The server
        // turns the subscription down with status 400, which must reach the failure and its
        // message.
        m_client->subscribe(m_feeds->url("/absent.xml").toStdString(), std::nullopt, std::nullopt, reply);
    });
    QVERIFY2(refused.failedWith(SyncFailure::Kind::Refused), qPrintable(refused.description()));
    QCOMPARE(refused.outcome->failure().httpStatus, 400);
    QCOMPARE(refused.description(),
             QStringLiteral(
                 "Synchronisation impossible : le serveur 127.0.0.1 a refusé la demande (erreur 400)."));
}

void GoogleReaderClientTest::theConnectionTestSucceedsWithTheRightLogin() {
    // A new client holds no login yet, so the test does not lean on one that m_client got earlier.
    GoogleReaderClient client({m_freshRss->apiRoot(), m_freshRss->user(), m_freshRss->apiPassword()});
    const auto tested = Await<SyncDone>([&](auto reply) { client.testConnection(reply); });
    QVERIFY_SUCCEEDED(tested);
    QCOMPARE(tamsik::ConnectionTestMessage(*tested.outcome), std::string("Connexion réussie"));
}

// A null string stands for the right value and an empty one is sent as it is. QString() is null
// while QStringLiteral("") is not, which is how the last row tests an empty password.
void GoogleReaderClientTest::aWrongLoginIsRefused_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong password") << QString() << QStringLiteral("pas-le-bon");
    QTest::newRow("web password") << QString() << QStringLiteral("tamsik-api-password-web");
    QTest::newRow("unknown user") << QStringLiteral("personne") << QString();
    QTest::newRow("empty password") << QString() << QStringLiteral("");
}

void GoogleReaderClientTest::aWrongLoginIsRefused() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    GoogleReaderClient client({m_freshRss->apiRoot(), user.isNull() ? m_freshRss->user() : user,
                               password.isNull() ? m_freshRss->apiPassword() : password});
    const auto tested = Await<SyncDone>([&](auto reply) { client.testConnection(reply); });
    QVERIFY2(tested.failedWith(SyncFailure::Kind::WrongLogin), qPrintable(tested.description()));
    QCOMPARE(
        tested.description(),
        QStringLiteral("Synchronisation impossible : identifiant ou mot de passe refusé par le serveur."));
    // Any call needs the login, so an ordinary read by the same client must fail in the same way
    // as the connection test.
    const auto listed = Await<std::vector<Subscription>>([&](auto reply) { client.subscriptions(reply); });
    QVERIFY2(listed.failedWith(SyncFailure::Kind::WrongLogin), qPrintable(listed.description()));
}

// The replies need a running event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(GoogleReaderClientTest)
#include "GoogleReaderClientTest.moc"
