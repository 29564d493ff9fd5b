/*
 * Acts out what a user does to an account's subscriptions and labels, and checks that tree and
 * server end up agreeing. The two servers are started once and shared, while each test gets a new
 * data directory, message box answerer and window. A test usually calls follow, acts through the
 * tree or a dispatched command, waits for settled, asks the server through a client of its own,
 * then calls runSync to see that the next synchronisation keeps the result. Changes on the server
 * outlast the test that made them.
 */
#include "sync/ui/AccountEdits.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <QApplication>
#include <QInputDialog>
#include <QMimeData>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTest>

#include "app/ui/SyncSchedule.h"
#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/SubscriptionCacheFile.h"
#include "subscriptions/ui/AccountFolder.h"
#include "subscriptions/ui/MarkAllRead.h"
#include "subscriptions/ui/UpdateWindow.h"
#include "support/ui/DialogAnswerer.h"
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

using tamsik::AccountFolder;
using tamsik::AccountSync;
using tamsik::CacheFilePath;
using tamsik::FavoritesTree;
using tamsik::FeedDocument;
using tamsik::FeedLoad;
using tamsik::GoogleReaderClient;
using tamsik::ItemId;
using tamsik::kReadState;
using tamsik::StreamQuery;
using tamsik::Subscription;
using tamsik::SyncAccount;
using tamsik::Tag;
using tamsik::test::Await;
using tamsik::test::DataDirectory;
using tamsik::test::DialogAnswerer;
using tamsik::test::FeedPath;
using tamsik::test::FreshRssServer;
using tamsik::test::LoopbackHttpServer;
using tamsik::test::MessageBoxAnswerer;
using tamsik::test::UpdateWindow;

namespace {

// Milliseconds, as QSignalSpy::wait and QTest::qWaitFor take them: two minutes. It is only an
// upper bound, since both return as soon as the awaited thing happens.
constexpr int kSyncWait = 120'000;

// A feed the loopback server serves, subscribed on the server in `label` before the tests.
struct TestFeed {
    // Gives the path the feed is served under, through FeedPath, and the key of its counter in
    // m_itemCounts.
    std::string name;
    std::string label;
    // The number of items at the start; a test can raise it later through m_itemCounts.
    int items;
};

// Each test works on feeds of its own: the server is shared by the whole file.
const std::vector<TestFeed> kFeeds{
    {"glisse1", "Glisse A", 2}, {"glisse2", "Glisse A", 1}, {"reste", "Glisse B", 1},
    {"supprime", "Garde", 2},   {"jetable1", "Jetable", 1}, {"jetable2", "Jetable", 2},
    {"range", "Rangement", 1},  {"lu1", "Lecture", 3},      {"lu2", "Lecture", 2},
    {"voisin", "Abonne", 1},
};

// Served to whoever asks: the subscriptions made here during the tests.
const std::vector<std::string> kUnsubscribedFeeds{"nouveau"};
// Served once, to the program opening it; the server that fetches it next is answered 404.
const std::string kVanishing = "fugace";

// Categories whose id names no label are passed over. Being a set, the result does not depend on
// the order the server lists them in.
std::set<std::string> LabelsOf(const Subscription& subscription) {
    std::set<std::string> labels;
    for (const tamsik::Category& category : subscription.categories) {
        if (const std::optional<std::string> name = tamsik::LabelName(category.id)) {
            labels.insert(*name);
        }
    }
    return labels;
}

} // namespace

// What the user does in the account's folder, against a real FreshRSS server fed from a loopback
// HTTP server, in the real tree of a main window whose schedule follows the account as the
// program's does.
class AccountEditsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls the first two once around the whole run, and init and cleanup around each test
    // function, again for each row of a data-driven one.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Qt Test calls the slot ending in _data first, to fill the table whose rows the slot of the
    // same name then runs through.
    void aSubscriptionDraggedOutOfItsLabelLeavesItOnTheServer_data();
    void aSubscriptionDraggedOutOfItsLabelLeavesItOnTheServer();
    void aDeletedSubscriptionIsUnsubscribedOnTheServer();
    void aDeletedLabelTakesItsSubscriptionsAndItselfOffTheServer();
    void aNewLabelStaysUntilASubscriptionDraggedIntoItMakesItOnTheServer();
    void aFeedSubscribedIntoALabelIsSubscribedByTheServer();
    void aFeedTheServerCannotFetchIsReportedAndMadeNowhere();
    void aLabelMarkedReadWhileNotOnDisplayIsMarkedReadOnTheServerUpToWhatWasSeen();
    void deletingTheAccountsFolderDeletesTheAccountHereAndLeavesTheServerAlone();

private:
    SyncAccount account() const;
    // The schedule follows the account and its first synchronisation ends.
    void follow();
    // Valid only once follow has set the account up, and no longer after the account is deleted,
    // when accountSync() is null.
    AccountSync& sync() const { return *m_window->panes.syncSchedule->accountSync(); }
    // A synchronisation started now, and its success.
    bool runSync();
    // Every change queued reached the server.
    bool settled() const;
    // Asks the server for the subscription with this feed's address, whereas subscriptionNode
    // looks in the tree.
    std::optional<Subscription> subscriptionTo(const std::string& name);
    std::vector<Subscription> serverSubscriptions();
    std::set<std::string> serverLabels();
    std::vector<ItemId> unreadOf(const std::string& streamId);
    QTreeWidgetItem* subscriptionNode(const std::string& name) const;
    // The label of the account's folder with this name.
    QTreeWidgetItem* labelNode(const QString& name) const;
    // A drag of `dragged` dropped onto the folder `target`, as the mouse does it.
    void drop(QTreeWidgetItem* dragged, QTreeWidgetItem* target) const;
    // Compared with an empty string where a test must not have raised a message box.
    QString boxes() const { return tamsik::test::Boxes(m_boxes->seen()); }

    // From here to m_client, the members last for the whole run.
    std::unique_ptr<FreshRssServer> m_freshRss;
    std::unique_ptr<LoopbackHttpServer> m_feeds;
    // Each counter is shared with what serves the feed, so raising it here makes the next fetch
    // list one more item.
    std::map<std::string, std::shared_ptr<std::atomic<int>>> m_itemCounts;
    // The request handler holds a pointer of its own to this counter. It is atomic so that
    // requests may be counted on another thread than the test's.
    std::shared_ptr<std::atomic<int>> m_vanishingServed = std::make_shared<std::atomic<int>>(0);
    // Separate from the connection of the program's AccountSync, so the checks see what the server
    // holds and not what the program believes.
    std::unique_ptr<GoogleReaderClient> m_client;
    // From here on, the members are made anew by init and released by cleanup.
    std::unique_ptr<DataDirectory> m_data;
    std::unique_ptr<MessageBoxAnswerer> m_boxes;
    std::unique_ptr<UpdateWindow> m_window;
};

// A QVERIFY that fails here leaves the function, and Qt Test then runs none of the test functions.
void AccountEditsTest::initTestCase() {
    TAMSIK_REQUIRE_FRESHRSS_SCRIPT();
    // Requests to the loopback server have to go straight to it, whatever proxy the machine is set
    // to use.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    m_freshRss = std::make_unique<FreshRssServer>();
    QVERIFY2(m_freshRss->start(), qPrintable(m_freshRss->error()));
    m_feeds = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_feeds->isListening());
    // The feeds of kUnsubscribedFeeds are added for serving only, with two items each. The
    // subscribing loop at the end runs over kFeeds and so leaves them out.
    std::vector<TestFeed> served = kFeeds;
    for (const std::string& name : kUnsubscribedFeeds) {
        served.push_back({name, "", 2});
    }
    for (const TestFeed& feed : served) {
        m_itemCounts[feed.name] = tamsik::test::ServeNumberedFeed(*m_feeds, feed.name, feed.items);
    }
    const std::string vanishingSite = m_feeds->url("/" + kVanishing + "/").toStdString();
    // fetch_add returns the count before the addition: the first request sees 0 and gets the feed,
    // the second sees 1 and gets the 404. The count is never reset, so only one test in a run can
    // open this feed. Site and counter are captured by value because the handler is called after
    // this function has returned.
    m_feeds->handle(FeedPath(kVanishing), [vanishingSite, served = m_vanishingServed](
                                              const httplib::Request&, httplib::Response& response) {
        if (served->fetch_add(1) > 0) {
            response.status = 404;
            return;
        }
        response.set_content(tamsik::test::NumberedRss(vanishingSite, kVanishing, 1), "application/rss+xml");
    });
    m_client = std::make_unique<GoogleReaderClient>(
        tamsik::GoogleReaderAccount{m_freshRss->apiRoot(), m_freshRss->user(), m_freshRss->apiPassword()});
    for (const TestFeed& feed : kFeeds) {
        // Await gives back the outcome handed to `reply`, so each subscription is confirmed before
        // the next is asked for.
        const auto subscribed = Await<tamsik::SyncDone>([&](auto reply) {
            m_client->subscribe(m_feeds->url(FeedPath(feed.name)).toStdString(), std::nullopt, feed.label,
                                reply);
        });
        QVERIFY_SUCCEEDED(subscribed);
    }
}

void AccountEditsTest::cleanupTestCase() {
    // Those who ask go before those who answer: the client talks to FreshRSS, which fetches from
    // the feed server. Resetting a pointer that was never filled does nothing, so an incomplete
    // setup is no problem here.
    m_client.reset();
    m_freshRss.reset();
    m_feeds.reset();
}

void AccountEditsTest::init() {
    m_data = std::make_unique<DataDirectory>("feeds_empty.xml", std::initializer_list<const char*>{});
    QVERIFY(m_data->isValid());
    // Yes lets the confirmations of the deleting commands go through.
    m_boxes = std::make_unique<MessageBoxAnswerer>(QMessageBox::Yes);
    m_window = std::make_unique<UpdateWindow>(m_data->path());
}

void AccountEditsTest::cleanup() {
    // The window works on the path of the data directory, so it has to go before the directory
    // does.
    m_window.reset();
    m_data.reset();
    m_boxes.reset();
}

SyncAccount AccountEditsTest::account() const {
    return tamsik::test::AccountOf(*m_freshRss);
}

void AccountEditsTest::follow() {
    tamsik::SyncSchedule* schedule = m_window->panes.syncSchedule;
    schedule->Follow(account());
    QVERIFY(schedule->accountSync() != nullptr);
    // The spy needs the AccountSync that Follow makes, so it cannot be set up earlier. It catches
    // the first synchronisation because that one ends later, in the event loop that wait runs.
    QSignalSpy finished(schedule->accountSync(), &AccountSync::finished);
    QVERIFY(finished.wait(kSyncWait));
    // The first argument of the signal says whether the synchronisation succeeded.
    QCOMPARE(finished.first().first().toBool(), true);
}

bool AccountEditsTest::runSync() {
    // Attached before Run, so that no signal is missed.
    QSignalSpy finished(&sync(), &AccountSync::finished);
    sync().Run();
    // wait gives false when the time runs out, and && then keeps first() from being called on an
    // empty spy.
    return finished.wait(kSyncWait) && finished.first().first().toBool();
}

bool AccountEditsTest::settled() const {
    // qWaitFor handles events between its polls, which lets the sending go on meanwhile; it
    // returns false when the time runs out.
    return QTest::qWaitFor([this] { return sync().sender().settled(); }, kSyncWait);
}

std::optional<Subscription> AccountEditsTest::subscriptionTo(const std::string& name) {
    return tamsik::test::ListedSubscription(*m_client, m_feeds->url(FeedPath(name)).toStdString());
}

std::vector<Subscription> AccountEditsTest::serverSubscriptions() {
    const auto listed = Await<std::vector<Subscription>>([&](auto reply) { m_client->subscriptions(reply); });
    if (!listed.succeeded()) {
        // A failed listing gives one entry with a telling id; an empty list would read as a server
        // without subscriptions.
        return {Subscription{"<unreadable>", {}, {}, {}, {}}};
    }
    std::vector<Subscription> subscriptions = listed.value();
    // Sorted by id, so that two listings compare equal whatever order the server gave them in.
    std::sort(subscriptions.begin(), subscriptions.end(),
              [](const Subscription& a, const Subscription& b) { return a.id < b.id; });
    return subscriptions;
}

// Read from the server's tags and not from its subscriptions, so it tells whether the label itself
// is there.
std::set<std::string> AccountEditsTest::serverLabels() {
    const auto tags = Await<std::vector<Tag>>([&](auto reply) { m_client->tags(reply); });
    std::set<std::string> labels;
    if (!tags.succeeded()) {
        return {"<unreadable>"};
    }
    for (const Tag& tag : tags.value()) {
        if (const std::optional<std::string> name = tamsik::LabelName(tag.id)) {
            labels.insert(*name);
        }
    }
    return labels;
}

std::vector<ItemId> AccountEditsTest::unreadOf(const std::string& streamId) {
    StreamQuery query;
    query.streamId = streamId;
    // Unread means not carrying the read state, so the items that have it are left out of the
    // walk.
    query.excludeTag = kReadState;
    const auto walked = Await<std::vector<ItemId>>([&](auto reply) { m_client->allItemIds(query, reply); });
    // A failure gives a single id 0, because the tests take an empty list to mean that everything
    // is read.
    return walked.succeeded() ? walked.value() : std::vector<ItemId>{ItemId{0}};
}

// Goes from the feed's address to the local subscription, and from its key to the node. The result
// is nullptr when either step finds nothing.
QTreeWidgetItem* AccountEditsTest::subscriptionNode(const std::string& name) const {
    const std::string url = m_feeds->url(FeedPath(name)).toStdString();
    for (const tamsik::LocalAccountSubscription& local : AccountFolder(*m_window->tree).Subscriptions()) {
        if (local.subscription.url == url) {
            // Find returns a pointer to the stored node pointer, or null for an unknown key, hence
            // the two levels.
            QTreeWidgetItem* const* node = m_window->tree->dicNodes().Find(local.key);
            return node != nullptr ? *node : nullptr;
        }
    }
    return nullptr;
}

QTreeWidgetItem* AccountEditsTest::labelNode(const QString& name) const {
    QTreeWidgetItem* folder = AccountFolder(*m_window->tree).folderNode();
    // Without an account folder the loop does not start and the result is nullptr. Only direct
    // children that are folders count, so a subscription of the same name is not taken for the
    // label.
    for (int i = 0; folder != nullptr && i < folder->childCount(); ++i) {
        if (FavoritesTree::IsNode(folder->child(i), tamsik::ListPicture::Folder) &&
            FavoritesTree::NodeName(folder->child(i)) == name) {
            return folder->child(i);
        }
    }
    return nullptr;
}

// The drag events are built and sent by hand, because QDrag::exec would block in an event loop of
// its own.
void AccountEditsTest::drop(QTreeWidgetItem* dragged, QTreeWidgetItem* target) const {
    tamsik::FavoritesTree* tvw = m_window->tvw();
    // An item has to be in view before its rectangle gives a point to click on. The same is done
    // for the target further down, after the data has been taken, as that may scroll the dragged
    // item away.
    tvw->scrollToItem(dragged);
    QWidget* viewport = tvw->viewport();
    const QRect from = tvw->visualItemRect(dragged);
    // A click on the item comes first, as a drag with the mouse also begins by pressing on it.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from.center());
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, from.center());
    // The caller owns what mimeData returns, and the events hold only a plain pointer to it, so it
    // has to live until the last of them has been handled.
    std::unique_ptr<QMimeData> data(tvw->model()->mimeData({tvw->indexFromItem(dragged)}));
    tvw->scrollToItem(target);
    const QPoint at = tvw->visualItemRect(target).center();
    // Enter, move and drop follow in the order of a real drag, all at the centre of the target, so
    // that the item lands on the folder and not between two rows.
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent dropped(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &dropped);
    // Runs what the drop may have left in the event queue before the caller looks at the tree.
    QCoreApplication::processEvents();
}

// --- Moving -----------------------------------------------------------------------------------------

void AccountEditsTest::aSubscriptionDraggedOutOfItsLabelLeavesItOnTheServer_data() {
    QTest::addColumn<QString>("feed");
    QTest::addColumn<QString>("target"); // a label; empty: the account's folder itself
    // Each row moves a feed of its own out of "Glisse A", since the move made by the first row
    // stays on the server.
    QTest::newRow("into another label") << "glisse1"
                                        << "Glisse B";
    QTest::newRow("into the account's folder") << "glisse2"
                                               << "";
}

void AccountEditsTest::aSubscriptionDraggedOutOfItsLabelLeavesItOnTheServer() {
    QFETCH(QString, feed);
    QFETCH(QString, target);
    follow();
    QTreeWidgetItem* node = subscriptionNode(feed.toStdString());
    QVERIFY(node != nullptr);
    // Makes sure the feed starts inside the label it is supposed to leave.
    QCOMPARE(FavoritesTree::NodeName(node->parent()), QStringLiteral("Glisse A"));
    QTreeWidgetItem* destination =
        target.isEmpty() ? AccountFolder(*m_window->tree).folderNode() : labelNode(target);
    QVERIFY(destination != nullptr);

    drop(node, destination);

    // The tree has changed already, before anything waits for the server.
    QCOMPARE(node->parent(), destination);
    QVERIFY(settled());
    const std::optional<Subscription> moved = subscriptionTo(feed.toStdString());
    QVERIFY(moved);
    QVERIFY(!LabelsOf(*moved).contains("Glisse A"));
    // Both rows must lose the old label, but only a drop into a label says exactly which labels
    // remain.
    if (!target.isEmpty()) {
        QCOMPARE(LabelsOf(*moved), std::set<std::string>{target.toStdString()});
    }
    // The next synchronisation agrees with what the user did.
    QVERIFY(runSync());
    // Looked up afresh, so the check does not rely on `node` surviving the synchronisation.
    QTreeWidgetItem* after = subscriptionNode(feed.toStdString());
    QVERIFY(after != nullptr);
    QVERIFY(after->parent() != labelNode(QStringLiteral("Glisse A")));
    if (!target.isEmpty()) {
        QCOMPARE(after->parent(), labelNode(target));
    }
    QCOMPARE(boxes(), QString());
}

// --- Deleting ---------------------------------------------------------------------------------------

void AccountEditsTest::aDeletedSubscriptionIsUnsubscribedOnTheServer() {
    follow();
    QTreeWidgetItem* node = subscriptionNode("supprime");
    QVERIFY(node != nullptr);
    // The command acts on the current item of the tree, so the node is made current first.
    m_window->tvw()->setCurrentItem(node);

    m_window->dispatch.dispatch("supprimer");

    // The node goes at once, while the server follows when the queue is sent. The same check after
    // runSync shows that the synchronisation does not bring it back.
    QCOMPARE(subscriptionNode("supprime"), nullptr);
    QVERIFY(settled());
    QVERIFY(!subscriptionTo("supprime"));
    QVERIFY(runSync());
    QCOMPARE(subscriptionNode("supprime"), nullptr);
    // The one box is the confirmation, so neither the sending nor the synchronisation raised
    // another.
    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_boxes->seen().first().title, QStringLiteral("Supprimer abonnement"));
}

void AccountEditsTest::aDeletedLabelTakesItsSubscriptionsAndItselfOffTheServer() {
    follow();
    // Without this, finding the label absent at the end would prove nothing.
    QVERIFY(serverLabels().contains("Jetable"));
    QTreeWidgetItem* label = labelNode(QStringLiteral("Jetable"));
    QVERIFY(label != nullptr);
    QCOMPARE(label->childCount(), 2);
    m_window->tvw()->setCurrentItem(label);

    m_window->dispatch.dispatch("supprimer");

    QCOMPARE(labelNode(QStringLiteral("Jetable")), nullptr);
    // The subscriptions go first, then the label.
    const auto& queued = sync().sender().pending().changes();
    // Has to be looked at before settled(), which waits until the queue has been worked off.
    QVERIFY(!queued.empty());
    QVERIFY(std::holds_alternative<tamsik::LabelDeleted>(queued.back()));
    QVERIFY(settled());
    QVERIFY(!subscriptionTo("jetable1"));
    QVERIFY(!subscriptionTo("jetable2"));
    QVERIFY(!serverLabels().contains("Jetable"));
    QVERIFY(runSync());
    QCOMPARE(labelNode(QStringLiteral("Jetable")), nullptr);
    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_boxes->seen().first().title, QStringLiteral("Supprimer dossier"));
}

// --- A new label ------------------------------------------------------------------------------------

void AccountEditsTest::aNewLabelStaysUntilASubscriptionDraggedIntoItMakesItOnTheServer() {
    follow();
    m_window->tvw()->setCurrentItem(AccountFolder(*m_window->tree).folderNode());
    // Has to be in place before the command: the label is looked for as soon as dispatch returns,
    // so the dialog must have been answered by then.
    DialogAnswerer<QInputDialog> answer({[](QInputDialog& dialog) {
        dialog.setTextValue(QStringLiteral("Neuve"));
        dialog.accept();
    }});
    m_window->dispatch.dispatch("mnuNouveauDossier");
    QVERIFY(labelNode(QStringLiteral("Neuve")) != nullptr);
    const std::filesystem::path stateFile = m_data->path() / tamsik::kSyncStateFileName;
    // The local string hides the method of the same name, which is why the calls go through
    // `this`.
    const std::string account = tamsik::SyncStateAccount(this->account().apiRoot, this->account().login);
    // The label is on disk as soon as the command has returned, without waiting for a
    // synchronisation. The server does not list it, so this record is what sets it apart from a
    // label that was removed there.
    QCOMPARE(tamsik::LoadSyncState(stateFile, account).labelsMadeHere, std::set<std::string>{"Neuve"});

    // The server does not list it, and the synchronisation keeps it, also once the account's
    // synchronisation starts again from sync-state.xml.
    QVERIFY(!serverLabels().contains("Neuve"));
    QVERIFY(runSync());
    QVERIFY(labelNode(QStringLiteral("Neuve")) != nullptr);
    follow();
    QVERIFY(labelNode(QStringLiteral("Neuve")) != nullptr);

    QTreeWidgetItem* node = subscriptionNode("range");
    QVERIFY(node != nullptr);
    drop(node, labelNode(QStringLiteral("Neuve")));
    QVERIFY(settled());
    // Exactly one label: the drop replaced "Rangement" and did not add to it.
    QCOMPARE(LabelsOf(*subscriptionTo("range")), std::set<std::string>{"Neuve"});
    QVERIFY(serverLabels().contains("Neuve"));
    QVERIFY(runSync());
    QCOMPARE(subscriptionNode("range")->parent(), labelNode(QStringLiteral("Neuve")));
    // Once the server lists the label, it no longer needs remembering as made here, and the
    // synchronisation has cleared it.
    QVERIFY(tamsik::LoadSyncState(stateFile, account).labelsMadeHere.empty());
    QCOMPARE(boxes(), QString());
}

// --- Subscribing ------------------------------------------------------------------------------------

void AccountEditsTest::aFeedSubscribedIntoALabelIsSubscribedByTheServer() {
    follow();
    QTreeWidgetItem* label = labelNode(QStringLiteral("Abonne"));
    QVERIFY(label != nullptr);
    m_window->tvw()->setCurrentItem(label);
    const QString address = m_feeds->url(FeedPath("nouveau"));
    // Attached before the address is entered, so that the end of the download is not missed.
    QSignalSpy completed(m_window->opener->dwlFeed(), &tamsik::Downloader::downloadComplete);
    m_window->window.txtURL()->setText(address);
    m_window->dispatch.dispatch("txtURL_Enter");
    QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 20'000);
    // Opening an address only shows the feed; subscribing takes the separate command below.
    QVERIFY(m_window->feed.m_bUnsubscribed);
    // The test does not start the awaited synchronisation itself: it follows from the command, so
    // the spy has to be there first.
    QSignalSpy finished(&sync(), &AccountSync::finished);

    m_window->dispatch.dispatch("ajouter");

    // Nothing is made here: the server's subscription comes with the next synchronisation.
    QCOMPARE(m_window->state(), QStringLiteral("Abonnement envoyé au serveur : Flux nouveau"));
    QCOMPARE(subscriptionNode("nouveau"), nullptr);
    QCOMPARE(m_window->tree->FindSubscription(address.toStdString()), nullptr);
    QVERIFY(finished.wait(kSyncWait));
    QCOMPARE(finished.first().first().toBool(), true);
    const std::optional<Subscription> made = subscriptionTo("nouveau");
    QVERIFY(made);
    QCOMPARE(LabelsOf(*made), std::set<std::string>{"Abonne"});
    QTreeWidgetItem* node = subscriptionNode("nouveau");
    QVERIFY(node != nullptr);
    QCOMPARE(node->parent(), labelNode(QStringLiteral("Abonne")));
    FeedDocument cache;
    // The stream id leads to the local key, and the key to the cache file. Finding the feed's two
    // items there shows that the synchronisation brought its contents and not just the
    // subscription.
    const std::optional<std::string> key = AccountFolder(*m_window->tree).KeyOfStream(made->id);
    QVERIFY(key);
    QCOMPARE(cache.load(CacheFilePath(m_data->path(), *key)), FeedLoad::Loaded);
    QCOMPARE(cache.itemCount(), 2);
    QCOMPARE(boxes(), QString());
}

void AccountEditsTest::aFeedTheServerCannotFetchIsReportedAndMadeNowhere() {
    follow();
    m_window->tvw()->setCurrentItem(AccountFolder(*m_window->tree).folderNode());
    const QString address = m_feeds->url(FeedPath(kVanishing));
    QSignalSpy completed(m_window->opener->dwlFeed(), &tamsik::Downloader::downloadComplete);
    m_window->window.txtURL()->setText(address);
    m_window->dispatch.dispatch("txtURL_Enter");
    // Opening the feed here uses up its one good answer, so the server's own fetch meets the 404.
    QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 20'000);
    QVERIFY(m_window->feed.m_bUnsubscribed);
    QSignalSpy dropped(&sync().sender(), &tamsik::ChangeSender::dropped);

    m_window->dispatch.dispatch("ajouter");

    QVERIFY(dropped.wait(kSyncWait));
    // The signal carries the message for the user, and the window must show that very text.
    QCOMPARE(m_window->state(), dropped.first().first().toString());
    QVERIFY(m_window->state().endsWith(QStringLiteral("Cette modification est abandonnée.")));
    QVERIFY(!subscriptionTo(kVanishing));
    QCOMPARE(m_window->tree->FindSubscription(address.toStdString()), nullptr);
    // A dropped change leaves the queue, so nothing is left to send and no waiting is needed.
    QVERIFY(sync().sender().settled());
    QCOMPARE(boxes(), QString());
}

// --- Marking read -----------------------------------------------------------------------------------

void AccountEditsTest::aLabelMarkedReadWhileNotOnDisplayIsMarkedReadOnTheServerUpToWhatWasSeen() {
    follow();
    const std::optional<Subscription> lu1 = subscriptionTo("lu1");
    const std::optional<Subscription> lu2 = subscriptionTo("lu2");
    QVERIFY(lu1 && lu2);
    // The counts are those of kFeeds: nothing has been marked read yet.
    QCOMPARE(unreadOf(lu1->id).size(), std::size_t{3});
    QCOMPARE(unreadOf(lu2->id).size(), std::size_t{2});
    // The synchronisation kept the newest instant the server received items of each at.
    QVERIFY(sync().state().newestReceived.contains(lu1->id));
    QVERIFY(sync().state().newestReceived.contains(lu2->id));
    // A new item reaches the server after the last synchronisation: the user never saw it.
    const std::size_t fetches = m_feeds->requestsTo(FeedPath("lu1")).size();
    // From the next fetch on, lu1 lists 4 items instead of 3.
    ++*m_itemCounts["lu1"];
    // A successful refresh is not enough: the refresh is repeated until the feed server has also
    // seen a request for lu1 beyond those counted before.
    QVERIFY2(
        QTest::qWaitFor(
            [&] { return m_freshRss->refresh() && m_feeds->requestsTo(FeedPath("lu1")).size() > fetches; },
            10'000),
        qPrintable(m_freshRss->error()));
    QCOMPARE(unreadOf(lu1->id).size(), std::size_t{4});

    QTreeWidgetItem* label = labelNode(QStringLiteral("Lecture"));
    QVERIFY(label != nullptr && label->childCount() == 2);
    // Which of the two subscriptions stands first is read from the tree and not assumed, since the
    // first is the one marked at once.
    const std::string first = AccountFolder(*m_window->tree)
                                  .StreamOfKey(FavoritesTree::NodeKey(label->child(0)).toStdString())
                                  .value_or("");
    m_window->tvw()->setCurrentItem(label);
    QSignalSpy marked(m_window->panes.markAllRead, &tamsik::MarkAllRead::finished);
    m_window->dispatch.dispatch("mnuToutMarquerLu");

    // The first subscription is marked before the command returns, and goes as one "mark all as
    // read" up to the newest item seen; the server has not answered yet.
    const auto& queued = sync().sender().pending().changes();
    QCOMPARE(queued.size(), std::size_t{1});
    // The instant bounds the mark: the item added to lu1 after the synchronisation arrived later
    // than newestReceived, so it stays outside.
    QCOMPARE(queued.front(),
             tamsik::PendingChange(tamsik::StreamMarkedRead{first, sync().state().newestReceived.at(first)}));
    // wait only notices signals that come after it is called, so one that is already there is
    // checked for first.
    QVERIFY(marked.size() == 1 || marked.wait(10'000));
    QVERIFY(settled());
    QVERIFY(unreadOf(lu2->id).empty());
    // Of the 4 items in lu1, the 3 seen here are now read and the late one is left.
    QCOMPARE(unreadOf(lu1->id).size(), std::size_t{1});

    // The next synchronisation keeps them read on both sides, the new item unread, and sends
    // nothing more.
    QVERIFY(runSync());
    QVERIFY(settled());
    QVERIFY(unreadOf(lu2->id).empty());
    QCOMPARE(unreadOf(lu1->id).size(), std::size_t{1});
    const std::optional<std::string> key = AccountFolder(*m_window->tree).KeyOfStream(lu1->id);
    QVERIFY(key);
    // The tree's own count agrees with the server's. The -1 makes a missing entry fail the
    // comparison.
    QCOMPARE(m_window->tree->tables().unread.Get(*key).value_or(-1), 1);
    QCOMPARE(boxes(), QString());
}

// --- The account's folder ---------------------------------------------------------------------------

void AccountEditsTest::deletingTheAccountsFolderDeletesTheAccountHereAndLeavesTheServerAlone() {
    follow();
    const std::vector<Subscription> before = serverSubscriptions();
    const std::set<std::string> labelsBefore = serverLabels();
    // Keeps the comparison at the end from holding merely because both lists are empty.
    QVERIFY(!before.empty());
    QSignalSpy deleted(m_window->panes.syncSchedule, &tamsik::SyncSchedule::accountDeletedHere);
    m_window->tvw()->setCurrentItem(AccountFolder(*m_window->tree).folderNode());

    m_window->dispatch.dispatch("supprimer");

    QCOMPARE(m_boxes->seen().size(), 1);
    QVERIFY2(m_boxes->seen().first().text.contains(QStringLiteral("Le serveur garde ses abonnements")),
             qPrintable(m_boxes->seen().first().text));
    // With No as the default, a hasty Enter deletes nothing; the answerer picks Yes explicitly.
    QCOMPARE(m_boxes->seen().first().defaultButton, QMessageBox::No);
    QCOMPARE(deleted.size(), 1);
    QVERIFY(m_window->panes.syncSchedule->accountSync() == nullptr);
    QVERIFY(AccountFolder(*m_window->tree).folderNode() == nullptr);
    // Both files belong to the account: neither what was agreed with the server nor changes still
    // waiting for it may stay behind.
    QVERIFY(!std::filesystem::exists(m_data->path() / tamsik::kSyncStateFileName));
    QVERIFY(!std::filesystem::exists(m_data->path() / std::string(tamsik::kPendingChangesFileName)));
    // Unlike the deletion of one subscription or label, removing the account must not unsubscribe
    // anything on the server.
    QCOMPARE(serverSubscriptions(), before);
    QCOMPARE(serverLabels(), labelsBefore);
}

// Supplies main with the application object that the widgets need. The moc file is included after
// it because a class with Q_OBJECT that is defined in a .cpp needs its generated code in that same
// file.
QTEST_MAIN(AccountEditsTest)
#include "AccountEditsTest.moc"
