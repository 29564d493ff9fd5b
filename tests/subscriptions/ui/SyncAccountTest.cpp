/*
 * Runs a main window on a data directory whose feeds.xml holds one synchronisation account's
 * folder beside ordinary subscriptions, and checks what the tree, the file, the network and the
 * user's signals make of it. Before each test a new server comes first, then feeds.xml is written
 * with that server's address, then the window is built on it; the teardown goes the other way.
 * Tests act through clicks, drags and commands, or call the tree, the scheduler and AccountFolder
 * directly. Results are compared as text against the starting tree, as the paths the server was
 * asked for, as signal counts and as the message boxes shown.
 */
#include <memory>
#include <string>
#include <vector>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputDialog>
#include <QMetaObject>
#include <QMimeData>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTest>

#include "TreeCaptions.h"
#include "UpdateWindow.h"
#include "subscriptions/ui/AccountFolder.h"
#include "subscriptions/ui/MarkAllRead.h"
#include "support/ui/CommandKeys.h"

using tamsik::AccountFolder;
using tamsik::AccountSubscription;
using tamsik::FavoritesTree;
using tamsik::ListPicture;
using tamsik::SubscriptionTree;
using tamsik::SubscriptionUpdater;
using tamsik::UpdateScheduler;
using tamsik::test::Boxes;
using tamsik::test::CachedItems;
using tamsik::test::Captions;
using tamsik::test::DataDirectory;
using tamsik::test::DialogAnswerer;
using tamsik::test::FeedAnswer;
using tamsik::test::Fixture;
using tamsik::test::LoopbackHttpServer;
using tamsik::test::MessageBoxAnswerer;
using tamsik::test::ReadFile;
using tamsik::test::RequestedPaths;
using tamsik::test::ScriptedFeeds;
using tamsik::test::TreeLines;
using tamsik::test::UpdateWindow;

namespace {

// Milliseconds, as an upper limit only: the waits that take it return as soon as their condition
// holds.
constexpr int kWait = 30'000;
// The addresses in feeds.xml. Two of them, /rouille.xml and /libre.xml, belong to the account;
// they get answers too, so that fetching one by mistake would show up among the requested paths.
const std::vector<std::string> kPaths{"/premier.xml", "/rouille.xml", "/libre.xml", "/deuxieme.xml"};
// One line as Boxes() writes it; the 2 at the end is QMessageBox::Warning. Comparing the whole
// text also proves that a single box was shown, since a second would add a line.
const QString kBoundary =
    QStringLiteral("Avertissement | Les abonnements du compte de synchronisation restent "
                   "dans son dossier ; les autres n'y entrent pas. | 2");

// feeds_sync_account.xml as the tree shows it, the server's address as SERVEUR.
const QStringList kTree{
    "Favoris #root root open",
    "  Premier #1 feed http://SERVEUR/premier.xml",
    "  rss.example.org #sync folder open",
    "    Tech #3 folder open",
    "      Rouille #4 feed http://SERVEUR/rouille.xml",
    "    Art #6 folder closed",
    "    Libre #5 feed http://SERVEUR/libre.xml",
    "  Dossier #2 folder open",
    "    Deuxième #7 feed http://SERVEUR/deuxieme.xml",
};

// Downloads may reach the server in any order, so tests compare the sorted paths. The list is
// taken by value and the caller's stays as it was.
QStringList Sorted(QStringList paths) {
    paths.sort();
    return paths;
}

// TreeLines without whether folders are open, which loading decides afresh.
QStringList Structure(QStringList lines) {
    // For example "    Tech #3 folder open" becomes "    Tech #3 folder". A subscription's line
    // ends in its address and keeps its full text.
    for (QString& line : lines) {
        for (const QLatin1String state : {QLatin1String(" open"), QLatin1String(" closed")}) {
            if (line.endsWith(state)) {
                line.chop(state.size());
            }
        }
    }
    return lines;
}

// Two icons can't be compared with each other, so both are drawn at the same size and their pixels
// compared.
QImage Drawn(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage();
}

// A data directory whose feeds.xml is feeds_sync_account.xml with its addresses on `server`, and
// a cache file (two unread items) for every subscription.
class AccountData : public DataDirectory {
public:
    explicit AccountData(const LoopbackHttpServer& server)
        : DataDirectory("", {"1", "4", "5", "7"})
        , m_host(server.url("").mid(static_cast<qsizetype>(sizeof("http://") - 1))) {
        QByteArray text = ReadFile(Fixture("feeds_sync_account.xml"));
        text.replace("SERVEUR", m_host.toUtf8());
        // The file is closed when the constructor ends, so the text is on disk before a window is
        // built on this directory.
        QFile file(feedsXml());
        if (file.open(QIODevice::WriteOnly)) {
            file.write(text);
        }
    }

    // The lines with the server's address written SERVEUR again.
    QStringList Unhosted(QStringList lines) const {
        lines.replaceInStrings(m_host, QStringLiteral("SERVEUR"));
        return lines;
    }

private:
    // The server's host as it stands in feeds.xml. It belongs to one running server, so expected
    // texts say SERVEUR instead.
    QString m_host;
};

} // namespace

// The synchronisation account's folder in the real tree, against a real HTTP server on
// 127.0.0.1 that would answer every address of feeds.xml: what it shows, what reads and counts as
// in any folder, what is never fetched, what the user may do in it and what is reported, and the
// engine's side (AccountFolder), which reports nothing back.
class SyncAccountTest : public QObject {
    Q_OBJECT

private slots:
    // Requests must go straight to the local server; a proxy set up on the machine could otherwise
    // take them.
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

    // The order matters: the scripted answers need the server, the data directory needs its
    // address, and the window needs the finished feeds.xml.
    void init() {
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->isListening());
        m_feeds = std::make_unique<ScriptedFeeds>(*m_server);
        for (const std::string& path : kPaths) {
            m_feeds->script(path, {FeedAnswer("update_two_new_items.xml")});
        }
        m_data = std::make_unique<AccountData>(*m_server);
        QVERIFY(m_data->isValid());
        m_window = std::make_unique<UpdateWindow>(m_data->path());
        // Answers Yes to the boxes a test brings up, which lets deletions go through, and keeps
        // them in seen() for comparison.
        m_boxes = std::make_unique<MessageBoxAnswerer>(QMessageBox::Yes);
    }

    // Undoes init() in reverse, so the window is gone before its directory is deleted and the
    // answers before their server. Without it the old objects would still be alive while the next
    // init() builds new ones, because the test object lives through all tests.
    void cleanup() {
        m_boxes.reset();
        m_window.reset();
        m_data.reset();
        m_feeds.reset();
        m_server.reset();
    }

    void theAccountsFolderShowsItsLabelsAndSubscriptionsWithAPictureOfItsOwn() {
        QCOMPARE(m_data->Unhosted(TreeLines(tvw())), kTree);
        QTreeWidgetItem* account = node("rss.example.org");
        QVERIFY(FavoritesTree::IsSyncAccountFolder(account));
        QCOMPARE(tree()->syncAccountNode(), account);
        QVERIFY(!FavoritesTree::IsSyncAccountFolder(node("Tech")));
        // Rouille sits in the label Tech, not directly in the account's folder, so this covers a
        // deeper node as well.
        QVERIFY(FavoritesTree::InSyncAccount(node("Rouille")));
        QVERIFY(!FavoritesTree::InSyncAccount(node("Deuxième")));
        QCOMPARE(Drawn(account->icon(0)), Drawn(tamsik::Pictures::list(ListPicture::SyncAccount)));
        QCOMPARE(Drawn(node("Tech")->icon(0)), Drawn(tamsik::Pictures::list(ListPicture::Folder)));
        // Needed beside the two comparisons above, which would also hold if both kinds of folder
        // had the same picture.
        QVERIFY(Drawn(account->icon(0)) != Drawn(tamsik::Pictures::list(ListPicture::Folder)));
        // The server knows a subscription by its stream id, the tree by its key: Rouille is key 4
        // here and feed/12 there.
        QCOMPARE(tree()->tables().streamIds.Get("4"), std::optional<std::string>("feed/12"));
    }

    void itsSubscriptionsReadCountAndAreMarkedReadAsAnyFolders() {
        tree()->CountUnreadInBackground();
        QTRY_VERIFY_WITH_TIMEOUT(!tree()->countingInBackground(), kWait);
        // Each cache file has two unread items and the account has two subscriptions, Rouille and
        // Libre: 4. The whole tree has four subscriptions, hence 8 on the next line.
        QCOMPARE(node("rss.example.org")->text(0), QStringLiteral("rss.example.org (4)"));
        QCOMPARE(tree()->unreadTotal(), 8);
        m_window->click(node("Libre"));
        QCOMPARE(m_window->listedTitles(), QStringList({"Gardé un", "Gardé deux"}));

        // Libre is the current node after the click above; the right click moves the command to
        // the account's whole folder.
        m_window->rightClick(node("rss.example.org"));
        QAction* markAllRead = m_window->action(tamsik::command::kMarkAllRead);
        QVERIFY(markAllRead->isEnabled());
        markAllRead->trigger();
        // Marking goes on after trigger() returns, so the captions are read only once it has
        // ended.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->panes.markAllRead->isMarking(), kWait);

        const QStringList captions = Captions(tvw());
        // The account's 4 are gone from the root's 8, leaving 4: two each for Premier and
        // Deuxième, which must not be touched.
        QCOMPARE(captions, QStringList({"Favoris (4) *", "  Premier (2) *", "  rss.example.org", "    Tech",
                                        "      Rouille", "    Art", "    Libre", "  Dossier (2) *",
                                        "    Deuxième (2) *"}));
        // Marking read changes the count, not the content: both items are still listed.
        m_window->click(node("Rouille"));
        QCOMPARE(m_window->listedTitles(), QStringList({"Gardé un", "Gardé deux"}));
        QCOMPARE(FavoritesTree::NodeUnread(node("Rouille")), 0);
        QCOMPARE(Boxes(m_boxes->seen()), QString());
    }

    void updatingAllAsksForASyncInsteadOfFetchingTheAccountsAddresses() {
        QSignalSpy sync(updater(), &SubscriptionUpdater::syncRequested);
        QSignalSpy walkEnded(scheduler(), &UpdateScheduler::treeWalkEnded);

        QVERIFY(m_window->dispatch.dispatch(tamsik::command::kUpdateAll));
        // Shows that the walk is still going on, so that the wait below, which needs a new signal,
        // can't have missed its end.
        QVERIFY(scheduler()->isWalkingTree());
        QVERIFY(walkEnded.wait(kWait));

        QCOMPARE(Sorted(RequestedPaths(*m_server)), QStringList({"/deuxieme.xml", "/premier.xml"}));
        // The account has two subscriptions, yet one walk asks for one sync.
        QCOMPARE(sync.count(), 1);
        QCOMPARE(CachedItems(m_data->cacheFile("4")), QStringList({"Gardé un", "Gardé deux"}));

        // A folder's update, of the account's folder or of a label, asks the same.
        m_server->clearRequests();
        for (const char* folder : {"rss.example.org", "Tech"}) {
            // Taken before the call, so that the end of a walk counts even if it comes during
            // UpdateFolder.
            const qsizetype walks = walkEnded.count();
            QVERIFY(scheduler()->UpdateFolder(node(folder)));
            // With nothing to download, the walk may end before UpdateFolder returns.
            QTRY_COMPARE_WITH_TIMEOUT(walkEnded.count(), walks + 1, kWait);
        }
        // One from the update of everything and one for each of the two folders.
        QCOMPARE(sync.count(), 3);
        QVERIFY(m_server->requests().empty());
    }

    void refreshingTheAccountOrOneOfItsNodesAsksForASync_data() {
        // The toolbar and the pop-up have separate commands. The rows use both, on the account's
        // folder, on a label and on subscriptions at either depth.
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("command");
        QTest::newRow("the account's folder, toolbar") << "rss.example.org" << tamsik::command::kRefresh;
        QTest::newRow("a label, pop-up") << "Tech" << tamsik::command::kRefreshNode;
        QTest::newRow("a subscription, toolbar") << "Libre" << tamsik::command::kRefresh;
        QTest::newRow("a subscription in a label, pop-up") << "Rouille" << tamsik::command::kRefreshNode;
    }

    void refreshingTheAccountOrOneOfItsNodesAsksForASync() {
        QFETCH(QString, selected);
        QFETCH(QString, command);
        QSignalSpy sync(updater(), &SubscriptionUpdater::syncRequested);
        QSignalSpy ended(updater(), &SubscriptionUpdater::updateEnded);
        m_window->rightClick(node(selected));
        // The converted bytes live until the end of this statement, which is long enough for the
        // lookup by name.
        QAction* refresh = m_window->action(command.toLatin1().constData());
        QVERIFY(refresh->isEnabled());

        refresh->trigger();

        // Checked without waiting: the sync is asked for before trigger() returns.
        QCOMPARE(sync.count(), 1);
        QVERIFY(!updater()->isUpdating());
        QVERIFY(!scheduler()->isWalkingTree());
        // Anything fetched would have ended by the time the other subscription's update ends.
        QVERIFY(m_window->update(QStringLiteral("Premier")));
        QCOMPARE(RequestedPaths(*m_server), QStringList{"/premier.xml"});
        // The one end is that of Premier's own update; asking for a sync doesn't count as an
        // update that ends.
        QCOMPARE(ended.count(), 1);
    }

    void thePeriodicCheckAsksForASyncOncePerIntervalOfTheAccountsSubscriptions() {
        QSignalSpy sync(updater(), &SubscriptionUpdater::syncRequested);
        QSignalSpy checkEnded(scheduler(), &UpdateScheduler::periodicCheckEnded);

        // Sets off the timer's signal by name, so the check runs at once instead of after the
        // timer's interval.
        QVERIFY(QMetaObject::invokeMethod(scheduler()->timUpdate(), "timeout"));
        QVERIFY(checkEnded.wait(kWait));

        QCOMPARE(Sorted(RequestedPaths(*m_server)), QStringList({"/deuxieme.xml", "/premier.xml"}));
        QCOMPARE(sync.count(), 1);

        // The sync asked for counts as their update: the next check finds nothing due.
        m_server->clearRequests();
        QVERIFY(QMetaObject::invokeMethod(scheduler()->timUpdate(), "timeout"));
        // With nothing due, the check may end before invokeMethod returns. Waiting for a total of
        // 2 works in either case, where waiting for a new signal could time out.
        QTRY_COMPARE_WITH_TIMEOUT(checkEnded.count(), 2, kWait);
        QCOMPARE(sync.count(), 1);
        QVERIFY(m_server->requests().empty());
    }

    void aDragAcrossTheAccountsFolderIsRefused_data() {
        // The rows cross the boundary in both directions, and aim at subscriptions as well as
        // folders, since a drop next to a node can change its folder too.
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::newRow("out of the account, next to a subscription") << "Libre"
                                                                    << "Premier";
        QTest::newRow("out of a label, into a folder") << "Rouille"
                                                       << "Dossier";
        QTest::newRow("into the account's folder") << "Premier"
                                                   << "rss.example.org";
        QTest::newRow("into a label") << "Deuxième"
                                      << "Tech";
        QTest::newRow("next to an account's subscription") << "Premier"
                                                           << "Libre";
    }

    void aDragAcrossTheAccountsFolderIsRefused() {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QSignalSpy moved(tree(), &SubscriptionTree::accountSubscriptionMoved);
        // Kept as bytes, so that even a rewrite of the file with other formatting would be
        // noticed.
        const QByteArray before = ReadFile(m_data->feedsXml());

        Drop(node(dragged), target.isEmpty() ? nullptr : node(target));

        // The warning may appear only after the drop has been handled, so the test waits for it
        // before it checks that nothing moved.
        QTRY_COMPARE_WITH_TIMEOUT(Boxes(m_boxes->seen()), kBoundary, kWait);
        QCOMPARE(m_data->Unhosted(TreeLines(tvw())), kTree);
        QCOMPARE(ReadFile(m_data->feedsXml()), before);
        QCOMPARE(moved.count(), 0);
    }

    void aDragBetweenTheAccountsLabelsMovesItAndIsReported_data() {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("tree");
        // What the signal should carry: the subscription's key, the label it left and the label it
        // entered, with a null string where that is the account's folder itself. Rouille, for
        // example, gives 4 and Tech.
        QTest::addColumn<QVariantList>("reported");
        QTest::newRow("into a label")
            << "Libre"
            << "Art"
            << QStringList({"  rss.example.org #sync folder open", "    Tech #3 folder open",
                            "      Rouille #4 feed http://SERVEUR/rouille.xml", "    Art #6 folder closed",
                            "      Libre #5 feed http://SERVEUR/libre.xml"})
            << QVariantList({QString("5"), QString(), QString("Art")});
        QTest::newRow("from a label to the account's folder")
            << "Rouille"
            << "rss.example.org"
            << QStringList({"  rss.example.org #sync folder open", "    Tech #3 folder open",
                            "    Art #6 folder closed", "    Libre #5 feed http://SERVEUR/libre.xml",
                            "    Rouille #4 feed http://SERVEUR/rouille.xml"})
            << QVariantList({QString("4"), QString("Tech"), QString()});
    }

    void aDragBetweenTheAccountsLabelsMovesItAndIsReported() {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(QStringList, tree);
        QFETCH(QVariantList, reported);
        // QFETCH declares a local variable named tree, which hides the method; hence this-> here
        // and below.
        QSignalSpy moved(this->tree(), &SubscriptionTree::accountSubscriptionMoved);

        Drop(node(dragged), node(target));

        QTRY_COMPARE_WITH_TIMEOUT(moved.count(), 1, kWait);
        const QList<QVariant> arguments = moved.first();
        QCOMPARE(QString::fromStdString(arguments.at(0).value<std::string>()), reported.at(0).toString());
        QCOMPARE(arguments.at(1).toString(), reported.at(1).toString());
        QCOMPARE(arguments.at(2).toString(), reported.at(2).toString());
        // Skips the root and Premier, then takes the account's folder and its four nodes. A move
        // changes their order and depth but not their number.
        QCOMPARE(m_data->Unhosted(TreeLines(tvw())).mid(2, 5), tree);
        // The file holds what the tree shows: the tree built from it again is the same.
        const QStringList shown = Structure(TreeLines(tvw()));
        this->tree()->LoadTree();
        QCOMPARE(Structure(TreeLines(tvw())), shown);
        // A move inside the account is allowed and brings no warning, unlike one across its
        // boundary.
        QCOMPARE(Boxes(m_boxes->seen()), QString());
    }

    void aNewFolderInTheAccountIsALabelOfItsFolder() {
        QSignalSpy added(tree(), &SubscriptionTree::accountLabelAdded);
        for (const char* name : {"Science", "Tech"}) {
            // The current node is a subscription inside Tech, yet the new label must land directly
            // in the account's folder: labels don't nest.
            tvw()->setCurrentItem(node("Rouille"));
            // Has to be in place before the command is dispatched, because the dialog is answered
            // while the command runs.
            DialogAnswerer<QInputDialog> answer({[name](QInputDialog& dialog) {
                dialog.setTextValue(QString::fromUtf8(name));
                dialog.accept();
            }});
            // True for the refused name too: it says that the command was carried out, not that a
            // folder was made.
            QVERIFY(m_window->dispatch.dispatch(tamsik::command::kNewFolder));
        }

        // Only Science is reported. The second name, Tech, exists already and brings the warning
        // instead.
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.first().at(0).toString(), QStringLiteral("Science"));
        QCOMPARE(
            Boxes(m_boxes->seen()),
            QStringLiteral("Avertissement | Le compte de synchronisation a déjà un dossier « Tech ». | 2"));
        QCOMPARE(node("Science")->parent(), node("rss.example.org"));
        // The highest key in the fixture is 7, so the new label gets 8. It is written last, just
        // before the closing tag.
        QVERIFY(QString::fromUtf8(ReadFile(m_data->feedsXml()))
                    .contains("<dir name=\"Science\" key=\"8\" visible=\"1\"/>\n  </syncdir>"));
    }

    // A subscription or folder made anywhere but by the account's server goes to the top level.
    void whatTheImportPutsIntoTheAccountsFolderGoesToTheTopLevel() {
        tamsik::FeedDocument document;
        QCOMPARE(document.load(tamsik::ToPath(Fixture("rss20_read_and_deleted.xml"))),
                 tamsik::FeedLoad::Loaded);

        // Both calls name a place inside the account, a label here and a subscription below, and
        // both results must end up outside it.
        tree()->AddFeedInto(node("Tech"), document, QStringLiteral("http://marque.example/rss.xml"));
        QTreeWidgetItem* folder = tree()->AddFolder(node("Libre"), QStringLiteral("Importé"));

        QVERIFY(folder != nullptr);
        const QStringList lines = m_data->Unhosted(TreeLines(tvw()));
        QCOMPARE(lines.mid(0, kTree.size()), kTree);
        // The new nodes follow the untouched nine lines at the top level, with the next free keys
        // 8 and 9 in the order they were made.
        QCOMPARE(lines.mid(kTree.size()), QStringList({"  Marqué #8 feed http://marque.example/rss.xml",
                                                       "  Importé #9 folder closed"}));
        // Unlike a drag by the user, this redirection is silent.
        QCOMPARE(Boxes(m_boxes->seen()), QString());
    }

    void whatTheUserDeletesInTheAccountIsReported() {
        QSignalSpy subscriptionDeleted(tree(), &SubscriptionTree::accountSubscriptionDeleted);
        QSignalSpy labelDeleted(tree(), &SubscriptionTree::accountLabelDeleted);
        QSignalSpy folderDeleted(tree(), &SubscriptionTree::accountFolderDeleted);

        tree()->DeleteNode(node("Libre"));
        // Tech still holds Rouille, so this one deletion reports a label and a subscription.
        // Deuxième, deleted last, lies outside the account and reports nothing.
        tree()->DeleteNode(node("Tech"));
        tree()->DeleteNode(node("Art"));
        tree()->DeleteNode(node("Deuxième"));

        QStringList streams;
        for (const QList<QVariant>& arguments : subscriptionDeleted) {
            streams << QString::fromStdString(arguments.at(0).value<std::string>());
        }
        // Libre's stream comes first, then Rouille's, which went with its label.
        QCOMPARE(streams, QStringList({"feed/13", "feed/12"}));
        QCOMPARE(labelDeleted.count(), 2);
        QCOMPARE(labelDeleted.at(0).at(0).toString(), QStringLiteral("Tech"));
        QCOMPARE(labelDeleted.at(1).at(0).toString(), QStringLiteral("Art"));
        QVERIFY(!QFile::exists(m_data->cacheFile("4")));
        QCOMPARE(folderDeleted.count(), 0);

        tree()->DeleteNode(node("rss.example.org"));
        QCOMPARE(folderDeleted.count(), 1);
        QVERIFY(!QString::fromUtf8(ReadFile(m_data->feedsXml())).contains("syncdir"));
        // One box for each of the five DeleteNode calls, and none extra for what a folder
        // contained.
        QCOMPARE(m_boxes->seen().size(), 5);
    }

    void theEngineMatchesTheServersListsKeepingKeysAndReportingNothingBack() {
        // A QSignalSpy can be neither copied nor moved, so the vector holds pointers. The spy on
        // accountFolderDeleted must stay last: it is read through back() at the end.
        std::vector<std::unique_ptr<QSignalSpy>> userSignals;
        userSignals.push_back(
            std::make_unique<QSignalSpy>(tree(), &SubscriptionTree::accountSubscriptionMoved));
        userSignals.push_back(
            std::make_unique<QSignalSpy>(tree(), &SubscriptionTree::accountSubscriptionDeleted));
        userSignals.push_back(std::make_unique<QSignalSpy>(tree(), &SubscriptionTree::accountLabelAdded));
        userSignals.push_back(std::make_unique<QSignalSpy>(tree(), &SubscriptionTree::accountLabelDeleted));
        userSignals.push_back(std::make_unique<QSignalSpy>(tree(), &SubscriptionTree::accountFolderDeleted));
        QSignalSpy sync(updater(), &SubscriptionUpdater::syncRequested);
        AccountFolder account(*tree());
        // An account's folder exists already, so it is returned as it is and the other name is
        // ignored.
        QCOMPARE(account.Create(QStringLiteral("autre.example")), node("rss.example.org"));

        // Against the starting tree this adds the label Science and drops Art, gives feed/12 a new
        // name, address and label, removes feed/13 by leaving it out, and adds feed/20 with no
        // label.
        QVERIFY(account.Match({"Tech", "Science"},
                              {{"feed/12", "Rouille 2", "http://rust.example/atom", "Science"},
                               {"feed/20", "Vingt & un", "http://vingt.example/rss", ""}}));

        // Rouille keeps key 4 through its changes, while Science takes 8 and the new subscription
        // 9. The ampersand checks that a name survives being written to XML and read back.
        const QStringList expected{
            "Favoris #root root open",
            "  Premier #1 feed http://SERVEUR/premier.xml",
            "  rss.example.org #sync folder open",
            "    Tech #3 folder open",
            "    Science #8 folder closed",
            "      Rouille 2 #4 feed http://rust.example/atom",
            "    Vingt & un #9 feed http://vingt.example/rss",
            "  Dossier #2 folder open",
            "    Deuxième #7 feed http://SERVEUR/deuxieme.xml",
        };
        QCOMPARE(m_data->Unhosted(TreeLines(tvw())), expected);
        // The cache file is named after the key, so the articles stay with the renamed
        // subscription. Libre's file goes with it.
        QCOMPARE(CachedItems(m_data->cacheFile("4")), QStringList({"Gardé un", "Gardé deux"}));
        QVERIFY(!QFile::exists(m_data->cacheFile("5")));
        QCOMPARE(account.KeyOfStream("feed/20"), std::optional<std::string>("9"));
        QCOMPARE(account.StreamOfKey("4"), std::optional<std::string>("feed/12"));
        // Key 1 is Premier, outside the account, and feed/13 was removed just now: both lookups
        // come back empty.
        QCOMPARE(account.StreamOfKey("1"), std::nullopt);
        QCOMPARE(account.KeyOfStream("feed/13"), std::nullopt);
        QCOMPARE(account.Subscriptions().size(), std::size_t{2});
        QCOMPARE(account.Subscriptions().front().subscription.label, std::string("Science"));
        // The same lists again must succeed and change nothing, neither duplicating nodes nor
        // handing out new keys.
        QVERIFY(account.Match({"Tech", "Science"},
                              {{"feed/12", "Rouille 2", "http://rust.example/atom", "Science"},
                               {"feed/20", "Vingt & un", "http://vingt.example/rss", ""}}));
        QCOMPARE(m_data->Unhosted(TreeLines(tvw())), expected);

        // A new subscription shows its empty cache file until the sync fills it.
        m_window->click(node("Vingt & un"));
        QCOMPARE(m_window->listedTitles(), QStringList());
        QCOMPARE(Boxes(m_boxes->seen()), QString());

        // feeds.xml holds it all: the tree and the stream ids come back from it.
        tree()->LoadTree();
        QCOMPARE(Structure(m_data->Unhosted(TreeLines(tvw()))), Structure(expected));
        QCOMPARE(tree()->tables().streamIds.Get("9"), std::optional<std::string>("feed/20"));
        // None of the changes so far came from the user, so none may be reported; otherwise the
        // server would be told of its own changes.
        for (const std::unique_ptr<QSignalSpy>& spy : userSignals) {
            QCOMPARE(spy->count(), 0);
        }
        QCOMPARE(sync.count(), 0);

        QVERIFY(account.Remove());
        QCOMPARE(account.folderNode(), nullptr);
        // Removing the account deletes the cache files of its subscriptions, 4 and 9, but not
        // Premier's.
        QVERIFY(!QFile::exists(m_data->cacheFile("4")));
        QVERIFY(!QFile::exists(m_data->cacheFile("9")));
        QVERIFY(QFile::exists(m_data->cacheFile("1")));
        QVERIFY(!QString::fromUtf8(ReadFile(m_data->feedsXml())).contains("syncdir"));
        QCOMPARE(userSignals.back()->count(), 0);

        // With no account's folder left, the name does count this time, and the folder is added at
        // the end of the tree.
        QTreeWidgetItem* created = account.Create(QStringLiteral("autre.example"));
        QVERIFY(created != nullptr);
        // A new account shows its labels at once.
        QCOMPARE(TreeLines(tvw()).last(), QStringLiteral("  autre.example #sync folder open"));
        QVERIFY(QString::fromUtf8(ReadFile(m_data->feedsXml()))
                    .contains("<syncdir name=\"autre.example\" visible=\"1\"/>"));
    }

private:
    // A drag of `dragged` dropped in the lower half of `target` (null: empty space below the
    // tree), as the user makes it.
    void Drop(QTreeWidgetItem* dragged, QTreeWidgetItem* target) const {
        // Sends the events straight to the viewport, with no real drag running. Unlike click(), it
        // doesn't scroll, so both nodes must be in view.
        QWidget* viewport = tvw()->viewport();
        const QRect from = tvw()->visualItemRect(dragged);
        // The click selects the node first, as it would be when a real drag starts.
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from.center());
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, from.center());
        // mimeData() hands over a new object that the caller must delete. It has to outlive the
        // three events, which only point to it.
        std::unique_ptr<QMimeData> data(tvw()->model()->mimeData({tvw()->indexFromItem(dragged)}));
        QPoint at(viewport->width() / 2, viewport->height() - 2);
        if (target != nullptr) {
            // Measured after the click, in case that scrolled the tree. For a row from y = 40 with
            // height 20, bottom() is 59 and the drop is at 58.
            const QRect rect = tvw()->visualItemRect(target);
            at = QPoint(rect.center().x(), rect.bottom() - 1);
        }
        // Enter, move and drop come in the order a real drag brings them, all at the same point.
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        // Runs what the drop has queued. Effects that come later still are left to the callers'
        // waits.
        QCoreApplication::processEvents();
    }

    // Names are UTF-8 because of the accents. The result is null if no node has the name or
    // several do.
    QTreeWidgetItem* node(const char* name) const { return m_window->node(QString::fromUtf8(name)); }
    QTreeWidgetItem* node(const QString& name) const { return m_window->node(name); }
    SubscriptionTree* tree() const { return m_window->tree; }
    tamsik::FavoritesTree* tvw() const { return m_window->tvw(); }
    SubscriptionUpdater* updater() const { return m_window->updater; }
    UpdateScheduler* scheduler() const { return m_window->scheduler; }

    // Declared in the order init() fills them, as later ones depend on earlier ones.
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<ScriptedFeeds> m_feeds;
    std::unique_ptr<AccountData> m_data;
    std::unique_ptr<UpdateWindow> m_window;
    std::unique_ptr<MessageBoxAnswerer> m_boxes;
};

// Supplies main() with an application object and runs the private slots as tests. The .moc include
// below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(SyncAccountTest)
#include "SyncAccountTest.moc"
