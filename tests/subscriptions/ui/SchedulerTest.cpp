/*
 * Drives an update scheduler and its updater through a test window whose subscriptions are served
 * by a local HTTP server, and checks which paths get requested, in what order updates end and
 * which timers run. Before each test the server and its scripted answers are set up; the test then
 * calls Start to build the data and the window, and may replace answers after that. Held answers
 * freeze a download midway so that a test can act during a walk or a check. Spies are attached
 * before the step that may emit, because some loops end within the call that starts them.
 */
#include <chrono>
#include <memory>
#include <string>
#include <vector>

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
using tamsik::test::FeedAnswer;
using tamsik::test::Held;
using tamsik::test::LoopbackHttpServer;
using tamsik::test::RequestedPaths;
using tamsik::test::ScriptedAnswer;
using tamsik::test::ScriptedFeeds;
using tamsik::test::UpdateData;
using tamsik::test::UpdateWindow;

namespace {

// Upper limit in milliseconds for each wait. A wait returns as soon as its signal or condition
// arrives, so a large value only slows down a failing run.
constexpr int kWait = 30'000;
const std::vector<std::string> kPaths{"/premier.xml", "/deuxieme.xml", "/troisieme.xml", "/quatrieme.xml",
                                      "/cinquieme.xml"};

// The general date form of the local time `minutes` ago.
std::string MinutesAgo(int minutes) {
    // Whole seconds only; the fraction is dropped before the minutes are subtracted and the result
    // is turned into local time.
    const auto then = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) -
                      std::chrono::minutes(minutes);
    return tamsik::FormatGeneralDate(tamsik::modTimeZone::UTCToLocal(then));
}

// Downloads that run side by side reach the server in no set order.
QStringList Sorted(QStringList paths) {
    paths.sort();
    return paths;
}

// What a timer does when its time comes, without waiting for it.
void Fire(QTimer* timer) {
    // Emitting the signal by hand runs the connected slots directly, but neither starts nor stops
    // the timer itself. Whatever isActive() reports afterwards is therefore the work of the
    // scheduler or of an earlier start.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}

} // namespace

// When subscriptions are updated, against a real HTTP server on 127.0.0.1: the update of all
// subscriptions and of one folder in tree order, the once-a-minute check of the intervals, the
// update at start, and how the loops meet what the user does meanwhile.
class SchedulerTest : public QObject {
    Q_OBJECT

private slots:
    // A proxy configured on the machine could otherwise take the requests meant for the loopback
    // server.
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

    void init() {
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->isListening());
        m_feeds = std::make_unique<ScriptedFeeds>(*m_server);
        // Every path gets a good feed by default, so a test scripts only the answers that must
        // differ.
        for (const std::string& path : kPaths) {
            m_feeds->script(path, {FeedAnswer("update_two_new_items.xml")});
        }
    }

    // Takes things down in the reverse order of their making: the window goes before the data it
    // was opened on, and the scripted feeds before the server they were built on.
    void cleanup() {
        m_window.reset();
        m_data.reset();
        m_feeds.reset();
        m_server.reset();
    }

    void updateAllGoesThroughTheTreeInOrderAndSkipsWhatWasDeletedMeanwhile() {
        Start();
        // Both held, they are the two downloads the one host allows at once: the others wait.
        m_feeds->script("/premier.xml", {Held(FeedAnswer("update_two_new_items.xml"))});
        m_feeds->script("/deuxieme.xml", {Held(FeedAnswer("update_two_new_items.xml"))});
        QStringList ended;
        QList<bool> refreshEnabled;
        // The keys are recorded as updates end and later compared unsorted: downloads may overlap,
        // but updates must end in tree order. The state of the refresh action is sampled at the
        // same moments, to show that it stays disabled up to and including the last update.
        connect(m_window->updater, &SubscriptionUpdater::updateEnded, this, [&](const QString& key, int) {
            ended << key;
            refreshEnabled << m_window->action("actualiser")->isEnabled();
        });
        QSignalSpy walkEnded(m_window->scheduler, &UpdateScheduler::treeWalkEnded);

        QVERIFY(m_window->scheduler->UpdateAll());

        // It returned at once, before any request reached the server.
        QVERIFY(m_server->requests().empty());
        QVERIFY(m_window->updater->isUpdatingAll());
        QVERIFY(!m_window->action("actualiser")->isEnabled());
        // A second request during the walk is refused, whether by direct call or through the menu
        // command below. The single treeWalkEnded and the request list at the end show that
        // neither began another walk.
        QVERIFY(!m_window->scheduler->UpdateAll());
        m_window->dispatch.dispatch("mnuMajAll");
        // Waiting for both held requests ensures that the walk is really under way, with Troisième
        // not yet requested, when it is deleted.
        QTRY_COMPARE_WITH_TIMEOUT(Sorted(RequestedPaths(*m_server)),
                                  QStringList({"/deuxieme.xml", "/premier.xml"}), kWait);
        {
            // Answers the confirmation box that the deletion opens, which would otherwise block
            // the test; exactly one box is expected.
            const tamsik::test::MessageBoxAnswerer yes(QMessageBox::Yes);
            m_window->tree->DeleteNode(m_window->node("Troisième"));
            QCOMPARE(yes.seen().size(), 1);
        }
        m_feeds->releaseAll();
        QVERIFY(walkEnded.wait(kWait));

        const QStringList requested = RequestedPaths(*m_server);
        // The first two requests ran together, so their order is free. What follows must be
        // Quatrième alone, since the deleted Troisième, key 5, is missing from both the requests
        // and the ended keys.
        QCOMPARE(Sorted(requested.mid(0, 2)), QStringList({"/deuxieme.xml", "/premier.xml"}));
        QCOMPARE(requested.mid(2), QStringList{"/quatrieme.xml"});
        // The feed:http:// address of the last one fails in the download, without a request.
        QCOMPARE(ended, QStringList({"1", "3", "6", "7"}));
        QCOMPARE(refreshEnabled, QList<bool>({false, false, false, false}));
        QVERIFY(!m_window->updater->isUpdatingAll());
        QVERIFY(m_window->action("actualiser")->isEnabled());
        QCOMPARE(walkEnded.count(), 1);
    }

    void updateAllDoesNothingWithoutAConnection() {
        Start();
        m_window->updater->setConnectionCheck([] { return false; });

        QVERIFY(!m_window->scheduler->UpdateAll());

        QVERIFY(!m_window->scheduler->isWalkingTree());
        QVERIFY(!m_window->updater->isUpdatingAll());
    }

    void updateAllSkipsASubscriptionWhoseServerAskedToWait() {
        Start();
        // The first update must receive the 503, whose Retry-After of 3600 seconds puts the
        // subscription off for an hour. The good feed behind it is what a further request would
        // get, and such a request would show up in the list.
        m_feeds->script("/deuxieme.xml", {ScriptedAnswer{503, "occupé", {{"Retry-After", "3600"}}, false},
                                          FeedAnswer("update_two_new_items.xml")});
        QVERIFY(m_window->update("Deuxième"));
        // Forgets the request that earned the 503, so that the list below holds the walk's
        // requests only.
        m_server->clearRequests();
        QSignalSpy walkEnded(m_window->scheduler, &UpdateScheduler::treeWalkEnded);

        QVERIFY(m_window->scheduler->UpdateAll());
        QVERIFY(walkEnded.wait(kWait));

        QCOMPARE(Sorted(RequestedPaths(*m_server)),
                 QStringList({"/premier.xml", "/quatrieme.xml", "/troisieme.xml"}));
    }

    void refreshingAFolderUpdatesWhatItHoldsDepthFirst_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("toolbar") << "actualiser";
        QTest::newRow("tree pop-up") << "mnuRafraichir";
    }

    void refreshingAFolderUpdatesWhatItHoldsDepthFirst() {
        QFETCH(QString, command);
        Start();
        m_window->tvw()->setCurrentItem(m_window->node("Dossier"));
        QSignalSpy walkEnded(m_window->scheduler, &UpdateScheduler::treeWalkEnded);
        QSignalSpy ended(m_window->updater, &SubscriptionUpdater::updateEnded);

        QVERIFY(m_window->dispatch.dispatch(command));

        QVERIFY(m_window->scheduler->isWalkingTree());
        // A folder walk sets isWalkingTree() but not isUpdatingAll(), which is kept for the update
        // of all subscriptions.
        QVERIFY(!m_window->updater->isUpdatingAll());
        QVERIFY(walkEnded.wait(kWait));
        QCOMPARE(Sorted(RequestedPaths(*m_server)),
                 QStringList({"/deuxieme.xml", "/quatrieme.xml", "/troisieme.xml"}));
        QStringList endedKeys;
        for (const QList<QVariant>& arguments : ended) {
            endedKeys << arguments.at(0).toString();
        }
        // Requests are compared sorted, but the ended keys in exact order: 3, 5, 6 is the
        // depth-first order of the folder's contents. Premier, key 1, lies outside it and is left
        // alone.
        QCOMPARE(endedKeys, QStringList({"3", "5", "6"}));
    }

    void thePeriodicCheckUpdatesTheSubscriptionsWhoseIntervalHasPassed_data() {
        QTest::addColumn<QString>("lastUpdate");
        QTest::addColumn<bool>("postponed");
        QTest::addColumn<bool>("updated");
        // Dates are computed when the rows are built, a little before the check runs. 120 and 10
        // minutes are far enough from the interval of 60 for that delay not to matter.
        QTest::newRow("two hours ago, interval 60")
            << QString::fromStdString(MinutesAgo(120)) << false << true;
        QTest::newRow("ten minutes ago, interval 60")
            << QString::fromStdString(MinutesAgo(10)) << false << false;
        QTest::newRow("thirty days ago") << QString::fromStdString(MinutesAgo(30 * 24 * 60)) << false << true;
        // A date that cannot be read counts as due, so the subscription is updated rather than
        // passed over for good.
        QTest::newRow("no readable date") << "jamais" << false << true;
        QTest::newRow("two hours ago but its server asked to wait")
            << QString::fromStdString(MinutesAgo(120)) << true << false;
    }

    void thePeriodicCheckUpdatesTheSubscriptionsWhoseIntervalHasPassed() {
        QFETCH(QString, lastUpdate);
        QFETCH(bool, postponed);
        QFETCH(bool, updated);
        Start();
        if (postponed) {
            // The 429 puts the subscription off for an hour. The loop below then gives it a date
            // two hours old, so only the postponement can keep the check from updating it.
            m_feeds->script("/deuxieme.xml", {ScriptedAnswer{429, "trop", {{"Retry-After", "3600"}}, false},
                                              FeedAnswer("update_two_new_items.xml")});
            QVERIFY(m_window->update("Deuxième"));
            m_server->clearRequests();
        }
        tamsik::SubscriptionTables& tables = m_window->tree->tables();
        // Every other subscription is dated now and cannot be due, which leaves key 3, Deuxième,
        // as the only candidate.
        for (const std::string& key : tables.updatettl.Keys()) {
            tables.updatedate.Set(key, key == "3" ? lastUpdate.toStdString() : MinutesAgo(0));
        }
        QSignalSpy checkEnded(m_window->scheduler, &UpdateScheduler::periodicCheckEnded);
        QSignalSpy updateEnded(m_window->updater, &SubscriptionUpdater::updateEnded);
        QTimer* timUpdate = m_window->scheduler->timUpdate();

        Fire(timUpdate);

        // Off while the check works; a check with nothing due is over at once.
        QCOMPARE(m_window->scheduler->isChecking(), updated);
        QCOMPARE(timUpdate->isActive(), !updated);
        // When nothing is due, the signal has already come during Fire, and wait() only notices
        // later emissions; without the count test first it would run into the timeout.
        QVERIFY(checkEnded.count() == 1 || checkEnded.wait(kWait));
        QCOMPARE(RequestedPaths(*m_server), updated ? QStringList{"/deuxieme.xml"} : QStringList());
        QCOMPARE(updateEnded.count(), updated ? 1 : 0);
        QVERIFY(!m_window->scheduler->isChecking());
        // One minute after this check ended.
        QVERIFY(timUpdate->isActive());
        QCOMPARE(timUpdate->interval(), 60'000);
    }

    void theTimerThatStartsIsTheOneTheSettingsAskFor_data() {
        QTest::addColumn<bool>("updateAtStart");
        QTest::newRow("update at start") << true;
        QTest::newRow("periodic checks only") << false;
    }

    void theTimerThatStartsIsTheOneTheSettingsAskFor() {
        QFETCH(bool, updateAtStart);
        Start();

        m_window->scheduler->Start(updateAtStart);

        QTimer* timGlobalUpdate = m_window->scheduler->timGlobalUpdate();
        QTimer* timUpdate = m_window->scheduler->timUpdate();
        // Exactly one of the two timers runs. With an update at start, the periodic one stays off
        // until that update has ended.
        QCOMPARE(timGlobalUpdate->isActive(), updateAtStart);
        QCOMPARE(timUpdate->isActive(), !updateAtStart);
        QCOMPARE(timGlobalUpdate->interval(), 1000);
        QVERIFY(timGlobalUpdate->isSingleShot());
        QCOMPARE(timUpdate->interval(), 60'000);
    }

    void thePeriodicChecksBeginOnceTheUpdateAtStartHasEnded_data() {
        QTest::addColumn<bool>("connected");
        QTest::newRow("connected") << true;
        QTest::newRow("no connection") << false;
    }

    void thePeriodicChecksBeginOnceTheUpdateAtStartHasEnded() {
        QFETCH(bool, connected);
        Start();
        m_window->updater->setConnectionCheck([connected] { return connected; });
        m_window->scheduler->Start(true);
        QSignalSpy walkEnded(m_window->scheduler, &UpdateScheduler::treeWalkEnded);

        Fire(m_window->scheduler->timGlobalUpdate());

        // Start(true) armed this timer for one second and Fire did not use up its single shot. The
        // scheduler must stop it itself, or the update at start would be launched a second time.
        QVERIFY(!m_window->scheduler->timGlobalUpdate()->isActive());
        QCOMPARE(m_window->updater->isUpdatingAll(), connected);
        // Without a connection no walk begins, so no end of walk will come to start the periodic
        // checks; they have to start at once.
        QCOMPARE(m_window->scheduler->timUpdate()->isActive(), !connected);
        if (connected) {
            QVERIFY(walkEnded.wait(kWait));
            QVERIFY(m_window->scheduler->timUpdate()->isActive());
            // Four requests for five subscriptions, as the last one fails before reaching the
            // server.
            QCOMPARE(RequestedPaths(*m_server).size(), 4);
        } else {
            QVERIFY(m_server->requests().empty());
        }
        QCOMPARE(m_window->scheduler->timUpdate()->interval(), 60'000);
    }

    void updateAllWhileAPeriodicCheckWaitsSkipsTheSubscriptionBeingUpdatedAndGoesOn() {
        Start();
        m_feeds->script("/premier.xml", {Held(FeedAnswer("update_two_new_items.xml"))});
        tamsik::SubscriptionTables& tables = m_window->tree->tables();
        for (const std::string& key : tables.updatettl.Keys()) {
            // Only Premier is due, 120 minutes old, so the check has a single download and stays
            // waiting on its held answer.
            tables.updatedate.Set(key, key == "1" ? MinutesAgo(120) : MinutesAgo(0));
        }
        QSignalSpy checkEnded(m_window->scheduler, &UpdateScheduler::periodicCheckEnded);
        QSignalSpy walkEnded(m_window->scheduler, &UpdateScheduler::treeWalkEnded);
        Fire(m_window->scheduler->timUpdate());
        QTRY_COMPARE_WITH_TIMEOUT(RequestedPaths(*m_server), QStringList{"/premier.xml"}, kWait);

        QSignalSpy updateEnded(m_window->updater, &SubscriptionUpdater::updateEnded);
        m_window->dispatch.dispatch("mnuMajAll");
        // It passed over Premier, being updated, and downloaded the others beside it, one at a
        // time in the room Premier leaves on the host; their updates wait for Premier's to end.
        QTRY_COMPARE_WITH_TIMEOUT(
            RequestedPaths(*m_server),
            QStringList({"/premier.xml", "/deuxieme.xml", "/troisieme.xml", "/quatrieme.xml"}), kWait);
        QCOMPARE(updateEnded.count(), 0);
        m_feeds->release();

        // The check and the walk may end in either order, so both counts are polled together.
        QTRY_VERIFY_WITH_TIMEOUT(checkEnded.count() == 1 && walkEnded.count() == 1, kWait);
        // The same list as before the release: Premier was requested once, by the check, and the
        // walk did not come back to it.
        QCOMPARE(RequestedPaths(*m_server),
                 QStringList({"/premier.xml", "/deuxieme.xml", "/troisieme.xml", "/quatrieme.xml"}));
    }

    void stoppingAtShutdownEndsTheLoopsAndTheTimers() {
        Start();
        m_window->scheduler->Start(false);
        QVERIFY(m_window->scheduler->UpdateAll());

        // UpdateAll returns before any request is sent, so stopping right after it must cancel
        // work that is still pending.
        m_window->scheduler->Stop();
        m_window->updater->Stop();

        QVERIFY(!m_window->scheduler->isWalkingTree());
        QVERIFY(!m_window->updater->isUpdatingAll());
        QVERIFY(!m_window->scheduler->timUpdate()->isActive());
        // Runs the event loop for a while, to give any leftover queued step or timer the chance to
        // send a request.
        QTest::qWait(300);
        QVERIFY(m_server->requests().empty());
    }

private:
    // Called by each test rather than by init(), once the server is listening, because the data is
    // built from that server. The check on Premier shows that the tree was loaded.
    void Start() {
        m_data =
            std::make_unique<UpdateData>(*m_server, std::initializer_list<const char*>{"1", "3", "5", "6"});
        QVERIFY(m_data->isValid());
        m_window = std::make_unique<UpdateWindow>(m_data->path());
        QVERIFY(m_window->node("Premier") != nullptr);
    }

    // Declared in order of dependence, so that default destruction also runs from the window back
    // to the server.
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<ScriptedFeeds> m_feeds;
    std::unique_ptr<UpdateData> m_data;
    std::unique_ptr<UpdateWindow> m_window;
};

QTEST_MAIN(SchedulerTest)
#include "SchedulerTest.moc"
