/*
 * Runs AccountSync end to end and compares what it leaves in the tree, the cache files and the
 * state file with what the server itself answers. The FreshRSS server, the feed server and a
 * client of the test's own live for the whole run, while the data directory, the window and the
 * sync are rebuilt for each test. Changes a test makes on the server therefore stay for the later
 * ones, so expected values are mostly asked of the server at the time they are needed. A test
 * typically syncs once, changes one side, syncs again through runSync() and compares both sides.
 */
#include "sync/ui/AccountSync.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QHostAddress>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include "app/ui/SyncSchedule.h"
#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/SubscriptionCacheFile.h"
#include "subscriptions/ui/AccountFolder.h"
#include "subscriptions/ui/UpdateWindow.h"
#include "support/ui/FreshRssServer.h"
#include "support/ui/LoopbackHttpServer.h"
#include "support/ui/MessageBoxAnswerer.h"
#include "sync/core/PendingChangesFile.h"
#include "sync/core/StreamIds.h"
#include "sync/core/SyncState.h"
#include "sync/ui/AwaitReply.h"
#include "sync/ui/GoogleReaderClient.h"
#include "sync/ui/NumberedFeeds.h"

using tamsik::AccountFolder;
using tamsik::AccountSync;
using tamsik::CacheFilePath;
using tamsik::FeedDocument;
using tamsik::FeedLoad;
using tamsik::GoogleReaderClient;
using tamsik::ItemId;
using tamsik::kReadState;
using tamsik::LocalAccountLabel;
using tamsik::LocalAccountSubscription;
using tamsik::ParseItemId;
using tamsik::StreamQuery;
using tamsik::Subscription;
using tamsik::SyncAccount;
using tamsik::Tag;
using tamsik::UnreadCount;
using tamsik::test::Await;
using tamsik::test::DataDirectory;
using tamsik::test::FeedPath;
using tamsik::test::FreshRssServer;
using tamsik::test::LoopbackHttpServer;
using tamsik::test::UpdateWindow;

namespace {

// In milliseconds, so two minutes. It is only an upper limit: the waits end as soon as the awaited
// signal or condition comes.
constexpr int kSyncWait = 120'000;

// A feed the loopback server serves, with as many items as `items` says when FreshRSS fetches it.
struct TestFeed {
    std::string name;
    // Without a value the server is subscribed with no label, and the first test then expects the
    // subscription to have an empty label key in the tree.
    std::optional<std::string> label;
    int items;
};

// Two labels with two feeds each and one feed without a label, 3 + 2 + 2 + 1 + 1 = 9 items in all.
// Tests rely on some of these numbers: the first one requires exactly two items in "arts" and one
// of them unread after its mark.
const std::vector<TestFeed> kFeeds{
    {"techno", "Tech", 3}, {"arts", "Art", 2},    {"brut", std::nullopt, 2},
    {"pousse", "Tech", 1}, {"partant", "Art", 1},
};

const QString kWrongLogin =
    QStringLiteral("Synchronisation impossible : identifiant ou mot de passe refusé par le serveur.");

// The server's ids of a cache file's items, in its order; 0 for an item without one.
std::vector<ItemId> CachedIds(const std::filesystem::path& cacheFile, std::vector<bool>* read = nullptr) {
    FeedDocument cache;
    // A file that cannot be loaded gives the same empty list as a cache without items, so callers
    // compare the result with the server's ids or check that it is not empty.
    if (cache.load(cacheFile) != FeedLoad::Loaded) {
        return {};
    }
    std::vector<ItemId> ids;
    for (int i = 0; i < cache.itemCount(); ++i) {
        // The 0 keeps the positions in step: ids[i] and read[i] speak of the same item. `read` is
        // appended to and not cleared, so it has to be empty when passed in.
        ids.push_back(ParseItemId(cache.itemGuid(i)).value_or(ItemId{0}));
        if (read != nullptr) {
            read->push_back(cache.itemRead(i));
        }
    }
    return ids;
}

// Makes comparisons independent of the order of the items but keeps duplicates, so an item stored
// twice in a cache file still makes a comparison with the server's list fail.
std::vector<ItemId> Sorted(std::vector<ItemId> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// The synchronisation against a real FreshRSS server fed from a loopback HTTP server, into the
// real tree of a main window put together as the program does.
class AccountSyncTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once before the tests and cleanupTestCase() once after them;
    // init() and cleanup() surround each test, and each data row of a test that has rows. The
    // tests run in the order of their declaration, which matters because they share one server.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void aFirstSyncBuildsTheFolderWithTheServersItemsAndCounts();
    void aReadMarkGivenHereReachesTheServer();
    void anItemMarkedReadOnTheServerShowsReadAfterTheNextSync();
    void aMarkGivenHereWhileASyncRunsIsKeptByThatRun();
    void aNewItemOnTheServerArrivesOnce();
    void aSubscriptionRemovedOnTheServerLeavesTheFolder();
    void aSubscriptionNewHereGetsItsItemsFromBeforeTheLastSync();
    void aFailedSyncIsReportedAndChangesNothingHere_data();
    void aFailedSyncIsReportedAndChangesNothingHere();
    void theScheduleSyncsWhenAskedAndADeletedAccountTakesItsFolder();
    void anUnchangedSyncMakesTheSameFewRequestsWhateverTheNumberOfSubscriptions();

private:
    SyncAccount account() const;
    std::optional<Subscription> subscriptionTo(const std::string& name);
    std::vector<ItemId> idsOf(const std::string& streamId, std::string_view onlyWithout = {});
    std::filesystem::path cacheOf(const std::string& streamId) const;
    // Serves the feed `name` with `items` items and subscribes the server to it, in `label`.
    bool addFeed(const std::string& name, int items, const std::optional<std::string>& label);
    // What one run of `sync` asked of the server: the requests its client sent (none when the
    // run failed), and for a failure's text those the server answered, where the network layer
    // may have sent one twice.
    struct RunRequests {
        std::size_t sent = 0;
        QString answered;
    };
    RunRequests requestsOfSync(AccountSync& sync);
    // Runs `sync` and waits for its end; its success.
    static bool runSync(AccountSync& sync);

    std::unique_ptr<FreshRssServer> m_freshRss;
    std::unique_ptr<LoopbackHttpServer> m_feeds;
    // By feed name, the number of items the feed server gives at the next fetch. Raising a count
    // is how a test publishes a new item.
    std::map<std::string, std::shared_ptr<std::atomic<int>>> m_itemCounts;
    // The test's own access to the server, apart from the client inside AccountSync. Its requests
    // do not enter the count that requestsOfSync() reads.
    std::unique_ptr<GoogleReaderClient> m_client;
    std::unique_ptr<DataDirectory> m_data;
    std::unique_ptr<UpdateWindow> m_window;
    std::unique_ptr<AccountSync> m_sync;
    // No box may come up: one would be answered and shown in the failure.
    std::unique_ptr<tamsik::test::MessageBoxAnswerer> m_boxes;
};

void AccountSyncTest::initTestCase() {
    TAMSIK_REQUIRE_FRESHRSS_SCRIPT();
    // Requests to the loopback address go straight there, whatever proxy the application would
    // otherwise use.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    m_freshRss = std::make_unique<FreshRssServer>();
    QVERIFY2(m_freshRss->start(), qPrintable(m_freshRss->error()));
    m_feeds = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_feeds->isListening());
    m_client = std::make_unique<GoogleReaderClient>(
        tamsik::GoogleReaderAccount{m_freshRss->apiRoot(), m_freshRss->user(), m_freshRss->apiPassword()});
    // The feeds are added last because addFeed() needs both the feed server, for the address, and
    // the client, for the subscription.
    for (const TestFeed& feed : kFeeds) {
        QVERIFY2(addFeed(feed.name, feed.items, feed.label), feed.name.c_str());
    }
}

// The feed is served before the server is told of it, since subscribing is what makes FreshRSS
// fetch it: the first test finds the two items of "arts" without having asked for a refresh.
bool AccountSyncTest::addFeed(const std::string& name, int items, const std::optional<std::string>& label) {
    m_itemCounts[name] = tamsik::test::ServeNumberedFeed(*m_feeds, name, items);
    return Await<tamsik::SyncDone>([&](auto reply) {
               m_client->subscribe(m_feeds->url(FeedPath(name)).toStdString(), std::nullopt, label, reply);
           })
        .succeeded();
}

// Both measures only grow, so the run's share is what came after the values noted at its start.
// For example, 12 requests before and 17 after give 5. A failed run gives 0 sent, which the
// caller's check for more than 0 refuses.
AccountSyncTest::RunRequests AccountSyncTest::requestsOfSync(AccountSync& sync) {
    const QStringList before = m_freshRss->answeredRequests();
    const std::size_t sentBefore = sync.client().requestsSent();
    if (!runSync(sync)) {
        return {};
    }
    return {sync.client().requestsSent() - sentBefore,
            m_freshRss->answeredRequests().mid(before.size()).join(QLatin1Char('\n'))};
}

void AccountSyncTest::cleanupTestCase() {
    // Taken down in the reverse order of use: the client before the server it calls, and that
    // server before the feeds it fetches.
    m_client.reset();
    m_freshRss.reset();
    m_feeds.reset();
}

void AccountSyncTest::init() {
    m_data = std::make_unique<DataDirectory>("feeds_empty.xml", std::initializer_list<const char*>{});
    QVERIFY(m_data->isValid());
    // In place before the window is built, so that a box raised during the construction is
    // answered and recorded too, where it would otherwise block the test.
    m_boxes = std::make_unique<tamsik::test::MessageBoxAnswerer>(QMessageBox::Ok);
    m_window = std::make_unique<UpdateWindow>(m_data->path());
    // The sync is handed the tree, the feed and the status line of the window, so the window has
    // to exist before it and, in cleanup(), to go after it.
    m_sync = std::make_unique<AccountSync>(account(), *m_window->tree, m_window->feed,
                                           m_window->window.statusLine(), m_data->path());
    // As the program wires it: the list's marks of an account's subscription go to the queue.
    connect(m_window->list, &tamsik::ItemList::readMarksChanged, m_sync.get(),
            &AccountSync::QueueMarksOfFeedOnDisplay);
}

void AccountSyncTest::cleanup() {
    // The texts are taken before the answerer goes, but checked only at the end: a failing
    // QVERIFY2 returns at once and would leave the window and the data directory standing for the
    // next test.
    const QString boxes = tamsik::test::Boxes(m_boxes->seen());
    m_sync.reset();
    m_window.reset();
    m_data.reset();
    m_boxes.reset();
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes));
}

SyncAccount AccountSyncTest::account() const {
    return tamsik::test::AccountOf(*m_freshRss);
}

std::optional<Subscription> AccountSyncTest::subscriptionTo(const std::string& name) {
    // The server chooses the stream id, so a subscription is found by the one thing the test knows
    // in advance, the address its feed is served at.
    return tamsik::test::ListedSubscription(*m_client, m_feeds->url(FeedPath(name)).toStdString());
}

std::vector<ItemId> AccountSyncTest::idsOf(const std::string& streamId, std::string_view onlyWithout) {
    StreamQuery query;
    query.streamId = streamId;
    query.excludeTag = onlyWithout;
    const auto walked = Await<std::vector<ItemId>>([&](auto reply) { m_client->allItemIds(query, reply); });
    // A failed request gives the single id 0 and not an empty list. An empty list would equal what
    // CachedIds() returns for a file it cannot load, and the comparison would pass with nothing
    // read on either side.
    return walked.succeeded() ? Sorted(walked.value()) : std::vector<ItemId>{ItemId{0}};
}

std::filesystem::path AccountSyncTest::cacheOf(const std::string& streamId) const {
    const std::optional<std::string> key = AccountFolder(*m_window->tree).KeyOfStream(streamId);
    // The path is empty when the folder has no subscription to the stream. CachedIds() then finds
    // nothing to load, but a check that the file is gone would pass for the wrong reason, so such
    // a check needs a path taken earlier.
    return key ? CacheFilePath(m_data->path(), *key) : std::filesystem::path();
}

bool AccountSyncTest::runSync(AccountSync& sync) {
    // The spy has to be connected before the run starts. Its wait() counts only signals that come
    // while it waits, so this relies on the run ending from the event loop and not inside Run().
    QSignalSpy finished(&sync, &AccountSync::finished);
    sync.Run();
    // A second start while it runs is not a second run.
    sync.Run();
    if (!finished.wait(kSyncWait)) {
        return false;
    }
    // Lets events already queued be handled, so that a second end, from the second Run(), would be
    // counted and make the size differ from 1.
    QTest::qWait(0);
    return finished.size() == 1 && finished.first().first().toBool();
}

void AccountSyncTest::aFirstSyncBuildsTheFolderWithTheServersItemsAndCounts() {
    const std::optional<Subscription> arts = subscriptionTo("arts");
    QVERIFY(arts);
    const std::vector<ItemId> artIds = idsOf(arts->id);
    QCOMPARE(artIds.size(), std::size_t{2});
    // Marks one of the two items read before the first sync, so that the unread count (1) differs
    // from the number of items (2) and a sync that confused them would be noticed.
    QVERIFY_SUCCEEDED(
        Await<tamsik::SyncDone>([&](auto reply) { m_client->markRead({artIds[0]}, true, reply); }));

    QSignalSpy said(m_sync.get(), &AccountSync::said);
    QVERIFY(runSync(*m_sync));
    QVERIFY(m_window->window.statePanel()->text().startsWith(QStringLiteral("Synchronisation terminée")));

    const auto listed = Await<std::vector<Subscription>>([&](auto reply) { m_client->subscriptions(reply); });
    const auto tags = Await<std::vector<Tag>>([&](auto reply) { m_client->tags(reply); });
    const auto counts = Await<std::vector<UnreadCount>>([&](auto reply) { m_client->unreadCounts(reply); });
    QVERIFY_SUCCEEDED(listed);
    QVERIFY_SUCCEEDED(tags);
    QVERIFY_SUCCEEDED(counts);

    AccountFolder folder(*m_window->tree);
    QVERIFY(folder.folderNode() != nullptr);
    QCOMPARE(tamsik::FavoritesTree::NodeName(folder.folderNode()), QStringLiteral("127.0.0.1"));
    QVERIFY(folder.folderNode()->isExpanded());
    std::set<std::string> serverLabels;
    for (const Tag& tag : tags.value()) {
        // The server's list of tags also holds entries that are not labels; those give no name and
        // are left out of the comparison.
        if (const std::optional<std::string> name = tamsik::LabelName(tag.id)) {
            serverLabels.insert(*name);
        }
    }
    std::set<std::string> localLabels;
    for (const LocalAccountLabel& label : folder.Labels()) {
        localLabels.insert(label.name);
    }
    // The two known labels show that the server's set is not empty. The whole sets are compared
    // next, with the server as the reference, so a label missing here or one too many both fail.
    QVERIFY(serverLabels.contains("Tech") && serverLabels.contains("Art"));
    QCOMPARE(localLabels, serverLabels);

    std::map<std::string, std::int64_t> serverUnread;
    for (const UnreadCount& count : counts.value()) {
        serverUnread[count.id] = count.count;
    }
    const std::vector<LocalAccountSubscription> local = folder.Subscriptions();
    const std::vector<LocalAccountLabel> labels = folder.Labels();
    QCOMPARE(local.size(), listed.value().size());
    for (const Subscription& subscription : listed.value()) {
        const std::optional<std::string> key = folder.KeyOfStream(subscription.id);
        QVERIFY2(key, subscription.id.c_str());
        // The items in the cache file are the server's, each once.
        QCOMPARE(Sorted(CachedIds(CacheFilePath(m_data->path(), *key))), idsOf(subscription.id));
        // The -1 keeps a missing local count from passing for 0. On the other side, a subscription
        // absent from the server's counts reads as 0, because the map's operator[] creates the
        // entry.
        QCOMPARE(m_window->tree->tables().unread.Get(*key).value_or(-1), serverUnread[subscription.id]);
        const auto inTree =
            std::find_if(local.begin(), local.end(),
                         [&](const LocalAccountSubscription& node) { return node.key == *key; });
        QVERIFY(inTree != local.end());
        // Only the first category decides the place in the tree. "brut" has no label of its own:
        // with no category the name is empty, no label node matches, and the expected label key is
        // empty.
        const std::string label =
            subscription.categories.empty() ? "" : subscription.categories.front().label;
        const auto labelNode = std::find_if(
            labels.begin(), labels.end(), [&](const LocalAccountLabel& node) { return node.name == label; });
        QCOMPARE(inTree->labelKey, labelNode != labels.end() ? labelNode->key : std::string());
    }
    QCOMPARE(serverUnread[arts->id], std::int64_t{1});

    // The status bar said how far the run was: the items fetched, then the subscriptions merged.
    std::size_t items = 0;
    // The folder started empty, so the items now in the cache files are those this run fetched,
    // and their sum is the total the status bar must have announced.
    for (const LocalAccountSubscription& subscription : local) {
        items += CachedIds(CacheFilePath(m_data->path(), subscription.key)).size();
    }
    QStringList expected{QStringLiteral("Synchronisation en cours"),
                         QStringLiteral("Synchronisation : 0 / %1 articles").arg(items)};
    // One text before the first merge and one after each: five subscriptions would give six texts,
    // from 0 / 5 to 5 / 5. The list is compared whole, so an extra, missing or misplaced text
    // fails.
    for (std::size_t merged = 0; merged <= local.size(); ++merged) {
        expected << QStringLiteral("Synchronisation : %1 / %2 abonnements").arg(merged).arg(local.size());
    }
    expected << QStringLiteral("Synchronisation terminée : %1 abonnements").arg(local.size());
    QStringList texts;
    for (const QList<QVariant>& text : said) {
        texts << text.first().toString();
    }
    QCOMPARE(texts, expected);
}

void AccountSyncTest::aReadMarkGivenHereReachesTheServer() {
    QVERIFY(runSync(*m_sync));
    const std::optional<Subscription> techno = subscriptionTo("techno");
    QVERIFY(techno);
    const std::vector<ItemId> unreadBefore = idsOf(techno->id, kReadState);
    QVERIFY(!unreadBefore.empty());

    // The user shows the subscription and marks its first item read in the list.
    const std::optional<std::string> key = AccountFolder(*m_window->tree).KeyOfStream(techno->id);
    QVERIFY(key);
    // The tree is searched by title, which the local subscription with the stream's key provides.
    QTreeWidgetItem* node = nullptr;
    for (const LocalAccountSubscription& subscription : AccountFolder(*m_window->tree).Subscriptions()) {
        if (subscription.key == *key) {
            node = m_window->node(QString::fromStdString(subscription.subscription.title));
        }
    }
    QVERIFY(node != nullptr);
    m_window->click(node);
    // The list may be filled only after the event loop has run, so the check is repeated until
    // rows are there.
    QTRY_VERIFY(m_window->window.lvwItems()->topLevelItemCount() > 0);
    QTreeWidgetItem* row = m_window->window.lvwItems()->topLevelItem(0);
    m_window->window.lvwItems()->setCurrentItem(row);
    // The row in the list and the position in the feed are different numbers; the id has to be
    // read with the feed's index.
    const int index = m_window->list->currentItemIndex();
    QVERIFY(index >= 0);
    const std::optional<ItemId> marked = ParseItemId(m_window->feed.m_cCurrentFeed.itemGuid(index));
    QVERIFY(marked);
    QVERIFY(!m_window->feed.m_cCurrentFeed.itemRead(index));
    // With false the item becomes read, as the checks before and after this call show.
    m_window->list->MarkSelectedItem(false);
    QVERIFY(m_window->feed.m_cCurrentFeed.itemRead(index));

    // The mark is sent in the background. Asking the server before the sender has settled could
    // still find the item unread.
    QTRY_VERIFY_WITH_TIMEOUT(m_sync->sender().settled(), kSyncWait);
    // Taking just the marked id out of the earlier list also proves that no other item changed:
    // three unread items must become the other two. The list stays sorted, as idsOf() returns it.
    std::vector<ItemId> expected = unreadBefore;
    std::erase(expected, *marked);
    QCOMPARE(idsOf(techno->id, kReadState), expected);

    // The next sync keeps it read here and on the server.
    QVERIFY(runSync(*m_sync));
    std::vector<bool> read;
    const std::vector<ItemId> ids = CachedIds(cacheOf(techno->id), &read);
    const auto at = std::find(ids.begin(), ids.end(), *marked);
    QVERIFY(at != ids.end());
    QVERIFY(read[static_cast<std::size_t>(at - ids.begin())]);
    QCOMPARE(idsOf(techno->id, kReadState), expected);
}

void AccountSyncTest::anItemMarkedReadOnTheServerShowsReadAfterTheNextSync() {
    QVERIFY(runSync(*m_sync));
    const std::optional<Subscription> brut = subscriptionTo("brut");
    QVERIFY(brut);
    const std::vector<ItemId> unread = idsOf(brut->id, kReadState);
    QVERIFY(!unread.empty());
    QVERIFY_SUCCEEDED(
        Await<tamsik::SyncDone>([&](auto reply) { m_client->markRead({unread[0]}, true, reply); }));

    QVERIFY(runSync(*m_sync));
    std::vector<bool> read;
    const std::vector<ItemId> ids = CachedIds(cacheOf(brut->id), &read);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The first id was just marked read, so the search starts after it. Items that were
        // already read before are in neither part and must show read as well.
        const bool unreadOnServer = std::find(unread.begin() + 1, unread.end(), ids[i]) != unread.end();
        QCOMPARE(read[i], !unreadOnServer);
    }
    const std::optional<std::string> key = AccountFolder(*m_window->tree).KeyOfStream(brut->id);
    QVERIFY(key);
    QCOMPARE(m_window->tree->tables().unread.Get(*key).value_or(-1), static_cast<int>(unread.size()) - 1);
}

void AccountSyncTest::aMarkGivenHereWhileASyncRunsIsKeptByThatRun() {
    QVERIFY(runSync(*m_sync));
    const std::optional<Subscription> arts = subscriptionTo("arts");
    QVERIFY(arts);
    QTreeWidgetItem* node = m_window->node(QString::fromStdString(arts->title));
    QVERIFY(node != nullptr);
    m_window->click(node);
    QTRY_VERIFY(m_window->window.lvwItems()->topLevelItemCount() > 0);
    std::optional<ItemId> marked;
    // The first test left one of the two items of "arts" read on the server, so the first row may
    // not do. The loop stops with the unread item still selected, and that selection is what gets
    // marked during the run.
    for (int row = 0; row < m_window->window.lvwItems()->topLevelItemCount() && !marked; ++row) {
        m_window->window.lvwItems()->setCurrentItem(m_window->window.lvwItems()->topLevelItem(row));
        const int index = m_window->list->currentItemIndex();
        if (!m_window->feed.m_cCurrentFeed.itemRead(index)) {
            marked = ParseItemId(m_window->feed.m_cCurrentFeed.itemGuid(index));
        }
    }
    QVERIFY2(marked, "no unread item left in the subscription");

    // The user reads it once the run has read the server's unread items, and the server hears of
    // it before the run merges the subscription.
    QObject duringTheRun;
    bool given = false;
    connect(m_sync.get(), &AccountSync::said, &duringTheRun, [&](const QString& text) {
        // Picks the text sent before the first merge, such as "Synchronisation : 0 / 5
        // abonnements". The ending matters because the progress of the items starts with the same
        // words and comes earlier.
        if (given || !text.startsWith(QStringLiteral("Synchronisation : 0 / ")) ||
            !text.endsWith(QStringLiteral("abonnements"))) {
            return;
        }
        // Set before the wait below, which runs the event loop: a text arriving meanwhile must not
        // give the mark a second time.
        given = true;
        m_window->list->MarkSelectedItem(false);
        // The handler runs inside the signal, so the code that emitted it goes on only once the
        // server has the mark. A failure here is recorded but leaves only the lambda.
        QVERIFY(QTest::qWaitFor([&] { return m_sync->sender().settled(); }, kSyncWait));
    });
    QVERIFY(runSync(*m_sync));
    // Without this, the test could pass although the expected text never came and no mark was
    // given during the run.
    QVERIFY(given);

    std::vector<bool> read;
    const std::vector<ItemId> ids = CachedIds(cacheOf(arts->id), &read);
    const auto at = std::find(ids.begin(), ids.end(), *marked);
    QVERIFY(at != ids.end());
    QVERIFY2(read[static_cast<std::size_t>(at - ids.begin())], "the run took back the mark given during it");
    const std::vector<ItemId> unread = idsOf(arts->id, kReadState);
    QVERIFY(std::find(unread.begin(), unread.end(), *marked) == unread.end());
}

void AccountSyncTest::aNewItemOnTheServerArrivesOnce() {
    QVERIFY(runSync(*m_sync));
    const std::optional<Subscription> pousse = subscriptionTo("pousse");
    QVERIFY(pousse);
    const std::size_t before = CachedIds(cacheOf(pousse->id)).size();
    QCOMPARE(before, idsOf(pousse->id).size());

    // FreshRSS fetches again only the feeds it fetched more than a second ago, and fails when
    // there is none: the refresh is asked for until it has fetched the feed.
    const std::size_t fetches = m_feeds->requestsTo(FeedPath("pousse")).size();
    ++*m_itemCounts["pousse"];
    QVERIFY2(
        QTest::qWaitFor(
            [&] { return m_freshRss->refresh() && m_feeds->requestsTo(FeedPath("pousse")).size() > fetches; },
            10'000),
        qPrintable(m_freshRss->error()));
    QCOMPARE(idsOf(pousse->id).size(), before + 1);

    QVERIFY(runSync(*m_sync));
    // Twice: a sync that finds nothing new adds nothing.
    QVERIFY(runSync(*m_sync));
    const std::vector<ItemId> cached = CachedIds(cacheOf(pousse->id));
    QCOMPARE(Sorted(cached), idsOf(pousse->id));
    const std::optional<std::string> key = AccountFolder(*m_window->tree).KeyOfStream(pousse->id);
    QVERIFY(key);
    QCOMPARE(m_window->tree->tables().unread.Get(*key).value_or(-1),
             static_cast<int>(idsOf(pousse->id, kReadState).size()));
}

void AccountSyncTest::aSubscriptionRemovedOnTheServerLeavesTheFolder() {
    QVERIFY(runSync(*m_sync));
    const std::optional<Subscription> partant = subscriptionTo("partant");
    QVERIFY(partant);
    // Taken while the folder still has the subscription. Afterwards cacheOf() would return an
    // empty path, and the check that the file is gone would prove nothing.
    const std::filesystem::path cacheFile = cacheOf(partant->id);
    QVERIFY(std::filesystem::exists(cacheFile));
    const std::vector<ItemId> itsItems = CachedIds(cacheFile);
    QVERIFY(!itsItems.empty());
    // The mark has to be there first, or its absence after the second sync would not show that the
    // sync removed it.
    QVERIFY(m_sync->state().agreedMarks.contains(itsItems.front()));

    QVERIFY_SUCCEEDED(
        Await<tamsik::SyncDone>([&](auto reply) { m_client->unsubscribe(partant->id, reply); }));
    QVERIFY(runSync(*m_sync));
    QVERIFY(!AccountFolder(*m_window->tree).KeyOfStream(partant->id));
    QVERIFY(!std::filesystem::exists(cacheFile));
    QCOMPARE(m_window->node(QString::fromStdString(partant->title)), nullptr);
    // Nor does sync-state.xml keep the marks of its items.
    for (const ItemId id : itsItems) {
        QVERIFY(!m_sync->state().agreedMarks.contains(id));
    }
}

void AccountSyncTest::aSubscriptionNewHereGetsItsItemsFromBeforeTheLastSync() {
    QVERIFY(runSync(*m_sync));
    const std::optional<Subscription> brut = subscriptionTo("brut");
    QVERIFY(brut);
    // The folder loses it without the server hearing of it, as a feeds.xml from a backup would.
    AccountFolder folder(*m_window->tree);
    std::vector<std::string> labels;
    for (const LocalAccountLabel& label : folder.Labels()) {
        labels.push_back(label.name);
    }
    std::vector<tamsik::AccountSubscription> kept;
    for (const LocalAccountSubscription& local : folder.Subscriptions()) {
        if (local.subscription.streamId != brut->id) {
            kept.push_back(local.subscription);
        }
    }
    // Match() is given all the labels but one subscription fewer, and the folder drops the one
    // that is left out, without a request to the server.
    QVERIFY(folder.Match(labels, kept));
    QVERIFY(!folder.KeyOfStream(brut->id));
    // Its items came long before the last run: a day earlier for the next run.
    m_sync.reset();
    const std::filesystem::path stateFile = m_data->path() / tamsik::kSyncStateFileName;
    const SyncAccount sync = account();
    tamsik::SyncState state =
        tamsik::LoadSyncState(stateFile, tamsik::SyncStateAccount(sync.apiRoot, sync.login));
    QVERIFY(state.lastSyncSeconds > 0);
    // Both points in time move by the same day, in their own units: 86,400 seconds and
    // 86,400,000,000 microseconds. The second number does not fit in 32 bits, hence the
    // std::int64_t. The items of "brut" now lie before both, so asking only for newer items would
    // miss them.
    state.lastSyncSeconds += 24 * 3600;
    state.newestItemMicroseconds += std::int64_t{24} * 3600 * 1'000'000;
    QVERIFY(tamsik::SaveSyncState(stateFile, state));
    // This sync is not connected to the list's marks as the one from init() was, which is enough
    // here because the test marks nothing.
    m_sync = std::make_unique<AccountSync>(sync, *m_window->tree, m_window->feed,
                                           m_window->window.statusLine(), m_data->path());

    QVERIFY(runSync(*m_sync));
    QVERIFY(folder.KeyOfStream(brut->id));
    QCOMPARE(Sorted(CachedIds(cacheOf(brut->id))), idsOf(brut->id));
}

void AccountSyncTest::aFailedSyncIsReportedAndChangesNothingHere_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    // The first column chooses the fault the test sets up; the second is the whole text expected
    // in the status bar. The test treats any fault other than "password" and "down" as the HTML
    // answer, so a new fault needs a branch there too.
    QTest::newRow("a refused password") << "password" << kWrongLogin;
    QTest::newRow("a server that is down")
        << "down" << QStringLiteral("Synchronisation impossible : le serveur 127.0.0.1 ne répond pas.");
    QTest::newRow("an answer that is not the API's")
        << "html"
        << QStringLiteral("Synchronisation impossible : la réponse du serveur 127.0.0.1 n'est pas celle d'un "
                          "serveur Google Reader ; vérifiez l'adresse de l'API.");
}

void AccountSyncTest::aFailedSyncIsReportedAndChangesNothingHere() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    // A successful run comes first, so that there are a filled tree, cache files and a state file
    // for the failure to leave alone.
    QVERIFY(runSync(*m_sync));
    m_sync.reset();
    // A change still to send, which the failure keeps.
    const std::filesystem::path queueFile = m_data->path() / tamsik::kPendingChangesFileName;
    tamsik::PendingChanges waiting;
    // One waiting change, so the sender of the failing sync must still count exactly one at the
    // end.
    waiting.append(tamsik::ItemsMarked{true, {ItemId{1}}});
    QVERIFY(tamsik::SavePendingChanges(queueFile, waiting));
    const QStringList treeBefore = tamsik::test::TreeLines(m_window->tvw());
    std::map<std::filesystem::path, QByteArray> filesBefore;
    for (const std::filesystem::path& file :
         {m_data->path() / "feeds.xml", queueFile, m_data->path() / tamsik::kSyncStateFileName}) {
        filesBefore[file] = tamsik::test::ReadFile(tamsik::ToQString(file));
    }
    for (const auto& entry : std::filesystem::directory_iterator(m_data->path() / "feeds")) {
        filesBefore[entry.path()] = tamsik::test::ReadFile(tamsik::ToQString(entry.path()));
    }

    SyncAccount failing = account();
    // Declared before the failing sync and therefore destroyed after it, so the server still
    // answers while that sync exists.
    LoopbackHttpServer notTheApi;
    if (fault == "password") {
        failing.password += "-faux";
    } else if (fault == "down") {
        // Listening on port 0 gets a free port from the system. The probe closes at the end of
        // this block, so nothing listens there when the sync connects; the address has to be built
        // before that.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        failing.apiRoot = "http://127.0.0.1:" + std::to_string(probe.serverPort()) + "/api/greader.php";
    } else {
        // The connection and the request succeed and only the content is wrong, which separates
        // this case from a server that does not answer.
        notTheApi.handle("/api/greader.php/accounts/ClientLogin",
                         [](const httplib::Request&, httplib::Response& response) {
                             response.set_content("<html><body>Bienvenue</body></html>", "text/html");
                         });
        failing.apiRoot = notTheApi.url("/api/greader.php").toStdString();
    }
    AccountSync failed(failing, *m_window->tree, m_window->feed, m_window->window.statusLine(),
                       m_data->path());
    // runSync() returns false for a timeout as well as for a failure. Here the run must really
    // end, and end with false, so the signal is examined directly.
    QSignalSpy finished(&failed, &AccountSync::finished);
    failed.Run();
    QVERIFY(finished.wait(kSyncWait));
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(m_window->window.statePanel()->text(), message);
    QCOMPARE(failed.sender().pendingCount(), std::size_t{1});
    QCOMPARE(tamsik::test::TreeLines(m_window->tvw()), treeBefore);
    for (const auto& [path, bytes] : filesBefore) {
        QVERIFY2(tamsik::test::ReadFile(tamsik::ToQString(path)) == bytes, path.c_str());
    }
}

void AccountSyncTest::theScheduleSyncsWhenAskedAndADeletedAccountTakesItsFolder() {
    // The schedule creates a sync of its own on the same tree and data directory, so the one from
    // init() goes first.
    m_sync.reset();
    tamsik::SyncSchedule* schedule = m_window->panes.syncSchedule;
    QVERIFY(schedule != nullptr && schedule->accountSync() == nullptr);
    SyncAccount followed = account();
    followed.intervalMinutes = 7;
    schedule->Follow(followed);
    QVERIFY(schedule->accountSync() != nullptr);
    // Seven minutes are 420,000 ms, longer than the 120,000 ms waited for each end below. Neither
    // of the two runs can therefore come from the timer: the first comes from Follow() itself, the
    // second from the request.
    QCOMPARE(schedule->timer().interval(), 7 * 60'000);
    QVERIFY(schedule->timer().isActive());
    QSignalSpy finished(schedule->accountSync(), &AccountSync::finished);
    QVERIFY(finished.wait(kSyncWait));
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(AccountFolder(*m_window->tree).folderNode() != nullptr);
    QVERIFY(std::filesystem::exists(m_data->path() / tamsik::kSyncStateFileName));

    // "actualiser" on the account's folder, or the updater meeting it, asks for a sync.
    m_window->updater->RequestSync();
    QVERIFY(finished.wait(kSyncWait));
    QCOMPARE(finished.size(), 2);

    // Following no account deletes the sync the spy was watching, so from here on the checks go
    // through the schedule, the tree and the files.
    schedule->Follow(std::nullopt);
    QVERIFY(schedule->accountSync() == nullptr);
    QVERIFY(!schedule->timer().isActive());
    QVERIFY(AccountFolder(*m_window->tree).folderNode() == nullptr);
    QVERIFY(AccountFolder(*m_window->tree).Subscriptions().empty());
    QVERIFY(!std::filesystem::exists(m_data->path() / tamsik::kSyncStateFileName));
}

void AccountSyncTest::anUnchangedSyncMakesTheSameFewRequestsWhateverTheNumberOfSubscriptions() {
    // Brings in everything there is, so that the next run, the one measured, finds nothing new.
    QVERIFY(runSync(*m_sync));
    const RunRequests unchanged = requestsOfSync(*m_sync);
    // The subscriptions, the labels, the unread counts, the new items' ids and the unread ones.
    QVERIFY2(unchanged.sent > 0 && unchanged.sent <= 5, qPrintable(unchanged.answered));

    std::vector<std::string> added;
    // Four more feeds with two items each, under a label the earlier feeds do not use. If a run
    // made even one request per subscription, the count would rise by at least four.
    for (const std::string name : {"encore1", "encore2", "encore3", "encore4"}) {
        QVERIFY2(addFeed(name, 2, "Plus"), name.c_str());
        added.push_back(name);
    }
    // This run fetches the new subscriptions and may need more requests, so it is left out of the
    // measure; the one after it is again a run without changes.
    QVERIFY(runSync(*m_sync));
    const RunRequests withMore = requestsOfSync(*m_sync);
    QVERIFY2(withMore.sent == unchanged.sent, qPrintable(withMore.answered));
    for (const std::string& name : added) {
        // Equal request counts would mean little if the items had not arrived, so the caches are
        // compared too. Each added feed is then unsubscribed, since the server outlives the test.
        const std::optional<Subscription> subscription = subscriptionTo(name);
        QVERIFY(subscription);
        QCOMPARE(Sorted(CachedIds(cacheOf(subscription->id))), idsOf(subscription->id));
        QVERIFY_SUCCEEDED(
            Await<tamsik::SyncDone>([&](auto reply) { m_client->unsubscribe(subscription->id, reply); }));
    }
}

// Supplies main() with the application object the widgets need. The .moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(AccountSyncTest)
#include "AccountSyncTest.moc"
