/*
 * Drives the whole program against a live FreshRSS and compares two pictures of the account that
 * are built independently: serverView() asks the server through the test's own client, localView()
 * reads the favourites tree and the cache files on disk. Both give sorted lines in one format, so
 * a plain == decides and Difference() names the lines that disagree. The server and its feeds are
 * started once and carry their state from one test to the next, while the data directory and the
 * message box watcher are new for each test. A test writes params.xml before it builds the
 * Application, then waits in SyncEnded() for the start-up run before it compares anything.
 */
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "app/core/ParamsFile.h"
#include "app/ui/Application.h"
#include "app/ui/SyncSchedule.h"
#include "app/ui/frmPrinc.h"
#include "reading/core/ItemColumns.h"
#include "reading/ui/ItemList.h"
#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/SubscriptionCacheFile.h"
#include "subscriptions/ui/FavoritesTree.h"
#include "subscriptions/ui/MarkAllRead.h"
#include "subscriptions/ui/SubscriptionTree.h"
#include "support/ui/FilePaths.h"
#include "support/ui/FreshRssServer.h"
#include "support/ui/LoopbackHttpServer.h"
#include "support/ui/MessageBoxAnswerer.h"
#include "sync/core/PendingChangesFile.h"
#include "sync/core/StreamIds.h"
#include "sync/core/SyncState.h"
#include "sync/ui/AccountSync.h"
#include "sync/ui/AwaitReply.h"
#include "sync/ui/GoogleReaderClient.h"
#include "sync/ui/NumberedFeeds.h"

using tamsik::AccountSync;
using tamsik::Application;
using tamsik::CacheFilePath;
using tamsik::FavoritesTree;
using tamsik::FeedDocument;
using tamsik::FeedLoad;
using tamsik::GoogleReaderClient;
using tamsik::ItemId;
using tamsik::kReadState;
using tamsik::ListPicture;
using tamsik::StreamQuery;
using tamsik::Subscription;
using tamsik::SyncAccount;
using tamsik::SyncSchedule;
using tamsik::test::Await;
using tamsik::test::FeedPath;
using tamsik::test::FreshRssServer;
using tamsik::test::LoopbackHttpServer;

namespace {

// Milliseconds: two minutes for a complete synchronisation, which makes many requests, and twenty
// seconds below for a single step of the interface or one fetch by the server.
constexpr int kSyncWait = 120'000;
constexpr int kWait = 20'000;

// A feed the loopback server serves, with as many items as its count says when FreshRSS fetches it.
struct TestFeed {
    std::string name;
    int items;
};

// A name and count here fix the texts the tests expect: {"techno", 3} shows up as the subscription
// "Flux techno" with the items "techno 1" to "techno 3". Changing a count changes the expected
// lists of the tests too.
const std::vector<TestFeed> kFeeds{{"techno", 3}, {"arts", 2}, {"brut", 2}, {"partant", 1}, {"nouveau", 2}};

// Follows the captions of the tree, where a count of zero leaves no brackets: ("Flux arts", 1)
// gives "Flux arts (1)", ("Uncategorized", 0) gives "Uncategorized".
QString Caption(const QString& name, std::size_t unread) {
    return unread == 0 ? name : QStringLiteral("%1 (%2)").arg(name).arg(unread);
}

QString Mark(bool read) {
    return read ? QStringLiteral("lu") : QStringLiteral("non lu");
}

// The label a subscription is listed under: its first category, none without one.
QString LabelOf(const Subscription& subscription) {
    return subscription.categories.empty() ? QString()
                                           : QString::fromStdString(subscription.categories.front().label);
}

// The lines of `actual` that `expected` lacks (+) and the other way (-), each as often as it
// is missing; both sorted.
QString Difference(const QStringList& actual, const QStringList& expected) {
    QStringList lines;
    qsizetype a = 0;
    qsizetype e = 0;
    while (a < actual.size() || e < expected.size()) {
        // An exhausted list is tested before its element is read, so neither index runs past the
        // end; what is left of the other list is then reported line by line.
        if (e == expected.size() || (a < actual.size() && actual[a] < expected[e])) {
            lines << QStringLiteral("+ ") + actual[a++];
        } else if (a == actual.size() || expected[e] < actual[a]) {
            lines << QStringLiteral("- ") + expected[e++];
        } else {
            // Equal lines cancel one for one, so a line that occurs twice on one side and once on
            // the other is still reported once.
            ++a;
            ++e;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

SyncSchedule* ScheduleOf(Application& application) {
    return application.mainWindow()->findChild<SyncSchedule*>();
}

// Waits for the end of the synchronisation under way and for the marks it found changed here to
// reach the server; its success.
bool SyncEnded(AccountSync& sync) {
    QSignalSpy finished(&sync, &AccountSync::finished);
    // The first argument of finished() is the success of the run; a run that ends in failure gives
    // false at once, without waiting for the sender.
    if (!finished.wait(kSyncWait) || !finished.first().first().toBool()) {
        return false;
    }
    // The end of the run is not enough: marks may still be on their way, and a server view taken
    // before the sender has settled could lack them.
    return QTest::qWaitFor([&] { return sync.sender().settled(); }, kSyncWait);
}

QTreeWidgetItem* AccountFolderNode(Application& application) {
    QTreeWidget* tree = application.mainWindow()->tvwFavoris();
    // The iterator visits the nodes at all depths, so the account's folder is found wherever it
    // stands in the tree.
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
        if (FavoritesTree::IsSyncAccountFolder(*it)) {
            return *it;
        }
    }
    return nullptr;
}

QTreeWidgetItem* NodeNamed(Application& application, const QString& name) {
    QTreeWidgetItem* found = nullptr;
    for (QTreeWidgetItemIterator it(application.mainWindow()->tvwFavoris()); *it != nullptr; ++it) {
        if (FavoritesTree::NodeName(*it) == name) {
            // A second node of the same name makes the result null, so that a test fails instead
            // of clicking whichever came first.
            if (found != nullptr) {
                return nullptr;
            }
            found = *it;
        }
    }
    return found;
}

// A click in the middle of the node, as the user makes it.
void ClickNode(Application& application, const QString& name) {
    QTreeWidgetItem* node = NodeNamed(application, name);
    QVERIFY2(node != nullptr, qPrintable(name));
    QTreeWidget* tree = application.mainWindow()->tvwFavoris();
    // visualItemRect() gives viewport coordinates, so the node has to be scrolled into view first
    // or the click would land outside the visible part. The click goes to the viewport because
    // that is the widget that receives an item view's mouse events.
    tree->scrollToItem(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    QCOMPARE(tree->currentItem(), node);
}

// A click on the row of the item titled `title`, in `column` of the list.
void ClickRow(Application& application, const QString& title, int column) {
    QTreeWidget* list = application.mainWindow()->lvwItems();
    // The list may fill after the click on the feed has returned, so the row is waited for, and
    // the rows are looked up again afterwards.
    QTRY_VERIFY_WITH_TIMEOUT(!list->findItems(title, Qt::MatchExactly, tamsik::kColumnTitle).isEmpty(),
                             kWait);
    const QList<QTreeWidgetItem*> rows = list->findItems(title, Qt::MatchExactly, tamsik::kColumnTitle);
    // The title has to be unique in the list, as the click goes to the first match.
    QCOMPARE(rows.size(), 1);
    list->scrollToItem(rows.first());
    const QHeaderView* header = list->header();
    // The middle of the column, in viewport coordinates: a section that starts at 40 and is 20
    // wide gives x = 50. The column matters because a click on the title reads the item while one
    // on the read mark switches it.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(x, list->visualItemRect(rows.first()).center().y()));
    QCOMPARE(list->currentItem(), rows.first());
}

} // namespace

// The account as a person lives it, through the whole program on one data directory against a
// real FreshRSS fed from a loopback HTTP server: a first start, reading, a close, changes on the
// server, a second start; and when the program synchronises.
class SyncCycleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Qt Test runs the slots in the order they are declared, and the server keeps what this test
    // does to it. The next test therefore starts from its outcome, where "techno 3" is still
    // unread.
    void whatWasReadHereAndChangedThereAgreesAfterARestart();
    void theIntervalRunsTheSyncAChangedAccountRestartsItADeletedOneTakesItsFiles();

private:
    SyncAccount account() const;
    void writeParams(int intervalMinutes) const;
    std::string urlOf(const std::string& name) const;
    std::optional<Subscription> subscriptionTo(const std::string& name);
    // The server's id of the item titled `title` of the feed `name`; 0 when there is none.
    ItemId serverId(const std::string& name, const std::string& title);
    void markOnServer(const std::string& name, const std::string& title, bool read);
    // Makes FreshRSS fetch the feed `name` again, with one item more.
    void growOnServer(const std::string& name);
    // The account's folder as the server has it, one line each for the folder, a label, a
    // subscription and an item, the folders and subscriptions with their unread counts as the tree
    // shows them, sorted.
    QStringList serverView();
    // The same lines from the tree of `application` and the cache files of its subscriptions.
    QStringList localView(Application& application) const;
    QString dataFile(const QString& name) const { return QDir(m_home->path()).filePath(name); }

    std::unique_ptr<FreshRssServer> m_freshRss;
    std::unique_ptr<LoopbackHttpServer> m_feeds;
    // The counts are shared with the served feeds, which is what lets growOnServer() add an item
    // without setting the feed up again.
    std::map<std::string, std::shared_ptr<std::atomic<int>>> m_itemCounts;
    std::unique_ptr<GoogleReaderClient> m_client;
    // Replaced in init(), which also deletes the directory of the test before, as QTemporaryDir
    // removes its directory when it is destroyed.
    std::unique_ptr<QTemporaryDir> m_home;
    // No box may come up: one would be answered and shown in the failure.
    std::unique_ptr<tamsik::test::MessageBoxAnswerer> m_boxes;
};

void SyncCycleTest::initTestCase() {
    TAMSIK_REQUIRE_FRESHRSS_SCRIPT();
    // The servers run on the local machine, so requests must not be sent through a proxy
    // configured on the system.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    m_freshRss = std::make_unique<FreshRssServer>();
    QVERIFY2(m_freshRss->start(), qPrintable(m_freshRss->error()));
    m_feeds = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_feeds->isListening());
    // All five feeds are served from the start, including "nouveau", although FreshRSS is
    // subscribed to four of them here.
    for (const TestFeed& feed : kFeeds) {
        m_itemCounts[feed.name] = tamsik::test::ServeNumberedFeed(*m_feeds, feed.name, feed.items);
    }
    m_client = std::make_unique<GoogleReaderClient>(
        tamsik::GoogleReaderAccount{m_freshRss->apiRoot(), m_freshRss->user(), m_freshRss->apiPassword()});
    // "nouveau" comes later, on the server, while the program is closed.
    for (const auto& [name, label] : std::vector<std::pair<std::string, std::optional<std::string>>>{
             {"techno", "Tech"}, {"arts", "Art"}, {"brut", std::nullopt}, {"partant", "Art"}}) {
        // Each reply is awaited before the next subscription is asked for. "brut" goes without a
        // label, which covers the case where the server picks the category itself.
        QVERIFY_SUCCEEDED(Await<tamsik::SyncDone>(
            [&](auto reply) { m_client->subscribe(urlOf(name), std::nullopt, label, reply); }));
    }
}

void SyncCycleTest::cleanupTestCase() {
    // Users go before what they use: the client talks to FreshRSS, and FreshRSS fetches from the
    // feed server.
    m_client.reset();
    m_freshRss.reset();
    m_feeds.reset();
}

void SyncCycleTest::init() {
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    // Has to be set before the Application is built, so that the program works in this directory
    // and not in the user's own.
    qputenv("TAMSIK_HOME", QFile::encodeName(m_home->path()));
    m_boxes = std::make_unique<tamsik::test::MessageBoxAnswerer>(QMessageBox::Ok);
}

void SyncCycleTest::cleanup() {
    // The list is copied before the watcher is destroyed, and the check comes last because a
    // failing QVERIFY2 leaves the function.
    const QList<tamsik::test::SeenMessageBox> seen = m_boxes->seen();
    m_boxes.reset();
    QStringList boxes;
    for (const auto& box : seen) {
        boxes << box.title + QStringLiteral(" | ") + box.text;
    }
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('\n')));
}

SyncAccount SyncCycleTest::account() const {
    return tamsik::test::AccountOf(*m_freshRss);
}

// params.xml as the program writes it once the account is set up, with items marked read as soon
// as they are shown.
void SyncCycleTest::writeParams(int intervalMinutes) const {
    const std::filesystem::path params = tamsik::ToPath(dataFile(QStringLiteral("params.xml")));
    // The directory is still empty when the tests call this, so there is no params.xml to read yet
    // and LoadParams() has to supply settings all the same.
    std::optional<tamsik::Settings> settings =
        tamsik::LoadParams(params, tamsik::ToPath(dataFile(QStringLiteral("notify.wav"))).string());
    QVERIFY(settings.has_value());
    SyncAccount sync = account();
    sync.intervalMinutes = intervalMinutes;
    settings->syncAccount = sync;
    // A reading time of zero is what lets a test click a title and check the unread count straight
    // afterwards, without waiting.
    settings->readTime = 0;
    QVERIFY(tamsik::SaveParams(params, *settings));
}

std::string SyncCycleTest::urlOf(const std::string& name) const {
    return m_feeds->url(FeedPath(name)).toStdString();
}

std::optional<Subscription> SyncCycleTest::subscriptionTo(const std::string& name) {
    return tamsik::test::ListedSubscription(*m_client, urlOf(name));
}

// Takes three requests: the subscription gives the stream, the stream gives the ids, and the ids
// give the items whose titles are compared. A request that fails gives 0 as well, so a caller
// can't tell it from a title that is not there.
ItemId SyncCycleTest::serverId(const std::string& name, const std::string& title) {
    const std::optional<Subscription> subscription = subscriptionTo(name);
    if (!subscription) {
        return ItemId{0};
    }
    StreamQuery query;
    query.streamId = subscription->id;
    const auto ids = Await<std::vector<ItemId>>([&](auto reply) { m_client->allItemIds(query, reply); });
    if (!ids.succeeded()) {
        return ItemId{0};
    }
    const auto items =
        Await<std::vector<tamsik::Item>>([&](auto reply) { m_client->itemContents(ids.value(), reply); });
    if (!items.succeeded()) {
        return ItemId{0};
    }
    for (const tamsik::Item& item : items.value()) {
        if (item.title == title) {
            return item.id;
        }
    }
    return ItemId{0};
}

void SyncCycleTest::markOnServer(const std::string& name, const std::string& title, bool read) {
    const ItemId id = serverId(name, title);
    // A failed check returns from this helper and not from the test that called it; the test is
    // recorded as failed but goes on with its next line.
    QVERIFY2(id != ItemId{0}, title.c_str());
    QVERIFY_SUCCEEDED(Await<tamsik::SyncDone>([&](auto reply) { m_client->markRead({id}, read, reply); }));
}

// `name` must be one of kFeeds: for another, operator[] would insert a null pointer, which the
// increment would then follow.
void SyncCycleTest::growOnServer(const std::string& name) {
    // FreshRSS fetches again only the feeds it fetched more than a second ago, and fails when
    // there is none: the refresh is asked for until it has fetched the feed.
    const std::size_t fetches = m_feeds->requestsTo(FeedPath(name)).size();
    ++*m_itemCounts[name];
    QVERIFY2(
        QTest::qWaitFor(
            [&] { return m_freshRss->refresh() && m_feeds->requestsTo(FeedPath(name)).size() > fetches; },
            kWait),
        qPrintable(m_freshRss->error()));
}

// A request that fails gives a single line in angle brackets, which matches no expected list and
// so shows up in the Difference() of the failing check.
QStringList SyncCycleTest::serverView() {
    const auto listed = Await<std::vector<Subscription>>([&](auto reply) { m_client->subscriptions(reply); });
    const auto tags = Await<std::vector<tamsik::Tag>>([&](auto reply) { m_client->tags(reply); });
    if (!listed.succeeded() || !tags.succeeded()) {
        return {QStringLiteral("<the server did not answer>")};
    }
    std::map<QString, std::size_t> labelUnread;
    // The labels are entered with zero first, so one that has no subscription still gets its line.
    for (const tamsik::Tag& tag : tags.value()) {
        if (const std::optional<std::string> name = tamsik::LabelName(tag.id)) {
            labelUnread[QString::fromStdString(*name)] = 0;
        }
    }
    QStringList lines;
    std::size_t total = 0;
    for (const Subscription& subscription : listed.value()) {
        StreamQuery query;
        query.streamId = subscription.id;
        const auto ids = Await<std::vector<ItemId>>([&](auto reply) { m_client->allItemIds(query, reply); });
        // The same query is used twice. The first list was taken without this tag and holds all
        // the items; with the read state excluded, the second holds the unread ones.
        query.excludeTag = kReadState;
        const auto unread =
            Await<std::vector<ItemId>>([&](auto reply) { m_client->allItemIds(query, reply); });
        if (!ids.succeeded() || !unread.succeeded()) {
            return {
                QStringLiteral("<the server did not list %1>").arg(QString::fromStdString(subscription.id))};
        }
        const auto items =
            Await<std::vector<tamsik::Item>>([&](auto reply) { m_client->itemContents(ids.value(), reply); });
        if (!items.succeeded()) {
            return {QStringLiteral("<the server did not give the items of %1>")
                        .arg(QString::fromStdString(subscription.id))};
        }
        const std::set<ItemId> unreadIds(unread.value().begin(), unread.value().end());
        const QString label = LabelOf(subscription);
        // Item lines carry the plain title, while the subscription's own line below has the count:
        // "Art/Flux arts (1)" and then "Art/Flux arts/arts 2 lu".
        const QString path = (label.isEmpty() ? QString() : label + QLatin1Char('/')) +
                             QString::fromStdString(subscription.title);
        lines << (label.isEmpty() ? QString() : label + QLatin1Char('/')) +
                     Caption(QString::fromStdString(subscription.title), unreadIds.size());
        for (const tamsik::Item& item : items.value()) {
            lines << path + QLatin1Char('/') + QString::fromStdString(item.title) + QLatin1Char(' ') +
                         Mark(!unreadIds.contains(item.id));
        }
        if (!label.isEmpty()) {
            labelUnread[label] += unreadIds.size();
        }
        total += unreadIds.size();
    }
    for (const auto& [label, unread] : labelUnread) {
        lines << Caption(label, unread);
    }
    lines << Caption(m_freshRss->apiRoot().host(), total);
    // The views and the expected lists are compared position by position and Difference() needs
    // sorted input, so the order in which the server answers must not matter.
    lines.sort();
    return lines;
}

// Counts come from the captions as displayed, items and their marks from the files. A mark that is
// right on screen but not yet saved therefore shows up as a difference.
QStringList SyncCycleTest::localView(Application& application) const {
    QTreeWidgetItem* folder = AccountFolderNode(application);
    if (folder == nullptr) {
        return {QStringLiteral("<no account folder>")};
    }
    QStringList lines{folder->text(0)};
    const std::filesystem::path data = tamsik::ToPath(m_home->path());
    const auto subscription = [&](const QTreeWidgetItem* node, const QString& prefix) {
        lines << prefix + node->text(0);
        FeedDocument cache;
        const std::filesystem::path file = CacheFilePath(data, FavoritesTree::NodeKey(node).toStdString());
        // The return leaves the lambda alone: the subscription gets a line saying that its file
        // can't be loaded, and the others are still listed.
        if (cache.load(file) != FeedLoad::Loaded) {
            lines << prefix + FavoritesTree::NodeName(node) + QStringLiteral("/<no cache file>");
            return;
        }
        for (int i = 0; i < cache.itemCount(); ++i) {
            lines << prefix + FavoritesTree::NodeName(node) + QLatin1Char('/') +
                         QString::fromStdString(cache.itemTitle(i)) + QLatin1Char(' ') +
                         Mark(cache.itemRead(i));
        }
    };
    for (int i = 0; i < folder->childCount(); ++i) {
        const QTreeWidgetItem* child = folder->child(i);
        // One level of folders is followed; whatever stands inside a label's folder is taken to be
        // a subscription.
        if (FavoritesTree::IsNode(child, ListPicture::Folder)) {
            lines << child->text(0);
            for (int j = 0; j < child->childCount(); ++j) {
                subscription(child->child(j), FavoritesTree::NodeName(child) + QLatin1Char('/'));
            }
        } else {
            subscription(child, QString());
        }
    }
    lines.sort();
    return lines;
}

void SyncCycleTest::whatWasReadHereAndChangedThereAgreesAfterARestart() {
    // Two of the eight items are read before the program has ever seen the account, so the first
    // run must bring read marks as well as items. That leaves 6 unread: 2 in techno, 1 in arts, 1
    // in partant and 2 in brut.
    markOnServer("techno", "techno 2", true);
    markOnServer("arts", "arts 2", true);
    writeParams(SyncAccount::kDefaultIntervalMinutes);
    const QString host = m_freshRss->apiRoot().host();

    {
        // The block bounds the life of this Application: it is gone before the server changes, so
        // the second one has to start from what was saved on disk.
        Application application(QCoreApplication::applicationDirPath());
        QVERIFY(application.Main());
        SyncSchedule* schedule = ScheduleOf(application);
        QVERIFY(schedule != nullptr && schedule->accountSync() != nullptr);
        QVERIFY(SyncEnded(*schedule->accountSync()));
        // FreshRSS lists a subscription without a label in its "Uncategorized" category.
        const QStringList first{
            Caption(host, 6),
            "Art (2)",
            "Art/Flux arts (1)",
            "Art/Flux arts/arts 1 non lu",
            "Art/Flux arts/arts 2 lu",
            "Art/Flux partant (1)",
            "Art/Flux partant/partant 1 non lu",
            "Tech (2)",
            "Tech/Flux techno (2)",
            "Tech/Flux techno/techno 1 non lu",
            "Tech/Flux techno/techno 2 lu",
            "Tech/Flux techno/techno 3 non lu",
            "Uncategorized (2)",
            "Uncategorized/Flux brut (2)",
            "Uncategorized/Flux brut/brut 1 non lu",
            "Uncategorized/Flux brut/brut 2 non lu",
        };
        const QStringList server = serverView();
        QVERIFY2(server == first, qPrintable(Difference(server, first)));
        const QStringList local = localView(application);
        QVERIFY2(local == first, qPrintable(Difference(local, first)));

        // The user reads "techno 1", marks "techno 2" unread again with its read mark, and marks
        // all of "Flux brut" read while "Flux techno" stays on display.
        ClickNode(application, QStringLiteral("Flux techno"));
        ClickRow(application, QStringLiteral("techno 1"), tamsik::kColumnTitle);
        ClickRow(application, QStringLiteral("techno 2"), tamsik::kColumnRead);
        // The count is 2 as before, but for other items: reading "techno 1" takes it from 2 to 1,
        // and "techno 2" made unread brings it back to 2, so "techno 2" and "techno 3" are now the
        // unread ones.
        QCOMPARE(NodeNamed(application, QStringLiteral("Flux techno"))->text(0),
                 QStringLiteral("Flux techno (2)"));
        auto* markAllRead = application.mainWindow()->findChild<tamsik::MarkAllRead*>();
        QVERIFY(markAllRead != nullptr);
        markAllRead->Mark(NodeNamed(application, QStringLiteral("Flux brut")));
        // Marking goes on after Mark() has returned, so its end is awaited before the caption is
        // checked.
        QTRY_VERIFY_WITH_TIMEOUT(!markAllRead->isMarking(), kWait);
        QCOMPARE(NodeNamed(application, QStringLiteral("Flux brut"))->text(0), QStringLiteral("Flux brut"));
        // Closed at once: what has not reached the server yet waits in the queue.
        QVERIFY(application.mainWindow()->close());
    }

    // While the program is closed, the server changes.
    markOnServer("arts", "arts 1", true);
    markOnServer("arts", "arts 2", false);
    const std::optional<Subscription> partant = subscriptionTo("partant");
    QVERIFY(partant);
    QVERIFY_SUCCEEDED(
        Await<tamsik::SyncDone>([&](auto reply) { m_client->unsubscribe(partant->id, reply); }));
    QVERIFY_SUCCEEDED(Await<tamsik::SyncDone>([&](auto reply) {
        m_client->subscribe(urlOf("nouveau"), std::nullopt, std::string("Neuf"), reply);
    }));
    growOnServer("techno");

    {
        Application application(QCoreApplication::applicationDirPath());
        QVERIFY(application.Main());
        SyncSchedule* schedule = ScheduleOf(application);
        QVERIFY(schedule != nullptr && schedule->accountSync() != nullptr);
        QVERIFY(SyncEnded(*schedule->accountSync()));
        // The total is 6 again, made up differently: 1 in arts, 2 in nouveau, 3 in techno ("techno
        // 2", "techno 3" and the new "techno 4") and none in brut. "techno 1" and brut being read
        // on the server shows that the marks made before the close arrived there.
        const QStringList agreed{
            Caption(host, 6),
            "Art (1)",
            "Art/Flux arts (1)",
            "Art/Flux arts/arts 1 lu",
            "Art/Flux arts/arts 2 non lu",
            "Neuf (2)",
            "Neuf/Flux nouveau (2)",
            "Neuf/Flux nouveau/nouveau 1 non lu",
            "Neuf/Flux nouveau/nouveau 2 non lu",
            "Tech (3)",
            "Tech/Flux techno (3)",
            "Tech/Flux techno/techno 1 lu",
            "Tech/Flux techno/techno 2 non lu",
            "Tech/Flux techno/techno 3 non lu",
            "Tech/Flux techno/techno 4 non lu",
            "Uncategorized",
            "Uncategorized/Flux brut",
            "Uncategorized/Flux brut/brut 1 lu",
            "Uncategorized/Flux brut/brut 2 lu",
        };
        const QStringList server = serverView();
        QVERIFY2(server == agreed, qPrintable(Difference(server, agreed)));
        const QStringList local = localView(application);
        QVERIFY2(local == agreed, qPrintable(Difference(local, agreed)));
        // The removed subscription took its cache file.
        QDir feeds(dataFile(QStringLiteral("feeds")));
        const QStringList cacheFiles = feeds.entryList({QStringLiteral("*.xml")}, QDir::Files);
        // One file each for arts, nouveau, techno and brut.
        QCOMPARE(cacheFiles.size(), 4);
        QVERIFY(application.mainWindow()->close());
    }
}

void SyncCycleTest::theIntervalRunsTheSyncAChangedAccountRestartsItADeletedOneTakesItsFiles() {
    writeParams(7);
    Application application(QCoreApplication::applicationDirPath());
    QVERIFY(application.Main());
    SyncSchedule* schedule = ScheduleOf(application);
    QVERIFY(schedule != nullptr && schedule->accountSync() != nullptr);
    // The account has minutes and the timer milliseconds: 7 minutes are 420,000 ms.
    QCOMPARE(schedule->timer().interval(), 7 * 60'000);
    QVERIFY(schedule->timer().isActive());
    AccountSync* sync = schedule->accountSync();
    QVERIFY(SyncEnded(*sync));
    QVERIFY(!sync->running());

    // The interval, shortened, is what starts the next run: nothing else asks for one here.
    QSignalSpy runs(sync, &AccountSync::finished);
    // timer() gives a const reference, and the cast lets the test restart it with 50 ms instead of
    // waiting out the seven minutes.
    const_cast<QTimer&>(schedule->timer()).start(std::chrono::milliseconds(50));
    QVERIFY(runs.wait(kSyncWait));
    QCOMPARE(runs.first().first().toBool(), true);

    // A changed account: a new run at once and the interval it has.
    SyncAccount changed = account();
    changed.intervalMinutes = 3;
    schedule->Follow(changed);
    // accountSync() is asked for again after Follow() instead of using the pointer taken before
    // it, which need not refer to the same object any longer.
    QVERIFY(schedule->accountSync() != nullptr);
    QCOMPARE(schedule->timer().interval(), 3 * 60'000);
    QVERIFY(schedule->timer().isActive());
    // No events are processed since Follow(), so the run must have been started by that very call
    // and not by the timer.
    QVERIFY(schedule->accountSync()->running());
    QVERIFY(SyncEnded(*schedule->accountSync()));
    QVERIFY(AccountFolderNode(application) != nullptr);

    // An item read here (no one reads "techno 3" elsewhere) puts its mark in the queue file.
    ClickNode(application, QStringLiteral("Flux techno"));
    ClickRow(application, QStringLiteral("techno 3"), tamsik::kColumnTitle);
    const FeedDocument& shown = application.feedOnDisplay().m_cCurrentFeed;
    const int index = application.itemList()->currentItemIndex();
    // The index is checked first, as it may be negative when no item is current and would then be
    // no valid argument for itemTitle().
    QVERIFY(index >= 0 && shown.itemTitle(index) == "techno 3");
    QVERIFY(shown.itemRead(index));
    const std::filesystem::path data = tamsik::ToPath(m_home->path());
    const QString queue = tamsik::ToQString(data / tamsik::kPendingChangesFileName);
    const QString state = tamsik::ToQString(data / tamsik::kSyncStateFileName);
    // Both files must exist now, or finding them gone after the account is deleted would prove
    // nothing.
    QVERIFY(QFile::exists(queue));
    QVERIFY(QFile::exists(state));
    // The paths are worked out from the nodes' keys, so they have to be collected while the
    // account is still in the tree.
    std::vector<QString> cacheFiles;
    QTreeWidgetItem* folder = AccountFolderNode(application);
    // The iterator starts at the folder and runs on through the rest of the tree, parents before
    // children. The account's nodes thus come one after the other, and the first node outside it
    // ends the loop.
    for (QTreeWidgetItemIterator it(folder);
         *it != nullptr && (*it == folder || FavoritesTree::InSyncAccount(*it)); ++it) {
        // Folders have no address and no cache file, so they are passed over.
        if (!FavoritesTree::NodeUrl(*it).isEmpty()) {
            cacheFiles.push_back(
                tamsik::ToQString(CacheFilePath(data, FavoritesTree::NodeKey(*it).toStdString())));
        }
    }
    QVERIFY(!cacheFiles.empty());

    // Without an account the schedule drops its sync object, stops the timer and removes the
    // folder and files within the call: the checks below follow without any wait.
    schedule->Follow(std::nullopt);
    QVERIFY(schedule->accountSync() == nullptr);
    QVERIFY(!schedule->timer().isActive());
    QVERIFY(AccountFolderNode(application) == nullptr);
    QVERIFY(!QFile::exists(queue));
    QVERIFY(!QFile::exists(state));
    // Nothing of the account comes back at the close, not even the feed that was on display.
    QVERIFY(application.mainWindow()->close());
    // Checked after the close, as closing is a moment when the program could write a feed or the
    // queue back to disk.
    for (const QString& file : cacheFiles) {
        QVERIFY2(!QFile::exists(file), qPrintable(file));
    }
    QVERIFY(!QFile::exists(queue));
    QVERIFY(!QFile::exists(state));
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included at the
// end, where the class is complete.
QTEST_MAIN(SyncCycleTest)
#include "SyncCycleTest.moc"
