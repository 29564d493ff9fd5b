/*
 * Runs a real window with a subscription tree against a loopback HTTP server and checks that tree,
 * item list, toolbar and status text agree after feeds are chosen in different ways. Start gives
 * each test a fresh data directory, message box answerer and window, and Enter then types into the
 * address box. The server lives for the whole run, and cleanup resets only its held answers and
 * request log. Two addresses serve the same feed, one at once and one only after releaseHeld,
 * which lets a test act while a download is under way.
 */
#include <memory>
#include <string>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

#include "SubscriptionTreeWindow.h"
#include "subscriptions/ui/Downloader.h"
#include "support/ui/LoopbackHttpServer.h"
#include "support/ui/MessageBoxAnswerer.h"

using tamsik::test::Boxes;
using tamsik::test::DataDirectory;
using tamsik::test::Fixture;
using tamsik::test::LoopbackHttpServer;
using tamsik::test::MessageBoxAnswerer;
using tamsik::test::ReadFile;
using tamsik::test::TreeLines;
using tamsik::test::TreeWindow;

namespace {

constexpr int kDownloadWait = 15'000;
// Long enough for an answer on the loopback to arrive many times over.
constexpr int kNoAnswerWait = 1'000;
const QStringList kCachedTitles{"Gardé un", "Gardé deux"};
const QStringList kOpenedTitles{"Premier"};

} // namespace

// What the tree highlights, the item list shows, and the toolbar follows, when a feed is opened
// from an address or a file, and when the reader chooses another feed while a download runs.
class ShownFeedTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Qt's network classes then connect straight to the loopback server, with no proxy in
        // between.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->isListening());
        const std::string feed = ReadFile(Fixture("rss20_without_ttl.xml")).toStdString();
        // The feed is captured by value because the handler runs long after this function has
        // returned.
        m_server->handle("/sans.xml", [feed](const httplib::Request&, httplib::Response& response) {
            response.set_content(feed, "application/rss+xml");
        });
        // The answer is held back until a test calls releaseHeld, so the download stays under way
        // for as long as the test needs.
        m_server->handle("/lent.xml", [this, feed](const httplib::Request&, httplib::Response& response) {
            m_server->holdUntilReleased();
            response.set_content(feed, "application/rss+xml");
        });
    }

    // Releasing comes first, so that no handler stays blocked into the next test when a test stops
    // before its own releaseHeld. The window goes before the data directory it was opened on.
    void cleanup() {
        m_server->releaseHeld();
        m_server->clearRequests();
        m_boxes.reset();
        m_window.reset();
        m_data.reset();
    }

    void anOpenedAddressOrFileLeavesNoNodeChosen_data() {
        QTest::addColumn<bool>("address");
        QTest::addColumn<QString>("toolbar");
        // Opening a file says nothing of subscribing: "ajouter" stays as the click left it.
        QTest::newRow("an address") << true << "0011";
        // The two rows differ only in the last state: an address sets it to 1, a file leaves it at
        // 0.
        QTest::newRow("a file") << false << "0010";
    }

    void anOpenedAddressOrFileLeavesNoNodeChosen() {
        QFETCH(bool, address);
        QFETCH(QString, toolbar);
        Start();
        // The click fills the list with the cached titles, so the later change to kOpenedTitles
        // can only come from the feed opened by Enter.
        m_window->click(m_window->node("Monde"));
        QCOMPARE(m_window->listedTitles(), kCachedTitles);
        const QStringList tree = TreeLines(m_window->tvw());

        Enter(address ? m_server->url("/sans.xml") : Fixture("rss20_without_ttl.xml"));
        // An address arrives through the event loop, hence the polling comparison.
        QTRY_COMPARE_WITH_TIMEOUT(m_window->listedTitles(), kOpenedTitles, kDownloadWait);

        QCOMPARE(m_window->tree->selectedNode(), nullptr);
        QCOMPARE(m_window->tvw()->currentItem(), nullptr);
        // The properties are those of the feed opened.
        QCOMPARE(m_window->toolbarStates(), toolbar);
        QCOMPARE(m_window->popUpStates().left(3), QString("000"));
        // "supprimer" has nothing to delete.
        m_window->dispatch.dispatch("supprimer");
        // The tree is compared with the lines taken before Enter, and the next check makes sure
        // that no message box came up either.
        QCOMPARE(TreeLines(m_window->tvw()), tree);
        QCOMPARE(Boxes(m_boxes->seen()), QString());
    }

    void aDownloadOvertakenByAnotherChoiceIsDroppedWithANotice_data() {
        QTest::addColumn<bool>("subscriptionClicked");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("a subscription clicked") << true << kCachedTitles;
        QTest::newRow("a file opened") << false << kOpenedTitles;
    }

    void aDownloadOvertakenByAnotherChoiceIsDroppedWithANotice() {
        QFETCH(bool, subscriptionClicked);
        QFETCH(QStringList, listed);
        Start();
        const QString slow = m_server->url("/lent.xml");
        // The spy is attached before the download starts, so no completion can slip past it.
        QSignalSpy completed(m_window->opener->dwlFeed(), &tamsik::Downloader::downloadComplete);
        Enter(slow);
        // Once the server has recorded the request, the download is certain to be under way, and
        // the choice made next really overtakes it.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requestsTo("/lent.xml").size(), std::size_t{1}, kDownloadWait);

        if (subscriptionClicked) {
            m_window->click(m_window->node("Monde"));
        } else {
            Enter(Fixture("rss20_without_ttl.xml"));
        }

        // These comparisons do not wait: the new list, the idle downloader, the hidden progress
        // bar and the notice must be there as soon as the click or Enter returns.
        QCOMPARE(m_window->listedTitles(), listed);
        QVERIFY(!m_window->opener->dwlFeed()->isBusy());
        QVERIFY(!m_window->window.prbChargement()->isVisible());
        QCOMPARE(m_window->window.statePanel()->text(),
                 QStringLiteral("Téléchargement de %1 abandonné : un autre flux est affiché").arg(slow));
        // The late answer is let go only now. The wait has to time out, so a passing run spends
        // the whole of kNoAnswerWait here, and the checks after it show that nothing of the
        // dropped feed got through.
        m_server->releaseHeld();
        QVERIFY(!QTest::qWaitFor([&completed] { return !completed.isEmpty(); }, kNoAnswerWait));
        QCOMPARE(m_window->listedTitles(), listed);
        QVERIFY(!m_window->feed.m_bUnsubscribed);
        QVERIFY(!m_window->action("ajouter")->isEnabled());
        QCOMPARE(m_window->tree->selectedNode(), subscriptionClicked ? m_window->node("Monde") : nullptr);
        QCOMPARE(Boxes(m_boxes->seen()), QString());
    }

    void escapeInTheAddressBoxCancelsTheDownloadUnderWay() {
        Start();
        m_window->click(m_window->node("Monde"));
        const QString slow = m_server->url("/lent.xml");
        QSignalSpy completed(m_window->opener->dwlFeed(), &tamsik::Downloader::downloadComplete);
        Enter(slow);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requestsTo("/lent.xml").size(), std::size_t{1}, kDownloadWait);

        // The key goes to the address box, where Enter left the focus, while the server is still
        // holding the answer.
        QTest::keyClick(m_window->window.txtURL(), Qt::Key_Escape);

        QVERIFY(!m_window->opener->dwlFeed()->isBusy());
        QVERIFY(!m_window->window.prbChargement()->isVisible());
        QCOMPARE(m_window->window.statePanel()->text(),
                 QStringLiteral("Téléchargement de %1 annulé").arg(slow));
        m_server->releaseHeld();
        QVERIFY(!QTest::qWaitFor([&completed] { return !completed.isEmpty(); }, kNoAnswerWait));
        QCOMPARE(m_window->listedTitles(), kCachedTitles);
        // Cancelling leaves the typed address in the box and the clicked subscription's items in
        // the list.
        QCOMPARE(m_window->window.txtURL()->text(), slow);
        QCOMPARE(Boxes(m_boxes->seen()), QString());

        // With nothing under way, Escape is the box's own.
        m_window->window.statePanel()->setText(QStringLiteral("avant"));
        QTest::keyClick(m_window->window.txtURL(), Qt::Key_Escape);
        QCOMPARE(m_window->window.statePanel()->text(), QStringLiteral("avant"));
    }

private:
    // The window must be shown and exposed before a test goes on: a child of a hidden window is
    // never visible, so the progress bar checks would pass without proving anything. The tree is
    // loaded last, from the data directory made above.
    void Start() {
        m_data = std::make_unique<DataDirectory>("feeds_nested_folders.xml",
                                                 std::initializer_list<const char*>{"2"});
        QVERIFY(m_data->isValid());
        m_boxes = std::make_unique<MessageBoxAnswerer>(QMessageBox::Ok);
        m_window = std::make_unique<TreeWindow>(m_data->path());
        m_window->window.resize(800, 600);
        m_window->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window->window));
        m_window->tree->LoadTree();
    }

    // Enter in the address box, as the user opens an address or a file.
    void Enter(const QString& text) {
        m_window->window.txtURL()->setText(text);
        m_window->window.txtURL()->setFocus();
        QTest::keyClick(m_window->window.txtURL(), Qt::Key_Return);
    }

    // Members are destroyed in reverse order, so the window would go first and the server last,
    // the same order that cleanup keeps for the window and its data.
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<DataDirectory> m_data;
    std::unique_ptr<MessageBoxAnswerer> m_boxes;
    std::unique_ptr<TreeWindow> m_window;
};

QTEST_MAIN(ShownFeedTest)
#include "ShownFeedTest.moc"
