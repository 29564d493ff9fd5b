/*
 * Exercises a load that blocks its caller yet keeps events flowing, and the queue that holds work
 * back until loading is over. The tests get inside a load with a zero timer started just before
 * it: the timer can fire only once an event loop turns, which is the one the load waits in. Each
 * test reads small files from a temporary directory of its own.
 */
#include "subscriptions/ui/FeedLoading.h"

#include <memory>
#include <string>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "subscriptions/core/FeedDocument.h"
#include "support/core/WholeFile.h"
#include "support/ui/FilePaths.h"

using tamsik::FeedDocument;
using tamsik::LoadFeedDocument;
using tamsik::WhenNoFeedLoads;

namespace {

// The title is inserted without escaping, so it must not contain XML special characters. The feed
// always has one item.
std::string Rss(const std::string& title) {
    return "<rss version=\"2.0\"><channel><title>" + title +
           "</title><item><title>un</title></item></channel></rss>";
}

} // namespace

// A feed is parsed on a thread of its own while the window's event loop goes on.
class FeedLoadingTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and each data row; replacing m_dir deletes the previous
    // directory with its files.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(tamsik::WriteWholeFile(path("a.xml"), Rss("Premier")));
        QVERIFY(tamsik::WriteWholeFile(path("b.xml"), Rss("Second")));
        // Well-formed XML, so it is refused for not being a feed, not for its syntax.
        QVERIFY(tamsik::WriteWholeFile(path("page.xml"), "<html><body>page</body></html>"));
    }

    void theEventLoopRunsWhileAFeedIsParsedOffTheWindowsThread() {
        FeedDocument feed;
        bool ranDuringTheLoad = false;
        bool loadReturned = false;
        // Posted before the load: it runs inside the load only if the load waits in an event loop.
        QTimer::singleShot(0, this, [&] { ranDuringTheLoad = !loadReturned; });
        QCOMPARE(LoadFeedDocument(feed, path("a.xml")), tamsik::FeedLoad::Loaded);
        loadReturned = true;
        QVERIFY(ranDuringTheLoad);
        QCOMPARE(feed.title(), std::string("Premier"));
        QCOMPARE(feed.path(), path("a.xml"));
    }

    void aFailedLoadLeavesTheDocumentAsItWas_data() {
        QTest::addColumn<QString>("file");
        // Held as int so that the enum needs no metatype declaration.
        QTest::addColumn<int>("status");
        QTest::newRow("missing") << "absent.xml" << int(tamsik::FeedLoad::FileNotFound);
        QTest::newRow("a page") << "page.xml" << int(tamsik::FeedLoad::NotAFeed);
    }

    void aFailedLoadLeavesTheDocumentAsItWas() {
        QFETCH(QString, file);
        QFETCH(int, status);
        FeedDocument feed;
        // Fills the document first, so that the failed load has a title and an item it could
        // wrongly wipe.
        QCOMPARE(LoadFeedDocument(feed, path("a.xml")), tamsik::FeedLoad::Loaded);
        QCOMPARE(LoadFeedDocument(feed, path(file.toStdString())), static_cast<tamsik::FeedLoad>(status));
        QCOMPARE(feed.title(), std::string("Premier"));
        QCOMPARE(feed.itemCount(), std::int16_t{1});
    }

    // What the network or a timer brings during a parse waits until no parse waits any more.
    void workPutOffDuringALoadRunsAfterItInOrder() {
        FeedDocument feed;
        QStringList happened;
        // Both calls only queue their work, so "put off" is recorded first, then "loaded" once the
        // load returns, then "first" and "second" from the event loop.
        QTimer::singleShot(0, this, [&] {
            QVERIFY(tamsik::FeedLoadsWaiting());
            WhenNoFeedLoads(this, [&] { happened << "first"; });
            WhenNoFeedLoads(this, [&] { happened << "second"; });
            happened << "put off";
        });
        QCOMPARE(LoadFeedDocument(feed, path("a.xml")), tamsik::FeedLoad::Loaded);
        happened << "loaded";
        QVERIFY(!tamsik::FeedLoadsWaiting());
        // Turns the event loop until the list matches or the wait times out, which gives the
        // queued work its chance to run.
        QTRY_COMPARE(happened, (QStringList{"put off", "loaded", "first", "second"}));

        // With no parse under way it runs at once.
        WhenNoFeedLoads(this, [&] { happened << "at once"; });
        // No event is processed between the call and this check, so only a direct call can pass.
        QCOMPARE(happened.last(), QString("at once"));
    }

    void workPutOffForAnObjectThatIsGoneNeverRuns() {
        FeedDocument feed;
        bool ran = false;
        auto* context = new QObject;
        // The context dies after the work is queued but while the load is still waiting, so before
        // the work may run.
        QTimer::singleShot(0, this, [&] {
            WhenNoFeedLoads(context, [&] { ran = true; });
            delete context;
        });
        QCOMPARE(LoadFeedDocument(feed, path("b.xml")), tamsik::FeedLoad::Loaded);
        // Gives late work the chance to run, so that a false flag means it was dropped, not merely
        // pending.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!ran);
    }

private:
    std::filesystem::path path(const std::string& name) const { return tamsik::ToPath(m_dir->path()) / name; }

    std::unique_ptr<QTemporaryDir> m_dir;
};

// An event loop is needed but no widgets, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(FeedLoadingTest)
#include "FeedLoadingTest.moc"
