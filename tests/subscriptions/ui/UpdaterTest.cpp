/*
 * Runs the updater of a complete window through whole downloads and compares what it leaves in the
 * cache file, the list, the state text, the tables and its signals. init() makes a server and its
 * script for each data row, Start() writes a data directory pointing at that server and opens the
 * window on it, and the test scripts its answers before it asks for an update.
 * UpdateWindow::update() starts one and waits for its end; where the state in between matters, the
 * answer is held back and the test waits on a spy of its own. Failed updates end with the same
 * signal, so the tests tell outcomes apart by content and counts.
 */
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "UpdateWindow.h"
#include "subscriptions/core/SubscriptionPassword.h"
#include "subscriptions/ui/FeedLoading.h"
#include "support/core/FileSizeLimit.h"
#include "support/core/GeneralDate.h"
#include "support/core/modTimeZone.h"

using tamsik::DownloadValidators;
using tamsik::LocalDateTime;
using tamsik::SubscriptionUpdater;
using tamsik::test::CachedItems;
using tamsik::test::FeedAnswer;
using tamsik::test::Held;
using tamsik::test::KindOf;
using tamsik::test::LoopbackHttpServer;
using tamsik::test::ReadFile;
using tamsik::test::RequestedPaths;
using tamsik::test::ScriptedAnswer;
using tamsik::test::ScriptedFeeds;
using tamsik::test::UpdateData;
using tamsik::test::UpdateWindow;

namespace {

// The limit in milliseconds for waits that are expected to succeed. Waits that must run out use
// much shorter times of their own, since they cost their full length on each run.
constexpr int kWait = 15'000;
const QStringList kCachedTitles{"Gardé un", "Gardé deux"};
// The two new items stand in front of the cached ones, so an item at index 0 or 1 before the
// update is at index 2 or 3 after it.
const QStringList kMergedTitles{"Nouveau un", "Nouveau deux", "Gardé un", "Gardé deux"};
const std::string kUser = "lecteur";
const std::string kPassword = "s3cret";
const std::string kLastModified = "Sat, 07 Sep 2002 10:00:00 GMT";

// The text of a finished update. It appears with 0 after a refused or failed download as well as
// after one that brought no new items, so Done(name, 0) alone does not prove that the server
// answered properly.
QString Done(const QString& name, int newItems) {
    return QStringLiteral("Mise à jour de %1 terminée (%2 nouveaux messages)").arg(name).arg(newItems);
}

// Cut down to whole seconds, which can put the result almost one second before the real time.
// Comparisons with it have to allow for that.
std::chrono::sys_seconds Now() {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

} // namespace

// Updating one subscription against a real HTTP server on 127.0.0.1 whose answers change from
// one request to the next: the merge into the cache file, the list on display, the status texts,
// the announcements, the conditional requests and what a failure leaves behind.
class UpdaterTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

    // Runs before each data row, so the list of requests starts empty and scripted answers start
    // from their first. The script keeps a reference to the server, which therefore has to exist
    // before it.
    void init() {
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->isListening());
        m_feeds = std::make_unique<ScriptedFeeds>(*m_server);
    }

    // The order counts. The window goes before the directory it was opened on, and the script
    // before the server it refers to. Destroying the script also releases held answers, so a
    // server thread still waiting on one is let go before the server is taken down.
    void cleanup() {
        m_window.reset();
        m_data.reset();
        m_feeds.reset();
        m_server.reset();
    }

    // Two items are put in front, so the selected row moves by two: 0 becomes 2 and 1 becomes 3.
    // The value -1 means that no row is current.
    void anUpdateAddsTheNewItemsInFrontAndKeepsTheSelectedItemAndThePage_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("selectedAfter");
        QTest::newRow("no item selected") << QString() << -1;
        QTest::newRow("first item selected") << "Gardé un" << 2;
        QTest::newRow("second item selected") << "Gardé deux" << 3;
    }

    void anUpdateAddsTheNewItemsInFrontAndKeepsTheSelectedItemAndThePage() {
        QFETCH(QString, selected);
        QFETCH(int, selectedAfter);
        Start({"1"});
        // Held back so that the checks between trigger and release see the update running, however
        // fast the machine is.
        m_feeds->script("/premier.xml", {Held(FeedAnswer("update_two_new_items.xml"))});
        // Made before the click, so that the end of the page load that the click causes is not
        // missed.
        QSignalSpy pageLoaded(m_window->window.WebBrowser1()->page(), &QWebEnginePage::loadFinished);
        m_window->click(m_window->node("Premier"));
        QCOMPARE(m_window->listedTitles(), kCachedTitles);
        if (!selected.isEmpty()) {
            ChooseRow(selected);
        }
        // The pane's page is in: its progress and status no longer share the bar with the update's.
        QTRY_VERIFY_WITH_TIMEOUT(
            !pageLoaded.isEmpty() && !m_window->window.WebBrowser1()->page()->isLoading(), kWait);
        // The browser pane's page is kept in tmp.htm. Its bytes are taken before the update and
        // compared at the end, to show that the list was refreshed without the page being written
        // anew.
        const QByteArray page = ReadFile(m_data->filePath("tmp.htm"));
        // The lower bound for the update date. The date stored for the subscription must lie
        // between this moment and the check at the end.
        const LocalDateTime before = tamsik::modTimeZone::LocalNow();
        QSignalSpy ended(m_window->updater, &SubscriptionUpdater::updateEnded);

        m_window->action("actualiser")->trigger();

        QVERIFY(m_window->updater->isUpdating());
        QCOMPARE(KindOf(m_window->node("Premier")), "updating");
        QVERIFY(!m_window->action("actualiser")->isEnabled());
        QVERIFY(!m_window->window.prbChargement()->isHidden());
        QCOMPARE(m_window->state(), "Mise à jour de Premier");
        // The release is counted, so it works even when the request has not reached the server
        // yet.
        m_feeds->release();
        QVERIFY(ended.wait(kWait));

        QVERIFY(!m_window->updater->isUpdating());
        QCOMPARE(KindOf(m_window->node("Premier")), "feed");
        QVERIFY(m_window->action("actualiser")->isEnabled());
        QVERIFY(m_window->window.prbChargement()->isHidden());
        QCOMPARE(m_window->state(), Done("Premier", 2));
        // The signal carries the subscription's key first and the number of new items second.
        QCOMPARE(ended.first().at(0).toString(), "1");
        QCOMPARE(ended.first().at(1).toInt(), 2);
        QCOMPARE(CachedItems(m_data->cacheFile("1")), kMergedTitles);
        QCOMPARE(m_window->listedTitles(), kMergedTitles);
        QTreeWidget* rows = m_window->window.lvwItems();
        QTreeWidgetItem* current = m_window->list->currentItem();
        // The index is looked up from the current item, so that both the item and its place are
        // checked: the same title must still be selected, two rows further down.
        QCOMPARE(current != nullptr ? rows->indexOfTopLevelItem(current) : -1, selectedAfter);
        if (current != nullptr) {
            QCOMPARE(current->text(0), selected);
        }
        // The page the user was reading was not replaced by the channel's.
        QCOMPARE(ReadFile(m_data->filePath("tmp.htm")), page);
        // A missing table entry becomes an empty text, from which no date is expected, and the
        // check for a value then reports it.
        const std::optional<LocalDateTime> updated =
            tamsik::ParseGeneralDate(m_window->tree->tables().updatedate.Get("1").value_or(""));
        QVERIFY(updated.has_value());
        QVERIFY(*updated >= before);
        QVERIFY(*updated <= tamsik::modTimeZone::LocalNow());
    }

    void theFeedOnDisplayIsReloadedFromTheMergedFileSoThatItsNextSaveKeepsTheNewItems() {
        Start({"1", "3"});
        m_feeds->script("/premier.xml", {FeedAnswer("update_two_new_items.xml")});
        // A folder shows the start page but leaves the subscription shown before loaded.
        m_window->click(m_window->node("Premier"));
        m_window->click(m_window->node("Dossier"));

        QVERIFY(m_window->update("Premier"));
        // Showing another subscription makes the feed loaded before give way. If that one were
        // still the copy from before the update, saving it would put the two old items back over
        // the four merged ones.
        m_window->click(m_window->node("Deuxième"));

        // Four titles here mean that the merge survived the switch; the list shows the two cached
        // items of the subscription clicked last.
        QCOMPARE(CachedItems(m_data->cacheFile("1")), kMergedTitles);
        QCOMPARE(m_window->listedTitles(), kCachedTitles);
    }

    void theReadMarksGivenDuringTheDownloadReachTheMergedFile() {
        Start({"1"});
        m_feeds->script("/premier.xml", {Held(FeedAnswer("update_two_new_items.xml"))});
        m_window->click(m_window->node("Premier"));
        QSignalSpy ended(m_window->updater, &SubscriptionUpdater::updateEnded);
        // Returns while the download is still held, which leaves the test time to change the feed
        // on display.
        m_window->updater->UpdateFeed(m_window->node("Premier"));

        // Marks "Gardé deux", at index 1 of the list as it is now. After two items are merged in
        // front, the mark has to be found at index 3, and index 2 has to be still unread.
        m_window->feed.m_cCurrentFeed.setItemRead(1, true);
        m_feeds->release();
        QVERIFY(ended.wait(kWait));

        tamsik::FeedDocument cache;
        QCOMPARE(cache.load(tamsik::ToPath(m_data->cacheFile("1"))), tamsik::FeedLoad::Loaded);
        QCOMPARE(QString::fromStdString(cache.itemTitle(3)), "Gardé deux");
        QVERIFY(cache.itemRead(3));
        QVERIFY(!cache.itemRead(2));
    }

    // The rows differ in how the download fails: by status, by content that is no feed, or by an
    // address the download refuses. Those with onDisplay set also check that the list keeps its
    // items.
    void aFailedUpdateLeavesTheCacheFileByteForByteAndWaitsAnInterval_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("onDisplay");
        QTest::newRow("404") << "Premier"
                             << "/premier.xml" << 404 << QByteArray("absent") << false;
        QTest::newRow("500 on display") << "Premier"
                                        << "/premier.xml" << 500 << QByteArray("panne") << true;
        QTest::newRow("401 without credentials") << "Premier"
                                                 << "/premier.xml" << 401 << QByteArray() << false;
        QTest::newRow("a page, not a feed, on display")
            << "Premier"
            << "/premier.xml" << 200 << QByteArray("<html><body>Pas un flux</body></html>") << true;
        // The server is given a good feed with two new items here. If the request were made after
        // all, the state text would count them, so 0 can only come from the address.
        QTest::newRow("feed:http:// goes to the download unchanged, which refuses it")
            << "Cinquième"
            << "/cinquieme.xml" << 200 << ReadFile(tamsik::test::Fixture("update_two_new_items.xml"))
            << false;
    }

    void aFailedUpdateLeavesTheCacheFileByteForByteAndWaitsAnInterval() {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, onDisplay);
        // Both subscriptions named by the rows get a cache file, because a file must exist for its
        // bytes to be compared.
        Start({"1", "7"});
        m_feeds->script(path.toStdString(), {ScriptedAnswer{status, body.toStdString(), {}, false}});
        const QString key = tamsik::FavoritesTree::NodeKey(m_window->node(name));
        if (onDisplay) {
            m_window->click(m_window->node(name));
        }
        const QByteArray cached = ReadFile(m_data->cacheFile(key));
        const std::string lastUpdate =
            m_window->tree->tables().updatedate.Get(key.toStdString()).value_or("");
        QSignalSpy announced(m_window->updater, &SubscriptionUpdater::newItemsAnnounced);

        // True although the download failed: a failure also ends with updateEnded, and what
        // follows tells it from a success.
        QVERIFY(m_window->update(name));

        QCOMPARE(ReadFile(m_data->cacheFile(key)), cached);
        QCOMPARE(m_window->state(), Done(name, 0));
        QCOMPARE(announced.count(), 0);
        QCOMPARE(KindOf(m_window->node(name)), "feed");
        // The update date moves on after a failure too, so the subscription is not due again at
        // once. A missing entry falls back to the old value and makes the check fail.
        QVERIFY(m_window->tree->tables().updatedate.Get(key.toStdString()).value_or(lastUpdate) !=
                lastUpdate);
        if (onDisplay) {
            QCOMPARE(m_window->listedTitles(), kCachedTitles);
        }
    }

    // The disk fills between the download and the save of the merge.
    void aCacheFileThatCannotBeWrittenIsReportedAndTheNextUpdateMergesTheDownloadAgain() {
        Start({"1"});
        const tamsik::test::ScriptedAnswer answer =
            FeedAnswer("update_two_new_items.xml", {{"ETag", "\"v1\""}, {"Last-Modified", kLastModified}});
        // The same answer twice: the second update must be offered exactly what the first one
        // could not save.
        m_feeds->script("/premier.xml", {answer, answer});
        const QString cacheFile = m_data->cacheFile("1");
        const QByteArray cached = ReadFile(cacheFile);
        // Room for the download and the cache file as they are, not for the merge of both.
        const qint64 room = std::max<qint64>(cached.size(), static_cast<qint64>(answer.body.size())) + 16;
        QSignalSpy announced(m_window->updater, &SubscriptionUpdater::newItemsAnnounced);
        {
            // The limit holds until the end of this block, so the second update further down
            // writes without it.
            const tamsik::test::FileSizeLimit full(static_cast<std::uint64_t>(room));
            QVERIFY(full.engaged());
            QVERIFY(m_window->update("Premier"));
        }
        QCOMPARE(m_window->state(),
                 QStringLiteral("Mise à jour de Premier : le fichier %1 n'a pas pu être enregistré")
                     .arg(QDir::toNativeSeparators(cacheFile)));
        QCOMPARE(ReadFile(cacheFile), cached);
        QCOMPARE(announced.count(), 0);
        // The validators must not be kept when the save failed. With them the next request would
        // be conditional, a 304 could answer it, and the new items would not come again.
        QCOMPARE(m_window->updater->validators().Find("1"), nullptr);

        QVERIFY(m_window->update("Premier"));
        QCOMPARE(m_window->state(), Done("Premier", 2));
        QCOMPARE(CachedItems(cacheFile), kMergedTitles);
        // Confirms the premise of the first half: the merged file really is larger than the room
        // it was given.
        QVERIFY(ReadFile(cacheFile).size() > room);
        const std::vector<tamsik::test::RecordedRequest> requests = m_server->requestsTo("/premier.xml");
        QCOMPARE(requests.size(), std::size_t{2});
        // The second request carries no condition, which is what gets the full feed sent again.
        QVERIFY(!requests[1].hasHeader("If-None-Match"));
        QVERIFY(!requests[1].hasHeader("If-Modified-Since"));
    }

    void noUpdateStartsWhileAFeedIsParsed() {
        Start({"1"});
        tamsik::FeedDocument other;
        // Starts as true so that the test fails if the timer does not fire before the check. It
        // can only fire while LoadFeedDocument lets events through, and that is the moment in
        // which an update must be refused.
        bool started = true;
        QTimer::singleShot(0, this, [&] {
            m_window->updater->UpdateFeed(m_window->node("Premier"));
            started = m_window->updater->isUpdating();
        });
        QCOMPARE(tamsik::LoadFeedDocument(other, tamsik::ToPath(m_data->cacheFile("1"))),
                 tamsik::FeedLoad::Loaded);
        QVERIFY(!started);
        // Nothing reached the server either, so the request was refused and not just delayed.
        QVERIFY(m_server->requestsTo("/premier.xml").empty());
    }

    void aFeedSchemeAddressIsFetchedOverHttp() {
        Start({"6"});
        m_feeds->script("/quatrieme.xml", {FeedAnswer("update_two_new_items.xml")});

        QVERIFY(m_window->update("Quatrième"));

        QCOMPARE(RequestedPaths(*m_server), QStringList{"/quatrieme.xml"});
        QCOMPARE(m_window->state(), Done("Quatrième", 2));
    }

    void theStoredCredentialsAnswerTheServer_data() {
        QTest::addColumn<bool>("withCredentials");
        QTest::addColumn<int>("newItems");
        QTest::newRow("with the stored login") << true << 2;
        QTest::newRow("without a login") << false << 0;
    }

    void theStoredCredentialsAnswerTheServer() {
        QFETCH(bool, withCredentials);
        QFETCH(int, newItems);
        Start({"1"});
        // Replaces the script with a handler that demands a login, so what comes back depends on
        // what the updater sends.
        m_server->handle(
            "/premier.xml",
            LoopbackHttpServer::BasicProtected(
                kUser, kPassword, ReadFile(tamsik::test::Fixture("update_two_new_items.xml")).toStdString()));
        if (withCredentials) {
            tamsik::SubscriptionTables& tables = m_window->tree->tables();
            tables.usernames.Set("1", kUser);
            // The table holds the password enciphered, with the subscription's key as part of the
            // input. The updater has to decipher it for the same key before it can answer the
            // server.
            tables.passwords.Set("1",
                                 tamsik::EncipherPassword(m_window->DESCrypt,
                                                          tamsik::test::kPasswordKeyPrefix, "1", kPassword));
        }

        QVERIFY(m_window->update("Premier"));

        QCOMPARE(m_window->state(), Done("Premier", newItems));
        // Without a login the update still ends, with 0 new items and the cache file as it was.
        QCOMPARE(CachedItems(m_data->cacheFile("1")), withCredentials ? kMergedTitles : kCachedTitles);
    }

    void aRequestWhileAnUpdateRunsIsDropped() {
        Start({"1", "3"});
        m_feeds->script("/premier.xml", {Held(FeedAnswer("update_two_new_items.xml"))});
        m_feeds->script("/deuxieme.xml", {FeedAnswer("update_two_new_items.xml")});
        QSignalSpy ended(m_window->updater, &SubscriptionUpdater::updateEnded);
        m_window->updater->UpdateFeed(m_window->node("Premier"));
        // Waits until the first request has arrived. It is then in the server's list, and the
        // later comparison can demand that it stayed the only one.
        QTRY_COMPARE_WITH_TIMEOUT(RequestedPaths(*m_server), QStringList{"/premier.xml"}, kWait);

        // Three ways to ask for an update are tried while one runs: the updater directly, then two
        // commands with the other subscription current.
        m_window->updater->UpdateFeed(m_window->node("Deuxième"));
        m_window->tvw()->setCurrentItem(m_window->node("Deuxième"));
        m_window->dispatch.dispatch("actualiser");
        m_window->dispatch.dispatch("mnuRafraichir");

        QCOMPARE(KindOf(m_window->node("Deuxième")), "feed");
        QCOMPARE(m_window->state(), "Mise à jour de Premier");
        m_feeds->release();
        QVERIFY(ended.wait(kWait));
        // Nothing was queued: no second update follows the first.
        QVERIFY(!ended.wait(500));
        QCOMPARE(ended.count(), 1);
        QCOMPARE(RequestedPaths(*m_server), QStringList{"/premier.xml"});
        QCOMPARE(CachedItems(m_data->cacheFile("3")), kCachedTitles);
    }

    // Each row fails one condition and leaves the others met. The subscription already marked as
    // updating is refused even though the updater itself is idle.
    void anUpdateIsRefusedForWhatIsNoSubscriptionWaitingOrWithoutAConnection_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("alreadyUpdating");
        QTest::addColumn<bool>("connected");
        QTest::newRow("a folder") << "Dossier" << false << true;
        QTest::newRow("the root") << "Favoris" << false << true;
        QTest::newRow("a subscription shown as being updated") << "Premier" << true << true;
        QTest::newRow("no connection") << "Premier" << false << false;
    }

    void anUpdateIsRefusedForWhatIsNoSubscriptionWaitingOrWithoutAConnection() {
        QFETCH(QString, name);
        QFETCH(bool, alreadyUpdating);
        QFETCH(bool, connected);
        Start({"1"});
        // The server could answer, so an update that wrongly started would get through and be
        // noticed by the checks below.
        m_feeds->script("/premier.xml", {FeedAnswer("update_two_new_items.xml")});
        m_window->tree->setUpdating("1", alreadyUpdating);
        // The lambda copies the flag, so it does not depend on the local variable still being
        // there when it is called.
        m_window->updater->setConnectionCheck([connected] { return connected; });
        QSignalSpy ended(m_window->updater, &SubscriptionUpdater::updateEnded);

        m_window->updater->UpdateFeed(m_window->node(name));

        QVERIFY(!m_window->updater->isUpdating());
        // An empty state text shows that the refusal came before the updater announced anything.
        QCOMPARE(m_window->state(), QString());
        QVERIFY(!ended.wait(300));
        QVERIFY(m_server->requests().empty());
    }

    void aSubscriptionDeletedDuringItsDownloadIsNeitherMergedNorBroughtBack() {
        Start({"3"});
        // Held so that the folder is deleted while the download is certainly not finished.
        m_feeds->script("/deuxieme.xml", {Held(FeedAnswer("update_two_new_items.xml"))});
        QSignalSpy ended(m_window->updater, &SubscriptionUpdater::updateEnded);
        m_window->updater->UpdateFeed(m_window->node("Deuxième"));
        {
            // The folder goes with everything in it, the subscription being updated too.
            tamsik::test::MessageBoxAnswerer yes(QMessageBox::Yes);
            m_window->tree->DeleteNode(m_window->node("Dossier"));
            QCOMPARE(yes.seen().size(), 1);
        }
        QVERIFY(m_window->node("Deuxième") == nullptr);

        m_feeds->release();
        QVERIFY(ended.wait(kWait));

        // A merge at this point would create the file anew and enter the key in the tables again,
        // leaving data for a subscription that is no longer in the tree.
        QVERIFY(!QFile::exists(m_data->cacheFile("3")));
        QVERIFY(!m_window->tree->tables().updatedate.Contains("3"));
        QVERIFY(!m_window->tree->tables().havecache.Contains("3"));
        // The name still appears although the node is gone, so it cannot be read from the tree at
        // this point.
        QCOMPARE(m_window->state(), Done("Deuxième", 0));
    }

    void aMissingCacheFileIsWrittenAgainFromTheDownload() {
        Start({});
        m_feeds->script("/premier.xml", {FeedAnswer("update_two_new_items.xml")});

        QVERIFY(m_window->update("Premier"));

        QCOMPARE(CachedItems(m_data->cacheFile("1")), kMergedTitles);
        // The download holds the two known items as well as the two new ones. With no cache file
        // to compare with, all four count as new.
        QCOMPARE(m_window->state(), Done("Premier", 4));
    }

    void updatesWithNewItemsAreAnnouncedInOrderWhenTheUserWantsIt_data() {
        QTest::addColumn<bool>("notifyNew");
        QTest::newRow("notification on") << true;
        QTest::newRow("notification off") << false;
    }

    void updatesWithNewItemsAreAnnouncedInOrderWhenTheUserWantsIt() {
        QFETCH(bool, notifyNew);
        Start({"1", "3", "5"});
        // UpdateWindow turns the notification on when it is built, so the row's value has to be
        // set after Start().
        m_window->settings.notifyNew = notifyNew;
        m_feeds->script("/premier.xml", {FeedAnswer("update_two_new_items.xml")});
        m_feeds->script("/deuxieme.xml", {FeedAnswer("update_three_new_items.xml")});
        m_feeds->script("/troisieme.xml", {FeedAnswer("update_one_new_item.xml")});
        QSignalSpy announced(m_window->updater, &SubscriptionUpdater::newItemsAnnounced);

        for (const char* name : {"Premier", "Deuxième", "Troisième"}) {
            QVERIFY(m_window->update(name));
        }
        // Nothing new the second time.
        QVERIFY(m_window->update("Premier"));

        QStringList announcements;
        for (const QList<QVariant>& arguments : announced) {
            announcements
                << QStringLiteral("%1: %2").arg(arguments.at(0).toString()).arg(arguments.at(1).toInt());
        }
        // The announcement carries a title of its own and not the name in the tree, with the
        // number of new items beside it. The order is that of the updates.
        const QStringList expected{"Nouvelles fraîches: 2", "Trois de plus: 3", "Un seul de plus: 1"};
        QCOMPARE(announcements, notifyNew ? expected : QStringList());
        QCOMPARE(m_window->state(), Done("Premier", 0));
    }

    void theValidatorsOfAnAnswerMakeTheNextRequestConditionalAndA304ChangesNothing() {
        Start({"1"});
        // The three answers are taken in turn: a feed with validators, a 304 without a body, and a
        // feed without validators.
        m_feeds->script(
            "/premier.xml",
            {FeedAnswer("update_two_new_items.xml", {{"ETag", "\"v1\""}, {"Last-Modified", kLastModified}}),
             ScriptedAnswer{304, {}, {}, false}, FeedAnswer("update_three_new_items.xml")});
        QSignalSpy announced(m_window->updater, &SubscriptionUpdater::newItemsAnnounced);

        QVERIFY(m_window->update("Premier"));
        const QByteArray merged = ReadFile(m_data->cacheFile("1"));
        QVERIFY(m_window->update("Premier"));

        // A 304 leaves the merged file as it was, byte for byte, and adds no announcement to the
        // one from the first update.
        QCOMPARE(ReadFile(m_data->cacheFile("1")), merged);
        QCOMPARE(m_window->state(), Done("Premier", 0));
        QCOMPARE(announced.count(), 1);
        // An answer without validators keeps the ones of the answers before.
        QVERIFY(m_window->update("Premier"));
        // The feed has three items that the original cache file lacks. Two of them came with the
        // first update, so one is new.
        QCOMPARE(m_window->state(), Done("Premier", 1));

        const std::vector<tamsik::test::RecordedRequest> requests = m_server->requestsTo("/premier.xml");
        QCOMPARE(requests.size(), std::size_t{3});
        QVERIFY(!requests[0].hasHeader("If-None-Match"));
        QVERIFY(!requests[0].hasHeader("If-Modified-Since"));
        // Starts at 1 because the first request had no validators to send. The third still carries
        // those of the first answer, since the 304 in between brought none to replace them.
        for (std::size_t i = 1; i < requests.size(); ++i) {
            QCOMPARE(requests[i].header("If-None-Match"), "\"v1\"");
            QCOMPARE(requests[i].header("If-Modified-Since"), kLastModified);
        }
        const DownloadValidators* kept = m_window->updater->validators().Find("1");
        QVERIFY(kept != nullptr);
        QCOMPARE(kept->entityTag, "\"v1\"");
        QCOMPARE(kept->lastModified, QString::fromStdString(kLastModified));
    }

    void a304StillHidesExpiredItemsOncePerRun() {
        Start({});
        m_data->replaceCacheFile("1", "update_expiring_cache.xml");
        // Set by hand, as no earlier answer has supplied any. The scripted server sends its 304
        // without looking at the request.
        m_window->updater->setValidators("1", {QStringLiteral("\"v1\""), QString()});
        tamsik::SubscriptionTables& tables = m_window->tree->tables();
        tables.updatecache.Set("1", "7");
        QCOMPARE(tables.havecache.Get("1"), std::optional<std::string>("0"));
        m_feeds->script("/premier.xml", {ScriptedAnswer{304, {}, {}, false}});
        m_window->click(m_window->node("Premier"));
        // Before the update both items are listed, which makes the hiding below the work of the
        // update and not of the first display.
        QCOMPARE(m_window->listedTitles(), QStringList({"Gardé un", "Très ancien"}));

        QVERIFY(m_window->update("Premier"));

        // The expired item stays in the file, marked as deleted, and leaves the list. The entry in
        // havecache goes from "0" to "1" with it.
        QCOMPARE(CachedItems(m_data->cacheFile("1")), QStringList({"Gardé un", "Très ancien (effacé)"}));
        QCOMPARE(m_window->listedTitles(), QStringList{"Gardé un"});
        QCOMPARE(tables.havecache.Get("1"), std::optional<std::string>("1"));
        QCOMPARE(m_window->state(), Done("Premier", 0));
    }

    // Retry-After counts with 503 and 429 but not with 500, and a 503 without the header postpones
    // nothing. A 0 in the last column means not postponed.
    void aServerThatAsksToWaitPostponesTheSubscription_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("retryAfter");
        QTest::addColumn<int>("postponedSeconds");
        QTest::newRow("503 for an hour") << 503 << "3600" << 3600;
        QTest::newRow("429 for two minutes") << 429 << "120" << 120;
        QTest::newRow("503 without Retry-After") << 503 << QString() << 0;
        QTest::newRow("500 with Retry-After") << 500 << "3600" << 0;
    }

    void aServerThatAsksToWaitPostponesTheSubscription() {
        QFETCH(int, status);
        QFETCH(QString, retryAfter);
        QFETCH(int, postponedSeconds);
        Start({"1"});
        httplib::Headers headers;
        // An empty text means that the header is left out, not sent with an empty value.
        if (!retryAfter.isEmpty()) {
            headers.emplace("Retry-After", retryAfter.toStdString());
        }
        m_feeds->script("/premier.xml", {ScriptedAnswer{status, "occupé", headers, false}});
        const QByteArray cached = ReadFile(m_data->cacheFile("1"));
        const std::chrono::sys_seconds before = Now();

        QVERIFY(m_window->update("Premier"));

        const tamsik::UpdatePostponements& postponements = m_window->updater->postponements();
        QCOMPARE(postponements.IsPostponed("1", Now()), postponedSeconds > 0);
        // Checks that the wait is not too long either. For 120 seconds the subscription must be
        // free again 122 seconds after the start: the extra two cover the time the update takes
        // and the cut to whole seconds in Now().
        QVERIFY(!postponements.IsPostponed("1", before + std::chrono::seconds(postponedSeconds + 2)));
        QCOMPARE(ReadFile(m_data->cacheFile("1")), cached);
        QCOMPARE(m_window->state(), Done("Premier", 0));
    }

private:
    // Needs the server from init(), whose address goes into feeds.xml. The directory has to be
    // complete before the window is built, because the window loads its tree in its constructor.
    void Start(std::initializer_list<const char*> cachedKeys) {
        m_data = std::make_unique<UpdateData>(*m_server, cachedKeys);
        QVERIFY(m_data->isValid());
        m_window = std::make_unique<UpdateWindow>(m_data->path());
        QVERIFY(m_window->node("Premier") != nullptr);
    }

    // The row chosen in the list and its item's page in the browser pane, as a click leaves them.
    void ChooseRow(const QString& title) const {
        // One match is demanded, so first() is not called on an empty list and the selected row is
        // not a matter of chance.
        QTreeWidget* rows = m_window->window.lvwItems();
        const QList<QTreeWidgetItem*> found = rows->findItems(title, Qt::MatchExactly, 0);
        QCOMPARE(found.size(), 1);
        rows->setCurrentItem(found.first());
        // Selecting the row in code is followed by showing its page explicitly. The check after it
        // makes sure tmp.htm really holds this item's page before a test compares against it.
        m_window->pane->ShowItemPage(m_window->list->currentItemIndex());
        QVERIFY(ReadFile(m_data->filePath("tmp.htm")).contains(title.toUtf8()));
    }

    // Declared in the order in which they depend on each other, so that destroying the object
    // takes them down in the same order as cleanup().
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<ScriptedFeeds> m_feeds;
    std::unique_ptr<UpdateData> m_data;
    std::unique_ptr<UpdateWindow> m_window;
};

// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(UpdaterTest)
#include "UpdaterTest.moc"
