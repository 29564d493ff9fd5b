/*
 * Runs the updater and its scheduler in a real window against loopback HTTP servers whose answers
 * can be held back until a test releases them. Each test describes its subscriptions as a list of
 * Feed; Start turns that list into a feeds file, cached items, scripted answers and a window, in
 * that order. A test then starts an update, waits until a known number of requests is open or of
 * downloads has ended, checks that state, and calls ReleaseAll to let the rest finish. What counts
 * as correct is read from the signals, the status text, the cache files, the requests the servers
 * saw and the temporary files left behind.
 */
#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QMetaObject>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "UpdateWindow.h"
#include "support/core/GeneralDate.h"
#include "support/core/modTimeZone.h"
#include "support/ui/MessageBoxAnswerer.h"

using tamsik::SubscriptionUpdater;
using tamsik::UpdateScheduler;
using tamsik::test::CachedItems;
using tamsik::test::DataDirectory;
using tamsik::test::FeedAnswer;
using tamsik::test::Held;
using tamsik::test::KindOf;
using tamsik::test::LoopbackHttpServer;
using tamsik::test::OpenRequests;
using tamsik::test::ScriptedFeeds;
using tamsik::test::UpdateWindow;

namespace {

// Milliseconds. This is an upper limit for the waits that should succeed; they return as soon as
// their condition holds, so a large value costs time only when a test fails.
constexpr int kWait = 30'000;
// The servers' loopback addresses; "localhost" is 127.0.0.1 under another host name.
const std::vector<std::string> kAddresses{"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"};
// kFixtures, kNewItems and kTitles are parallel and indexed by a feed's position modulo 3, so an
// entry added or changed in one must be matched in the others and in the modulus.
const char* const kFixtures[] = {"update_two_new_items.xml", "update_three_new_items.xml",
                                 "update_one_new_item.xml"};
const int kNewItems[] = {2, 3, 1};
const char* const kTitles[] = {"Nouvelles fraîches", "Trois de plus", "Un seul de plus"};
// What a cache file lists before any merge. Finding exactly these two titles later shows that
// nothing was merged into that subscription.
const QStringList kCachedTitles{"Gardé un", "Gardé deux"};

// One subscription of a test's tree: "Flux N" with key N, from 1 in tree order, fetched as
// /fN.xml from `host`. Its answer is kFixtures[(N - 1) % 3]: N new items, N from 2, 3, 1 in turn.
struct Feed {
    std::string host;
    // A held feed's request stays open on its server until ReleaseAll, which is how a test freezes
    // an update half way.
    bool held = false;
    // In the folder "Dossier", which holds the subscriptions marked so, where the first one is.
    bool inFolder = false;
};

std::vector<Feed> OnHosts(std::initializer_list<std::pair<const char*, int>> counts, bool held) {
    std::vector<Feed> feeds;
    for (const auto& [host, count] : counts) {
        for (int i = 0; i < count; ++i) {
            feeds.push_back({host, held, false});
        }
    }
    return feeds;
}

// Indexes are zero-based throughout the tests, while names, keys and paths start at 1: index 0 is
// "Flux 1", key "1" and "/f1.xml".
QString Name(std::size_t index) {
    return QStringLiteral("Flux %1").arg(index + 1);
}

QString Key(std::size_t index) {
    return QString::number(index + 1);
}

// The status text after a merge. Index 4 gives "Mise à jour de Flux 5 terminée (3 nouveaux
// messages)", since 4 % 3 is 1 and kNewItems[1] is 3.
QString Done(std::size_t index) {
    return QStringLiteral("Mise à jour de %1 terminée (%2 nouveaux messages)")
        .arg(Name(index))
        .arg(kNewItems[index % 3]);
}

// The status text when a download's turn comes but its subscription has been deleted: the update
// still ends, with a count of 0.
QString Dropped(std::size_t index) {
    return QStringLiteral("Mise à jour de %1 terminée (0 nouveaux messages)").arg(Name(index));
}

// Triggers the timer's signal by name, so that what is connected to it runs now instead of after
// the interval. The timer itself is neither started nor stopped by this.
void Fire(QTimer* timer) {
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}

} // namespace

// Lets QTest store the feed lists in its data tables and QFETCH read them back. The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(std::vector<Feed>)

// The update of many subscriptions against real HTTP servers on three loopback addresses and
// under two host names for one of them: downloads side by side within six at once and two per
// host, merged one at a time in tree order whatever order they end in, and what deleting a
// subscription or stopping at shutdown does to the downloads under way.
class ParallelUpdatesTest : public QObject {
    Q_OBJECT

private slots:
    // A proxy set on the machine could otherwise take the requests meant for the loopback servers.
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

    // Gives every test row new servers and counters, so requests and maxima from an earlier row
    // cannot leak in. The one m_open is shared by all the servers, which makes its figures totals
    // across them.
    void init() {
        m_open = std::make_shared<OpenRequests>();
        for (const std::string& address : kAddresses) {
            auto server = std::make_unique<LoopbackHttpServer>(address);
            QVERIFY2(server->isListening(), address.c_str());
            // The feeds object is built on a reference to the server. Moving the unique_ptr into
            // the map afterwards leaves the server where it is, so that reference stays good.
            auto feeds = std::make_unique<ScriptedFeeds>(*server);
            feeds->countIn(m_open);
            m_servers[address] = std::move(server);
            m_feeds[address] = std::move(feeds);
        }
    }

    // Takes things down in reverse order of their use: the window before the directory it works
    // in, and the scripted feeds before the servers they were built on. It also runs after a
    // failed test.
    void cleanup() {
        m_window.reset();
        m_data.reset();
        m_feeds.clear();
        m_servers.clear();
        m_open.reset();
    }

    // The expected number is the sum over the hosts of min(2, feeds on that host), capped at 6.
    // Three hosts with four feeds each give 2 + 2 + 2 = 6; five hosts with three each would give
    // 10 and are cut to 6.
    void theDownloadsRunSixAtOnceAndTwoPerHost_data() {
        QTest::addColumn<std::vector<Feed>>("feeds");
        QTest::addColumn<int>("most");
        QTest::newRow("three hosts, four feeds each")
            << OnHosts({{"127.0.0.1", 4}, {"localhost", 4}, {"127.0.0.2", 4}}, true) << 6;
        QTest::newRow("one host") << OnHosts({{"127.0.0.1", 5}}, true) << 2;
        QTest::newRow("five hosts: six at once")
            << OnHosts(
                   {{"127.0.0.1", 3}, {"localhost", 3}, {"127.0.0.2", 3}, {"127.0.0.3", 3}, {"127.0.0.4", 3}},
                   true)
            << 6;
        // The three spellings count as one host, so two of the six feeds may load at once. Limits
        // that told upper from lower case would allow all six.
        QTest::newRow("one host name in two cases")
            << OnHosts({{"localhost", 2}, {"LocalHost", 2}, {"LOCALHOST", 2}}, true) << 2;
        // Stays below both limits: four hosts with one feed each must all be open together,
        // without one waiting for another.
        QTest::newRow("one feed per host, one host after the other")
            << OnHosts({{"127.0.0.1", 1}, {"localhost", 1}, {"127.0.0.2", 1}, {"127.0.0.3", 1}}, true) << 4;
    }

    void theDownloadsRunSixAtOnceAndTwoPerHost() {
        QFETCH(std::vector<Feed>, feeds);
        QFETCH(int, most);
        Start(feeds);
        QSignalSpy walkEnded(m_window->scheduler, &UpdateScheduler::treeWalkEnded);
        QStringList states;
        // Records the status text at the moment each update ends. The text carries the feed's name
        // and its count, so the list shows both the order and the result of the merges.
        connect(m_window->updater, &SubscriptionUpdater::updateEnded, this,
                [&](const QString&, int) { states << m_window->state(); });

        QVERIFY(m_window->scheduler->UpdateAll());

        // Every answer held: as many as the limits allow are open, and the rest wait.
        QTRY_COMPARE_WITH_TIMEOUT(m_open->now(), static_cast<std::size_t>(most), kWait);
        // Counts the tree nodes shown as updating. It must match the open requests, so a feed
        // still waiting for a free place is not shown as if it were loading.
        int updating = 0;
        for (std::size_t i = 0; i < feeds.size(); ++i) {
            updating += KindOf(m_window->node(Name(i))) == "updating" ? 1 : 0;
        }
        QCOMPARE(updating, most);
        ReleaseAll();
        // wait() only notices a signal emitted after it is called, so it follows the release
        // directly, with no other waiting in between.
        QVERIFY(walkEnded.wait(kWait));

        // These are the highest figures of the whole run, not those of this moment, so they also
        // cover the downloads that started as earlier ones finished.
        QCOMPARE(m_open->most(), static_cast<std::size_t>(most));
        for (const auto& [host, mostOnHost] : m_open->mostOnEachHost()) {
            QVERIFY2(mostOnHost <= 2, host.c_str());
        }
        QStringList expected;
        for (std::size_t i = 0; i < feeds.size(); ++i) {
            expected << Done(i);
            QCOMPARE(RequestsFor(i), std::size_t{1});
            QCOMPARE(KindOf(m_window->node(Name(i))), "feed");
        }
        QCOMPARE(states, expected);
        QCOMPARE(DownloadFilesLeft(), QStringList());
    }

    void theUpdatesEndInTreeOrderWhateverOrderTheDownloadsEndIn_data() {
        QTest::addColumn<int>("held");
        QTest::newRow("the first one answers last") << 0;
        QTest::newRow("the second one answers last") << 1;
        QTest::newRow("the last one answers last") << 3;
    }

    void theUpdatesEndInTreeOrderWhateverOrderTheDownloadsEndIn() {
        QFETCH(int, held);
        // No host has more than two feeds, so all four downloads start at once and the held one
        // keeps none of the others from ending. Flux 1 and Flux 4 share a host.
        std::vector<Feed> feeds{{"127.0.0.1"}, {"localhost"}, {"127.0.0.2"}, {"127.0.0.1"}};
        feeds[static_cast<std::size_t>(held)].held = true;
        Start(feeds);
        QSignalSpy walkEnded(m_window->scheduler, &UpdateScheduler::treeWalkEnded);
        QSignalSpy announced(m_window->updater, &SubscriptionUpdater::newItemsAnnounced);
        QStringList states;
        connect(m_window->updater, &SubscriptionUpdater::updateEnded, this,
                [&](const QString& key, int) { states << key + QStringLiteral(": ") + m_window->state(); });

        QVERIFY(m_window->scheduler->UpdateAll());

        // The ones before the held one are done; the downloads after it have ended and wait in
        // their files for its turn.
        QStringList expected;
        for (std::size_t i = 0; i < feeds.size(); ++i) {
            if (static_cast<int>(i) < held) {
                expected << Key(i) + QStringLiteral(": ") + Done(i);
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(states, expected, kWait);
        // With held = 1, Flux 1 is already merged, Flux 2 is open, and 4 - 1 - 1 = 2 downloads lie
        // waiting. With held = 3 none are left to wait.
        QTRY_COMPARE_WITH_TIMEOUT(WaitingDownloads().size(),
                                  feeds.size() - 1 - static_cast<std::size_t>(held), kWait);
        // Compared again now that the later downloads have ended: none of them may have been
        // merged ahead of its turn.
        QCOMPARE(states, expected);
        QVERIFY(m_window->scheduler->isWalkingTree());
        // The held one is in touch with its server; the ones waiting for their turn are not.
        for (std::size_t i = static_cast<std::size_t>(held); i < feeds.size(); ++i) {
            QCOMPARE(KindOf(m_window->node(Name(i))), static_cast<int>(i) == held ? "updating" : "feed");
            QCOMPARE(CachedItems(m_data->cacheFile(Key(i))), kCachedTitles);
        }
        ReleaseAll();
        QVERIFY(walkEnded.wait(kWait));

        expected.clear();
        QStringList announcements;
        for (std::size_t i = 0; i < feeds.size(); ++i) {
            expected << Key(i) + QStringLiteral(": ") + Done(i);
            announcements << QStringLiteral("%1: %2").arg(kTitles[i % 3]).arg(kNewItems[i % 3]);
            // New items are added to the two cached ones, so the four files end with 4, 5, 3 and 4
            // items.
            QCOMPARE(CachedItems(m_data->cacheFile(Key(i))).size(), kCachedTitles.size() + kNewItems[i % 3]);
        }
        QCOMPARE(states, expected);
        QStringList heard;
        for (const QList<QVariant>& arguments : announced) {
            heard << QStringLiteral("%1: %2").arg(arguments.at(0).toString()).arg(arguments.at(1).toInt());
        }
        QCOMPARE(heard, announcements);
        QCOMPARE(DownloadFilesLeft(), QStringList());
        QVERIFY(m_window->action("actualiser")->isEnabled());
    }

    void aSubscriptionDeletedMeanwhileIsNeitherMergedNorBroughtBack_data() {
        QTest::addColumn<std::vector<Feed>>("feeds");
        QTest::addColumn<int>("deleted");
        // True when the subscription's request has been made by the time of the deletion, whether
        // or not the download has ended.
        QTest::addColumn<bool>("downloaded");
        // Shown as being updated, a subscription cannot be deleted by itself; its folder can.
        QTest::addColumn<bool>("withItsFolder");
        // Flux 3 waits behind the two held downloads its host allows at once.
        QTest::newRow("before its download started")
            << std::vector<Feed>{{"127.0.0.1", true}, {"127.0.0.1", true}, {"127.0.0.1"}, {"127.0.0.2"}} << 2
            << false << false;
        QTest::newRow("while its download runs")
            << std::vector<Feed>{{"127.0.0.1", true}, {"127.0.0.2", true}, {"localhost"}} << 1 << true
            << true;
        QTest::newRow("its download ended, waiting for its turn")
            << std::vector<Feed>{{"127.0.0.1", true}, {"127.0.0.2"}, {"localhost"}} << 1 << true << false;
        QTest::newRow("its download ended, with its folder")
            << std::vector<Feed>{{"127.0.0.1", true}, {"127.0.0.2"}, {"localhost"}} << 1 << true << true;
    }

    void aSubscriptionDeletedMeanwhileIsNeitherMergedNorBroughtBack() {
        QFETCH(std::vector<Feed>, feeds);
        QFETCH(int, deleted);
        QFETCH(bool, downloaded);
        QFETCH(bool, withItsFolder);
        const auto index = static_cast<std::size_t>(deleted);
        // The deleted subscription is alone in the folder, so deleting "Dossier" removes that one
        // subscription and no other.
        feeds[index].inFolder = true;
        Start(feeds);
        QSignalSpy walkEnded(m_window->scheduler, &UpdateScheduler::treeWalkEnded);
        QStringList states;
        connect(m_window->updater, &SubscriptionUpdater::updateEnded, this,
                [&](const QString& key, int) { states << key + QStringLiteral(": ") + m_window->state(); });
        QVERIFY(m_window->scheduler->UpdateAll());
        const auto heldCount = static_cast<std::size_t>(
            std::count_if(feeds.begin(), feeds.end(), [](const Feed& feed) { return feed.held; }));
        QTRY_COMPARE_WITH_TIMEOUT(m_open->now(), heldCount, kWait);
        // The downloads that were not held have ended and wait for the first one's turn.
        QTRY_COMPARE_WITH_TIMEOUT(WaitingDownloads().size(), feeds.size() - heldCount - (downloaded ? 0 : 1),
                                  kWait);
        QCOMPARE(RequestsFor(index), downloaded ? std::size_t{1} : std::size_t{0});
        {
            // Has to exist before DeleteNode is called, because it answers the confirmation box
            // with Yes. The block ends its life once its record has been checked.
            const tamsik::test::MessageBoxAnswerer yes(QMessageBox::Yes);
            m_window->tree->DeleteNode(
                m_window->node(withItsFolder ? QStringLiteral("Dossier") : Name(index)));
            QCOMPARE(yes.seen().size(), 1);
            QCOMPARE(yes.seen().front().title, withItsFolder ? QStringLiteral("Supprimer dossier")
                                                             : QStringLiteral("Supprimer abonnement"));
        }
        QVERIFY(m_window->node(Name(index)) == nullptr);
        ReleaseAll();
        QVERIFY(walkEnded.wait(kWait));

        // A subscription deleted before its request was made gets no entry at all: no update of it
        // starts, so none ends.
        QStringList expected;
        for (std::size_t i = 0; i < feeds.size(); ++i) {
            if (i != index) {
                expected << Key(i) + QStringLiteral(": ") + Done(i);
                QCOMPARE(CachedItems(m_data->cacheFile(Key(i))).size(),
                         kCachedTitles.size() + kNewItems[i % 3]);
            } else if (downloaded) {
                // As a single update does: its turn comes, and what it brought is dropped.
                expected << Key(i) + QStringLiteral(": ") + Dropped(i);
            }
        }
        QCOMPARE(states, expected);
        // Checked again after the walk, when places on its host have become free: the deleted
        // subscription must still not be requested.
        QCOMPARE(RequestsFor(index), downloaded ? std::size_t{1} : std::size_t{0});
        // Neither the cache file nor the update date may come back when the dropped download has
        // its turn.
        QVERIFY(!QFile::exists(m_data->cacheFile(Key(index))));
        QVERIFY(!m_window->tree->tables().updatedate.Contains(Key(index).toStdString()));
        QCOMPARE(DownloadFilesLeft(), QStringList());
    }

    // Shown while its download waits for its turn, the subscription's list is refilled by its merge.
    void aSubscriptionShownMeanwhileIsListedAsMerged() {
        // Flux 4 is the one shown. Being last in the tree, it is also the last one merged, so its
        // text is what the status shows at the end.
        Start({{"127.0.0.1", true}, {"127.0.0.2"}, {"localhost"}, {"127.0.0.2"}});
        QSignalSpy walkEnded(m_window->scheduler, &UpdateScheduler::treeWalkEnded);
        QVERIFY(m_window->scheduler->UpdateAll());
        QTRY_COMPARE_WITH_TIMEOUT(WaitingDownloads().size(), std::size_t{3}, kWait);

        m_window->click(m_window->node(Name(3)));
        QCOMPARE(m_window->listedTitles(), kCachedTitles);
        ReleaseAll();
        QVERIFY(walkEnded.wait(kWait));

        // The new items stand ahead of the cached ones. Index 3 uses the first fixture again (3 %
        // 3 is 0), hence two of them.
        const QStringList merged{"Nouveau un", "Nouveau deux", "Gardé un", "Gardé deux"};
        QCOMPARE(CachedItems(m_data->cacheFile(Key(3))), merged);
        QCOMPARE(m_window->listedTitles(), merged);
        QCOMPARE(m_window->state(), Done(3));
    }

    void stoppingAtShutdownDropsEveryDownloadUnderWay() {
        // Flux 2 answers at once and waits for Flux 1's turn; the others are held.
        std::vector<Feed> feeds = OnHosts({{"127.0.0.1", 3}, {"localhost", 3}, {"127.0.0.2", 3}}, true);
        feeds[1].held = false;
        Start(feeds);
        QSignalSpy ended(m_window->updater, &SubscriptionUpdater::updateEnded);
        QVERIFY(m_window->scheduler->UpdateAll());
        // Makes sure that stopping meets both kinds of download: one that has ended and waits in
        // its file, and five whose requests are still open.
        QTRY_COMPARE_WITH_TIMEOUT(WaitingDownloads().size(), std::size_t{1}, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(m_open->now(), std::size_t{5}, kWait);
        QVERIFY(m_window->updater->isUpdating());

        // The scheduler is stopped before the updater. The checks below follow without any
        // waiting, so both calls must have taken full effect when they return.
        m_window->scheduler->Stop();
        m_window->updater->Stop();

        QVERIFY(!m_window->updater->isUpdating());
        QVERIFY(!m_window->scheduler->isWalkingTree());
        QCOMPARE(DownloadFilesLeft(), QStringList());
        for (std::size_t i = 0; i < feeds.size(); ++i) {
            QCOMPARE(KindOf(m_window->node(Name(i))), "feed");
        }
        // Two servers are enough for the three host names, as "localhost" is answered by the one
        // on 127.0.0.1. The sum is compared again at the end to show that no further request went
        // out after the stop.
        const std::size_t requested =
            m_servers.at("127.0.0.1")->requests().size() + m_servers.at("127.0.0.2")->requests().size();
        ReleaseAll();
        // Here the timeout is the expected result: half a second is given to the released answers,
        // and no update may end in it, not even that of Flux 2, which was already downloaded.
        QVERIFY(!ended.wait(500));
        QCOMPARE(ended.count(), 0);
        for (std::size_t i = 0; i < feeds.size(); ++i) {
            QCOMPARE(CachedItems(m_data->cacheFile(Key(i))), kCachedTitles);
        }
        QCOMPARE(m_servers.at("127.0.0.1")->requests().size() + m_servers.at("127.0.0.2")->requests().size(),
                 requested);
        QCOMPARE(DownloadFilesLeft(), QStringList());
    }

    void aFolderUpdateDownloadsWhatItHoldsSideBySideAndMergesItInOrder() {
        // Flux 1 stands before the folder, Flux 2 to 7 in it and Flux 8 after it. The two outside
        // must not be requested.
        std::vector<Feed> feeds = OnHosts({{"127.0.0.1", 1}}, false);
        for (const Feed& inside : OnHosts({{"127.0.0.1", 2}, {"localhost", 2}, {"127.0.0.2", 2}}, true)) {
            feeds.push_back({inside.host, true, true});
        }
        feeds.push_back({"127.0.0.2"});
        Start(feeds);
        // The command dispatched below works on the current item, so the folder has to be selected
        // first.
        m_window->tvw()->setCurrentItem(m_window->node("Dossier"));
        QSignalSpy walkEnded(m_window->scheduler, &UpdateScheduler::treeWalkEnded);
        QStringList ended;
        connect(m_window->updater, &SubscriptionUpdater::updateEnded, this,
                [&](const QString& key, int) { ended << key; });

        QVERIFY(m_window->dispatch.dispatch("mnuRafraichir"));

        QTRY_COMPARE_WITH_TIMEOUT(m_open->now(), std::size_t{6}, kWait);
        // A single update is refused while the folder's run, as while another single one runs.
        QVERIFY(!m_window->action("actualiser")->isEnabled());
        // Called directly, since the disabled action alone would not show that the updater refuses
        // too. The request count of Flux 1 below proves that nothing was loaded.
        m_window->updater->UpdateFeed(m_window->node(Name(0)));
        ReleaseAll();
        QVERIFY(walkEnded.wait(kWait));
        QVERIFY(m_window->action("actualiser")->isEnabled());
        QCOMPARE(ended, QStringList({"2", "3", "4", "5", "6", "7"}));
        QCOMPARE(RequestsFor(0), std::size_t{0});
        QCOMPARE(RequestsFor(feeds.size() - 1), std::size_t{0});
        QCOMPARE(DownloadFilesLeft(), QStringList());
    }

    void thePeriodicCheckDownloadsTheDueSubscriptionsSideBySide() {
        Start(OnHosts({{"127.0.0.1", 3}, {"localhost", 3}, {"127.0.0.2", 3}}, true));
        tamsik::SubscriptionTables& tables = m_window->tree->tables();
        // Flux 2 was updated a minute ago; the others are long due.
        tables.updatedate.Set("2", tamsik::FormatGeneralDate(tamsik::modTimeZone::LocalNow()));
        QSignalSpy checkEnded(m_window->scheduler, &UpdateScheduler::periodicCheckEnded);
        QStringList ended;
        connect(m_window->updater, &SubscriptionUpdater::updateEnded, this,
                [&](const QString& key, int) { ended << key; });

        Fire(m_window->scheduler->timUpdate());

        // Checked with no wait after the timer's signal: the check must already be under way when
        // that call returns.
        QVERIFY(m_window->scheduler->isChecking());
        QTRY_COMPARE_WITH_TIMEOUT(m_open->now(), std::size_t{6}, kWait);
        ReleaseAll();
        QVERIFY(checkEnded.wait(kWait));
        QCOMPARE(ended, QStringList({"1", "3", "4", "5", "6", "7", "8", "9"}));
        QCOMPARE(m_open->most(), std::size_t{6});
        QCOMPARE(RequestsFor(1), std::size_t{0});
        // The timer must be running after the check, or no further periodic check would come.
        QVERIFY(m_window->scheduler->timUpdate()->isActive());
        QCOMPARE(DownloadFilesLeft(), QStringList());
    }

    // A single update still downloads into tmpupd.xml, which stays for the next one as before.
    void aSingleUpdateStillGoesThroughTmpupd() {
        Start({{"127.0.0.2"}, {"localhost"}});

        QVERIFY(m_window->update(Name(1)));

        QCOMPARE(m_window->state(), Done(1));
        QVERIFY(QFile::exists(m_data->filePath(QStringLiteral("tmpupd.xml"))));
        // Holds although tmpupd.xml exists, because the pattern looked for has a hyphen after
        // "tmpupd".
        QCOMPARE(DownloadFilesLeft(), QStringList());
        QCOMPARE(RequestsFor(0), std::size_t{0});
    }

private:
    // The tree of `feeds` under a root, each answered on its host's server.
    void Start(const std::vector<Feed>& feeds) {
        // Holds pointers into the strings of m_keys. They are taken in a second loop, once m_keys
        // is full, because growing that vector would move the strings and leave earlier pointers
        // dangling.
        std::vector<const char*> keys;
        m_keys.clear();
        for (std::size_t i = 0; i < feeds.size(); ++i) {
            m_keys.push_back(Key(i).toStdString());
        }
        for (const std::string& key : m_keys) {
            keys.push_back(key.c_str());
        }
        m_data = std::make_unique<CachedData>(keys);
        QVERIFY(m_data->isValid());
        m_hosts.clear();
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<favoris>\n";
        bool folderOpen = false;
        for (std::size_t i = 0; i < feeds.size(); ++i) {
            const Feed& feed = feeds[i];
            // Opens the folder at the first marked feed and closes it at the next unmarked one.
            // The marked feeds must therefore be adjacent; a gap between them would write a second
            // "Dossier".
            if (feed.inFolder && !folderOpen) {
                // The folder's key must differ from those of the subscriptions, which count up
                // from 1.
                xml += "<dir name=\"Dossier\" key=\"100\" visible=\"1\">\n";
                folderOpen = true;
            } else if (!feed.inFolder && folderOpen) {
                xml += "</dir>\n";
                folderOpen = false;
            }
            const std::string path = "/f" + std::to_string(i + 1) + ".xml";
            const std::string& address = AddressOf(feed.host);
            const QString url = QStringLiteral("http://%1:%2%3")
                                    .arg(QString::fromStdString(feed.host))
                                    .arg(m_servers.at(address)->port())
                                    .arg(QString::fromStdString(path));
            xml += "<feed name=\"" + Name(i).toUtf8() + "\" url=\"" + url.toUtf8() + "\" key=\"" +
                   Key(i).toUtf8() + "\" ttl=\"60\" cache=\"-1\" lastupdate=\"07/09/2002 02:00:01\"/>\n";
            const tamsik::test::ScriptedAnswer answer = FeedAnswer(kFixtures[i % 3]);
            // Scripted before the window exists, so an answer is ready for whatever it requests.
            m_feeds.at(address)->script(path, {feed.held ? Held(answer) : answer});
            // Added once per feed in the same order, so that RequestsFor can look a feed up by its
            // index.
            m_hosts.push_back({address, path});
        }
        // Needed when the last feed is in the folder, as no unmarked feed then follows to close
        // it.
        if (folderOpen) {
            xml += "</dir>\n";
        }
        xml += "</favoris>\n";
        QFile file(m_data->feedsXml());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(xml), xml.size());
        // Closing writes out what is still buffered, so the window created next finds the complete
        // file.
        file.close();
        m_window = std::make_unique<UpdateWindow>(m_data->path());
        QVERIFY(m_window->node(Name(0)) != nullptr);
    }

    // Any host that is not one of the listed addresses maps to the first of them, which covers
    // "localhost" in every spelling. The reference returned is to a static string and outlives the
    // call.
    static const std::string& AddressOf(const std::string& host) {
        static const std::string kFirst = kAddresses.front();
        for (const std::string& address : kAddresses) {
            if (address == host) {
                return address;
            }
        }
        return kFirst;
    }

    // Each feed has a path of its own, so the count belongs to that feed even where several share
    // a server.
    std::size_t RequestsFor(std::size_t index) const {
        const auto& [address, path] = m_hosts.at(index);
        return m_servers.at(address)->requestsTo(path).size();
    }

    // Tests call this once, also while some downloads have not started yet, so it has to cover the
    // requests that arrive later as well.
    void ReleaseAll() {
        for (auto& [address, feeds] : m_feeds) {
            feeds->releaseAll();
        }
    }

    // The downloads of the updates in turn that have ended and wait for their turn.
    QStringList WaitingDownloads() const {
        // The question mark stands for exactly one character, so a name with a longer suffix is
        // not counted. The tests that use this have at most nine feeds.
        return QDir(m_data->filePath(QString())).entryList({QStringLiteral("tmpupd-?.xml")}, QDir::Files);
    }

    // Any file of the updates in turn still in the data directory, whole or being written.
    QStringList DownloadFilesLeft() const {
        return QDir(m_data->filePath(QString()))
            .entryList({QStringLiteral("tmpupd-*")}, QDir::Files | QDir::Hidden);
    }

    // A data directory with a cache file for each key, copied from one fixture. It is built before
    // the window, so the subscriptions have items from the start.
    class CachedData : public DataDirectory {
    public:
        explicit CachedData(const std::vector<const char*>& keys)
            : DataDirectory("", {}) {
            for (const char* key : keys) {
                QFile::copy(tamsik::test::Fixture("rss20_cached_items.xml"), cacheFile(key));
                // QFile::copy carries over the source's permissions. If the fixture is read-only,
                // the copy would be too, and a merge could not write to it.
                QFile(cacheFile(key)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            }
        }
    };

    std::shared_ptr<OpenRequests> m_open;
    std::map<std::string, std::unique_ptr<LoopbackHttpServer>> m_servers;
    std::map<std::string, std::unique_ptr<ScriptedFeeds>> m_feeds;
    // Kept as a member so that the character pointers Start passes on stay valid after it returns.
    std::vector<std::string> m_keys;
    // Each feed's server address and path.
    std::vector<std::pair<std::string, std::string>> m_hosts;
    // Declared before the window, so that the window is destroyed first if the members are torn
    // down without cleanup().
    std::unique_ptr<CachedData> m_data;
    std::unique_ptr<UpdateWindow> m_window;
};

// Supplies main() with the application object that the window and message boxes need. The moc file
// is included below because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(ParallelUpdatesTest)
#include "ParallelUpdatesTest.moc"
